#pragma once

#include <cstdint>

// When a stored record is too old for the port to keep, judged by the frame number of the input
// that arrives. The two stores differ on purpose, each as its data has always aged.

// Objects and goods: a stored frame number maxAge or more behind the input frame number is too
// old; the unsigned difference also catches one ahead of it, when the host's numbering went back
// or restarted.
inline bool objectAged(uint32_t inputFrame, uint32_t storedFrame, uint32_t maxAge) {
    return inputFrame - storedFrame >= maxAge;
}

// Motion grids: a grid ahead of the input frame number stays; only one behind it ages.
inline bool gridAged(uint32_t inputFrame, uint32_t storedFrame, uint32_t maxAge) {
    return storedFrame < inputFrame && inputFrame - storedFrame >= maxAge;
}

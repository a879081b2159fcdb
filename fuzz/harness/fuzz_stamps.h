#pragma once

#include "fuzz_reader.h"

#include <cstdint>

// Frame numbers and PTS drawn near two bases that move with every input, so that stored records
// and drawn frames often match, with now and then an extreme value. The PTS base starts close to
// the 16-bit wrap; stamps near it are taken modulo 65536, extreme ones are passed as they are.
class FuzzStamps {
public:
    uint32_t frame(FuzzReader& in);
    uint32_t pts(FuzzReader& in);
    // Moves both bases on, at times by more than the ageing limits.
    void advance(FuzzReader& in);

    uint32_t frameBase() const { return frameBase_; }
    uint32_t ptsBase() const { return ptsBase_; }

private:
    uint32_t frameBase_ = 1000;
    uint32_t ptsBase_ = 65500;
};

#pragma once

// The batch behind the C handle: envelopes in the order they are sent, each pointing at a payload
// the batch owns, goods after the other classes.

#include "kestrix_feed.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct kxf_batch {
    std::vector<RV_KX_INTL_OBJECT> envelopes;
    // Same order as the envelopes; the payloads never move, the envelopes point at them.
    std::vector<std::unique_ptr<uint8_t[]>> payloads;
    std::vector<std::string> texts;
    size_t goodsCount = 0;
    RV_KX_MOTION_FULL motion{};
    std::vector<uint8_t> cells;
    bool hasMotion = false;
};

namespace kxfeed {

// Adds a record of the class with its payload (already filled) and text.
void addRecord(kxf_batch& batch, uint8_t classID, int32_t id, std::unique_ptr<uint8_t[]> payload,
               std::string text);

}  // namespace kxfeed

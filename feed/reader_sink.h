#pragma once

// What every reader does with a frame: hand it out whole, or report it and hand out nothing.

#include "kestrix_feed.h"

#include <string>

namespace kxfeed {

class ReaderSink {
public:
    explicit ReaderSink(const kxf_sink& sink) : sink_(sink) {}
    void frame(kxf_batch& batch, uint32_t frameNo, uint32_t pts) const {
        if (sink_.frame != nullptr) sink_.frame(sink_.user, &batch, frameNo, pts & 0xFFFF);
    }
    void error(int code, uint64_t where, const std::string& message) const {
        if (sink_.error != nullptr) sink_.error(sink_.user, code, where, message.c_str());
    }

private:
    kxf_sink sink_;
};

// A message for a builder's refusal.
const char* builderMessage(int code);

}  // namespace kxfeed

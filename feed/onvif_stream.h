#pragma once

// The ONVIF reader's byte stream: the bytes kept until they are read, whole tokens handed to the
// parser, and after a fault the search for the next document or frame to read on from.

#include "onvif_parse.h"
#include "onvif_records.h"
#include "xml_token_bounds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxfeed {

class OnvifStream {
public:
    // 'parse' and 'outlet' belong to the reader and outlive the stream.
    OnvifStream(OnvifParse& parse, OnvifOutlet& outlet) : parse_(parse), outlet_(outlet) {}

    // Reads the bytes in slices, so that the frame bound is checked as a stream grows.
    void feed(const char* bytes, size_t length);

private:
    uint64_t pendingEnd() const { return pendingAt_ + pending_.size(); }
    const char* bytesAt(uint64_t offset) const { return pending_.data() + (offset - pendingAt_); }

    void readPending();
    void dropRead();
    bool startDocument();
    bool parseTokens();
    bool handOver(uint64_t from, uint64_t to);
    void parseFailed(uint64_t where, uint64_t resumeFrom);
    bool resync();
    size_t findRestart(std::string_view window, size_t from, bool& frameStart) const;
    std::string resumePrologue() const;
    std::string namespaceAttributes() const;

    OnvifParse& parse_;
    OnvifOutlet& outlet_;

    // Bytes from pendingAt_ on; those from readFrom_ on are not yet handed over (or skipped).
    std::string pending_;
    uint64_t pendingAt_ = 0;
    uint64_t readFrom_ = 0;
    XmlTokenBounds tokens_;

    // After a fault: searching for where to start again, never where the last parser started,
    // and the elements to open again when a frame is found.
    bool resyncing_ = false;
    uint64_t restartedAt_ = UINT64_MAX;
    std::vector<std::string> resumeAncestors_;
};

}  // namespace kxfeed

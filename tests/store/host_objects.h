#pragma once

#include "kestrix.h"
#include "unit/kx_data_unit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A buffer of envelopes as a host fills it, each pointing to its own payload in host memory.
// Payload bytes follow a pattern of the object, and faces and goods carry the given name.
class HostObjects {
public:
    HostObjects& add(uint8_t classID, int32_t objectID, uint32_t frameNo, uint32_t pts,
                     const std::string& name = "");
    RV_KX_INTL_OBJECT& record(size_t index) { return records_[index]; }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(records_.data()); }
    int length() const { return static_cast<int>(records_.size() * sizeof(RV_KX_INTL_OBJECT)); }
    int feed(CKXDataUnit& unit, int frameNo) const;

private:
    std::vector<RV_KX_INTL_OBJECT> records_;
    std::vector<std::unique_ptr<uint8_t[]>> payloads_;
};

// What the renderers were asked to draw, read from their log lines in order:
// "face:<name>", "traffic", "body", "goods:<name>".
std::vector<std::string> drawnObjects(const std::vector<std::string>& log);

// How many log lines equal the message.
size_t countLines(const std::vector<std::string>& log, const std::string& message);

// Frame numbers of a history or batch, oldest first.
std::vector<uint32_t> frameNumbers(const std::deque<RV_KX_INTL_OBJECT*>& entries);

#pragma once

#include "kestrix.h"
#include "store/object_store.h"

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
    int feed(CKXObjectStore& store, int frameNo) const;

private:
    std::vector<RV_KX_INTL_OBJECT> records_;
    std::vector<std::unique_ptr<uint8_t[]>> payloads_;
};

// What a selection chose, in order, by class and name: "face:<name>",
// "traffic", "body", "goods:<name>", and "class <n>" for classes without a renderer.
std::vector<std::string> chosenObjects(const CKXFrameObjects& frame);

// Copies of what the store holds, taken under its lock; the records they point at stay the
// store's, valid until it next changes.
IntlHistories historiesOf(const CKXObjectStore& store);
GoodsBatches goodsBatchesOf(const CKXObjectStore& store);
size_t historySize(const CKXObjectStore& store, const ObjectKey& key);

// How many log lines equal the message.
size_t countLines(const std::vector<std::string>& log, const std::string& message);

// Frame numbers of a history or batch, oldest first.
std::vector<uint32_t> frameNumbers(const IntlEntries& entries);

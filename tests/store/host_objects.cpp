/*
 * Builds the buffers a host would pass in and turns what the store holds into plain values that
 * tests can compare. HostObjects::add appends a record and the payload it points to, and feed
 * hands the whole buffer to the store, so the adds come first. The free functions read results
 * back: chosenObjects and frameNumbers keep the order they find, and the history and batch readers
 * work on copies.
 */
#include "host_objects.h"

#include "store/intl_class.h"

#include <algorithm>
#include <cstring>

namespace {

void writeName(uint8_t classID, uint8_t* payload, const std::string& name) {
    char* field = nullptr;
    size_t size = 0;
    if (classID == INTL_CLASS_FACE) {
        field = reinterpret_cast<RV_KX_OBJECT_FACE*>(payload)->szName;
        size = sizeof(RV_KX_OBJECT_FACE::szName);
    } else if (classID == INTL_CLASS_GOODS) {
        field = reinterpret_cast<RV_KX_OBJECT_GOODS*>(payload)->szName;
        size = sizeof(RV_KX_OBJECT_GOODS::szName);
    }
    if (field == nullptr) return;
    // The payload arrives filled with a byte pattern, so the field is cleared first. Copying at
    // most size - 1 bytes then leaves a terminating zero even when a long name is cut.
    std::memset(field, 0, size);
    std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

}  // namespace

HostObjects& HostObjects::add(uint8_t classID, int32_t objectID, uint32_t frameNo, uint32_t pts,
                              const std::string& name) {
    RV_KX_INTL_OBJECT record{};
    record.byClassID = classID;
    record.nObjectID = objectID;
    record.nFrameNo = frameNo;
    record.nPTS = pts;
    const size_t size = intlPayloadSize(classID);
    if (size != 0) {
        // The payload has its own heap block, so its address in pObject stays valid when payloads_
        // grows. A class with payload size 0 keeps a null pObject.
        payloads_.emplace_back(new uint8_t[size]);
        uint8_t* payload = payloads_.back().get();
        // The pattern depends on object and PTS, so payloads can be told apart: object 17 at PTS
        // 900 starts with 917 % 256 = 149, then 156. It has to be written before the name, which
        // it would otherwise overwrite.
        for (size_t i = 0; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 7 + objectID + pts);
        writeName(classID, payload, name);
        record.pObject = payload;
    }
    records_.push_back(record);
    return *this;
}

int HostObjects::feed(CKXObjectStore& store, int frameNo) const {
    return store.parseKXIfAttriByPTS(bytes(), length(), frameNo);
}

std::vector<std::string> chosenObjects(const CKXFrameObjects& frame) {
    std::vector<std::string> chosen;
    for (size_t i = 0; i < frame.size(); ++i) {
        const RV_KX_INTL_OBJECT& object = frame[i];
        switch (object.byClassID) {
            case INTL_CLASS_FACE:
                chosen.push_back(std::string("face:") +
                                 static_cast<const RV_KX_OBJECT_FACE*>(object.pObject)->szName);
                break;
            case INTL_CLASS_TRAFFIC: chosen.push_back("traffic"); break;
            case INTL_CLASS_BODY: chosen.push_back("body"); break;
            case INTL_CLASS_GOODS:
                chosen.push_back(std::string("goods:") +
                                 static_cast<const RV_KX_OBJECT_GOODS*>(object.pObject)->szName);
                break;
            default: chosen.push_back("class " + std::to_string(object.byClassID)); break;
        }
    }
    return chosen;
}

IntlHistories historiesOf(const CKXObjectStore& store) {
    IntlHistories copy;
    // The map is copied inside the callback, so later input to the store does not change the
    // result.
    store.inspect([&](const IntlHistories& histories, const GoodsBatches&) { copy = histories; });
    return copy;
}

GoodsBatches goodsBatchesOf(const CKXObjectStore& store) {
    GoodsBatches copy;
    store.inspect([&](const IntlHistories&, const GoodsBatches& batches) { copy = batches; });
    return copy;
}

size_t historySize(const CKXObjectStore& store, const ObjectKey& key) {
    const IntlHistories histories = historiesOf(store);
    auto it = histories.find(key);
    // An unknown key counts as 0, the same as a history without entries.
    return it == histories.end() ? 0 : it->second.size();
}

size_t countLines(const std::vector<std::string>& log, const std::string& message) {
    // Only whole lines match, so the message needs the level prefix and line end that the captured
    // lines have.
    return static_cast<size_t>(std::count(log.begin(), log.end(), message));
}

std::vector<uint32_t> frameNumbers(const IntlEntries& entries) {
    std::vector<uint32_t> frames;
    for (const StoredIntlObject& entry : entries) frames.push_back(entry.nFrameNo);
    return frames;
}

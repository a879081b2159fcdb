/*
 * Builds the arrays that tests pass to KX_InputCommonData. The add methods allocate a payload or
 * cell block, keep it in a second vector and let addRaw append the record pointing to it; addRaw
 * by itself takes no ownership. Growing the vectors moves records and shared_ptrs, not the blocks,
 * so stored pointers stay valid.
 */
#include "host_input.h"

#include <cstring>

namespace {

constexpr int kSlotsPerRow = 6;
constexpr int16_t kSlotPitch = 1300;
constexpr int16_t kHalfBox = 400;
constexpr uint8_t kBoxOnly = 0x02;

template <typename Record>
std::shared_ptr<void> boxOnly(size_t slot) {
    // An allocation of exactly the record: a read past it is caught.
    std::shared_ptr<Record> record(new Record{});
    record->dwColor = kObjectColour;
    // Slot 8 is column 2, row 1: x = 600 + 2600 = 3200, y = 600 + 1300 = 1900. Slots up to 149
    // keep y within int16_t.
    record->nCenterX = static_cast<int16_t>(600 + kSlotPitch * (slot % kSlotsPerRow));
    record->nCenterY = static_cast<int16_t>(600 + kSlotPitch * (slot / kSlotsPerRow));
    record->nHalfWidth = kHalfBox;
    record->nHalfHeight = kHalfBox;
    record->byShowMask = kBoxOnly;
    // The converted pointer still deletes the block as a Record.
    return record;
}

std::shared_ptr<void> boxOnlyPayload(uint8_t classID, size_t slot) {
    switch (classID) {
        case INTL_CLASS_FACE: return boxOnly<RV_KX_OBJECT_FACE>(slot);
        case INTL_CLASS_TRAFFIC: return boxOnly<RV_KX_OBJECT_TRAFFIC>(slot);
        case INTL_CLASS_BODY: return boxOnly<RV_KX_OBJECT_BODY>(slot);
        case INTL_CLASS_GOODS: return boxOnly<RV_KX_OBJECT_GOODS>(slot);
        default: return std::shared_ptr<uint8_t>(new uint8_t(0));  // one byte, never to be read
    }
}

}  // namespace

HostObjects& HostObjects::add(uint8_t classID, int32_t id, uint32_t frameNo, uint32_t pts) {
    // The slot is the record count before this append, so envelopes from addRaw use up grid cells
    // too.
    payloads_.push_back(boxOnlyPayload(classID, records_.size()));
    return addRaw(classID, id, frameNo, pts, payloads_.back().get());
}

HostObjects& HostObjects::addRaw(uint8_t classID, int32_t id, uint32_t frameNo, uint32_t pts,
                                 void* payload) {
    RV_KX_INTL_OBJECT record{};
    record.byClassID = classID;
    record.nObjectID = id;
    record.nFrameNo = frameNo;
    record.nPTS = pts;
    record.pObject = payload;
    records_.push_back(record);
    return *this;
}

int HostObjects::input(int port, int frameNo) const {
    return KX_InputCommonData(port, KX_DATATYPE_INTL, data(), length(), frameNo);
}

HostGrids& HostGrids::add(uint32_t frameNo, uint32_t pts, int32_t rows, int32_t cols,
                          std::vector<uint8_t> cells) {
    cells_.push_back(std::make_shared<std::vector<uint8_t>>(std::move(cells)));
    return addRaw(frameNo, pts, rows, cols, cells_.back()->data());
}

HostGrids& HostGrids::addRaw(uint32_t frameNo, uint32_t pts, int32_t rows, int32_t cols,
                             uint8_t* cells) {
    records_.push_back({frameNo, pts, rows, cols, cells});
    return *this;
}

int HostGrids::input(int port, int frameNo) const {
    return KX_InputCommonData(port, KX_DATATYPE_MOTION, data(), length(), frameNo);
}

ExactBuffer::ExactBuffer(const void* source, size_t available, size_t length, size_t offset)
    : storage_(new uint8_t[length + offset]()), offset_(offset) {
    // With available 10, length 16 and offset 1, bytes 1 to 10 of 17 are filled and 11 to 16 stay
    // zero.
    const size_t copied = available < length ? available : length;
    // memcpy must not get a null source, even for zero bytes.
    if (copied != 0) std::memcpy(storage_.get() + offset_, source, copied);
}

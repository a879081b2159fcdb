#include "host_buffers.h"

#include "kestrix.h"

#include <algorithm>
#include <cstring>

namespace {

// Spare room after a rebuilt option record: a library that knows a longer record than the
// recorded one still reads no further than the record's own size, but a little room costs nothing.
constexpr size_t kRecordSlack = 64;

template <class T>
T readAt(const std::vector<uint8_t>& bytes, size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

template <class T>
void writeAt(std::vector<uint8_t>& bytes, size_t offset, const T& value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

HostBuffers::HostBuffers(const kxrec::Call& input) {
    if ((input.flags & kxrec::kInputBufferGiven) == 0) {
        inputNull_ = true;
        return;
    }
    // A buffer the library did not read was not recorded: a stand-in of no records will do.
    if ((input.flags & kxrec::kInputCaptured) == 0) {
        records_.assign(32, 0);
        return;
    }
    records_ = input.record;
    const bool intl = input.ints[1] == KX_DATATYPE_INTL;
    const size_t size = intl ? sizeof(RV_KX_INTL_OBJECT) : sizeof(RV_KX_MOTION_FULL);
    const size_t pointerAt =
        intl ? offsetof(RV_KX_INTL_OBJECT, pObject) : offsetof(RV_KX_MOTION_FULL, pCells);
    pieces_.reserve(input.blobs.size());
    for (size_t i = 0; i < input.blobs.size(); ++i) {
        const kxrec::Blob& blob = input.blobs[i];
        void* pointer = nullptr;
        if (!blob.null) {
            // Never empty, so that a pointer the host gave stays a pointer.
            pieces_.push_back(blob.bytes.empty() ? std::vector<uint8_t>(1, 0) : blob.bytes);
            pointer = pieces_.back().data();
        }
        writeAt(records_, i * size + pointerAt, pointer);
    }
}

HostBuffers HostBuffers::forIoctl(const kxrec::Call& ioctl) {
    HostBuffers b;
    if ((ioctl.flags & kxrec::kIoctlDataGiven) == 0) {
        b.inputNull_ = true;
        return b;
    }
    b.records_ = ioctl.record;
    b.records_.resize(ioctl.record.size() + kRecordSlack, 0);
    const uint32_t command = static_cast<uint32_t>(ioctl.ints[1]);
    if (command == KX_IOCTL_SET_FONT && ioctl.record.size() >= KX_FONT_SIZE_V1) {
        const char* path = ioctl.blobs.empty() ? nullptr : b.keepString(ioctl.blobs[0]);
        writeAt(b.records_, offsetof(KX_FONT, path), path);
    } else if (command == KX_IOCTL_SET_SHAPES && ioctl.record.size() >= KX_SHAPES_SIZE_V1) {
        b.pointShapesAtBlobs(ioctl);
    }
    return b;
}

// The shapes and points as recorded, each label at its shape; with none recorded (the set was
// beyond the header's bounds) the pointers are null and the library refuses the set again.
void HostBuffers::pointShapesAtBlobs(const kxrec::Call& call) {
    const auto set = readAt<KX_SHAPES>(records_, 0);
    const KX_SHAPE* shapes = nullptr;
    const KX_POINT_F* points = nullptr;
    const size_t shapeBytes = static_cast<size_t>(set.shapeCount) * set.shapeSize;
    const bool whole = call.blobs.size() == 2 + static_cast<size_t>(set.shapeCount) &&
                       set.shapeSize >= KX_SHAPE_SIZE_V1 &&
                       call.blobs[0].bytes.size() == shapeBytes &&
                       call.blobs[1].bytes.size() == set.pointCount * sizeof(KX_POINT_F);
    if (whole) {
        pieces_.push_back(call.blobs[0].bytes);
        pieces_.push_back(call.blobs[1].bytes);
        std::vector<uint8_t>& shapeArray = pieces_[pieces_.size() - 2];
        for (uint32_t i = 0; i < set.shapeCount; ++i) {
            const char* text = keepString(call.blobs[2 + i]);
            writeAt(shapeArray, i * set.shapeSize + offsetof(KX_SHAPE, label), text);
        }
        if (set.shapeCount > 0) shapes = reinterpret_cast<const KX_SHAPE*>(shapeArray.data());
        if (set.pointCount > 0) points = reinterpret_cast<const KX_POINT_F*>(pieces_.back().data());
    }
    writeAt(records_, offsetof(KX_SHAPES, shapes), shapes);
    writeAt(records_, offsetof(KX_SHAPES, points), points);
}

const char* HostBuffers::keepString(const kxrec::Blob& blob) {
    if (blob.null) return nullptr;
    strings_.emplace_back(blob.bytes.begin(), blob.bytes.end());
    strings_.back().push_back('\0');
    return strings_.back().data();
}

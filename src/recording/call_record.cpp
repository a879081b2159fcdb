/*
 * Builds one call's record as a flat run of bytes: the constructor lays down a zeroed header with
 * the time, function code and thread, the put functions append the arguments, and finish patches
 * in the size and result. The bytes live in a buffer owned by the calling thread, so a thread can
 * have one record under construction at a time, and the reference finish returns holds until that
 * thread starts its next one. putInput and putIoctl also copy what the host's pointers lead to,
 * after testing the lengths passed with them.
 */
#include "recording/call_record.h"

#include "motion/motion_grid.h"
#include "store/intl_class.h"

#include <algorithm>

namespace recording {

namespace {

thread_local std::vector<uint8_t> tScratch;

constexpr size_t kSizeAt = 0;
constexpr size_t kResultAt = 20;

// Copies the value out with memcpy because a host's buffer may hold it at an address not aligned
// for T.
template <class T>
T readAt(const void* base, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

// The records of an input buffer the library reads, each with its payload or grid's cells: a
// buffer it rejects unread (a length that is no whole number of records, no buffer) is not read
// here either.
void putIntlRecords(CallRecord& record, const uint8_t* buffer, int count) {
    for (int i = 0; i < count; ++i) {
        const auto object = readAt<RV_KX_INTL_OBJECT>(buffer, static_cast<size_t>(i) * 32);
        const size_t payload = intlPayloadSize(object.byClassID);
        // A null pointer still gets its blob, so the n-th blob belongs to the n-th record.
        if (object.pObject == nullptr)
            record.putBlob(nullptr, 0);
        else
            record.putBlob(object.pObject, payload);
    }
}

void putMotionRecords(CallRecord& record, const uint8_t* buffer, int count) {
    for (int i = 0; i < count; ++i) {
        const auto grid = readAt<RV_KX_MOTION_FULL>(buffer, static_cast<size_t>(i) * 24);
        const int32_t cells = motionCellCount(grid.nRows, grid.nCols);
        // Null cells become kNullBlob, while a grid whose cell count is zero or negative becomes a
        // blob of length 0; the two stay distinct for a reader.
        if (grid.pCells == nullptr)
            record.putBlob(nullptr, 0);
        else
            record.putBlob(grid.pCells, cells > 0 ? static_cast<size_t>(cells) : 0);
    }
}

// What SET_SHAPES reads: the shapes, the points and each shape's label, when the counts are
// within the header's bounds (a set beyond them is refused unread).
void putShapes(CallRecord& record, const KX_SHAPES& set) {
    // A null array passes when its count is 0; putBlob then stores it as kNullBlob.
    const bool readable = set.shapeSize >= KX_SHAPE_SIZE_V1 && set.shapeSize <= 4096 &&
                          set.shapeCount <= 256 && set.pointCount <= 4096 &&
                          (set.shapeCount == 0 || set.shapes != nullptr) &&
                          (set.pointCount == 0 || set.points != nullptr);
    if (!readable) {
        record.put32(0);
        return;
    }
    // Two blobs for the shape and point arrays, then one label for each shape: 3 shapes give a
    // count of 5.
    record.put32(2 + set.shapeCount);
    const auto* shapes = reinterpret_cast<const uint8_t*>(set.shapes);
    record.putBlob(shapes, static_cast<size_t>(set.shapeCount) * set.shapeSize);
    record.putBlob(set.points, static_cast<size_t>(set.pointCount) * sizeof(KX_POINT_F));
    for (uint32_t i = 0; i < set.shapeCount; ++i) {
        // The step is the set's own shapeSize, not sizeof(KX_SHAPE), so that the walk follows the
        // array as the host laid it out.
        const auto shape = readAt<KX_SHAPE>(shapes, static_cast<size_t>(i) * set.shapeSize);
        record.putString(shape.label, kLabelMax);
    }
}

// What an option points at, after its record: a count of blobs, then the blobs.
void putIoctlAttachments(CallRecord& record, int command, const void* data, uint32_t bytes) {
    if (command == KX_IOCTL_SET_FONT && bytes >= KX_FONT_SIZE_V1) {
        record.put32(1);
        record.putString(readAt<KX_FONT>(data, 0).path, 4096);
    } else if (command == KX_IOCTL_SET_SHAPES && bytes >= KX_SHAPES_SIZE_V1) {
        putShapes(record, readAt<KX_SHAPES>(data, 0));
    } else {
        record.put32(0);
    }
}

// Tests the upper 16 bits alone: 0x4B580007 passes, 0x4B590007 does not.
bool libraryCommand(int command) {
    return (static_cast<uint32_t>(command) & 0xFFFF0000u) == 0x4B580000u;
}

}  // namespace

CallRecord::CallRecord(Function function, const CallStart& start) : bytes_(tScratch) {
    // assign keeps the buffer's capacity, so once it has grown, later records of this thread need
    // no new allocation. Size, CRC and result stay zero for now.
    bytes_.assign(kRecordHeaderBytes, 0);
    std::memcpy(bytes_.data() + 8, &start.timeNs, 8);
    const auto code = static_cast<uint16_t>(function);
    std::memcpy(bytes_.data() + 16, &code, 2);
    std::memcpy(bytes_.data() + 18, &start.thread, 2);
}

void CallRecord::put(const void* bytes, size_t count) {
    // Lets a null pointer with a count of 0 through without touching it.
    if (count == 0) return;
    const auto* from = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), from, from + count);
}

void CallRecord::putBlob(const void* bytes, size_t count) {
    if (bytes == nullptr) {
        put32(kNullBlob);
        return;
    }
    put32(static_cast<uint32_t>(count));
    put(bytes, count);
}

void CallRecord::putString(const char* text, size_t max) {
    // The terminator is not stored: "abc" becomes the length 3 and three bytes. A text longer than
    // max is cut there.
    putBlob(text, text == nullptr ? 0 : strnlen(text, max));
}

const std::vector<uint8_t>& CallRecord::finish(int32_t result) {
    // The size counts the header too, and is known only once the last argument is in. Bytes 4 to 7
    // stay zero for the writer's CRC.
    const auto size = static_cast<uint32_t>(bytes_.size());
    std::memcpy(bytes_.data() + kSizeAt, &size, 4);
    std::memcpy(bytes_.data() + kResultAt, &result, 4);
    return bytes_;
}

void putInput(CallRecord& record, int port, int type, const void* buffer, int length,
              int frameNo) {
    record.putInt(port);
    record.putInt(type);
    record.putInt(length);
    record.putInt(frameNo);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // The length must be a whole number of records: 64 bytes of this type are two records, 50
    // bytes are not captured. A length of 96 divides by both 32 and 24, so the type decides.
    const bool intl = type == KX_DATATYPE_INTL && length > 0 && length % 32 == 0;
    const bool motion = type == KX_DATATYPE_MOTION && length > 0 && length % 24 == 0;
    const bool captured = bytes != nullptr && (intl || motion);
    record.put32((bytes != nullptr ? kInputBufferGiven : 0u) | (captured ? kInputCaptured : 0u));
    if (!captured) return;
    // The raw records go first and the blobs after them, in the same order.
    record.put(bytes, static_cast<size_t>(length));
    if (intl) putIntlRecords(record, bytes, length / 32);
    if (motion) putMotionRecords(record, bytes, length / 24);
}

void putIoctl(CallRecord& record, int port, int command, const void* data, int length) {
    record.putInt(port);
    record.putInt(command);
    record.putInt(length);
    // Only the library's commands are read, and no further than the record's size and length.
    uint32_t bytes = 0;
    if (data != nullptr && length >= 4 && libraryCommand(command)) {
        // The record's first four bytes give its size, raised to at least 4 so that this field
        // itself is kept. With a size of 100 and a length of 40, 40 bytes are copied.
        const auto size = std::max<uint32_t>(readAt<uint32_t>(data, 0), 4);
        bytes = std::min({size, static_cast<uint32_t>(length), kIoctlRecordMax});
    }
    uint32_t flags = data != nullptr ? kIoctlDataGiven : 0u;
    if (command == KX_IOCTL_SET_LOG_SINK) flags |= kIoctlNotReplayable;
    record.put32(flags);
    record.put32(bytes);
    record.put(data, bytes);
    // An attachment count follows in either case, so a reader finds one even when nothing was
    // copied.
    if (bytes == 0)
        record.put32(0);
    else
        putIoctlAttachments(record, command, data, bytes);
}

void putPen(CallRecord& record, int port, int type, int style, int width, __KX_COLOR color) {
    record.putInt(port);
    record.putInt(type);
    record.putInt(style);
    record.putInt(width);
    record.putFloat(color.r);
    record.putFloat(color.g);
    record.putFloat(color.b);
}

}  // namespace recording

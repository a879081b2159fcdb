// The checks of the recording_file fuzz target, shared by the fuzzer and the suite's replay of
// its committed inputs (tests/recording/fuzz_replay_test.cpp).
//
// A session recording's bytes, as kxreplay reads them: a file that is no recording or of a newer
// version is refused with a reason; any other gives whole calls only, in file order, each with the
// arguments its function takes, and host buffers the library could be handed without reading past
// anything: every payload and grid as long as its record says. Each input is read as it is and
// again with every record's CRC made right, so that mutations reach the records' decoding.
#include "session/recording_checks.h"

#include "host_buffers.h"
#include "kestrix.h"
#include "recording_file.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

size_t payloadBytes(uint8_t classId) {
    switch (classId) {
        case INTL_CLASS_FACE: return sizeof(RV_KX_OBJECT_FACE);
        case INTL_CLASS_TRAFFIC: return sizeof(RV_KX_OBJECT_TRAFFIC);
        case INTL_CLASS_BODY: return sizeof(RV_KX_OBJECT_BODY);
        case INTL_CLASS_GOODS: return sizeof(RV_KX_OBJECT_GOODS);
        default: return 0;
    }
}

// Reads every byte the library would read of the rebuilt input: the sanitizer sees any overrun.
uint32_t touchInput(const kxrec::Call& call) {
    const HostBuffers buffers(call);
    const auto* bytes = static_cast<const uint8_t*>(buffers.input());
    require((bytes == nullptr) == ((call.flags & kxrec::kInputBufferGiven) == 0));
    if ((call.flags & kxrec::kInputCaptured) == 0) return 0;
    uint32_t sum = 0;
    const bool intl = call.ints[1] == KX_DATATYPE_INTL;
    const size_t size = intl ? sizeof(RV_KX_INTL_OBJECT) : sizeof(RV_KX_MOTION_FULL);
    require(call.record.size() == static_cast<size_t>(call.ints[2]));
    require(call.blobs.size() * size == call.record.size());
    for (size_t i = 0; i < call.blobs.size(); ++i) {
        const uint8_t* piece = nullptr;
        size_t length = 0;
        if (intl) {
            RV_KX_INTL_OBJECT object;
            std::memcpy(&object, bytes + i * size, size);
            piece = static_cast<const uint8_t*>(object.pObject);
            length = piece == nullptr ? 0 : payloadBytes(object.byClassID);
        } else {
            RV_KX_MOTION_FULL grid;
            std::memcpy(&grid, bytes + i * size, size);
            piece = grid.pCells;
            const bool usable = grid.nRows >= 0 && grid.nCols >= 0 && grid.nRows <= 8192 &&
                                grid.nCols <= 8192;
            length = piece == nullptr || !usable ? 0 : size_t(grid.nRows) * size_t(grid.nCols);
        }
        for (size_t b = 0; b < length; ++b) sum += piece[b];
    }
    return sum;
}

uint32_t touchIoctl(const kxrec::Call& call) {
    HostBuffers buffers = HostBuffers::forIoctl(call);
    auto* record = static_cast<uint8_t*>(buffers.ioctl());
    if (record == nullptr) return 0;
    uint32_t sum = 0;
    for (size_t b = 0; b < call.record.size(); ++b) sum += record[b];
    const auto command = static_cast<uint32_t>(call.ints[1]);
    if (command == KX_IOCTL_SET_FONT && call.record.size() >= KX_FONT_SIZE_V1) {
        const char* path = reinterpret_cast<KX_FONT*>(record)->path;
        if (path != nullptr) sum += static_cast<uint32_t>(std::strlen(path));
    }
    if (command == KX_IOCTL_SET_SHAPES && call.record.size() >= KX_SHAPES_SIZE_V1) {
        const auto* set = reinterpret_cast<KX_SHAPES*>(record);
        if (set->shapes != nullptr) {
            const auto* shapes = reinterpret_cast<const uint8_t*>(set->shapes);
            for (uint32_t i = 0; i < set->shapeCount; ++i) {
                KX_SHAPE shape;
                std::memcpy(&shape, shapes + size_t(i) * set->shapeSize, sizeof shape);
                if (shape.label != nullptr) sum += static_cast<uint32_t>(std::strlen(shape.label));
            }
        }
        if (set->points != nullptr)
            for (uint32_t i = 0; i < set->pointCount; ++i) sum += set->points[i].x > 0;
    }
    return sum;
}

// The bytes with each record's CRC-32 set to what its bytes give, as far as the sizes lead.
std::vector<uint8_t> withCrcsMended(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    size_t at = kxrec::kFileHeaderBytes;
    while (at + kxrec::kRecordHeaderBytes <= bytes.size()) {
        uint32_t length = 0;
        std::memcpy(&length, &bytes[at], 4);
        if (length < kxrec::kRecordHeaderBytes || length > bytes.size() - at) break;
        const auto crc = static_cast<uint32_t>(crc32(0L, &bytes[at + 8], length - 8));
        std::memcpy(&bytes[at + 4], &crc, 4);
        at += length;
    }
    return bytes;
}

void readAndCheck(const uint8_t* data, size_t size);

}  // namespace

void runRecordingFile(const uint8_t* data, size_t size) {
    readAndCheck(data, size);
    const std::vector<uint8_t> mended = withCrcsMended(data, size);
    readAndCheck(mended.data(), mended.size());
}

namespace {

void readAndCheck(const uint8_t* data, size_t size) {
    kxrec::Recording recording;
    std::string error;
    if (!kxrec::readRecording(data, size, recording, error)) {
        require(!error.empty());
        return;
    }
    uint64_t previous = 0;
    volatile uint32_t sink = 0;
    for (size_t i = 0; i < recording.calls.size(); ++i) {
        const kxrec::Call& call = recording.calls[i];
        require(i == 0 || call.offset > previous);
        previous = call.offset;
        require(call.offset < size);
        if (call.function == kxrec::Function::End) require(i + 1 == recording.calls.size());
        if (call.function == kxrec::Function::InputCommonData) sink = sink + touchInput(call);
        if (call.function == kxrec::Function::Ioctl) sink = sink + touchIoctl(call);
        if (call.function == kxrec::Function::Mark) require(call.blobs.size() == 1);
    }
    require(recording.ended == (!recording.calls.empty() &&
                                recording.calls.back().function == kxrec::Function::End));
}

}  // namespace

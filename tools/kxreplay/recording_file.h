#pragma once

// A session recording read back: the file's header and its calls, as docs/recording-format.md
// lays them out. A file that is no recording, or of a newer version, is refused; one cut short or
// damaged gives every call up to its last whole one, and says where and why it stopped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kxrec {

constexpr uint16_t kVersion = 1;
constexpr uint32_t kFileHeaderBytes = 32;
constexpr uint32_t kRecordHeaderBytes = 24;
constexpr uint32_t kNullBlob = 0xFFFFFFFFu;

enum class Function : uint16_t {
    Startup = 1, Cleanup, Open, Close, InputCommonData, DrawPts, Draw, SetEnable, SetEnableEx,
    SetShapeLineType, SetShapeLineWidth, SetLifeCount, SetPen, Reset, Clean, SetLogOption,
    GetLastError, Refresh, Idle, Ioctl, SetTime, SetShowType, SetFrameNum,
    Mark = 64, End = 65,
};
const char* functionName(Function function);

// Draw target bits, context bits, input and option bits.
constexpr uint32_t kDrawDisplayGiven = 0x1, kDrawWindowGiven = 0x2, kDrawFramebufferBound = 0x4,
                   kDrawNoContext = 0x8, kDrawWindowArea = 0x10;
constexpr uint8_t kContextEs = 0x1, kContextCore = 0x2, kContextCompatibility = 0x4;
constexpr uint32_t kInputBufferGiven = 0x1, kInputCaptured = 0x2;
constexpr uint32_t kIoctlDataGiven = 0x1, kIoctlNotReplayable = 0x2;

struct Blob {
    bool null = false;
    std::vector<uint8_t> bytes;
};

struct DrawTarget {
    uint32_t a = 0;  // KX_Draw_PTS: the PTS; KX_Draw: its unused argument
    uint32_t frameNo = 0;
    uint32_t flags = 0;
    uint64_t window = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t backend = 0;  // 0 no context, 1 fixed function, 2 GLSL 1.50, 3 GLSL ES 3.00, 4 none
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t context = 0;  // kContext* bits
};

struct Call {
    uint64_t offset = 0;  // where its record starts in the file
    uint64_t timeNs = 0;
    Function function = Function::Startup;
    uint16_t thread = 0;
    int32_t result = 0;
    // The integer arguments in their order: the port first where there is one; for an input
    // port, type, length, frame number; for an option port, command, length.
    std::vector<int32_t> ints;
    float color[3] = {0, 0, 0};  // KX_SetPen
    DrawTarget draw;             // KX_Draw_PTS, KX_Draw
    uint32_t flags = 0;          // an input's or an option's bits
    std::vector<uint8_t> record; // the input's records, the option's record
    std::vector<Blob> blobs;     // payloads, grids' cells, a font's path, shapes, a mark's text
    uint32_t endReason = 0;      // End: 1 stopped by the host, 2 its bound, 3 library unloaded

    int port() const { return ints.empty() ? 0 : ints[0]; }
};

struct Recording {
    uint16_t version = 0;
    uint64_t bound = 0;
    uint64_t startUnixMicros = 0;
    std::vector<Call> calls;
    bool ended = false;   // its End record was read
    std::string problem;  // why reading stopped before the file's end; empty when it did not
};

// False, with why in `error`, for bytes that are no recording this reader can read; otherwise
// true, with the calls up to the last whole one.
bool readRecording(const uint8_t* data, size_t size, Recording& out, std::string& error);
bool readRecordingFile(const std::string& path, Recording& out, std::string& error);

}  // namespace kxrec

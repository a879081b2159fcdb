#pragma once

// The recording file's layout as the library writes it; docs/recording-format.md describes it
// for readers, which keep their own copy of these numbers.

#include <cstdint>

namespace recording {

constexpr uint8_t kMagic[8] = {'K', 'X', 'R', 'E', 'C', '\r', '\n', 0x1A};
constexpr uint16_t kVersion = 1;
constexpr uint32_t kFileHeaderBytes = 32;
constexpr uint32_t kRecordHeaderBytes = 24;
// Bytes 8 on of a record are covered by its CRC-32 at bytes 4..7.
constexpr uint32_t kCrcStart = 8;
// A blob's length that stands for a null pointer.
constexpr uint32_t kNullBlob = 0xFFFFFFFFu;

// Function codes: the exported calls in the order of the export list, then the recording's own.
enum class Function : uint16_t {
    Startup = 1,
    Cleanup,
    Open,
    Close,
    InputCommonData,
    DrawPts,
    Draw,
    SetEnable,
    SetEnableEx,
    SetShapeLineType,
    SetShapeLineWidth,
    SetLifeCount,
    SetPen,
    Reset,
    Clean,
    SetLogOption,
    GetLastError,
    Refresh,
    Idle,
    Ioctl,
    SetTime,
    SetShowType,
    SetFrameNum,
    Mark = 64,  // the host's note, KX_IOCTL_MARK_RECORDING
    End = 65,   // the recording's last record, with why it ended
};

// Why a recording ended, in its End record.
enum class EndReason : uint32_t { HostStopped = 1, Bound = 2, Unloaded = 3 };

// A draw record's target bits.
constexpr uint32_t kDrawDisplayGiven = 0x1;
constexpr uint32_t kDrawWindowGiven = 0x2;
constexpr uint32_t kDrawFramebufferBound = 0x4;  // the area is the viewport of that framebuffer
constexpr uint32_t kDrawNoContext = 0x8;
constexpr uint32_t kDrawWindowArea = 0x10;       // the area is the window's, as measured

// A draw record's context bits.
constexpr uint8_t kContextEs = 0x1;
constexpr uint8_t kContextCore = 0x2;
constexpr uint8_t kContextCompatibility = 0x4;

// An input record's buffer bits.
constexpr uint32_t kInputBufferGiven = 0x1;
constexpr uint32_t kInputCaptured = 0x2;  // the library read the buffer: records and blobs follow

// An option record's bits.
constexpr uint32_t kIoctlDataGiven = 0x1;
constexpr uint32_t kIoctlNotReplayable = 0x2;  // it points at the host's code (a log sink)

// Bounds on what is copied of a host's record, beyond what any option reads.
constexpr uint32_t kIoctlRecordMax = 65536;
constexpr uint32_t kLabelMax = 1024;
constexpr uint32_t kMarkMax = 255;

}  // namespace recording

#pragma once

#include "fuzz_decor.h"
#include "fuzz_reader.h"
#include "fuzz_stamps.h"
#include "host_memory.h"

#include <cstddef>
#include <cstdint>

// The window a frame is drawn for, without a display: the drawer is given its size.
struct WindowSize {
    int32_t width = 320;
    int32_t height = 240;
};

// A draw as the bytes say: the frame, and the window's size from then on.
struct FuzzDraw {
    uint32_t frame;
    uint32_t pts;
    WindowSize window;
};

// A change of a port setting as the bytes say.
struct FuzzSetting {
    enum Kind {
        kEnable,
        kEnableEx,
        kLineType,
        kLineWidth,
        kEnableUnknownType,
        kTracking,       // value: KX_TRACK_* flags, classCode: the gap
        kReportComplete  // value: KX_REPORT_* classes, of the current frame
    } kind;
    int dataType;  // an unknown data-type code for kEnableUnknownType
    int classCode;
    int value;
};

// The dropping of stored data as the bytes say.
struct FuzzDrop {
    enum Kind { kReset, kClean, kResetUnknownType } kind;
    int dataType;  // for kResetUnknownType
};

// How one input's records are handed over: the frame number, the data type (now and then one
// the library does not know) and the host buffer.
struct FuzzHandover {
    int frameNo;
    int dataType;
    HostBuffer buffer;
};

// One fuzz input as a sequence of operations, in the byte format that every input target shares
// (fuzz/make_seeds.py writes it), so that their corpora seed each other: operations, each an
// operation byte and the operation's own bytes, or a decor section (fuzz_decor.h) with its tag. A target says what its input, a draw, a setting and a drop do.
class FuzzSession {
public:
    virtual ~FuzzSession() = default;
    // Operation by operation: a decor where the bytes start with its tag, else the target's input
    // half of the time, a draw, a change of a setting or the dropping of stored data; then the
    // current frame once more.
    void run(FuzzReader& in);

protected:
    // Reads the target's records itself, then hands them over with handOver().
    virtual void input(FuzzReader& in) = 0;
    virtual void draw(const FuzzDraw& draw) = 0;
    virtual void changeSetting(const FuzzSetting& setting) = 0;
    virtual void drop(const FuzzDrop& drop) = 0;
    // What the port draws besides the records; the stores alone have no use for it.
    virtual void decorate(FuzzDecor&) {}
    // The frame at the bases, in the last window size drawn.
    virtual void drawCurrentFrame() = 0;

    FuzzHandover handOver(FuzzReader& in, int dataType, const void* records, size_t recordSize,
                          size_t count);

    FuzzStamps stamps_;
    WindowSize window_;
};

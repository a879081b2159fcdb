/*
 * Turns the fuzzer's bytes into a sequence of library calls and aborts at the first status that
 * differs from the predicted one. Session reads an op and a port per step, draws the arguments
 * from the same reader, makes the call and then updates its own model: which ports are open, which
 * shape ids are in force and which tracks record is stored. Later predictions rest on that model,
 * so it may change only when the library accepted the call. The order in which bytes are read is
 * the input format; changing it changes what stored inputs do. Ports outlive a session, so run()
 * closes them at the end.
 */
#include "harness.h"

#include "fuzz_reader.h"
#include "kestrix.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Written against kestrix.h alone: the only thing checked is what a host can see, the status of
// every call, which the harness predicts from the ports it has opened and closed itself.
namespace {

// Steps rather than library calls: shapes() alone makes five calls, and the top bit of an op adds
// a draw.
constexpr int kMaxCalls = 64;
constexpr size_t kMaxObjects = 8;
constexpr size_t kMaxGrids = 6;
constexpr int64_t kMaxCells = 256;

constexpr int kNotOpen = -1;
constexpr int kDone = 0;
constexpr int kMaxPort = 512;

// Three ports a host would use (the last one allowed, a negative one), the lowest negative one
// now and then, and ports above the limit, which never open.
const int kPorts[] = {3, kMaxPort, -1};
const int kRarePorts[] = {INT_MIN, kMaxPort + 1, INT_MAX, 1 << 20};
// A port's index here is also its index in open_, shapeIds_ and tracks_. Any port that can open
// has to be listed, because setOpen ignores the others and the model would go on expecting
// kNotOpen for them.
const int kOpenablePorts[] = {3, kMaxPort, -1, INT_MIN};

const int kUnknownDataTypes[] = {0, 1, 10, 98, 100, 102, -1, INT_MIN, INT_MAX, 99 + 256};
const int kEnableValues[] = {1, 1, 0, 2, -1, 257, INT_MIN};
// INTL_CLASS_FACE + 256 has the same low byte as a known class, so it shows whether a code is
// compared in full or cut down to a byte first.
const int kClassCodes[] = {INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_BODY, INTL_CLASS_GOODS,
                           0, 99, 255, -1, INTL_CLASS_FACE + 256};
const int kLineValues[] = {0, 1, 2, 3, -1, -3, 100, INT_MIN, INT_MAX};
const int kIoctlLengths[] = {0, 1, 4, 16, 64, -1, INT_MIN, INT_MAX};
const uint32_t kExtremeStamps[] = {0, 1, 65535, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
const int16_t kExtremeInt16[] = {INT16_MIN, INT16_MAX, -1, 0, -8192, 16384, 8192};
const float kMeasures[] = {0.0f, 0.5f, -1.0f, 36.6f, NAN, INFINITY, -INFINITY, FLT_MAX, 1e-45f};
// 46341 times itself is 2147488281, just above INT_MAX, so a square grid of that size no longer
// fits a 32-bit cell count.
const int32_t kExtremeSizes[] = {-1, INT_MIN, INT_MAX, 8192, 8193, 65536, 46341, 1000, 0};
const char* const kNamePatterns[] = {"%s%n%d%%", "\xE4\xB8\xAD", "\xFF"};
const uint32_t kShapeSizes[] = {0, 4, 52, 55, KX_SHAPE_SIZE_V1, 64, 120};
const uint32_t kTrackSizes[] = {0, 4, 12, 15, KX_TRACKS_SIZE_V1, 20, 64, UINT32_MAX};
const int kTrackLengths[] = {0, 3, 4, 12, 15, 20, 64, -1, INT_MIN, INT_MAX};

// step() picks a call by the low seven bits of the op modulo kCallCount, which is 21: 25 gives 4,
// kSetLineType. Adding or moving a name before kCallCount therefore changes the calls of stored
// inputs.
enum Call {
    kOpen,
    kClose,
    kSetEnable,
    kSetEnableEx,
    kSetLineType,
    kSetLineWidth,
    kInputObjects,
    kInputGoods,
    kInputGrids,
    kInputRaw,
    kDrawPts,
    kDraw,
    kReset,
    kClean,
    kIoctl,
    kStartupCleanup,
    kPortChecks,
    kSetLogOption,
    kAdvance,
    kRecordFrame,
    kShapes,
    kCallCount,
    // Tracks have an op value of their own, one that gave kClose a seventh share of the modulo:
    // the corpus's inputs keep their calls.
    kTracks = kCallCount,
};
// 127 % 21 is 1, which would select kClose, so step() has to test for this value before it takes
// the modulo.
constexpr uint8_t kLaterCallOp = 0x7F;

// Aborting makes the fuzzer keep the input. The checks on records reuse the numbers loosely:
// walkView passes 0 as the port and, for a bad index, the index and the vertex count.
[[noreturn]] void mismatch(const char* call, int port, int got, int expected) {
    std::fprintf(stderr, "%s(port %d) returned %d, documented %d\n", call, port, got, expected);
    std::abort();
}

void expect(const char* call, int port, int got, int expected) {
    if (got != expected) mismatch(call, port, got, expected);
}

// One byte decides both whether a table is used and which of its entries.
template <typename T, size_t N>
const T& entry(const T (&table)[N], uint8_t choice) {
    return table[choice % N];
}

bool isClassCode(int code) {
    return code == INTL_CLASS_FACE || code == INTL_CLASS_TRAFFIC || code == INTL_CLASS_BODY ||
           code == INTL_CLASS_GOODS;
}

// Host memory of exactly the size asked for, so that any read past it is a sanitizer report.
class Blocks {
public:
    // Size 0 still gets one byte, so the pointer is usable and not null. The trailing () zeroes
    // the block, which label terminators and unfilled bytes rely on. Growth of the vector moves
    // only the owning pointers, so blocks handed out earlier stay where they are.
    uint8_t* allocate(size_t size) {
        blocks_.emplace_back(new uint8_t[size == 0 ? 1 : size]());
        return blocks_.back().get();
    }
    // A plain byte copy: pointers inside the record go on pointing where they did, so their
    // targets must live as long as the copy is used.
    template <typename Record>
    void* copyOf(const Record& record) {
        uint8_t* block = allocate(sizeof record);
        std::memcpy(block, &record, sizeof record);
        return block;
    }

private:
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

class Session {
public:
    explicit Session(FuzzReader& in) : in_(in) {}

    void run() {
        // A port left open by the previous session would show up here, before this input has done
        // anything.
        for (int port : kOpenablePorts)
            expect("KX_GetLastError at start", port, KX_GetLastError(port), kNotOpen);
        // Emptiness is tested only between steps, so the last step can run out of bytes halfway
        // through its arguments.
        for (int call = 0; call < kMaxCalls && !in_.empty(); ++call) step();
        // Nothing may carry over into the next input.
        for (int port : kOpenablePorts) {
            // Closing is expected to succeed on a port that is not open too, so there is no need
            // to look at the model first.
            expect("KX_Close", port, KX_Close(port), kDone);
            expect("KX_GetLastError after close", port, KX_GetLastError(port), kNotOpen);
        }
        // The log option belongs to no port, so closing the ports does not undo what kSetLogOption
        // set.
        KX_SetLogOption(0);
    }

private:
    // A port missing from the table counts as closed, which is right for the ones above kMaxPort
    // because they cannot open.
    bool isOpen(int port) const {
        for (size_t i = 0; i < sizeof open_ / sizeof open_[0]; ++i)
            if (kOpenablePorts[i] == port) return open_[i];
        return false;
    }

    void setOpen(int port, bool open) {
        for (size_t i = 0; i < sizeof open_ / sizeof open_[0]; ++i)
            if (kOpenablePorts[i] == port) open_[i] = open;
    }

    // -1 for a port not open, else what the call returns when done.
    int status(int port, int done = kDone) const { return isOpen(port) ? done : kNotOpen; }

    int port() {
        // 232 of the 256 choices give a usual port. From 0xE8 on the rare table is used: 232 % 4
        // is 0 and gives INT_MIN, 233 gives kMaxPort + 1.
        const uint8_t choice = in_.byte();
        return choice < 0xE8 ? entry(kPorts, choice) : entry(kRarePorts, choice);
    }

    int dataType() {
        const uint8_t choice = in_.byte();
        if (choice < 0xD0) return choice & 1 ? KX_DATATYPE_INTL : KX_DATATYPE_MOTION;
        // A raw value can happen to be a known type, so callers that care compare the type itself,
        // as kSetEnableEx does.
        return choice < 0xF8 ? entry(kUnknownDataTypes, choice) : in_.i32();
    }

    // A table's value most of the time, any value now and then.
    template <size_t N>
    int anyOf(const int (&table)[N]) {
        const uint8_t choice = in_.byte();
        return choice < 0xF0 ? entry(table, choice) : in_.i32();
    }

    // Near the moving base most of the time, so that stored records and drawn frames meet.
    uint32_t near(uint32_t base) {
        const uint8_t choice = in_.byte();
        // Gives base - 32 to base + 31: with base 1000, choice 70 leaves 6 and yields 974.
        // Unsigned arithmetic wraps near zero instead of overflowing.
        if (choice < 0xE0) return base + (choice % 64) - 32;
        if (choice < 0xF0) return entry(kExtremeStamps, choice);
        return in_.u32();
    }
    uint32_t frame() { return near(frameBase_); }
    // The mask keeps stamps in the 16 bits in which ptsBase_ wraps: a base of 65530 plus 31 is
    // 65561, which becomes 25.
    uint32_t pts() { return near(ptsBase_) & 0xFFFF; }

    // Plays one call. The low seven bits of the op choose it and the top bit adds a timed draw on
    // the same port afterwards: 0x86 is kInputObjects, then drawPts. The port byte is read even
    // for calls that take no port, so arguments start at the same place for every op.
    void step() {
        const uint8_t op = in_.byte();
        const int target = port();
        const int code = op & 0x7F;
        switch (code == kLaterCallOp ? int{kTracks} : code % kCallCount) {
            case kOpen: {
                // Opening returns 1 for a newly opened port and 0 for a refusal, including one for
                // a port already open. A refusal must leave that port's shapes and tracks alone,
                // so the model is reset only when 1 was expected.
                const int expected = target <= kMaxPort && !isOpen(target) ? 1 : 0;
                expect("KX_Open", target, KX_Open(target), expected);
                if (expected == 1) setOpen(target, true);
                if (expected == 1) shapeIds(target).clear();
                if (expected == 1) tracksOf(target) = KX_TRACKS{};
                break;
            }
            case kClose:
                expect("KX_Close", target, KX_Close(target), kDone);
                // The tracks record is not cleared here: tracks() compares it only while the port
                // is open, and the next successful open resets it.
                setOpen(target, false);
                shapeIds(target).clear();
                break;
            case kSetEnable: {
                // Read into a local first because C++ leaves the evaluation order of call
                // arguments open; two reads in one argument list could swap their bytes between
                // compilers.
                const int type = dataType();
                expect("KX_SetEnable", target, KX_SetEnable(target, type, anyOf(kEnableValues)),
                       status(target));
                break;
            }
            case kSetEnableEx: {
                const int type = dataType();
                const int classCode = anyOf(kClassCodes);
                const int got = KX_SetEnableEx(target, type, classCode, anyOf(kEnableValues));
                // The class code matters only for KX_DATATYPE_INTL; with any other type, even an
                // unknown one, each code is expected to be accepted. A closed port gives -1 as
                // well, so the two refusals look alike.
                const bool refused = type == KX_DATATYPE_INTL && !isClassCode(classCode);
                expect("KX_SetEnableEx", target, got, status(target, refused ? -1 : kDone));
                break;
            }
            case kSetLineType: {
                const int type = dataType();
                expect("KX_SetShapeLineType", target,
                       KX_SetShapeLineType(target, type, anyOf(kLineValues)), status(target));
                break;
            }
            case kSetLineWidth: {
                const int type = dataType();
                expect("KX_SetShapeLineWidth", target,
                       KX_SetShapeLineWidth(target, type, anyOf(kLineValues)), status(target));
                break;
            }
            case kInputObjects: inputObjects(target, false); break;
            case kInputGoods: inputObjects(target, true); break;
            case kInputGrids: inputGrids(target); break;
            case kInputRaw: inputRaw(target); break;
            case kDrawPts: drawPts(target); break;
            case kDraw:
                expect("KX_Draw", target, KX_Draw(target, nullptr, 0, in_.i32()), status(target));
                break;
            case kReset: {
                const int type = dataType();
                // Unlike the other calls on an open port, a reset that was done reports 1 and not
                // 0.
                expect("KX_Reset", target, KX_Reset(target, type), status(target, 1));
                break;
            }
            case kClean: KX_Clean(target, in_.i32()); break;
            case kIoctl: ioctl(target); break;
            case kRecordFrame: recordFrame(target); break;
            case kShapes: shapes(target); break;
            case kTracks: tracks(target); break;
            case kStartupCleanup:
                // Cleanup releases nothing: the ports stay open, as the following calls check.
                if (in_.byte() & 1)
                    expect("KX_Startup", target, KX_Startup(), kDone);
                else
                    KX_Cleanup();
                break;
            case kPortChecks: portChecks(target); break;
            case kSetLogOption: {
                // Only the silent values: formatting runs, but nothing reaches stdout or a file.
                int option = in_.i32();
                // With bit 0 set, bits 1 and 2 are cleared: 7 becomes 1. A value of 6 has bit 0
                // clear and passes unchanged.
                if (option & 1) option &= ~6;
                KX_SetLogOption(option);
                break;
            }
            default: advance(); break;
        }
        if (op & 0x80) drawPts(target);
    }

    void drawPts(int target) {
        const uint32_t stamp = pts();
        expect("KX_Draw_PTS", target, KX_Draw_PTS(target, nullptr, 0, stamp, frame()),
               status(target));
    }

    // Moves both bases on, at times beyond every ageing limit.
    void advance() {
        const uint8_t step = in_.byte();
        // Mostly 0 to 7 frames, else a jump of up to 600. Step 0xF5 moves 200 frames and 600
        // stamps, taking ptsBase_ from 65500 to 66100, which wraps to 564.
        const uint32_t frames = step < 0xF0 ? step % 8 : 40u * (step & 0x0F);
        frameBase_ += frames;
        ptsBase_ = (ptsBase_ + 3 * frames) & 0xFFFF;
    }

    void ioctl(int target) {
        const uint8_t choice = in_.byte();
        const int command = choice < 0x80 ? choice % 8 - 1 : in_.i32();
        const int length = anyOf(kIoctlLengths);
        // No command is known, so nothing may be read; still, the buffer is as long as claimed
        // when it can be.
        Blocks memory;
        void* data = nullptr;
        // One time in four the pointer is null. A length that is negative or above 64 comes with a
        // single byte, so a read of the claimed span would run off the block.
        if (in_.byte() % 4 != 0)
            data = memory.allocate(length >= 0 && length <= 64 ? static_cast<size_t>(length) : 1);
        expect("KX_Ioctl", target, KX_Ioctl(target, command, data, length), status(target));
    }

    // A record of any area and rectangle: refused with -4 out of bounds, else a view whose every
    // index, command and page is walked, so that a sanitizer sees any read past what it holds.
    void recordFrame(int target) {
        KX_RECORD_FRAME request{};
        request.size = sizeof request;
        request.frameNo = frame();
        request.pts = pts();
        const uint8_t area = in_.byte();
        // Usual areas are 1 to 1249 wide and 1 to 661 high: a byte of 100 gives 1 + 3 * 13, which
        // is 40. The other branch mixes in sizes that must be refused.
        request.areaWidth = area < 0xE0 ? 1 + area % 97 * 13 : in_.pick(kExtremeSizes);
        request.areaHeight = area < 0xE0 ? 1 + in_.byte() % 61 * 11 : in_.pick(kExtremeSizes);
        // Bit 0 adds a video rectangle, bit 1 clips to it, bits 2 to 5 keep x, y, width and height
        // undivided, and bit 7 releases the frame. Division can turn a refused size into a valid
        // one: a width of -1 divided by 16 is 0.
        const uint8_t rect = in_.byte();
        if (rect & 1) {
            request.videoFlags = rect & 2 ? KX_VIDEO_CLIP : 0;
            request.videoX = in_.pick(kExtremeSizes) / (rect & 4 ? 1 : 64);
            request.videoY = in_.pick(kExtremeSizes) / (rect & 8 ? 1 : 64);
            request.videoWidth = in_.pick(kExtremeSizes) / (rect & 16 ? 1 : 16);
            request.videoHeight = in_.pick(kExtremeSizes) / (rect & 32 ? 1 : 16);
        }
        const auto inBounds = [](int32_t size) { return size >= 1 && size <= KX_RECORD_MAX_AREA; };
        // A negative width or height is refused even without KX_VIDEO_CLIP, while the rectangle's
        // position is not checked at all.
        const bool recordable = inBounds(request.areaWidth) && inBounds(request.areaHeight) &&
                                request.videoWidth >= 0 && request.videoHeight >= 0;
        expect("KX_IOCTL_RECORD_FRAME", target,
               KX_Ioctl(target, KX_IOCTL_RECORD_FRAME, &request, sizeof request),
               status(target, recordable ? kDone : KX_ERROR_BOUNDS));
        // The request starts zeroed, so view stays null unless the library filled it in.
        if (request.view != nullptr) walkView(*request.view, request);
        // Comes after the walk, which still reads the view. Release is expected to succeed on an
        // open port even when the recording was refused.
        if (rect & 0x80) {
            KX_RELEASE_FRAME release{sizeof release, 0};
            expect("KX_IOCTL_RELEASE_FRAME", target,
                   KX_Ioctl(target, KX_IOCTL_RELEASE_FRAME, &release, sizeof release),
                   status(target));
        }
    }

    static void walkView(const KX_FRAME_VIEW& view, const KX_RECORD_FRAME& request) {
        if (view.areaWidth != request.areaWidth || view.areaHeight != request.areaHeight)
            mismatch("KX_FRAME_VIEW area", 0, view.areaWidth, request.areaWidth);
        if (view.indexCount % 3 != 0) mismatch("KX_FRAME_VIEW indexCount", 0, 0, 0);
        // Being volatile, it keeps the compiler from dropping the reads, which are the purpose of
        // the walk.
        volatile float sum = 0;
        for (uint32_t i = 0; i < view.indexCount; ++i) {
            if (view.indices[i] >= view.vertexCount)
                mismatch("KX_FRAME_VIEW index", 0, static_cast<int>(view.indices[i]),
                         static_cast<int>(view.vertexCount));
            sum = sum + view.vertices[view.indices[i]].x;
        }
        for (uint32_t c = 0; c < view.commandCount; ++c) {
            const KX_FRAME_COMMAND& command = view.commands[c];
            // The first test makes the subtraction in the second one valid. Adding instead could
            // wrap: firstIndex 4 plus a count of 0xFFFFFFFE is 2 in 32 bits and would pass for a
            // view of 6 indices.
            if (command.firstIndex > view.indexCount ||
                command.indexCount > view.indexCount - command.firstIndex ||
                command.clipX < 0 || command.clipY < 0 ||
                command.clipX + command.clipWidth > view.areaWidth ||
                command.clipY + command.clipHeight > view.areaHeight)
                mismatch("KX_FRAME_COMMAND", 0, static_cast<int>(c), 0);
            // Page 0 needs no entry in the page list; any other number must name a page of this
            // same view.
            bool listed = command.page == 0;
            for (uint32_t p = 0; p < view.pageCount; ++p) listed = listed || view.pages[p].id == command.page;
            if (!listed) mismatch("KX_FRAME_COMMAND page", 0, static_cast<int>(command.page), 0);
        }
        for (uint32_t p = 0; p < view.pageCount; ++p) {
            const KX_FRAME_PAGE& page = view.pages[p];
            // Widening the first factor makes the whole product size_t. The zero test below has to
            // precede pixels[bytes - 1], which would otherwise index before the block.
            const size_t bytes = size_t{page.width} * page.height * page.channels;
            if (bytes == 0 || (page.channels != 1 && page.channels != 2))
                mismatch("KX_FRAME_PAGE", 0, static_cast<int>(page.channels), 0);
            // Touching the first and the last byte is enough to expose a pixel block shorter than
            // its dimensions claim.
            sum = sum + page.pixels[0] + page.pixels[bytes - 1];
        }
    }

    // The ids of the set in force on an openable port (none on any other).
    std::vector<uint32_t>& shapeIds(int port) {
        for (size_t i = 0; i < sizeof open_ / sizeof open_[0]; ++i)
            if (kOpenablePorts[i] == port) return shapeIds_[i];
        // Emptied at each request because the caller gets a reference it can write to, and an
        // unlisted port must read as having no ids.
        noIds_.clear();
        return noIds_;
    }
    bool inForce(int port, uint32_t id) {
        const std::vector<uint32_t>& ids = shapeIds(port);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    // A coordinate: inside the space mostly, beyond it, normalised, or not finite.
    float coordinate() {
        const uint8_t choice = in_.byte();
        if (choice < 0xC0) return static_cast<float>(in_.u16() % 9000);
        if (choice < 0xE0) return static_cast<float>(in_.u16()) / 65535.0f;
        return in_.pick(kMeasures);
    }

    // One set of shapes of any size, kind and flags, its status predicted by the documented
    // bounds; then events, resets and counts of its ids and of others.
    void shapes(int target) {
        Blocks memory;
        const uint8_t form = in_.byte();
        // Usually 0 to 8 shapes. The rare forms give 257, one above the limit, when odd, and 0 to
        // 299 when even; points likewise reach 4199, beyond their limit of 4096.
        const uint32_t shapeCount = form < 0xF0 ? in_.byte() % 9 : (form & 1 ? 257u : in_.u16() % 300);
        const uint32_t pointCount = form < 0xF0 ? in_.byte() % 40 : in_.u16() % 4200;
        const uint32_t shapeSize = in_.byte() < 0xF0 ? sizeof(KX_SHAPE) : in_.pick(kShapeSizes);
        auto* points = pointCount > 0 ? reinterpret_cast<KX_POINT_F*>(memory.allocate(pointCount * sizeof(KX_POINT_F)))
                                      : nullptr;
        // Only the first 64 points cost input bytes; the rest repeat them, so point 70 equals
        // point 6.
        for (uint32_t p = 0; p < pointCount && p < 64; ++p) points[p] = {coordinate(), coordinate()};
        for (uint32_t p = 64; p < pointCount; ++p) points[p] = points[p % 64];
        uint8_t* shapeBytes = memory.allocate(size_t{shapeSize} * std::min(shapeCount, 300u));
        bool bounds = shapeCount > 256 || pointCount > 4096;
        std::vector<uint32_t> ids;
        uint64_t used = 0;
        // Skipped when the stride is too short to hold a KX_SHAPE, as the copy below would then
        // overrun. It stops at the first bad shape, since one is enough to refuse the whole set,
        // and the remaining records stay zero.
        for (uint32_t i = 0; i < shapeCount && shapeSize >= sizeof(KX_SHAPE) && !bounds; ++i) {
            KX_SHAPE shape{};
            shape.id = in_.byte() % 12;
            shape.kind = static_cast<uint16_t>(in_.byte() % 8);
            shape.flags = in_.u16();
            shape.color = in_.u32();
            shape.fillColor = in_.u32();
            shape.fillAlpha = in_.byte();
            shape.lineWidth = in_.byte() % 12;
            shape.anchor = in_.byte() % 6;
            shape.countClasses = in_.byte();
            shape.radius = coordinate();
            // Can fall on the end of the points or one past it: with 5 points the range is 0 to 6.
            shape.firstPoint = in_.byte() % (pointCount + 2);
            shape.pointCount = in_.byte() < 0xF8 ? in_.byte() % 8 : 1020 + in_.byte() % 8;
            shape.textSize = in_.byte() < 0xF8 ? in_.byte() % 64 : 1020 + in_.byte() % 8;
            if (in_.byte() & 1) {
                const size_t length = in_.byte() < 0xF0 ? in_.byte() % 12 : 250 + in_.byte() % 16;
                char* label = reinterpret_cast<char*>(memory.allocate(length + 1));
                // Setting the lowest bit rules out a zero byte, so the label has exactly this
                // length. Its terminator is the last byte of the zeroed block.
                for (size_t c = 0; c < length; ++c) label[c] = static_cast<char>(in_.byte() | 1);
                if (in_.byte() & 1) std::memcpy(label, "%H:%M", std::min<size_t>(length, 5));
                // The label lives in memory, which goes when this function returns while the port
                // stays open, so a later draw that still used this pointer would be reported.
                shape.label = label;
            }
            std::memcpy(shapeBytes + size_t{i} * shapeSize, &shape, sizeof shape);
            // The fewest points each kind needs. 0 marks an unknown kind, which the fewest > 0
            // test below refuses whatever its points are.
            const uint32_t fewest = shape.kind == KX_SHAPE_ZONE ? 3
                                    : shape.kind == KX_SHAPE_LINE || shape.kind == KX_SHAPE_ARROW ? 2
                                    : shape.kind >= 4 && shape.kind <= 6 ? 1 : 0;
            // Normalised values are tested after scaling: FLT_MAX is finite by itself but becomes
            // infinite once multiplied by the analysis space.
            const float unit = shape.flags & KX_SHAPE_NORMALISED ? float(KX_ANALYSIS_SPACE) : 1.0f;
            bool fits = fewest > 0 && shape.pointCount >= fewest && shape.pointCount <= 1024 &&
                        uint64_t{shape.firstPoint} + shape.pointCount <= pointCount &&
                        shape.anchor <= KX_ANCHOR_BOTTOM_RIGHT && shape.textSize <= 1024 &&
                        std::isfinite(shape.radius * unit) &&
                        (shape.kind != KX_SHAPE_CIRCLE || shape.radius >= 0);
            // Runs only once the range test has passed, so the harness itself does not index
            // beyond points.
            for (uint32_t p = 0; fits && p < shape.pointCount; ++p) {
                const KX_POINT_F at = points[shape.firstPoint + p];
                fits = std::isfinite(at.x * unit) && std::isfinite(at.y * unit);
            }
            // Counts points per use: four shapes of 1024 sharing the same points reach 4096, and
            // one more shape with a point is refused.
            used += shape.pointCount;
            if (!fits || used > 4096 || std::find(ids.begin(), ids.end(), shape.id) != ids.end())
                bounds = true;
            ids.push_back(shape.id);
        }
        KX_SHAPES record{sizeof record, shapeSize, shapeCount, pointCount,
                         reinterpret_cast<const KX_SHAPE*>(shapeBytes), points};
        int expected = kDone;
        // The order of these tests is the order in which errors win: a record size that is too
        // small gives -2 even with 257 shapes.
        if (shapeSize < KX_SHAPE_SIZE_V1)
            expected = -2;
        else if (shapeCount > 256 || pointCount > 4096)
            expected = KX_ERROR_BOUNDS;
        else if (shapeCount > 0 && (in_.byte() & 0x0F) == 0) {
            // A null array outranks faults in the shapes themselves, so -2 is expected here even
            // when bounds is set.
            record.shapes = nullptr;
            expected = -2;
        } else if (shapeCount > 0 && bounds)
            expected = KX_ERROR_BOUNDS;
        if (shapeCount == 0 && expected == kDone) ids.clear();
        expect("KX_IOCTL_SET_SHAPES", target,
               KX_Ioctl(target, KX_IOCTL_SET_SHAPES, memory.copyOf(record), sizeof record),
               status(target, expected));
        // A refused set leaves the earlier one in force, and an accepted set of no shapes empties
        // the list.
        if (expected == kDone && isOpen(target)) shapeIds(target) = ids;

        const uint32_t id = in_.byte() % 12;
        const bool known = inForce(target, id);
        KX_SHAPE_EVENT event{sizeof event, id, pts(), 0};
        expect("KX_IOCTL_SHAPE_EVENT", target, KX_Ioctl(target, KX_IOCTL_SHAPE_EVENT, memory.copyOf(event), sizeof event),
               status(target, known ? kDone : KX_ERROR_BOUNDS));
        // With the flag set the id is not looked at, so the reset is expected to succeed even for
        // an unknown one.
        const uint32_t resetFlags = in_.byte() & 1;
        KX_RESET_COUNTS reset{sizeof reset, resetFlags, id, 0};
        expect("KX_IOCTL_RESET_COUNTS", target, KX_Ioctl(target, KX_IOCTL_RESET_COUNTS, memory.copyOf(reset), sizeof reset),
               status(target, known || resetFlags != 0 ? kDone : KX_ERROR_BOUNDS));
        KX_SHAPE_COUNTS counts{sizeof counts, id, 7, 0, 0, 0};
        void* countsCopy = memory.copyOf(counts);
        expect("KX_IOCTL_GET_SHAPE_COUNTS", target,
               KX_Ioctl(target, KX_IOCTL_GET_SHAPE_COUNTS, countsCopy, sizeof counts), status(target));
        std::memcpy(&counts, countsCopy, sizeof counts);
        // An unknown id is no error for this call; it shows only in found. On a closed port the
        // record may be untouched, so it is not compared.
        if (isOpen(target) && counts.found != (known ? 1u : 0u))
            mismatch("KX_SHAPE_COUNTS.found", target, static_cast<int>(counts.found), known);
        KX_FRAME_TIME time{sizeof time, 0, static_cast<int64_t>(in_.u32()) * (in_.byte() & 1 ? -1000000 : 1000000)};
        expect("KX_IOCTL_SET_FRAME_TIME", target,
               KX_Ioctl(target, KX_IOCTL_SET_FRAME_TIME, memory.copyOf(time), sizeof time), status(target));
    }

    // What GET reads back on an openable port: what the last accepted SET stored.
    KX_TRACKS& tracksOf(int port) {
        for (size_t i = 0; i < sizeof open_ / sizeof open_[0]; ++i)
            if (kOpenablePorts[i] == port) return tracks_[i];
        noTracks_ = KX_TRACKS{};
        return noTracks_;
    }

    // One tracks record of any size, length and bounds, its status predicted by the documented
    // record rules and bounds; then what GET reads back.
    void tracks(int target) {
        Blocks memory;
        KX_TRACKS record{};
        const uint8_t form = in_.byte();
        record.size = form < 0xE0 ? sizeof record : entry(kTrackSizes, form);
        record.flags = in_.byte() < 0xF0 ? in_.byte() % 4 : in_.u32();
        const uint8_t points = in_.byte();
        // 0 to 21, so 21 lands one above the limit of 20 used below; lineWidth goes to 17 in the
        // same way, against a limit of 16.
        record.maxPoints = points < 0xF0 ? points % 22 : in_.u32();
        const uint8_t width = in_.byte();
        record.lineWidth = width < 0xF0 ? width % 18 : in_.u32();
        const uint8_t lengthChoice = in_.byte();
        const int length = lengthChoice < 0xE0
                               ? static_cast<int>(std::min<uint32_t>(record.size, 64))
                               : entry(kTrackLengths, lengthChoice);
        // As long as the length says where it can be, so that a read past it is caught.
        const size_t bytes = length >= 0 && length <= 64 ? static_cast<size_t>(length) : 64;
        uint8_t* data = memory.allocate(bytes);
        std::memcpy(data, &record, std::min(bytes, sizeof record));
        const bool null = in_.byte() % 16 == 0;
        int expected = kDone;
        // Fewer than 4 bytes cannot hold the size field. The 64-bit comparison keeps a size of
        // UINT32_MAX at 4294967295; as an int it would be -1 and any length would seem enough.
        if (null || length < 4 || int64_t{length} < int64_t{record.size} ||
            record.size < KX_TRACKS_SIZE_V1)
            expected = -2;
        else if (record.maxPoints > 20 || record.lineWidth > 16)
            expected = KX_ERROR_BOUNDS;
        expect("KX_IOCTL_SET_TRACKS", target,
               KX_Ioctl(target, KX_IOCTL_SET_TRACKS, null ? nullptr : data, length),
               status(target, expected));
        // Unknown flag bits are accepted but not kept, so the model stores only the two known
        // ones.
        if (expected == kDone && isOpen(target))
            tracksOf(target) = {KX_TRACKS_SIZE_V1,
                                record.flags & (KX_TRACKS_ON | KX_TRACKS_CENTRE),
                                record.maxPoints, record.lineWidth};

        // The sevens expose a GET that reports success without writing, since a newly opened port
        // must read back zeros.
        KX_TRACKS stored{sizeof stored, 7, 7, 7};
        void* storedCopy = memory.copyOf(stored);
        expect("KX_IOCTL_GET_TRACKS", target,
               KX_Ioctl(target, KX_IOCTL_GET_TRACKS, storedCopy, sizeof stored), status(target));
        std::memcpy(&stored, storedCopy, sizeof stored);
        const KX_TRACKS& known = tracksOf(target);
        if (isOpen(target) && (stored.flags != known.flags || stored.maxPoints != known.maxPoints ||
                               stored.lineWidth != known.lineWidth))
            mismatch("KX_IOCTL_GET_TRACKS", target, static_cast<int>(stored.maxPoints),
                     static_cast<int>(known.maxPoints));
    }

    void portChecks(int target) {
        switch (in_.byte() % 8) {
            case 0:
                expect("KX_SetLifeCount", target, KX_SetLifeCount(target, dataType(), in_.i32()),
                       status(target));
                break;
            case 1: {
                const int type = dataType();
                const int style = in_.i32();
                const int width = in_.i32();
                // Braces evaluate from left to right, unlike call arguments, so the three channels
                // take their bytes in a fixed order.
                const __KX_COLOR colour{measure(), measure(), measure()};
                expect("KX_SetPen", target, KX_SetPen(target, type, style, width, colour),
                       status(target));
                break;
            }
            case 2:
                // An open port is expected to report kDone whatever was refused on it before.
                expect("KX_GetLastError", target, KX_GetLastError(target), status(target));
                break;
            case 3:
                expect("KX_Refresh", target, KX_Refresh(target, in_.i32()), status(target));
                break;
            case 4: {
                const int time = in_.i32();
                expect("KX_SetTime", target, KX_SetTime(target, time, in_.i32()), status(target));
                break;
            }
            case 5: KX_Idle(target); break;
            case 6: KX_SetShowType(target, in_.i32()); break;
            default: KX_SetFrameNum(target, static_cast<int>(frame())); break;
        }
    }

    float measure() {
        const uint8_t choice = in_.byte();
        return choice < 0xF0 ? entry(kMeasures, choice) : in_.f32();
    }

    int16_t centre() {
        const uint8_t choice = in_.byte();
        // 0 to 8365 in steps of 35. The table adds the negative and extreme values.
        return choice < 0xF0 ? static_cast<int16_t>(choice * 35) : entry(kExtremeInt16, choice);
    }

    int16_t halfSize() {
        const uint8_t choice = in_.byte();
        return choice < 0xF0 ? static_cast<int16_t>(choice * 8) : entry(kExtremeInt16, choice);
    }

    // Empty, short, or filling the whole field with no zero byte (cut inside a character too).
    template <size_t N>
    void name(char (&field)[N]) {
        // The low two bits pick the form and the next ones the pattern: 6 fills the field with the
        // second pattern. The short form writes up to 16 characters, so a field must hold that
        // many; what it leaves is zero because payload() zeroes the record.
        const uint8_t mode = in_.byte();
        switch (mode % 4) {
            case 0: break;
            case 1: {
                const size_t length = 1 + in_.byte() % 16;
                for (size_t i = 0; i < length; ++i)
                    field[i] = static_cast<char>(0x20 + in_.byte() % 95);
                break;
            }
            default: {
                const char* pattern = kNamePatterns[(mode >> 2) % 3];
                const size_t length = std::strlen(pattern);
                for (size_t i = 0; i < N; ++i) field[i] = pattern[i % length];
                break;
            }
        }
    }

    template <typename Payload>
    void placement(Payload& payload) {
        payload.dwColor = in_.u32();
        payload.nCenterX = centre();
        payload.nCenterY = centre();
        payload.nHalfWidth = halfSize();
        payload.nHalfHeight = halfSize();
    }

    // The class's record, null now and then; a class without one gets a byte it must not read.
    void* payload(uint8_t classID, Blocks& memory) {
        // The record returned belongs to memory, which the caller must keep until the input call
        // has returned.
        if (in_.byte() % 16 == 0) return nullptr;
        switch (classID) {
            case INTL_CLASS_FACE: {
                RV_KX_OBJECT_FACE face{};
                placement(face);
                face.nID = in_.byte();
                face.byConfidence = in_.byte();
                face.byShowMask = in_.byte();
                face.byShowMaskEx = in_.byte();
                face.fPitch = measure();
                face.fYaw = measure();
                face.fScore = measure();
                face.fTemperature = measure();
                face.nSize = static_cast<int16_t>(in_.u16());
                name(face.szName);
                return memory.copyOf(face);
            }
            case INTL_CLASS_TRAFFIC: {
                RV_KX_OBJECT_TRAFFIC traffic{};
                placement(traffic);
                traffic.nID = in_.byte();
                traffic.byShowMask = in_.byte();
                traffic.byType = in_.byte();
                return memory.copyOf(traffic);
            }
            case INTL_CLASS_BODY: {
                RV_KX_OBJECT_BODY body{};
                placement(body);
                body.nID = in_.byte();
                body.fScore = measure();
                body.byShowMask = in_.byte();
                return memory.copyOf(body);
            }
            case INTL_CLASS_GOODS: {
                RV_KX_OBJECT_GOODS goods{};
                placement(goods);
                goods.nID = in_.i32();
                goods.byShowMask = in_.byte();
                name(goods.szName);
                return memory.copyOf(goods);
            }
            default: return memory.allocate(1);
        }
    }

    uint8_t classCode() {
        static const uint8_t kDrawn[] = {INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_BODY,
                                         INTL_CLASS_GOODS};
        const uint8_t choice = in_.byte();
        return choice < 0xE8 ? kDrawn[choice % 4] : in_.byte();
    }

    RV_KX_INTL_OBJECT object(uint8_t classID, Blocks& memory) {
        RV_KX_INTL_OBJECT record{};
        record.byClassID = classID;
        const uint8_t id = in_.byte();
        // Twelve ordinary ids, so that records in different batches meet on the same object. From
        // 0xF8 on, odd bytes give INT_MIN and even ones -1.
        record.nObjectID = id < 0xF8 ? id % 12 : (id & 1 ? INT_MIN : -1);
        record.nFrameNo = frame();
        record.nPTS = pts();
        record.pObject = payload(classID, memory);
        return record;
    }

    // A goods batch leads with a goods record; either may be followed by any class.
    void inputObjects(int target, bool goodsBatch) {
        // input() copies the record array but not the payloads its pointers lead to. Those stay
        // here and are freed on return, before any later step draws.
        Blocks memory;
        std::vector<RV_KX_INTL_OBJECT> records(in_.byte() % (kMaxObjects + 1));
        for (size_t i = 0; i < records.size(); ++i)
            records[i] = object(goodsBatch && i == 0 ? uint8_t{INTL_CLASS_GOODS} : classCode(),
                                memory);
        input(target, KX_DATATYPE_INTL, records.data(), sizeof(RV_KX_INTL_OBJECT), records.size());
    }

    // Cells of exactly the grid's size when a host could pass them; else one byte (or null) for
    // a grid of no positive size or one beyond the analysis space, which must not be read.
    RV_KX_MOTION_FULL grid(Blocks& memory) {
        RV_KX_MOTION_FULL record{};
        record.nFrameNo = frame();
        record.nPTS = pts();
        for (int32_t* size : {&record.nRows, &record.nCols}) {
            const uint8_t choice = in_.byte();
            *size = choice < 0xD0 ? choice % 9 : entry(kExtremeSizes, choice);
        }
        // Multiplied in 64 bits because two sizes of 46341 would overflow an int.
        int64_t cells = static_cast<int64_t>(record.nRows) * record.nCols;
        // Shrinks the columns to fit: 8 by 1000 becomes 8 by 32. With 1000 rows the division gives
        // 0 columns, and the grid then counts as one without a positive size.
        if (record.nRows > 0 && record.nCols > 0 && cells > kMaxCells && cells <= INT_MAX) {
            record.nCols = static_cast<int32_t>(kMaxCells / record.nRows);
            cells = static_cast<int64_t>(record.nRows) * record.nCols;
        }
        const uint8_t fill = in_.byte();
        if (fill % 16 == 0) return record;
        const bool hostSized = record.nRows > 0 && record.nCols > 0 && cells <= kMaxCells;
        const size_t count = hostSized ? static_cast<size_t>(cells) : 1;
        record.pCells = memory.allocate(count);
        // One byte decides the whole pattern. When fill is a multiple of 5 the modulus is 1 and
        // every cell is 1; otherwise the cells not hit hold fill >> 6, which is 0 to 3.
        for (size_t i = 0; i < count; ++i)
            record.pCells[i] = (i * 2654435761u + fill) % (1 + fill % 5) == 0 ? 1 : fill >> 6;
        return record;
    }

    void inputGrids(int target) {
        Blocks memory;
        std::vector<RV_KX_MOTION_FULL> records(in_.byte() % (kMaxGrids + 1));
        for (RV_KX_MOTION_FULL& record : records) record = grid(memory);
        input(target, KX_DATATYPE_MOTION, records.data(), sizeof(RV_KX_MOTION_FULL),
              records.size());
    }

    // Bytes of no particular shape under an unknown data type: nothing may read them as records.
    void inputRaw(int target) {
        Blocks memory;
        const size_t length = in_.byte() % 97;
        uint8_t* bytes = memory.allocate(length);
        in_.fill(bytes, length);
        // An unknown type is not an error: an open port is expected to report kDone for it.
        const int type = in_.pick(kUnknownDataTypes);
        expect("KX_InputCommonData", target,
               KX_InputCommonData(target, type, bytes, static_cast<int>(length),
                                  static_cast<int>(frame())),
               status(target));
    }

    // The records in a host buffer of exactly the length handed over (or cut short, longer, off
    // alignment, empty, negative or null), under the records' own data type.
    void input(int target, int type, const void* records, size_t recordSize, size_t count) {
        const size_t whole = recordSize * count;
        // The low three bits choose how length and pointer are spoiled, 0x10 moves the buffer off
        // alignment, and 0x40 and 0x80 vary the negative length.
        const uint8_t layout = in_.byte();
        size_t kept = whole;
        switch (layout % 8) {
            // Cuts inside the last record, so the length is no multiple of the record size: two
            // records of 32 bytes leave 33 to 63. The next case adds a partial record instead, 65
            // to 95.
            case 1: kept = whole == 0 ? 0 : whole - 1 - in_.byte() % (recordSize - 1); break;
            case 2: kept = whole + 1 + in_.byte() % (recordSize - 1); break;
            case 3: kept = 0; break;
            default: break;
        }
        int length = static_cast<int>(kept);
        if (layout % 8 == 4) {
            const int offMultiple = (layout & 0x40) != 0 ? 1 : 0;
            length = (layout & 0x80) != 0 ? INT_MIN : -static_cast<int>(whole) - offMultiple;
        }
        // The block grows by the same byte, so the data still ends exactly at the end of the
        // block.
        const size_t shift = (layout & 0x10) != 0 ? 1 : 0;
        Blocks memory;
        uint8_t* buffer = memory.allocate(kept + shift) + shift;
        // With no records the source pointer may be null, which memcpy does not allow even for
        // zero bytes.
        if (kept != 0 && whole != 0) std::memcpy(buffer, records, kept < whole ? kept : whole);
        if (kept > whole) in_.fill(buffer + whole, kept - whole);
        const void* data = layout % 8 == 5 ? nullptr : buffer;
        const int frameNo = static_cast<int>(frame());
        // Spoiled lengths and a null pointer are expected to give the same status as good input;
        // only a closed port changes it.
        expect("KX_InputCommonData", target,
               KX_InputCommonData(target, type, data, length, frameNo), status(target));
    }

    FuzzReader& in_;
    bool open_[sizeof kOpenablePorts / sizeof kOpenablePorts[0]] = {};
    std::vector<uint32_t> shapeIds_[sizeof kOpenablePorts / sizeof kOpenablePorts[0]];
    std::vector<uint32_t> noIds_;
    KX_TRACKS tracks_[sizeof kOpenablePorts / sizeof kOpenablePorts[0]] = {};
    KX_TRACKS noTracks_{};
    uint32_t frameBase_ = 1000;
    // 36 stamps below 65536, so 12 frames of three stamps each cross it.
    uint32_t ptsBase_ = 65500;  // close to the 16-bit wrap
};

}  // namespace

// The session holds only a reference to the reader, which therefore has to be a named local that
// outlives it.
void runApiSequence(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    Session(in).run();
}

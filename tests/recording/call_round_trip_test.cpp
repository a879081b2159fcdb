// Every exported function's arguments, written by the library and read back by kxreplay's reader,
// and rebuilt as the host's buffers the replay hands the library.
#include "host_buffers.h"
#include "session_files.h"
#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using kxrec::Call;
using kxrec::Function;
using sessionfiles::readBack;
using sessionfiles::scratchPath;

// The recording is started and stopped through port 40, while the rows open, use and close port
// 41. kPort + 1, 42, is the port that is not open.
constexpr int kControlPort = 40;
constexpr int kPort = 41;

// A row: the call made, and what the file must say of it besides its result.
struct Row {
    const char* name;
    Function function;
    // The integer arguments in the order they are passed, the port first where there is one.
    // Buffer lengths are written as plain numbers: two 32-byte objects give 64. A draw's other
    // arguments are looked for in Call::draw instead.
    std::vector<int32_t> ints;
    std::function<int()> call;
    // Runs after the recording is read back, long after `call` has run, so what it captures must
    // still be alive then.
    std::function<void(const Call&)> check;
};

void noCheck(const Call&) {}

RV_KX_OBJECT_FACE face() {
    RV_KX_OBJECT_FACE f{};
    f.nID = 9;
    f.dwColor = 0x00FF00;
    f.nCenterX = 4000;
    f.nCenterY = 3000;
    f.nHalfWidth = 500;
    f.nHalfHeight = 600;
    f.byShowMask = 0x03;
    std::strcpy(f.szName, "名字 name");
    return f;
}

RV_KX_OBJECT_BODY body() {
    RV_KX_OBJECT_BODY b{};
    b.nID = 4;
    b.nCenterX = 2000;
    b.nHalfWidth = 300;
    b.nHalfHeight = 900;
    b.fScore = 0.75f;
    return b;
}

class CallRoundTrip : public GlPortTest {
protected:
    CallRoundTrip() : GlPortTest(kControlPort, 160, 120) {}
};

// Makes every row's call while recording, then reads the file and compares call i with row i. The
// buffers below are locals captured by reference, and must stay in scope until the last check.
TEST_F(CallRoundTrip, EveryFunctionsArgumentsAndResultReadBack) {
    RV_KX_OBJECT_FACE facePayload = face();
    RV_KX_OBJECT_BODY bodyPayload = body();
    RV_KX_INTL_OBJECT objects[2] = {};
    objects[0] = {INTL_CLASS_FACE, 0, {0, 0}, 7, 12, 480, &facePayload, 0, {0}};
    objects[1] = {INTL_CLASS_BODY, 0, {0, 0}, 8, 12, 480, &bodyPayload, 0, {0}};
    uint8_t cells[6] = {1, 0, 1, 0, 0, 1};
    RV_KX_MOTION_FULL grid{12, 480, 2, 3, cells};
    KX_LABEL_STYLE style{sizeof style, KX_LABEL_PLATE, 200, {0, 0, 0}, 150, 9};
    KX_FRAME_STATS stats{};
    stats.size = sizeof stats;
    // No font has to load here: the recorded result is compared with whatever the call returned.
    const std::string fontPath = std::string(KESTRIX_SOURCE_DIR) + "/no-such-font.ttf";
    KX_FONT font{sizeof font, 0, fontPath.c_str()};
    const KX_POINT_F points[3] = {{100, 100}, {4000, 200}, {2000, 5000}};
    KX_SHAPE shapes[2] = {};
    shapes[0].id = 1;
    shapes[0].kind = KX_SHAPE_ZONE;
    shapes[0].pointCount = 3;
    shapes[0].label = "entrance";
    shapes[1].id = 2;
    // Takes one point from the middle of the array the zone uses, and has no label, so both a
    // non-zero firstPoint and a null string go through the file.
    shapes[1].kind = KX_SHAPE_TEXT;
    shapes[1].firstPoint = 1;
    shapes[1].pointCount = 1;
    KX_SHAPES set{sizeof set, sizeof(KX_SHAPE), 2, 3, shapes, points};
    KX_LOG_SINK sink{sizeof sink, 0, [](void*, int, const char*) {}, nullptr};
    KX_RECORDING_MARK mark{sizeof mark, 0, "draws wrong from here"};
    GlWindow& window = gl;
    const auto bytesOf = [](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    };

    // The rows run in this order and lean on each other: start-up and open come first, close and
    // clean-up last, and a row that changes the viewport or the context puts it back for the rows
    // after it.
    const std::vector<Row> rows = {
        {"startup", Function::Startup, {}, [] { return KX_Startup(); }, noCheck},
        {"open", Function::Open, {kPort}, [] { return KX_Open(kPort); }, noCheck},
        {"enable", Function::SetEnable, {kPort, 99, 1}, [] { return KX_SetEnable(kPort, 99, 1); }, noCheck},
        {"enable ex", Function::SetEnableEx, {kPort, 99, 48, 1},
         [] { return KX_SetEnableEx(kPort, 99, 48, 1); }, noCheck},
        {"line type", Function::SetShapeLineType, {kPort, 99, 0},
         [] { return KX_SetShapeLineType(kPort, 99, 0); }, noCheck},
        {"line width", Function::SetShapeLineWidth, {kPort, 101, 4},
         [] { return KX_SetShapeLineWidth(kPort, 101, 4); }, noCheck},
        {"life count", Function::SetLifeCount, {kPort, 99, 10},
         [] { return KX_SetLifeCount(kPort, 99, 10); }, noCheck},
        {"pen", Function::SetPen, {kPort, 99, 1, 2},
         [] { return KX_SetPen(kPort, 99, 1, 2, {0.25f, 0.5f, 0.75f}); },
         [](const Call& c) {
             // The colour is not among the ints. 0.25 and 0.75 are exact in binary, so plain
             // equality holds.
             EXPECT_EQ(c.color[0], 0.25f);
             EXPECT_EQ(c.color[2], 0.75f);
         }},
        {"objects", Function::InputCommonData, {kPort, 99, 64, 12},
         [&] { return KX_InputCommonData(kPort, 99, objects, sizeof objects, 12); },
         [&](const Call& c) {
             ASSERT_EQ(c.blobs.size(), 2u);
             EXPECT_EQ(c.blobs[0].bytes, bytesOf(&facePayload, sizeof facePayload));
             EXPECT_EQ(c.blobs[1].bytes, bytesOf(&bodyPayload, sizeof bodyPayload));
             // The rebuilt objects point at payloads of their own, so the memory behind pObject is
             // compared, not the address.
             const HostBuffers host(c);
             const auto* rebuilt = static_cast<const RV_KX_INTL_OBJECT*>(host.input());
             EXPECT_EQ(rebuilt[1].nObjectID, 8);
             EXPECT_EQ(std::memcmp(rebuilt[0].pObject, &facePayload, sizeof facePayload), 0);
         }},
        {"grid", Function::InputCommonData, {kPort, 101, 24, 12},
         [&] { return KX_InputCommonData(kPort, 101, &grid, sizeof grid, 12); },
         [&](const Call& c) {
             ASSERT_EQ(c.blobs.size(), 1u);
             EXPECT_EQ(c.blobs[0].bytes, bytesOf(cells, sizeof cells));
             const HostBuffers host(c);
             const auto* rebuilt = static_cast<const RV_KX_MOTION_FULL*>(host.input());
             EXPECT_EQ(std::memcmp(rebuilt->pCells, cells, sizeof cells), 0);
         }},
        {"no buffer", Function::InputCommonData, {kPort, 99, 32, 13},
         [] { return KX_InputCommonData(kPort, 99, nullptr, 32, 13); },
         [](const Call& c) { EXPECT_EQ(HostBuffers(c).input(), nullptr); }},
        {"length of no whole record, not read", Function::InputCommonData, {kPort, 99, 33, 13},
         [&] { return KX_InputCommonData(kPort, 99, objects, 33, 13); },
         [](const Call& c) {
             // 33 is one 32-byte object and one byte over. The flag says a buffer was given,
             // though none of its bytes are kept.
             EXPECT_EQ(c.flags, kxrec::kInputBufferGiven);
             EXPECT_TRUE(c.record.empty());
         }},
        {"label style", Function::Ioctl, {kPort, KX_IOCTL_SET_LABEL_STYLE, 16},
         [&] { return KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style); },
         [&](const Call& c) { EXPECT_EQ(c.record, bytesOf(&style, sizeof style)); }},
        {"stats, as the host passed them in", Function::Ioctl, {kPort, KX_IOCTL_GET_FRAME_STATS, 48},
         [&] { return KX_Ioctl(kPort, KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats); },
         [&](const Call& c) {
             // By now the call may have written its answer into `stats`, so the expected bytes
             // come from a fresh struct with just the size set, as `stats` was before the call.
             KX_FRAME_STATS in{};
             in.size = sizeof in;
             EXPECT_EQ(c.record, bytesOf(&in, sizeof in));
         }},
        {"font path", Function::Ioctl, {kPort, KX_IOCTL_SET_FONT, 16},
         [&] { return KX_Ioctl(kPort, KX_IOCTL_SET_FONT, &font, sizeof font); },
         [&](const Call& c) {
             ASSERT_EQ(c.blobs.size(), 1u);
             // The blob's length is that of the path without its terminator; the rebuilt path has
             // to end in one, or EXPECT_STREQ would read on past it.
             EXPECT_EQ(std::string(c.blobs[0].bytes.begin(), c.blobs[0].bytes.end()), fontPath);
             HostBuffers host = HostBuffers::forIoctl(c);
             EXPECT_STREQ(static_cast<KX_FONT*>(host.ioctl())->path, fontPath.c_str());
         }},
        {"shapes by their arrays", Function::Ioctl, {kPort, KX_IOCTL_SET_SHAPES, 32},
         [&] { return KX_Ioctl(kPort, KX_IOCTL_SET_SHAPES, &set, sizeof set); },
         [&](const Call& c) {
             // Two arrays and a label for each of two shapes make 2 + 2 = 4. The last is the
             // second shape's label, kept as null and not as an empty string.
             ASSERT_EQ(c.blobs.size(), 4u);
             EXPECT_TRUE(c.blobs[3].null);
             HostBuffers host = HostBuffers::forIoctl(c);
             const auto* rebuilt = static_cast<KX_SHAPES*>(host.ioctl());
             EXPECT_EQ(std::memcmp(rebuilt->points, points, sizeof points), 0);
             EXPECT_STREQ(rebuilt->shapes[0].label, "entrance");
             EXPECT_EQ(rebuilt->shapes[1].label, nullptr);
             EXPECT_EQ(rebuilt->shapes[1].firstPoint, 1u);
         }},
        {"log sink, not replayable", Function::Ioctl, {kPort, KX_IOCTL_SET_LOG_SINK, 24},
         [&] { return KX_Ioctl(kPort, KX_IOCTL_SET_LOG_SINK, &sink, sizeof sink); },
         [](const Call& c) { EXPECT_NE(c.flags & kxrec::kIoctlNotReplayable, 0u); }},
        {"a host's command, not read", Function::Ioctl, {kPort, 0x1234, 8},
         [&] { return KX_Ioctl(kPort, 0x1234, &style, 8); },
         [](const Call& c) { EXPECT_TRUE(c.record.empty()); }},
        {"draw into a window", Function::DrawPts, {kPort},
         [&] {
             window.makeCurrent();
             return KX_Draw_PTS(kPort, window.display(), window.handle(), 480, 12);
         },
         [&](const Call& c) {
             EXPECT_EQ(c.draw.a, 480u);
             EXPECT_EQ(c.draw.frameNo, 12u);
             EXPECT_EQ(c.draw.window, window.handle());
             // The size of the fixture's window, 160 by 120, while the next row gets its size from
             // the viewport.
             EXPECT_EQ(c.draw.width, 160);
             EXPECT_EQ(c.draw.height, 120);
             EXPECT_EQ(c.draw.flags, kxrec::kDrawDisplayGiven | kxrec::kDrawWindowGiven |
                                         kxrec::kDrawWindowArea);
             EXPECT_EQ(c.draw.backend, 1);  // fixed function
             EXPECT_EQ(c.draw.context, kxrec::kContextCompatibility);
         }},
        {"draw over the viewport", Function::DrawPts, {kPort},
         [&] {
             // A size unlike the window's 160 by 120 shows where the recorded one came from when
             // no window is given. It is put back after the draw.
             glViewport(0, 0, 100, 50);
             const int result = KX_Draw_PTS(kPort, nullptr, 0, 481, 13);
             glViewport(0, 0, 160, 120);
             return result;
         },
         [](const Call& c) {
             EXPECT_EQ(c.draw.flags, 0u);
             EXPECT_EQ(c.draw.width, 100);
             EXPECT_EQ(c.draw.height, 50);
         }},
        {"draw with no context", Function::DrawPts, {kPort},
         [&] {
             // The context is taken from this thread for one draw and given back at once, as the
             // rows after it expect it.
             window.release();
             const int result = KX_Draw_PTS(kPort, nullptr, 0, 482, 14);
             window.makeCurrent();
             return result;
         },
         [](const Call& c) { EXPECT_EQ(c.draw.flags, kxrec::kDrawNoContext); }},
        {"draw set-up", Function::Draw, {kPort},
         [&] { return KX_Draw(kPort, window.display(), window.handle(), 5); },
         [](const Call& c) { EXPECT_EQ(c.draw.a, 5u); }},
        {"a port not open", Function::Reset, {kPort + 1, 99}, [] { return KX_Reset(kPort + 1, 99); },
         noCheck},
        {"reset", Function::Reset, {kPort, 101}, [] { return KX_Reset(kPort, 101); }, noCheck},
        {"clean", Function::Clean, {kPort, 3}, [] { KX_Clean(kPort, 3); return 0; }, noCheck},
        {"log option", Function::SetLogOption, {0}, [] { KX_SetLogOption(0); return 0; }, noCheck},
        {"last error", Function::GetLastError, {kPort}, [] { return KX_GetLastError(kPort); }, noCheck},
        {"refresh", Function::Refresh, {kPort, 5}, [] { return KX_Refresh(kPort, 5); }, noCheck},
        {"idle", Function::Idle, {kPort}, [] { KX_Idle(kPort); return 0; }, noCheck},
        {"time", Function::SetTime, {kPort, 1234, -1}, [] { return KX_SetTime(kPort, 1234, -1); }, noCheck},
        {"show type", Function::SetShowType, {kPort, 2}, [] { KX_SetShowType(kPort, 2); return 0; }, noCheck},
        {"frame number", Function::SetFrameNum, {kPort, 77}, [] { KX_SetFrameNum(kPort, 77); return 0; }, noCheck},
        {"mark", Function::Mark, {kPort},
         [&] { return KX_Ioctl(kPort, KX_IOCTL_MARK_RECORDING, &mark, sizeof mark); },
         [](const Call& c) {
             EXPECT_EQ(std::string(c.blobs[0].bytes.begin(), c.blobs[0].bytes.end()),
                       "draws wrong from here");
         }},
        {"close", Function::Close, {kPort}, [] { return KX_Close(kPort); }, noCheck},
        {"cleanup", Function::Cleanup, {}, [] { KX_Cleanup(); return 0; }, noCheck},
    };

    const std::string path = scratchPath("round_trip.kxrec");
    // Started before the first row, so even the start-up call is in the file. It is asked for on
    // port 40, yet takes the calls made on port 41 and those with no port.
    ASSERT_EQ(sessionfiles::startRecording(kControlPort, path), 0);
    std::vector<int> results;
    // Kept in row order, so results[i], rows[i] and recording.calls[i] all speak of one call.
    for (const Row& row : rows) results.push_back(row.call());
    const KX_RECORDING_STATUS status = sessionfiles::stopRecording(kControlPort);
    // Made after the stop, so neither call is counted or written. The second leaves a null
    // callback in place of the one in `sink`.
    KX_Ioctl(kControlPort, KX_IOCTL_SET_LOG_SINK, &sink, sizeof sink);
    KX_LOG_SINK none{sizeof none, 0, nullptr, nullptr};
    KX_Ioctl(kControlPort, KX_IOCTL_SET_LOG_SINK, &none, sizeof none);

    EXPECT_EQ(status.state, static_cast<uint32_t>(KX_RECORDING_OFF));
    // Starting and stopping are not counted, and neither is the end record, which the reader does
    // give as a last call: hence the + 1 below.
    EXPECT_EQ(status.calls, rows.size());
    const kxrec::Recording recording = readBack(path);
    EXPECT_TRUE(recording.problem.empty()) << recording.problem;
    // This and the next check are ASSERTs because back() and calls[i] below need the records to be
    // there.
    ASSERT_TRUE(recording.ended);
    ASSERT_EQ(recording.calls.size(), rows.size() + 1);
    EXPECT_EQ(recording.calls.back().endReason, 1u);  // stopped by the host
    // The status stops short of the file by 28 bytes, as its call count does by one record: 5000
    // bytes in the status would be a file of 5028.
    EXPECT_EQ(status.bytes + 28, sessionfiles::fileBytes(path).size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const Call& call = recording.calls[i];
        EXPECT_EQ(call.function, rows[i].function);
        EXPECT_EQ(call.ints, rows[i].ints);
        if (rows[i].function != Function::Mark) {
            EXPECT_EQ(call.result, results[i]);
        }
        // All rows are called from the test's own thread, so they share thread number 0.
        EXPECT_EQ(call.thread, 0u);
        if (i > 0) {
            // Equal times are allowed, since two calls can fall on one tick of the clock.
            EXPECT_GE(call.timeNs, recording.calls[i - 1].timeNs);
        }
        rows[i].check(call);
    }
}

}  // namespace

// The warnings bit and the log sink, through the exported interface: which lines each option
// writes, each warning once per port per second, lasting conditions once until they change, and a
// sink that gets every line on the thread that logs.
#include "text/text_font_factory.h"
#include "kestrix.h"
#include "log/os_log.h"
#include "support/gl_port.h"
#include "support/gl_window.h"
#include "support/log_capture.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tests here open this port; those that need a second port, or one that is not open, take
// kPort + 1.
constexpr int kPort = 77;

struct SinkLine {
    int level;
    std::string text;
    std::thread::id thread;
};

// Collects what the library logs. Lines may arrive on a thread other than the test's, so write,
// count and traceLines take the mutex. install hands the library this object's address, so a Sink
// has to stay alive until removeSink has run.
struct Sink {
    std::mutex mutex;
    std::vector<SinkLine> lines;

    // Static, since the library calls back through a plain function pointer; `user` is the Sink
    // that install put in the record. The text is copied into a std::string, so a test can read it
    // later whatever becomes of `line`.
    static void write(void* user, int level, const char* line) {
        auto* sink = static_cast<Sink*>(user);
        std::lock_guard<std::mutex> guard(sink->mutex);
        sink->lines.push_back({level, line, std::this_thread::get_id()});
    }
    int install(int port) {
        KX_LOG_SINK record{sizeof record, 0, &Sink::write, this};
        return KX_Ioctl(port, KX_IOCTL_SET_LOG_SINK, &record, sizeof record);
    }
    // Lines holding `part`, at the given level.
    int count(const std::string& part, int level = KX_LOG_WARNING) {
        std::lock_guard<std::mutex> guard(mutex);
        int n = 0;
        for (const SinkLine& line : lines)
            if (line.level == level && line.text.find(part) != std::string::npos) ++n;
        return n;
    }
    // Counts by level alone, so a test can tell whether the trace was written without knowing its
    // wording.
    int traceLines() {
        std::lock_guard<std::mutex> guard(mutex);
        int n = 0;
        for (const SinkLine& line : lines) n += line.level == KX_LOG_TRACE;
        return n;
    }
};

// A record with a null function takes the sink away. `port` must be open but need not be the one
// that installed the sink: RecordStatuses installs through kPort and removes through kPort + 1.
void removeSink(int port) {
    KX_LOG_SINK record{sizeof record, 0, nullptr, nullptr};
    KX_Ioctl(port, KX_IOCTL_SET_LOG_SINK, &record, sizeof record);
}

// A port with objects enabled, drawn into a GL window; faces of frame kFrame.
struct WarnedPort {
    GlPort port{kPort, 320, 180, nothingEnabled()};
    // Members are initialised in the order of their declaration, so `port` has to stand above this
    // reference.
    GlWindow& gl = port.gl();
    Sink sink;
    WarnedPort() {
        KX_SetEnableEx(kPort, KX_DATATYPE_INTL, INTL_CLASS_FACE, 1);
        sink.install(kPort);
    }
    // The body runs before the members are destroyed, so the library lets go of the sink while it
    // still exists. The log option and the font path are set without a port number and would carry
    // over into the next test, for example the missing font of FontNotOpened.
    ~WarnedPort() {
        removeSink(kPort);
        port.close();
        KX_SetLogOption(0);
        setTextFontPath(nullptr);
    }
    void feedFace(uint32_t frame = portscene::kFrame) {
        std::vector<RV_KX_OBJECT_FACE> faces{portscene::faceAt(gl, 40, 40, 60, 60, 0xFF0000, 0x3F)};
        portscene::input(kPort, INTL_CLASS_FACE, faces, frame);
    }
    void draw(uint32_t frame = portscene::kFrame) {
        portscene::draw(gl, kPort, portscene::kPts, frame);
    }
};

// `prepare` runs before the test switches logging on, so its own lines stay out of the count.
// `trigger` has to bring the condition about by itself each time, since it runs three times on one
// port.
struct WarningCase {
    const char* name;
    const char* part;                           // what the line says
    bool established;                           // also written without the warnings bit
    std::function<void(WarnedPort&)> prepare;  // once
    std::function<void(WarnedPort&)> trigger;  // three times in a row
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

// `part` is matched as a substring, so it must not occur in any other line that the same row
// causes, or the count comes out too high. Numbers in it follow from the row: the 32 of
// RejectedInput is the length passed, the 1 of ObjectsTooOld the single face fed.
const WarningCase kWarnings[] = {
    {"RejectedInput", "input of 32 bytes of type 99 rejected", false, [](WarnedPort&) {},
     [](WarnedPort&) { KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 32, 1); }},
    {"ObjectsOverLimit", "objects over the limit", true, [](WarnedPort&) {},
     [](WarnedPort& p) {
         // All 4100 faces go in with one call, so a trigger passes the limit once: three triggers
         // make three lines without the warnings bit and one with it.
         std::vector<RV_KX_OBJECT_FACE> faces(4100, portscene::faceAt(p.gl, 1, 1, 4, 4, 0xFF, 1));
         portscene::input(kPort, INTL_CLASS_FACE, faces);
     }},
    {"NoContext", "no OpenGL context is current", true, [](WarnedPort&) {},
     [](WarnedPort& p) {
         p.gl.release();
         KX_Draw_PTS(kPort, p.gl.display(), p.gl.handle(), portscene::kPts, portscene::kFrame);
     }},
    {"WindowGone", "has no size", true, [](WarnedPort&) {},
     [](WarnedPort& p) {
         // The context is made current first, so that the draw gets as far as the window and does
         // not end as another NoContext.
         p.gl.makeCurrent();
         KX_Draw_PTS(kPort, p.gl.display(), 0x1FFFFFFF, portscene::kPts, portscene::kFrame);
     }},
    {"NoProjection", "set no projection", false, [](WarnedPort& p) { p.feedFace(); },
     [](WarnedPort& p) {
         // Both matrices go back to identity before each draw, the state of a host that set no
         // projection. They belong to the current context, hence makeCurrent first.
         p.gl.makeCurrent();
         for (GLenum matrix : {GL_PROJECTION, GL_MODELVIEW}) {
             glMatrixMode(matrix);
             glLoadIdentity();
         }
         KX_Draw_PTS(kPort, p.gl.display(), p.gl.handle(), portscene::kPts, portscene::kFrame);
     }},
    {"FontNotOpened", "gives no", false,
     [](WarnedPort& p) {
         p.feedFace();
         setTextFontPath("/nonexistent/kestrix-font.ttf");
     },
     [](WarnedPort& p) { p.draw(); }},
    {"GoodsKeptByHistories", "goods batches are held but not drawn", false,
     [](WarnedPort& p) {
         p.feedFace();
         std::vector<RV_KX_OBJECT_GOODS> goods(2);
         portscene::input(kPort, INTL_CLASS_GOODS, goods);
     },
     [](WarnedPort& p) { p.draw(); }},
    {"ObjectsTooOld", "none of 1 objects is near frame", false,
     [](WarnedPort& p) { p.feedFace(); },
     [](WarnedPort& p) { p.draw(portscene::kFrame + 5000); }},
};

class Warnings : public ::testing::TestWithParam<WarningCase> {};

// The three triggers follow one another without a pause, so both rules, once a second and once per
// lasting condition, leave a single line. The second check shows that the warnings bit replaces
// the trace and does not add to it.
TEST_P(Warnings, WrittenOnceWithTheWarningsBitAndNoTrace) {
    const WarningCase& c = GetParam();
    WarnedPort port;
    SKIP_WITHOUT_GL_PORT(port.port);
    c.prepare(port);
    KX_SetLogOption(kLogOn | kLogWarnings);
    for (int i = 0; i < 3; ++i) c.trigger(port);
    EXPECT_EQ(port.sink.count(c.part), 1);
    EXPECT_EQ(port.sink.traceLines(), 0);
}

TEST_P(Warnings, WithoutTheWarningsBitOnlyTheLinesTheLogAlwaysHad) {
    const WarningCase& c = GetParam();
    WarnedPort port;
    SKIP_WITHOUT_GL_PORT(port.port);
    c.prepare(port);
    KX_SetLogOption(kLogOn);
    for (int i = 0; i < 3; ++i) c.trigger(port);
    // The established lines keep their old rule: one for every time it happens.
    EXPECT_EQ(port.sink.count(c.part), c.established ? 3 : 0);
    // Trace lines prove that the sink was receiving, so a count of 0 above means the warning was
    // held back and not that the log was silent.
    EXPECT_GT(port.sink.traceLines(), 0);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, Warnings, ::testing::ValuesIn(kWarnings),
                         [](const ::testing::TestParamInfo<WarningCase>& info) {
                             return std::string(info.param.name);
                         });

// The first call writes a line, the second falls within the same second and writes none, and the
// third comes after 1100 ms and writes again: 2 lines from 3 calls.
TEST(WarningRate, AgainAfterASecond) {
    WarnedPort port;
    KX_SetLogOption(kLogOn | kLogWarnings);
    KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 32, 1);
    KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 32, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 32, 1);
    EXPECT_EQ(port.sink.count("rejected"), 2);
}

// The sink was installed through kPort but also gets the lines of kPort + 1. A limit shared by the
// ports would leave 1 line here, as the two calls come right after each other.
TEST(WarningRate, EachPortHasItsOwn) {
    WarnedPort port;
    ASSERT_EQ(KX_Open(kPort + 1), 1);
    KX_SetLogOption(kLogOn | kLogWarnings);
    KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 32, 1);
    KX_InputCommonData(kPort + 1, KX_DATATYPE_INTL, nullptr, 32, 1);
    EXPECT_EQ(port.sink.count("rejected"), 2);
    KX_Close(kPort + 1);
}

TEST(WarningRate, ALastingConditionIsToldAgainOnceItEndedAndCameBack) {
    WarnedPort port;
    port.feedFace();
    KX_SetLogOption(kLogOn | kLogWarnings);
    port.draw(portscene::kFrame + 5000);
    // Nothing has changed since the draw before, so this one adds no line.
    port.draw(portscene::kFrame + 5000);
    // Ends the condition: the next draw, at the same frame number, finds a face reported for that
    // very frame.
    port.feedFace(portscene::kFrame + 5000);  // near again
    port.draw(portscene::kFrame + 5000);
    // Waits out the limit of one line a second, so that the last draw depends on the condition
    // alone. Its frame is 7000 past the newer face and 12000 past the older, too far from both,
    // which makes the second line.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    port.draw(portscene::kFrame + 12000);
    EXPECT_EQ(port.sink.count("is near frame"), 2);
}

TEST(LogSink, GetsEveryLineOnTheThreadThatLogsUntilRemoved) {
    WarnedPort port;
    KX_SetLogOption(kLogOn);
    std::thread other([] { KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 0, 1); });
    // Taken before join, because a joined std::thread gives back the id of no thread.
    const std::thread::id otherId = other.get_id();
    other.join();
    {
        // The lock lasts for this block alone. Sink::write takes the same mutex, so a line logged
        // by this thread while it held the lock would block for good.
        std::lock_guard<std::mutex> guard(port.sink.mutex);
        ASSERT_FALSE(port.sink.lines.empty());
        EXPECT_EQ(port.sink.lines[0].text, "Info | Enter parseKXIfAttriByPTS.");
        EXPECT_EQ(port.sink.lines[0].thread, otherId);
    }
    // The same input wrote at least one line before, so an unchanged size after the removal shows
    // that the sink is no longer called.
    const size_t before = port.sink.lines.size();
    removeSink(kPort);
    KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 0, 1);
    EXPECT_EQ(port.sink.lines.size(), before);
}

// Goes through the answers of the call: -2 for a missing or misfitting record, -1 for a port that
// is not open, 0 when the sink is set.
TEST(LogSink, RecordStatuses) {
    ASSERT_EQ(KX_Open(kPort), 1);
    Sink sink;
    KX_LOG_SINK record{sizeof record, 0, &Sink::write, &sink};
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LOG_SINK, nullptr, 0), -2);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LOG_SINK, &record, sizeof record - 1), -2);
    // The length argument is right this time and the record's own size field is wrong; both are
    // checked. The field is restored before the next call, so that -1 can come from the port
    // alone.
    record.size = 8;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LOG_SINK, &record, sizeof record), -2);
    record.size = sizeof record;
    EXPECT_EQ(KX_Ioctl(kPort + 1, KX_IOCTL_SET_LOG_SINK, &record, sizeof record), -1);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LOG_SINK, &record, sizeof record), 0);
    // Process-wide: it stays when the port that set it closes.
    KX_Close(kPort);
    ASSERT_EQ(KX_Open(kPort + 1), 1);
    KX_SetLogOption(kLogOn);
    KX_InputCommonData(kPort + 1, KX_DATATYPE_INTL, nullptr, 0, 1);
    EXPECT_EQ(sink.count("Enter parseKXIfAttriByPTS", KX_LOG_TRACE), 1);
    // `sink` is a local variable and closing a port does not remove it from the library, so this
    // has to happen before the test returns.
    removeSink(kPort + 1);
    KX_Close(kPort + 1);
    KX_SetLogOption(0);
}

// The established host's log is exactly the trace; the backend is named for the others, and
// under the warnings bit.
TEST(BackendLine, NotInTheEstablishedHostsLogButUnderTheWarningsBit) {
    // With nothing enabled the draw has no objects or grids to show, and the log holds just the
    // lines of the draw call itself.
    const OpenPort port(kPort, nothingEnabled());
    {
        GlWindow gl(64, 64);
        ASSERT_TRUE(gl.ok()) << gl.error();
        LogCapture capture;
        KX_SetLogOption(kLogOn | kLogConsole);
        KX_Draw_PTS(kPort, gl.display(), gl.handle(), 1, 1);
        const std::vector<std::string> lines = capture.stop();
        // The whole list is compared, so a line naming the backend would fail here. Captured
        // console lines end in a newline, while the text a sink gets has none.
        EXPECT_EQ(lines, (std::vector<std::string>{"Info | Enter drawKXIfAttriByPTS.\n",
                                                   "Info | Enter drawKXMotionFullByPTS.\n"}));
    }
    {
        // A newly made window, so the second half does not draw in the context that the first half
        // has already used.
        GlWindow gl(64, 64);
        ASSERT_TRUE(gl.ok()) << gl.error();
        LogCapture capture;
        KX_SetLogOption(kLogOn | kLogConsole | kLogWarnings);
        KX_Draw_PTS(kPort, gl.display(), gl.handle(), 1, 1);
        const std::vector<std::string> lines = capture.stop();
        // One line in all: the two trace lines of the first half are gone and the backend line has
        // come in.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("context: fixed-function backend."), std::string::npos) << lines[0];
    }
    KX_SetLogOption(0);
}

struct OptionLine {
    uint8_t option;
    LogLevel level;
    LogAudience audience;
    bool written;
};

// Without kLogOn nothing is written, whatever other bits are set. With it, the warnings bit lets
// the WarningsOnly lines in and shuts the trace out, while an established warning is written
// either way.
TEST(LogLineWanted, Table) {
    const OptionLine table[] = {
        {0, LogLevel::Warning, LogAudience::Established, false},
        {kLogWarnings | kLogConsole, LogLevel::Warning, LogAudience::WarningsOnly, false},
        {kLogOn, LogLevel::Trace, LogAudience::Established, true},
        {kLogOn, LogLevel::Warning, LogAudience::Established, true},
        {kLogOn, LogLevel::Warning, LogAudience::WarningsOnly, false},
        {kLogOn, LogLevel::Info, LogAudience::WarningsOnly, false},
        {kLogOn | kLogWarnings, LogLevel::Trace, LogAudience::Established, false},
        {kLogOn | kLogWarnings, LogLevel::Info, LogAudience::WarningsOnly, true},
        {kLogOn | kLogWarnings, LogLevel::Warning, LogAudience::Established, true},
        {kLogOn | kLogWarnings, LogLevel::Warning, LogAudience::WarningsOnly, true},
    };
    // The option is a uint8_t, which a stream would print as a character, so the message converts
    // it to int.
    for (const OptionLine& row : table)
        EXPECT_EQ(logLineWanted(row.option, row.level, row.audience), row.written)
            << "option " << int(row.option) << " level " << int(row.level);
}

}  // namespace

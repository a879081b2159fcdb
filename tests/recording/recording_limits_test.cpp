// The promises a recording keeps when something goes wrong: the size bound, a file that cannot be
// written, and a file read back cut short, damaged or of a newer version.
#include "session_files.h"
#include "support/gl_port.h"
#include "support/log_capture.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kxrec::Function;
using sessionfiles::fileBytes;
using sessionfiles::readBack;
using sessionfiles::scratchPath;

constexpr int kPort = 43;

class RecordingLimits : public GlPortTest {
protected:
    RecordingLimits() : GlPortTest(kPort, 200, 150, wholeObjectBoxes()) {}

    // One face through the port's input and one frame drawn of it; the frame's pixels.
    std::vector<unsigned char> inputAndDraw(uint32_t frame, std::vector<int>& results) {
        // The first coordinate grows with the frame, 21 for frame 1 and 26 for frame 6, so a
        // picture of the wrong frame would differ.
        std::vector<RV_KX_OBJECT_FACE> faces = {
            portscene::faceAt(gl, 20.0f + frame, 30, 60, 50, 0x0000FF, 0x03)};
        // Only the input's result is kept. Input and draw get the same time, frame * 40, so frame
        // 3 is put in and drawn at 120.
        results.push_back(portscene::input(kPort, INTL_CLASS_FACE, faces, frame, frame * 40));
        return portscene::drawToPixels(gl, kPort, 0.0f, frame * 40, frame);
    }
};

TEST_F(RecordingLimits, StopsAtItsBoundWithTheCallsThatFitAndAnEndRecord) {
    const std::string path = scratchPath("bound.kxrec");
    ASSERT_EQ(sessionfiles::startRecording(kPort, path, 4096), 0);
    std::vector<int> results;
    // Twelve frames are 24 calls, an input and a draw each, more than 4096 bytes can hold.
    for (uint32_t frame = 1; frame <= 12; ++frame) inputAndDraw(frame, results);
    KX_RECORDING_STATUS status{};
    status.size = sizeof status;
    // Asked before the stop: the recording has ended by itself, and the stop still reports FULL,
    // not OFF.
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_RECORDING, &status, sizeof status), 0);
    EXPECT_EQ(status.state, static_cast<uint32_t>(KX_RECORDING_FULL));
    const KX_RECORDING_STATUS last = sessionfiles::stopRecording(kPort);
    EXPECT_EQ(last.state, static_cast<uint32_t>(KX_RECORDING_FULL));

    EXPECT_EQ(results, std::vector<int>(12, 0));
    const std::vector<uint8_t> bytes = fileBytes(path);
    EXPECT_LE(bytes.size(), 4096u);
    EXPECT_GT(bytes.size(), 4096u - 800u);  // stopped at the first call that did not fit
    const kxrec::Recording recording = readBack(path);
    EXPECT_TRUE(recording.problem.empty()) << recording.problem;
    ASSERT_TRUE(recording.ended);
    EXPECT_EQ(recording.calls.back().endReason, 2u);  // its bound
    EXPECT_EQ(recording.calls.size(), last.calls + 1);
    EXPECT_LT(last.calls, 24u);
}

TEST_F(RecordingLimits, AFailedWriteEndsItWithOneWarningAndChangesNothingTheHostSees) {
    std::vector<int> unrecorded;
    std::vector<std::vector<unsigned char>> pictures;
    // The same six frames without a recording give the results and pixels to measure the second
    // pass against. The reset keeps that pass from starting on what frame 6 left in the port.
    for (uint32_t frame = 1; frame <= 6; ++frame) pictures.push_back(inputAndDraw(frame, unrecorded));
    KX_Reset(kPort, KX_DATATYPE_INTL);

    // Listens from before the start until after the stop, so a warning is caught whenever it is
    // logged in between.
    LogCapture log;
    // /dev/full opens like a file but fails each write with ENOSPC, so the start succeeds and the
    // failure comes later.
    ASSERT_EQ(sessionfiles::startRecording(kPort, "/dev/full"), 0);
    std::vector<int> recorded;
    for (uint32_t frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(inputAndDraw(frame, recorded), pictures[frame - 1]);
    }
    const KX_RECORDING_STATUS status = sessionfiles::stopRecording(kPort);
    const std::vector<std::string> lines = log.stop();

    EXPECT_EQ(recorded, unrecorded);
    EXPECT_EQ(status.state, static_cast<uint32_t>(KX_RECORDING_FAILED));
    const auto warnings = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("recording to /dev/full ended") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
}

// A file nobody reads: a FIFO whose reader never reads holds the writer in its first write while
// the calls go on, until 64 MiB wait; the recording then ends and the calls go on unrecorded.
TEST_F(RecordingLimits, AWriterHeldUpEndsItAt64MiBWaiting) {
    const std::string path = scratchPath("held_up.fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer. Held open, it lets the recording open
    // the FIFO for writing without waiting for a reader.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(sessionfiles::startRecording(kPort, path), 0);
    std::vector<RV_KX_OBJECT_FACE> faces(100, portscene::faceAt(gl, 20, 30, 60, 50, 0xFF, 0x03));
    // 100 faces a call, about 69 KB: the writer's one write holds what it took before it stuck,
    // and 64 MiB more are about 970 calls.
    std::vector<int> results;
    KX_RECORDING_STATUS status{};
    status.size = sizeof status;
    // 4000 is about four times the calls needed, so the loop ends even if the recording never
    // fails.
    for (int call = 0; call < 4000 && status.state != KX_RECORDING_FAILED; ++call) {
        results.push_back(portscene::input(kPort, INTL_CLASS_FACE, faces, 7, 280));
        ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_RECORDING, &status, sizeof status), 0);
    }
    EXPECT_EQ(status.state, static_cast<uint32_t>(KX_RECORDING_FAILED));
    EXPECT_GE(status.bytes, 64u << 20);
    for (int call = 0; call < 10; ++call)
        results.push_back(portscene::input(kPort, INTL_CLASS_FACE, faces, 7, 280));
    EXPECT_EQ(results, std::vector<int>(results.size(), 0));
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_RECORDING, &status, sizeof status), 0);
    const uint64_t callsTaken = status.calls;

    // The reader goes: the writer's write fails, and the stop need not wait on it.
    LogCapture log;
    // Closing the last reader makes a write to the FIFO raise SIGPIPE, which by default kills the
    // process. Ignored, it becomes a plain EPIPE error. It must be ignored before the close and
    // until the stop has returned.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    ::close(reader);
    const KX_RECORDING_STATUS last = sessionfiles::stopRecording(kPort);
    std::signal(SIGPIPE, previous);
    const std::vector<std::string> lines = log.stop();
    EXPECT_EQ(last.state, static_cast<uint32_t>(KX_RECORDING_FAILED));
    EXPECT_EQ(last.calls, callsTaken);  // none after the end
    EXPECT_LT(last.calls, results.size());
    const auto warnings = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("recording to " + path + " ended") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
    // mkfifo fails on a path that already exists, so the FIFO is not left behind.
    std::remove(path.c_str());
}

TEST_F(RecordingLimits, CommandsRefuseBadRecordsAndNeedNoRecordingRunning) {
    // A path that cannot be created, a null path and a length of 8 all give -2.
    EXPECT_EQ(sessionfiles::startRecording(kPort, "/nonexistent-dir/x.kxrec"), -2);
    KX_RECORDING bad{sizeof bad, 0, 0, nullptr};
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_START_RECORDING, &bad, sizeof bad), -2);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_START_RECORDING, &bad, 8), -2);
    // The closed port 44 gives -1 although the same record is bad there too, so the port is looked
    // at first.
    EXPECT_EQ(KX_Ioctl(kPort + 1, KX_IOCTL_START_RECORDING, &bad, sizeof bad), -1);
    KX_RECORDING_STATUS status{};
    // The struct's own size field has to be right as well as the length passed beside it.
    status.size = 8;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_RECORDING, &status, sizeof status), -2);

    const KX_RECORDING_STATUS none = sessionfiles::stopRecording(kPort);
    EXPECT_EQ(none.state, static_cast<uint32_t>(KX_RECORDING_OFF));
    EXPECT_EQ(none.calls, 0u);
    KX_RECORDING_MARK mark{sizeof mark, 0, "nobody records this"};
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_MARK_RECORDING, &mark, sizeof mark), 0);
}

// A short session on file: the offsets of its records, for cutting and damaging it.
class DamagedFiles : public RecordingLimits {
protected:
    void SetUp() override {
        RecordingLimits::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be looked
        // for here before the port is used.
        if (IsSkipped()) return;
        // A file of each test's own: ctest runs the tests of this fixture at once.
        path_ = scratchPath(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                            ".kxrec");
        ASSERT_EQ(sessionfiles::startRecording(kPort, path_), 0);
        std::vector<int> results;
        for (uint32_t frame = 1; frame <= 4; ++frame) inputAndDraw(frame, results);
        sessionfiles::stopRecording(kPort);
        whole_ = fileBytes(path_);
        const kxrec::Recording recording = readBack(path_);
        // Inputs are records 0, 2, 4 and 6, draws 1, 3, 5 and 7, and the end is 8; the tests below
        // pick their offsets by this.
        ASSERT_EQ(recording.calls.size(), 9u);  // 4 inputs, 4 draws, the end
        for (const kxrec::Call& call : recording.calls) offsets_.push_back(call.offset);
    }

    // The bytes read as a recording: false when refused.
    bool read(const std::vector<uint8_t>& bytes, kxrec::Recording& out, std::string& error) {
        return kxrec::readRecording(bytes.data(), bytes.size(), out, error);
    }

    std::string path_;
    std::vector<uint8_t> whole_;
    std::vector<uint64_t> offsets_;
};

TEST_F(DamagedFiles, ACutFileGivesEveryCallBeforeTheCut) {
    struct Cut {
        const char* name;
        size_t at;
        size_t calls;
        bool problem;
    };
    // A cut some bytes past offsets_[n] leaves records 0 to n - 1 whole, so n calls: 10 bytes into
    // record 3 leave 3. A cut exactly at a record's start leaves nothing half read, so there is no
    // problem to report.
    const std::vector<Cut> cuts = {
        {"inside a record's header", offsets_[3] + 10, 3, true},
        {"inside a record's body", offsets_[5] + 30, 5, true},
        {"between records", offsets_[6], 6, false},
        {"inside the end record", offsets_[8] + 4, 8, true},
        {"after the file's header", 32, 0, false},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const std::vector<uint8_t> bytes(whole_.begin(), whole_.begin() + cut.at);
        kxrec::Recording recording;
        std::string error;
        ASSERT_TRUE(read(bytes, recording, error)) << error;
        EXPECT_EQ(recording.calls.size(), cut.calls);
        // The missing end record is the one sign that a file cut between records is not complete.
        EXPECT_FALSE(recording.ended);
        EXPECT_EQ(!recording.problem.empty(), cut.problem) << recording.problem;
        if (cut.problem) {
            EXPECT_NE(recording.problem.find("ends inside"), std::string::npos);
        }
    }
}

TEST_F(DamagedFiles, DamageStopsReadingAtTheDamagedCallAndOtherFilesAreRefused) {
    struct Damage {
        const char* name;
        size_t at;
        uint8_t value;
        bool refused;
        size_t calls;
        const char* says;
    };
    // 0xFF in the second byte of a little-endian size makes it at least 65280, past the end of
    // this short file. Damage in the version or the magic refuses the file; damage in a record
    // keeps the calls before it.
    const std::vector<Damage> damages = {
        {"a payload byte", offsets_[2] + 200, 0x5A, false, 2, "CRC"},
        {"a record's size", offsets_[4] + 1, 0xFF, false, 4, "ends inside"},
        {"a record's size below its header", offsets_[4], 3, false, 4, "damaged record size"},
        {"a newer version", 8, 2, true, 0, "newer"},
        {"the magic", 0, 'Q', true, 0, "not a kestrix session recording"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bytes = whole_;
        // The other rows change one byte. Here the four size bytes are cleared first, so that 3 in
        // the lowest gives a size of exactly 3.
        if (d.at == offsets_[4]) std::memset(&bytes[d.at], 0, 4);
        bytes[d.at] = d.value;
        kxrec::Recording recording;
        std::string error;
        const bool read = this->read(bytes, recording, error);
        EXPECT_EQ(!read, d.refused);
        if (d.refused) {
            EXPECT_NE(error.find(d.says), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(recording.calls.size(), d.calls);
        EXPECT_NE(recording.problem.find(d.says), std::string::npos) << recording.problem;
    }
}

}  // namespace

// kxburn run as a child process on a generated clip with an audio stream and on opencv-doc's
// street footage: what the written clip keeps of the video, where its boxes stand against
// kxplay's pictures of the same frames, and what a failed run leaves behind.
#include "clip_streams.h"
#include "drawn_edges.h"
#include "player_process.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. StoppedRunLeavesNoClip hands it to posix_spawn, so
// the child gets the test's environment.
extern char** environ;

namespace {

const char* const kStreet = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
// The sidecar's frame_size and kxplay's --width and --height repeat these numbers as text, so they
// have to change together.
constexpr int kStreetWidth = 768, kStreetHeight = 576;
constexpr int kStreetFrames = 40;
// Of 40 frames, 0, 10, 20 and 30 are saved by kxplay and compared.
constexpr int kPictureEvery = 10;

// The tests compare this folder's whole listing, so it has to start out empty.
std::string outputDir() { return freshTestDirectory(KXBURN_OUTPUT_DIR); }

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Names that begin with a dot are left out, "." and ".." among them. A folder that cannot be
// opened gives an empty set.
std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is written out before a
    // child process is started to read it.
    std::ofstream(path, std::ios::binary) << text;
}

// Relative names in args resolve in dir: a run given burned.mp4 as its output is read back from
// dir/burned.mp4.
PlayResult runKxburn(const std::vector<std::string>& args, const std::string& dir) {
    return runPlayerProgram(KXBURN_FILE, args, dir);
}

// Two seconds of ffmpeg's test pattern at 25 fps with a tone in AAC, in Matroska: another
// container, time base and codec than the clip written.
const std::string& clipWithAudio() {
    // Made on the first call and kept for the rest of the process. A failure is kept too, as an
    // empty path, which callers have to check.
    static const std::string path = [] {
        const std::string dir = freshTestDirectory(KXBURN_OUTPUT_DIR "/clip");
        const std::string clip = dir + "/testsrc-audio.mkv";
        const PlayResult made = runPlayerProgram(
            "ffmpeg",
            {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
             "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "2", "-c:v",
             "mpeg4", "-q:v", "3", "-c:a", "aac", "-b:a", "64k", clip},
            dir);
        return made.exitCode == 0 ? clip : std::string();
    }();
    return path;
}

// The street's sidecar: a body and a face whose boxes move by a few pixels each frame, so that
// a frame burned with its neighbour's report shows it. Boxes only, in colours apart from the
// footage's.
constexpr uint32_t kBodyColour = 0xFF00FF, kFaceColour = 0x00FFFF;
// Moves 4 pixels right a frame: the left edge is at 140 in frame 10 and 144 in frame 11. That is
// beyond the 1.5 pixels allowed, yet within the 5 that drawnEdge searches.
PixelBox bodyBox(int frame) { return {100.0f + 4 * frame, 120, 120, 200}; }
// Moves 3 pixels left and 2 down a frame, so all four edges tell neighbouring frames apart. In
// frame 30 it starts at 410 while the body ends at 340, so neither box's line disturbs the other's
// measurement.
PixelBox faceBox(int frame) { return {500.0f - 3 * frame, 300.0f + 2 * frame, 90, 100}; }

std::string streetSidecar() {
    std::string lines;
    char line[512];
    // Writes reports for frames 0 to 42, so each of the 40 frames played has its own.
    for (int f = 0; f < kStreetFrames + 3; ++f) {
        const PixelBox b = bodyBox(f), c = faceBox(f);
        // The colours in the text must match kBodyColour and kFaceColour, which drawnEdge looks
        // for. Times follow 10 frames a second, so frame 7 is at 0.700. snprintf would cut a line
        // longer than the buffer, leaving broken JSON.
        std::snprintf(line, sizeof line,
                      "{\"frame\": %d, \"time\": %.3f, \"units\": \"pixels\", \"frame_size\": "
                      "[768, 576], \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [%g, "
                      "%g, %g, %g], \"color\": \"#ff00ff\", \"show\": [\"box\"]}, {\"class\": "
                      "\"face\", \"id\": 2, \"box\": [%g, %g, %g, %g], \"color\": \"#00ffff\", "
                      "\"show\": [\"box\"]}]}\n",
                      f, f / 10.0, b.left, b.top, b.width, b.height, c.left, c.top, c.width,
                      c.height);
        lines += line;
    }
    return lines;
}

// With either encoder, and cut short by --frames: its audio then ends with its last frame.
TEST(KxburnClip, KeepsFramesTimestampsAndAudioWithEitherEncoder) {
    const std::string& clip = clipWithAudio();
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the test clip";
    const ClipStreams in = readClipStreams(clip);
    ASSERT_TRUE(in.read);
    // Two seconds at 25 fps.
    ASSERT_EQ(in.frameSeconds.size(), 50u);
    // Makes sure there is audio to compare; with no packets on either side the checks below would
    // pass without testing anything. An AAC packet usually holds 1024 samples, so two seconds at
    // 48000 Hz give over 90.
    ASSERT_GT(in.audio.size(), 50u);
    // The first two runs ask for all 50 frames, the third for half of them and for Matroska by its
    // file name.
    const struct {
        const char* codec;
        const char* output;
        const char* decoded;
        size_t frames;
    } runs[] = {{"h264", "burned.mp4", "h264", 50},
                {"mpeg4", "burned-mpeg4.mp4", "mpeg4", 50},
                {"h264", "burned-cut.mkv", "h264", 25}};
    // All three runs write here, so the listing at the end covers what each of them left.
    const std::string dir = outputDir();
    for (const auto& r : runs) {
        SCOPED_TRACE(r.output);
        const PlayResult run = runKxburn({"--video", clip, "--output", r.output, "--codec", r.codec,
                                          "--frames", std::to_string(r.frames)},
                                         dir);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const ClipStreams out = readClipStreams(dir + "/" + r.output);
        ASSERT_TRUE(out.read);
        EXPECT_EQ(out.videoCodec, r.decoded);
        EXPECT_EQ(out.width, 320);
        EXPECT_EQ(out.height, 240);
        EXPECT_NEAR(out.fps, 25, 1e-6);
        // Has to stop the test on a mismatch, since the loop below indexes by r.frames.
        ASSERT_EQ(out.frameSeconds.size(), r.frames);
        for (size_t i = 0; i < r.frames; ++i)
            EXPECT_NEAR(out.frameSeconds[i], in.frameSeconds[i], 1e-4) << "frame " << i;
        // Cut, up to where the last frame stops showing.
        const double ends = in.frameSeconds[r.frames - 1] + 1.0 / 25;
        std::vector<AudioPacket> expected;
        // An uncut run must keep all packets, even one that starts after the last frame ends. A
        // cut run keeps those that start before the end, including one that runs on past it.
        for (const AudioPacket& p : in.audio)
            if (r.frames == in.frameSeconds.size() || p.seconds < ends) expected.push_back(p);
        ASSERT_EQ(out.audio.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Half a sample, about 10 microseconds: room for rounding between time bases, but not
            // for a shift by one sample.
            EXPECT_NEAR(out.audio[i].seconds, expected[i].seconds, 0.5 / 48000) << "packet " << i;
            // Equal bytes mean the audio was copied and not encoded again. EXPECT_TRUE keeps a
            // failure from printing both packets in full.
            EXPECT_TRUE(out.audio[i].bytes == expected[i].bytes) << "packet " << i;
        }
    }
    // The exact listing also shows that no partial file stayed behind.
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"burned.mp4", "burned-mpeg4.mp4",
                                                    "burned-cut.mkv"}));
}

// kxplay draws the same sidecar over the same footage in a window of the video's size; the
// edges of each box in kxburn's decoded clip lie within 1.5 pixels of kxplay's.
TEST(KxburnClip, BoxesStandWhereKxplayDrawsThem) {
    if (!exists(kStreet)) GTEST_SKIP() << kStreet << " missing (opencv-doc)";
    const std::string dir = outputDir();
    writeFile(dir + "/street.jsonl", streetSidecar());
    // Both programs get these same options, so a difference between the pictures comes from the
    // drawing and not from the settings.
    const std::vector<std::string> overlay = {"--metadata", "street.jsonl", "--line-type", "0",
                                              "--frames", std::to_string(kStreetFrames)};
    std::vector<std::string> burn = {"--video", kStreet, "--output", "street.mp4"};
    burn.insert(burn.end(), overlay.begin(), overlay.end());
    const PlayResult burned = runKxburn(burn, dir);
    ASSERT_EQ(burned.exitCode, 0) << burned.output;
    // The last argument, played, is the folder for the --png-every pictures, which sequenceFile
    // finds again below.
    std::vector<std::string> play = {"--video", kStreet, "--width", "768", "--height", "576",
                                     "--fast", "--png-every", std::to_string(kPictureEvery),
                                     "played"};
    play.insert(play.end(), overlay.begin(), overlay.end());
    const PlayResult played = runPlayerProgram(KXPLAY_FILE, play, dir);
    ASSERT_EQ(played.exitCode, 0) << played.output;

    const ClipStreams out = readClipStreams(dir + "/street.mp4");
    ASSERT_EQ(out.frameSeconds.size(), static_cast<size_t>(kStreetFrames));
    // The footage runs at 10 frames a second, the rate the sidecar's times use.
    for (int f = 0; f < kStreetFrames; ++f) EXPECT_NEAR(out.frameSeconds[f], f / 10.0, 1e-4);
    const std::vector<kxpng::Image>& frames =
        decodedFrames(dir + "/street.mp4", kStreetWidth, kStreetHeight);
    // Guards frames[f] below against a clip that decodes to fewer frames.
    ASSERT_EQ(frames.size(), static_cast<size_t>(kStreetFrames));
    for (int f = 0; f < kStreetFrames; f += kPictureEvery) {
        const kxpng::Image shown = loadPng(sequenceFile(dir + "/played", f));
        for (const auto& [box, colour] : {std::pair{bodyBox(f), kBodyColour},
                                          std::pair{faceBox(f), kFaceColour}}) {
            for (Edge edge : {Edge::Left, Edge::Right, Edge::Top, Edge::Bottom}) {
                SCOPED_TRACE("frame " + std::to_string(f) + " colour " + std::to_string(colour) +
                             " edge " + std::to_string(static_cast<int>(edge)));
                // Both pictures are measured around the same nominal edge and compared with each
                // other, not with the box. An offset that both programs share, such as one from
                // the line's thickness, therefore cancels out. A line more than about 5 pixels
                // away yields no value and fails the assertions.
                const auto inPlayer = drawnEdge(shown, box, edge, colour);
                const auto inClip = drawnEdge(frames[f], box, edge, colour);
                ASSERT_TRUE(inPlayer.has_value());
                ASSERT_TRUE(inClip.has_value());
                EXPECT_NEAR(*inClip, *inPlayer, 1.5);
            }
        }
    }
}

// Every failure ends with a message and status 1 and leaves the output's folder as it was.
TEST(KxburnClip, FailuresSayWhyAndLeaveNoClip) {
    if (!exists(kStreet)) GTEST_SKIP() << kStreet << " missing (opencv-doc)";
    const std::string dir = outputDir();
    writeFile(dir + "/not-a-video.avi", "these bytes are no video\n");
    // A plain file used as a folder in the output's path makes opening the output fail whatever
    // the user's permissions, even for root.
    writeFile(dir + "/not-a-folder", "");
    // None of the three lines is a complete JSON object, so no report can be read from any of
    // them.
    writeFile(dir + "/broken.jsonl", "{\"frame\": 0, \"objects\": [\n{frame 1}\nno json\n");
    writeFile(dir + "/good.jsonl", streetSidecar());
    // This is well-formed JSON, so the refusal has to come from reading the shape itself.
    writeFile(dir + "/broken-shapes.json", "{\"shapes\": [{\"id\": 1, \"kind\": \"zone\"}]}\n");
    const struct {
        const char* what;
        std::string video, metadata, output;
        const char* says;
        std::vector<std::string> more;
    } cases[] = {
        {"missing input", dir + "/missing.avi", "good.jsonl", "out.mp4",
         "cannot read the video", {}},
        {"unreadable input", dir + "/not-a-video.avi", "good.jsonl", "out.mp4",
         "cannot read the video", {}},
        {"unwritable output", kStreet, "good.jsonl", "not-a-folder/out.mp4", "cannot write", {}},
        {"sidecar that does not parse", kStreet, "broken.jsonl", "out.mp4",
         "gives no report that the feed library can read", {}},
        {"shapes file that does not parse", kStreet, "good.jsonl", "out.mp4",
         "the shapes file broken-shapes.json", {"--shapes", "broken-shapes.json"}},
    };
    // Taken once the inputs are written and before any run, so a file that a failed run leaves
    // behind shows up as a difference.
    const std::set<std::string> before = filesIn(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--video", c.video, "--metadata", c.metadata,
                                         "--output", c.output};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const PlayResult run = runKxburn(args, dir);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("kxburn: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_EQ(filesIn(dir), before);
    }
}

// Stopped while the clip is being written: the partial file goes too.
TEST(KxburnClip, StoppedRunLeavesNoClip) {
    if (!exists(kStreet)) GTEST_SKIP() << kStreet << " missing (opencv-doc)";
    const std::string dir = outputDir();
    const std::string output = dir + "/street.mp4";
    // Without --frames the whole footage is burned, which gives the loop below time to catch the
    // run while it is writing.
    std::vector<std::string> args = {KXBURN_FILE, "--video", kStreet, "--output", output};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    // posix_spawn needs the closing null.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Spawned directly because runKxburn returns only with the exit code, too late to send a
    // signal. posix_spawn returns an error number, 0 on success.
    ASSERT_EQ(posix_spawn(&pid, KXBURN_FILE, &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    // Until the partial file is there (or the run has ended, which fails below).
    int status = 0;
    bool partial = false;
    // waitpid with WNOHANG gives 0 while the child runs; once it has ended, the call reaps it and
    // the loop stops. Finding the partial file ends the loop before another waitpid, so the pid
    // still belongs to the child when kill uses it.
    while (!partial && waitpid(pid, &status, WNOHANG) == 0) {
        for (const std::string& name : filesIn(dir))
            partial |= name.rfind("street.mp4.part-", 0) == 0;
        if (!partial) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Must stop the test here: without a partial file the child has already been reaped, and its
    // pid may no longer be its own.
    ASSERT_TRUE(partial) << "the run ended before its partial file was seen";
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Holds only if the program handles SIGTERM and exits by itself; the signal's default action
    // would end it as signalled, with no exit status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The folder started empty, so this rules out the finished clip as well as the partial one.
    EXPECT_TRUE(filesIn(dir).empty());
}

TEST(KxburnCommandLine, RefusesWhatAClipCannotTake) {
    const std::string dir = outputDir();
    // Each command line is wrong in one respect only, so the message can be tied to it: "out" has
    // no extension to choose a container by, for instance.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--output", "out.mp4"}, "--video FILE is required"},
        {{"--video", kStreet}, "--output FILE is required"},
        {{"--video", kStreet, "--output", "out.mp4", "--width", "640"}, "--width is a window's"},
        {{"--video", kStreet, "--output", "out.mp4", "--codec", "vp9"},
         "--codec takes h264 or mpeg4"},
        {{"--video", kStreet, "--output", "out"}, "cannot tell a container from the name"},
        {{"--video", kStreet, "--output", kStreet}, "--output names the video itself"},
    };
    for (const auto& c : cases) {
        const PlayResult run = runKxburn(c.args, dir);
        EXPECT_NE(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    // Checked after all the cases: a refusal must come before any output is created.
    EXPECT_TRUE(filesIn(dir).empty());
}

}  // namespace

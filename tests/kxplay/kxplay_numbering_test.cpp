// kxplay numbers frames in decode order from 0, as an analyser that counts the frames it decodes:
// on a clip whose times make mpv's estimate of frame numbers collide, every frame is saved under
// a name of its own, shows that frame of the clip and over it the sidecar's report of that frame
// alone (complete reports: an object missing from its frame's report is not drawn; --hold keeps
// it the library's 250 ms). A sidecar numbered otherwise is warned of, once.
#include "kxplay_process.h"
#include "numbered_clip.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

const std::vector<std::string> kNumbered = {
    "--width", std::to_string(kNumberedWidth), "--height", std::to_string(kNumberedHeight),
    "--fast", "--no-motion", "--line-type", "0"};

class KxplayNumbering : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        dir_ = freshOutputDir();
        clip_ = makeNumberedClip(dir_);
        ASSERT_FALSE(clip_.empty()) << "ffmpeg could not make the clip";
    }
    PlayResult play(const std::string& sidecar, const std::vector<std::string>& more) {
        std::vector<std::string> args = kNumbered;
        args.insert(args.end(), {"--video", clip_, "--metadata", sidecar});
        args.insert(args.end(), more.begin(), more.end());
        PlayResult r = runKxplay(args, dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r;
    }
    std::string dir_;
    std::string clip_;
};

// Frames 135 and 136 are where mpv's estimate collides on Megamind.avi; the pause there is drawn
// four times and saved once.
TEST_F(KxplayNumbering, EveryFrameIsSavedUnderItsDecodeIndexWithItsOwnReport) {
    writeNumberedSidecar(dir_ + "/numbered.jsonl", kNumberedFps, kNumberedFrames);
    const PlayResult r = play(dir_ + "/numbered.jsonl",
                              {"--frames", "1000", "--pause-at", "136", "--pause-draws", "3",
                               "--png-every", "1", dir_ + "/seq"});
    EXPECT_EQ(r.lastFrame, kNumberedFrames - 1) << r.output;
    EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
    expectEveryFrameUnderItsNumber(dir_ + "/seq", kNumberedFrames);
}

// Frame 8 reports face 3 alone; faces 0 to 2 were reported with frame 7, 42 ms before.
TEST_F(KxplayNumbering, HoldKeepsObjectsTheLibrarysTimeAfterTheirLastReport) {
    writeNumberedSidecar(dir_ + "/numbered.jsonl", kNumberedFps, kNumberedFrames);
    play(dir_ + "/numbered.jsonl", {"--frames", "9", "--png", dir_ + "/complete.png"});
    play(dir_ + "/numbered.jsonl", {"--frames", "9", "--hold", "--png", dir_ + "/held.png"});
    EXPECT_EQ(overlayIndexOf(loadPng(dir_ + "/complete.png")), 8);
    EXPECT_EQ(overlayIndexOf(loadPng(dir_ + "/held.png")), 8 | 7);
}

struct SidecarCase {
    const char* name;
    double fps;     // the rate its times are written at
    int frames;     // lines in the file
    const char* says;  // in the one warning; null for none
};

void PrintTo(const SidecarCase& c, std::ostream* os) { *os << c.name; }

class KxplaySidecarFit : public KxplayNumbering,
                         public ::testing::WithParamInterface<SidecarCase> {};

TEST_P(KxplaySidecarFit, WarnsOnceOfFramesThatAreNotTheVideos) {
    const SidecarCase& c = GetParam();
    writeNumberedSidecar(dir_ + "/sidecar.jsonl", c.fps, c.frames);
    const PlayResult r = play(dir_ + "/sidecar.jsonl", {"--frames", "3"});
    const size_t at = r.output.find("warning");
    if (c.says == nullptr) {
        EXPECT_EQ(at, std::string::npos) << r.output;
        return;
    }
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("warning", at + 1), std::string::npos) << "twice: " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Sidecars, KxplaySidecarFit,
    ::testing::Values(SidecarCase{"the_videos", kNumberedFps, kNumberedFrames, nullptr},
                      // An analyser's lead past the last frame is no disagreement.
                      SidecarCase{"lead_past_the_end", kNumberedFps, kNumberedFrames + 3, nullptr},
                      SidecarCase{"another_rate", 25, kNumberedFrames, "its times give 25.000 fps"},
                      SidecarCase{"a_longer_video", kNumberedFps, kNumberedFrames + 40,
                                  "frames up to 239"}),
    [](const ::testing::TestParamInfo<SidecarCase>& info) { return std::string(info.param.name); });

}  // namespace

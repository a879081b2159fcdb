// kxgtk numbers frames as kxplay does, in decode order from 0: on a clip whose times make mpv's
// estimate of frame numbers collide, every frame is saved under a name of its own, shows that
// frame of the clip and the sidecar's report of that frame alone.
#include "kxgtk_process.h"
#include "numbered_clip.h"

#include <gtest/gtest.h>

namespace {

TEST(KxgtkNumbering, EveryFrameIsSavedUnderItsDecodeIndexWithItsOwnReport) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const std::string dir = freshOutputDir();
    const std::string clip = makeNumberedClip(dir);
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    writeNumberedSidecar(dir + "/numbered.jsonl", kNumberedFps, kNumberedFrames);
    const PlayResult r = runKxgtk(
        {"--width", std::to_string(kNumberedWidth), "--height", std::to_string(kNumberedHeight),
         "--fast", "--no-motion", "--line-type", "0", "--video", clip, "--metadata",
         dir + "/numbered.jsonl", "--frames", "1000", "--pause-at", "136", "--pause-draws", "3",
         "--png-every", "1", dir + "/seq"},
        dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.lastFrame, kNumberedFrames - 1) << r.output;
    expectEveryFrameUnderItsNumber(dir + "/seq", kNumberedFrames);
}

}  // namespace

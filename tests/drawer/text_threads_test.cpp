// Text drawn from two threads into two contexts at once: FreeType faces are created, used and
// destroyed by both, which only one process-wide lock keeps apart.
#include "text/font_sets.h"
#include "text/text_font_cache.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "support/text_drawer_fixture.h"

#include <FTGL/ftgl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>

extern "C" int XInitThreads(void);

namespace {

// Before any other Xlib call of the program.
const int kXlibThreads = XInitThreads();

constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct ThreadResult {
    bool windowOk = false;
    LitPixels lastFrame;
    int fontsBuilt = 0;
};

using ThreadWork = void (*)(int firstSize, ThreadResult* result);

std::array<ThreadResult, 2> runInTwoThreads(ThreadWork work, int firstSize, int secondSize) {
    std::array<ThreadResult, 2> results;
    std::thread one(work, firstSize, &results[0]);
    std::thread two(work, secondSize, &results[1]);
    one.join();
    two.join();
    return results;
}

const __KXPOINT kLabel[5] = {{40, 40}, {300, 40}, {300, 90}, {40, 90}, {40, 40}};

// Frames whose labels `drawLabels(drawer, frame)` draws, in a window of the thread's own; the
// last frame's lit pixels go to the result.
template <typename DrawLabels>
void drawLabelFrames(int frames, ThreadResult* result, DrawLabels drawLabels) {
    GlWindow gl(512, 384);
    result->windowOk = gl.ok();
    if (!gl.ok()) return;
    CLinuxDrawer drawer;
    sizeDrawerFor(drawer, gl);
    for (int frame = 0; frame < frames; ++frame) {
        gl.clear();
        drawLabels(drawer, frame);
        drawer.submitRecorded();
    }
    result->lastFrame = litPixels(gl.readPixels(), gl.width(), gl.height());
}

// Many frames of labels in sizes that change from frame to frame, so that fonts keep being built,
// pushed out of the cache by the other thread and released.
void drawFrames(int firstSize, ThreadResult* result) {
    drawLabelFrames(200, result, [firstSize](CLinuxDrawer& drawer, int frame) {
        for (int row = 0; row < 3; ++row)
            drawer.DrawString("ID=17 \xE4\xB8\xAD", kLabel, 5, {1, 0, 0},
                              firstSize + (frame * 7 + row) % 60);
    });
    fontSets().clear();
}

TEST(TextThreads, TwoThreadsDrawTextInTwoContextsAtOnce) {
    ASSERT_NE(kXlibThreads, 0);
    for (const ThreadResult& result : runInTwoThreads(drawFrames, 20, 41)) {
        ASSERT_TRUE(result.windowOk);
        EXPECT_GT(result.lastFrame.count, 100);
        EXPECT_TRUE(result.lastFrame.allRed);
    }
}

// Fonts built, used and released in a tight loop by both threads, as FTGL is used plainly.
void buildAndReleaseFonts(int firstSize, ThreadResult* result) {
    GlWindow gl(512, 384);
    result->windowOk = gl.ok();
    if (!gl.ok()) return;
    for (int i = 0; i < 300; ++i) {
        FTFont* font = nullptr;
        {
            ZR_Guard guard(&textLock());
            font = makeTextFont(firstSize + i % 30, true);
        }
        if (font != nullptr) ++result->fontsBuilt;
        ZR_Guard guard(&textLock());
        delete font;
    }
}

TEST(TextThreads, TwoThreadsBuildAndReleaseFontsAtOnce) {
    ASSERT_NE(kXlibThreads, 0);
    for (const ThreadResult& result : runInTwoThreads(buildAndReleaseFonts, 10, 10)) {
        ASSERT_TRUE(result.windowOk);
        EXPECT_EQ(result.fontsBuilt, 300);
    }
}

// Labels never drawn before, in both threads, while the font file changes under them: every
// change clears the font sets the threads hold in turn, and each miss lays out with whichever
// file is then in use.
void drawNewLabels(int firstSize, ThreadResult* result) {
    drawLabelFrames(120, result, [firstSize](CLinuxDrawer& drawer, int frame) {
        const std::string text = "ID=" + std::to_string(firstSize * 1000 + frame);
        drawer.DrawString(text.c_str(), kLabel, 5, {1, 0, 0}, firstSize + frame % 5);
    });
}

TEST(TextThreads, TheFontFileChangesWhileThreadsLayTextOut) {
    ASSERT_NE(kXlibThreads, 0);
    std::array<ThreadResult, 2> results;
    std::thread one(drawNewLabels, 20, &results[0]);
    std::thread two(drawNewLabels, 31, &results[1]);
    for (int change = 0; change < 20; ++change)
        EXPECT_TRUE(chooseTextFontFile(change % 2 == 0 ? kDejaVuBold : nullptr));
    one.join();
    two.join();
    EXPECT_TRUE(chooseTextFontFile(nullptr));
    for (const ThreadResult& result : results) {
        ASSERT_TRUE(result.windowOk);
        EXPECT_GT(result.lastFrame.count, 50);
        EXPECT_TRUE(result.lastFrame.allRed);
    }
    fontSets().clear();
}

}  // namespace

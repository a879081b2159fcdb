#pragma once

#include "drawer/linux_drawer.h"
#include "support/gl_window.h"
#include "support/text_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

class FTFont;

// A real window with a drawer sized for it, stock FTTextureFonts as the reference for what FTGL
// draws, and a cold font cache for every test: fonts cached for a context that is gone could
// otherwise meet a new context at the same address.
class TextDrawerTest : public ::testing::Test {
protected:
    explicit TextDrawerTest(int width = 1024, int height = 768);
    ~TextDrawerTest() override;

    void SetUp() override;

    // The polygons DrawString sends to OpenGL, as boxes.
    std::vector<GlyphBox> drawn(const char* text, const std::vector<__KXPOINT>& points,
                                int32_t fontSize, __KX_COLOR color = {1.0f, 0.0f, 0.0f});
    // FTGL's stock texture font of this pixel size, built once per test.
    FTFont& stock(int32_t pixelSize);
    // Its line height, truncated as DrawString does.
    int32_t lineHeight(int32_t pixelSize);
    // The boxes of each character of text drawn alone at its own origin (GL window coordinates).
    std::vector<GlyphBox> stackedReference(int32_t pixelSize, const wchar_t* text,
                                           const std::vector<std::pair<float, float>>& origins);

    GlWindow gl;
    CLinuxDrawer drawer;

private:
    std::map<int32_t, std::unique_ptr<FTFont>> stockFonts_;
};

// An opaque white 4 x 4 texture of the host's own in the current context; returns its name,
// with nothing left bound.
GLuint makeHostTexture();

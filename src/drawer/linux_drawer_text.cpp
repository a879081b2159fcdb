// Text: UTF-8 labels along a side of their outline, or stacked beside it, in FTGL texture glyphs.
#include "drawer/linux_drawer.h"

#include "drawer/text_font_cache.h"
#include "drawer/text_font_factory.h"
#include "drawer/text_lock.h"
#include "drawer/text_placement.h"
#include "drawer/utf8_decode.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMaxTextBytes = 500;

// The call's font: the cached one of the current context, or in the bench's per-call mode a
// stock FTTextureFont that lives for this call only.
class CallFont {
public:
    CallFont(CLinuxDrawer& drawer, int32_t pixelSize)
        : drawer_(drawer), perCall_(textFontPerCall()) {
        font_ = perCall_ ? drawer.createFont(pixelSize, 0, 0) : textFontCache().fontFor(pixelSize);
    }
    ~CallFont() {
        if (perCall_) drawer_.deleteFont(font_);
    }
    CallFont(const CallFont&) = delete;
    CallFont& operator=(const CallFont&) = delete;

    FTFont* get() const { return font_; }

private:
    CLinuxDrawer& drawer_;
    bool perCall_;
    FTFont* font_ = nullptr;
};

// Draws part of the text with its baseline origin at (x, y) in OpenGL window coordinates.
void renderAt(FTFont& font, const wchar_t* text, int length, float x, float y, int64_t rotation,
              __KX_COLOR color) {
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glRotatef(static_cast<float>(rotation), 0.0f, 0.0f, 1.0f);
    glColor3f(color.r, color.g, color.b);
    glRasterPos2f(x, y);
    font.Render(text, length, FTPoint(0, 0, 0), FTPoint(0, 0, 0), FTGL::RENDER_ALL);
    glPopMatrix();
}

void drawAlongSide(FTFont& font, const wchar_t* text, const TextPlacement& placement,
                   int32_t lineHeight, int32_t windowHeight, __KX_COLOR color) {
    // The baseline lies one line below the anchor.
    const float baseline = placement.anchorY - static_cast<float>(lineHeight);
    renderAt(font, text, -1, placement.anchorX, static_cast<float>(windowHeight) + baseline,
             placement.rotation, color);
}

void drawStacked(FTFont& font, const wchar_t* text, int32_t count, const TextPlacement& placement,
                 int32_t lineHeight, int32_t windowHeight, __KX_COLOR color) {
    // An anchor less than one line below the window's top edge moves the column down.
    float offset = 0.0f;
    if (placement.anchorY > static_cast<float>(-lineHeight))
        offset = placement.anchorY + static_cast<float>(lineHeight);
    const double cosine = std::cos(placement.step * kPi / 180);
    const double sine = std::sin(placement.step * kPi / 180);
    // The count includes the terminator, which is not drawn.
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int64_t along = static_cast<int64_t>(i) * lineHeight;
        const float x = static_cast<float>(placement.anchorX + along * cosine + 1.0);
        float y = static_cast<float>(placement.anchorY + along * sine + 1.0);
        if (offset != 0.0f) y -= offset;
        renderAt(font, text + i, 1, x, static_cast<float>(windowHeight) + y, placement.rotation,
                 color);
    }
}

}  // namespace

void CLinuxDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                              __KX_COLOR color, int32_t fontSize) {
    if (text == nullptr || points == nullptr) return;
    // The size is given for a window 1024 pixels wide.
    const int64_t pixelSize = static_cast<int64_t>(nWidth) * fontSize / 1024;
    if (pixelSize <= 0 || pixelSize > INT32_MAX) return;
    try {
        ZR_Guard guard(&textLock());
        CallFont font(*this, static_cast<int32_t>(pixelSize));
        if (font.get() == nullptr) return;
        stTextColor = color;
        const int32_t lineHeight = static_cast<int32_t>(truncateToInt64(font.get()->LineHeight()));
        TextPlacement placement;
        if (!placeText(points, count, lineHeight, nWidth, nHeight, &placement)) return;
        wchar_t decoded[kMaxTextBytes + 1];
        const int32_t decodedCount = utf8_decode(decoded, text, kMaxTextBytes);
        if (placement.stacked)
            drawStacked(*font.get(), decoded, decodedCount, placement, lineHeight, nHeight,
                        stTextColor);
        else
            drawAlongSide(*font.get(), decoded, placement, lineHeight, nHeight, stTextColor);
    } catch (...) {
        // Nothing leaves the drawer; the text is simply not drawn.
    }
}

FTFont* CLinuxDrawer::createFont(int32_t pixelSize, int32_t, int32_t) {
    ZR_Guard guard(&textLock());
    return makeTextFont(pixelSize, textFontPerCall());
}

void CLinuxDrawer::deleteFont(FTFont* font) {
    ZR_Guard guard(&textLock());
    delete font;
}

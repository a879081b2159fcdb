/*
 * Replays a FrameRecord with immediate-mode lines and FTGL texture fonts. The constructor makes
 * one font per pixel size, and draw() looks each text's font up by that size. The record is held
 * by reference, so it must outlive this object and gain no new sizes.
 */
#include "gl_floor.h"

#include "text/text_font_factory.h"
#include "text/text_lock.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

GlFloor::GlFloor(const FrameRecord& record) : record_(record) {
    ZR_Guard guard(&textLock());  // FTGL's FreeType library is shared with the library's fonts
    for (const RecordedText& text : record_.texts) {
        if (fonts_.count(text.pixelSize) != 0) continue;
        FTFont* font = makeTextFont(text.pixelSize, true);
        // The null is stored all the same, and draw() dereferences it, so draw() requires ok().
        if (font == nullptr) ok_ = false;
        fonts_[text.pixelSize].reset(font);
    }
}

GlFloor::~GlFloor() {
    ZR_Guard guard(&textLock());
    // Cleared here because members are destroyed only after the guard has released the lock.
    fonts_.clear();
}

namespace {

// GL_TEXTURE_RECTANGLE: on, it would hide the glyphs' 2D textures, as the host leaves it on.
constexpr GLenum kTextureRectangle = 0x84F5;

}  // namespace

void GlFloor::draw() const {
    glDisable(kTextureRectangle);
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    const __KX_COLOR* current = nullptr;
    for (const RecordedLine& line : record_.lines) {
        // The colour is sent only when it changes; the null makes the first line send its own.
        if (current == nullptr || current->r != line.color.r || current->g != line.color.g ||
            current->b != line.color.b) {
            current = &line.color;
            glColor3f(current->r, current->g, current->b);
        }
        glVertex2i(line.x1, line.y1);
        glVertex2i(line.x2, line.y2);
    }
    glEnd();

    ZR_Guard guard(&textLock());
    for (const RecordedText& text : record_.texts) {
        FTFont& font = *fonts_.at(text.pixelSize);
        glColor3f(text.color.r, text.color.g, text.color.b);
        glPushMatrix();
        glTranslatef(text.x, text.y, 0.0f);
        if (text.rotation % 360 != 0)
            glRotatef(static_cast<float>(text.rotation), 0.0f, 0.0f, 1.0f);
        // The -1 renders up to the terminator; the matrix pushed above supplies position and
        // rotation.
        font.Render(text.decoded.c_str(), -1, FTPoint(0, 0, 0), FTPoint(0, 0, 0), FTGL::RENDER_ALL);
        glPopMatrix();
    }
    glEnable(kTextureRectangle);
}

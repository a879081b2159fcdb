// The frame in one pass: OpenGL state set once at its start and restored once at its end, one
// glDrawArrays per run. What reaches OpenGL is what drawing each primitive on its own gave:
// the same vertices, colours and order, the glyphs' texturing and blending set as FTGL's texture
// fonts set them, and the current colour and line width left as the last primitive set them.
#define GL_GLEXT_PROTOTYPES 1
#include "drawer/context_textures.h"
#include "drawer/draw_backend.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

class FixedFunctionBackend : public IDrawBackend {
public:
    void submit(const CKXDrawList& list) override;
};

// The host's state the frame changes, saved at its start and put back at its end. The host's
// texturing and blending apply to lines as they did; glyph runs turn both on.
class FrameState {
public:
    FrameState() {
        texture2D_ = glIsEnabled(GL_TEXTURE_2D);
        blend_ = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
        // Client arrays are read from a bound buffer as offsets.
        if (arrayBuffer_ != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        // Enabled, it would outrank the glyphs' 2D target (SetupDrawer turns it off as well).
        glDisable(GL_TEXTURE_RECTANGLE);
    }
    ~FrameState() {
        glPopClientAttrib();
        glPopAttrib();
        if (arrayBuffer_ != 0) glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    }
    FrameState(const FrameState&) = delete;
    FrameState& operator=(const FrameState&) = delete;

    void forLines() {
        if (mode_ == Mode::Lines) return;
        setEnabled(GL_TEXTURE_2D, texture2D_);
        setEnabled(GL_BLEND, blend_);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        mode_ = Mode::Lines;
    }
    void forGlyphs() {
        if (mode_ == Mode::Glyphs) return;
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        mode_ = Mode::Glyphs;
    }
    // Plates: blended like the glyphs, but untextured.
    void forFills() {
        if (mode_ == Mode::Fills) return;
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        mode_ = Mode::Fills;
    }

private:
    static void setEnabled(GLenum cap, GLboolean on) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }

    GLboolean texture2D_ = GL_FALSE;
    GLboolean blend_ = GL_FALSE;
    GLint arrayBuffer_ = 0;
    // Lines draw in the host's own texturing and blending, as entered.
    enum class Mode { Lines, Glyphs, Fills } mode_ = Mode::Lines;
};

void drawLines(const CKXDrawList& list, const CKXDrawList::Run& run) {
    const CKXDrawList::LineVertex* vertices = list.lineVertices().data();
    glVertexPointer(2, GL_FLOAT, sizeof *vertices, &vertices->x);
    glColorPointer(3, GL_FLOAT, sizeof *vertices, &vertices->r);
    glLineWidth(run.lineWidth);
    glDrawArrays(GL_LINES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
}

void drawGlyphs(const CKXDrawList& list, const CKXDrawList::Run& run,
                const CKXContextTextures& textures) {
    const CKXDrawList::GlyphVertex* vertices = list.glyphVertices().data();
    glVertexPointer(2, GL_FLOAT, sizeof *vertices, &vertices->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof *vertices, &vertices->u);
    glColorPointer(3, GL_FLOAT, sizeof *vertices, &vertices->r);
    glBindTexture(GL_TEXTURE_2D, textures.textureFor(run.page));
    glDrawArrays(GL_QUADS, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
}

void drawFills(const CKXDrawList& list, const CKXDrawList::Run& run) {
    const CKXDrawList::FillVertex* vertices = list.fillVertices().data();
    glVertexPointer(2, GL_FLOAT, sizeof *vertices, &vertices->x);
    glColorPointer(4, GL_FLOAT, sizeof *vertices, &vertices->r);
    glDrawArrays(GL_QUADS, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
}

void FixedFunctionBackend::submit(const CKXDrawList& list) {
    if (list.empty() && !list.hasFinalColor()) return;
    const std::shared_ptr<CKXContextTextures> textures = currentContextTextures();
    if (!textures) return;
    if (!list.empty()) {
        FrameState state;
        textures->prepare(list);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (const CKXDrawList::Run& run : list.runs()) {
            switch (run.kind) {
                case CKXDrawList::RunKind::Lines:
                    state.forLines();
                    drawLines(list, run);
                    break;
                case CKXDrawList::RunKind::Glyphs:
                    state.forGlyphs();
                    drawGlyphs(list, run, *textures);
                    break;
                case CKXDrawList::RunKind::Fills:
                    state.forFills();
                    drawFills(list, run);
                    break;
            }
        }
    }
    // The colour array leaves the current colour undefined; the host gets the last one set.
    if (!list.hasFinalColor()) return;
    const __KX_COLOR last = list.finalColor();
    glColor3f(last.r, last.g, last.b);
}

}  // namespace

std::unique_ptr<IDrawBackend> makeFixedFunctionBackend() {
    return std::make_unique<FixedFunctionBackend>();
}

// The frame in one pass: OpenGL state set once at its start and restored once at its end, one
// glDrawArrays per run. What reaches OpenGL is what drawing each primitive on its own gave:
// the same vertices, colours and order, the glyphs' texturing and blending set as FTGL's texture
// fonts set them, and the current colour and line width left as the last primitive set them.
#include "drawer/context_resources.h"
#include "drawer/draw_backend.h"
#include "drawer/video_rect_state.h"

#include <epoxy/gl.h>

namespace {

class FixedFunctionBackend : public IDrawBackend {
public:
    void submit(const CKXDrawList& list, CKXContextResources& context,
                const DrawArea& area) override;
};

// The host's state the frame changes, saved at its start and put back at its end. Whatever the
// host left bound or enabled (a program of its own, another texture unit, polygon mode GL_LINE,
// depth or scissor tests) does not change what is drawn: lines are drawn untextured and
// unblended, glyphs textured from unit 0 and blended.
class FrameState {
public:
    explicit FrameState(const GlContextTraits& traits) : traits_(traits) {
        // A bound program would replace fixed function; a bound vertex array would take our
        // client arrays into its own state.
        if (traits_.hasPrograms()) {
            glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
            if (program_ != 0) glUseProgram(0);
        }
        if (traits_.hasVertexArrays()) {
            glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
            if (vertexArray_ != 0) glBindVertexArray(0);
        }
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
        // Client arrays are read from a bound buffer as offsets.
        if (arrayBuffer_ != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActiveTexture_);
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        if (activeTexture_ != GL_TEXTURE0) glActiveTexture(GL_TEXTURE0);
        if (clientActiveTexture_ != GL_TEXTURE0) glClientActiveTexture(GL_TEXTURE0);
        if (traits_.hasSamplers()) {
            glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
            if (sampler_ != 0) glBindSampler(0, 0);
        }
        // Enabled, the rectangle target would outrank the glyphs' 2D target (SetupDrawer turns
        // it off as well); the rest would clip, hide or reshade the overlay.
        for (GLenum cap : kOff) glDisable(cap);
        if (traits_.atLeast(3, 0)) glDisable(GL_FRAMEBUFFER_SRGB);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~FrameState() {
        if (sampler_ != 0) glBindSampler(0, static_cast<GLuint>(sampler_));
        glPopClientAttrib();
        glPopAttrib();
        if (clientActiveTexture_ != GL_TEXTURE0)
            glClientActiveTexture(static_cast<GLenum>(clientActiveTexture_));
        if (activeTexture_ != GL_TEXTURE0) glActiveTexture(static_cast<GLenum>(activeTexture_));
        if (arrayBuffer_ != 0) glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
        if (vertexArray_ != 0) glBindVertexArray(static_cast<GLuint>(vertexArray_));
        if (program_ != 0) glUseProgram(static_cast<GLuint>(program_));
    }
    FrameState(const FrameState&) = delete;
    FrameState& operator=(const FrameState&) = delete;

    void forLines() {
        if (mode_ == Mode::Lines) return;
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        mode_ = Mode::Lines;
    }
    void forGlyphs() {
        if (mode_ == Mode::Glyphs) return;
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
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
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        mode_ = Mode::Fills;
    }

private:
    // GL_TEXTURE_2D and GL_BLEND are off for lines; glyph runs turn them on.
    static constexpr GLenum kOff[] = {
        GL_TEXTURE_RECTANGLE, GL_TEXTURE_2D,       GL_BLEND,           GL_SCISSOR_TEST,
        GL_DEPTH_TEST,        GL_STENCIL_TEST,     GL_CULL_FACE,       GL_ALPHA_TEST,
        GL_LIGHTING,          GL_FOG,              GL_COLOR_LOGIC_OP,  GL_LINE_STIPPLE,
        GL_LINE_SMOOTH,       GL_POLYGON_STIPPLE,  GL_POLYGON_SMOOTH,  GL_TEXTURE_1D,
        GL_TEXTURE_3D,        GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S,   GL_TEXTURE_GEN_T,
        GL_TEXTURE_GEN_R,     GL_TEXTURE_GEN_Q,    GL_CLIP_PLANE0,     GL_CLIP_PLANE1,
        GL_CLIP_PLANE2,       GL_CLIP_PLANE3,      GL_CLIP_PLANE4,     GL_CLIP_PLANE5};

    const GlContextTraits& traits_;
    GLint program_ = 0;
    GLint vertexArray_ = 0;
    GLint arrayBuffer_ = 0;
    GLint activeTexture_ = GL_TEXTURE0;
    GLint clientActiveTexture_ = GL_TEXTURE0;
    GLint sampler_ = 0;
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

void FixedFunctionBackend::submit(const CKXDrawList& list, CKXContextResources& context,
                                  const DrawArea& area) {
    if (list.empty() && !list.hasFinalColor()) return;
    if (!list.empty()) {
        FrameState state(context.traits);
        const VideoRectState videoRect(area, true);
        context.textures.prepare(list);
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
                    drawGlyphs(list, run, context.textures);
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

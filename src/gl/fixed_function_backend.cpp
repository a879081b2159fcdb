// The frame in one pass: OpenGL state set once at its start and restored once at its end, one
// glDrawArrays per run. What reaches OpenGL is what drawing each primitive on its own gave:
// the same vertices, colours and order, the glyphs' texturing and blending set as FTGL's texture
// fonts set them, and the current colour and line width left as the last primitive set them.
#include "gl/blend_state.h"
#include "gl/context_resources.h"
#include "gl/draw_backend.h"
#include "gl/video_rect_state.h"
#include "drawlist/reusable_storage.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

class FixedFunctionBackend : public IDrawBackend {
public:
    void submit(const CKXDrawList& list, CKXContextResources& context,
                const DrawArea& area) override;

private:
    // The list's glyph quads as the client arrays take them, four vertices a quad.
    std::vector<CKXDrawList::GlyphVertex> glyphVertices_;
};

void setEnabled(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// A client array the frame points at its own vertices, as the host left it on vertex array 0.
struct ClientArrayNames {
    GLenum array, size, type, stride, buffer, pointer;
};
constexpr ClientArrayNames kVertexArray = {GL_VERTEX_ARRAY,        GL_VERTEX_ARRAY_SIZE,
                                           GL_VERTEX_ARRAY_TYPE,   GL_VERTEX_ARRAY_STRIDE,
                                           GL_VERTEX_ARRAY_BUFFER_BINDING,
                                           GL_VERTEX_ARRAY_POINTER};
constexpr ClientArrayNames kColorArray = {GL_COLOR_ARRAY,        GL_COLOR_ARRAY_SIZE,
                                          GL_COLOR_ARRAY_TYPE,   GL_COLOR_ARRAY_STRIDE,
                                          GL_COLOR_ARRAY_BUFFER_BINDING,
                                          GL_COLOR_ARRAY_POINTER};
constexpr ClientArrayNames kTexCoordArray = {GL_TEXTURE_COORD_ARRAY,
                                             GL_TEXTURE_COORD_ARRAY_SIZE,
                                             GL_TEXTURE_COORD_ARRAY_TYPE,
                                             GL_TEXTURE_COORD_ARRAY_STRIDE,
                                             GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING,
                                             GL_TEXTURE_COORD_ARRAY_POINTER};

class SavedClientArray {
public:
    explicit SavedClientArray(const ClientArrayNames& names) : names_(names) {
        enabled_ = glIsEnabled(names.array);
        glGetIntegerv(names.size, &size_);
        glGetIntegerv(names.type, &type_);
        glGetIntegerv(names.stride, &stride_);
        glGetIntegerv(names.buffer, &buffer_);
        glGetPointerv(names.pointer, &pointer_);
    }
    // With vertex array 0 bound; leaves GL_ARRAY_BUFFER bound to the array's buffer.
    void restore() const {
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer_));
        const GLenum type = static_cast<GLenum>(type_);
        if (names_.array == GL_VERTEX_ARRAY)
            glVertexPointer(size_, type, stride_, pointer_);
        else if (names_.array == GL_COLOR_ARRAY)
            glColorPointer(size_, type, stride_, pointer_);
        else
            glTexCoordPointer(size_, type, stride_, pointer_);
        setEnabled(names_.array, enabled_);
    }

private:
    const ClientArrayNames& names_;
    GLboolean enabled_ = GL_FALSE;
    GLint size_ = 4, type_ = GL_FLOAT, stride_ = 0, buffer_ = 0;
    void* pointer_ = nullptr;
};

// Unit 0's texture combiner, which only glyphs drawn over their outlines set: saved, set and
// put back only in frames that draw them.
class SavedCombine {
public:
    SavedCombine() {
        for (size_t i = 0; i < kCount; ++i) glGetTexEnviv(GL_TEXTURE_ENV, kNames[i], &saved_[i]);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &rgbScale_);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &alphaScale_);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_);
    }
    // Colour: INTERPOLATE(primary, constant, texture luminance); alpha: primary times texture.
    static void setForPairs() {
        for (size_t i = 0; i < kCount; ++i) glTexEnvi(GL_TEXTURE_ENV, kNames[i], kPairs[i]);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, 1.0f);
    }
    void restore() const {
        for (size_t i = 0; i < kCount; ++i) glTexEnvi(GL_TEXTURE_ENV, kNames[i], saved_[i]);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, rgbScale_);
        glTexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, alphaScale_);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour_);
    }

private:
    static constexpr GLenum kNames[] = {
        GL_COMBINE_RGB,  GL_SRC0_RGB,     GL_OPERAND0_RGB,   GL_SRC1_RGB,
        GL_OPERAND1_RGB, GL_SRC2_RGB,     GL_OPERAND2_RGB,   GL_COMBINE_ALPHA,
        GL_SRC0_ALPHA,   GL_OPERAND0_ALPHA, GL_SRC1_ALPHA,   GL_OPERAND1_ALPHA};
    static constexpr GLint kPairs[] = {
        GL_INTERPOLATE,  GL_PRIMARY_COLOR, GL_SRC_COLOR,     GL_CONSTANT,
        GL_SRC_COLOR,    GL_TEXTURE,       GL_SRC_COLOR,     GL_MODULATE,
        GL_PRIMARY_COLOR, GL_SRC_ALPHA,    GL_TEXTURE,       GL_SRC_ALPHA};
    static constexpr size_t kCount = sizeof kNames / sizeof kNames[0];

    GLint saved_[kCount] = {};
    GLfloat rgbScale_ = 1.0f, alphaScale_ = 1.0f;
    GLfloat colour_[4] = {};
};

// The host's state the frame changes, saved at its start and put back at its end item by item.
// Not through the attribute stacks: a host may have filled them, and a push that overflows is
// followed by a pop that takes one of the host's own levels. Whatever the host left bound or
// enabled (a program of its own, generic attribute arrays, another texture unit, polygon mode
// GL_LINE, depth or scissor tests) does not change what is drawn: lines are drawn untextured and
// unblended, glyphs textured from unit 0 and blended, blended shapes untextured and blended.
class FrameState {
public:
    explicit FrameState(const GlContextTraits& traits)
        : traits_(traits), separateBlend_(traits.atLeast(2, 0)) {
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
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActiveTexture_);
        if (activeTexture_ != GL_TEXTURE0) glActiveTexture(GL_TEXTURE0);
        if (clientActiveTexture_ != GL_TEXTURE0) glClientActiveTexture(GL_TEXTURE0);
        saveArrays();
        // Client arrays are read from a bound buffer as offsets.
        if (arrayBuffer_ != 0) glBindBuffer(GL_ARRAY_BUFFER, 0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &textureEnvMode_);
        if (traits_.hasSamplers()) {
            glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
            if (sampler_ != 0) glBindSampler(0, 0);
        }
        blend_.save(separateBlend_);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
        // Enabled, the rectangle target would outrank the glyphs' 2D target (SetupDrawer turns
        // it off as well); the rest would clip, hide or reshade the overlay.
        for (size_t i = 0; i < kCapCount; ++i) {
            enabled_[i] = glIsEnabled(kOff[i]);
            glDisable(kOff[i]);
        }
        if (traits_.atLeast(3, 0)) {
            srgb_ = glIsEnabled(GL_FRAMEBUFFER_SRGB);
            glDisable(GL_FRAMEBUFFER_SRGB);
        }
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~FrameState() {
        if (traits_.atLeast(3, 0)) setEnabled(GL_FRAMEBUFFER_SRGB, srgb_);
        for (size_t i = 0; i < kCapCount; ++i) setEnabled(kOff[i], enabled_[i]);
        glPolygonMode(GL_FRONT, static_cast<GLenum>(polygonMode_[0]));
        glPolygonMode(GL_BACK, static_cast<GLenum>(polygonMode_[1]));
        glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
        blend_.restore(separateBlend_);
        if (sampler_ != 0) glBindSampler(0, static_cast<GLuint>(sampler_));
        if (combine_) combine_->restore();
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureEnvMode_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        restoreArrays();
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
        if (clientActiveTexture_ != GL_TEXTURE0)
            glClientActiveTexture(static_cast<GLenum>(clientActiveTexture_));
        if (activeTexture_ != GL_TEXTURE0) glActiveTexture(static_cast<GLenum>(activeTexture_));
        if (vertexArray_ != 0) glBindVertexArray(static_cast<GLuint>(vertexArray_));
        // A program the host deleted while it was in use went when the frame unbound it.
        if (program_ != 0 && glIsProgram(static_cast<GLuint>(program_)))
            glUseProgram(static_cast<GLuint>(program_));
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
    // Blended shapes: untextured, blended as glyphs are.
    void forShapes() {
        if (mode_ == Mode::Shapes) return;
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        blendOver(separateBlend_);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        mode_ = Mode::Shapes;
    }
    void forGlyphs() {
        if (mode_ == Mode::Glyphs) return;
        enterGlyphs(GL_MODULATE);
        mode_ = Mode::Glyphs;
    }
    // Glyphs over pages with their outlines: the colour goes from the text's where the page's
    // luminance (the glyph's share) is 1 to the outline's grey, the env colour, where it is 0;
    // the alpha is the vertex's times the page's.
    void forPairedGlyphs(float grey) {
        if (mode_ != Mode::PairedGlyphs) {
            if (!combine_) {
                combine_.emplace();
                SavedCombine::setForPairs();
            }
            enterGlyphs(GL_COMBINE);
            mode_ = Mode::PairedGlyphs;
        }
        if (grey == outlineGrey_) return;
        const GLfloat colour[4] = {grey, grey, grey, 1.0f};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
        outlineGrey_ = grey;
    }
private:
    enum class Mode { Lines, Glyphs, PairedGlyphs, Shapes };

    void enterGlyphs(GLint envMode) {
        if (mode_ != Mode::Glyphs && mode_ != Mode::PairedGlyphs) {
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_BLEND);
            blendOver(separateBlend_);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    }
    // On vertex array 0. Generic array 0 replaces glVertexPointer in a compatibility context,
    // and drivers may alias others to the colour and texture coordinates: every enabled one is
    // off for the frame (Qt Quick leaves 0, 1 and 7 enabled).
    void saveArrays() {
        vertices_.emplace(kVertexArray);
        colors_.emplace(kColorArray);
        texCoords_.emplace(kTexCoordArray);
        if (!traits_.hasPrograms()) return;
        GLint count = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
        if (count > 32) count = 32;
        for (GLuint i = 0; i < static_cast<GLuint>(count); ++i) {
            GLint on = GL_FALSE;
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
            if (on == GL_FALSE) continue;
            genericArrays_ |= 1u << i;
            glDisableVertexAttribArray(i);
        }
    }
    void restoreArrays() {
        for (GLuint i = 0; i < 32; ++i)
            if ((genericArrays_ & (1u << i)) != 0) glEnableVertexAttribArray(i);
        vertices_->restore();
        colors_->restore();
        texCoords_->restore();
    }
    // GL_TEXTURE_2D and GL_BLEND are off for lines; glyph runs turn them on. The texture
    // targets are those of unit 0.
    static constexpr GLenum kOff[] = {
        GL_TEXTURE_RECTANGLE, GL_TEXTURE_2D,       GL_BLEND,           GL_SCISSOR_TEST,
        GL_DEPTH_TEST,        GL_STENCIL_TEST,     GL_CULL_FACE,       GL_ALPHA_TEST,
        GL_LIGHTING,          GL_FOG,              GL_COLOR_LOGIC_OP,  GL_LINE_STIPPLE,
        GL_LINE_SMOOTH,       GL_POLYGON_STIPPLE,  GL_POLYGON_SMOOTH,  GL_TEXTURE_1D,
        GL_TEXTURE_3D,        GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S,   GL_TEXTURE_GEN_T,
        GL_TEXTURE_GEN_R,     GL_TEXTURE_GEN_Q,    GL_CLIP_PLANE0,     GL_CLIP_PLANE1,
        GL_CLIP_PLANE2,       GL_CLIP_PLANE3,      GL_CLIP_PLANE4,     GL_CLIP_PLANE5};
    static constexpr size_t kCapCount = sizeof kOff / sizeof kOff[0];

    const GlContextTraits& traits_;
    const bool separateBlend_;
    GLint program_ = 0;
    GLint vertexArray_ = 0;
    GLint arrayBuffer_ = 0;
    GLint activeTexture_ = GL_TEXTURE0;
    GLint clientActiveTexture_ = GL_TEXTURE0;
    GLint texture_ = 0;
    GLint textureEnvMode_ = GL_MODULATE;
    GLint sampler_ = 0;
    SavedBlend blend_;
    GLboolean colorMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint polygonMode_[2] = {GL_FILL, GL_FILL};
    GLboolean enabled_[kCapCount] = {};
    GLboolean srgb_ = GL_FALSE;
    uint32_t genericArrays_ = 0;  // bit i: generic array i was enabled
    std::optional<SavedClientArray> vertices_, colors_, texCoords_;
    Mode mode_ = Mode::Lines;
    std::optional<SavedCombine> combine_;  // saved the first time a frame draws paired glyphs
    float outlineGrey_ = -1.0f;             // the env colour's grey; none set yet
};

void drawLines(const CKXDrawList& list, const CKXDrawList::Run& run) {
    const CKXDrawList::LineVertex* vertices = list.lineVertices().data();
    glVertexPointer(2, GL_FLOAT, sizeof *vertices, &vertices->x);
    glColorPointer(3, GL_FLOAT, sizeof *vertices, &vertices->r);
    glLineWidth(run.lineWidth);
    glDrawArrays(GL_LINES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
}

// A run of blended lines or triangles, each vertex with its alpha.
void drawShapes(const CKXDrawList& list, const CKXDrawList::Run& run) {
    const CKXDrawList::ShapeVertex* vertices = list.shapeVertices().data();
    glVertexPointer(2, GL_FLOAT, sizeof *vertices, &vertices->x);
    glColorPointer(4, GL_FLOAT, sizeof *vertices, &vertices->r);
    const bool lines = run.kind == CKXDrawList::RunKind::BlendedLines;
    if (lines) glLineWidth(run.lineWidth);
    glDrawArrays(lines ? GL_LINES : GL_TRIANGLES, static_cast<GLint>(run.first),
                 static_cast<GLsizei>(run.count));
}

void pointAtGlyphs(const CKXDrawList::GlyphVertex* vertices) {
    glVertexPointer(2, GL_FLOAT, sizeof *vertices, &vertices->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof *vertices, &vertices->u);
    // With the alpha: plates carry theirs; glyphs give 1, as three components would.
    glColorPointer(4, GL_FLOAT, sizeof *vertices, &vertices->r);
}

// A quad whose outline grey changes nothing: a plate (the solid texel's share is the text's) or
// a blank glyph.
bool greyChangesNothing(const CKXDrawList::GlyphQuad& quad) {
    const bool solid = quad.u0 == CKXDrawList::kSolidU && quad.v0 == CKXDrawList::kSolidV &&
                       quad.u1 == CKXDrawList::kSolidU && quad.v1 == CKXDrawList::kSolidV;
    return solid || quad.x[0] == quad.x[2] || quad.y[0] == quad.y[2];
}

// A run over a page of glyphs with their outlines, in pieces of one outline grey.
void drawPairedGlyphs(const CKXDrawList& list, const CKXDrawList::Run& run, FrameState& state) {
    const std::vector<CKXDrawList::GlyphQuad>& quads = list.glyphQuads();
    const uint32_t end = run.first + run.count;
    uint32_t begin = run.first;
    float grey = -1.0f;
    for (uint32_t at = run.first; at < end; at += 4) {
        const CKXDrawList::GlyphQuad& quad = quads[at / 4];
        if (greyChangesNothing(quad) || quad.outlineGrey == grey) continue;
        if (grey >= 0.0f) {
            glDrawArrays(GL_QUADS, static_cast<GLint>(begin), static_cast<GLsizei>(at - begin));
            begin = at;
        }
        state.forPairedGlyphs(quad.outlineGrey);
        grey = quad.outlineGrey;
    }
    if (grey < 0.0f) state.forPairedGlyphs(0.0f);
    glDrawArrays(GL_QUADS, static_cast<GLint>(begin), static_cast<GLsizei>(end - begin));
}

void drawGlyphs(const CKXDrawList& list, const CKXDrawList::Run& run,
                const CKXDrawList::GlyphVertex* vertices, FrameState& state,
                const CKXContextTextures& textures) {
    pointAtGlyphs(vertices);
    const uint32_t page = list.pageOf(run);
    glBindTexture(GL_TEXTURE_2D, textures.textureFor(page));
    if (textures.holdsOutlines(page)) {
        drawPairedGlyphs(list, run, state);
        return;
    }
    state.forGlyphs();
    glDrawArrays(GL_QUADS, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
}

void FixedFunctionBackend::submit(const CKXDrawList& list, CKXContextResources& context,
                                  const DrawArea& area) {
    if (list.empty() && !list.hasFinalColor()) return;
    if (!list.empty()) {
        FrameState state(context.traits);
        const VideoRectState videoRect(area, true);
        context.textures.prepare(list);
        list.writeGlyphVertices(&glyphVertices_);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (const CKXDrawList::Run& run : list.runs()) {
            switch (run.kind) {
                case CKXDrawList::RunKind::Lines:
                    state.forLines();
                    drawLines(list, run);
                    break;
                case CKXDrawList::RunKind::Glyphs:
                    drawGlyphs(list, run, glyphVertices_.data(), state, context.textures);
                    break;
                case CKXDrawList::RunKind::BlendedLines:
                case CKXDrawList::RunKind::Triangles:
                    state.forShapes();
                    drawShapes(list, run);
                    break;
            }
        }
    }
    clearForNextFrame(glyphVertices_, glyphVertices_.size());
    // The colour array leaves the current colour undefined; the host gets the last one set.
    if (!list.hasFinalColor()) return;
    const __KX_COLOR last = list.finalColor();
    glColor3f(last.r, last.g, last.b);
}

}  // namespace

std::unique_ptr<IDrawBackend> makeFixedFunctionBackend() {
    return std::make_unique<FixedFunctionBackend>();
}

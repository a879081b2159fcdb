// The frame in one pass: OpenGL state set once at its start and restored once at its end, one
// glDrawArrays per run. What reaches OpenGL is what drawing each primitive on its own gave:
// the same vertices, colours and order, the glyphs' texturing and blending set as FTGL's texture
// fonts set them, and the current colour and line width left as the last primitive set them.
#include "gl/blend_state.h"
#include "gl/context_resources.h"
#include "gl/draw_backend.h"
#include "gl/video_rect_state.h"
#include "drawlist/reusable_storage.h"
#include "drawlist/run_batches.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

class FrameState;

class FixedFunctionBackend : public IDrawBackend {
public:
    void submit(const CKXDrawList& list, CKXContextResources& context,
                const DrawArea& area) override;

private:
    void drawRuns(const CKXDrawList& list, FrameState& state, const CKXContextTextures& textures);
    void drawBatches(const CKXDrawList& list, FrameState& state,
                     const CKXContextTextures& textures);

    // The list's glyph quads as the client arrays take them, four vertices a quad; in batch
    // order when the frame is drawn in batches, as are the line vertices then.
    std::vector<CKXDrawList::GlyphVertex> glyphVertices_;
    std::vector<CKXDrawList::LineVertex> lineVertices_;
    CKXRunBatches batches_;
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

void drawLines(const CKXDrawList::LineVertex* vertices, const CKXDrawList::Run& run) {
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
// a blank glyph. Read from its first and third corners, which hold the quad's page place.
bool greyChangesNothing(const CKXDrawList::GlyphVertex* quad) {
    const CKXDrawList::GlyphVertex &first = quad[0], &third = quad[2];
    const bool solid = first.u == CKXDrawList::kSolidU && first.v == CKXDrawList::kSolidV &&
                       third.u == CKXDrawList::kSolidU && third.v == CKXDrawList::kSolidV;
    return solid || first.x == third.x || first.y == third.y;
}

// A run over a page of glyphs with their outlines, in pieces of one outline grey.
void drawPairedGlyphs(const CKXDrawList::GlyphVertex* vertices, const CKXDrawList::Run& run,
                      FrameState& state) {
    const uint32_t end = run.first + run.count;
    uint32_t begin = run.first;
    float grey = -1.0f;
    for (uint32_t at = run.first; at < end; at += 4) {
        const CKXDrawList::GlyphVertex* quad = vertices + at;
        if (greyChangesNothing(quad) || quad->outlineGrey == grey) continue;
        if (grey >= 0.0f) {
            glDrawArrays(GL_QUADS, static_cast<GLint>(begin), static_cast<GLsizei>(at - begin));
            begin = at;
        }
        state.forPairedGlyphs(quad->outlineGrey);
        grey = quad->outlineGrey;
    }
    if (grey < 0.0f) state.forPairedGlyphs(0.0f);
    glDrawArrays(GL_QUADS, static_cast<GLint>(begin), static_cast<GLsizei>(end - begin));
}

// `run` indexes `vertices` and samples `page`.
void drawGlyphs(const CKXDrawList::Run& run, uint32_t page,
                const CKXDrawList::GlyphVertex* vertices, FrameState& state,
                const CKXContextTextures& textures) {
    pointAtGlyphs(vertices);
    glBindTexture(GL_TEXTURE_2D, textures.textureFor(page));
    if (textures.holdsOutlines(page)) {
        drawPairedGlyphs(vertices, run, state);
        return;
    }
    state.forGlyphs();
    glDrawArrays(GL_QUADS, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
}

// Every run in the list's order, each primitive where drawing it on its own put it.
void FixedFunctionBackend::drawRuns(const CKXDrawList& list, FrameState& state,
                                    const CKXContextTextures& textures) {
    list.writeGlyphVertices(&glyphVertices_);
    for (const CKXDrawList::Run& run : list.runs()) {
        switch (run.kind) {
            case CKXDrawList::RunKind::Lines:
                state.forLines();
                drawLines(list.lineVertices().data(), run);
                break;
            case CKXDrawList::RunKind::Glyphs:
                drawGlyphs(run, list.pageOf(run), glyphVertices_.data(), state, textures);
                break;
            case CKXDrawList::RunKind::BlendedLines:
            case CKXDrawList::RunKind::Triangles:
                state.forShapes();
                drawShapes(list, run);
                break;
        }
    }
}

// The runs gathered into batches (drawlist/run_batches.h): every pixel drawn by the same
// primitives in the same order, in fewer draws (112 of 225 in the bench's heavy frame with every
// label style); each draw costs llvmpipe a few microseconds of the caller's time whatever it
// holds. llvmpipe may round a blended pixel one step apart where a draw holds other primitives
// (61 pixels of the heavy frame with plates alone).
void FixedFunctionBackend::drawBatches(const CKXDrawList& list, FrameState& state,
                                       const CKXContextTextures& textures) {
    batches_.gather(list);
    const std::vector<CKXDrawList::Run>& runs = list.runs();
    const auto& lines = list.lineVertices();
    const auto& quads = list.glyphQuads();
    lineVertices_.clear();
    glyphVertices_.clear();
    for (const CKXRunBatches::Batch& batch : batches_.batches()) {
        const bool glyphs = batch.kind == CKXDrawList::RunKind::Glyphs;
        CKXDrawList::Run drawn{batch.kind, batch.lineWidth, batch.page,
                               static_cast<uint32_t>(glyphs ? glyphVertices_.size()
                                                            : lineVertices_.size()),
                               batch.vertices};
        if (batch.kind != CKXDrawList::RunKind::Lines && !glyphs) {
            state.forShapes();
            drawShapes(list, runs[batch.firstRun]);  // never batched with another
            continue;
        }
        for (uint32_t r = batch.firstRun; r != CKXRunBatches::kNone; r = batches_.next(r)) {
            const CKXDrawList::Run& run = runs[r];
            if (!glyphs) {
                lineVertices_.insert(lineVertices_.end(), lines.begin() + run.first,
                                     lines.begin() + run.first + run.count);
                continue;
            }
            for (uint32_t q = run.first / 4; q < (run.first + run.count) / 4; ++q)
                for (int k = 0; k < 4; ++k) glyphVertices_.push_back(quads[q].corner(k));
        }
        if (glyphs) {
            drawGlyphs(drawn, batch.page, glyphVertices_.data(), state, textures);
        } else {
            state.forLines();
            drawLines(lineVertices_.data(), drawn);
        }
    }
}

// Batches move primitives that share no pixel past one another, judged in the list's units: only
// where the host's projection maps the frame upright, a unit to at least a pixel each way.
bool unitsAreWholePixels() {
    GLfloat projection[16], modelview[16];
    GLint viewport[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Column-major: m[column * 4 + row]. Rows x, y and w of projection x modelview, over x and y.
    const auto at = [&](int row, int column) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelview[column * 4 + k];
        return sum;
    };
    const float w = at(3, 3);
    if (at(0, 1) != 0 || at(1, 0) != 0 || at(3, 0) != 0 || at(3, 1) != 0 || w == 0) return false;
    const float xPixels = std::fabs(at(0, 0) / w) * static_cast<float>(viewport[2]) / 2;
    const float yPixels = std::fabs(at(1, 1) / w) * static_cast<float>(viewport[3]) / 2;
    return xPixels >= 1.0f && yPixels >= 1.0f;
}

// Frames with label plates or outlines are drawn in batches; any other frame gives OpenGL every
// primitive in the order of drawing each on its own, as hosts that capture it see it.
bool drawsInBatches(const CKXDrawList& list, const CKXContextTextures& textures) {
    bool styled = list.glyphCount() != list.glyphQuads().size();  // plates
    for (const CKXDrawList::Run& run : list.runs()) {
        if (styled) break;
        styled = run.kind == CKXDrawList::RunKind::Glyphs &&
                 textures.holdsOutlines(list.pageOf(run));
    }
    return styled && unitsAreWholePixels();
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
        if (drawsInBatches(list, context.textures))
            drawBatches(list, state, context.textures);
        else
            drawRuns(list, state, context.textures);
    }
    clearForNextFrame(glyphVertices_, glyphVertices_.size());
    clearForNextFrame(lineVertices_, lineVertices_.size());
    // The colour array leaves the current colour undefined; the host gets the last one set.
    if (!list.hasFinalColor()) return;
    const __KX_COLOR last = list.finalColor();
    glColor3f(last.r, last.g, last.b);
}

}  // namespace

std::unique_ptr<IDrawBackend> makeFixedFunctionBackend() {
    return std::make_unique<FixedFunctionBackend>();
}

// Core profiles and OpenGL ES 3: the frame's lines widened into quads on the CPU, its glyph
// quads and its blended shapes, as triangles streamed through a buffer in chunks of bounded
// size, one glDrawArrays per run of a chunk. The host's state is saved at the frame's start and
// restored at its end, item by item, as these contexts have no attribute stack; nothing is left
// changed.
#include "gl/blend_state.h"
#include "gl/context_resources.h"
#include "gl/draw_backend.h"
#include "drawlist/line_quads.h"
#include "gl/video_rect_state.h"
#include "drawlist/reusable_storage.h"
#include "log/os_log.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

namespace {

struct Vertex {
    float x, y;
    float u, v;
    float r, g, b, a;
    float outlineGrey;
};

constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 1;
constexpr GLuint kColorAttribute = 2;
constexpr GLuint kOutlineGreyAttribute = 3;

// Maps the drawing area one unit to a pixel with the origin at the bottom left, as the host's
// glOrtho(0, width, 0, height, -1, 1) does for fixed function.
constexpr const char* kVertexBody = R"(
uniform vec2 uScale;
in vec2 aPosition;
in vec2 aTexCoord;
in vec4 aColor;
in float aOutlineGrey;
out vec2 vTexCoord;
out vec4 vColor;
out float vOutlineGrey;
void main() {
    vTexCoord = aTexCoord;
    vColor = aColor;
    vOutlineGrey = aOutlineGrey;
    gl_Position = vec4(aPosition * uScale - 1.0, 0.0, 1.0);
}
)";

// Glyph pages hold a glyph's coverage in their red channel and, in pages of two channels, its
// outline's in green (0 elsewhere): the glyph over its outline, as drawing the outline first and
// the glyph over it gives, in one quad. Without an outline the colour is the vertex's and the
// alpha its alpha times the coverage, exactly. Lines are opaque; plates and blended shapes carry
// their alpha.
constexpr const char* kFragmentBody = R"(
uniform sampler2D uPage;
uniform int uTextured;
in vec2 vTexCoord;
in vec4 vColor;
in float vOutlineGrey;
out vec4 fragColor;
void main() {
    if (uTextured == 0) {
        fragColor = vColor;
        return;
    }
    vec2 coverage = texture(uPage, vTexCoord).rg;
    float outline = coverage.g * (1.0 - coverage.r);
    float both = coverage.r + outline;
    float outlineShare = both > 0.0 ? outline / both : 0.0;
    vec3 colour = vColor.rgb + (vec3(vOutlineGrey) - vColor.rgb) * outlineShare;
    fragColor = vec4(colour, vColor.a * both);
}
)";

GLuint compile(GLenum stage, const char* header, const char* body) {
    const GLuint shader = glCreateShader(stage);
    if (shader == 0) return 0;
    const char* sources[] = {header, body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    OS_OutputLine(LogLevel::Warning, LogAudience::Established,
                  "Info | overlay shader did not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

GLuint link(bool es) {
    const char* vertexHeader = es ? "#version 300 es\n" : "#version 150\n";
    // ES fragment shaders have no default float precision; glyph coordinates need highp.
    const char* fragmentHeader = es ? "#version 300 es\nprecision highp float;\n" : "#version 150\n";
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexHeader, kVertexBody);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentHeader, kFragmentBody);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) program = glCreateProgram();
    if (program != 0) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glBindAttribLocation(program, kPositionAttribute, "aPosition");
        glBindAttribLocation(program, kTexCoordAttribute, "aTexCoord");
        glBindAttribLocation(program, kColorAttribute, "aColor");
        glBindAttribLocation(program, kOutlineGreyAttribute, "aOutlineGrey");
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char log[512] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            OS_OutputLine(LogLevel::Warning, LogAudience::Established,
                          "Info | overlay program did not link: %s\n", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // Flagged for deletion; they go with the program.
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return program;
}

// Made once per context, inside the frame's saved state (it binds the buffer and the array).
bool ensureObjects(CKXProgramObjects& objects, const GlContextTraits& traits) {
    if (objects.failed) return false;
    if (objects.program != 0) return true;
    objects.program = link(traits.es);
    if (objects.program != 0) {
        glGenVertexArrays(1, &objects.vertexArray);
        glGenBuffers(1, &objects.buffer);
    }
    if (objects.program == 0 || objects.vertexArray == 0 || objects.buffer == 0) {
        if (objects.vertexArray != 0) glDeleteVertexArrays(1, &objects.vertexArray);
        if (objects.buffer != 0) glDeleteBuffers(1, &objects.buffer);
        if (objects.program != 0) glDeleteProgram(objects.program);
        objects = {};
        objects.failed = true;
        OS_OutputLine(LogLevel::Warning, LogAudience::Established,
                      "Info | OpenGL%s %d.%d: the overlay program cannot be made: nothing "
                      "drawn in this context.\n",
                      traits.es ? " ES" : "", traits.major, traits.minor);
        return false;
    }
    objects.scaleLocation = glGetUniformLocation(objects.program, "uScale");
    objects.texturedLocation = glGetUniformLocation(objects.program, "uTextured");
    objects.pageLocation = glGetUniformLocation(objects.program, "uPage");
    glBindVertexArray(objects.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, objects.buffer);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, u)));
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, r)));
    glVertexAttribPointer(kOutlineGreyAttribute, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, outlineGrey)));
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    glEnableVertexAttribArray(kOutlineGreyAttribute);
    return true;
}

// The host's state the frame touches, saved at its start and restored at its end.
class SavedState {
public:
    explicit SavedState(const GlContextTraits& traits) : traits_(traits) {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray_);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        if (traits_.hasSamplers()) glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
        for (size_t i = 0; i < capCount(); ++i) enabled_[i] = glIsEnabled(kCaps[i]);
        blend_.save(true);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        if (traits_.hasPolygonMode()) glGetIntegerv(GL_POLYGON_MODE, polygonMode_);
    }
    ~SavedState() {
        if (traits_.hasPolygonMode()) glPolygonMode(GL_FRONT_AND_BACK, polygonMode_[0]);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
        blend_.restore(true);
        for (size_t i = 0; i < capCount(); ++i) {
            if (enabled_[i])
                glEnable(kCaps[i]);
            else
                glDisable(kCaps[i]);
        }
        if (traits_.hasSamplers()) glBindSampler(0, static_cast<GLuint>(sampler_));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
        glBindVertexArray(static_cast<GLuint>(vertexArray_));
        // A program the host deleted while it was in use went when the frame replaced it.
        const GLuint program = static_cast<GLuint>(program_);
        glUseProgram(program != 0 && glIsProgram(program) ? program : 0);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    // What the frame itself needs, whatever the host had.
    void setForFrame(const DrawArea& area) {
        for (size_t i = 0; i < capCount(); ++i)
            if (enabled_[i]) glDisable(kCaps[i]);
        blendOver(true);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (traits_.hasSamplers() && sampler_ != 0) glBindSampler(0, 0);
        if (traits_.hasPolygonMode()) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        if (area.windowArea) glViewport(0, 0, area.width, area.height);
    }

private:
    // Off for the frame. GL_BLEND comes first: glyph runs turn it on. Desktop GL's own come
    // last: clip distances our shader does not write, and sRGB conversion.
    static constexpr GLenum kCaps[] = {
        GL_BLEND,          GL_SCISSOR_TEST,       GL_DEPTH_TEST,
        GL_STENCIL_TEST,   GL_CULL_FACE,          GL_RASTERIZER_DISCARD,
        GL_SAMPLE_ALPHA_TO_COVERAGE,              GL_CLIP_DISTANCE0,
        GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2,     GL_CLIP_DISTANCE3,
        GL_CLIP_DISTANCE4, GL_CLIP_DISTANCE5,     GL_FRAMEBUFFER_SRGB};
    static constexpr size_t kCapCount = sizeof kCaps / sizeof kCaps[0];
    static constexpr size_t kDesktopCaps = 7;
    size_t capCount() const { return traits_.es ? kCapCount - kDesktopCaps : kCapCount; }

    const GlContextTraits& traits_;
    GLint program_ = 0;
    GLint vertexArray_ = 0;
    GLint arrayBuffer_ = 0;
    GLint activeTexture_ = GL_TEXTURE0;
    GLint texture_ = 0;
    GLint sampler_ = 0;
    GLboolean enabled_[kCapCount] = {};
    SavedBlend blend_;
    GLboolean colorMask_[4] = {};
    GLint viewport_[4] = {};
    GLint polygonMode_[2] = {GL_FILL, GL_FILL};
};

// A frame streams through the buffer this many vertices at a time (1.5 MiB; the vector may
// hold up to twice that), in as many uploads and draws as it needs: the widened lines of a frame
// with a quarter of a million moving cells would take over 200 MiB at once. Six vertices make one
// line or quad, three a triangle.
constexpr size_t kChunkVertices = 6 * 8192;

class ProgrammableBackend : public IDrawBackend {
public:
    void submit(const CKXDrawList& list, CKXContextResources& context,
                const DrawArea& area) override;

private:
    // A range of `vertices_` drawn as one run of the list, or a chunk's share of one.
    struct Batch {
        CKXDrawList::RunKind kind;
        uint32_t page;
        GLint first;
        GLsizei count;
    };
    void stream(const CKXDrawList& list, CKXContextResources& context);
    void beginRun(const CKXDrawList::Run& run, uint32_t page);
    template <size_t N>
    void push(const Vertex (&vertices)[N], CKXContextResources& context);
    void streamLines(const CKXDrawList& list, const CKXDrawList::Run& run,
                     CKXContextResources& context);
    void streamBlendedLines(const CKXDrawList& list, const CKXDrawList::Run& run,
                            CKXContextResources& context);
    void streamTriangles(const CKXDrawList& list, const CKXDrawList::Run& run,
                         CKXContextResources& context);
    void streamGlyphs(const CKXDrawList& list, const CKXDrawList::Run& run,
                      CKXContextResources& context);
    void flush(CKXContextResources& context);

    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    const CKXDrawList::Run* run_ = nullptr;
    uint32_t runPage_ = CKXDrawList::kNoPage;
    bool runInChunk_ = false;
    size_t streamed_ = 0;  // vertices of the frame so far
    CKXDrawList::RunKind kind_ = CKXDrawList::RunKind::Lines;  // what the blend and uniform suit
};

uint32_t verticesOfOne(CKXDrawList::RunKind kind) {
    switch (kind) {
        case CKXDrawList::RunKind::Lines:
        case CKXDrawList::RunKind::BlendedLines:
            return 2;
        case CKXDrawList::RunKind::Triangles:
            return 3;
        case CKXDrawList::RunKind::Glyphs:
            break;
    }
    return 4;
}

bool textured(CKXDrawList::RunKind kind) { return kind == CKXDrawList::RunKind::Glyphs; }
bool blended(CKXDrawList::RunKind kind) { return kind != CKXDrawList::RunKind::Lines; }

// At least one whole primitive: a frame of none changes no state.
bool drawsAnything(const CKXDrawList& list) {
    for (const CKXDrawList::Run& run : list.runs())
        if (run.count >= verticesOfOne(run.kind)) return true;
    return false;
}

void ProgrammableBackend::beginRun(const CKXDrawList::Run& run, uint32_t page) {
    run_ = &run;
    runPage_ = page;
    runInChunk_ = false;
}

template <size_t N>
void ProgrammableBackend::push(const Vertex (&vertices)[N], CKXContextResources& context) {
    if (vertices_.size() + N > kChunkVertices) flush(context);
    if (!runInChunk_) {
        batches_.push_back({run_->kind, runPage_, static_cast<GLint>(vertices_.size()), 0});
        runInChunk_ = true;
    }
    vertices_.insert(vertices_.end(), vertices, vertices + N);
    batches_.back().count += static_cast<GLsizei>(N);
    streamed_ += N;
}

void ProgrammableBackend::flush(CKXContextResources& context) {
    runInChunk_ = false;
    if (vertices_.empty()) return;
    const CKXProgramObjects& objects = context.program;
    // A new store every upload: the driver need not wait for the draws of the last one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (const Batch& batch : batches_) {
        if (batch.kind != kind_) {
            // Only what the kinds differ in: between lines and glyphs, both.
            if (textured(batch.kind) != textured(kind_))
                glUniform1i(objects.texturedLocation, textured(batch.kind) ? 1 : 0);
            if (blended(batch.kind) != blended(kind_)) {
                if (blended(batch.kind))
                    glEnable(GL_BLEND);
                else
                    glDisable(GL_BLEND);
            }
            kind_ = batch.kind;
        }
        if (kind_ == CKXDrawList::RunKind::Glyphs)
            glBindTexture(GL_TEXTURE_2D, context.textures.textureFor(batch.page));
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    vertices_.clear();
    batches_.clear();
}

void ProgrammableBackend::streamLines(const CKXDrawList& list, const CKXDrawList::Run& run,
                                      CKXContextResources& context) {
    const auto& lines = list.lineVertices();
    for (uint32_t i = run.first; i + 1 < run.first + run.count; i += 2) {
        const CKXDrawList::LineVertex& a = lines[i];
        const CKXDrawList::LineVertex& b = lines[i + 1];
        const LineQuad q = lineQuad(a.x, a.y, b.x, b.y, run.lineWidth);
        // Each end keeps its own colour, as a GL line interpolates them.
        const Vertex corner[4] = {{q.x[0], q.y[0], 0, 0, a.r, a.g, a.b, 1, 0},
                                  {q.x[1], q.y[1], 0, 0, b.r, b.g, b.b, 1, 0},
                                  {q.x[2], q.y[2], 0, 0, b.r, b.g, b.b, 1, 0},
                                  {q.x[3], q.y[3], 0, 0, a.r, a.g, a.b, 1, 0}};
        push({corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]}, context);
    }
}

void ProgrammableBackend::streamBlendedLines(const CKXDrawList& list,
                                             const CKXDrawList::Run& run,
                                             CKXContextResources& context) {
    const auto& shapes = list.shapeVertices();
    for (uint32_t i = run.first; i + 1 < run.first + run.count; i += 2) {
        const CKXDrawList::ShapeVertex& a = shapes[i];
        const CKXDrawList::ShapeVertex& b = shapes[i + 1];
        const LineQuad q = lineQuad(a.x, a.y, b.x, b.y, run.lineWidth);
        const Vertex corner[4] = {{q.x[0], q.y[0], 0, 0, a.r, a.g, a.b, a.a, 0},
                                  {q.x[1], q.y[1], 0, 0, b.r, b.g, b.b, b.a, 0},
                                  {q.x[2], q.y[2], 0, 0, b.r, b.g, b.b, b.a, 0},
                                  {q.x[3], q.y[3], 0, 0, a.r, a.g, a.b, a.a, 0}};
        push({corner[0], corner[1], corner[2], corner[0], corner[2], corner[3]}, context);
    }
}

void ProgrammableBackend::streamTriangles(const CKXDrawList& list, const CKXDrawList::Run& run,
                                          CKXContextResources& context) {
    const auto& shapes = list.shapeVertices();
    const auto at = [&shapes](uint32_t k) -> Vertex {
        const CKXDrawList::ShapeVertex& s = shapes[k];
        return {s.x, s.y, 0, 0, s.r, s.g, s.b, s.a, 0};
    };
    for (uint32_t i = run.first; i + 2 < run.first + run.count; i += 3)
        push({at(i), at(i + 1), at(i + 2)}, context);
}

void ProgrammableBackend::streamGlyphs(const CKXDrawList& list, const CKXDrawList::Run& run,
                                       CKXContextResources& context) {
    const auto& glyphs = list.glyphQuads();
    for (uint32_t i = run.first; i + 3 < run.first + run.count; i += 4) {
        const CKXDrawList::GlyphQuad& quad = glyphs[i / 4];
        const auto at = [&quad](int k) -> Vertex {
            const CKXDrawList::GlyphVertex g = quad.corner(k);
            return {g.x, g.y, g.u, g.v, g.r, g.g, g.b, g.a, g.outlineGrey};
        };
        // Split as GL_QUADS is on llvmpipe: (0, 1, 3) and (1, 2, 3).
        push({at(0), at(1), at(3), at(1), at(2), at(3)}, context);
    }
}

void ProgrammableBackend::stream(const CKXDrawList& list, CKXContextResources& context) {
    for (const CKXDrawList::Run& run : list.runs()) {
        beginRun(run, list.pageOf(run));
        switch (run.kind) {
            case CKXDrawList::RunKind::Lines:
                streamLines(list, run, context);
                break;
            case CKXDrawList::RunKind::Glyphs:
                streamGlyphs(list, run, context);
                break;
            case CKXDrawList::RunKind::BlendedLines:
                streamBlendedLines(list, run, context);
                break;
            case CKXDrawList::RunKind::Triangles:
                streamTriangles(list, run, context);
                break;
        }
    }
    flush(context);
}

void ProgrammableBackend::submit(const CKXDrawList& list, CKXContextResources& context,
                                 const DrawArea& area) {
    if (list.empty() || area.width <= 0 || area.height <= 0 || !drawsAnything(list)) return;
    SavedState saved(context.traits);
    CKXProgramObjects& objects = context.program;
    if (!ensureObjects(objects, context.traits)) return;
    saved.setForFrame(area);
    const VideoRectState videoRect(area, false);
    context.textures.prepare(list);
    glUseProgram(objects.program);
    glUniform2f(objects.scaleLocation, 2.0f / static_cast<float>(area.width),
                2.0f / static_cast<float>(area.height));
    glUniform1i(objects.pageLocation, 0);
    glUniform1i(objects.texturedLocation, 0);
    glBindVertexArray(objects.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, objects.buffer);
    kind_ = CKXDrawList::RunKind::Lines;
    streamed_ = 0;
    stream(list, context);
    clearForNextFrame(vertices_, streamed_);
}

}  // namespace

std::unique_ptr<IDrawBackend> makeProgrammableBackend() {
    return std::make_unique<ProgrammableBackend>();
}

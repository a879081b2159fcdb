/*
 * Turns a recorded draw list into one array of coloured triangles and draws it with a GLSL 1.50
 * program. The constructor does the costly work once: it widens lines into quads, splits glyph
 * quads, stacks the glyph pages into one texture and builds the program and vertex array. The line
 * vertices come first in the array and the glyph vertices after them, so a single count marks
 * where one draw ends and the other begins. A problem on the way leaves a message in error_, and
 * draw() is meant for an object whose ok() is true. Construction, drawing and destruction need the
 * same GL context current.
 */
#include "core_list_floor.h"

#include "stacked_pages.h"

#include "drawlist/line_quads.h"
#include "gl/blend_state.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace {

// These numbers tie two places together: link() binds the shader's input names to them, and the
// constructor describes the vertex layout under the same numbers. A change here reaches both,
// whereas a literal in one of them would feed an input from the wrong field.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kTexCoordAttribute = 1;
constexpr GLuint kColorAttribute = 2;
constexpr GLuint kOutlineGreyAttribute = 3;

// The programmable backend's shaders, word for word.
constexpr const char* kVertexShader = R"(#version 150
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

// Red holds the glyph's coverage and green the outline's, and the outline counts just where the
// glyph leaves room. With red 0.25 and green 0.8, outline is 0.8 * 0.75 = 0.6, both is 0.85 and
// outlineShare about 0.71, so the colour lies 71% of the way to the grey and the alpha is 0.85 of
// the vertex's. The test on both avoids dividing zero by zero in empty texels.
constexpr const char* kFragmentShader = R"(#version 150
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

// Returns 0 when compilation fails, which GL never gives to a real shader, so link() can test the
// result without a separate flag. The failed shader is deleted here because the caller gets no
// name to delete.
GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    glDeleteShader(shader);
    return 0;
}

// Both stages are compiled before either result is tested, so one may exist without the other; the
// deletes at the end therefore check each name. The result is 0 if a stage or the link failed.
GLuint link() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attribute locations take effect at the next link, so these calls must stay before
        // glLinkProgram; after it, the linker's own choice of numbers would stand.
        glBindAttribLocation(program, kPositionAttribute, "aPosition");
        glBindAttribLocation(program, kTexCoordAttribute, "aTexCoord");
        glBindAttribLocation(program, kColorAttribute, "aColor");
        glBindAttribLocation(program, kOutlineGreyAttribute, "aOutlineGrey");
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader still attached to a program is just marked for deletion and goes with the program,
    // so this is right after a successful link as well as after a failed one.
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return program;
}

}  // namespace

// The checks run from cheap to costly, and each early return leaves the GL names not yet made at
// 0, which the destructor skips. An unsupported run does not stop the loop; the ok() test after
// the stacking ends construction.
CoreListFloor::CoreListFloor(const CKXDrawList& list, int width, int height)
    : width_(width), height_(height) {
    for (const CKXDrawList::Run& run : list.runs()) {
        if (run.kind == CKXDrawList::RunKind::BlendedLines ||
            run.kind == CKXDrawList::RunKind::Triangles)
            error_ = "blended shapes, which the floor does not draw";
        if (run.kind != CKXDrawList::RunKind::Lines) continue;
        // Widened as the backend widens them, each end in its own colour.
        const auto& lines = list.lineVertices();
        // Two vertices make a line, and the bound drops an unpaired last one: with first 10 and
        // count 5, i takes 10 and 12, and stops at 14 because 15 is not below 15.
        for (uint32_t i = run.first; i + 1 < run.first + run.count; i += 2) {
            const CKXDrawList::LineVertex& a = lines[i];
            const CKXDrawList::LineVertex& b = lines[i + 1];
            const LineQuad q = lineQuad(a.x, a.y, b.x, b.y, run.lineWidth);
            // Corners 0 and 3 belong to end a and corners 1 and 2 to end b, so the colour blends
            // along the line and not across it. The texture coordinates and the grey are zero
            // because the untextured branch of the shader ignores them.
            const Vertex corner[4] = {{q.x[0], q.y[0], 0, 0, a.r, a.g, a.b, 1, 0},
                                      {q.x[1], q.y[1], 0, 0, b.r, b.g, b.b, 1, 0},
                                      {q.x[2], q.y[2], 0, 0, b.r, b.g, b.b, 1, 0},
                                      {q.x[3], q.y[3], 0, 0, a.r, a.g, a.b, 1, 0}};
            // Two triangles share the diagonal from corner 0 to corner 2, so each line adds six
            // vertices.
            for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corner[k]);
        }
    }
    // Taken before any glyph vertex is appended; draw() uses it both as the count of the first
    // draw and as the start of the second.
    lineVertices_ = static_cast<int>(vertices_.size());
    std::vector<CKXDrawList::GlyphVertex> glyphs = list.glyphVertices();
    const StackedPages stack = stackGlyphPages(list, PagePairs::AsShadersRead, glyphs);
    if (!stack.error.empty()) error_ = stack.error;
    if (!ok()) return;
    // Split as the backend splits them: (0, 1, 3) and (1, 2, 3).
    for (size_t i = 0; i + 3 < glyphs.size(); i += 4)
        for (size_t k : {0, 1, 3, 1, 2, 3}) {
            // Four quad vertices become six here, since the core profile has no GL_QUADS: 8 glyph
            // vertices give 12.
            const CKXDrawList::GlyphVertex& g = glyphs[i + k];
            vertices_.push_back({g.x, g.y, g.u, g.v, g.r, g.g, g.b, g.a, g.outlineGrey});
        }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // An image taller than the limit would be refused by glTexImage2D with a GL error, leaving the
    // texture without texels, so it is caught before any GL object is made.
    if (stack.height > maxSize) {
        error_ = "the frame's glyph pages do not fit one texture";
        return;
    }
    program_ = link();
    if (program_ == 0) {
        error_ = "the backend's shaders did not build";
        return;
    }
    scaleLocation_ = glGetUniformLocation(program_, "uScale");
    texturedLocation_ = glGetUniformLocation(program_, "uTextured");
    pageLocation_ = glGetUniformLocation(program_, "uPage");
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &buffer_);
    // The vertex array records which buffer is bound at each glVertexAttribPointer call, so both
    // binds must come first. The buffer has no storage yet; draw() gives it some under the same
    // name, which keeps the recorded pointers good.
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, x)));
    glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, u)));
    glVertexAttribPointer(kColorAttribute, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, r)));
    glVertexAttribPointer(kOutlineGreyAttribute, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          at(offsetof(Vertex, outlineGrey)));
    for (GLuint a :
         {kPositionAttribute, kTexCoordAttribute, kColorAttribute, kOutlineGreyAttribute})
        glEnableVertexAttribArray(a);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The minifying filter has to be set: its default reads mipmaps, and with a single level the
    // texture would be incomplete and not sample its texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Rows are read without padding. Under the default alignment of 4, a one-channel row 5 texels
    // wide would be stepped over as 8 bytes and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With one channel, green samples as 0, so the shader's outline term vanishes and the same
    // program draws plain glyphs.
    const bool pair = stack.channels == 2;
    glTexImage2D(GL_TEXTURE_2D, 0, pair ? GL_RG8 : GL_R8, stack.width, stack.height, 0,
                 pair ? GL_RG : GL_RED, GL_UNSIGNED_BYTE, stack.texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

CoreListFloor::~CoreListFloor() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
    if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
    if (program_ != 0) glDeleteProgram(program_);
}

// Nothing saved or queried; the backend's blending; the vertices uploaded anew every draw, as
// the backend streams its own.
void CoreListFloor::draw() const {
    glViewport(0, 0, width_, height_);
    glUseProgram(program_);
    // Maps window pixels to clip space together with the shader's - 1.0: in a width of 1280, x = 0
    // goes to -1, 640 to 0 and 1280 to 1. Uniforms belong to the program in use, so glUseProgram
    // comes first.
    glUniform2f(scaleLocation_, 2.0f / static_cast<float>(width_),
                2.0f / static_cast<float>(height_));
    // The sampler holds a texture unit's number, not a texture name; 0 matches the GL_TEXTURE0
    // made active before the glyph draw.
    glUniform1i(pageLocation_, 0);
    glUniform1i(texturedLocation_, 0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    if (lineVertices_ > 0) glDrawArrays(GL_TRIANGLES, 0, lineVertices_);
    const GLsizei glyphVertices = static_cast<GLsizei>(vertices_.size()) - lineVertices_;
    if (glyphVertices > 0) {
        // The switch to the textured branch must fall between the two draws, since the uniform
        // holds for whatever is drawn next.
        glUniform1i(texturedLocation_, 1);
        glEnable(GL_BLEND);
        blendOver(true);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glDrawArrays(GL_TRIANGLES, lineVertices_, glyphVertices);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_BLEND);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

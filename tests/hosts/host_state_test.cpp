// The OpenGL-state contract, per backend: a host that leaves its own program, vertex array,
// generic attribute arrays, buffers, texture units, sampler, blending, tests, viewport, polygon
// mode, unpack settings and framebuffer bound or set gets the picture of a host in a clean state,
// and finds every one of those items as it was after the draw. Then the hosts that once broke
// it: a program deleted while in use, a full attribute stack, an opaque framebuffer's alpha.
#include "backend_host.h"
#include "host_scene.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

namespace {

// Draws the same overlay scene in a clean context and in one whose GL state has been disturbed,
// then compares pictures and state readings. The disturbance comes from a table whose rows pair a
// setter with a reader. Setters run in table order on names that makeHostObjects created
// beforehand, readings are taken once all setters have run, and the same readers run again after
// the draw. The later tests disturb one thing each in a fresh context. The GL helpers act on
// whichever context is current, so a Host must exist and be ok before they are called.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Compile status is not queried here. A shader that fails to compile makes the link fail, and
// hostProgram reports that.
GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// A program that paints everything magenta: bound, it would recolour the overlay.
GLuint hostProgram(Kind kind) {
    const char* vertex = kind == Kind::GlslEs300
                             ? "#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n"
                         : kind == Kind::FixedFunction
                             ? "#version 110\nvoid main() { gl_Position = ftransform(); }\n"
                             : "#version 150\nin vec4 p;\nvoid main() { gl_Position = p; }\n";
    const char* fragment =
        kind == Kind::GlslEs300 ? "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                                  "void main() { c = vec4(1.0, 0.0, 1.0, 1.0); }\n"
        : kind == Kind::FixedFunction
            ? "#version 110\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n"
            : "#version 150\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 1.0, 1.0); }\n";
    const GLuint program = glCreateProgram();
    const GLuint v = compile(GL_VERTEX_SHADER, vertex);
    const GLuint f = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE ? program : 0;
}

// Returns with the texture still bound to the target on the active unit, so callers must unbind it
// if the binding is not wanted.
GLuint hostTexture(GLenum target) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    const unsigned char white[4 * 4 * 4] = {255};
    glTexImage2D(target, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return texture;
}

// Binds the target only to allocate storage and then binds 0, replacing whatever was bound there.
// It therefore belongs before the table's setters, not among them.
GLuint hostBuffer(GLenum target, GLsizeiptr size) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, size, nullptr, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return buffer;
}

std::vector<GLint> integers(GLenum name, int count = 1) {
    // glGetIntegerv writes as many values as the name has, whatever the caller wants, so the
    // buffer has room for 16: GL_VIEWPORT writes 4 even if count is 1. Slots the driver does not
    // write stay -1, the same before and after the draw.
    std::vector<GLint> values(16, -1);
    glGetIntegerv(name, values.data());
    values.resize(count);
    return values;
}

std::vector<GLint> enabled(GLenum cap) { return {glIsEnabled(cap) ? 1 : 0}; }

// The texture bound to a target of a unit, read without leaving another unit active.
std::vector<GLint> bindingOfUnit(GLenum unit, GLenum binding) {
    // Texture and sampler bindings are answered for the active unit, hence the switch. The active
    // unit is itself checked state, so a reader that failed to put it back would spoil the other
    // rows.
    const GLint active = integers(GL_ACTIVE_TEXTURE)[0];
    glActiveTexture(unit);
    const std::vector<GLint> bound = integers(binding);
    glActiveTexture(static_cast<GLenum>(active));
    return bound;
}

std::vector<GLint> join(std::initializer_list<std::vector<GLint>> parts) {
    std::vector<GLint> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The setter and the reader both walk this list, so an index added here is enabled and checked at
// once. Indices must stay below 16, the smallest attribute count that GL 3 and ES 3 guarantee.
constexpr GLuint kHostGenericArrays[] = {0, 1, 7};

bool coreProfile();

// Readers get no Host argument, so they ask the context what it is. Desktop GL before 3.2 has no
// profiles and counts as compatibility here.
bool compatibilityProfile() { return epoxy_is_desktop_gl() && !coreProfile(); }

// glTexEnv and its queries act on the active unit, and an earlier table row leaves unit 3 active.
// Without this switch the texture environment rows would set and read the wrong unit.
void onUnit0(const std::function<void()>& work) {
    const GLint active = integers(GL_ACTIVE_TEXTURE)[0];
    glActiveTexture(GL_TEXTURE0);
    work();
    glActiveTexture(static_cast<GLenum>(active));
}

// The client texture unit, then enable, size, type, stride, buffer and pointer of the vertex,
// colour and unit 0 texture coordinate arrays of the vertex array bound.
std::vector<GLint> clientArraysBound() {
    // The first element is both part of the result and the saved unit that is restored at the end.
    // With enable, four integers and a pointer for each of three arrays, the result has 1 + 3 * 6
    // = 19 values.
    std::vector<GLint> state = integers(GL_CLIENT_ACTIVE_TEXTURE);
    // Texture coordinate array state is kept per client unit, so its enable, size and pointer are
    // read for unit 0 only while that unit is selected.
    glClientActiveTexture(GL_TEXTURE0);
    const GLenum arrays[3][6] = {
        {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
         GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_POINTER},
        {GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
         GL_COLOR_ARRAY_BUFFER_BINDING, GL_COLOR_ARRAY_POINTER},
        {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE,
         GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING,
         GL_TEXTURE_COORD_ARRAY_POINTER}};
    for (const auto& names : arrays) {
        state.push_back(glIsEnabled(names[0]) ? 1 : 0);
        // Names 1 to 4 are plain integer queries. The sixth is a pointer and has to go through
        // glGetPointerv.
        for (int i = 1; i < 5; ++i) state.push_back(integers(names[i])[0]);
        void* pointer = nullptr;
        glGetPointerv(names[5], &pointer);
        // With a buffer bound the pointer is a byte offset, such as 16 or 32 here, so it fits a
        // GLint and can be compared with the rest.
        state.push_back(static_cast<GLint>(reinterpret_cast<intptr_t>(pointer)));
    }
    glClientActiveTexture(static_cast<GLenum>(state[0]));
    return state;
}

void onHostsVertexArrayZero(const std::function<void()>& work);

std::vector<GLint> clientArrays() {
    std::vector<GLint> state;
    onHostsVertexArrayZero([&] { state = clientArraysBound(); });
    return state;
}

bool coreProfile() {
    // The profile mask can be queried only from GL 3.2, which epoxy reports as 32. Asking an older
    // context or an ES one would raise an error that the tests' glGetError checks would then pick
    // up.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 32) return false;
    return (integers(GL_CONTEXT_PROFILE_MASK)[0] & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
}

// Runs `work` with vertex array 0 bound where the context has one; in a core profile with the
// vertex array bound now.
void onHostsVertexArrayZero(const std::function<void()>& work) {
    // The binding is read before 0 replaces it and put back after the work, so readers built on
    // this leave the vertex array row's state alone.
    const GLint bound = integers(GL_VERTEX_ARRAY_BINDING)[0];
    const bool zero = !coreProfile();
    if (zero) glBindVertexArray(0);
    work();
    if (zero) glBindVertexArray(static_cast<GLuint>(bound));
}

// Enabled, buffer and size of each generic array the host enables, of the vertex array bound.
std::vector<GLint> genericArrays() {
    std::vector<GLint> state;
    for (GLuint index : kHostGenericArrays)
        for (GLenum name : {GL_VERTEX_ATTRIB_ARRAY_ENABLED, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING,
                            GL_VERTEX_ATTRIB_ARRAY_SIZE}) {
            GLint value = -1;
            glGetVertexAttribiv(index, name, &value);
            state.push_back(value);
        }
    return state;
}

std::vector<GLint> genericArraysOfVertexArrayZero() {
    std::vector<GLint> state;
    onHostsVertexArrayZero([&] { state = genericArrays(); });
    return state;
}

// The host's own objects, made in its context before the state is set, and whether it draws into
// a framebuffer of its own.
struct HostObjects {
    // Decides where the busy host's picture ends up: in the framebuffer below, or in the window
    // while that framebuffer is bound for reading only.
    bool drawFramebuffer = false;
    // Names stay 0 until made. The rectangle texture stays 0 on ES, where the row using it is
    // skipped.
    GLuint program = 0, vertexArray = 0, arrayBuffer = 0, elementBuffer = 0, unpackBuffer = 0;
    GLuint attributeBuffer = 0;
    GLuint unit0Texture = 0, unit3Texture = 0, rectangleTexture = 0, sampler = 0;
    // Created by the framebuffer row's setter, not by makeHostObjects. The test declares its
    // HostObjects after the Host, so this is destroyed while the context still exists.
    std::unique_ptr<HostFramebuffer> framebuffer;
};

struct StateItem {
    const char* name;
    bool desktopOnly;
    std::function<void(Kind, HostObjects&)> setBusy;
    std::function<std::vector<GLint>()> read;
};

const std::vector<StateItem>& stateItems() {
    static const std::vector<StateItem> items = {
        {"program", false,
         [](Kind, HostObjects& o) { glUseProgram(o.program); },
         [] { return integers(GL_CURRENT_PROGRAM); }},
        {"vertex array and its element buffer", false,
         [](Kind, HostObjects& o) {
             glBindVertexArray(o.vertexArray);
             glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.elementBuffer);
         },
         [] {
             return join({integers(GL_VERTEX_ARRAY_BINDING),
                          integers(GL_ELEMENT_ARRAY_BUFFER_BINDING)});
         }},
        // As Qt Quick leaves them: enabled on vertex array 0, where a compatibility context's
        // generic array 0 replaces glVertexPointer (all zeros here: every vertex at the origin).
        // Core profiles have no vertex array 0: there they are the host's vertex array's.
        {"generic arrays enabled on vertex array 0", false,
         [](Kind, HostObjects& o) {
             onHostsVertexArrayZero([&] {
                 const GLint bound = integers(GL_ARRAY_BUFFER_BINDING)[0];
                 glBindBuffer(GL_ARRAY_BUFFER, o.attributeBuffer);
                 for (GLuint index : kHostGenericArrays) {
                     glVertexAttribPointer(index, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
                     glEnableVertexAttribArray(index);
                 }
                 glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
             });
         },
         [] { return genericArraysOfVertexArrayZero(); }},
        {"array buffer", false,
         [](Kind, HostObjects& o) { glBindBuffer(GL_ARRAY_BUFFER, o.arrayBuffer); },
         [] { return integers(GL_ARRAY_BUFFER_BINDING); }},
        // Textures of the host's on units 0 and 3, unit 3 left active.
        {"active texture unit and 2D bindings", false,
         [](Kind, HostObjects& o) {
             glActiveTexture(GL_TEXTURE0);
             glBindTexture(GL_TEXTURE_2D, o.unit0Texture);
             glActiveTexture(GL_TEXTURE3);
             glBindTexture(GL_TEXTURE_2D, o.unit3Texture);
         },
         [] {
             return join({integers(GL_ACTIVE_TEXTURE),
                          bindingOfUnit(GL_TEXTURE0, GL_TEXTURE_BINDING_2D),
                          bindingOfUnit(GL_TEXTURE3, GL_TEXTURE_BINDING_2D)});
         }},
        {"rectangle binding", true,
         [](Kind, HostObjects& o) {
             const GLint active = integers(GL_ACTIVE_TEXTURE)[0];
             glActiveTexture(GL_TEXTURE0);
             glBindTexture(GL_TEXTURE_RECTANGLE, o.rectangleTexture);
             glActiveTexture(static_cast<GLenum>(active));
         },
         [] { return bindingOfUnit(GL_TEXTURE0, GL_TEXTURE_BINDING_RECTANGLE); }},
        // Nearest filtering would sharpen the glyphs.
        {"sampler of unit 0", false,
         [](Kind, HostObjects& o) { glBindSampler(0, o.sampler); },
         [] { return bindingOfUnit(GL_TEXTURE0, GL_SAMPLER_BINDING); }},
        {"blending", false,
         [](Kind, HostObjects&) {
             glEnable(GL_BLEND);
             glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ONE, GL_ZERO);
             glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
         },
         [] {
             return join({enabled(GL_BLEND), integers(GL_BLEND_SRC_RGB),
                          integers(GL_BLEND_DST_RGB), integers(GL_BLEND_SRC_ALPHA),
                          integers(GL_BLEND_DST_ALPHA), integers(GL_BLEND_EQUATION_RGB),
                          integers(GL_BLEND_EQUATION_ALPHA)});
         }},
        {"scissor", false,
         [](Kind, HostObjects&) {
             glEnable(GL_SCISSOR_TEST);
             glScissor(1, 2, 30, 40);
         },
         [] { return join({enabled(GL_SCISSOR_TEST), integers(GL_SCISSOR_BOX, 4)}); }},
        {"depth test", false,
         [](Kind, HostObjects&) {
             glEnable(GL_DEPTH_TEST);
             glDepthFunc(GL_NEVER);
         },
         [] { return join({enabled(GL_DEPTH_TEST), integers(GL_DEPTH_FUNC)}); }},
        {"stencil test", false,
         [](Kind, HostObjects&) {
             glEnable(GL_STENCIL_TEST);
             glStencilFunc(GL_NEVER, 1, 0xFF);
         },
         [] { return join({enabled(GL_STENCIL_TEST), integers(GL_STENCIL_FUNC)}); }},
        {"face culling", false,
         [](Kind, HostObjects&) {
             glEnable(GL_CULL_FACE);
             glCullFace(GL_FRONT_AND_BACK);
         },
         [] { return join({enabled(GL_CULL_FACE), integers(GL_CULL_FACE_MODE)}); }},
        // A clip plane that removes everything; core profiles clip by distances the overlay's
        // shader does not write.
        {"clip plane 0", true,
         [](Kind kind, HostObjects&) {
             if (kind == Kind::FixedFunction) {
                 const GLdouble everything[4] = {0, 0, 0, -1};
                 glClipPlane(GL_CLIP_PLANE0, everything);
             }
             glEnable(GL_CLIP_DISTANCE0);
         },
         [] { return enabled(GL_CLIP_DISTANCE0); }},
        {"colour mask", false,
         [](Kind, HostObjects&) { glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE); },
         [] {
             GLboolean mask[4] = {};
             glGetBooleanv(GL_COLOR_WRITEMASK, mask);
             return std::vector<GLint>{mask[0], mask[1], mask[2], mask[3]};
         }},
        // The drawing area where the host draws into a framebuffer, and part of the
        // fixed-function host's projection: only a core-profile host drawing into its window may
        // leave another.
        {"viewport", false,
         [](Kind kind, HostObjects& o) {
             if (kind == Kind::Glsl150 && !o.drawFramebuffer) glViewport(7, 9, 100, 80);
         },
         [] { return integers(GL_VIEWPORT, 4); }},
        {"polygon mode", true,
         [](Kind, HostObjects&) { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
         [] { return integers(GL_POLYGON_MODE, 2); }},
        // The glyph pages are first uploaded under these: the test's context is fresh.
        {"pixel unpack settings and buffer", false,
         [](Kind, HostObjects& o) {
             glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
             glPixelStorei(GL_UNPACK_ROW_LENGTH, 13);
             glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
             glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
             glBindBuffer(GL_PIXEL_UNPACK_BUFFER, o.unpackBuffer);
         },
         [] {
             return join({integers(GL_UNPACK_ALIGNMENT), integers(GL_UNPACK_ROW_LENGTH),
                          integers(GL_UNPACK_SKIP_ROWS), integers(GL_UNPACK_SKIP_PIXELS),
                          integers(GL_PIXEL_UNPACK_BUFFER_BINDING)});
         }},
        // One of the drawing area's size: the picture lands in it. Or bound for reading only,
        // with the window drawn into.
        {"framebuffer", false,
         [](Kind, HostObjects& o) {
             const std::vector<GLint> viewport = integers(GL_VIEWPORT, 4);
             o.framebuffer = std::make_unique<HostFramebuffer>(kWidth, kHeight);
             if (!o.drawFramebuffer) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
             glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
         },
         [] {
             return join({integers(GL_DRAW_FRAMEBUFFER_BINDING),
                          integers(GL_READ_FRAMEBUFFER_BINDING)});
         }},
        // Fixed function only: the host's texturing left on for unit 0.
        {"2D texturing enabled", true,
         [](Kind kind, HostObjects&) {
             if (kind != Kind::FixedFunction) return;
             const GLint active = integers(GL_ACTIVE_TEXTURE)[0];
             glActiveTexture(GL_TEXTURE0);
             glEnable(GL_TEXTURE_2D);
             glActiveTexture(static_cast<GLenum>(active));
         },
         [] { return std::vector<GLint>{}; }},
        {"sRGB conversion", true,
         [](Kind, HostObjects&) { glEnable(GL_FRAMEBUFFER_SRGB); },
         [] { return enabled(GL_FRAMEBUFFER_SRGB); }},
        // Fixed function only, as the rows below: GL_REPLACE would paint the glyph pages' red.
        {"texture environment of unit 0", true,
         [](Kind kind, HostObjects&) {
             if (kind != Kind::FixedFunction) return;
             onUnit0([] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE); });
         },
         [] {
             std::vector<GLint> mode;
             if (!compatibilityProfile()) return mode;
             onUnit0([&] {
                 mode.resize(1);
                 glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode.data());
             });
             return mode;
         }},
        // Pointers into the host's buffer, the texture coordinates' left disabled.
        {"client arrays of vertex array 0 and the client texture unit", true,
         [](Kind kind, HostObjects& o) {
             if (kind != Kind::FixedFunction) return;
             onHostsVertexArrayZero([&] {
                 const GLint bound = integers(GL_ARRAY_BUFFER_BINDING)[0];
                 glBindBuffer(GL_ARRAY_BUFFER, o.attributeBuffer);
                 glVertexPointer(3, GL_SHORT, 8, reinterpret_cast<const void*>(16));
                 glColorPointer(4, GL_UNSIGNED_BYTE, 12, reinterpret_cast<const void*>(4));
                 glClientActiveTexture(GL_TEXTURE0);
                 glTexCoordPointer(1, GL_DOUBLE, 24, reinterpret_cast<const void*>(32));
                 glEnableClientState(GL_VERTEX_ARRAY);
                 glEnableClientState(GL_COLOR_ARRAY);
                 glClientActiveTexture(GL_TEXTURE2);
                 glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound));
             });
         },
         [] { return compatibilityProfile() ? clientArrays() : std::vector<GLint>{}; }},
    };
    return items;
}

HostObjects makeHostObjects(Kind kind, bool drawFramebuffer) {
    HostObjects o;
    o.drawFramebuffer = drawFramebuffer;
    o.program = hostProgram(kind);
    glGenVertexArrays(1, &o.vertexArray);
    o.arrayBuffer = hostBuffer(GL_ARRAY_BUFFER, 64);
    o.attributeBuffer = hostBuffer(GL_ARRAY_BUFFER, 1 << 20);
    o.elementBuffer = hostBuffer(GL_ELEMENT_ARRAY_BUFFER, 64);
    o.unpackBuffer = hostBuffer(GL_PIXEL_UNPACK_BUFFER, 1 << 20);
    o.unit0Texture = hostTexture(GL_TEXTURE_2D);
    o.unit3Texture = hostTexture(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (kind != Kind::GlslEs300) {
        o.rectangleTexture = hostTexture(GL_TEXTURE_RECTANGLE);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }
    glGenSamplers(1, &o.sampler);
    glSamplerParameteri(o.sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(o.sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return o;
}

struct BackendCase {
    const char* name;
    Kind kind;
    bool drawFramebuffer;
    // Tests use this port and the next one, so that scenes do not share a port. That is why the
    // cases below go up by two: 58 draws the clean picture and 59 the busy one.
    int port;
};

// GoogleTest finds this overload by its name and signature and prints the case name in failure
// messages in place of the raw bytes of the struct.
void PrintTo(const BackendCase& c, std::ostream* out) { *out << c.name; }

class BusyHostState : public ::testing::TestWithParam<BackendCase> {};

TEST_P(BusyHostState, ChangesNothingDrawnAndComesBackAsItWas) {
    Picture clean;
    {
        BackendHost host(GetParam().kind, kWidth, kHeight);
        ASSERT_TRUE(host.ok());
        HostScene scene(GetParam().port);
        ASSERT_EQ(scene.draw(host.display(), host.window()), 0);
        clean = host.read();
    }
    ASSERT_GT(litCount(clean), 1000);

    BackendHost host(GetParam().kind, kWidth, kHeight);
    ASSERT_TRUE(host.ok());
    HostObjects objects = makeHostObjects(host.kind(), GetParam().drawFramebuffer);
    ASSERT_NE(objects.program, 0u);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<const StateItem*> items;
    for (const StateItem& item : stateItems())
        if (!item.desktopOnly || host.kind() != Kind::GlslEs300) items.push_back(&item);
    for (const StateItem* item : items) item->setBusy(host.kind(), objects);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<std::vector<GLint>> before;
    for (const StateItem* item : items) before.push_back(item->read());

    HostScene scene(GetParam().port + 1);
    EXPECT_EQ(scene.draw(host.display(), host.window()), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->read(), before[i]) << items[i]->name << " changed";

    if (!objects.drawFramebuffer) glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Drawn into the test's own framebuffer, or into the host's picture.
    const Picture busy =
        objects.drawFramebuffer ? readPicture(kWidth, kHeight, false) : host.read();
    savePicture(busy, std::string("busy_") + GetParam().name);
    // The same backend in a clean and in a busy context: only the framebuffer differs.
    const PictureDifference d = compare(busy, clean, 1);
    EXPECT_LE(d.differing, d.lit / 1000)
        << d.differing << " of " << d.lit << " lit pixels differ, by up to " << d.largest;
}

INSTANTIATE_TEST_SUITE_P(, BusyHostState,
                         ::testing::Values(
                             BackendCase{"fixed_function", Kind::FixedFunction, false, 58},
                             BackendCase{"fixed_function_framebuffer", Kind::FixedFunction, true,
                                         60},
                             BackendCase{"glsl150", Kind::Glsl150, false, 62},
                             BackendCase{"glsl150_framebuffer", Kind::Glsl150, true, 64},
                             BackendCase{"glsl_es300", Kind::GlslEs300, true, 66}),
                         [](const auto& info) { return std::string(info.param.name); });

// One host of each backend, clean but for the one thing a test sets.
class HostOfBackend : public ::testing::TestWithParam<BackendCase> {};

// Pending deletion, the program goes when the frame unbinds it: binding it again would raise
// GL_INVALID_VALUE.
TEST_P(HostOfBackend, ProgramDeletedWhileInUseIsNotBoundAgain) {
    BackendHost host(GetParam().kind, kWidth, kHeight);
    ASSERT_TRUE(host.ok());
    const GLuint program = hostProgram(host.kind());
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    glDeleteProgram(program);
    ASSERT_TRUE(glIsProgram(program));
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    HostScene scene(GetParam().port);
    EXPECT_EQ(scene.draw(host.display(), host.window()), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(glIsProgram(program));
    EXPECT_EQ(integers(GL_CURRENT_PROGRAM)[0], 0);
    EXPECT_GT(litCount(host.read()), 1000);
}

// Toolkits composite the window with its alpha: glyph edges and plates must not lower it.
TEST_P(HostOfBackend, OpaqueFramebufferStaysOpaque) {
    BackendHost host(GetParam().kind, kWidth, kHeight);
    ASSERT_TRUE(host.ok());
    std::unique_ptr<HostFramebuffer> withAlpha;
    if (host.kind() != Kind::GlslEs300)
        withAlpha = std::make_unique<HostFramebuffer>(kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    HostScene scene(GetParam().port + 1, KX_LABEL_PLATE);
    EXPECT_EQ(scene.draw(host.display(), host.window()), 0);

    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0, translucent = 0, lowest = 255;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0) ++lit;
        if (rgba[i + 3] != 255) ++translucent;
        lowest = std::min<int>(lowest, rgba[i + 3]);
    }
    EXPECT_GT(lit, 1000);
    EXPECT_EQ(translucent, 0) << "lowest alpha " << lowest;
}

INSTANTIATE_TEST_SUITE_P(, HostOfBackend,
                         ::testing::Values(BackendCase{"fixed_function", Kind::FixedFunction,
                                                       false, 70},
                                           BackendCase{"glsl150", Kind::Glsl150, false, 72},
                                           BackendCase{"glsl_es300", Kind::GlslEs300, true, 74}),
                         [](const auto& info) { return std::string(info.param.name); });

// A push onto a full attribute stack fails, and the pop after it would take the host's own
// level: here, one where the depth test and the normal array were still off.
TEST(FixedFunctionHost, FullAttributeStacksAreLeftAsTheyWere) {
    BackendHost host(Kind::FixedFunction, kWidth, kHeight);
    ASSERT_TRUE(host.ok());
    const GLint depth = integers(GL_MAX_ATTRIB_STACK_DEPTH)[0];
    const GLint clientDepth = integers(GL_MAX_CLIENT_ATTRIB_STACK_DEPTH)[0];
    glDisable(GL_DEPTH_TEST);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (GLint i = 0; i < depth; ++i) glPushAttrib(GL_ENABLE_BIT);
    for (GLint i = 0; i < clientDepth; ++i) glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnableClientState(GL_NORMAL_ARRAY);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    HostScene scene(76);
    EXPECT_EQ(scene.draw(host.display(), host.window()), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(integers(GL_ATTRIB_STACK_DEPTH)[0], depth);
    EXPECT_EQ(integers(GL_CLIENT_ATTRIB_STACK_DEPTH)[0], clientDepth);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    glDisableClientState(GL_NORMAL_ARRAY);
    EXPECT_GT(litCount(host.read()), 1000);
    for (GLint i = integers(GL_ATTRIB_STACK_DEPTH)[0]; i > 0; --i) glPopAttrib();
    for (GLint i = integers(GL_CLIENT_ATTRIB_STACK_DEPTH)[0]; i > 0; --i) glPopClientAttrib();
}


// Outlines mix each glyph over its own through unit 0's combiner: a host's combiner setting
// changes nothing drawn and comes back as it was.
TEST(FixedFunctionHost, CombinerComesBackAfterOutlines) {
    Picture clean;
    {
        BackendHost host(Kind::FixedFunction, kWidth, kHeight);
        ASSERT_TRUE(host.ok());
        HostScene scene(78, KX_LABEL_OUTLINE);
        ASSERT_EQ(scene.draw(host.display(), host.window()), 0);
        clean = host.read();
    }
    BackendHost host(Kind::FixedFunction, kWidth, kHeight);
    ASSERT_TRUE(host.ok());
    const GLfloat colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_SUBTRACT);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    const auto combiner = [] {
        std::vector<GLint> values(4);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &values[0]);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_SRC1_RGB, &values[1]);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_OPERAND2_RGB, &values[2]);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &values[3]);
        GLfloat scale = 0, env[4] = {};
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale);
        glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
        values.push_back(static_cast<GLint>(scale * 1000));
        for (GLfloat c : env) values.push_back(static_cast<GLint>(c * 1000));
        return values;
    };
    const std::vector<GLint> before = combiner();
    HostScene scene(80, KX_LABEL_OUTLINE);
    EXPECT_EQ(scene.draw(host.display(), host.window()), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(combiner(), before);
    const PictureDifference d = compare(host.read(), clean, 1);
    EXPECT_GT(d.lit, 1000);
    EXPECT_LE(d.differing, d.lit / 1000)
        << d.differing << " of " << d.lit << " lit pixels differ, by up to " << d.largest;
}

}  // namespace

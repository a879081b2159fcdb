// Fuzzes the real submission path and checks that it leaves the host's OpenGL state as it was.
// runGlSubmit takes the first byte for the host state and snapshots it, lets record() make up to
// kMaxCalls drawer calls from the following bytes, checks the list, submits it and compares a
// second snapshot with the first. The pens made on the way live in one vector shared by the
// record() calls. The macro must stand before the GL headers, which declare glGenBuffers and
// glBindBuffer only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include "harness.h"

#include "drawer/linux_drawer.h"
#include "frame_check_drawer.h"
#include "fuzz_reader.h"
#include "store_checks.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

// The one target that needs OpenGL: a small frame of lines, outlines and texts recorded by the
// drawer as the renderers would make it, then submitted into the window's context, with the
// host's texturing, blending, array buffer and client arrays set as the bytes say beforehand.
namespace {

constexpr int kMaxCalls = 12;
constexpr int32_t kMaxPoints = 8;

// Window pixels mostly inside the 320 x 240 fuzz window, some far outside it and beyond 32 bits.
const float kCoordinates[] = {0,   1,  5,   37,   100,  160,   239,  319,
                              320, -1, -50, 1000, 1e5f, -1e5f, 3e9f, -3e9f};
// The sizes renderers ask for, 0 and negative ones, and ones that make glyphs larger than a page
// of the atlas (the size is given for a window 1024 pixels wide).
const int32_t kFontSizes[] = {15, 20, 27, 54, 12, 0, -1, 1, 100, 300, 1000, 5440};
// "%s%n" would act as conversions if a text were ever used as a printf format, and the bytes 0xFF
// and 0xFE occur in no valid UTF-8.
const char* const kTexts[] = {"ID=1234",
                              "\xE5\xBC\xA0\xE4\xB8\x89",
                              "36.6\xE2\x84\x83",
                              "",
                              "%s%n",
                              "SCROE=0.500",
                              "\xFF\xFE",
                              " "};
const int32_t kLineTypes[] = {0, 1, 2, -1};

float coordinate(FuzzReader& in) { return in.pick(kCoordinates); }

// A braced list is evaluated left to right, so x is read before y.
__KXPOINT point(FuzzReader& in) { return {coordinate(in), coordinate(in)}; }

__KX_RECT rect(FuzzReader& in) {
    return {coordinate(in), coordinate(in), coordinate(in), coordinate(in)};
}

// A table's text, bytes as they come, or characters of the CJK range.
std::string text(FuzzReader& in) {
    const uint8_t choice = in.byte();
    // Three quarters of the choices take a table text, an eighth raw bytes and an eighth encoded
    // characters.
    if (choice < 0xC0) return in.pick(kTexts);
    std::string bytes;
    const size_t length = in.byte() % 24;
    if (choice < 0xE0) {
        // A zero byte may land in the middle; the label is handed on through c_str(), so the
        // drawer sees the text end there.
        for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(in.byte()));
        return bytes;
    }
    // Each step adds one character of three bytes, so a length of 4 gives two characters and the
    // largest, 23, gives eight.
    for (size_t i = 0; i < length; i += 3) {
        // The code lies between 0x4E00 and 0x9FFF, where UTF-8 always takes three bytes. A u16 of
        // 0 gives 0x4E00, encoded as E4 B8 80.
        const uint32_t code = 0x4E00 + in.u16() % 0x5200;
        bytes.push_back(static_cast<char>(0xE0 | code >> 12));
        bytes.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return bytes;
}

__KX_COLOR colour(IBaseDrawer& drawer, FuzzReader& in) {
    return drawer.MakeColor(in.byte(), in.byte(), in.byte());
}

// Makes one drawer call from an operation byte and the bytes after it. pens holds the pens not yet
// destroyed; the last case adds to it and takes from it.
void record(CLinuxDrawer& drawer, FuzzReader& in, std::vector<__KX_PEN*>& pens) {
    switch (in.byte() % 6) {
        case 0: drawer.DrawLine(point(in), point(in)); break;
        case 1: {
            __KXPOINT points[kMaxPoints];
            // From 0 to kMaxPoints, so an empty polyline is drawn as well and the array is never
            // overrun.
            const int32_t count = in.byte() % (kMaxPoints + 1);
            for (int32_t i = 0; i < count; ++i) points[i] = point(in);
            drawer.DrawPolyLine(points, count);
            break;
        }
        case 2: drawer.DrawRectangle(rect(in), in.byte() % 5); break;
        case 3: {
            const __KX_RECT box = rect(in);
            drawer.DrawRectangleEx(box, static_cast<RECT_BOLDER_TYPE>(in.pick(kLineTypes)),
                                   in.byte() % 8);
            break;
        }
        case 4: {
            const std::string label = text(in);
            __KXPOINT outline[kMaxPoints];
            // From 2 to kMaxPoints: a byte of 6 gives 8 points and 7 gives 2 again.
            const int32_t count = 2 + in.byte() % (kMaxPoints - 1);
            for (int32_t i = 0; i < count; ++i) outline[i] = point(in);
            const __KX_COLOR ink = colour(drawer, in);
            drawer.DrawString(label.c_str(), outline, count, ink, in.pick(kFontSizes));
            break;
        }
        default: {
            // A renderer makes, selects and later destroys its pen.
            const bool destroy = in.byte() % 2 == 0;
            // The newest pen goes first, and it may still be the one last selected. With no pen
            // left, a request to destroy makes one instead.
            if (destroy && !pens.empty()) {
                drawer.DestroyDrawPen(pens.back());
                pens.pop_back();
                break;
            }
            __KX_PEN* pen = drawer.CreateDrawPen(0, in.byte() % 8, colour(drawer, in));
            drawer.SetDrawPen(pen);
            // A null pen is still selected above but not kept, so DestroyDrawPen is never called
            // with one from here.
            if (pen != nullptr) pens.push_back(pen);
            break;
        }
    }
}

void setEnabled(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// The host state the header says a draw restores.
struct HostState {
    GLboolean texture2D, blend, vertexArray, colorArray, texCoordArray;
    GLint arrayBuffer, unpackAlignment;

    static HostState read() {
        HostState state{};
        state.texture2D = glIsEnabled(GL_TEXTURE_2D);
        state.blend = glIsEnabled(GL_BLEND);
        state.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
        state.colorArray = glIsEnabled(GL_COLOR_ARRAY);
        state.texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBuffer);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &state.unpackAlignment);
        return state;
    }
    // A field added to the struct has to be added here and in read() too, or a change to it goes
    // unnoticed.
    bool operator==(const HostState& o) const {
        return texture2D == o.texture2D && blend == o.blend && vertexArray == o.vertexArray &&
               colorArray == o.colorArray && texCoordArray == o.texCoordArray &&
               arrayBuffer == o.arrayBuffer && unpackAlignment == o.unpackAlignment;
    }
};

// The name is generated on the first call, which needs a current context, and the same one is used
// for the rest of the process.
GLuint hostBuffer() {
    static GLuint buffer = [] {
        GLuint name = 0;
        glGenBuffers(1, &name);
        return name;
    }();
    return buffer;
}

// Every setting is written on or off, so nothing carries over from an earlier input. Bits of 0x24
// turn on the vertex array, bind the host buffer, turn the rest off and leave the alignment at 8.
void setHostState(FuzzReader& in) {
    const uint8_t bits = in.byte();
    setEnabled(GL_TEXTURE_2D, bits & 1);
    setEnabled(GL_BLEND, bits & 2);
    setEnabled(GL_VERTEX_ARRAY, bits & 4);
    setEnabled(GL_COLOR_ARRAY, bits & 8);
    setEnabled(GL_TEXTURE_COORD_ARRAY, bits & 16);
    // While a buffer is bound here, OpenGL takes vertex array pointers as offsets into it, so
    // drawing from client memory requires unbinding it first.
    glBindBuffer(GL_ARRAY_BUFFER, (bits & 32) != 0 ? hostBuffer() : 0);
    // With 8, OpenGL takes a 10-byte row of an upload to fill 16 bytes; with 4, it takes it to
    // fill 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, (bits & 64) != 0 ? 4 : 8);
}

}  // namespace

void runGlSubmit(const uint8_t* data, size_t size, DrawTarget target) {
    fuzzCheck(target.display != nullptr, "no window to submit into");
    FuzzReader in(data, size);
    setHostState(in);
    // Read after the state is set and before the drawer exists, so any difference later comes from
    // the frame.
    const HostState before = HostState::read();
    // Makes sure that an error found after the frame was raised by the frame.
    fuzzCheck(glGetError() == GL_NO_ERROR, "OpenGL error before the frame");

    CLinuxDrawer drawer;
    drawer.SetupDrawer(target.display, reinterpret_cast<void*>(target.window));
    std::vector<__KX_PEN*> pens;
    for (int call = 0; call < kMaxCalls && !in.empty(); ++call) record(drawer, in, pens);
    // The pens are gone before the list is checked and submitted, so the recorded lines must carry
    // their own colour and width.
    for (__KX_PEN* pen : pens) drawer.DestroyDrawPen(pen);
    // Comes before CleanDrawer, which submits the frame, so a malformed list is reported here
    // rather than as an OpenGL error or a crash in the driver.
    checkRecordedFrame(drawer.recorded());
    drawer.CleanDrawer();

    fuzzCheck(glGetError() == GL_NO_ERROR, "the frame raised an OpenGL error");
    fuzzCheck(HostState::read() == before, "the frame left host state changed");
    // Rectangle texturing is expected to be on after every frame, even one with no calls, so it is
    // tested here and is not part of HostState.
    fuzzCheck(glIsEnabled(GL_TEXTURE_RECTANGLE), "rectangle textures left off");
}

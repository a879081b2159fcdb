// The video rectangle on real contexts of both backends: a box over the whole analysis space lands
// on the rectangle's edges, clipping leaves nothing outside it and puts the host's scissor back,
// and a fixed-function host that sets no projection still sees the overlay.
#include "host_contexts.h"
#include "kestrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;
constexpr int kPort = 60;

// Starts inside out, with left and top at their largest and right and bottom at -1. The first lit
// pixel therefore sets all four edges, and a negative right means that no pixel was lit.
struct Span {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;  // lit pixels, inclusive
    bool empty() const { return right < 0; }
};

Span litSpan(const Picture& picture) {
    Span span;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Pixels are three bytes each with rows packed end to end: in a picture 480 wide, x 2
            // on row 1 starts at byte (480 + 2) * 3 = 1446.
            const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            // One non-zero channel is enough to count as lit, so the window must have been cleared
            // to pure black before the draw.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            span.left = std::min(span.left, x);
            span.right = std::max(span.right, x);
            span.top = std::min(span.top, y);
            span.bottom = std::max(span.bottom, y);
        }
    return span;
}

int setVideoRect(int port, int x, int y, int width, int height, uint32_t flags) {
    KX_VIDEO_RECT rect{sizeof(KX_VIDEO_RECT), flags, x, y, width, height};
    return KX_Ioctl(port, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect);
}

// One face whose box covers the whole analysis space, drawn as a full box with no labels.
void inputCornerBox(int port) {
    RV_KX_OBJECT_FACE face{};
    face.dwColor = 0x00FFFF;
    // With centre and half size both at half the space, the box runs from 0 to KX_ANALYSIS_SPACE
    // on both axes, and its outline marks where the space's edges land.
    face.nCenterX = face.nCenterY = KX_ANALYSIS_SPACE / 2;
    face.nHalfWidth = face.nHalfHeight = KX_ANALYSIS_SPACE / 2;
    face.byShowMask = 0x2;
    RV_KX_INTL_OBJECT object{};
    object.byClassID = INTL_CLASS_FACE;
    object.nObjectID = 1;
    // Frame 7 and timestamp 700 are the pair that RectPort::draw asks for; change them together,
    // in the labelled faces as well.
    object.nFrameNo = 7;
    object.nPTS = 700;
    object.pObject = &face;
    KX_InputCommonData(port, KX_DATATYPE_INTL, &object, sizeof object, 7);
}

// A port showing the corner box, and labelled faces inside it, under a rectangle.
class RectPort {
public:
    // Opens and feeds the port before the rectangle is set. A constructor cannot return the
    // ioctl's result, nor use the ASSERT macros, so the result is kept in status for the test to
    // check.
    RectPort(int x, int y, int width, int height, uint32_t flags, bool labels = false) {
        KX_Open(kPort);
        KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
        KX_SetShapeLineType(kPort, KX_DATATYPE_INTL, 0);
        inputCornerBox(kPort);
        if (labels) inputLabelledFaces();
        status = setVideoRect(kPort, x, y, width, height, flags);
    }
    // Every RectPort uses the same port number, so closing it here keeps one case's input and
    // rectangle from reaching the next.
    ~RectPort() { KX_Close(kPort); }
    // A copy would close the port a second time, under whichever RectPort was still using it.
    RectPort(const RectPort&) = delete;
    RectPort& operator=(const RectPort&) = delete;
    int draw(void* display, unsigned long window) const {
        return KX_Draw_PTS(kPort, display, window, 700, 7);
    }
    int status;

private:
    // Faces near every edge with every label and the name band: their columns reach past the box.
    static void inputLabelledFaces() {
        // Sized once and never grown: the objects below hold pointers into this vector, and a
        // reallocation would leave them dangling.
        std::vector<RV_KX_OBJECT_FACE> faces(4);
        // With a half size of 500, a centre of 600 gives a box from 100 to 1100, and 7600 gives
        // one from 7100 to 8100.
        const int16_t centres[4][2] = {{600, 600}, {7600, 600}, {600, 7600}, {7600, 7600}};
        std::vector<RV_KX_INTL_OBJECT> objects(4);
        for (int i = 0; i < 4; ++i) {
            RV_KX_OBJECT_FACE& f = faces[i];
            f = RV_KX_OBJECT_FACE{};
            f.dwColor = 0x40FF40;
            f.nCenterX = centres[i][0];
            f.nCenterY = centres[i][1];
            f.nHalfWidth = f.nHalfHeight = 500;
            f.byShowMask = 0xFF;
            f.byShowMaskEx = 0x1;
            f.nID = 12345;
            f.byConfidence = 90;
            std::snprintf(f.szName, sizeof f.szName, "Name %d", i);
            objects[i] = RV_KX_INTL_OBJECT{};
            objects[i].byClassID = INTL_CLASS_FACE;
            // Ids 10 to 13 stay clear of the corner box, which is object 1 of the same frame.
            objects[i].nObjectID = 10 + i;
            objects[i].nFrameNo = 7;
            objects[i].nPTS = 700;
            objects[i].pObject = &faces[i];
        }
        // The length is in bytes, not records: four times the size of one object.
        KX_InputCommonData(kPort, KX_DATATYPE_INTL, objects.data(),
                           static_cast<int>(objects.size() * sizeof objects[0]), 7);
    }
};

struct RectCase {
    const char* name;
    int x, y, width, height;
};

void PrintTo(const RectCase& c, std::ostream* out) { *out << c.name; }

// Pillarbox covers x 60 to 420 and leaves 60 columns free on either side; Letterbox covers y 45 to
// 225 and leaves 45 rows above and below. PartlyOutside starts at (-90, -50), and
// OutsideRightAndBottom ends at (601, 351), beyond the 480 by 270 window. Tests below pick entries
// 0 and 3 by index, so new rectangles belong at the end.
const RectCase kRects[] = {
    {"Pillarbox", 60, 0, 360, 270},
    {"Letterbox", 0, 45, 480, 180},
    {"Inside", 37, 21, 250, 140},
    {"OddSizes", 17, 9, 333, 187},
    {"PartlyOutside", -90, -50, 400, 250},
    {"OutsideRightAndBottom", 300, 150, 301, 201},
};

struct BackendCase {
    const char* name;
    HostProfile profile;
};

void PrintTo(const BackendCase& c, std::ostream* out) { *out << c.name; }

const BackendCase kBackends[] = {{"FixedFunction", HostProfile::Compatibility},
                                 {"Glsl150", HostProfile::Core33}};

// Carries everything the tests check out of drawOn, because the window and its context are gone
// once that returns. The statuses start at -1, so a run that stopped early does not read as a
// success.
struct Drawn {
    std::string error;
    Picture picture;
    int setStatus = -1;
    int drawStatus = -1;
    bool scissorOn = false;
    GLint scissorBox[4] = {};
};

// Draws the port into a window of the backend's kind over black, with the host's scissor box
// (enabled or not) set to something of its own.
Drawn drawOn(HostProfile profile, const RectCase& rect, uint32_t flags, bool labels,
             bool hostScissor) {
    Drawn drawn;
    // Declared before the port, so it is destroyed after it: the port closes while the host still
    // exists.
    GlxHost host(kWidth, kHeight, profile);
    if (!host.ok()) {
        drawn.error = host.error();
        return drawn;
    }
    if (profile == HostProfile::Compatibility) host.setFixedFunctionProjection();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Set only after the clear, since an enabled scissor test would confine glClear to this 5 by 6
    // box and leave the rest of the window undefined. The four distinct values make a swapped or
    // lost one show up.
    glScissor(3, 4, 5, 6);
    if (hostScissor) glEnable(GL_SCISSOR_TEST);
    RectPort port(rect.x, rect.y, rect.width, rect.height, flags, labels);
    drawn.setStatus = port.status;
    drawn.drawStatus = port.draw(host.display(), host.window());
    // The scissor state is read straight after the draw, before the glDisable below changes what
    // the library left behind.
    drawn.scissorOn = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, drawn.scissorBox);
    glDisable(GL_SCISSOR_TEST);
    drawn.picture = readPicture(kWidth, kHeight, true);
    return drawn;
}

// An edge of the rectangle lies within a pixel of the middle of its 3-pixel line; a line that
// lies beyond the window leaves the lit pixels at the window's edge.
void expectEdge(int lit, int edge, int limit, const char* what) {
    // For a right edge at 601 in a window 480 wide this gives 479, and for a left edge at -90 it
    // gives 0. Such an edge must match exactly, because the outline's sides at right angles to it
    // run on to the window's border.
    const int clamped = std::min(std::max(edge, 0), limit - 1);
    if (edge < 0 || edge >= limit)
        EXPECT_EQ(lit, clamped) << what;
    else
        EXPECT_NEAR(lit, edge, 2) << what;
}

class VideoRectCorners : public testing::TestWithParam<std::tuple<BackendCase, RectCase>> {};

TEST_P(VideoRectCorners, TheAnalysisSpacesCornersLandOnTheRectanglesCorners) {
    const BackendCase& backend = std::get<0>(GetParam());
    const RectCase& rect = std::get<1>(GetParam());
    // No clipping here: the outline is centred on the rectangle's edges, so about half its width
    // falls outside and has to stay visible.
    const Drawn drawn = drawOn(backend.profile, rect, 0, false, false);
    ASSERT_TRUE(drawn.error.empty()) << drawn.error;
    ASSERT_EQ(drawn.setStatus, 0);
    ASSERT_EQ(drawn.drawStatus, 0);
    const Span span = litSpan(drawn.picture);
    ASSERT_FALSE(span.empty());
    expectEdge(span.left, rect.x, kWidth, "left");
    expectEdge(span.right, rect.x + rect.width, kWidth, "right");
    expectEdge(span.top, rect.y, kHeight, "top");
    expectEdge(span.bottom, rect.y + rect.height, kHeight, "bottom");
}

TEST_P(VideoRectCorners, ClipLeavesNoPixelOutsideAndPutsTheHostsScissorBack) {
    const BackendCase& backend = std::get<0>(GetParam());
    const RectCase& rect = std::get<1>(GetParam());
    // Run with the host's scissor test off and then on, since the library has to restore either
    // state.
    for (bool hostScissor : {false, true}) {
        const Drawn drawn = drawOn(backend.profile, rect, KX_VIDEO_CLIP, true, hostScissor);
        ASSERT_TRUE(drawn.error.empty()) << drawn.error;
        const Span span = litSpan(drawn.picture);
        ASSERT_FALSE(span.empty());
        // Unlike the corner test, there is no tolerance. Pillarbox allows columns 60 to 419, as x
        // + width is already the first column outside. A negative x is raised to 0, the first
        // column a picture has.
        EXPECT_GE(span.left, std::max(rect.x, 0));
        EXPECT_LE(span.right, rect.x + rect.width - 1);
        EXPECT_GE(span.top, std::max(rect.y, 0));
        EXPECT_LE(span.bottom, rect.y + rect.height - 1);
        EXPECT_EQ(drawn.scissorOn, hostScissor);
        // The box is compared even when the host's test was off, because a host may enable it
        // later and rely on the values it set.
        EXPECT_EQ(std::vector<GLint>(drawn.scissorBox, drawn.scissorBox + 4),
                  (std::vector<GLint>{3, 4, 5, 6}));
    }
}

// Two backends times six rectangles make twelve instances, with names such as Glsl150_OddSizes.
INSTANTIATE_TEST_SUITE_P(Rects, VideoRectCorners,
                         testing::Combine(testing::ValuesIn(kBackends), testing::ValuesIn(kRects)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Labels of faces near the edges reach past the rectangle unless it clips: what CLIP is for.
TEST(VideoRectClip, WithoutItLabelsRunIntoTheBars) {
    const RectCase pillarbox = kRects[0];
    const Drawn drawn = drawOn(HostProfile::Compatibility, pillarbox, 0, true, false);
    ASSERT_TRUE(drawn.error.empty()) << drawn.error;
    const Span span = litSpan(drawn.picture);
    // The rectangle ends at 420 and its outline reaches only a pixel or so further. A lit column
    // beyond 422 must therefore come from a label.
    EXPECT_GT(span.right, pillarbox.x + pillarbox.width + 2);
}

struct HostMatrices {
    const char* name;
    GLfloat projection[16];
    GLenum matrixMode;
};

void PrintTo(const HostMatrices& c, std::ostream* out) { *out << c.name; }

// Matrices are column-major, as glLoadMatrixf takes them: the last one scales x by 0.5 and y by
// 0.25 and shifts x by 0.1. The texture mode is there to show that the mode itself is put back,
// not merely set to one the library uses.
const HostMatrices kHostMatrices[] = {
    {"Identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, GL_MODELVIEW},
    {"IdentityInTextureMode", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, GL_TEXTURE},
    {"HostsOwnScale", {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0.1f, 0, 0, 1}, GL_PROJECTION},
};

class OwnProjection : public testing::TestWithParam<HostMatrices> {};

TEST_P(OwnProjection, DrawsRightWhateverTheHostSetAndPutsItsMatricesBack) {
    const HostMatrices& host = GetParam();
    const RectCase rect = kRects[3];
    GlxHost window(kWidth, kHeight, HostProfile::Compatibility);
    ASSERT_TRUE(window.ok()) << window.error();
    glViewport(0, 0, kWidth, kHeight);
    // Shifts z by 0.5 so that it differs from the identity; a modelview left at identity after the
    // draw would fail the comparison.
    const GLfloat modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(host.projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview);
    // Must come after both loads, because each glLoadMatrixf goes to whichever matrix the mode
    // selects.
    glMatrixMode(host.matrixMode);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    {
        // The inner scope closes the port before the matrices are read, so the checks cover the
        // close as well as the draw.
        RectPort port(rect.x, rect.y, rect.width, rect.height, KX_VIDEO_OWN_PROJECTION);
        ASSERT_EQ(port.status, 0);
        ASSERT_EQ(port.draw(window.display(), window.window()), 0);
    }
    GLint mode = 0;
    GLfloat projection[16], modelviewAfter[16];
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewAfter);
    EXPECT_EQ(mode, static_cast<GLint>(host.matrixMode));
    // Exact equality is intended: the host's values have to come back as they were, not as a
    // recomputed approximation.
    EXPECT_EQ(std::vector<GLfloat>(projection, projection + 16),
              std::vector<GLfloat>(host.projection, host.projection + 16));
    EXPECT_EQ(std::vector<GLfloat>(modelviewAfter, modelviewAfter + 16),
              std::vector<GLfloat>(modelview, modelview + 16));
    const Span span = litSpan(readPicture(kWidth, kHeight, true));
    ASSERT_FALSE(span.empty());
    // The expected edges do not depend on the host's matrices. Had its scale of 0.5 and 0.25 been
    // applied, the box would have come out smaller and off these edges.
    expectEdge(span.left, rect.x, kWidth, "left");
    expectEdge(span.right, rect.x + rect.width, kWidth, "right");
    expectEdge(span.top, rect.y, kHeight, "top");
    expectEdge(span.bottom, rect.y + rect.height, kHeight, "bottom");
}

INSTANTIATE_TEST_SUITE_P(Hosts, OwnProjection, testing::ValuesIn(kHostMatrices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

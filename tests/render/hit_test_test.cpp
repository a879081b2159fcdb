// KX_IOCTL_HIT_TEST: which object's box holds a point of the last draw, of overlapping boxes the
// one drawn last, with and without a video rectangle; through the exported functions on real GL.
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 340;
constexpr int kWidth = 1024;  // 1/8 pixel per analysis unit across
constexpr int kHeight = 512;  // 1/16 down
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00;

// Sends one point through the exported call and hands back the whole record. The result code goes
// to `status` only when the caller passes one, so a caller that reads just the record sees no
// failed call.
KX_HIT_TEST hitTest(int x, int y, int* status = nullptr) {
    KX_HIT_TEST hit{};
    hit.size = sizeof hit;
    hit.x = x;
    hit.y = y;
    // The cases expect 0 or 1 here, so the 7 shows up as a mismatch if the call leaves the field
    // unwritten.
    hit.found = 7;
    const int result = KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, &hit, sizeof hit);
    if (status != nullptr) *status = result;
    return hit;
}

// Two faces whose boxes overlap, ids 1 (red) and 2 (green), and a body (id 9) apart.
void inputObjects() {
    std::vector<RV_KX_OBJECT_FACE> faces(2);
    faces[0] = RV_KX_OBJECT_FACE{};
    faces[0].dwColor = kRed;
    faces[0].nCenterX = 2048, faces[0].nCenterY = 2048;  // pixels 128..384, 64..192
    faces[0].nHalfWidth = 1024, faces[0].nHalfHeight = 1024;
    faces[0].byShowMask = 0x2;
    // Copying keeps the size and the mask, so the two faces differ only in colour and centre. The
    // boxes share pixels 256..384 by 128..192, which is where the overlap case at 300,150 lies.
    faces[1] = faces[0];
    faces[1].dwColor = kGreen;
    faces[1].nCenterX = 3072, faces[1].nCenterY = 3072;  // pixels 256..512, 128..256
    ASSERT_EQ(portscene::input(kPort, INTL_CLASS_FACE, faces), 0);
    std::vector<RV_KX_OBJECT_BODY> bodies(1);
    bodies[0] = RV_KX_OBJECT_BODY{};
    bodies[0].nCenterX = 7000, bodies[0].nCenterY = 7000;  // pixels 812..938, 405..469
    bodies[0].nHalfWidth = 500, bodies[0].nHalfHeight = 500;
    bodies[0].byShowMask = 0x2;
    ASSERT_EQ(portscene::input(kPort, INTL_CLASS_BODY, bodies, portscene::kFrame,
                               portscene::kPts, 9),
              0);
}

// The id of the face whose box's lines come last in the capture.
int32_t faceDrawnLast(const FeedbackCapture& capture) {
    // Stays 0 when no line has either face's colour; the test asserts on that before it uses the
    // id.
    int32_t last = 0;
    for (const FeedbackLine& line : capture.lines) {
        // The low byte of a colour is red, so kRed arrives as r near 1 and g near 0. Later lines
        // overwrite earlier ones, and lines of other colours change nothing.
        if (line.a.r > 0.9f && line.a.g < 0.1f) last = 1;
        if (line.a.g > 0.9f && line.a.r < 0.1f) last = 2;
    }
    return last;
}

struct HitCase {
    const char* name;
    int x, y;  // in the frame's own pixels, before the rectangle's offset
    uint32_t found;
    uint32_t classId;
    int32_t objectId;  // 0: the face drawn last
};


// The corner cases fix both edges as inclusive: x 128 hits the first face and 127 misses it, while
// 512,256 still hits the second. The -1 of the misses is never compared, because the test expects
// an id of 0 whenever nothing is found.
const HitCase kHits[] = {
    {"FirstFaceAlone", 150, 80, 1, INTL_CLASS_FACE, 1},
    {"SecondFaceAlone", 500, 250, 1, INTL_CLASS_FACE, 2},
    {"OverlapGoesToTheFaceDrawnLast", 300, 150, 1, INTL_CLASS_FACE, 0},
    {"TopLeftCornerIsInside", 128, 64, 1, INTL_CLASS_FACE, 1},
    {"BottomRightCornerIsInside", 512, 256, 1, INTL_CLASS_FACE, 2},
    {"JustOutside", 127, 64, 0, 0, -1},
    {"Body", 900, 450, 1, INTL_CLASS_BODY, 9},
    {"Nothing", 700, 40, 0, 0, -1},
    {"FarOutside", -5000, 100000, 0, 0, -1},
};

struct RectCase {
    const char* name;
    int areaWidth, areaHeight;
    KX_VIDEO_RECT rect;  // the frame's size stays kWidth x kHeight
};

void PrintTo(const RectCase& c, std::ostream* out) { *out << c.name; }

class HitTest : public testing::TestWithParam<RectCase> {};

// Draws once in feedback mode to learn which face really came last, then asks for each point of
// kHits. The expected answer for the overlap is thus read from the drawing and not assumed from
// the input order.
TEST_P(HitTest, FindsTheBoxThatHoldsThePointTheOneDrawnLastFirst) {
    const RectCase& c = GetParam();
    GlPort port(kPort, c.areaWidth, c.areaHeight, wholeObjectBoxes());
    SKIP_WITHOUT_GL_PORT(port);
    GlWindow& gl = port.gl();
    inputObjects();
    EXPECT_EQ(hitTest(300, 150).found, 0u) << "nothing before the first draw";
    KX_VIDEO_RECT rect = c.rect;
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
    const FeedbackCapture capture = portscene::drawInFeedback(gl, kPort, 3);
    const int32_t last = faceDrawnLast(capture);
    ASSERT_NE(last, 0);
    // A rectangle without a size brings no offset. With Pillarbox the point 150,80 is asked for as
    // 250,80; with PartlyOutside as 113,69.
    const int dx = rect.width > 0 ? rect.x : 0, dy = rect.height > 0 ? rect.y : 0;
    for (const HitCase& h : kHits) {
        int status = 1;
        const KX_HIT_TEST hit = hitTest(h.x + dx, h.y + dy, &status);
        EXPECT_EQ(status, 0) << h.name;
        // The point comes back as it was sent, with the rectangle's offset still in it.
        EXPECT_EQ(hit.x, h.x + dx) << h.name;
        EXPECT_EQ(hit.found, h.found) << h.name;
        EXPECT_EQ(hit.classId, h.classId) << h.name;
        if (h.found == 0) {
            EXPECT_EQ(hit.objectId, 0) << h.name;
            continue;
        }
        EXPECT_EQ(hit.objectId, h.objectId == 0 ? last : h.objectId) << h.name;
        // The returned box is in the same coordinates as the point asked for: with Pillarbox the
        // first face's 128..384 becomes 228..484.
        if (hit.objectId == 1 && hit.classId == INTL_CLASS_FACE) {
            EXPECT_EQ(hit.left, 128 + dx);
            EXPECT_EQ(hit.top, 64 + dy);
            EXPECT_EQ(hit.right, 384 + dx);
            EXPECT_EQ(hit.bottom, 192 + dy);
        }
    }
}

// Pillarbox leaves 100 pixels free on each side of the 1024. In PartlyOutside the body's point
// lands at 863,439, beyond the 800 x 400 area, and must still be found.
INSTANTIATE_TEST_SUITE_P(
    Areas, HitTest,
    testing::Values(RectCase{"WholeWindow", kWidth, kHeight, {sizeof(KX_VIDEO_RECT), 0, 0, 0, 0, 0}},
                    RectCase{"Pillarbox", 1224, 512,
                             {sizeof(KX_VIDEO_RECT), 0, 100, 0, kWidth, kHeight}},
                    RectCase{"PartlyOutside", 800, 400,
                             {sizeof(KX_VIDEO_RECT), KX_VIDEO_CLIP, -37, -11, kWidth, kHeight}}),
    [](const auto& info) { return std::string(info.param.name); });

// A null record, a length one byte short and a size field below the first version's each give -2;
// a closed port gives -1 even for a good record.
TEST(HitTestRecords, AreCheckedAsEveryRecordIs) {
    OpenPort port(kPort, nothingEnabled());
    ASSERT_TRUE(port.ok());
    KX_HIT_TEST hit{};
    hit.size = sizeof hit;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, nullptr, sizeof hit), -2);
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, &hit, sizeof hit - 1), -2);
    hit.size = KX_HIT_TEST_SIZE_V1 - 4;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, &hit, sizeof hit), -2);
    hit.size = sizeof hit;
    // Nothing has been drawn on this port, so the call succeeds and must replace the 5 with 0.
    hit.found = 5;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, &hit, sizeof hit), 0);
    EXPECT_EQ(hit.found, 0u);
    port.close();
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, &hit, sizeof hit), -1);
}

}  // namespace

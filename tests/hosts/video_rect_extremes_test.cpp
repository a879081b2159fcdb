// Video rectangles at the ends of the int32 range, clipping or not, into a window and into a host's
// framebuffer whose viewport sits at an offset: every one is valid, draws without a GL error and
// without overflow (the sanitizer pass halts on one), leaves nothing outside a clipping rectangle
// and puts the host's scissor and viewport back.
#include "host_scene.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Sizes the window, the framebuffer and the picture read back alike, so one pair of numbers bounds
// every pixel scan.
constexpr int kWidth = 320, kHeight = 240;
// The host's viewport in its framebuffer: the area, at an offset from the framebuffer's corner.
constexpr GLint kViewport[4] = {37, 21, 200, 150};

// The fields are int32_t, the type whose ends are being tried, and go into KX_VIDEO_RECT
// unchanged.
struct ExtremeRect {
    const char* name;
    int32_t x, y, width, height;
};

// Most far edges fit int32 only if the sum is never formed in it: INT_MAX - 1 plus a width of 100
// is 2147483746. FarUp does reach the area, since INT_MIN + 5 + INT_MAX is 4, which leaves its top
// four rows inside the rectangle.
const ExtremeRect kExtremeRects[] = {
    {"JustBeforeTheRightEnd", INT_MAX - 1, 0, 100, 100},
    {"RightEndWidest", INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
    {"LeftEnd", INT_MIN, INT_MIN, 1, 1},
    {"LeftEndWidest", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"CornerWidest", 0, 0, INT_MAX, INT_MAX},
    {"NegativeOffsetWidest", -1000, -1000, INT_MAX, 50},
    {"FarUp", 10, INT_MIN + 5, 100, INT_MAX},
};

struct Target {
    const char* name;
    HostProfile profile;
    bool framebuffer;
};

void PrintTo(const Target& c, std::ostream* out) { *out << c.name; }

const Target kTargets[] = {
    {"FixedFunctionWindow", HostProfile::Compatibility, false},
    {"FixedFunctionFramebuffer", HostProfile::Compatibility, true},
    {"Glsl150Window", HostProfile::Core33, false},
    {"Glsl150Framebuffer", HostProfile::Core33, true},
};

// The set without KX_VIDEO_CLIP gets the error and state checks only; the pixel check needs a
// clipping rectangle.
const uint32_t kFlagSets[] = {0, KX_VIDEO_CLIP, KX_VIDEO_CLIP | KX_VIDEO_OWN_PROJECTION};

// Holds the state a draw must hand back. The vectors compare by content, so a single changed
// number makes two snapshots unequal.
struct HostScissor {
    bool on = false;
    std::vector<GLint> box, viewport;
    bool operator==(const HostScissor& o) const {
        return on == o.on && box == o.box && viewport == o.viewport;
    }
};

// Lets a failed EXPECT_EQ print both snapshots as readable numbers.
std::ostream& operator<<(std::ostream& out, const HostScissor& s) {
    out << (s.on ? "on" : "off") << " box";
    for (GLint v : s.box) out << ' ' << v;
    out << " viewport";
    for (GLint v : s.viewport) out << ' ' << v;
    return out;
}

// Each vector is sized to four before the query, because glGetIntegerv writes four values through
// the bare pointer for either name.
HostScissor hostScissor() {
    HostScissor state;
    state.on = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    state.box.resize(4);
    state.viewport.resize(4);
    glGetIntegerv(GL_SCISSOR_BOX, state.box.data());
    glGetIntegerv(GL_VIEWPORT, state.viewport.data());
    return state;
}

// The area in the picture (rows from the top): the window, or the viewport in the framebuffer.
struct AreaInPicture {
    // 64 bits wide, so that adding a rectangle's offset and size to it cannot overflow in the test
    // itself.
    int64_t left, top;
};

// Scans for the first pixel that is not black and lies outside the rectangle, and reports it in
// where, which stays untouched when there is none. For CornerWidest in the framebuffer the columns
// run from 37 to 37 + 2147483647, which only int64_t can hold.
bool litOutside(const Picture& picture, const AreaInPicture& area, const ExtremeRect& rect,
                std::string* where) {
    const int64_t left = area.left + rect.x, top = area.top + rect.y;
    const int64_t right = left + rect.width, bottom = top + rect.height;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
            // Black is the clear colour, so a pixel with any other value was drawn.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
            if (x >= left && x < right && y >= top && y < bottom) continue;
            *where = std::to_string(x) + ", " + std::to_string(y);
            return true;
        }
    return false;
}

class VideoRectExtremes : public testing::TestWithParam<Target> {};

TEST_P(VideoRectExtremes, DrawWithoutOverflowAndPutTheHostsScissorAndViewportBack) {
    const Target& target = GetParam();
    GlxHost host(kWidth, kHeight, target.profile);
    ASSERT_TRUE(host.ok()) << host.error();
    HostScene scene(95);
    for (const ExtremeRect& rect : kExtremeRects) {
        for (uint32_t flags : kFlagSets) {
            SCOPED_TRACE(testing::Message() << rect.name << ", flags " << flags);
            KX_VIDEO_RECT set{sizeof set, flags, rect.x, rect.y, rect.width, rect.height};
            ASSERT_EQ(KX_Ioctl(95, KX_IOCTL_SET_VIDEO_RECT, &set, sizeof set), 0);
            // Made afresh on every pass; window targets then bind framebuffer 0, so that the
            // clear, the draw and the read-back use the window.
            HostFramebuffer framebuffer(kWidth, kHeight);
            if (!target.framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ASSERT_TRUE(framebuffer.complete());
            const GLint* viewport = kViewport;
            const GLint window[4] = {0, 0, kWidth, kHeight};
            if (!target.framebuffer) viewport = window;
            glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            // The matrix stack exists only in the compatibility profile; in a core context these
            // calls would raise GL errors. The projection maps one unit to one viewport pixel,
            // with the origin at the bottom left.
            if (target.profile == HostProfile::Compatibility) {
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
            }
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // An odd box with the test off is a state no draw would leave by chance. Off matters
            // for the next pass too, since glClear is cut to the box while the test is on.
            glScissor(3, 4, 5, 6);
            glDisable(GL_SCISSOR_TEST);
            // Empties the error flags, so that an error found after the draw came from the draw.
            while (glGetError() != GL_NO_ERROR) {
            }
            const HostScissor before = hostScissor();
            EXPECT_EQ(scene.draw(host.display(), host.window()), 0);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_EQ(hostScissor(), before);
            if ((flags & KX_VIDEO_CLIP) == 0) continue;
            const Picture picture = readPicture(kWidth, kHeight, !target.framebuffer);
            // GL counts rows from the bottom and the picture from the top: the framebuffer's
            // viewport starts at row 240 - 21 - 150 = 69, the window's at 0.
            const AreaInPicture area{viewport[0], kHeight - viewport[1] - viewport[3]};
            std::string where;
            EXPECT_FALSE(litOutside(picture, area, rect, &where)) << "lit at " << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, VideoRectExtremes, testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

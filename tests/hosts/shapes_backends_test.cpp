// A port's shapes on every backend, read back through the exported calls: each kind where the
// analysis space puts it for the whole window, a video rectangle and a clipped one; a zone's
// fill blended over the picture; nothing beyond a clipping rectangle.
#include "backend_host.h"
#include "kestrix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 300;
constexpr int kPort = 73;

// Where the 8192 by 8192 analysis space lands in the window. `clip` has no effect in a placement
// of zero width, since no rectangle is sent for it.
struct Placement {
    const char* name;
    int x, y, width, height;  // 0 x 0: no video rectangle
    bool clip;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Placement`. Without it a failing case would print the parameter as raw bytes.
void PrintTo(const Placement& p, std::ostream* out) { *out << p.name; }

const Placement kPlacements[] = {
    {"Window", 0, 0, 0, 0, false},
    {"VideoRect", 60, 30, 320, 200, false},
    {"ClippedRect", 60, 30, 320, 200, true},
};

struct Rgb {
    int r, g, b;
};

// Three bytes a pixel, rows without padding. There is no bounds check, so x and y must lie inside
// the picture.
Rgb at(const Picture& picture, int x, int y) {
    const unsigned char* p = &picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
    return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A pixel of the colour within `radius` of (x, y).
bool colourNear(const Picture& picture, int x, int y, Rgb colour, int radius, int tolerance = 2) {
    // Searches a square: radius 2 looks at 25 pixels. That absorbs the fractions the tests cut off
    // when they turn analysis units into pixels.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            // Pixels off the picture count as no match, so a probe wholly outside it returns
            // false.
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) continue;
            if (near(at(picture, px, py), colour, tolerance)) return true;
        }
    return false;
}

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kCyan{0, 255, 255};
// Green at alpha 128 over blue 255: green is 255 * 128 / 255 = 128, and blue keeps 255 * 127 / 255
// = 127.
constexpr Rgb kHalfGreenOverBlue{0, 128, 127};

// `color` holds red in its lowest byte: 0x0000FF is read back as red and 0xFFFF00 as cyan. `first`
// and `count` select a run of `kPoints`. Fill and radius stay zero until the caller sets them.
KX_SHAPE shapeOf(uint32_t id, uint16_t kind, uint32_t first, uint32_t count, uint32_t color,
                 uint16_t flags = 0) {
    KX_SHAPE shape{};
    shape.id = id;
    shape.kind = kind;
    shape.flags = flags;
    shape.color = color;
    shape.firstPoint = first;
    shape.pointCount = count;
    shape.lineWidth = 3;
    return shape;
}

// Analysis units of each shape's points.
const std::vector<KX_POINT_F> kPoints = {
    {1024, 1024}, {3072, 1024}, {3072, 3072}, {1024, 3072},  // 0: filled zone
    {4096, 1024}, {7168, 1024},                              // 4: line
    {4096, 2048}, {7168, 2048},                              // 6: arrow
    {2048, 5120},                                            // 8: circle, radius 1024
    {5120, 5120},                                            // 9: dot
    {-4096, 7168}, {12288, 7168},                            // 10: a line beyond the space
};

// Returns void because ASSERT_EQ leaves a function by a plain return.
void sendShapes() {
    std::vector<KX_SHAPE> shapes = {
        shapeOf(1, KX_SHAPE_ZONE, 0, 4, 0x0000FF, KX_SHAPE_FILL),
        shapeOf(2, KX_SHAPE_LINE, 4, 2, 0xFFFFFF),
        shapeOf(3, KX_SHAPE_ARROW, 6, 2, 0x00FFFF),
        shapeOf(4, KX_SHAPE_CIRCLE, 8, 1, 0xFF00FF),
        shapeOf(5, KX_SHAPE_DOTS, 9, 1, 0xFFFF00),
        shapeOf(6, KX_SHAPE_LINE, 10, 2, 0xFFFFFF),
    };
    // These indices follow the order of the list above: 0 is the zone, 3 the circle, 4 the dot.
    // Moving an entry means changing them too.
    shapes[0].fillColor = 0x00FF00;
    shapes[0].fillAlpha = 128;
    shapes[3].radius = 1024;
    shapes[4].lineWidth = 4;
    // The set only points at the two arrays, so `shapes` has to live until the call returns.
    KX_SHAPES set{sizeof set, sizeof(KX_SHAPE), static_cast<uint32_t>(shapes.size()),
                  static_cast<uint32_t>(kPoints.size()), shapes.data(), kPoints.data()};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_SHAPES, &set, sizeof set), 0);
}

class ShapesOnBackends : public testing::TestWithParam<std::tuple<Kind, Placement>> {
protected:
    void SetUp() override {
        host_ = std::make_unique<BackendHost>(std::get<0>(GetParam()), kWidth, kHeight);
        // A skip here keeps the test body from running, but TearDown still runs, with the port not
        // yet opened.
        if (!host_->skipReason().empty()) GTEST_SKIP() << host_->skipReason();
        ASSERT_TRUE(host_->ok()) << host_->error();
        ASSERT_EQ(KX_Open(kPort), 1);
    }
    void TearDown() override {
        // The port closes while the host still exists. Each case opens the same port number again,
        // so it can't be left open.
        KX_Close(kPort);
        host_.reset();
    }
    Picture draw() {
        // The blue clear is the background that the fill is blended over and that the untouched
        // pixels are compared with.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const int status = host_->draw(kPort, 100, 1);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return host_->read();
    }

private:
    std::unique_ptr<BackendHost> host_;
};

TEST_P(ShapesOnBackends, EachKindLiesWhereTheSpaceMapsItAndTheFillBlends) {
    const Placement& place = std::get<1>(GetParam());
    if (place.width > 0) {
        KX_VIDEO_RECT rect{sizeof rect, place.clip ? KX_VIDEO_CLIP : 0u, place.x, place.y,
                           place.width, place.height};
        ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
    }
    sendShapes();
    const Picture picture = draw();
    const int ox = place.x, oy = place.y;
    const int w = place.width > 0 ? place.width : kWidth, h = place.height > 0 ? place.height : kHeight;
    // The cast drops the fraction: for the whole window py(1024) is 37.5, cut to 37. With the
    // video rectangle px(2048) is 60 + 2048 * 320 / 8192 = 140.
    const auto px = [&](float x) { return ox + static_cast<int>(x * w / 8192.0f); };
    const auto py = [&](float y) { return oy + static_cast<int>(y * h / 8192.0f); };

    // The zone: its fill half over the blue, its outline red on each side.
    EXPECT_TRUE(near(at(picture, px(2048), py(2048)), kHalfGreenOverBlue, 3));
    EXPECT_TRUE(colourNear(picture, px(1024), py(2048), kRed, 2)) << "zone's left side";
    EXPECT_TRUE(colourNear(picture, px(3072), py(2048), kRed, 2)) << "zone's right side";
    EXPECT_TRUE(colourNear(picture, px(2048), py(1024), kRed, 2)) << "zone's top";
    EXPECT_TRUE(colourNear(picture, px(2048), py(3072), kRed, 2)) << "zone's bottom";
    // The line and the arrow with its head at its second point.
    EXPECT_TRUE(colourNear(picture, px(5632), py(1024), kWhite, 2)) << "line";
    EXPECT_TRUE(near(at(picture, px(5632), py(1024) + 6), kBlue, 0)) << "beside the line";
    EXPECT_TRUE(colourNear(picture, px(5632), py(2048), kYellow, 2)) << "arrow's shaft";
    // The probe is centred 6 pixels back from the tip and 4 above it, off the shaft, so that the
    // head is what it finds.
    EXPECT_TRUE(colourNear(picture, px(7168) - 6, py(2048) - 4, kYellow, 2)) << "arrow's head";
    // The circle's rim left and right of its centre, its inside untouched; the dot.
    EXPECT_TRUE(colourNear(picture, px(1024), py(5120), kMagenta, 2)) << "circle's left";
    // The radius is in analysis units and scales with the width: 1024 is 60 pixels in the window
    // and 40 in the rectangle.
    EXPECT_TRUE(colourNear(picture, px(3072), py(5120), kMagenta, 2)) << "circle's right";
    EXPECT_TRUE(near(at(picture, px(2048), py(5120)), kBlue, 0)) << "circle's inside";
    EXPECT_TRUE(near(at(picture, px(5120), py(5120)), kCyan, 2)) << "dot";
    // With a line width of 4 the dot must cover 3 pixels each way, corners included, and end
    // before 7.
    EXPECT_TRUE(near(at(picture, px(5120) + 3, py(5120) + 3), kCyan, 2)) << "dot's size";
    EXPECT_TRUE(near(at(picture, px(5120) - 3, py(5120) - 3), kCyan, 2)) << "dot's size";
    EXPECT_TRUE(near(at(picture, px(5120) + 7, py(5120)), kBlue, 0)) << "beside the dot";

    // The line beyond the space: into the bars unless the rectangle clips.
    const int row = py(7168);
    // Without a rectangle the space fills the picture, so there are no bars to probe: ox - 20
    // would lie off the picture.
    if (place.width == 0) return;
    // In the rectangle the line runs from x = -100 to 540, right across the picture. The probes at
    // 40 and 400 lie outside the rectangle's 60 to 380, so they are white only when it does not
    // clip.
    EXPECT_EQ(colourNear(picture, ox - 20, row, kWhite, 2), !place.clip);
    EXPECT_EQ(colourNear(picture, ox + w + 20, row, kWhite, 2), !place.clip);
    // The part inside must remain in both cases: clipping cuts the line and does not drop it.
    EXPECT_TRUE(colourNear(picture, ox + w / 2, row, kWhite, 2));
}

// Three backends by three placements give nine cases.
INSTANTIATE_TEST_SUITE_P(
    EveryBackend, ShapesOnBackends,
    testing::Combine(testing::Values(Kind::FixedFunction, Kind::Glsl150, Kind::GlslEs300),
                     testing::ValuesIn(kPlacements)),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and each must be
        // unique, which also binds the names in `kPlacements`.
        return std::string(kindName(std::get<0>(info.param))) + "_" +
               std::get<1>(info.param).name;
    });

}  // namespace

// Wide lines widened on the CPU, for contexts without wide lines: the quads as a table, and the
// pixels they light against those of a 3-pixel GL line on this GL (Mesa's llvmpipe in the suite).
#include "drawlist/line_quads.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

struct QuadCase {
    const char* name;
    float x1, y1, x2, y2;
    LineQuad expected;
};

void PrintTo(const QuadCase& c, std::ostream* out) { *out << c.name; }

class LineQuads : public ::testing::TestWithParam<QuadCase> {};

TEST_P(LineQuads, WidenAlongTheMinorAxis) {
    const QuadCase& c = GetParam();
    const LineQuad q = lineQuad(c.x1, c.y1, c.x2, c.y2, 3.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.x[i], c.expected.x[i]) << "corner " << i;
        EXPECT_FLOAT_EQ(q.y[i], c.expected.y[i]) << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , LineQuads,
    ::testing::Values(
        QuadCase{"right", 10, 20, 50, 20, {{10, 50, 50, 10}, {18.5f, 18.5f, 21.5f, 21.5f}}},
        QuadCase{"left", 50, 20, 10, 20, {{50, 10, 10, 50}, {18.5f, 18.5f, 21.5f, 21.5f}}},
        QuadCase{"up", 10, 20, 10, 60, {{11.5f, 11.5f, 8.5f, 8.5f}, {20, 60, 60, 20}}},
        QuadCase{"shallow", 0, 0, 40, 10, {{0, 40, 40, 0}, {-1.5f, 8.5f, 11.5f, 1.5f}}},
        QuadCase{"steep", 0, 0, 10, 40, {{1.5f, 11.5f, 8.5f, -1.5f}, {0, 40, 40, 0}}},
        // |dx| = |dy| counts as x-major, as llvmpipe decides.
        QuadCase{"diagonal", 0, 0, 20, -20, {{0, 20, 20, 0}, {-1.5f, -21.5f, -18.5f, 1.5f}}},
        QuadCase{"point", 5, 5, 5, 5, {{5, 5, 5, 5}, {3.5f, 3.5f, 6.5f, 6.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr int kSize = 256;

std::vector<bool> litAfter(GlWindow& gl, void (*draw)(float, float, float, float), float x1,
                           float y1, float x2, float y2) {
    gl.clear();
    glColor3f(1, 1, 1);
    draw(x1, y1, x2, y2);
    const std::vector<unsigned char> rgb = gl.readPixels();
    std::vector<bool> lit(rgb.size() / 3);
    for (size_t i = 0; i < lit.size(); ++i) lit[i] = rgb[i * 3] != 0;
    return lit;
}

void glLine(float x1, float y1, float x2, float y2) {
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void quadTriangles(float x1, float y1, float x2, float y2) {
    const LineQuad q = lineQuad(x1, y1, x2, y2, 3.0f);
    glBegin(GL_TRIANGLES);
    for (int k : {0, 1, 2, 0, 2, 3}) glVertex2f(q.x[k], q.y[k]);
    glEnd();
}

int differingPixels(GlWindow& gl, float x1, float y1, float x2, float y2) {
    const auto line = litAfter(gl, glLine, x1, y1, x2, y2);
    const auto quad = litAfter(gl, quadTriangles, x1, y1, x2, y2);
    int differing = 0;
    for (size_t i = 0; i < line.size(); ++i) differing += line[i] != quad[i];
    return differing;
}

// Whole-pixel ends, as the drawer gives every line: the same pixels as GL's own 3-pixel line,
// but for up to four at the ends of a line at 45 degrees.
TEST(LineQuadPixels, LightWhatAThreePixelGlLineLights) {
    GlWindow gl(kSize, kSize);
    ASSERT_TRUE(gl.ok()) << gl.error();
    uint32_t seed = 7;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>(20 + (seed >> 16) % range);
    };
    for (int i = 0; i < 400; ++i) {
        float x1 = next(200), y1 = next(200), x2 = next(200), y2 = next(200);
        if (i % 4 == 0) y2 = y1;  // box edges
        if (i % 4 == 1) x2 = x1;
        const bool diagonal = std::fabs(x2 - x1) == std::fabs(y2 - y1);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
        EXPECT_LE(differingPixels(gl, x1, y1, x2, y2), diagonal ? 4 : 0);
    }
    for (float d : {1.0f, 7.0f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << "diagonal " << d);
        EXPECT_LE(differingPixels(gl, 60, 60, 60 + d, 60 - d), 4);
        EXPECT_LE(differingPixels(gl, 60, 60, 60 - d, 60 + d), 4);
    }
}

}  // namespace

// The apart placement against the plain sweeps it replaces: every column of many random layouts
// gets the same offset, bit for bit.
#include "render/label_layout.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace {

LabelRect moved(const LabelRect& r, float dx, float dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Both limits are inclusive: a column may touch the window's top or bottom edge.
bool fits(float top, float height, float windowHeight) {
    return top >= 0 && top + height <= windowHeight;
}

// The plain placement: both sweeps over every placed column that shares the x range, sorted.
float plainApartTop(const LabelRect& column, const std::vector<LabelRect>& placed, bool keepInside,
                    float windowHeight) {
    // Strict comparisons: columns that merely touch side by side do not hinder each other.
    std::vector<LabelRect> near;
    for (const LabelRect& other : placed)
        if (column.left < other.right && other.left < column.right) near.push_back(other);
    const float height = column.bottom - column.top;
    // Strict as well, so a shared horizontal edge is no overlap.
    auto meets = [&](float top, const LabelRect& other) {
        return top < other.bottom && other.top < top + height;
    };
    // Sorting by top makes one downward pass enough: a column passed over lies above the current
    // place already, or starts below it, and then so do those after it. A column at 0..17 with
    // others at 10..27 and 30..47 goes to 28, then to 48.
    std::sort(near.begin(), near.end(), [](const LabelRect& a, const LabelRect& b) {
        return a.top < b.top || (a.top == b.top && a.bottom < b.bottom);
    });
    float down = column.top;
    for (const LabelRect& other : near)
        if (meets(down, other)) down = other.bottom + 1.0f;
    // The mirror image for the upward pass: the lowest bottom edge comes first, so moving up never
    // runs back into a column already passed.
    std::sort(near.begin(), near.end(), [](const LabelRect& a, const LabelRect& b) {
        return a.bottom > b.bottom || (a.bottom == b.bottom && a.top > b.top);
    });
    float up = column.top;
    for (const LabelRect& other : near)
        if (meets(up, other)) up = other.top - 1.0f - height;
    // Without keepInside both places count as fitting, and the shorter move alone decides.
    const bool downOk = !keepInside || fits(down, height, windowHeight);
    const bool upOk = !keepInside || fits(up, height, windowHeight);
    // Equal distances go down. If up does not fit either, the column stays at its own top, overlap
    // included.
    if (downOk && (!upOk || down - column.top <= column.top - up)) return down;
    if (upOk) return up;
    return column.top;
}

// The recipe for one random set of columns. The ranges may reach beyond the window on purpose, to
// test columns that start outside it.
struct Layout {
    const char* name;
    int count;
    int windowWidth, windowHeight;
    float xLow, xHigh, yLow, yHigh;  // where columns start
    float widthLow, widthHigh;
    int rowsHigh;     // columns are 1 to rowsHigh rows of 17 pixels
    float grid;       // edges rounded to this step; 0 keeps them fractional
};

std::ostream& operator<<(std::ostream& out, const Layout& l) { return out << l.name; }

std::vector<LabelRect> columnsOf(const Layout& l, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(l.xLow, l.xHigh), y(l.yLow, l.yHigh),
        width(l.widthLow, l.widthHigh), fraction(0, 1);
    std::uniform_int_distribution<int> rows(1, l.rowsHigh);
    // A grid of 16 turns 17 into 16 and 34 into 32, which yields many equal edges.
    auto snap = [&](float v) { return l.grid > 0 ? std::round(v / l.grid) * l.grid : v; };
    std::vector<LabelRect> columns;
    for (int i = 0; i < l.count; ++i) {
        const float left = snap(x(random)), top = snap(y(random));
        const float rowsTall = 17.0f * static_cast<float>(rows(random));
        // Without a grid the row height is scaled by a random fraction, so a column may be almost
        // flat.
        const float height = l.grid > 0 ? snap(rowsTall) : rowsTall * fraction(random);
        columns.push_back({left, top, left + snap(width(random)), top + height});
    }
    return columns;
}

class ApartPlacement : public testing::TestWithParam<Layout> {};

TEST_P(ApartPlacement, EveryOffsetIsThePlainSweepsOwn) {
    const Layout& l = GetParam();
    // Runs each seed with and without the window limit, because that limit changes which of the
    // two sweeps may win.
    for (const uint32_t keep : {0u, static_cast<uint32_t>(KX_LABEL_KEEP_INSIDE)}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (keep ? " inside" : ""));
            const std::vector<LabelRect> columns = columnsOf(l, seed);
            // insideOnly never gets the apart flag, so it supplies the offset from which the plain
            // sweeps start. The layout under test must do both steps in one call.
            LabelLayout layout, insideOnly;
            layout.beginFrame(KX_LABEL_APART | keep, l.windowWidth, l.windowHeight);
            insideOnly.beginFrame(keep, l.windowWidth, l.windowHeight);
            std::vector<LabelRect> placed;
            for (size_t i = 0; i < columns.size(); ++i) {
                const LabelRect& column = columns[i];
                // A negative shift: a column 60 wide gives -80.
                const float otherSide = -(column.right - column.left) - 20.0f;
                const float boxBottom = column.bottom + 40.0f;
                const LabelLayout::Offset inside = insideOnly.place(column, otherSide, boxBottom);
                const LabelRect in = moved(column, inside.dx, inside.dy);
                const float top = plainApartTop(in, placed, keep != 0, l.windowHeight);
                // Keep this grouping. Float addition is not associative, and (inside.dy + top) -
                // in.top could differ in the last bit, which the comparison below would report.
                const LabelLayout::Offset want{inside.dx, inside.dy + (top - in.top)};
                const LabelLayout::Offset got = layout.place(column, otherSide, boxBottom);
                // Comparing bytes also tells -0.0 from 0.0. The test stops at the first
                // difference, since later columns are placed around the earlier ones.
                ASSERT_EQ(0, std::memcmp(&want, &got, sizeof want))
                    << "column " << i << ": dy " << got.dy << " instead of " << want.dy;
                // The plain side's own result is stored. It equals the layout's bit for bit here,
                // so both sides go on from the same placed columns.
                placed.push_back(moved(column, want.dx, want.dy));
            }
        }
    }
}

// Crowds stack columns thousands of pixels deep; sparse ones barely touch. Grids make ties of
// tops and bottoms; fractional edges make gaps the one-pixel step jumps over. Wide columns and
// columns beyond the window's sides reach across several bands and into the outer ones.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ApartPlacement,
    testing::Values(
        Layout{"crowd", 1500, 1920, 1080, 0, 1800, 0, 1000, 60, 160, 8, 1},
        Layout{"crowd_fractional", 1200, 1920, 1080, 0, 1800, 0, 1000, 40, 170, 8, 0},
        Layout{"sparse", 300, 1920, 1080, 0, 1800, 0, 1000, 20, 120, 3, 0},
        Layout{"ties_on_a_grid", 800, 640, 480, 0, 600, 0, 440, 16, 96, 4, 16},
        Layout{"quarter_pixels", 800, 1280, 720, -50, 1250, -30, 700, 30, 200, 5, 0.25f},
        Layout{"wide_and_outside", 600, 1920, 1080, -600, 2200, -200, 1200, 10, 1500, 6, 0},
        Layout{"very_wide_window", 700, 9000, 1080, 0, 9000, 0, 1000, 60, 900, 8, 1},
        Layout{"narrow_window", 400, 100, 300, -40, 120, 0, 280, 5, 60, 3, 0}));

}  // namespace

// The apart placement against plain searches over every placed column: each column of many random
// layouts gets the nearest free top's offset, bit for bit, and crowds are moved no further in
// total than by the one-column-at-a-time sweeps (each column past every one it meets, in order).
#include "render/label_layout.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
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

// Chooses between the top found downward and the one found upward.
float chosenTop(const LabelRect& column, float down, float up, bool keepInside,
                float windowHeight) {
    const float height = column.bottom - column.top;
    const bool downOk = !keepInside || fits(down, height, windowHeight);
    const bool upOk = !keepInside || fits(up, height, windowHeight);
    if (downOk && (!upOk || down - column.top <= column.top - up)) return down;
    if (upOk) return up;
    return column.top;
}

std::vector<LabelRect> sharingX(const LabelRect& column, const std::vector<LabelRect>& placed) {
    std::vector<LabelRect> near;
    for (const LabelRect& other : placed)
        if (column.left < other.right && other.left < column.right) near.push_back(other);
    return near;
}

// The nearest free top: every top the column may take (its own, one pixel past each placed
// column that shares its x range) tried in order of distance, each against every such column.
float nearestFreeTop(const LabelRect& column, const std::vector<LabelRect>& placed,
                     bool keepInside, float windowHeight) {
    const std::vector<LabelRect> near = sharingX(column, placed);
    const float height = column.bottom - column.top;
    auto freeAt = [&](float top) {
        return std::none_of(near.begin(), near.end(), [&](const LabelRect& other) {
            return top < other.bottom && other.top < top + height;
        });
    };
    std::vector<float> downs{column.top}, ups{column.top};
    for (const LabelRect& other : near) {
        if (other.bottom + 1.0f >= column.top) downs.push_back(other.bottom + 1.0f);
        if (other.top - 1.0f - height <= column.top) ups.push_back(other.top - 1.0f - height);
    }
    std::sort(downs.begin(), downs.end());
    std::sort(ups.begin(), ups.end(), [](float a, float b) { return a > b; });
    const float down = *std::find_if(downs.begin(), downs.end(), freeAt);
    const float up = *std::find_if(ups.begin(), ups.end(), freeAt);
    return chosenTop(column, down, up, keepInside, windowHeight);
}

// The one-column-at-a-time sweeps: downward past each column met in the order of their tops,
// upward in the order of their bottoms. They may pass a free top a column met later reaches.
float plainApartTop(const LabelRect& column, const std::vector<LabelRect>& placed, bool keepInside,
                    float windowHeight) {
    std::vector<LabelRect> near = sharingX(column, placed);
    const float height = column.bottom - column.top;
    auto meets = [&](float top, const LabelRect& other) {
        return top < other.bottom && other.top < top + height;
    };
    std::sort(near.begin(), near.end(), [](const LabelRect& a, const LabelRect& b) {
        return a.top < b.top || (a.top == b.top && a.bottom < b.bottom);
    });
    float down = column.top;
    for (const LabelRect& other : near)
        if (meets(down, other)) down = other.bottom + 1.0f;
    std::sort(near.begin(), near.end(), [](const LabelRect& a, const LabelRect& b) {
        return a.bottom > b.bottom || (a.bottom == b.bottom && a.top > b.top);
    });
    float up = column.top;
    for (const LabelRect& other : near)
        if (meets(up, other)) up = other.top - 1.0f - height;
    return chosenTop(column, down, up, keepInside, windowHeight);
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

TEST_P(ApartPlacement, EveryOffsetLeadsToTheNearestFreeTop) {
    const Layout& l = GetParam();
    for (const uint32_t keep : {0u, static_cast<uint32_t>(KX_LABEL_KEEP_INSIDE)}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (keep ? " inside" : ""));
            const std::vector<LabelRect> columns = columnsOf(l, seed);
            LabelLayout layout, insideOnly;
            layout.beginFrame(KX_LABEL_APART | keep, l.windowWidth, l.windowHeight);
            insideOnly.beginFrame(keep, l.windowWidth, l.windowHeight);
            std::vector<LabelRect> placed;
            for (size_t i = 0; i < columns.size(); ++i) {
                const LabelRect& column = columns[i];
                const float otherSide = -(column.right - column.left) - 20.0f;
                const float boxBottom = column.bottom + 40.0f;
                const LabelLayout::Offset inside = insideOnly.place(column, otherSide, boxBottom);
                const LabelRect in = moved(column, inside.dx, inside.dy);
                const float top = nearestFreeTop(in, placed, keep != 0, l.windowHeight);
                // Given the same columns placed, never further than the sweeps' top.
                if (!keep) {
                    EXPECT_LE(std::fabs(top - in.top),
                              std::fabs(plainApartTop(in, placed, false, 0) - in.top));
                }
                const LabelLayout::Offset want{inside.dx, inside.dy + (top - in.top)};
                const LabelLayout::Offset got = layout.place(column, otherSide, boxBottom);
                ASSERT_EQ(0, std::memcmp(&want, &got, sizeof want))
                    << "column " << i << ": dy " << got.dy << " instead of " << want.dy;
                placed.push_back(moved(column, want.dx, want.dy));
            }
        }
    }
}

// Columns without finite edges, or without width, stay where they are; the first are seen by no
// later column, the second only across what lies strictly around their x.
TEST(ApartOddColumns, WithoutFiniteEdgesOrWidthTheyStay) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const LabelRect odd[] = {{nan, 100, 200, 150},   {100, nan, 200, 150}, {-inf, 100, inf, 150},
                             {100, 100, 200, inf},   {150, 100, 150, 150}, {150, 100, 150, 100}};
    for (const LabelRect& column : odd) {
        SCOPED_TRACE(testing::Message() << column.left << " " << column.top << " "
                                        << column.right << " " << column.bottom);
        LabelLayout layout;
        layout.beginFrame(KX_LABEL_APART, 640, 480);
        const LabelLayout::Offset first = layout.place(column, 0, 0);
        EXPECT_EQ(0.0f, first.dy);
        // A column crossing it below takes its own place unless the odd one has finite edges
        // and lies strictly inside its x range.
        const LabelRect below{120, 120, 180, 170};
        const bool seen = std::isfinite(column.left) && std::isfinite(column.right) &&
                          std::isfinite(column.top) && std::isfinite(column.bottom) &&
                          column.left > below.left && column.right < below.right &&
                          column.bottom > column.top;
        const LabelLayout::Offset second = layout.place(below, 0, 0);
        if (seen) {
            EXPECT_NE(0.0f, second.dy);
        } else {
            EXPECT_EQ(0.0f, second.dy);
        }
    }
}

using TopRule = float (*)(const LabelRect&, const std::vector<LabelRect>&, bool, float);

struct Moves {
    double total = 0;
    int overlaps = 0;  // pairs of placed columns that overlap
};

void addMove(Moves& moves, std::vector<LabelRect>& placed, const LabelRect& column, float top) {
    moves.total += std::fabs(top - column.top);
    const LabelRect at = moved(column, 0, top - column.top);
    for (const LabelRect& other : sharingX(at, placed))
        if (at.top < other.bottom && other.top < at.bottom) ++moves.overlaps;
    placed.push_back(at);
}

// Places the columns (already inside the window) by `rule` and adds up how far they move.
Moves placeBy(TopRule rule, const std::vector<LabelRect>& columns, bool keepInside) {
    Moves moves;
    std::vector<LabelRect> placed;
    for (const LabelRect& column : columns)
        addMove(moves, placed, column, rule(column, placed, keepInside, 1080));
    return moves;
}

Moves placeByLayout(const std::vector<LabelRect>& columns, bool keepInside) {
    LabelLayout layout;
    layout.beginFrame(KX_LABEL_APART | (keepInside ? KX_LABEL_KEEP_INSIDE : 0u), 1920, 1080);
    Moves moves;
    std::vector<LabelRect> placed;
    for (const LabelRect& column : columns)
        addMove(moves, placed, column, column.top + layout.place(column, 0, column.bottom).dy);
    return moves;
}

// The bench's crowd: 4096 columns over 1920 x 1080, eight 17-pixel rows tall, edges on pixels.
std::vector<LabelRect> benchCrowd(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(0, 1800), y(0, 1000), width(60, 160);
    std::vector<LabelRect> columns;
    for (int i = 0; i < 4096; ++i) {
        const float left = std::floor(x(random)), top = std::floor(y(random));
        columns.push_back({left, top, left + std::floor(width(random)), top + 8 * 17});
    }
    return columns;
}

// Over the bench's crowd and crowds of other seeds and shapes, without KEEP_INSIDE no two columns
// overlap, and the nearest free tops move the bench's crowd, and all crowds together, no further
// than the sweeps do. (One crowd alone may move a little further: a nearer top for one column
// leaves the next ones other gaps.)
TEST(ApartCrowds, MovedNoFurtherThanBySweepsAndNeverOverlapping) {
    std::vector<std::vector<LabelRect>> crowds{benchCrowd(4096), benchCrowd(7)};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        crowds.push_back(
            columnsOf({"crowd", 1500, 1920, 1080, 0, 1800, 0, 1000, 60, 160, 8, 1}, seed));
        crowds.push_back(
            columnsOf({"fractional", 1200, 1920, 1080, 0, 1800, 0, 1000, 40, 170, 8, 0}, seed));
    }
    double nearestTotal = 0, sweepsTotal = 0;
    for (size_t i = 0; i < crowds.size(); ++i) {
        for (const bool keep : {false, true}) {
            SCOPED_TRACE(testing::Message() << "crowd " << i << (keep ? " inside" : ""));
            std::vector<LabelRect> inside = crowds[i];
            for (LabelRect& c : inside)
                if (c.bottom > 1080) c = moved(c, 0, 1080 - c.bottom);
            const Moves nearest = placeByLayout(inside, keep);
            const Moves sweeps = placeBy(plainApartTop, inside, keep);
            if (i == 0) {
                EXPECT_LE(nearest.total, sweeps.total);
            }
            EXPECT_EQ(0, keep ? 0 : nearest.overlaps);
            nearestTotal += nearest.total;
            sweepsTotal += sweeps.total;
            std::printf("crowd %zu%s: moved %.0f px, by the sweeps %.0f px\n", i,
                        keep ? " inside" : "", nearest.total, sweeps.total);
        }
    }
    EXPECT_LE(nearestTotal, sweepsTotal);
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

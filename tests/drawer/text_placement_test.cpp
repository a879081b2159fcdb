// Where DrawString puts its glyphs: the side, the mode, the anchor and the edge test, on real GL.
#include "support/text_drawer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The label polygon the renderers hand over: (x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0).
std::vector<__KXPOINT> labelPolygon(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

constexpr int32_t kSize = 28;  // pixel size in a 1024-pixel-wide window

// A horizontal label has its baseline one line below its top; less than two lines above the lower
// edge it is lifted by that line, its baseline on its top.
struct HorizontalCase {
    const char* name;
    float top;     // 0: less than two lines (2 L - 1 pixels) above the window's lower edge
    float height;  // 0: one line
    float baselineLines;  // from the top to the baseline, in lines
};

class HorizontalLabel : public TextDrawerTest,
                        public ::testing::WithParamInterface<HorizontalCase> {};

TEST_P(HorizontalLabel, BaselineFromTheTop) {
    const HorizontalCase& c = GetParam();
    const float L = static_cast<float>(lineHeight(kSize));
    const float y0 = c.top > 0 ? c.top : gl.height() - (2.0f * L - 1.0f);
    const float y1 = y0 + (c.height > 0 ? c.height : L);
    const auto expected = referenceGlyphBoxes(stock(kSize), L"ID=17", -1, 300.0f,
                                              gl.height() - (y0 + c.baselineLines * L));
    expectSameBoxes(drawn("ID=17", labelPolygon(300, y0, 400, y1), kSize), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HorizontalLabel,
    ::testing::Values(HorizontalCase{"BaselineOneLineBelowTheTop", 200, 30, 1},
                      HorizontalCase{"NearTheLowerEdgeIsLiftedByOneLine", 0, 0, 0}),
    [](const ::testing::TestParamInfo<HorizontalCase>& info) { return info.param.name; });

// Outlines that differ only in how their first side is given: the same text where it was.
struct SameSideCase {
    const char* name;
    std::vector<__KXPOINT> (*polygon)();
};

class SameSide : public TextDrawerTest, public ::testing::WithParamInterface<SameSideCase> {};

TEST_P(SameSide, GivesTheSameText) {
    expectSameBoxes(drawn("ID=17", GetParam().polygon(), kSize),
                    drawn("ID=17", labelPolygon(300, 200, 400, 230), kSize));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameSide,
    ::testing::Values(SameSideCase{"ReversedFirstSide",
                                   [] {
                                       auto reversed = labelPolygon(300, 200, 400, 230);
                                       std::swap(reversed[0], reversed[1]);
                                       return reversed;
                                   }},
                      SameSideCase{"LaterSideWhenTheFirstHasNoLength",
                                   [] {
                                       auto polygon = labelPolygon(300, 200, 400, 230);
                                       polygon.insert(polygon.begin(), polygon.front());
                                       return polygon;
                                   }}),
    [](const ::testing::TestParamInfo<SameSideCase>& info) { return info.param.name; });

// A vertical side stacks upright characters one line apart, starting one pixel right of the side
// and one line below its top; near the top edge the column moves down, near the right edge one
// line left. Origins in window pixels, y down, as the side is given.
struct StackedCase {
    const char* name;
    const wchar_t* text;
    float sideX;  // 0: less than two lines (2 L - 1 pixels) left of the window's right edge
    float sideTop;
    // The first origin: firstX + firstXLines x L right of the side, firstY + firstYLines x L
    // below the window's top.
    float firstX, firstXLines;
    float firstY, firstYLines;
};

class StackedColumn : public TextDrawerTest, public ::testing::WithParamInterface<StackedCase> {};

TEST_P(StackedColumn, StacksOneLineApart) {
    const StackedCase& c = GetParam();
    const float L = static_cast<float>(lineHeight(kSize));
    ASSERT_LE(L, 50);
    const float x = c.sideX > 0 ? c.sideX : gl.width() - (2.0f * L - 1.0f);
    const std::wstring text = c.text;
    std::vector<std::pair<float, float>> origins;
    for (size_t i = 0; i < text.size(); ++i)
        origins.push_back({x + c.firstX + c.firstXLines * L,
                           gl.height() - (c.firstY + c.firstYLines * L + static_cast<float>(i) * L)});
    const std::string bytes(text.begin(), text.end());
    expectSameBoxes(drawn(bytes.c_str(), {{x, c.sideTop}, {x, 300}}, kSize),
                    stackedReference(kSize, c.text, origins));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StackedColumn,
    ::testing::Values(StackedCase{"AlongAVerticalSide", L"AB12", 100, 50, 1, 0, 49, 0},
                      StackedCase{"NearTheTopEdgeMovesDown", L"AB", 100, 10, 1, 0, -1, 1},
                      StackedCase{"NearTheRightEdgeMovesOneLineLeft", L"AB", 0, 50, 1, -1, 49, 0}),
    [](const ::testing::TestParamInfo<StackedCase>& info) { return info.param.name; });

TEST_F(TextDrawerTest, TextIsCutAfterFiveHundredBytes) {
    const std::string text(600, 'x');
    const std::wstring first500(500, L'x');
    const int32_t L = lineHeight(7);
    const auto expected =
        referenceGlyphBoxes(stock(7), first500.c_str(), -1, 0.0f, gl.height() - (100.0f + L));
    expectSameBoxes(drawn(text.c_str(), labelPolygon(0, 100, 1000, 110), 7), expected);
}

struct NothingCase {
    const char* name;
    const char* text;
    std::vector<__KXPOINT> points;
    int32_t fontSize;
};

class DrawStringDrawsNothing : public TextDrawerTest,
                               public ::testing::WithParamInterface<NothingCase> {};

TEST_P(DrawStringDrawsNothing, NoPolygonReachesGl) {
    const NothingCase& c = GetParam();
    EXPECT_TRUE(drawn(c.text, c.points, c.fontSize).empty());
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawStringDrawsNothing,
    ::testing::Values(NothingCase{"SinglePoint", "ID=17", {{100, 100}}, kSize},
                      NothingCase{"TwoEqualPoints", "ID=17", {{100, 100}, {100, 100}}, kSize},
                      NothingCase{"NoPoints", "ID=17", {}, kSize},
                      NothingCase{"NaNPoints", "ID=17", {{kNaN, kNaN}, {kNaN, 5}}, kSize},
                      NothingCase{"NullText", nullptr, {{0, 0}, {100, 0}}, kSize},
                      NothingCase{"EmptyText", "", {{0, 0}, {100, 0}}, kSize},
                      NothingCase{"ZeroSize", "ID=17", {{0, 0}, {100, 0}}, 0},
                      NothingCase{"NegativeSize", "ID=17", {{0, 0}, {100, 0}}, -21}),
    [](const ::testing::TestParamInfo<NothingCase>& info) { return info.param.name; });

TEST_F(TextDrawerTest, NegativePointCountDrawsNothing) {
    const auto points = labelPolygon(300, 200, 400, 230);
    EXPECT_TRUE(glyphBoxesOf([&] {
                    drawer.DrawString("ID=17", points.data(), -5, {1, 0, 0}, kSize);
                    drawer.submitRecorded();
                }).empty());
}

TEST_F(TextDrawerTest, DrawerNeverSetUpDrawsNothing) {
    CLinuxDrawer fresh;
    const auto points = labelPolygon(300, 200, 400, 230);
    EXPECT_TRUE(glyphBoxesOf([&] {
                    fresh.DrawString("ID=17", points.data(), 5, {1, 0, 0}, kSize);
                    fresh.submitRecorded();
                }).empty());
}

TEST_F(TextDrawerTest, OnlyTheFirst32PointsAreSearched) {
    std::vector<__KXPOINT> points(32, __KXPOINT{100, 100});
    points.push_back({200, 100});
    EXPECT_TRUE(drawn("ID=17", points, kSize).empty());
    points[31] = {200, 100};
    EXPECT_FALSE(drawn("ID=17", points, kSize).empty());
}

struct WindowSizeCase {
    int windowWidth;
    int32_t fontSize;
    int32_t pixelSize;
};

class TextSizeFollowsWindowWidth : public TextDrawerTest,
                                   public ::testing::WithParamInterface<WindowSizeCase> {
protected:
    TextSizeFollowsWindowWidth() : TextDrawerTest(GetParam().windowWidth, 384) {}
};

TEST_P(TextSizeFollowsWindowWidth, PixelSizeIsWidthTimesSizeOver1024) {
    const WindowSizeCase& c = GetParam();
    const int32_t L = lineHeight(c.pixelSize);
    const auto expected =
        referenceGlyphBoxes(stock(c.pixelSize), L"ID=17", -1, 50.0f, 384 - (100.0f + L));
    expectSameBoxes(drawn("ID=17", labelPolygon(50, 100, 150, 130), c.fontSize), expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, TextSizeFollowsWindowWidth,
                         ::testing::Values(WindowSizeCase{1024, 15, 15}, WindowSizeCase{512, 30, 15},
                                           WindowSizeCase{512, 15, 7},
                                           WindowSizeCase{1920, 15, 28}),
                         [](const ::testing::TestParamInfo<WindowSizeCase>& info) {
                             return "Width" + std::to_string(info.param.windowWidth) + "Size" +
                                    std::to_string(info.param.fontSize);
                         });

}  // namespace

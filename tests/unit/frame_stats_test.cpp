// KX_IOCTL_GET_FRAME_STATS against scenes whose counts are known, drawn on real OpenGL: objects
// held, drawn and too old, goods, moving cells, and the lines and glyph quads OpenGL received.
#include "text/font_sets.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "support/gl_port.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using portscene::kFrame;
using portscene::kPts;

constexpr int kPort = 320;
// Draws the box and no text, so a scene using it expects four lines an object and no glyphs.
constexpr uint8_t kBoxOnly = 0x02;
constexpr uint8_t kIdRow = 0x01;
constexpr uint32_t kFarPts = kPts + 3000;  // beyond the 250 ticks an entry may lie from the frame

// Same box size as faces(). Feedback leaves out lines that lie wholly outside the view, so boxes
// must stay inside the 800 x 450 window for the counts to agree: a top of 300 ends at 420.
template <typename Record>
Record placedAt(const GlWindow& gl, float left, float top, uint8_t mask) {
    return portscene::objectAt<Record>(gl, left, top, 80, 120, 0x0000FF00, mask);
}

std::vector<RV_KX_OBJECT_FACE> faces(const GlWindow& gl, int count, uint8_t mask) {
    std::vector<RV_KX_OBJECT_FACE> result;
    // A step of 150 leaves 70 pixels between boxes 80 wide; the third face spans 340 to 420.
    for (int i = 0; i < count; ++i)
        result.push_back(portscene::faceAt(gl, 40.0f + 150 * i, 60, 80, 120, 0x0000FF00, mask));
    return result;
}

// The last cell is overwritten after the moving ones are marked, so `moving` must not name it: in
// a 9 x 11 grid that is index 98, and the highest usable one is 97.
void inputGrid(int port, int rows, int cols, const std::vector<int>& moving) {
    std::vector<uint8_t> cells(static_cast<size_t>(rows) * cols, 0);
    for (int cell : moving) cells[cell] = 1;
    cells.back() = 2;  // only exactly 1 marks motion
    RV_KX_MOTION_FULL grid{};
    grid.nFrameNo = kFrame;
    grid.nPTS = kPts;
    grid.nRows = rows;
    grid.nCols = cols;
    grid.pCells = cells.data();
    // The cells vector ends with this function, before any draw, so the scenes depend on the call
    // having taken what it needs. A failed assertion here leaves only this helper; the calling
    // scene carries on.
    ASSERT_EQ(KX_InputCommonData(port, KX_DATATYPE_MOTION, &grid, sizeof grid, kFrame), 0);
}

struct StatsScene {
    const char* name;
    std::function<void(const GlWindow&)> feed;  // into kPort, objects enabled, full boxes
    // The order matters, as the table fills these by position. Goods have their own count and are
    // not part of held or drawn.
    uint32_t held, drawn, tooOld, goods, cells, lines;
};

// Makes GoogleTest name the scene in its messages instead of dumping the bytes of the struct.
void PrintTo(const StatsScene& s, std::ostream* out) { *out << s.name; }

const StatsScene kScenes[] = {
    {"FacesSomeTooOld",
     [](const GlWindow& gl) {
         auto near = faces(gl, 3, kBoxOnly), far = faces(gl, 2, kBoxOnly);
         portscene::input(kPort, INTL_CLASS_FACE, near);
         // Only the time differs from the near faces; the frame number is the same. Ids start at
         // 100 so that they don't meet ids 1 to 3 of the first batch and replace or join those
         // entries.
         portscene::input(kPort, INTL_CLASS_FACE, far, kFrame, kFarPts, 100);
     },
     5, 3, 2, 0, 0, 3 * 4},
    {"OneClassHidden",
     [](const GlWindow& gl) {
         auto shown = faces(gl, 2, kBoxOnly);
         std::vector<RV_KX_OBJECT_TRAFFIC> hidden = {
             placedAt<RV_KX_OBJECT_TRAFFIC>(gl, 500, 300, kBoxOnly)};
         portscene::input(kPort, INTL_CLASS_FACE, shown);
         portscene::input(kPort, INTL_CLASS_TRAFFIC, hidden, kFrame, kPts, 50);
         // Hiding one class stops its drawing, yet its object still counts as held: 2 faces and 1
         // hidden object give held 3, drawn 2. It is not counted as too old either.
         KX_SetEnableEx(kPort, KX_DATATYPE_INTL, INTL_CLASS_TRAFFIC, 0);
     },
     3, 2, 0, 0, 0, 2 * 4},
    {"EveryClassOnce",
     [](const GlWindow& gl) {
         auto face = faces(gl, 1, kBoxOnly);
         std::vector<RV_KX_OBJECT_TRAFFIC> traffic = {
             placedAt<RV_KX_OBJECT_TRAFFIC>(gl, 300, 300, kBoxOnly)};
         std::vector<RV_KX_OBJECT_BODY> body = {placedAt<RV_KX_OBJECT_BODY>(gl, 500, 300, kBoxOnly)};
         portscene::input(kPort, INTL_CLASS_FACE, face);
         portscene::input(kPort, INTL_CLASS_TRAFFIC, traffic, kFrame, kPts, 20);
         portscene::input(kPort, INTL_CLASS_BODY, body, kFrame, kPts, 30);
     },
     3, 3, 0, 0, 0, 3 * 4},
    {"GoodsBatch",
     [](const GlWindow& gl) {
         std::vector<RV_KX_OBJECT_GOODS> goods;
         for (int i = 0; i < 4; ++i)
             goods.push_back(placedAt<RV_KX_OBJECT_GOODS>(gl, 40.0f + 120 * i, 300, kBoxOnly));
         // The four goods add 16 lines but leave the held and drawn object counts at zero.
         portscene::input(kPort, INTL_CLASS_GOODS, goods);
     },
     0, 0, 0, 4, 0, 4 * 4},
    {"MotionCells",
     [](const GlWindow&) {
         KX_SetEnable(kPort, KX_DATATYPE_INTL, 0);
         KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
         // Cells 50 and 51 are neighbours in row 4, and each still gets its own four lines: the
         // shared edge is not merged, so six cells give 24. The cell holding 2 adds nothing.
         inputGrid(kPort, 9, 11, {0, 12, 24, 50, 51, 97});
     },
     0, 0, 0, 0, 6, 6 * 4},
    {"ObjectsAndMotion",
     [](const GlWindow& gl) {
         KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
         KX_SetShapeLineType(kPort, KX_DATATYPE_MOTION, 1);  // corner marks: 8 segments a cell
         auto near = faces(gl, 2, kBoxOnly), far = faces(gl, 1, kBoxOnly);
         portscene::input(kPort, INTL_CLASS_FACE, near);
         portscene::input(kPort, INTL_CLASS_FACE, far, kFrame, kFarPts, 100);
         // Both kinds add to one line total: two whole boxes give 8 and three cells of corner
         // marks give 24, so 32. The far face adds no lines.
         inputGrid(kPort, 4, 4, {1, 2, 3});
     },
     3, 2, 1, 0, 3, 2 * 4 + 3 * 8},
    {"FaceWithoutPayloadLeavesNoHistory",
     [](const GlWindow& gl) {
         auto shown = faces(gl, 2, kBoxOnly);
         portscene::input(kPort, INTL_CLASS_FACE, shown);
         // Value initialisation leaves pObject null. The entry must not be stored, so held stays
         // at the 2 valid faces.
         RV_KX_INTL_OBJECT rejected{};
         rejected.byClassID = INTL_CLASS_FACE;
         rejected.nObjectID = 90;
         rejected.nFrameNo = kFrame;
         rejected.nPTS = kPts;
         KX_InputCommonData(kPort, KX_DATATYPE_INTL, &rejected, sizeof rejected, kFrame);
     },
     2, 2, 0, 0, 0, 2 * 4},
    {"ObjectsDisabled",
     [](const GlWindow& gl) {
         auto near = faces(gl, 2, kBoxOnly);
         portscene::input(kPort, INTL_CLASS_FACE, near);
         // Switching off the whole data type differs from hiding one class: the faces were already
         // put in, yet held is expected to be 0 as well.
         KX_SetEnable(kPort, KX_DATATYPE_INTL, 0);
     },
     0, 0, 0, 0, 0, 0},
};

class FrameStatsOnGl : public GlPortTest {
protected:
    // Whole boxes make each object exactly four lines, which the expected line counts rely on.
    FrameStatsOnGl() : GlPortTest(kPort, 800, 450, wholeObjectBoxes()) {}
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// testing::Test and a second such base would be ambiguous.
class FrameStatsScenes : public FrameStatsOnGl, public testing::WithParamInterface<StatsScene> {};

TEST_P(FrameStatsScenes, CountWhatTheDrawDid) {
    const StatsScene& scene = GetParam();
    scene.feed(gl);
    // The draw must lie between feeding and reading, since the statistics describe the latest
    // draw. Its capture gives a second, independent line count beside the one in the table.
    const FeedbackCapture sent = portscene::drawInFeedback(gl, kPort);
    const KX_FRAME_STATS stats = portscene::frameStats(kPort);
    EXPECT_EQ(stats.size, sizeof stats);
    EXPECT_EQ(stats.objectsHeld, scene.held);
    EXPECT_EQ(stats.objectsDrawn, scene.drawn);
    EXPECT_EQ(stats.objectsTooOld, scene.tooOld);
    EXPECT_EQ(stats.goodsDrawn, scene.goods);
    EXPECT_EQ(stats.motionCellsDrawn, scene.cells);
    EXPECT_EQ(stats.lines, scene.lines);
    EXPECT_EQ(stats.lines, sent.lines.size()) << "as OpenGL received them";
    EXPECT_EQ(stats.glyphs, 0u);
    EXPECT_GT(stats.drawNanoseconds, 0u);
}

// Scene names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, FrameStatsScenes, testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Feedback gives each glyph quad as two triangles.
size_t quadsOf(const FeedbackCapture& capture) { return capture.polygons.size() / 2; }

TEST_F(FrameStatsOnGl, GlyphsAreTheQuadsSentPlatesNot) {
    auto labelled = faces(gl, 2, kIdRow | 0x04);  // "ID=4711", "CONF=93"
    portscene::input(kPort, INTL_CLASS_FACE, labelled);
    const FeedbackCapture plain = portscene::drawInFeedback(gl, kPort);
    // Two faces with two rows of seven characters each give 28 glyphs, which feedback returns as
    // 56 triangles.
    EXPECT_EQ(portscene::frameStats(kPort).glyphs, 2u * (7 + 7));
    EXPECT_EQ(portscene::frameStats(kPort).glyphs, quadsOf(plain));
    // Each glyph with its outline in one quad.
    ASSERT_EQ(portscene::setLabelStyle(kPort, KX_LABEL_OUTLINE | KX_LABEL_PLATE), 0);
    const FeedbackCapture outlined = portscene::drawInFeedback(gl, kPort);
    const KX_FRAME_STATS stats = portscene::frameStats(kPort);
    EXPECT_EQ(stats.glyphs, 2u * (7 + 7));
    // Plates reach OpenGL as quads too but are not glyphs: one for each row of each face makes 4,
    // so 28 glyphs stand against 32 quads.
    EXPECT_EQ(stats.glyphs + 2 * 2 /* plates */, quadsOf(outlined));
    EXPECT_EQ(stats.lines, 0u);
}

TEST_F(FrameStatsOnGl, OutlinesAreGlyphsMadeInTheDrawThatFirstAsksForThem) {
    {
        fontSets().clear();
    }
    auto labelled = faces(gl, 1, kIdRow);
    portscene::input(kPort, INTL_CLASS_FACE, labelled);
    portscene::drawInFeedback(gl, kPort);
    // "ID=4711" has seven characters but the 1 repeats, so only six glyphs are made.
    EXPECT_EQ(portscene::frameStats(kPort).glyphsRasterised, 6u);
    ASSERT_EQ(portscene::setLabelStyle(kPort, KX_LABEL_OUTLINE), 0);
    portscene::drawInFeedback(gl, kPort);
    EXPECT_EQ(portscene::frameStats(kPort).glyphsRasterised, 6u) << "six outlines";
    // The outlines are added to the font already in use; asking for them must not build another.
    EXPECT_EQ(portscene::frameStats(kPort).fontsBuilt, 0u);
    portscene::drawInFeedback(gl, kPort);
    EXPECT_EQ(portscene::frameStats(kPort).glyphsRasterised, 0u) << "kept with their glyphs";
}

TEST_F(FrameStatsOnGl, FontsAndGlyphsAreCountedInTheDrawThatMadeThem) {
    {
        fontSets().clear();  // this draw's font is built anew
    }
    auto labelled = faces(gl, 1, kIdRow);  // "ID=4711": six different characters
    portscene::input(kPort, INTL_CLASS_FACE, labelled);
    portscene::drawInFeedback(gl, kPort);
    KX_FRAME_STATS stats = portscene::frameStats(kPort);
    EXPECT_EQ(stats.fontsBuilt, 1u);
    EXPECT_EQ(stats.glyphsRasterised, 6u);
    portscene::drawInFeedback(gl, kPort);
    stats = portscene::frameStats(kPort);
    EXPECT_EQ(stats.fontsBuilt, 0u) << "the font is kept";
    EXPECT_EQ(stats.glyphsRasterised, 0u) << "and so are its glyphs";
    // Glyphs drawn are counted at each use, so the repeated 1 counts twice here and the total is 7
    // even when nothing is rasterised.
    EXPECT_EQ(stats.glyphs, 7u);
}

// The second draw must start its counts afresh: the 2 drawn objects of the first may not carry
// over.
TEST_F(FrameStatsOnGl, AreThoseOfTheLastDrawOnly) {
    auto two = faces(gl, 2, kBoxOnly);
    portscene::input(kPort, INTL_CLASS_FACE, two);
    portscene::drawInFeedback(gl, kPort);
    EXPECT_EQ(portscene::frameStats(kPort).objectsDrawn, 2u);
    // A frame far from every entry: the objects are held, none is drawn.
    portscene::drawInFeedback(gl, kPort, 1, kFarPts, kFrame);
    const KX_FRAME_STATS stats = portscene::frameStats(kPort);
    EXPECT_EQ(stats.objectsHeld, 2u);
    EXPECT_EQ(stats.objectsDrawn, 0u);
    // Here the frame is 3000 ticks later than the entries, while in the scenes the far entries are
    // later than the frame. Distance in either direction counts as too old.
    EXPECT_EQ(stats.objectsTooOld, 2u);
    EXPECT_EQ(stats.lines, 0u);
}

}  // namespace

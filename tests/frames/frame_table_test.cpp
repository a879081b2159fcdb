// Whole frames as OpenGL receives them: every line, glyph quad and colour that a draw sends, in
// order, captured in feedback mode and written as text, for a handful of scenes fed through the
// exported functions. Any change to where or in which colour something is drawn, or to the order
// of what is drawn, changes the table. The tables in golden/ were written by the drawer that drew
// each primitive immediately and are the reference for every way of submitting a frame.
//
// After an intended change of the drawing, rewrite them with
//     KESTRIX_UPDATE_GOLDEN=1 ctest --test-dir build -R FrameTable
// and read the diff before committing it.
#include "kestrix.h"
#include "kx_scene.h"
#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 300;
constexpr uint32_t kFrame = 500;
constexpr uint32_t kPts = 2000;

// x, y, z, then r, g, b, a per vertex (GL_3D_COLOR in RGBA mode).
constexpr int kStride = 7;

std::string vertexText(const GLfloat* v) {
    char text[96];
    std::snprintf(text, sizeof text, " %.2f,%.2f", v[0], v[1]);
    return text;
}

std::string colourText(const GLfloat* v) {
    char text[64];
    std::snprintf(text, sizeof text, " rgb %.4f %.4f %.4f", v[3], v[4], v[5]);
    return text;
}

// The feedback buffer as one line per primitive: "line" with its two ends, "poly" with its
// vertices, each followed by the first vertex's colour.
std::string tableOf(const std::vector<GLfloat>& buffer, GLint count) {
    std::ostringstream out;
    GLint i = 0;
    while (i < count) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            out << "line" << vertexText(&buffer[i]) << vertexText(&buffer[i + kStride])
                << colourText(&buffer[i]) << "\n";
            i += 2 * kStride;
        } else if (token == GL_POLYGON_TOKEN) {
            const GLint n = static_cast<GLint>(buffer[i++]);
            out << "poly";
            for (GLint k = 0; k < n; ++k) out << vertexText(&buffer[i + k * kStride]);
            out << colourText(&buffer[i]) << "\n";
            i += n * kStride;
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                   token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            out << "token " << token << vertexText(&buffer[i]) << "\n";
            i += kStride;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            out << "unknown token " << token << "\n";
            break;
        }
    }
    return out.str();
}

// What one KX_Draw_PTS of the port sends to OpenGL.
std::string capturedDraw(GlWindow& gl, uint32_t pts, uint32_t frameNo) {
    std::vector<GLfloat> buffer(1 << 22);
    gl.makeCurrent();
    gl.setHostProjection();
    gl.clear();
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    EXPECT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), pts, frameNo), 0);
    const GLint count = glRenderMode(GL_RENDER);
    EXPECT_GE(count, 0) << "feedback buffer overflowed";
    return tableOf(buffer, count < 0 ? 0 : count);
}

RV_KX_INTL_OBJECT envelope(uint8_t classID, int32_t objectID, void* payload) {
    RV_KX_INTL_OBJECT object{};
    object.byClassID = classID;
    object.nObjectID = objectID;
    object.nPTS = kPts;
    object.nFrameNo = kFrame;
    object.pObject = payload;
    return object;
}

template <typename Record>
Record placed(uint32_t color, int cx, int cy, int hw, int hh) {
    Record record{};
    record.dwColor = color;
    record.nCenterX = static_cast<int16_t>(cx);
    record.nCenterY = static_cast<int16_t>(cy);
    record.nHalfWidth = static_cast<int16_t>(hw);
    record.nHalfHeight = static_cast<int16_t>(hh);
    record.byShowMask = 0xFF;
    return record;
}

// One object of each class with every label row, one of them near the right and bottom edges.
struct EveryRenderer {
    RV_KX_OBJECT_FACE face = placed<RV_KX_OBJECT_FACE>(0x0000FF00, 1500, 1800, 500, 700);
    RV_KX_OBJECT_FACE edgeFace = placed<RV_KX_OBJECT_FACE>(0x00FFFFFF, 7900, 7700, 300, 400);
    RV_KX_OBJECT_TRAFFIC traffic = placed<RV_KX_OBJECT_TRAFFIC>(0x000080FF, 4500, 2500, 900, 600);
    RV_KX_OBJECT_BODY body = placed<RV_KX_OBJECT_BODY>(0x00FF8000, 2500, 5500, 350, 1400);
    RV_KX_OBJECT_GOODS goods = placed<RV_KX_OBJECT_GOODS>(0x00FFFF00, 6000, 5200, 400, 500);

    EveryRenderer() {
        face.nID = 12345;
        face.byConfidence = 97;
        face.byQuality = 80;
        face.fYaw = 0.125f;
        face.fPitch = -0.25f;
        face.fRoll = 0.5f;
        face.fFuzzy = 0.1f;
        face.nSize = 128;
        face.fScore = 0.875f;
        face.byShowMaskEx = 0x03;
        face.fTemperature = 36.6f;
        std::strcpy(face.szName, "Li Wei \xE6\x9D\x8E\xE4\xBC\x9F");
        edgeFace.nID = 7;
        edgeFace.byShowMaskEx = 0x01;
        std::strcpy(edgeFace.szName, "Edge");
        traffic.nID = 88;
        traffic.byType = 2;
        body.nID = 4;
        body.fScore = 0.625f;
        goods.nID = 31;
        std::strcpy(goods.szName, "Tea \xE8\x8C\xB6");
    }

    std::vector<RV_KX_INTL_OBJECT> envelopes() {
        return {envelope(INTL_CLASS_FACE, 1, &face), envelope(INTL_CLASS_FACE, 2, &edgeFace),
                envelope(INTL_CLASS_TRAFFIC, 3, &traffic), envelope(INTL_CLASS_BODY, 4, &body),
                envelope(INTL_CLASS_GOODS, 5, &goods)};
    }
};

void inputObjects(std::vector<RV_KX_INTL_OBJECT> objects, uint32_t frameNo = kFrame) {
    ASSERT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, objects.data(),
                                 static_cast<int>(objects.size() * sizeof(RV_KX_INTL_OBJECT)),
                                 static_cast<int>(frameNo)),
              0);
}

void inputGrid(int rows, int cols, std::vector<uint8_t>& cells) {
    RV_KX_MOTION_FULL grid{};
    grid.nFrameNo = kFrame;
    grid.nPTS = kPts;
    grid.nRows = rows;
    grid.nCols = cols;
    grid.pCells = cells.data();
    ASSERT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_MOTION, &grid, sizeof grid, kFrame), 0);
}

// A grid whose moving cells form a diagonal band and a block, so that neighbours share edges.
std::vector<uint8_t> motionCells(int rows, int cols) {
    std::vector<uint8_t> cells(static_cast<size_t>(rows) * cols, 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (c == r || c == r + 1 || (r >= rows - 3 && c < 3)) cells[r * cols + c] = 1;
    return cells;
}

struct FrameScene {
    std::string name;
    int width, height;
    // Feeds the open port; returns the frame to draw as {pts, frameNo}.
    std::function<std::pair<uint32_t, uint32_t>()> feed;
};

void PrintTo(const FrameScene& scene, std::ostream* out) { *out << scene.name; }

std::pair<uint32_t, uint32_t> renderersWithLineType(int lineType) {
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    KX_SetShapeLineType(kPort, KX_DATATYPE_INTL, lineType);
    EveryRenderer objects;
    inputObjects(objects.envelopes());
    return {kPts, kFrame};
}

std::pair<uint32_t, uint32_t> goodsBatch() {
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    std::vector<RV_KX_OBJECT_GOODS> goods;
    for (int i = 0; i < 4; ++i) {
        goods.push_back(placed<RV_KX_OBJECT_GOODS>(0x0000FFFF, 1200 + 1800 * i, 1500, 500, 600));
        goods.back().nID = 100 + i;
        std::snprintf(goods.back().szName, sizeof goods.back().szName, "item %d", i);
    }
    std::vector<RV_KX_INTL_OBJECT> objects;
    for (int i = 0; i < 4; ++i) objects.push_back(envelope(INTL_CLASS_GOODS, i, &goods[i]));
    inputObjects(objects);
    return {kPts, kFrame};
}

std::pair<uint32_t, uint32_t> motionWithLineType(int lineType) {
    KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
    KX_SetShapeLineType(kPort, KX_DATATYPE_MOTION, lineType);
    std::vector<uint8_t> cells = motionCells(9, 11);
    inputGrid(9, 11, cells);
    return {kPts, kFrame};
}

// Frame 4 of the demo's golden scene, fed as the demo feeds it: every frame's report up to it.
std::pair<uint32_t, uint32_t> streetFrame() {
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
    const kxscene::Scene scene(109);
    for (uint32_t frame = 0; frame <= 4; ++frame) {
        const kxscene::FrameMetadata metadata = scene.analyse(frame);
        KX_InputCommonData(kPort, KX_DATATYPE_INTL, metadata.objectBuffer(),
                           metadata.objectBufferLength(), static_cast<int>(frame));
        KX_InputCommonData(kPort, KX_DATATYPE_MOTION, metadata.motionBuffer(),
                           metadata.motionBufferLength(), static_cast<int>(frame));
    }
    return {scene.displayPts(4), 4};
}

const std::vector<FrameScene>& frameScenes() {
    static const std::vector<FrameScene> scenes = {
        {"street_frame4", 1024, 576, streetFrame},
        {"renderers_corners", 1024, 768, [] { return renderersWithLineType(1); }},
        {"renderers_full_boxes", 800, 600, [] { return renderersWithLineType(0); }},
        {"goods_batch", 1280, 720, goodsBatch},
        {"motion_corners", 800, 600, [] { return motionWithLineType(1); }},
        {"motion_full", 640, 480, [] { return motionWithLineType(0); }},
    };
    return scenes;
}

bool updateRequested() {
    const char* v = std::getenv("KESTRIX_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Two numbers of a table agree when they print the same or lie within one printed step of each
// other: a glyph placed by the modelview and one placed on the CPU can round apart in the last
// bit, and a value on a rounding boundary then prints one hundredth apart.
bool sameWord(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::istringstream wa(a), wb(b);
    std::string na, nb;
    bool any = false;
    while (true) {
        const bool moreA = static_cast<bool>(std::getline(wa, na, ','));
        const bool moreB = static_cast<bool>(std::getline(wb, nb, ','));
        if (!moreA || !moreB) return moreA == moreB && any;
        char* endA = nullptr;
        char* endB = nullptr;
        const double va = std::strtod(na.c_str(), &endA);
        const double vb = std::strtod(nb.c_str(), &endB);
        if (*endA != '\0' || *endB != '\0' || endA == na.c_str() || endB == nb.c_str())
            return false;
        if (std::fabs(va - vb) > 0.0101) return false;
        any = true;
    }
}

bool sameLine(const std::string& a, const std::string& b) {
    std::istringstream la(a), lb(b);
    std::string wa, wb;
    while (true) {
        const bool moreA = static_cast<bool>(la >> wa);
        const bool moreB = static_cast<bool>(lb >> wb);
        if (!moreA || !moreB) return moreA == moreB;
        if (!sameWord(wa, wb)) return false;
    }
}

// The first line where two tables differ, or "" when they agree.
std::string firstDifference(const std::string& actual, const std::string& expected) {
    std::istringstream a(actual), e(expected);
    std::string la, le;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreE = static_cast<bool>(std::getline(e, le));
        if (!moreA && !moreE) return "";
        if (moreA != moreE || !sameLine(la, le))
            return "line " + std::to_string(line) + ":\n  actual:   " + (moreA ? la : "<end>") +
                   "\n  expected: " + (moreE ? le : "<end>");
    }
}

class FrameTable : public testing::TestWithParam<FrameScene> {};

TEST_P(FrameTable, MatchesTheReference) {
    const FrameScene& scene = GetParam();
    GlPort port(kPort, scene.width, scene.height, nothingEnabled());
    SKIP_WITHOUT_GL_PORT(port);
    const auto [pts, frameNo] = scene.feed();
    const std::string table = capturedDraw(port.gl(), pts, frameNo);
    port.close();
    ASSERT_FALSE(table.empty()) << "the scene draws something";

    const std::string path = std::string(KX_FRAME_GOLDEN_DIR) + "/" + scene.name + ".txt";
    if (updateRequested()) {
        std::ofstream(path) << table;
        GTEST_SKIP() << "table rewritten: " << path;
    }
    const std::string expected = readFile(path);
    ASSERT_FALSE(expected.empty()) << path << " is missing; write it with KESTRIX_UPDATE_GOLDEN=1";
    const std::string difference = firstDifference(table, expected);
    EXPECT_TRUE(difference.empty()) << scene.name << ", first difference at " << difference;
}

INSTANTIATE_TEST_SUITE_P(Scenes, FrameTable, testing::ValuesIn(frameScenes()),
                         [](const testing::TestParamInfo<FrameScene>& info) {
                             return info.param.name;
                         });

}  // namespace

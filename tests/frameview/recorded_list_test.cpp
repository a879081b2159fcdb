// The recorded frame against the OpenGL path: the same scene drawn by KX_Draw_PTS on real GL and
// recorded without a context gives the same triangles in the same order, page by page. The GL
// side is the list its drawer hands the backend, turned into the triangles the GLSL backend
// streams (lines widened by lineQuad and split (0, 1, 2), (0, 2, 3); glyph quads split
// (0, 1, 3), (1, 2, 3)); the recorded side is the view expanded through its indices.
#include "recorded_scene.h"

#include "drawer/linux_drawer.h"
#include "drawlist/line_quads.h"
#include "registry/kx_data.h"
#include "support/gl_port.h"
#include "unit/kx_data_unit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The GL window and the recorded area share this size. Vertices are compared bit for bit, so a
// different size on either side would move every position and fail the test.
constexpr int kWidth = 1280, kHeight = 720;

// The OpenGL drawer keeping a copy of each frame's list as it hands it to the backend.
class KeptListDrawer : public CLinuxDrawer {
public:
    // The copy is taken before the base call, so kept holds the list as it stood on entry,
    // whatever the base then does with it. Each later frame replaces the copy.
    void CleanDrawer() override {
        kept = recorded();
        CLinuxDrawer::CleanDrawer();
    }
    CKXDrawList kept;
};

// Swaps a KeptListDrawer into the port for the object's lifetime.
class KeptListPort {
public:
    // A port without a unit leaves unit_ null: nothing is swapped, ok() is false and the
    // destructor does nothing. Otherwise swapDrawer returns the drawer that was in place, which is
    // kept to be put back.
    explicit KeptListPort(int port) : unit_(CKXData::instance()->getUnit(port)) {
        if (unit_ != nullptr) original_ = unit_->swapDrawer(&drawer_);
    }
    ~KeptListPort() {
        if (unit_ == nullptr) return;
        // The original drawer goes back before the unit is released. drawer_ is destroyed only
        // after this body has run, so the unit is never left pointing at a dead drawer.
        unit_->swapDrawer(original_);
        unit_->release();
    }
    bool ok() const { return unit_ != nullptr; }
    // Refers to the drawer inside this object, so the list must be read or converted before the
    // object goes out of scope.
    const CKXDrawList& list() const { return drawer_.kept; }

private:
    KeptListDrawer drawer_;
    CKXDataUnit* unit_ = nullptr;
    IBaseDrawer* original_ = nullptr;
};

// One command's triangles as the vertices OpenGL is given, three a triangle.
struct Batch {
    // 0 for lines and plain triangles, which sample no glyph page; the glyph run's page otherwise.
    uint32_t page;
    std::vector<KX_FRAME_VERTEX> vertices;
};

KX_FRAME_VERTEX vertex(float x, float y, float u, float v, float r, float g, float b, float a,
                       float grey) {
    return {x, y, u, v, r, g, b, a, grey};
}

// Opens a batch only when the page differs from the last one, so neighbouring runs on one page
// join: pages 0, 0, 5, 0 give three batches, 0, 5 and 0. After the call batches.back() exists and
// has this page, which the callers rely on.
void addBatch(std::vector<Batch>& batches, uint32_t page) {
    if (batches.empty() || batches.back().page != page) batches.push_back({page, {}});
}

void addLine(std::vector<KX_FRAME_VERTEX>& out, float x1, float y1, float x2, float y2,
             const float (&a)[4], const float (&b)[4], float width) {
    // Corners 0 and 3 lie at the first end and take colour a, corners 1 and 2 lie at the second
    // and take colour b, so a line with two colours fades along its length. Swapping the corners
    // would fade it across its width.
    const LineQuad q = lineQuad(x1, y1, x2, y2, width);
    const KX_FRAME_VERTEX c[4] = {vertex(q.x[0], q.y[0], 0, 0, a[0], a[1], a[2], a[3], 0),
                                  vertex(q.x[1], q.y[1], 0, 0, b[0], b[1], b[2], b[3], 0),
                                  vertex(q.x[2], q.y[2], 0, 0, b[0], b[1], b[2], b[3], 0),
                                  vertex(q.x[3], q.y[3], 0, 0, a[0], a[1], a[2], a[3], 0)};
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(c[i]);
}

// What the GLSL backend streams for the list, run by run.
std::vector<Batch> glTriangles(const CKXDrawList& list) {
    std::vector<Batch> batches;
    using Kind = CKXDrawList::RunKind;
    for (const CKXDrawList::Run& run : list.runs()) {
        // Only glyph runs are asked for a page; the other kinds count as page 0 and can join each
        // other's batches.
        const uint32_t page = run.kind == Kind::Glyphs ? list.pageOf(run) : 0;
        const uint32_t end = run.first + run.count;
        // The lower bound on count in each branch keeps a run too short to draw from opening an
        // empty batch, which would upset the comparison of command counts.
        if (run.kind == Kind::Lines && run.count >= 2) {
            addBatch(batches, page);
            const auto& l = list.lineVertices();
            // Vertices are taken in pairs and an odd one at the end is dropped: first 10 and count
            // 5 give end 15, so i takes 10 and 12 and stops at 14. These vertices are given an
            // alpha of 1, while blended lines bring their own.
            for (uint32_t i = run.first; i + 1 < end; i += 2)
                addLine(batches.back().vertices, l[i].x, l[i].y, l[i + 1].x, l[i + 1].y,
                        {l[i].r, l[i].g, l[i].b, 1}, {l[i + 1].r, l[i + 1].g, l[i + 1].b, 1},
                        run.lineWidth);
        } else if (run.kind == Kind::BlendedLines && run.count >= 2) {
            addBatch(batches, page);
            const auto& s = list.shapeVertices();
            for (uint32_t i = run.first; i + 1 < end; i += 2)
                addLine(batches.back().vertices, s[i].x, s[i].y, s[i + 1].x, s[i + 1].y,
                        {s[i].r, s[i].g, s[i].b, s[i].a},
                        {s[i + 1].r, s[i + 1].g, s[i + 1].b, s[i + 1].a}, run.lineWidth);
        } else if (run.kind == Kind::Triangles && run.count >= 3) {
            addBatch(batches, page);
            const auto& s = list.shapeVertices();
            for (uint32_t i = run.first; i + 2 < end; i += 3)
                for (uint32_t k = i; k < i + 3; ++k)
                    batches.back().vertices.push_back(
                        vertex(s[k].x, s[k].y, 0, 0, s[k].r, s[k].g, s[k].b, s[k].a, 0));
        } else if (run.kind == Kind::Glyphs && run.count >= 4) {
            addBatch(batches, page);
            // Glyph runs count corners, four to a quad, while glyphQuads() holds whole quads,
            // hence i / 4: first 8 and count 8 read quads 2 and 3.
            for (uint32_t i = run.first; i + 3 < end; i += 4) {
                const CKXDrawList::GlyphQuad& quad = list.glyphQuads()[i / 4];
                for (int k : {0, 1, 3, 1, 2, 3}) {
                    const CKXDrawList::GlyphVertex g = quad.corner(k);
                    batches.back().vertices.push_back(
                        vertex(g.x, g.y, g.u, g.v, g.r, g.g, g.b, g.a, g.outlineGrey));
                }
            }
        }
    }
    return batches;
}

// Each command becomes a batch of its own, with no joining. Two commands in a row on the same page
// would therefore give more batches than glTriangles does, so the test also holds the recorder to
// joining them.
std::vector<Batch> recordedTriangles(const KX_FRAME_VIEW& view) {
    std::vector<Batch> batches;
    for (uint32_t c = 0; c < view.commandCount; ++c) {
        const KX_FRAME_COMMAND& command = view.commands[c];
        Batch batch{command.page, {}};
        for (uint32_t i = 0; i < command.indexCount; ++i)
            batch.vertices.push_back(view.vertices[view.indices[command.firstIndex + i]]);
        batches.push_back(batch);
    }
    return batches;
}

bool sameVertex(const KX_FRAME_VERTEX& a, const KX_FRAME_VERTEX& b) {
    // Compares bits with no tolerance: even 0.0f and -0.0f count as different. Both sides must
    // come to their numbers by the same arithmetic.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string describe(const KX_FRAME_VERTEX& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + " uv " + std::to_string(v.u) +
           ", " + std::to_string(v.v) + " rgba " + std::to_string(v.r) + " " +
           std::to_string(v.g) + " " + std::to_string(v.b) + " " + std::to_string(v.a) + ")";
}

struct Look {
    // Becomes the end of the test's name, so it must be unique among the looks and hold only
    // characters GoogleTest accepts there: letters, digits and underscores.
    const char* name;
    uint32_t labelFlags;
    recorded::Rect rect;  // also set on the GL port, through KX_IOCTL_SET_VIDEO_RECT
    bool shapes = false;
};

// Applied alike to both ports. The rectangle is left out because the two sides receive it
// differently: the GL port through setPortRect, the recording port within the record request.
void applyLook(int port, const Look& look) {
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    style.flags = look.labelFlags;
    style.plateAlpha = 160;
    KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    if (look.shapes) recorded::setShapesAndTracks(port);
}

void setPortRect(int port, const recorded::Rect& r) {
    KX_VIDEO_RECT rect{sizeof(KX_VIDEO_RECT), r.flags, r.x, r.y, r.width, r.height};
    KX_Ioctl(port, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect);
}

class RecordedList : public GlPortTestWithParam<Look> {
protected:
    RecordedList() : GlPortTestWithParam<Look>(71, kWidth, kHeight, nothingEnabled()) {}
};

TEST_P(RecordedList, HeavySceneGivesTheGlPathsTriangles) {
    const Look& look = GetParam();
    const std::unique_ptr<HeavyScene> scene = makeHeavyScene(1);
    recorded::feedHeavyScene(glPort.id(), *scene);
    applyLook(glPort.id(), look);
    setPortRect(glPort.id(), look.rect);
    // A second port with the same scene and options, so that neither the GL draw nor the kept
    // drawer touches the one that records.
    OpenPort recording(72, nothingEnabled());
    ASSERT_TRUE(recording.ok());
    recorded::feedHeavyScene(recording.id(), *scene);
    applyLook(recording.id(), look);

    std::vector<Batch> expected;
    {
        // The scope ends the swap before the recording starts. The triangles are built inside it,
        // since list() refers to the drawer that kept owns.
        KeptListPort kept(glPort.id());
        ASSERT_TRUE(kept.ok());
        // The context has to be current before the clear and the draw, both of which issue GL
        // calls.
        gl.makeCurrent();
        gl.clear();
        ASSERT_EQ(KX_Draw_PTS(glPort.id(), gl.display(), gl.handle(), scene->pts, scene->frameNo), 0);
        expected = glTriangles(kept.list());
    }
    const recorded::Record record =
        recorded::recordFrame(recording.id(), kWidth, kHeight, scene->frameNo, scene->pts, look.rect);
    ASSERT_EQ(record.status, 0);
    ASSERT_NE(record.view, nullptr);
    const std::vector<Batch> actual = recordedTriangles(*record.view);

    size_t triangles = 0;
    // Fatal on purpose: the loop below indexes actual by the size of expected. The same holds for
    // the vertex counts inside it.
    ASSERT_EQ(actual.size(), expected.size()) << "commands";
    for (size_t c = 0; c < expected.size(); ++c) {
        EXPECT_EQ(actual[c].page, expected[c].page) << "command " << c;
        ASSERT_EQ(actual[c].vertices.size(), expected[c].vertices.size()) << "command " << c;
        for (size_t i = 0; i < expected[c].vertices.size(); ++i)
            ASSERT_TRUE(sameVertex(actual[c].vertices[i], expected[c].vertices[i]))
                << "command " << c << " vertex " << i << ": " << describe(actual[c].vertices[i])
                << " against " << describe(expected[c].vertices[i]);
        triangles += expected[c].vertices.size() / 3;
    }
    // The heavy frame is thousands of lines and glyphs: a list that lost its text or its cells
    // would still compare equal on both sides, so the size is held too.
    EXPECT_GT(triangles, 10000u);
    const KX_FRAME_VIEW& view = *record.view;
    EXPECT_EQ(view.areaWidth, kWidth);
    EXPECT_EQ(view.areaHeight, kHeight);
    for (uint32_t c = 0; c < view.commandCount; ++c) {
        const KX_FRAME_COMMAND& command = view.commands[c];
        // Only the flag narrows the clip. A rectangle without KX_VIDEO_CLIP, as in the
        // VideoRectangle look, still expects the whole area of 1280 by 720.
        const bool clip = (look.rect.flags & KX_VIDEO_CLIP) != 0;
        EXPECT_EQ(command.clipX, clip ? look.rect.x : 0);
        // The rectangle and the command count y from opposite edges, so the expected value is
        // flipped: y 120 and height 400 in an area 720 high give 720 - 120 - 400 = 200.
        EXPECT_EQ(command.clipY, clip ? kHeight - look.rect.y - look.rect.height : 0);
        EXPECT_EQ(command.clipWidth, clip ? look.rect.width : kWidth);
        EXPECT_EQ(command.clipHeight, clip ? look.rect.height : kHeight);
    }
}

constexpr uint32_t kAllLabelStyles = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE |
                                     KX_LABEL_APART | KX_LABEL_NAME_BANDS | KX_LABEL_CONTRAST |
                                     KX_LABEL_ROWS_FOLLOW_TEXT;

// The looks include a rectangle both with and without KX_VIDEO_CLIP, so both outcomes of the clip
// checks are run, and shapes with and without a clip.
INSTANTIATE_TEST_SUITE_P(
    Looks, RecordedList,
    ::testing::Values(Look{"Plain", 0, {}},
                      Look{"EveryLabelStyle", kAllLabelStyles, {}},
                      Look{"VideoRectangle", KX_LABEL_PLATE, {0, 200, 90, 800, 450}},
                      Look{"ClippedVideoRectangle", KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE,
                           {KX_VIDEO_CLIP, 300, 120, 700, 400}},
                      Look{"ShapesAndTracks", KX_LABEL_PLATE, {}, true},
                      Look{"ClippedShapes", KX_LABEL_CONTRAST, {KX_VIDEO_CLIP, 100, 50, 900, 500},
                           true}),
    [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

}  // namespace

// The recorded frame's contract as the header states it: statuses, how long a view stays as it
// is, and the pages' generations. None of it needs a display: a record makes no OpenGL call.
#include "recorded_scene.h"

#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifdef KESTRIX_SOFTWARE_RENDER
#include "kx_software_render.h"
#endif

namespace {

// The numbers after it are in use too: kPort + 1 has to stay closed for the PortNotOpen case, and
// kPort + 2 is opened by AnotherPortsRecord.
constexpr int kPort = 81;
constexpr int kWidth = 960, kHeight = 540;

// A port holding the heavy scene, recorded at the scene's frame.
class HeavyPort {
public:
    // The scene is built even if the port fails to open, but it is fed only to an open one, so a
    // test checks ok() before it records.
    explicit HeavyPort(int port = kPort) : port_(port, nothingEnabled()), scene_(makeHeavyScene(1)) {
        if (port_.ok()) recorded::feedHeavyScene(port, *scene_);
    }
    bool ok() const { return port_.ok(); }
    int id() const { return port_.id(); }
    const HeavyScene& scene() const { return *scene_; }
    // Each call is a new record on the same port and takes the place of the last view; a test that
    // compares two of them copies the first before asking for the second.
    recorded::Record record(const recorded::Rect& rect = {}) const {
        return recorded::recordFrame(id(), kWidth, kHeight, scene_->frameNo, scene_->pts, rect);
    }

private:
    OpenPort port_;
    std::unique_ptr<HeavyScene> scene_;
};

// The smallest request that succeeds: a size and an area, with the rest zero. Each status case
// spoils one thing in it, so the status can have only that cause.
KX_RECORD_FRAME request(int32_t width, int32_t height) {
    KX_RECORD_FRAME r{};
    r.size = sizeof r;
    r.areaWidth = width;
    r.areaHeight = height;
    return r;
}

struct StatusCase {
    const char* name;
    std::function<int(int port)> call;
    int expected;
};

// Takes the request by value, so what the call writes into it is lost and only the status comes
// back. The length is apart from r.size, which lets a case make the two disagree.
int recordWith(int port, KX_RECORD_FRAME r, int length = sizeof(KX_RECORD_FRAME)) {
    return KX_Ioctl(port, KX_IOCTL_RECORD_FRAME, &r, length);
}

// The expected values fall into groups: -2 for a missing record or a wrong length or size,
// KX_ERROR_BOUNDS for an area or rectangle out of range, -1 for a port that is not open and -3 for
// the two kept command numbers. LargestArea and AreaBeyondBound stand on either side of the limit,
// KX_RECORD_MAX_AREA and one more.
const StatusCase kStatusCases[] = {
    {"Recorded", [](int p) { return recordWith(p, request(kWidth, kHeight)); }, 0},
    {"LargestArea", [](int p) { return recordWith(p, request(KX_RECORD_MAX_AREA, 1)); }, 0},
    {"NullRecord", [](int p) { return KX_Ioctl(p, KX_IOCTL_RECORD_FRAME, nullptr, 48); }, -2},
    {"LengthBelowSize", [](int p) { return recordWith(p, request(kWidth, kHeight), 40); }, -2},
    {"SizeBelowFirstVersion",
     [](int p) {
         KX_RECORD_FRAME r = request(kWidth, kHeight);
         // Only the size field is too small; the length passed is still that of the whole struct.
         r.size = KX_RECORD_FRAME_SIZE_V1 - 8;
         return recordWith(p, r);
     },
     -2},
    {"NoArea", [](int p) { return recordWith(p, request(0, kHeight)); }, KX_ERROR_BOUNDS},
    {"NegativeArea", [](int p) { return recordWith(p, request(kWidth, -5)); }, KX_ERROR_BOUNDS},
    {"AreaBeyondBound",
     [](int p) { return recordWith(p, request(KX_RECORD_MAX_AREA + 1, kHeight)); },
     KX_ERROR_BOUNDS},
    {"NegativeVideoWidth",
     [](int p) {
         KX_RECORD_FRAME r = request(kWidth, kHeight);
         // The area is valid, so the negative width alone must bring the bounds error.
         r.videoWidth = -1;
         return recordWith(p, r);
     },
     KX_ERROR_BOUNDS},
    {"PortNotOpen", [](int) { return recordWith(kPort + 1, request(kWidth, kHeight)); }, -1},
    {"Released",
     [](int p) {
         // Nothing has been recorded on this port yet: a release with no frame to give back is
         // expected to succeed as well.
         KX_RELEASE_FRAME r{sizeof r, 0};
         return KX_Ioctl(p, KX_IOCTL_RELEASE_FRAME, &r, sizeof r);
     },
     0},
    {"ReleaseTooShort",
     [](int p) {
         KX_RELEASE_FRAME r{sizeof r, 0};
         return KX_Ioctl(p, KX_IOCTL_RELEASE_FRAME, &r, 4);
     },
     -2},
    {"KeptCommand16", [](int p) { return KX_Ioctl(p, 0x4B580016, nullptr, 0); }, -3},
    {"KeptCommand17", [](int p) { return KX_Ioctl(p, 0x4B580017, nullptr, 0); }, -3},
};

class RecordStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RecordStatus, IsTheHeadersStatus) {
    // A new port for each case, so no case sees what an earlier one recorded or released.
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    EXPECT_EQ(GetParam().call(port.id()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordStatus, ::testing::ValuesIn(kStatusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RecordStatus, FailedRecordGivesNoView) {
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    // A good record comes first, so the port has a view it could wrongly hand out when the next
    // request fails.
    ASSERT_EQ(port.record().status, 0);
    KX_RECORD_FRAME r = request(0, kHeight);
    // Any pointer that is not null will do. It is never followed; it only shows that the failing
    // call wrote null over it.
    r.view = reinterpret_cast<const KX_FRAME_VIEW*>(&r);  // overwritten
    EXPECT_EQ(recordWith(port.id(), r), KX_ERROR_BOUNDS);
    // Called directly, since recordWith works on a copy and would leave r.view as it was.
    EXPECT_EQ(KX_Ioctl(port.id(), KX_IOCTL_RECORD_FRAME, &r, sizeof r), KX_ERROR_BOUNDS);
    EXPECT_EQ(r.view, nullptr);
}

// What may happen between a record and the host's reading of its view without changing it.
struct Between {
    const char* name;
    // Runs after the record and before the view is read again, with the port that made the record.
    std::function<void(const HeavyPort& port)> call;
};

// Works on a copy of the objects, moved on by one frame and 40 in time, because the scene itself
// is read again by other calls.
void feedAnotherFrame(const HeavyPort& port) {
    const HeavyScene& s = port.scene();
    std::vector<RV_KX_INTL_OBJECT> objects = s.objects;
    for (RV_KX_INTL_OBJECT& o : objects) o.nFrameNo = s.frameNo + 1, o.nPTS = s.pts + 40;
    KX_InputCommonData(port.id(), KX_DATATYPE_INTL, objects.data(), s.objectBufferLength(),
                       static_cast<int>(s.frameNo + 1));
}

const Between kBetween[] = {
    {"DrawWithoutContext",
     [](const HeavyPort& p) {
         // No display and no window, so the port is drawn without a GL context.
         KX_Draw_PTS(p.id(), nullptr, 0, p.scene().pts, p.scene().frameNo);
     }},
    {"Input", feedAnotherFrame},
    {"LabelStyle",
     [](const HeavyPort& p) {
         KX_LABEL_STYLE style{sizeof style, KX_LABEL_PLATE | KX_LABEL_OUTLINE, 255, {}, 300, 0};
         KX_Ioctl(p.id(), KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
     }},
    {"ResetAndClean",
     [](const HeavyPort& p) {
         KX_Reset(p.id(), KX_DATATYPE_INTL);
         KX_Clean(p.id(), 0);
     }},
    {"RecordTooShort",
     [](const HeavyPort& p) {
         KX_RECORD_FRAME r = request(kWidth, kHeight);
         // The length of 40 makes this record fail, as in LengthBelowSize: a refused request must
         // leave the earlier view alone.
         KX_Ioctl(p.id(), KX_IOCTL_RECORD_FRAME, &r, 40);
     }},
    {"AnotherPortsRecord",
     [](const HeavyPort&) {
         // The other port is opened, recorded and closed again within this call, so the first
         // port's view has to outlast all three.
         HeavyPort other(kPort + 2);
         other.record();
     }},
};

class RecordedViewLifetime : public ::testing::TestWithParam<Between> {};

TEST_P(RecordedViewLifetime, ViewStaysAsItWas) {
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    const recorded::Record record = port.record();
    ASSERT_EQ(record.status, 0);
    // Taken before the event. The same pointer is read again afterwards, so a change made in place
    // shows up as a difference from this copy.
    const recorded::ViewCopy before = recorded::copyView(*record.view);
    // Two empty views would compare equal and prove nothing.
    ASSERT_GT(before.vertices.size(), 0u);
    GetParam().call(port);
    EXPECT_TRUE(recorded::sameContents(recorded::copyView(*record.view), before));
    EXPECT_EQ(record.view->sequence, before.sequence);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordedViewLifetime, ::testing::ValuesIn(kBetween),
                         [](const ::testing::TestParamInfo<Between>& info) {
                             return std::string(info.param.name);
                         });

TEST(RecordedViewLifetime, NextRecordIsTheNextFrame) {
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    const recorded::Record first = port.record();
    ASSERT_EQ(first.status, 0);
    // Both numbers are saved now because the next record may replace what first.view points to.
    const uint32_t sequence = first.view->sequence;
    const size_t heavyVertices = first.view->vertexCount;
    // Objects and motion are both cleared, so the second record has nothing to draw. It still
    // succeeds and takes the next sequence number, with no commands and a null vertex array.
    KX_Reset(port.id(), KX_DATATYPE_INTL);
    KX_Reset(port.id(), KX_DATATYPE_MOTION);
    const recorded::Record second = port.record();
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.view->sequence, sequence + 1);
    EXPECT_LT(second.view->vertexCount, heavyVertices);
    EXPECT_EQ(second.view->commandCount, 0u);
    EXPECT_EQ(second.view->vertices, nullptr);
}

TEST(RecordedViewLifetime, ReleaseThenRecordGivesTheSamePages) {
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    // Copied at once, as the view is given back two lines further on.
    const recorded::ViewCopy before = recorded::copyView(*port.record().view);
    ASSERT_GT(before.pages.size(), 0u);
    ASSERT_EQ(recorded::releaseFrame(port.id()), 0);
    const recorded::ViewCopy after = recorded::copyView(*port.record().view);
    // Releasing does not restart the count: if the first record is number 5, the one after the
    // release is number 6.
    EXPECT_EQ(after.sequence, before.sequence + 1);
    recorded::ViewCopy sameSequence = after;
    sameSequence.sequence = before.sequence;
    EXPECT_TRUE(recorded::sameContents(sameSequence, before));
}

// A record is the port's draw for the frame stats and the hit test, as the header says.
TEST(RecordedViewLifetime, RecordIsThePortsDrawForStatsAndHitTest) {
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    const recorded::Record record = port.record();
    ASSERT_EQ(record.status, 0);
    KX_FRAME_STATS stats{};
    stats.size = sizeof stats;
    ASSERT_EQ(KX_Ioctl(port.id(), KX_IOCTL_GET_FRAME_STATS, &stats, sizeof stats), 0);
    // Every object of the scene is expected to be drawn, none dropped.
    EXPECT_EQ(stats.objectsDrawn, port.scene().objects.size());
    EXPECT_GT(stats.lines, 0u);
    EXPECT_GT(stats.glyphs, 0u);
    EXPECT_GT(stats.motionCellsDrawn, 0u);
    // Every line and glyph quad is two triangles; plates and filled shapes come on top.
    EXPECT_GE(record.view->indexCount, 6u * (stats.lines + stats.glyphs));
    const RV_KX_OBJECT_FACE& face = port.scene().faces.front();
    KX_HIT_TEST hit{};
    hit.size = sizeof hit;
    // Scales the face's centre from analysis space to the recorded area: a centre at half of
    // KX_ANALYSIS_SPACE lands at 480, 270. The record was made without a rectangle, so the whole
    // area counts. Multiplying first matters, since dividing first in whole numbers would give 0
    // for any centre below KX_ANALYSIS_SPACE.
    hit.x = face.nCenterX * kWidth / KX_ANALYSIS_SPACE;
    hit.y = face.nCenterY * kHeight / KX_ANALYSIS_SPACE;
    ASSERT_EQ(KX_Ioctl(port.id(), KX_IOCTL_HIT_TEST, &hit, sizeof hit), 0);
    EXPECT_EQ(hit.found, 1u);
}

// Each page listed once, with its size and channels as the header states them, and every
// command's page among them.
TEST(RecordedPages, ListedOnceWithTheirFormat) {
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    // Outlined text is what brings in the pages of two channels that the test looks for at the
    // end.
    KX_LABEL_STYLE style{sizeof style, KX_LABEL_OUTLINE, 160, {}, 100, 0};
    KX_Ioctl(port.id(), KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    const KX_FRAME_VIEW& view = *port.record().view;
    ASSERT_GT(view.pageCount, 0u);
    bool twoChannels = false;
    for (uint32_t i = 0; i < view.pageCount; ++i) {
        const KX_FRAME_PAGE& page = view.pages[i];
        // 0 is kept for commands that sample no page, so no page may use it as its id.
        EXPECT_NE(page.id, 0u);
        EXPECT_TRUE(page.channels == 1 || page.channels == 2);
        twoChannels = twoChannels || page.channels == 2;
        EXPECT_GT(page.width, 0u);
        EXPECT_NE(page.pixels, nullptr);
        // Texel (0, 0) is opaque glyph coverage: plates sample it.
        EXPECT_EQ(page.pixels[0], 255);
        // Compared with each page before it, which covers every pair once.
        for (uint32_t k = 0; k < i; ++k) EXPECT_NE(view.pages[k].id, page.id);
    }
    EXPECT_TRUE(twoChannels) << "outlined text samples pages of glyph and outline";
    for (uint32_t c = 0; c < view.commandCount; ++c) {
        const uint32_t page = view.commands[c].page;
        // Page 0 passes without being listed; any other number has to be found among the view's
        // pages.
        bool listed = page == 0;
        for (uint32_t i = 0; i < view.pageCount; ++i) listed = listed || view.pages[i].id == page;
        EXPECT_TRUE(listed) << "command " << c << " samples page " << page;
        // Commands are plain triangle lists, so a remainder would mean a cut triangle.
        EXPECT_EQ(view.commands[c].indexCount % 3, 0u);
    }
}

// The same frame again changes no generation; text of a new size rasterises new glyphs into pages
// whose generation is new, and a host that uploads by generation converts those alone.
TEST(RecordedPages, GenerationChangesOnlyWithThePixels) {
    HeavyPort port;
    ASSERT_TRUE(port.ok());
    // Both records are copied, since the second takes the place of the first.
    const recorded::ViewCopy first = recorded::copyView(*port.record().view);
    const recorded::ViewCopy again = recorded::copyView(*port.record().view);
    ASSERT_EQ(again.pages.size(), first.pages.size());
    for (size_t i = 0; i < first.pages.size(); ++i) {
        EXPECT_EQ(again.pages[i].record.id, first.pages[i].record.id);
        EXPECT_EQ(again.pages[i].record.generation, first.pages[i].record.generation);
        EXPECT_EQ(again.pages[i].pixels, first.pages[i].pixels);
    }
    // A text size no other test draws: its glyphs are new to the atlas.
    KX_LABEL_STYLE style{sizeof style, 0, 160, {}, 173, 0};
    KX_Ioctl(port.id(), KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    const recorded::ViewCopy bigger = recorded::copyView(*port.record().view);
    size_t changed = 0;
    for (const recorded::ViewCopy::Page& page : bigger.pages) {
        const recorded::ViewCopy::Page* known = nullptr;
        for (const recorded::ViewCopy::Page& old : first.pages)
            if (old.record.id == page.record.id) known = &old;
        // A page counts as changed if its id is new or its generation has moved on, and its pixels
        // may then be anything. A page that claims to be unchanged must match the first record
        // byte for byte.
        if (known == nullptr || known->record.generation != page.record.generation) {
            ++changed;
            continue;
        }
        EXPECT_EQ(page.pixels, known->pixels) << "page " << page.record.id << " changed unmarked";
    }
    // Without this the test would pass even if the new text size had no effect and every page
    // stayed the same.
    EXPECT_GT(changed, 0u);
#ifdef KESTRIX_SOFTWARE_RENDER
    // The host side: pages converted once a generation.
    const recorded::Record record = port.record();
    kx_software_renderer* renderer = kx_software_renderer_new();
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, nullptr, 0);
    ASSERT_EQ(kx_software_render(renderer, record.view, image), 0);
    // The first render meets every page for the first time and converts each once. The second
    // render, of the same frame recorded again, finds the generations unchanged, so the count has
    // to stay where it was.
    EXPECT_EQ(kx_software_pages_converted(renderer), record.view->pageCount);
    ASSERT_EQ(kx_software_render(renderer, port.record().view, image), 0);
    EXPECT_EQ(kx_software_pages_converted(renderer), record.view->pageCount);
    pixman_image_unref(image);
    kx_software_renderer_free(renderer);
#endif
}

}  // namespace

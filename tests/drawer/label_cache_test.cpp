// A port's labels laid out once: what the cache gives back must be exactly what a fresh layout
// records, never a glyph of a font that went or a page the atlas dropped, and within its bounds.
#include "support/text_drawer_fixture.h"

#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/label_cache.h"
#include "text/recording_font.h"
#include "text/text_font_cache.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern "C" int XInitThreads(void);

namespace {

// Before any other Xlib call of the program.
const int kXlibThreads = XInitThreads();

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// What a frame recorded, compared bit for bit.
struct Recorded {
    std::vector<CKXDrawList::GlyphVertex> glyphs;
    std::vector<uint32_t> pages;  // of each run

    bool operator==(const Recorded& other) const {
        return sameBytes(glyphs, other.glyphs) &&
               pages == other.pages;
    }

    template <typename T>
    static bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
};

Recorded recordedBy(const CLinuxDrawer& drawer) {
    Recorded recorded{drawer.recorded().glyphVertices(), {}};
    for (const CKXDrawList::Run& run : drawer.recorded().runs()) recorded.pages.push_back(run.page);
    return recorded;
}

struct Label {
    const char* text;
    std::vector<__KXPOINT> outline;
    int32_t fontSize;
    TextStyle style;
};

// Draws the labels as one frame and returns what it recorded; the frame is then submitted.
Recorded drawFrame(CLinuxDrawer& drawer, const std::vector<Label>& labels, float dx = 0.0f) {
    for (const Label& label : labels) {
        std::vector<__KXPOINT> moved = label.outline;
        for (__KXPOINT& point : moved) point.x += dx;
        drawer.SetTextStyle(label.style);
        drawer.DrawString(label.text, moved.data(), static_cast<int32_t>(moved.size()),
                          {1.0f, 0.2f, 0.1f}, label.fontSize);
    }
    Recorded recorded = recordedBy(drawer);
    drawer.submitRecorded();
    return recorded;
}

TextStyle styled(bool plate, bool outline, bool contrast) {
    TextStyle style;
    style.plate = plate;
    style.plateAlpha = 160;
    style.outline = outline;
    style.contrast = contrast;
    return style;
}

const std::vector<__KXPOINT> kAlong = {{40, 60}, {300, 60}, {300, 110}, {40, 110}, {40, 60}};
const std::vector<__KXPOINT> kTurned = {{60, 300}, {260, 200}, {280, 240}, {80, 340}, {60, 300}};
const std::vector<__KXPOINT> kStacked = {{500, 100}, {500, 400}, {540, 400}, {540, 100}};
// Near the lower edge: the anchor moves by a line.
const std::vector<__KXPOINT> kLow = {{40, 750}, {300, 750}, {300, 760}, {40, 760}, {40, 750}};

const std::vector<Label> kLabels = {
    {"ID=17 Scroe=0.93", kAlong, 20, TextStyle{}},
    {"\xE4\xB8\xAD\xE6\x96\x87 name", kTurned, 24, TextStyle{}},
    {"STACK", kStacked, 18, TextStyle{}},
    {"low label", kLow, 22, TextStyle{}},
    {"plate", kAlong, 20, styled(true, false, false)},
    {"outline", kTurned, 20, styled(false, true, false)},
    {"every style", kStacked, 26, styled(true, true, true)},
    {"", kAlong, 20, styled(true, true, false)},
};

class LabelCacheTest : public TextDrawerTest {};

// The second frame comes from the cache, at another place: a drawer that never drew these labels
// lays them out there afresh.
TEST_F(LabelCacheTest, CachedLabelsRecordWhatAFreshLayoutRecords) {
    for (size_t i = 0; i < kLabels.size(); ++i) {
        SCOPED_TRACE(kLabels[i].text);
        const std::vector<Label> one = {kLabels[i]};
        drawFrame(drawer, one);
        const Recorded cached = drawFrame(drawer, one, 7.5f);
        CLinuxDrawer fresh;
        sizeDrawerFor(fresh, gl);
        EXPECT_TRUE(cached == drawFrame(fresh, one, 7.5f));
    }
    // And all of them in one frame, where runs of one label meet the next.
    drawFrame(drawer, kLabels);
    const Recorded cached = drawFrame(drawer, kLabels, -3.0f);
    CLinuxDrawer fresh;
    sizeDrawerFor(fresh, gl);
    EXPECT_TRUE(cached == drawFrame(fresh, kLabels, -3.0f));
}

// A frame's look-ups are tried first where the frame before found its labels: a next frame in
// another order, with a text that shares the place's first bytes, another size of the same text
// or one label fewer, still records what a fresh layout records.
TEST_F(LabelCacheTest, ANextFrameOfOtherLabelsRecordsWhatAFreshLayoutRecords) {
    std::vector<Label> reversed(kLabels.rbegin(), kLabels.rend());
    std::vector<Label> changed = kLabels;
    changed[0].text = "ID=17 Scroe=0.9";  // the first bytes of the label that stood there
    changed[2].fontSize = 19;              // the same text at another size
    std::vector<Label> fewer(kLabels.begin() + 1, kLabels.end());
    const std::vector<Label>* nextFrames[] = {&reversed, &changed, &fewer, &kLabels};
    drawFrame(drawer, kLabels);
    for (const std::vector<Label>* next : nextFrames) {
        const Recorded cached = drawFrame(drawer, *next, 2.0f);
        CLinuxDrawer fresh;
        sizeDrawerFor(fresh, gl);
        EXPECT_TRUE(cached == drawFrame(fresh, *next, 2.0f)) << next->front().text;
    }
}

TEST_F(LabelCacheTest, MeasuringAgainGivesTheFreshExtent) {
    TextExtent first{}, again{}, freshExtent{};
    ASSERT_TRUE(drawer.MeasureString("ID=17 \xE4\xB8\xAD", 20, &first));
    drawFrame(drawer, {{"ID=17 \xE4\xB8\xAD", kAlong, 20, TextStyle{}}});
    ASSERT_TRUE(drawer.MeasureString("ID=17 \xE4\xB8\xAD", 20, &again));
    CLinuxDrawer fresh;
    sizeDrawerFor(fresh, gl);
    ASSERT_TRUE(fresh.MeasureString("ID=17 \xE4\xB8\xAD", 20, &freshExtent));
    EXPECT_EQ(std::memcmp(&again, &first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&again, &freshExtent, sizeof first), 0);
}

// Another font file: labels cached with the old one would draw its glyphs.
TEST_F(LabelCacheTest, AnotherFontFileEndsTheCachedLabels) {
    const std::vector<Label> labels = {kLabels[0], kLabels[2]};
    const Recorded before = drawFrame(drawer, labels);
    ASSERT_TRUE(chooseTextFontFile(kDejaVu));
    const Recorded after = drawFrame(drawer, labels);
    CLinuxDrawer fresh;
    sizeDrawerFor(fresh, gl);
    const Recorded expected = drawFrame(fresh, labels);
    ASSERT_TRUE(chooseTextFontFile(nullptr));
    EXPECT_FALSE(before == expected) << "the two faces should lay the labels out differently";
    EXPECT_TRUE(after == expected);
}

// Glyphs of 1800 pixels take a page of 2 to 4 MiB each: 23 of them push every older page out.
void fillTheAtlas() {
    HeldFontSet fonts(HeldFontSet::Which::Primary);
    CKXRecordingFont* font = fonts->fontFor(1800);
    ASSERT_NE(font, nullptr);
    CKXDrawList list;
    GlyphTarget target;
    target.list = &list;
    font->record(L"ABCDEFGHKMNOPQRSTUVWXYZ", -1, target);
}

bool allPagesAlive(const Recorded& recorded) {
    ZR_Guard guard(&textLock());
    for (uint32_t page : recorded.pages)
        if (page != CKXDrawList::kNoPage && !glyphAtlas().alive(page)) return false;
    return true;
}

// The atlas drops the pages of labels no frame is drawing: their cached quads must not be used.
TEST_F(LabelCacheTest, ADroppedPageEndsTheLabelsThatSampleIt) {
    const std::vector<Label> labels = {kLabels[0], kLabels[6]};
    const Recorded before = drawFrame(drawer, labels);
    fillTheAtlas();
    ASSERT_FALSE(allPagesAlive(before)) << "the atlas kept the labels' pages";
    const Recorded after = drawFrame(drawer, labels);
    EXPECT_TRUE(allPagesAlive(after));
    CLinuxDrawer fresh;
    sizeDrawerFor(fresh, gl);
    EXPECT_TRUE(after == drawFrame(fresh, labels));
}

// A label as a font would leave it: quads on no page, so that only the counting is looked at.
void fillForm(CachedLabel& label, size_t quads) {
    label.fontsGeneration = recordingFontsGeneration();
    label.forms[0].glyphs.resize(quads);
    label.forms[0].made = true;
}

TEST(LabelCacheBound, LabelsAndBytesStayWithinTheBoundsLeastRecentlyUsedFirst) {
    struct Case {
        const char* name;
        size_t labels;
        size_t quadsEach;
    };
    const Case cases[] = {
        {"many small labels", CKXLabelCache::kMaxLabels + 900, 8},
        {"long labels", 400, 500},  // about 20 KiB each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKXLabelCache cache;
        for (size_t i = 0; i < c.labels; ++i) {
            const std::string text = "label " + std::to_string(i);
            fillForm(*cache.add(text.c_str(), 20), c.quadsEach);
            cache.trim();
            // The first label, used every time, is never the least recently used.
            ASSERT_NE(cache.find("label 0", 20), nullptr) << "after " << i;
            cache.trim();
            ASSERT_LE(cache.count(), CKXLabelCache::kMaxLabels);
            ASSERT_LE(cache.bytes(), CKXLabelCache::kMaxBytes);
        }
        EXPECT_EQ(cache.find("label 1", 20), nullptr) << "an old label stayed";
        const std::string newest = "label " + std::to_string(c.labels - 1);
        EXPECT_NE(cache.find(newest.c_str(), 20), nullptr);
    }
    // One label beyond the bytes alone stays while it is the one in use.
    CKXLabelCache cache;
    fillForm(*cache.add("huge", 20), CKXLabelCache::kMaxBytes / sizeof(LaidOutQuad) + 1);
    cache.trim();
    EXPECT_NE(cache.find("huge", 20), nullptr);
}

// Four ports on four threads draw labels, a third of them new every frame, while one of them
// now and then pushes the atlas over its bound: each port's last frame, from its cache, is what
// a fresh layout records, on pages still there.
struct PortResult {
    bool windowOk = false;
    bool sameAsFresh = false;
    bool pagesAlive = false;
};

std::vector<Label> frameLabels(int port, int frame) {
    static const char* const kNames[] = {"car", "\xE4\xB8\xAD", "bus", "person", "bike"};
    std::vector<Label> labels;
    for (int i = 0; i < 12; ++i) {
        // Every third label names the frame: new text each time.
        const int id = i % 3 == 0 ? frame * 100 + i : i;
        static thread_local std::vector<std::string> texts(12);
        texts[i] = std::string(kNames[(i + port) % 5]) + " ID=" + std::to_string(id);
        const float y = 20.0f + 30.0f * i;
        const std::vector<__KXPOINT>& shape = i % 4 == 3 ? kStacked : kAlong;
        std::vector<__KXPOINT> outline = shape;
        for (__KXPOINT& point : outline) point.y += i % 4 == 3 ? 0.0f : y;
        labels.push_back({texts[i].c_str(), outline, 14 + (i + port) % 4 * 4,
                          i % 2 ? styled(true, true, false) : TextStyle{}});
    }
    return labels;
}

// Draws the labels into the drawer's frame and leaves it open: its pages stay while it is.
Recorded recordOpenFrame(CLinuxDrawer& drawer, const std::vector<Label>& labels) {
    for (const Label& label : labels) {
        drawer.SetTextStyle(label.style);
        drawer.DrawString(label.text, label.outline.data(),
                          static_cast<int32_t>(label.outline.size()), {1.0f, 0.2f, 0.1f},
                          label.fontSize);
    }
    return recordedBy(drawer);
}

void drawPort(int port, PortResult* result) {
    GlWindow gl(640, 480);
    result->windowOk = gl.ok();
    if (!gl.ok()) return;
    CLinuxDrawer drawer;
    sizeDrawerFor(drawer, gl);
    const int frames = 40;
    for (int frame = 0; frame < frames; ++frame) {
        if (port == 0 && frame % 4 == 2) {
            const char letters[3] = {static_cast<char>('A' + frame % 26),
                                     static_cast<char>('N' + frame % 13), 0};
            drawFrame(drawer, {{letters, kAlong, 1800, TextStyle{}}});
        }
        drawFrame(drawer, frameLabels(port, frame));
    }
    // The same labels again, every one of them from the cache, beside a drawer that lays them
    // out afresh while the first frame keeps its pages.
    const std::vector<Label> last = frameLabels(port, frames - 1);
    CLinuxDrawer fresh;
    sizeDrawerFor(fresh, gl);
    const Recorded cached = recordOpenFrame(drawer, last);
    result->pagesAlive = allPagesAlive(cached);
    result->sameAsFresh = cached == recordOpenFrame(fresh, last);
    drawer.submitRecorded();
    fresh.submitRecorded();
}

TEST(LabelCacheThreads, FourPortsDrawChangingLabelsAtOnce) {
    ASSERT_NE(kXlibThreads, 0);
    std::array<PortResult, 4> results;
    std::vector<std::thread> threads;
    for (int port = 0; port < 4; ++port) threads.emplace_back(drawPort, port, &results[port]);
    for (std::thread& thread : threads) thread.join();
    for (const PortResult& result : results) {
        ASSERT_TRUE(result.windowOk);
        EXPECT_TRUE(result.sameAsFresh);
        EXPECT_TRUE(result.pagesAlive);
    }
    fontSets().clear();
}

}  // namespace

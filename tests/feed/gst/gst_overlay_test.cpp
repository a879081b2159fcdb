// kestrixoverlay in a real pipeline on real OpenGL: region-of-interest metas come out as boxes at
// their place in the downloaded frames, each buffer with exactly its own, whatever its ids and
// timestamps, and with only the label rows its metas can fill.

#include "gst_pipeline.h"
#include "gst_test_plugins.h"

#include <gst/app/gstappsink.h>
#include <gst/video/gstvideometa.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

// GStreamer, GLib and Mesa keep their process-wide state until exit; under LeakSanitizer that is
// not ours to answer for. Found by the sanitizer runtime when it is linked in, unused otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0\nleak:libgobject-2.0\nleak:libgstreamer-1.0\nleak:libgstgl-1.0\n"
           "leak:libgstvideo-1.0\nleak:libgstbase-1.0\nleak:libGLX_mesa\nleak:libgallium\n"
           "leak:libEGL_mesa\nleak:libLLVM\nleak:libgstopengl\nleak:libgstvideotestsrc\n"
           "leak:libdbus\nleak:libX11\n";
}

namespace {

using kxgst::Drawn;
using kxgst::Frame;
using kxgst::Meta;
using kxgst::Picture;

constexpr int kWidth = 320, kHeight = 240;
constexpr uint32_t kGreen = 0x00FF00, kCyan = 0x00FFFF;
constexpr GstClockTime kNone = GST_CLOCK_TIME_NONE;

bool haveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The element and the few plugins of these pipelines, nothing else installed.
void startGstreamer() {
    static const bool started = [] {
        kxgst::startGstreamerWith("overlay", {"libgstcoreelements.so", "libgstapp.so",
                                              "libgstvideotestsrc.so", "libgstopengl.so"});
        return true;
    }();
    (void)started;
}

constexpr GstClockTime ms(int milliseconds) { return GstClockTime(milliseconds) * GST_MSECOND; }

// ---- the first test: metas added by a pad probe on a videotestsrc stream ----

struct Region {
    const char* type;
    int x, y, w, h;
};

const Region kRegions[] = {{"face", 64, 48, 96, 120}, {"car", 200, 140, 100, 80}};

GstPadProbeReturn addRegions(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    int id = 1;
    for (const Region& r : kRegions)
        kxgst::addMeta(buffer, {r.type, id++, r.x, r.y, r.w, r.h, 0.5});
    return GST_PAD_PROBE_OK;
}

Picture runTestSource() {
    GError* error = nullptr;
    const std::string description =
        "videotestsrc num-buffers=3 pattern=black ! video/x-raw,format=RGBA,width=" +
        std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
        " ! glupload ! kestrixoverlay name=overlay ! gldownload ! video/x-raw,format=RGBA ! "
        "appsink name=sink sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
    g_clear_error(&error);
    Picture picture;
    if (pipeline == nullptr) return picture;
    GstElement* overlay = gst_bin_get_by_name(GST_BIN(pipeline), "overlay");
    kxgst::probeBuffers(pipeline, "overlay", "sink", addRegions, nullptr);
    std::vector<kxgst::DrawStats> stats;
    kxgst::recordStatsOf(overlay, stats);
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (GstSample* sample; (sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) != nullptr;) {
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            picture.rgba.assign(map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    picture.width = kWidth;
    picture.height = kHeight;
    gst_element_set_state(pipeline, GST_STATE_NULL);
    EXPECT_EQ(stats.size(), 3u);
    for (const kxgst::DrawStats& s : stats) EXPECT_EQ(s.objectsDrawn, 2u) << "stats of each draw";
    gst_object_unref(sink);
    gst_object_unref(overlay);
    gst_object_unref(pipeline);
    return picture;
}

TEST(FeedGstreamer, RegionsOfInterestShowAsBoxesAtTheirPlace) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    startGstreamer();
    const Picture picture = runTestSource();
    ASSERT_EQ(picture.rgba.size(), size_t(kWidth) * kHeight * 4);
    // Corner marks (the default line type): the top left corner of each box, in its class's colour,
    // and nothing of it where a picture upside down would have it.
    EXPECT_TRUE(picture.near(64 + 4, 48, kGreen)) << "face, top edge at its left corner";
    EXPECT_TRUE(picture.near(64, 48 + 4, kGreen)) << "face, left edge at its top corner";
    EXPECT_TRUE(picture.near(64 + 4, 48 + 120, kGreen)) << "face, bottom edge";
    EXPECT_FALSE(picture.near(64 + 4, kHeight - 48, kGreen)) << "not upside down";
    EXPECT_TRUE(picture.near(200 + 4, 140, kCyan)) << "car, top edge";
    EXPECT_TRUE(picture.near(200 + 100, 140 + 4, kCyan)) << "car, right edge";
}

// ---- each buffer exactly its own ----

// Whether the point lies within `reach` pixels of the box's outline.
bool onOutline(const Meta& m, int x, int y, int reach) {
    const bool withinOuter =
        x >= m.x - reach && x <= m.x + m.w + reach && y >= m.y - reach && y <= m.y + m.h + reach;
    const bool withinInner =
        x > m.x + reach && x < m.x + m.w - reach && y > m.y + reach && y < m.y + m.h - reach;
    return withinOuter && !withinInner;
}

// Full boxes: the middle of each edge is drawn, and, when the metas give no text to show, not
// one pixel lies off the outlines of the buffer's own boxes.
void expectOnlyOwnBoxes(const Picture& picture, const std::vector<Meta>& metas, bool textShown) {
    for (const Meta& m : metas) {
        SCOPED_TRACE(std::string(m.type) + " at " + std::to_string(m.x) + "," +
                     std::to_string(m.y));
        EXPECT_TRUE(picture.near(m.x, m.y + m.h / 2, kGreen)) << "left edge";
        EXPECT_TRUE(picture.near(m.x + m.w, m.y + m.h / 2, kGreen)) << "right edge";
        EXPECT_TRUE(picture.near(m.x + m.w / 2, m.y, kGreen)) << "top edge";
        EXPECT_TRUE(picture.near(m.x + m.w / 2, m.y + m.h, kGreen)) << "bottom edge";
    }
    if (textShown) return;
    int stray = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (!picture.drawn(x, y)) continue;
            bool own = false;
            for (const Meta& m : metas) own = own || onOutline(m, x, y, 3);
            stray += !own;
        }
    EXPECT_EQ(stray, 0) << "pixels drawn off the buffer's own boxes";
}

struct Sequence {
    const char* what;
    std::vector<Frame> frames;
};

// Faces without ids or confidence (facedetect's), so that boxes are all that is drawn.
const Meta kA{"face", 0, 20, 20, 60, 60}, kB{"face", 0, 120, 30, 50, 70},
    kC{"face", 0, 220, 120, 70, 60}, kD{"face", 0, 40, 150, 80, 60};

Meta moved(Meta m, int dx, int dy) {
    m.x += dx;
    m.y += dy;
    return m;
}

Meta withId(Meta m, int id) {
    m.id = id;
    return m;
}

const std::vector<Sequence> kSequences = {
    {"regions of id 0 in one buffer are all drawn", {{ms(0), {kA, kB, kC, kD}}}},
    {"an id given twice in a buffer draws both regions",
     {{ms(0), {withId(kA, 5), withId(kB, 5), kC}}}},
    {"buffers of equal PTS each show their own",
     {{ms(40), {kA, kB}}, {ms(40), {kC}}, {ms(40), {kD, moved(kA, 4, 0)}}, {ms(80), {kB}}}},
    {"a buffer without metas draws nothing", {{ms(0), {kA, kB}}, {ms(40), {}}, {ms(80), {kC}}}},
    {"buffers without timestamps", {{kNone, {kA}}, {kNone, {kB, kC}}, {kNone, {}}, {kNone, {kD}}}},
    {"timestamps going back, as after a seek",
     {{ms(400), {kA}}, {ms(0), {kB}}, {ms(0), {}}, {ms(400), {kC}}, {ms(40), {kD}}}},
    {"goods leave with their buffer",
     {{ms(0), {kA, {"dog", 0, 200, 20, 60, 40}}},
      {ms(0), {kB}},
      {ms(0), {{"dog", 0, 20, 120, 60, 40}}},
      {ms(0), {}},
      {ms(40), {{"dog", 0, 200, 120, 60, 40}}},
      {ms(40), {{"cat", 0, 20, 20, 60, 40}}},
      {ms(80), {kC}}}},
};

// Goods show their label as a name band.
bool showsText(const std::vector<Meta>& metas) {
    for (const Meta& m : metas)
        if (std::string(m.type) != "face") return true;
    return false;
}

TEST(FeedGstreamer, EachBufferShowsExactlyItsOwnRegions) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    startGstreamer();
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.what);
        // Goods in magenta would not count as the faces' green: all boxes green here.
        const std::vector<Drawn> drawn =
            kxgst::playFrames(sequence.frames, kWidth, kHeight, "line-type=0");
        ASSERT_EQ(drawn.size(), sequence.frames.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE("buffer " + std::to_string(i + 1));
            const std::vector<Meta>& metas = sequence.frames[i].metas;
            EXPECT_EQ(drawn[i].stats.objectsDrawn + drawn[i].stats.goodsDrawn, metas.size());
            std::vector<Meta> faces;
            for (const Meta& m : metas)
                if (std::string(m.type) == "face") faces.push_back(m);
            expectOnlyOwnBoxes(drawn[i].picture, faces, showsText(metas));
        }
    }
}

// ---- a seek ----

// Buffer i of the test source carries i % 4 faces without ids.
constexpr GstClockTime kFrameTime = 40 * GST_MSECOND;

size_t facesOf(GstClockTime pts) { return size_t(pts / kFrameTime) % 4; }

GstPadProbeReturn addFacesByPts(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    for (size_t i = 0; i < facesOf(GST_BUFFER_PTS(buffer)); ++i)
        kxgst::addMeta(buffer, {"face", 0, 10 + 70 * int(i), 40, 60, 60});
    return GST_PAD_PROBE_OK;
}

// A flushing seek back to the start: PTS go back, buffers on the way are flushed, and every
// buffer drawn still shows exactly its own faces.
TEST(FeedGstreamer, AfterASeekEachBufferShowsItsOwnRegions) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    startGstreamer();
    const std::string description =
        "videotestsrc pattern=black name=source ! video/x-raw,format=RGBA,framerate=25/1,width=" +
        std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
        " ! glupload ! kestrixoverlay name=overlay ! gldownload ! appsink name=sink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    ASSERT_EQ(error, nullptr) << error->message;
    GstElement* overlay = gst_bin_get_by_name(GST_BIN(pipeline), "overlay");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    kxgst::probeBuffers(pipeline, "source", "src", addFacesByPts, nullptr);
    std::vector<kxgst::DrawStats> drawn;
    kxgst::recordStatsOf(overlay, drawn);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    auto pull = [&](int count) {
        for (int i = 0; i < count; ++i) {
            GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
            ASSERT_NE(sample, nullptr);
            gst_sample_unref(sample);
        }
    };
    pull(10);
    ASSERT_TRUE(gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                        kFrameTime));
    pull(10);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    size_t wentBack = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE("buffer " + std::to_string(i) + " at " +
                     std::to_string(drawn[i].pts / GST_MSECOND) + " ms");
        EXPECT_EQ(drawn[i].objectsDrawn, facesOf(drawn[i].pts));
        wentBack += i > 0 && drawn[i].pts < drawn[i - 1].pts;
    }
    EXPECT_EQ(wentBack, 1u) << "the seek went back once";
    gst_object_unref(sink);
    gst_object_unref(overlay);
    gst_object_unref(pipeline);
}

// ---- label rows ----

struct RowCase {
    const char* what;
    Meta meta;
    bool text;  // whether any row shows
};

const RowCase kRowCases[] = {
    {"face, no id, no confidence: a box only", {"face", 0, 100, 80, 80, 80}, false},
    {"face with a confidence: its score", {"face", 0, 100, 80, 80, 80, 0.75}, true},
    {"person, no id, no confidence: a box only", {"person", 0, 100, 80, 80, 80}, false},
    {"person with a confidence: its score", {"person", 0, 100, 80, 80, 80, 0.75}, true},
    {"car: no type row, the meta has no type code", {"car", 0, 100, 80, 80, 80}, false},
    {"face with an id of its own: its number", {"face", 7, 100, 80, 80, 80}, true},
    {"goods: the label as its name band", {"dog", 0, 100, 80, 80, 80}, true},
};

TEST(FeedGstreamer, LabelRowsOnlyForWhatTheMetaCarries) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    startGstreamer();
    std::vector<Frame> frames;
    int at = 0;
    for (const RowCase& c : kRowCases) frames.push_back({ms(40 * at++), {c.meta}});
    // The number and the score together: more text than the number alone.
    Meta numbered{"face", 7, 100, 80, 80, 80, 0.75};
    frames.push_back({ms(40 * at++), {numbered}});
    const std::vector<Drawn> drawn = kxgst::playFrames(frames, kWidth, kHeight, "");
    ASSERT_EQ(drawn.size(), frames.size());
    for (size_t i = 0; i < std::size(kRowCases); ++i) {
        SCOPED_TRACE(kRowCases[i].what);
        EXPECT_EQ(drawn[i].stats.objectsDrawn + drawn[i].stats.goodsDrawn, 1u);
        if (kRowCases[i].text) {
            EXPECT_GT(drawn[i].stats.glyphs, 0u);
        } else {
            EXPECT_EQ(drawn[i].stats.glyphs, 0u);
        }
    }
    const size_t numberOnly = 5;
    EXPECT_GT(drawn.back().stats.glyphs, drawn[numberOnly].stats.glyphs) << "number and score";
}

// ---- properties ----

guint uintProperty(GstElement* element, const char* name) {
    guint value = 0;
    g_object_get(element, name, &value, nullptr);
    return value;
}

TEST(FeedGstreamer, PropertiesStartReadableAndPlainGivesTheLibrarysLook) {
    startGstreamer();
    GstElement* overlay = gst_element_factory_make("kestrixoverlay", nullptr);
    ASSERT_NE(overlay, nullptr);
    gboolean plain = TRUE;
    gint lineType = -1;
    g_object_get(overlay, "plain", &plain, "line-type", &lineType, nullptr);
    EXPECT_EQ(uintProperty(overlay, "label-style"), 0x7Fu) << "every KX_LABEL_* flag";
    EXPECT_EQ(uintProperty(overlay, "min-text"), 12u);
    EXPECT_EQ(uintProperty(overlay, "text-scale"), 100u);
    EXPECT_EQ(lineType, 1) << "corner marks, the library's own";
    EXPECT_FALSE(plain);
    g_object_set(overlay, "plain", TRUE, nullptr);
    g_object_get(overlay, "plain", &plain, nullptr);
    EXPECT_TRUE(plain);
    EXPECT_EQ(uintProperty(overlay, "label-style"), 0u);
    EXPECT_EQ(uintProperty(overlay, "min-text"), 0u);
    g_object_set(overlay, "label-style", 3u, nullptr);
    g_object_get(overlay, "plain", &plain, nullptr);
    EXPECT_FALSE(plain) << "a label style of its own is not plain";
    gst_object_unref(overlay);
}

// What the properties do to a drawn label: the text floor makes it larger than plain text, four
// times the library's size larger still, and full boxes take fewer segments than corner marks.
TEST(FeedGstreamer, PropertiesReachTheDraw) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    startGstreamer();
    const std::vector<Frame> frames = {{ms(0), {{"face", 7, 100, 100, 80, 80, 0.75}}}};
    auto textPixels = [&](const std::string& options, kxgst::DrawStats* stats) {
        const std::vector<Drawn> drawn = kxgst::playFrames(frames, kWidth, kHeight, options);
        if (drawn.empty()) return 0;
        if (stats != nullptr) *stats = drawn[0].stats;
        int count = 0;
        const Picture& p = drawn[0].picture;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                count += p.drawn(x, y) && !onOutline(frames[0].metas[0], x, y, 3);
        return count;
    };
    kxgst::DrawStats corners, boxes;
    const int plain = textPixels("plain=true", &corners);
    const int floored = textPixels("", nullptr);
    const int scaled = textPixels("text-scale=400 line-type=0", &boxes);
    EXPECT_GT(plain, 0);
    EXPECT_GT(floored, plain) << "min-text 12 over the library's size at 320 pixels";
    EXPECT_GT(scaled, floored);
    EXPECT_LT(boxes.lines, corners.lines) << "line-type 0: four edges, not eight marks";
}


// ---- caps that change while playing ----

// A car (cyan, apart from the checkers' red and green) a fifth of the way in from the top left,
// a quarter of the picture in size, whatever the size of the buffer's caps.
Meta carFor(int width, int height) {
    return {"car", 0, width / 5, height / 5, width / 4, height / 4};
}

GstPadProbeReturn addCarForCaps(GstPad* pad, GstPadProbeInfo* info, gpointer) {
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr) return GST_PAD_PROBE_OK;
    int width = 0, height = 0;
    GstStructure* structure = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    gst_caps_unref(caps);
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    kxgst::addMeta(buffer, carFor(width, height));
    return GST_PAD_PROBE_OK;
}

// checkers-1: neighbouring pixels red and green across the whole picture.
int checkerFaults(const Picture& picture, const Meta& away) {
    auto red = [&](int x, int y) { return picture.at(x, y)[0] > 128; };
    int faults = 0;
    for (int y = 0; y + 1 < picture.height; y += 7)
        for (int x = 0; x + 1 < picture.width; x += 7) {
            if (x >= away.x - 4 && x <= away.x + away.w + 4 && y >= away.y - 4 &&
                y <= away.y + away.h + 4)
                continue;
            faults += red(x, y) == red(x + 1, y) || red(x, y) == red(x, y + 1);
        }
    return faults;
}

void expectPictureAndCar(const Picture& picture) {
    const Meta car = carFor(picture.width, picture.height);
    EXPECT_EQ(checkerFaults(picture, car), 0) << "the picture, not a flat or scaled copy";
    EXPECT_TRUE(picture.near(car.x + 4, car.y, kCyan)) << "top edge at its left corner";
    EXPECT_TRUE(picture.near(car.x, car.y + 4, kCyan)) << "left edge at its top corner";
    EXPECT_TRUE(picture.near(car.x + car.w - 4, car.y + car.h, kCyan)) << "bottom right";
    EXPECT_FALSE(picture.near(car.x + 4, picture.height - car.y, kCyan)) << "not upside down";
}

// The source's caps go from 320x240 to 640x480 while playing: what the element draws after
// that is the new picture at its full size with the box where the new size puts it.
TEST(FeedGstreamer, CapsChangedWhilePlayingDrawAtTheNewSize) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    startGstreamer();
    const std::string description =
        "videotestsrc pattern=checkers-1 ! capsfilter name=size "
        "caps=video/x-raw,format=RGBA,framerate=25/1,width=320,height=240 ! glupload ! "
        "kestrixoverlay name=overlay ! gldownload ! video/x-raw,format=RGBA ! "
        "appsink name=sink sync=false max-buffers=1";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    ASSERT_EQ(error, nullptr) << error->message;
    GstElement* size = gst_bin_get_by_name(GST_BIN(pipeline), "size");
    GstElement* overlay = gst_bin_get_by_name(GST_BIN(pipeline), "overlay");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    kxgst::probeBuffers(pipeline, "overlay", "sink", addCarForCaps, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    auto pull = [&] {
        Picture picture;
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (sample == nullptr) return picture;
        picture = kxgst::pictureOf(sample);
        gst_sample_unref(sample);
        return picture;
    };
    std::vector<Picture> before{pull(), pull()};
    GstCaps* larger = gst_caps_from_string(
        "video/x-raw,format=RGBA,framerate=25/1,width=640,height=480");
    g_object_set(size, "caps", larger, nullptr);
    gst_caps_unref(larger);
    std::vector<Picture> after;
    for (int i = 0; i < 30 && after.size() < 3; ++i) {
        Picture picture = pull();
        if (picture.width == 640) after.push_back(std::move(picture));
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    for (const Picture& picture : before) {
        SCOPED_TRACE("before the change");
        ASSERT_EQ(picture.width, 320);
        expectPictureAndCar(picture);
    }
    ASSERT_EQ(after.size(), 3u) << "buffers of the new size come out";
    for (const Picture& picture : after) {
        SCOPED_TRACE("after the change");
        ASSERT_EQ(picture.rgba.size(), size_t(640) * 480 * 4);
        expectPictureAndCar(picture);
    }
    gst_object_unref(sink);
    gst_object_unref(overlay);
    gst_object_unref(size);
    gst_object_unref(pipeline);
}

}  // namespace

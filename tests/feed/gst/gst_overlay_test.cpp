// kestrixoverlay in a real pipeline: region-of-interest metas added by a pad probe come out as
// boxes at their place in the downloaded frames.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/gstvideometa.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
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

constexpr int kWidth = 320, kHeight = 240;

struct Region {
    const char* type;
    int x, y, w, h;
};

const Region kRegions[] = {{"face", 64, 48, 96, 120}, {"car", 200, 140, 100, 80}};

GstPadProbeReturn addRegions(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstBuffer* buffer = gst_buffer_make_writable(gst_pad_probe_info_get_buffer(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    int id = 1;
    for (const Region& r : kRegions) {
        GstVideoRegionOfInterestMeta* meta =
            gst_buffer_add_video_region_of_interest_meta(buffer, r.type, r.x, r.y, r.w, r.h);
        meta->id = id++;
        gst_video_region_of_interest_meta_add_param(
            meta, gst_structure_new("detection", "confidence", G_TYPE_DOUBLE, 0.5, NULL));
    }
    return GST_PAD_PROBE_OK;
}

struct Picture {
    std::vector<uint8_t> rgba; // rows from the top
    bool has(int x, int y, uint8_t r, uint8_t g, uint8_t b) const {
        const uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
        return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    }
    // Some pixel of the colour within a pixel of the point.
    bool near(int x, int y, uint8_t r, uint8_t g, uint8_t b) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (has(x + dx, y + dy, r, g, b)) return true;
        return false;
    }
};

bool haveDisplay() { return std::getenv("DISPLAY") != nullptr; }

Picture runPipeline() {
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    const std::string description =
        "videotestsrc num-buffers=3 pattern=black ! video/x-raw,format=RGBA,width=" +
        std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
        " ! glupload ! kestrixoverlay name=overlay ! gldownload ! video/x-raw,format=RGBA ! "
        "appsink name=sink sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
    Picture picture;
    if (pipeline == nullptr) return picture;
    GstElement* overlay = gst_bin_get_by_name(GST_BIN(pipeline), "overlay");
    GstPad* pad = gst_element_get_static_pad(overlay, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, addRegions, nullptr, nullptr);
    gst_object_unref(pad);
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
    GValue stats = G_VALUE_INIT;
    g_value_init(&stats, GST_TYPE_STRUCTURE);
    g_object_get_property(G_OBJECT(overlay), "stats", &stats);
    guint drawn = 0;
    gst_structure_get_uint(gst_value_get_structure(&stats), "objects-drawn", &drawn);
    EXPECT_EQ(drawn, 2u) << "the stats property reads the last draw";
    g_value_unset(&stats);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(overlay);
    gst_object_unref(pipeline);
    return picture;
}

TEST(FeedGstreamer, RegionsOfInterestShowAsBoxesAtTheirPlace) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    // GStreamer unloads Mesa's driver with its display; kept loaded, what the driver keeps until
    // exit still has a name for the sanitizers' suppressions.
    dlopen(KESTRIX_MESA_DRIVER, RTLD_NOW | RTLD_NODELETE);
    setenv("GST_PLUGIN_PATH", KESTRIX_GST_PLUGIN_DIR, 1);
    // Scanned in this process, so that an element built with the sanitizers finds their runtime,
    // into a registry of the build's own.
    setenv("GST_REGISTRY_FORK", "no", 1);
    setenv("GST_REGISTRY", KESTRIX_GST_PLUGIN_DIR "/registry.bin", 1);
    const Picture picture = runPipeline();
    ASSERT_EQ(picture.rgba.size(), size_t(kWidth) * kHeight * 4);
    // Corner marks (the default line type): the top left corner of each box, in its class's colour,
    // and nothing of it where a picture upside down would have it.
    EXPECT_TRUE(picture.near(64 + 4, 48, 0, 255, 0)) << "face, top edge at its left corner";
    EXPECT_TRUE(picture.near(64, 48 + 4, 0, 255, 0)) << "face, left edge at its top corner";
    EXPECT_TRUE(picture.near(64 + 4, 48 + 120, 0, 255, 0)) << "face, bottom edge";
    EXPECT_FALSE(picture.near(64 + 4, kHeight - 48, 0, 255, 0)) << "not upside down";
    EXPECT_TRUE(picture.near(200 + 4, 140, 0, 255, 255)) << "car, top edge";
    EXPECT_TRUE(picture.near(200 + 100, 140 + 4, 0, 255, 255)) << "car, right edge";
}

}  // namespace

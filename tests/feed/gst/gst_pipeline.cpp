/*
 * Runs synthetic frames through a GStreamer pipeline and pairs what the overlay element reports
 * with the pixels that come out. playFrames builds the pipeline, hangs a buffer probe on the
 * overlay's source pad, pushes zeroed buffers carrying metas, then pulls samples until end of
 * stream. The probe fills a stats vector on the streaming thread while pictures are gathered on
 * the calling thread. The two are joined by position once the pipeline has stopped.
 */
#include "gst_pipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/gstvideometa.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kxgst {

// Each channel may be off by up to 7, so for 0x00ff00 a pixel of (5, 250, 3) matches and (8, 255,
// 0) does not. Alpha is not compared, and a point outside the picture is simply false.
bool Picture::has(int x, int y, uint32_t rgb) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const uint8_t* p = at(x, y);
    return std::abs(p[0] - int(rgb >> 16 & 0xFF)) < 8 &&
           std::abs(p[1] - int(rgb >> 8 & 0xFF)) < 8 && std::abs(p[2] - int(rgb & 0xFF)) < 8;
}

// Points on the border are fine here, since has() rejects the neighbours that fall outside.
bool Picture::near(int x, int y, uint32_t rgb) const {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (has(x + dx, y + dy, rgb)) return true;
    return false;
}

// Unlike has(), there is no bounds check, so the point must lie inside the picture. A pixel of
// (24, 24, 24) still counts as black.
bool Picture::drawn(int x, int y) const {
    const uint8_t* p = at(x, y);
    return p[0] > 24 || p[1] > 24 || p[2] > 24;
}

namespace {

struct StatsRecord {
    // Borrowed, without a reference of its own; the vector below belongs to the caller and must
    // outlive the probe.
    GstElement* overlay;
    std::vector<DrawStats>* stats;
    std::mutex mutex;
};

GstPadProbeReturn readStats(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* record = static_cast<StatsRecord*>(data);
    GstStructure* structure = nullptr;
    // The getter hands over a structure that this function owns and has to free.
    g_object_get(record->overlay, "stats", &structure, nullptr);
    DrawStats stats;
    stats.pts = GST_BUFFER_PTS(gst_pad_probe_info_get_buffer(info));
    gst_structure_get_uint(structure, "objects-drawn", &stats.objectsDrawn);
    gst_structure_get_uint(structure, "goods-drawn", &stats.goodsDrawn);
    gst_structure_get_uint(structure, "glyphs", &stats.glyphs);
    gst_structure_get_uint(structure, "lines", &stats.lines);
    gst_structure_free(structure);
    const std::lock_guard<std::mutex> lock(record->mutex);
    record->stats->push_back(stats);
    return GST_PAD_PROBE_OK;
}

void freeRecord(gpointer data) { delete static_cast<StatsRecord*>(data); }

}  // namespace

Picture pictureOf(GstSample* sample) {
    Picture picture;
    GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    gst_structure_get_int(caps, "width", &picture.width);
    gst_structure_get_int(caps, "height", &picture.height);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // Copied out, because the mapped memory is valid only until the unmap.
        picture.rgba.assign(map.data, map.data + map.size);
        gst_buffer_unmap(buffer, &map);
    }
    return picture;
}

void recordStatsOf(GstElement* overlay, std::vector<DrawStats>& stats) {
    GstPad* pad = gst_element_get_static_pad(overlay, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, readStats,
                      new StatsRecord{overlay, &stats, {}}, freeRecord);
    gst_object_unref(pad);
}

void probeBuffers(GstElement* pipeline, const char* element, const char* pad,
                  GstPadProbeCallback probe, gpointer data) {
    GstElement* found = gst_bin_get_by_name(GST_BIN(pipeline), element);
    GstPad* through = gst_element_get_static_pad(found, pad);
    // With no destroy notify, `data` stays the caller's and must live as long as the probe can
    // fire.
    gst_pad_add_probe(through, GST_PAD_PROBE_TYPE_BUFFER, probe, data, nullptr);
    gst_object_unref(through);
    gst_object_unref(found);
}

void addMeta(GstBuffer* buffer, const Meta& meta) {
    GstVideoRegionOfInterestMeta* roi = gst_buffer_add_video_region_of_interest_meta(
        buffer, meta.type, meta.x, meta.y, meta.w, meta.h);
    roi->id = meta.id;
    // A confidence of 0 is still attached; only negative values leave the parameter out.
    if (meta.confidence >= 0) {
        gst_video_region_of_interest_meta_add_param(
            roi,
            gst_structure_new("detection", "confidence", G_TYPE_DOUBLE, meta.confidence, NULL));
    }
}

std::vector<Drawn> playFrames(const std::vector<Frame>& frames, int width, int height,
                              const std::string& options) {
    const std::string size = "width=" + std::to_string(width) + ",height=" + std::to_string(height);
    const std::string description =
        "appsrc name=src format=time caps=video/x-raw,format=RGBA,framerate=25/1," + size +
        " ! glupload ! kestrixoverlay name=overlay " + options +
        " ! gldownload ! video/x-raw,format=RGBA ! appsink name=sink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
    g_clear_error(&error);
    std::vector<Drawn> drawn;
    if (pipeline == nullptr) return drawn;
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* overlay = gst_bin_get_by_name(GST_BIN(pipeline), "overlay");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    std::vector<DrawStats> stats;
    // Installed before PLAYING, so the first buffer is recorded too.
    recordStatsOf(overlay, stats);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (const Frame& frame : frames) {
        const size_t bytes = size_t(width) * height * 4;
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
        gst_buffer_memset(buffer, 0, 0, bytes);
        GST_BUFFER_PTS(buffer) = frame.pts;
        for (const Meta& meta : frame.metas) addMeta(buffer, meta);
        // The push takes ownership of the buffer, so there is no unref here.
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    // Without this the pull loop below would block after the last frame instead of getting null.
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    std::vector<Picture> pictures;
    for (GstSample* sample; (sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) != nullptr;) {
        pictures.push_back(pictureOf(sample));
        gst_sample_unref(sample);
    }
    // Stopping the streaming threads first makes it sound to read `stats` below without the
    // record's mutex.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    EXPECT_EQ(pictures.size(), frames.size()) << "every buffer comes out";
    EXPECT_EQ(stats.size(), pictures.size());
    for (size_t i = 0; i < pictures.size() && i < stats.size(); ++i)
        drawn.push_back({stats[i], std::move(pictures[i])});
    gst_object_unref(sink);
    gst_object_unref(overlay);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    return drawn;
}

}  // namespace kxgst

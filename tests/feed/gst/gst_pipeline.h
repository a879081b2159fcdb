#pragma once

// Buffers with region-of-interest metas pushed through appsrc ! glupload ! kestrixoverlay !
// gldownload ! appsink, and what the element drew on each: its stats and the picture read back.

#include <gst/gst.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kxgst {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    bool has(int x, int y, uint32_t rgb) const;
    // Some pixel of the colour within a pixel of the point.
    bool near(int x, int y, uint32_t rgb) const;
    // Not the black of the pushed frames.
    bool drawn(int x, int y) const;
};

// What the element's `stats` property read right after it drew a buffer.
struct DrawStats {
    GstClockTime pts = GST_CLOCK_TIME_NONE;  // the buffer's
    guint objectsDrawn = 0, goodsDrawn = 0, glyphs = 0, lines = 0;
};

// Reads the stats on every buffer leaving the element, on the streaming thread, before the next
// buffer is drawn.
void recordStatsOf(GstElement* overlay, std::vector<DrawStats>& stats);

struct Meta {
    const char* type;  // the region type: "face", "person", "car", "dog", ...
    int id;
    int x, y, w, h;          // pixels of the pushed frame
    double confidence = -1;  // below 0: the meta carries none
};

struct Frame {
    GstClockTime pts;  // GST_CLOCK_TIME_NONE for a buffer without one
    std::vector<Meta> metas;
};

struct Drawn {
    DrawStats stats;
    Picture picture;
};

// Calls `probe` with `data` on every buffer through the pad of the element named so in the
// pipeline.
void probeBuffers(GstElement* pipeline, const char* element, const char* pad,
                  GstPadProbeCallback probe, gpointer data);

void addMeta(GstBuffer* buffer, const Meta& meta);

// The RGBA picture of a sample, its size from the sample's caps.
Picture pictureOf(GstSample* sample);

// Black width x height RGBA frames in, one Drawn a frame out; `options` are the element's
// properties as gst-launch writes them.
std::vector<Drawn> playFrames(const std::vector<Frame>& frames, int width, int height,
                              const std::string& options);

}  // namespace kxgst

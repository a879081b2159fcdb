// Real footage: OpenCV's facedetect finds faces in a film clip and attaches them as
// region-of-interest metas (every id 0), decodebin gives some buffers their neighbour's PTS, and
// kestrixoverlay, drawing into a frame of another size, must draw every meta of every buffer at
// the meta's place.

#include "gst_pipeline.h"
#include "gst_test_plugins.h"

#include <gst/app/gstappsink.h>
#include <gst/video/gstvideometa.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// GStreamer, GLib and Mesa keep their process-wide state until exit; under LeakSanitizer that is
// not ours to answer for (as in gst_overlay_test.cpp).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0\nleak:libgobject-2.0\nleak:libgstreamer-1.0\nleak:libgstgl-1.0\n"
           "leak:libgstvideo-1.0\nleak:libgstbase-1.0\nleak:libGLX_mesa\nleak:libgallium\n"
           "leak:libEGL_mesa\nleak:libLLVM\nleak:libgstopengl\nleak:libdbus\nleak:libX11\n";
}

namespace {

using kxgst::Picture;

// A couple of hundred frames of the clip's 270 at most, drawn into 3/4 of its 720 x 528.
constexpr int kFrames = 150;
constexpr int kOutWidth = 540, kOutHeight = 396;
constexpr uint32_t kGreen = 0x00FF00;

struct Box {
    double x, y, w, h;
};

struct BufferSeen {
    GstClockTime pts;
    std::vector<Box> metas;  // in the pixels of the detector's frame
    int inWidth = 0, inHeight = 0;
};

struct MetaRecord {
    std::mutex mutex;
    std::vector<BufferSeen> buffers;
};

GstPadProbeReturn recordMetas(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* record = static_cast<MetaRecord*>(data);
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    BufferSeen seen{GST_BUFFER_PTS(buffer), {}};
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps != nullptr) {
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &seen.inWidth);
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &seen.inHeight);
        gst_caps_unref(caps);
    }
    gpointer state = nullptr;
    GstMeta* meta;
    while ((meta = gst_buffer_iterate_meta_filtered(
                buffer, &state, GST_VIDEO_REGION_OF_INTEREST_META_API_TYPE)) != nullptr) {
        auto* roi = reinterpret_cast<GstVideoRegionOfInterestMeta*>(meta);
        seen.metas.push_back({double(roi->x), double(roi->y), double(roi->w), double(roi->h)});
    }
    const std::lock_guard<std::mutex> lock(record->mutex);
    record->buffers.push_back(std::move(seen));
    return GST_PAD_PROBE_OK;
}

// Decodebin here stamps this clip cleanly; elsewhere it gives some buffers the PTS of the buffer
// before, and so does this probe every kRepeatEvery buffers.
constexpr int kRepeatEvery = 7;

struct Restamp {
    int count = 0;
    GstClockTime previous = GST_CLOCK_TIME_NONE;
};

GstPadProbeReturn repeatSomeStamps(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* restamp = static_cast<Restamp*>(data);
    GstBuffer* buffer = gst_pad_probe_info_get_buffer(info);
    const GstClockTime own = GST_BUFFER_PTS(buffer);
    if (++restamp->count % kRepeatEvery == 0 && GST_CLOCK_TIME_IS_VALID(restamp->previous)) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = restamp->previous;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    restamp->previous = own;
    return GST_PAD_PROBE_OK;
}

// The centre of the green run crossing the line between two points nearest to the first one's
// middle: the drawn edge where a sample line crosses it. False when none is within reach.
bool greenRunCentre(const Picture& p, double expected, int along, bool vertical, int reach,
                    double& centre) {
    double best = 1e9;
    bool found = false;
    const int from = int(std::floor(expected)) - reach, to = int(std::ceil(expected)) + reach;
    for (int t = from; t <= to;) {
        const bool green = vertical ? p.has(t, along, kGreen) : p.has(along, t, kGreen);
        if (!green) {
            ++t;
            continue;
        }
        const int start = t;
        while (t <= to && (vertical ? p.has(t, along, kGreen) : p.has(along, t, kGreen))) ++t;
        const double middle = (start + t - 1) / 2.0;
        if (std::abs(middle - expected) < best) {
            best = std::abs(middle - expected);
            centre = middle;
            found = true;
        }
    }
    return found;
}

// Where the edge at `expected` (a vertical one when `vertical`, spanning `low`..`high` the other
// way) is drawn: the median over its middle half, where neither labels nor other boxes' corners
// lie. False when most samples find no green.
bool drawnEdge(const Picture& p, double expected, double low, double high, bool vertical,
               double& edge) {
    std::vector<double> found;
    int samples = 0;
    for (double along = low + (high - low) / 4; along <= high - (high - low) / 4; along += 2) {
        const int a = int(std::lround(along));
        if (a < 0 || a >= (vertical ? p.height : p.width)) continue;
        ++samples;
        double centre;
        if (greenRunCentre(p, expected, a, vertical, 6, centre)) found.push_back(centre);
    }
    if (samples == 0 || found.size() * 2 < size_t(samples)) return false;
    std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
    edge = found[found.size() / 2];
    return true;
}

TEST(FeedGstreamerFootage, FacedetectMetasAreDrawnOnTheirOwnBuffersAtTheirPlace) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    if (!std::filesystem::exists(KESTRIX_FOOTAGE)) GTEST_SKIP() << "no " KESTRIX_FOOTAGE;
    if (!std::filesystem::exists(KESTRIX_FACE_CASCADE)) GTEST_SKIP() << "no " KESTRIX_FACE_CASCADE;
    kxgst::startGstreamerWith(
        "footage", {"libgstcoreelements.so", "libgstapp.so", "libgstopengl.so", "libgstplayback.so",
                    "libgsttypefindfunctions.so", "libgstavi.so", "libgstlibav.so",
                    "libgstvideoconvertscale.so", "libgstopencv.so"});
    for (const char* element : {"facedetect", "avidemux", "avdec_mpeg4", "decodebin"})
        if (!kxgst::haveElement(element)) GTEST_SKIP() << "no GStreamer element " << element;

    const std::string description =
        "filesrc location=" KESTRIX_FOOTAGE
        " ! decodebin ! videoconvert ! "
        "facedetect name=detect display=false profile=" KESTRIX_FACE_CASCADE
        " ! videoconvert ! video/x-raw,format=RGBA ! glupload name=upload ! "
        "kestrixoverlay name=overlay line-type=0 ! "
        "video/x-raw(memory:GLMemory),width=" +
        std::to_string(kOutWidth) + ",height=" + std::to_string(kOutHeight) +
        " ! gldownload ! video/x-raw,format=RGBA ! appsink name=sink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    ASSERT_EQ(error, nullptr) << error->message;
    GstElement* overlay = gst_bin_get_by_name(GST_BIN(pipeline), "overlay");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    // The metas as the detector gave them: glupload copies none of them onto its GL buffers, the
    // element brings them across itself.
    Restamp restamp;
    kxgst::probeBuffers(pipeline, "detect", "src", repeatSomeStamps, &restamp);
    MetaRecord metas;
    kxgst::probeBuffers(pipeline, "upload", "sink", recordMetas, &metas);
    std::vector<kxgst::DrawStats> stats;
    kxgst::recordStatsOf(overlay, stats);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::vector<Picture> pictures;
    for (GstSample* sample; int(pictures.size()) < kFrames &&
                            (sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) != nullptr;) {
        Picture picture;
        picture.width = kOutWidth;
        picture.height = kOutHeight;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            picture.rgba.assign(map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        pictures.push_back(std::move(picture));
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    if (failure != nullptr) {
        GError* cause = nullptr;
        gst_message_parse_error(failure, &cause, nullptr);
        ADD_FAILURE() << "pipeline error: " << cause->message;
        g_clear_error(&cause);
        gst_message_unref(failure);
    }
    ASSERT_GE(pictures.size(), size_t(kFrames / 2));

    size_t buffersWithFaces = 0, faces = 0, equalPts = 0, edges = 0;
    double errorSum = 0, errorMax = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_LT(i, stats.size());
        ASSERT_LT(i, metas.buffers.size());
        const BufferSeen& seen = metas.buffers[i];
        SCOPED_TRACE("buffer " + std::to_string(i) + " at " +
                     std::to_string(seen.pts / GST_MSECOND) + " ms");
        if (i > 0 && seen.pts == metas.buffers[i - 1].pts) ++equalPts;
        EXPECT_EQ(stats[i].objectsDrawn, seen.metas.size()) << "every meta of the buffer drawn";
        buffersWithFaces += !seen.metas.empty();
        faces += seen.metas.size();
        ASSERT_GT(seen.inWidth, 0);
        const double sx = double(kOutWidth) / seen.inWidth, sy = double(kOutHeight) / seen.inHeight;
        for (const Box& m : seen.metas) {
            const Box b{m.x * sx, m.y * sy, m.w * sx, m.h * sy};
            const struct {
                double expected, low, high;
                bool vertical;
            } sides[] = {{b.x, b.y, b.y + b.h, true},
                         {b.x + b.w, b.y, b.y + b.h, true},
                         {b.y, b.x, b.x + b.w, false},
                         {b.y + b.h, b.x, b.x + b.w, false}};
            for (const auto& side : sides) {
                double edge = 0;
                const bool drawn =
                    drawnEdge(pictures[i], side.expected, side.low, side.high, side.vertical, edge);
                if (side.expected < 2 ||
                    side.expected > (side.vertical ? kOutWidth : kOutHeight) - 2)
                    continue;  // an edge on the frame's border may be drawn past it
                EXPECT_TRUE(drawn) << "an edge at " << side.expected << " of a face at " << b.x
                                   << "," << b.y << " " << b.w << "x" << b.h;
                if (!drawn) continue;
                const double off = std::abs(edge - side.expected);
                errorSum += off;
                errorMax = std::max(errorMax, off);
                ++edges;
            }
        }
    }
    std::printf(
        "%zu buffers, %zu with faces, %zu faces, %zu of their neighbour's PTS; edges off "
        "by %.2f px on average, %.2f at most\n",
        pictures.size(), buffersWithFaces, faces, equalPts, edges > 0 ? errorSum / edges : 0.0,
        errorMax);
    EXPECT_GT(buffersWithFaces, pictures.size() / 4) << "the clip shows faces";
    EXPECT_GE(equalPts, pictures.size() / kRepeatEvery - 1);
    ASSERT_GT(edges, 0u);
    EXPECT_LE(errorSum / edges, 1.5);
    EXPECT_LE(errorMax, 3.0);
    gst_object_unref(sink);
    gst_object_unref(overlay);
    gst_object_unref(pipeline);
}

}  // namespace

// One colour a class, whatever route an object comes by, when the input names none.

#include "batch_view.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/detection_bbox.h>
#include <libavutil/frame.h>
}

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// A record's dwColor (offset 20 in every class) back as 0xRRGGBB.
uint32_t rgbOf(const RecordView& record) {
    // The colour is stored with red in the low byte, so the outer bytes change places: 0x112233
    // comes back as 0x332211. The payload must hold at least 24 bytes; memcpy reads it whatever
    // its alignment.
    uint32_t bgr = 0;
    std::memcpy(&bgr, record.payload.data() + 20, sizeof bgr);
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

using ColourByClass = std::map<uint8_t, uint32_t>;

ColourByClass coloursOf(const BatchView& batch) {
    ColourByClass colours;
    // A later record of the same class replaces the earlier one, so the map's size counts classes,
    // not objects. The inputs below hold one object a class.
    for (const RecordView& record : batch.records) colours[record.classID] = rgbOf(record);
    return colours;
}

// Feeds one frame of four objects, none with a colour, so the colours found are the reader's own
// choice. The newline at the end completes the line without a call to kxf_json_finish.
ColourByClass fromJson() {
    const std::string line =
        "{\"frame\": 1, \"pts\": 1, \"objects\": ["
        "{\"class\": \"face\", \"id\": 1, \"box\": [0.1, 0.1, 0.1, 0.1]},"
        "{\"class\": \"vehicle\", \"id\": 2, \"box\": [0.3, 0.1, 0.1, 0.1]},"
        "{\"class\": \"body\", \"id\": 3, \"box\": [0.5, 0.1, 0.1, 0.1]},"
        "{\"class\": \"goods\", \"id\": 4, \"box\": [0.7, 0.1, 0.1, 0.1]}]}\n";
    CollectedFrames frames;
    const kxf_sink sink = frames.sink();
    kxf_json_reader* reader = kxf_json_new(&sink);
    EXPECT_EQ(kxf_json_feed(reader, line.data(), line.size()), KXF_OK);
    kxf_json_free(reader);
    // Any other number of batches gives an empty map, which the test's class count then reports,
    // rather than an index out of range.
    return frames.batches.size() == 1 ? coloursOf(frames.batches[0]) : ColourByClass{};
}

// ONVIF's y axis points up, hence a top of 0.5 above a bottom of 0. All objects share this box, as
// only their type matters here.
std::string onvifObject(int id, const char* type) {
    return "<tt:Object ObjectId=\"" + std::to_string(id) +
           "\"><tt:Appearance><tt:Shape><tt:BoundingBox left=\"-0.5\" top=\"0.5\" right=\"0\" "
           "bottom=\"0\"/></tt:Shape><tt:Class><tt:Type Likelihood=\"0.9\">" + type +
           "</tt:Type></tt:Class></tt:Appearance></tt:Object>";
}

// ONVIF has no class for goods.
ColourByClass fromOnvif() {
    const std::string stream =
        "<?xml version=\"1.0\"?><tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
        "<tt:VideoAnalytics><tt:Frame UtcTime=\"2024-05-01T12:00:00Z\">" +
        onvifObject(1, "Face") + onvifObject(2, "Vehicle") + onvifObject(3, "Human") +
        "</tt:Frame></tt:VideoAnalytics></tt:MetadataStream>";
    CollectedFrames frames;
    const kxf_sink sink = frames.sink();
    const kxf_clock clock{0, 25.0, nullptr, nullptr};
    kxf_onvif_reader* reader = kxf_onvif_new(&sink, &clock);
    EXPECT_EQ(kxf_onvif_feed(reader, stream.data(), stream.size()), KXF_OK);
    kxf_onvif_free(reader);
    return frames.batches.size() == 1 ? coloursOf(frames.batches[0]) : ColourByClass{};
}

// Attaches the boxes to a bare frame as side data, with no picture allocated. The labels are words
// a detector would give, such as "car" and "parcel", so the reader's mapping from label to class
// is tested too.
ColourByClass fromFfmpeg() {
    AVFrame* frame = av_frame_alloc();
    frame->width = 640;
    frame->height = 480;
    const char* labels[] = {"face", "car", "person", "parcel"};
    AVDetectionBBoxHeader* header = av_detection_bbox_create_side_data(frame, 4);
    for (unsigned i = 0; i < 4; ++i) {
        AVDetectionBBox* box = av_get_detection_bbox(header, i);
        box->x = 100 * int(i), box->y = 10, box->w = 50, box->h = 50;
        std::snprintf(box->detect_label, sizeof box->detect_label, "%s", labels[i]);
    }
    kxf_ffmpeg_reader* reader = kxf_ffmpeg_new();
    kxf_batch* batch = kxf_batch_new();
    EXPECT_EQ(kxf_ffmpeg_read(reader, frame, batch), KXF_OK);
    const ColourByClass colours = coloursOf(viewOf(batch));
    kxf_batch_free(batch);
    kxf_ffmpeg_free(reader);
    // Frees the side data along with the frame, so header needs no release of its own.
    av_frame_free(&frame);
    return colours;
}

TEST(FeedClassColours, EveryRouteGivesEachClassItsColour) {
    const ColourByClass expected = {{INTL_CLASS_FACE, KXF_COLOR_FACE},
                                    {INTL_CLASS_TRAFFIC, KXF_COLOR_VEHICLE},
                                    {INTL_CLASS_BODY, KXF_COLOR_BODY},
                                    {INTL_CLASS_GOODS, KXF_COLOR_GOODS}};
    const struct {
        const char* route;
        ColourByClass colours;
        size_t classes;
    } routes[] = {
        {"JSON lines", fromJson(), 4}, {"ONVIF", fromOnvif(), 3}, {"FFmpeg", fromFfmpeg(), 4}};
    for (const auto& r : routes) {
        // The loop below would pass on an empty map, so the count is what catches a route that
        // lost a class.
        EXPECT_EQ(r.colours.size(), r.classes) << r.route;
        for (const auto& [classID, colour] : r.colours) {
            // at() throws for a class outside the table, which also fails the test.
            EXPECT_EQ(colour, expected.at(classID)) << r.route << ", class " << int(classID);
        }
    }
}

}  // namespace

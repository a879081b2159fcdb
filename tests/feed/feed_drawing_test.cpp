// What the readers hand out, sent to a port and drawn on real OpenGL: each box where its format
// puts it, within a pixel.

#include "batch_view.h"
#include "feed_fixture_files.h"
#include "support/gl_port.h"
#include "support/gl_segments.h"
#include "support/port_scene.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/detection_bbox.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kPort = 61;

struct PixelBox {
    float left, top, right, bottom; // window pixels, origin top left
};

uint32_t rgbOf(const FeedbackVertex& v) {
    // The library makes colours by dividing by 256: 255 comes back as 255/256.
    auto byte = [](float c) { return static_cast<uint32_t>(std::min(255L, std::lround(c * 256))); };
    return byte(v.r) << 16 | byte(v.g) << 8 | byte(v.b);
}

// The extent of the lines of each colour: full boxes, so one box a colour.
std::map<uint32_t, PixelBox> boxesByColour(const FeedbackCapture& capture) {
    std::map<uint32_t, PixelBox> boxes;
    for (const FeedbackLine& line : capture.lines) {
        for (const FeedbackVertex& v : {line.a, line.b}) {
            const float x = v.x, y = kHeight - v.y;
            auto it = boxes.find(rgbOf(v));
            if (it == boxes.end()) {
                boxes[rgbOf(v)] = {x, y, x, y};
                continue;
            }
            PixelBox& b = it->second;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    }
    return boxes;
}

// A pixel, and the float rounding of the drawn coordinates: boxes pass through whole analysis
// units, and the drawer puts lines on whole pixels.
constexpr float kPixel = 1.001f;

void expectNear(const PixelBox& drawn, const PixelBox& expected, const std::string& what) {
    EXPECT_NEAR(drawn.left, expected.left, kPixel) << what;
    EXPECT_NEAR(drawn.top, expected.top, kPixel) << what;
    EXPECT_NEAR(drawn.right, expected.right, kPixel) << what;
    EXPECT_NEAR(drawn.bottom, expected.bottom, kPixel) << what;
}

// Whole boxes: their extent is the box.
class FeedDrawing : public GlPortTest {
protected:
    FeedDrawing() : GlPortTest(kPort, kWidth, kHeight, wholeObjectBoxes()) {}

    // Sends what a reader handed out and draws that frame.
    std::map<uint32_t, PixelBox> sendAndDraw(kxf_batch* batch, uint32_t frame, uint32_t pts) {
        EXPECT_EQ(kxf_send(batch, kPort, frame, pts), KXF_OK);
        return boxesByColour(portscene::drawInFeedback(gl, kPort, 1, pts, frame));
    }
};

// Sends only the frame of one number, as a player would send each in its turn.
struct OneFrameSender {
    int port;
    uint32_t frameNo;
    static void onFrame(void* user, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
        const auto* self = static_cast<const OneFrameSender*>(user);
        if (frameNo == self->frameNo) kxf_send(batch, self->port, frameNo, pts);
    }
};

void sendOnvifFrame(const std::string& stream, uint32_t frameNo) {
    OneFrameSender sender{kPort, frameNo};
    const kxf_sink sink{OneFrameSender::onFrame, nullptr, &sender};
    const kxf_clock clock{1714564800.0 - 4.0, 25.0, nullptr, nullptr};
    kxf_onvif_reader* reader = kxf_onvif_new(&sink, &clock);
    EXPECT_EQ(kxf_onvif_feed(reader, stream.data(), stream.size()), KXF_OK);
    kxf_onvif_free(reader);
}

TEST_F(FeedDrawing, OnvifBoxesLandWhereTheStreamPutsThem) {
    const std::string stream = fixture("onvif_street.xml");
    sendOnvifFrame(stream, 100);
    const auto first = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, 4000, 100));
    ASSERT_EQ(first.size(), 3u);
    // Face: left -0.5, top 0.5, right -0.25, bottom 0 -> x 160..240, y 120..240.
    expectNear(first.at(0x00FF00), {160, 120, 240, 240}, "face");
    // Human: 0 .. 0.2, 0.6 .. -0.4 -> x 320..384, y 96..336.
    expectNear(first.at(0xFFFF00), {320, 96, 384, 336}, "body");
    // Vehicle: 0.4 .. 0.9, -0.2 .. -0.7 -> x 448..608, y 288..408.
    expectNear(first.at(0x00FFFF), {448, 288, 608, 408}, "vehicle");

    // The second frame's pixels of 640 x 480 through its tt:Transformation.
    KX_Clean(kPort, 0);
    sendOnvifFrame(stream, 101);
    const auto second = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, 4040, 101));
    ASSERT_EQ(second.size(), 1u);
    expectNear(second.at(0x00FF00), {64, 48, 128, 144}, "face of the second frame");
}

// One moving cell of a 2 x 2 layout, the second bit of the bitmap (its most significant bit
// first): the top right quarter, outlined in the library's red.
TEST_F(FeedDrawing, OnvifActiveCellsLandInTheirCell) {
    const std::string stream =
        "<?xml version=\"1.0\"?><tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
        "<tt:VideoAnalytics><tt:Frame UtcTime=\"2024-05-01T12:00:00Z\">"
        "<tt:CellLayout Columns=\"2\" Rows=\"2\"/><tt:SimpleItem Name=\"ActiveCells\" Value=\"AEA=\"/>"
        "</tt:Frame></tt:VideoAnalytics></tt:MetadataStream>";
    KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
    sendOnvifFrame(stream, 100);
    const auto boxes = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, 4000, 100));
    ASSERT_EQ(boxes.size(), 1u);
    expectNear(boxes.at(0xFF0000), {320, 0, 640, 240}, "the top right cell");
}

// Cells of 8192 / cols analysis units, rounded down, from the top left (kestrix_feed.h,
// kxf_motion): four columns fill the picture, 3000 reach 6000 of its 8192 units.
TEST_F(FeedDrawing, JsonMotionCellsLandWhereTheSizeRuleSays) {
    KX_SetEnable(kPort, KX_DATATYPE_MOTION, 1);
    const struct {
        const char* what;
        std::string motion;
        PixelBox moving;
    } cases[] = {
        {"the middle of the top row of 2 x 4",
         "{\"rows\": 2, \"cols\": 4, \"cells\": [\"0110\", \"0000\"]}", {160, 0, 480, 240}},
        // Cell 2999 spans 5998..6000 units: 468.59..468.75 of 640 pixels, not the right edge.
        {"the last of 3000 columns",
         "{\"rows\": 1, \"cols\": 3000, \"cells\": [\"" + std::string(2999, '0') + "1\"]}",
         {5998 * 640 / 8192.0f, 0, 6000 * 640 / 8192.0f, 480}},
    };
    uint32_t frame = 500;
    for (const auto& c : cases) {
        const std::string line = "{\"frame\": " + std::to_string(frame) + ", \"pts\": " +
                                 std::to_string(frame) + ", \"motion\": " + c.motion + "}\n";
        auto send = [](void*, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
            kxf_send(batch, kPort, frameNo, pts);
        };
        const kxf_sink sink{send, nullptr, nullptr};
        kxf_json_reader* reader = kxf_json_new(&sink);
        ASSERT_EQ(kxf_json_feed(reader, line.data(), line.size()), KXF_OK) << c.what;
        kxf_json_free(reader);
        const auto boxes = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, frame, frame));
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        expectNear(boxes.at(0xFF0000), c.moving, c.what);
        KX_Clean(kPort, 0);
        ++frame;
    }
}

TEST_F(FeedDrawing, JsonBoxesLandWhereTheLinesPutThem) {
    const std::string lines =
        "{\"frame\": 300, \"pts\": 12000, \"objects\": ["
        "{\"class\": \"face\", \"id\": 1, \"box\": [0.1, 0.2, 0.15, 0.25], \"color\": \"#ff0000\"},"
        "{\"class\": \"goods\", \"id\": 2, \"box\": [0.5, 0.5, 0.25, 0.125], \"color\": \"#0000ff\"}]}\n"
        "{\"frame\": 301, \"pts\": 13000, \"units\": \"pixels\", \"frame_size\": [1920, 1080], "
        "\"objects\": [{\"class\": \"body\", \"id\": 3, \"box\": [960, 270, 192, 540], \"color\": \"#ffffff\"}]}\n";
    int port = kPort;
    auto send = [](void* user, kxf_batch* batch, uint32_t frameNo, uint32_t pts) {
        kxf_send(batch, *static_cast<int*>(user), frameNo, pts);
    };
    const kxf_sink sink{send, nullptr, &port};
    kxf_json_reader* reader = kxf_json_new(&sink);
    ASSERT_EQ(kxf_json_feed(reader, lines.data(), lines.size()), KXF_OK);
    kxf_json_free(reader);
    const auto frame300 = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, 12000, 300));
    ASSERT_EQ(frame300.size(), 2u);
    expectNear(frame300.at(0xFF0000), {64, 96, 160, 216}, "face");
    expectNear(frame300.at(0x0000FF), {320, 240, 480, 300}, "goods after the face");
    const auto frame301 = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, 13000, 301));
    // Pixels of 1920 x 1080 onto 640 x 480: 960..1152 x 270..810 -> 320..384 x 120..360.
    expectNear(frame301.at(0xFFFFFF), {320, 120, 384, 360}, "body in frame pixels");
}

TEST_F(FeedDrawing, FfmpegBoxesLandWhereTheSideDataPutsThem) {
    AVFrame* frame = av_frame_alloc();
    frame->width = 1280;
    frame->height = 720;
    AVDetectionBBoxHeader* header = av_detection_bbox_create_side_data(frame, 2);
    AVDetectionBBox* face = av_get_detection_bbox(header, 0);
    face->x = 128, face->y = 72, face->w = 256, face->h = 288;
    std::snprintf(face->detect_label, sizeof face->detect_label, "face");
    AVDetectionBBox* car = av_get_detection_bbox(header, 1);
    car->x = 640, car->y = 360, car->w = 400, car->h = 300;
    std::snprintf(car->detect_label, sizeof car->detect_label, "car");
    kxf_ffmpeg_reader* reader = kxf_ffmpeg_new();
    auto batch = newBatch();
    ASSERT_EQ(kxf_ffmpeg_read(reader, frame, batch.get()), KXF_OK);
    kxf_ffmpeg_free(reader);
    av_frame_free(&frame);
    const auto boxes = sendAndDraw(batch.get(), 40, 1600);
    ASSERT_EQ(boxes.size(), 2u);
    // Half the frame's size in each direction, 1280 x 720 onto 640 x 480.
    expectNear(boxes.at(0x00FF00), {64, 48, 192, 240}, "face");
    expectNear(boxes.at(0x00FFFF), {320, 240, 520, 440}, "car");
}

// A shapes line and an ONVIF rule configuration, read, sent and drawn: each outline's extent
// is where its points put it (analysis units and ONVIF's -1..1 alike), the set whole.
TEST_F(FeedDrawing, ShapesOfEitherFormLandWhereTheirPointsPutThem) {
    struct Case {
        const char* what;
        std::string text;
        std::map<uint32_t, PixelBox> expected; // by outline colour
        bool acrossOnly = false; // an arrow's head reaches above and below its shaft
    };
    const std::string onvif =
        "<?xml version=\"1.0\"?><tt:VideoAnalyticsConfiguration "
        "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:RuleEngineConfiguration>"
        "<tt:Rule Name=\"f\" Type=\"tt:FieldDetector\"><tt:Parameters><tt:ElementItem "
        "Name=\"Field\"><tt:Polygon><tt:Point x=\"-0.5\" y=\"0.5\"/><tt:Point x=\"0\" y=\"0.5\"/>"
        "<tt:Point x=\"0\" y=\"-0.5\"/></tt:Polygon></tt:ElementItem></tt:Parameters></tt:Rule>"
        "</tt:RuleEngineConfiguration></tt:VideoAnalyticsConfiguration>";
    const Case cases[] = {
        {"JSON in analysis units",
         "{\"units\": \"analysis\", \"shapes\": [{\"id\": 1, \"kind\": \"zone\", \"points\": "
         "[[1024, 2048], [4096, 2048], [4096, 6144]], \"color\": \"#ff0000\"}, {\"id\": 2, "
         "\"kind\": \"line\", \"points\": [[0, 4096], [8192, 3072]], \"color\": \"#0000ff\"}]}\n",
         {{0xFF0000, {80, 120, 320, 360}}, {0x0000FF, {0, 180, 640, 240}}}},
        {"JSON normalised",
         "{\"shapes\": [{\"id\": 1, \"kind\": \"arrow\", \"points\": [[0.25, 0.5], [0.75, 0.5]], "
         "\"color\": \"#00ff00\"}]}\n",
         {{0x00FF00, {160, 240, 480, 240}}}, true},
        {"an ONVIF field detector rule", onvif, {{0xFFFFFF, {160, 120, 320, 360}}}},
    };
    uint32_t frame = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kxf_shapes* set = kxf_shapes_new();
        ASSERT_EQ(kxf_shapes_read(set, c.text.data(), c.text.size(), nullptr), KXF_OK);
        ASSERT_EQ(kxf_shapes_send(set, kPort), KXF_OK);
        kxf_shapes_free(set);
        const auto drawn = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, frame, frame));
        for (const auto& [colour, box] : c.expected) {
            ASSERT_EQ(drawn.count(colour), 1u) << std::hex << colour;
            const PixelBox& at = drawn.at(colour);
            if (c.acrossOnly) {
                EXPECT_NEAR(at.left, box.left, kPixel);
                EXPECT_NEAR(at.right, box.right, kPixel);
                EXPECT_LT(at.top, box.top);
                EXPECT_GT(at.bottom, box.bottom);
            } else {
                expectNear(at, box, c.what);
            }
        }
        ++frame;
    }
}

// A rule that fired, as an event line and as an ONVIF notification naming its rule: the shape
// is drawn in its flash colour at the event's frame, in its own colour before it.
TEST_F(FeedDrawing, EventsOfEitherFormFlashTheirShape) {
    const uint32_t wireId = kxf_onvif_rule_id("wire");
    const std::string shapes = "{\"shapes\": [{\"id\": " + std::to_string(wireId) +
                               ", \"kind\": \"line\", \"points\": [[0, 0.5], [1, 0.5]], "
                               "\"color\": \"#0000ff\", \"flash\": \"#ffff00\"}]}\n";
    const std::string notification =
        "<?xml version=\"1.0\"?><tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\""
        " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\"><tt:Event><wsnt:NotificationMessage>"
        "<wsnt:Topic>tns1:RuleEngine/LineDetector/Crossed</wsnt:Topic><wsnt:Message><tt:Message "
        "UtcTime=\"2024-05-01T12:00:04Z\"><tt:Source><tt:SimpleItem Name=\"Rule\" Value=\"wire\"/>"
        "</tt:Source></tt:Message></wsnt:Message></wsnt:NotificationMessage></tt:Event>"
        "</tt:MetadataStream>";
    auto sendEvent = [](void*, uint32_t id, uint32_t, uint32_t pts) {
        EXPECT_EQ(kxf_shape_event(kPort, id, pts), KXF_OK);
    };
    const kxf_shape_sink events{nullptr, sendEvent, nullptr};
    const kxf_sink quiet{nullptr, nullptr, nullptr};
    for (const bool onvif : {false, true}) {
        SCOPED_TRACE(onvif ? "ONVIF" : "JSON");
        kxf_shapes* set = kxf_shapes_new();
        ASSERT_EQ(kxf_shapes_read(set, shapes.data(), shapes.size(), nullptr), KXF_OK);
        ASSERT_EQ(kxf_shapes_send(set, kPort), KXF_OK);
        kxf_shapes_free(set);
        // The stream's clock puts the notification at 4 s: frame 100, PTS 4000.
        EXPECT_EQ(boxesByColour(portscene::drawInFeedback(gl, kPort, 1, 3900, 98)).count(0x0000FF),
                  1u);
        if (onvif) {
            const kxf_clock clock{1714564800.0, 25.0, nullptr, nullptr};
            kxf_onvif_reader* reader = kxf_onvif_new(&quiet, &clock);
            kxf_onvif_set_shape_sink(reader, &events);
            EXPECT_EQ(kxf_onvif_feed(reader, notification.data(), notification.size()), KXF_OK);
            kxf_onvif_free(reader);
        } else {
            const std::string line = "{\"frame\": 100, \"pts\": 4000, \"event\": " +
                                     std::to_string(wireId) + "}\n";
            kxf_json_reader* reader = kxf_json_new(&quiet);
            kxf_json_set_shape_sink(reader, &events);
            EXPECT_EQ(kxf_json_feed(reader, line.data(), line.size()), KXF_OK);
            kxf_json_free(reader);
        }
        const auto drawn = boxesByColour(portscene::drawInFeedback(gl, kPort, 1, 4000, 100));
        EXPECT_EQ(drawn.count(0xFFFF00), 1u) << "the flash colour";
        EXPECT_EQ(drawn.count(0x0000FF), 0u);
        KX_Clean(kPort, 0);
    }
}

}  // namespace

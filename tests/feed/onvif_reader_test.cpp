/*
 * Feeds ONVIF metadata XML to the reader and compares the batches it hands out with ones made by
 * the builder. The streams come from a fixture file or are put together by small helpers that
 * paste frames into a document. A clock fixed at the first frame's time turns UTC times into frame
 * numbers and stamps that can be worked out by hand. Further tests break single frames, cut the
 * input at odd places and check that reading picks up again at the next good frame. The host's own
 * clock and its styles for a class are tried as well.
 */
#include "batch_view.h"
#include "feed_fixture_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Ties the reader's C handle to a unique_ptr, so that a failed check that leaves a test early
// frees it too.
struct OnvifDeleter {
    void operator()(kxf_onvif_reader* r) const { kxf_onvif_free(r); }
};

// 2024-05-01T12:00:00Z, 4 s after the clock's origin at 25 frames a second: frame 100, PTS 4000.
constexpr double kFirstFrameUtc = 1714564800.0;
// The origin lies 4 s before the first frame. A frame at 12:00:00.040 is thus 4.04 s in: 4.04 x 25
// = 101 and the stamp is 4040. The test that brings its own mapping fills in a clock by itself.
const kxf_clock kClock{kFirstFrameUtc - 4.0, 25.0, nullptr, nullptr};

// Feeds the bytes in pieces of the given size, 0 meaning all at once. No closing call follows, so
// what the tests expect must have come out by the end of the last feed.
CollectedFrames readOnvif(const std::string& bytes, size_t piece = 0) {
    CollectedFrames frames;
    const kxf_sink sink = frames.sink();
    std::unique_ptr<kxf_onvif_reader, OnvifDeleter> reader(kxf_onvif_new(&sink, &kClock));
    // For empty input the piece stays 0, and the loop ends before it starts.
    if (piece == 0) piece = bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece) {
        kxf_onvif_feed(reader.get(), bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    return frames;
}

// Makes a complete document with its own XML declaration, so that several can stand one after the
// other in a stream, each starting anew.
std::string document(const std::string& frames) {
    return "<?xml version=\"1.0\"?>\n<tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
           "<tt:VideoAnalytics>" + frames + "</tt:VideoAnalytics></tt:MetadataStream>\n";
}

// The arguments are pasted in as they are, which lets a case pass a broken time, id or box and
// keep the rest of the frame sound. The likelihood of 0.5 becomes the body's score.
std::string bodyFrame(const std::string& time, const std::string& id, const std::string& box) {
    return "<tt:Frame UtcTime=\"" + time + "\"><tt:Object ObjectId=\"" + id +
           "\"><tt:Appearance><tt:Shape><tt:BoundingBox " + box +
           "/></tt:Shape><tt:Class><tt:Type Likelihood=\"0.5\">Human</tt:Type></tt:Class>"
           "</tt:Appearance></tt:Object></tt:Frame>";
}

// ONVIF coordinates run from -1 to 1 with y upwards. Left -0.5 becomes (-0.5 + 1) / 2 = 0.25 and
// top 0.5 becomes (1 - 0.5) / 2 = 0.25; both sides are 1 long and come out as 0.5.
const std::string kGoodBox = "left=\"-0.5\" top=\"0.5\" right=\"0.5\" bottom=\"-0.5\"";

// What the first frame of onvif_street.xml must give. A change to the fixture has to be repeated
// here, with the objects in the same order.
BatchView streetFrame1ByBuilder() {
    auto batch = newBatch();
    kxf_face_info face{};
    face.score = 0.9f;
    kxf_object o = normalisedObject(1, 0.25, 0.25, 0.125, 0.25, 0x00FF00);
    EXPECT_EQ(kxf_face(batch.get(), &o, &face), KXF_OK);
    o = normalisedObject(2, 0.5, 0.2, 0.1, 0.5, 0xFFFF00);
    EXPECT_EQ(kxf_body(batch.get(), &o, 0.8f), KXF_OK);
    o = normalisedObject(3, 0.7, 0.6, 0.25, 0.25, 0x00FFFF);
    // The type is 0 and only the plate is set.
    EXPECT_EQ(kxf_vehicle(batch.get(), &o, 0, "ABC 123"), KXF_OK);
    const uint8_t cells[] = {0, 1, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(kxf_motion(batch.get(), 2, 4, cells), KXF_OK);
    return viewOf(batch.get());
}

// What the second frame of the fixture must give; the test of cell layouts also uses its payload
// for a box of its own.
BatchView streetFrame2ByBuilder() {
    auto batch = newBatch();
    kxf_face_info face{};
    face.score = 0.85f;
    const kxf_object o = normalisedObject(1, 0.1, 0.1, 0.1, 0.2, 0x00FF00);
    EXPECT_EQ(kxf_face(batch.get(), &o, &face), KXF_OK);
    return viewOf(batch.get());
}

TEST(FeedOnvif, FramesMakeTheBatchesTheBuilderMakes) {
    const CollectedFrames frames = readOnvif(fixture("onvif_street.xml"));
    ASSERT_TRUE(frames.errorCodes.empty()) << frames.messages[0];
    // Stops the test before batches that did not arrive are indexed.
    ASSERT_EQ(frames.batches.size(), 2u);
    EXPECT_EQ(frames.batches[0], streetFrame1ByBuilder());
    EXPECT_EQ(frames.batches[1], streetFrame2ByBuilder()) << "pixels through tt:Transformation";
    EXPECT_EQ(frames.frameNumbers, (std::vector<uint32_t>{100, 101}));
    EXPECT_EQ(frames.stamps, (std::vector<uint32_t>{4000, 4040}));
}

// As from RTP: documents back to back, in pieces that split tags, names and UTF-8 anywhere.
TEST(FeedOnvif, DocumentsBackToBackSplitAnywhereReadTheSame) {
    const std::string one = fixture("onvif_street.xml");
    const CollectedFrames whole = readOnvif(one);
    for (size_t piece : {1u, 3u, 17u, 1000u}) {
        // Line ends between two documents belong to neither and must not raise an error.
        const CollectedFrames split = readOnvif(one + "\r\n" + one, piece);
        ASSERT_TRUE(split.errorCodes.empty()) << piece << ": " << split.messages[0];
        ASSERT_EQ(split.batches.size(), 4u) << piece;
        // The second document repeats the first, so batches 2 and 3 must equal 0 and 1.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(split.batches[i], whole.batches[i % 2]) << piece;
    }
}

TEST(FeedOnvif, TheClockMayBeTheHosts) {
    CollectedFrames frames;
    const kxf_sink sink = frames.sink();
    // Starts as zeros, so neither an origin nor a frame rate is given and the numbers can only
    // come from the function.
    kxf_clock clock{};
    // The lambda captures nothing, which it must not do to turn into a plain C function pointer.
    clock.map = [](void*, double utc, uint32_t* frameNo, uint32_t* pts) {
        *frameNo = static_cast<uint32_t>(utc - kFirstFrameUtc) + 7;
        *pts = 123;
        // Refuses times from one second after the first frame on. Of the three frames below only
        // the one at five seconds is turned down.
        return utc < kFirstFrameUtc + 1 ? KXF_OK : KXF_ERR_RANGE;
    };
    std::unique_ptr<kxf_onvif_reader, OnvifDeleter> reader(kxf_onvif_new(&sink, &clock));
    // The second time is written with an offset of two hours but is the same instant as the first,
    // so both frames must get number 0 + 7 = 7.
    const std::string stream =
        document(bodyFrame("2024-05-01T12:00:00Z", "1", kGoodBox) +
                 bodyFrame("2024-05-01T14:00:00+02:00", "1", kGoodBox) +
                 bodyFrame("2024-05-01T12:00:05Z", "1", kGoodBox));
    // The code that the clock returned comes back from the feed.
    EXPECT_EQ(kxf_onvif_feed(reader.get(), stream.data(), stream.size()), KXF_ERR_RANGE);
    // The function had filled in a number for the third frame too, but with its refusal that frame
    // must not be handed out.
    EXPECT_EQ(frames.frameNumbers, (std::vector<uint32_t>{7, 7}));
    EXPECT_EQ(frames.stamps, (std::vector<uint32_t>{123, 123}));
    EXPECT_EQ(frames.errorCodes, std::vector<int>{KXF_ERR_RANGE});
}

// Every broken frame is reported, nothing of it is handed out, and the frame after it is read.
TEST(FeedOnvif, BadFramesAreReportedAndTheNextFrameIsRead) {
    // Its id, 9, occurs in none of the broken frames, which is how the checks below tell good
    // frames from remains of bad ones.
    const std::string next = bodyFrame("2024-05-01T12:00:01Z", "9", kGoodBox);
    // Entities that nest: lol2 is ten times lol, and lol3 ten times lol2, so 100 copies of it. The
    // expected message names the document type declaration, so the stream is refused for having
    // one and not for the size it would grow to.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>"
        "<tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:VideoAnalytics>"
        "<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:Object ObjectId=\"&lol3;\"/></tt:Frame>"
        "</tt:VideoAnalytics></tt:MetadataStream>";
    // Refused for its document type declaration as well, the same as the entities above.
    const std::string external =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\">&e;</tt:MetadataStream>";
    // 100 elements that are opened and not closed, well past the 64 allowed. The closing tags of
    // the document then match nothing, and the reader has to find the next document by itself.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<tt:Extension>";
    // Many of the streams hold the good frame right after the broken one, in the same document.
    // Others break the document itself, and for them only the document that the loop adds is left
    // to be read.
    struct Case {
        const char* what;
        std::string stream;
        int code;
        std::vector<std::string> says;
    } cases[] = {
        {"truncated frame, then a new document",
         document(bodyFrame("2024-05-01T12:00:00Z", "1", kGoodBox)).substr(0, 200), KXF_ERR_SYNTAX,
         {"malformed XML"}},
        {"mismatched tag", document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:Object></tt:Frame>" + next),
         KXF_ERR_SYNTAX, {"malformed XML: mismatched tag"}},
        {"entity expansion", laughs, KXF_ERR_LIMIT, {"document type declaration"}},
        {"external entity", external, KXF_ERR_LIMIT, {"document type declaration"}},
        {"nested too deep",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\">" + deep), KXF_ERR_LIMIT,
         {"deeper than 64 elements"}},
        {"a frame beyond the bound",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:Object ObjectId=\"1\" x=\"" +
                  std::string(KXF_ONVIF_MAX_FRAME_BYTES + 10, 'a') + "\"/></tt:Frame>" + next),
         KXF_ERR_LIMIT, {"larger than 1 MiB"}},
        {"huge number", document(bodyFrame("2024-05-01T12:00:00Z", "1",
                                           "left=\"-1e308\" top=\"0.5\" right=\"0.5\" bottom=\"0\"") +
                                 next),
         KXF_ERR_RANGE,
         {"ObjectId 1: tt:BoundingBox left -1e+308", "outside -3..3", "tt:Transformation"}},
        {"number beyond double", document(bodyFrame("2024-05-01T12:00:00Z", "1",
                                                    "left=\"1e999\" top=\"0.5\" right=\"0.5\" bottom=\"0\"") +
                                          next),
         KXF_ERR_SCHEMA, {"ObjectId 1: tt:BoundingBox left \"1e999\"", "not a finite number"}},
        {"box outside every range", document(bodyFrame("2024-05-01T12:00:00Z", "1",
                                                       "left=\"-9\" top=\"9\" right=\"9\" bottom=\"-9\"") +
                                             next),
         KXF_ERR_RANGE, {"left -9 top 9 right 9 bottom -9", "outside -3..3"}},
        {"ObjectId beyond 32 bits",
         document(bodyFrame("2024-05-01T12:00:00Z", "99999999999", kGoodBox) + next), KXF_ERR_RANGE,
         {"ObjectId \"99999999999\"", "from -2147483648 to 2147483647"}},
        {"no UtcTime", document(bodyFrame("yesterday", "1", kGoodBox) + next), KXF_ERR_SCHEMA,
         {"UtcTime \"yesterday\"", "2024-05-01T12:00:00.040Z"}},
        {"plate not UTF-8",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:Object ObjectId=\"1\"><tt:Appearance>"
                  "<tt:LicensePlateInfo><tt:PlateNumber>caf\xE9</tt:PlateNumber></tt:LicensePlateInfo>"
                  "</tt:Appearance></tt:Object></tt:Frame>") + document(next),
         KXF_ERR_SYNTAX, {"malformed XML"}},
        {"cells not base64",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:CellLayout Columns=\"4\" Rows=\"2\"/>"
                  "<tt:SimpleItem Name=\"ActiveCells\" Value=\"*!\"/></tt:Frame>" + next),
         KXF_ERR_SYNTAX, {"ActiveCells Value \"*!\" is not base64"}},
        {"cells without a layout",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:SimpleItem Name=\"ActiveCells\" "
                  "Value=\"AGE=\"/></tt:Frame>" + next),
         KXF_ERR_SCHEMA, {"without a cell layout", "tt:CellLayout", "kxf_onvif_set_cells"}},
        {"cell layout of no columns",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:CellLayout Columns=\"0\" Rows=\"2\"/>"
                  "</tt:Frame>" + next),
         KXF_ERR_RANGE, {"tt:CellLayout Columns \"0\" Rows \"2\"", "from 1 to 1024"}},
        {"two grids in a frame",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:CellLayout Columns=\"4\" Rows=\"2\"/>"
                  "<tt:SimpleItem Name=\"ActiveCells\" Value=\"AGE=\"/>"
                  "<tt:SimpleItem Name=\"ActiveCells\" Value=\"AGE=\"/></tt:Frame>" + next),
         KXF_ERR_FULL, {"a second ActiveCells"}},
        {"translation without numbers",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:Transformation>"
                  "<tt:Translate x=\"a\" y=\"1\"/></tt:Transformation></tt:Frame>" + next),
         KXF_ERR_SCHEMA, {"tt:Translate x \"a\" y \"1\"", "must be numbers"}},
        {"likelihood as a word",
         document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"><tt:Object ObjectId=\"4\"><tt:Appearance>"
                  "<tt:Class><tt:Type Likelihood=\"high\">Human</tt:Type></tt:Class></tt:Appearance>"
                  "</tt:Object></tt:Frame>" + next),
         KXF_ERR_SCHEMA, {"ObjectId 4: tt:Type Likelihood \"high\" is not a number"}},
        {"garbage between documents", "\x01\x02garbage<<" + document(next), KXF_ERR_SYNTAX,
         {"malformed XML"}},
    };
    for (const Case& c : cases) {
        // Each stream goes in whole and in pieces of 5 bytes, since a break may then be met in the
        // middle of a tag.
        for (size_t piece : {0u, 5u}) {
            // Adding a good document gives each case something to recover on, even where its own
            // stream ends in the middle of a frame.
            const CollectedFrames frames = readOnvif(c.stream + document(next), piece);
            ASSERT_FALSE(frames.errorCodes.empty()) << c.what;
            // Only the first error is pinned down, because one break may lead to more while the
            // reader looks for its place again.
            EXPECT_EQ(frames.errorCodes[0], c.code) << c.what << ": " << frames.messages[0];
            for (const std::string& part : c.says) {
                EXPECT_NE(frames.messages[0].find(part), std::string::npos)
                    << c.what << ": " << frames.messages[0];
            }
            // How many batches come differs between the cases, one or two good frames, so only
            // their content is checked: a single record with the good id.
            ASSERT_FALSE(frames.batches.empty()) << c.what << " piece " << piece;
            for (const BatchView& batch : frames.batches) {
                ASSERT_EQ(batch.records.size(), 1u) << c.what;
                EXPECT_EQ(batch.records[0].id, 9) << c.what << ": only the good frames";
            }
        }
    }
}

// A tt:CellLayout carries a tt:Transformation of its own, for its cells: inside a frame it leaves
// the frame's boxes where the frame's tt:Transformation puts them.
TEST(FeedOnvif, ACellLayoutsTransformationLeavesTheBoxesAlone) {
    // If this shift were used for the boxes, the left edge of 64 would become 64 x 1 - 1 = 63, far
    // from the value expected.
    const std::string layout =
        "<tt:CellLayout Columns=\"2\" Rows=\"2\"><tt:Transformation><tt:Translate x=\"-1\" "
        "y=\"-1\"/><tt:Scale x=\"1\" y=\"1\"/></tt:Transformation></tt:CellLayout>";
    // Turns pixels of a 640 x 480 picture into the range from -1 to 1. Left 64 gives 64 x 0.003125
    // - 1 = -0.8, which is 0.1 of the width; top 48 gives 1 - 0.2 = 0.8, which is 0.1 of the
    // height.
    const std::string pixels =
        "<tt:Transformation><tt:Translate x=\"-1.0\" y=\"1.0\"/><tt:Scale x=\"0.003125\" "
        "y=\"-0.00416666666666666667\"/></tt:Transformation>";
    const std::string face =
        "<tt:Object ObjectId=\"1\"><tt:Appearance><tt:Shape><tt:BoundingBox left=\"64\" top=\"48\" "
        "right=\"128\" bottom=\"144\"/></tt:Shape><tt:Class><tt:Type Likelihood=\"0.85\">Face"
        "</tt:Type></tt:Class></tt:Appearance></tt:Object>";
    // Both orders are needed: a layout after the frame's transformation could overwrite it, and
    // one before it could be taken for it.
    for (const std::string& frame : {pixels + layout + face, layout + pixels + face}) {
        const CollectedFrames frames =
            readOnvif(document("<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\">" + frame + "</tt:Frame>"));
        ASSERT_TRUE(frames.errorCodes.empty()) << frames.messages[0];
        ASSERT_EQ(frames.batches.size(), 1u);
        ASSERT_EQ(frames.batches[0].records.size(), 1u);
        // The fixture's second frame has the same face, so its payload serves as the expected
        // value.
        EXPECT_EQ(frames.batches[0].records[0].payload, streetFrame2ByBuilder().records[0].payload);
    }
}

TEST(FeedOnvif, TheHostSetsWhatEachClassShows) {
    CollectedFrames frames;
    const kxf_sink sink = frames.sink();
    std::unique_ptr<kxf_onvif_reader, OnvifDeleter> reader(kxf_onvif_new(&sink, &kClock));
    // The style has to be set before the feed, since a frame is handed out while it is being read.
    ASSERT_EQ(kxf_onvif_set_style(reader.get(), INTL_CLASS_BODY, KXF_SHOW_BOX, 0xFF0000), KXF_OK);
    // No such class exists. The call is refused, and the style set just before stays in force for
    // the frame below.
    EXPECT_EQ(kxf_onvif_set_style(reader.get(), 99, KXF_SHOW_BOX, 0), KXF_ERR_ARGUMENT);
    const std::string stream = document(bodyFrame("2024-05-01T12:00:00Z", "5", kGoodBox));
    ASSERT_EQ(kxf_onvif_feed(reader.get(), stream.data(), stream.size()), KXF_OK);
    auto batch = newBatch();
    // The good box normalised, with the colour and the single label of the style instead of those
    // a body has by default.
    const kxf_object o = normalisedObject(5, 0.25, 0.25, 0.5, 0.5, 0xFF0000, KXF_SHOW_BOX);
    // The score is in the record although the style shows only the box.
    ASSERT_EQ(kxf_body(batch.get(), &o, 0.5f), KXF_OK);
    ASSERT_EQ(frames.batches.size(), 1u);
    EXPECT_EQ(frames.batches[0], viewOf(batch.get()));
}

// A frame that breaks inside its document: the reader goes on at the document's next frame,
// with the namespaces and elements it stood in (a prefix of the stream's own choosing), and the
// document's end still parses.
TEST(FeedOnvif, ABrokenFrameResumesAtTheNextFrameOfItsDocument) {
    // The same object as bodyFrame makes, but with the prefix "o", so that names are matched by
    // their namespace and not by the usual "tt".
    auto frame = [](const char* time, const char* id) {
        return std::string("<o:Frame UtcTime=\"") + time + "\"><o:Object ObjectId=\"" + id +
               "\"><o:Appearance><o:Shape><o:BoundingBox left=\"-0.5\" top=\"0.5\" "
               "right=\"0.5\" bottom=\"-0.5\"/></o:Shape><o:Class><o:Type Likelihood=\"1\">"
               "Human</o:Type></o:Class></o:Appearance></o:Object></o:Frame>";
    };
    // The middle frame closes before its object does. The default namespace holds an escaped
    // ampersand, which must be escaped again if the opening tags are written anew to go on after
    // the break.
    const std::string stream =
        "<?xml version=\"1.0\"?><o:MetadataStream xmlns:o=\"http://www.onvif.org/ver10/schema\" "
        "xmlns=\"urn:a&amp;b\"><o:VideoAnalytics>" +
        frame("2024-05-01T12:00:00Z", "1") +
        "<o:Frame UtcTime=\"2024-05-01T12:00:00.040Z\"><o:Object></o:Frame>" +
        frame("2024-05-01T12:00:00.080Z", "3") + "</o:VideoAnalytics></o:MetadataStream>" +
        document(bodyFrame("2024-05-01T12:00:00.120Z", "4", kGoodBox));
    for (size_t piece : {0u, 1u, 9u}) {
        const CollectedFrames frames = readOnvif(stream, piece);
        // A single error means that the closing tags after the break still matched and that the
        // next document began without trouble.
        EXPECT_EQ(frames.errorCodes, std::vector<int>{KXF_ERR_SYNTAX}) << piece;
        ASSERT_EQ(frames.batches.size(), 3u) << piece;
        EXPECT_EQ(frames.batches[0].records[0].id, 1) << piece;
        EXPECT_EQ(frames.batches[1].records[0].id, 3) << piece;
        EXPECT_EQ(frames.batches[2].records[0].id, 4) << piece;
        // The broken frame would have had 4040, and that stamp must be missing. The others keep
        // the stamps of their own times.
        EXPECT_EQ(frames.stamps, (std::vector<uint32_t>{4000, 4080, 4120})) << piece;
    }
}

}  // namespace

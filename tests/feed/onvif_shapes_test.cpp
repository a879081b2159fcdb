/*
 * Builds ONVIF analytics XML as strings, feeds it to the reader and checks the shape sets, events,
 * frame numbers and errors that come back through the sinks. The string builders nest: points go
 * into a rule, rules into a configuration, and notifications and frames into a stream. A reading
 * helper cuts the text into pieces of a chosen size, so the same document can be checked whole and
 * split in the middle of tags and names. Expected sets come from the shape builder, given the same
 * values. The last test reads whole shapes files, JSON or XML, into a set that already holds a
 * shape.
 */
#include "onvif_parser_work.h"
#include "shape_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct OnvifDeleter {
    void operator()(kxf_onvif_reader* r) const { kxf_onvif_free(r); }
};

// A piece of 0 means the whole text in one call. The results of the feed calls are not looked at,
// because errors are collected through the sink and each test checks them there.
CollectedShapes readOnvif(const std::string& text, size_t piece = 0) {
    CollectedShapes read;
    const kxf_sink sink = read.frames.sink();
    const kxf_shape_sink shapes = read.shapeSink();
    const kxf_clock clock{0, 25.0, nullptr, nullptr};
    // Declared after the sinks, the clock and the collector, so it is destroyed before them and
    // the reader never outlives what it was given pointers to.
    std::unique_ptr<kxf_onvif_reader, OnvifDeleter> reader(kxf_onvif_new(&sink, &clock));
    EXPECT_EQ(kxf_onvif_set_shape_sink(reader.get(), &shapes), KXF_OK);
    // For an empty text the piece stays 0, but then the loop below does not run, so it cannot spin
    // on a zero step.
    if (piece == 0) piece = text.size();
    for (size_t at = 0; at < text.size(); at += piece) {
        // The last piece is cut to what is left: 30 bytes in pieces of 13 go as 13, 13 and 4.
        kxf_onvif_feed(reader.get(), text.data() + at, std::min(piece, text.size() - at));
    }
    return read;
}

// The prefixes used by the builders below. Each root element must carry them, since a prefix
// without a declaration is not well-formed in namespace-aware XML.
const char kNamespaces[] =
    R"( xmlns:tt="http://www.onvif.org/ver10/schema" xmlns:wsnt="http://docs.oasis-open.org/wsn/b-2")"
    R"( xmlns:tns1="http://www.onvif.org/ver10/topics")";

// The text in more goes in front of the geometry inside tt:Parameters, which is where wire() puts
// its Direction item. Nothing is escaped, so names and values must not hold quotes, '<' or '&'.
std::string rule(const std::string& name, const std::string& item, const std::string& geometry,
                 const std::string& points, const std::string& more = "") {
    return "<tt:Rule Name=\"" + name + "\" Type=\"tt:Detector\"><tt:Parameters>" + more +
           "<tt:ElementItem Name=\"" + item + "\"><tt:" + geometry + ">" + points + "</tt:" +
           geometry + "></tt:ElementItem></tt:Parameters></tt:Rule>";
}

// The result is a complete document with its own XML declaration, so another document can follow
// it directly, as the linear work test does.
std::string configuration(const std::string& rules) {
    return std::string("<?xml version=\"1.0\"?>\n<tt:VideoAnalyticsConfiguration") + kNamespaces +
           "><tt:Name>va</tt:Name><tt:RuleEngineConfiguration>" + rules +
           "</tt:RuleEngineConfiguration></tt:VideoAnalyticsConfiguration>\n";
}

// std::to_string writes six decimals, so -0.8 becomes "-0.800000". A coordinate that needs more
// digits reaches the reader rounded and may then differ from what mapped() gives for the same
// argument.
std::string point(double x, double y) {
    return "<tt:Point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>";
}

const std::string kPavement = rule("Pavement", "Field", "Polygon",
                                   point(-0.8, -0.2) + point(-0.2, -0.2) + point(-0.2, -0.8) +
                                       point(-0.8, -0.8));
// An empty direction leaves the Direction item out altogether, which is a different input from the
// value "Any" even though both are expected to give the same shape.
std::string wire(const std::string& direction) {
    return rule(
        "Road wire", "Segments", "Polyline", point(-1, 0.1) + point(0, 0.05) + point(1, 0),
        direction.empty() ? "" : "<tt:SimpleItem Name=\"Direction\" Value=\"" + direction + "\"/>");
}
// A rule of neither geometry, skipped.
const std::string kCellMotion =
    "<tt:Rule Name=\"Motion\" Type=\"tt:CellMotionDetector\"><tt:Parameters><tt:SimpleItem "
    "Name=\"MinCount\" Value=\"5\"/></tt:Parameters></tt:Rule>";

// ONVIF's point mapped as the reader maps a box's corner without a transformation.
kxf_point mapped(double x, double y) {
    // ONVIF's y grows upwards and the analysis space's downwards, hence the flipped sign. The
    // point (-0.8, -0.2) becomes 0.1 and 0.6 of KX_ANALYSIS_SPACE.
    return {(x + 1.0) / 2.0 * KX_ANALYSIS_SPACE, (1.0 - y) / 2.0 * KX_ANALYSIS_SPACE};
}

// The shape expected for a rule: its id is the hash of its name, its label the name itself, and
// its colours are the defaults. Fields not set here stay zero through the empty initialiser.
kxf_shape ruleShape(const char* name, uint32_t kind, uint32_t flags) {
    kxf_shape s{};
    s.id = kxf_onvif_rule_id(name);
    s.kind = kind;
    s.space = KXF_SPACE_ANALYSIS;
    s.flags = flags;
    s.color = s.fillColor = KXF_COLOR_SHAPE;
    s.flashColor = KXF_COLOR_FLASH;
    s.label = name;
    return s;
}

// Shapes are added in the order given, and the views are compared in that order, so callers must
// list them as the rules stand in the document.
std::vector<ShapeView> builtSet(
    const std::vector<std::pair<kxf_shape, std::vector<kxf_point>>>& shapes) {
    auto set = newShapes();
    for (const auto& [shape, points] : shapes) {
        EXPECT_EQ(kxf_shape_add(set.get(), &shape, points.data(), points.size()), KXF_OK);
    }
    return viewOf(kxf_shapes_record(set.get()));
}

TEST(FeedOnvifShapes, RuleIdsAreTheNamesHash) {
    // With no bytes to mix in, FNV-1a returns its 32-bit starting value.
    EXPECT_EQ(kxf_onvif_rule_id(""), 2166136261u);
    EXPECT_EQ(kxf_onvif_rule_id("a"), 0xE40C292Cu); // FNV-1a's published value for "a"
    // A null name must hash like an empty one and not be dereferenced.
    EXPECT_EQ(kxf_onvif_rule_id(nullptr), kxf_onvif_rule_id(""));
}

// A field and a line in each direction setting against the builder's set from the same values.
TEST(FeedOnvifShapes, RulesMakeTheSetsTheBuilderMakes) {
    const std::vector<kxf_point> field = {mapped(-0.8, -0.2), mapped(-0.2, -0.2),
                                          mapped(-0.2, -0.8), mapped(-0.8, -0.8)};
    const std::vector<kxf_point> forward = {mapped(-1, 0.1), mapped(0, 0.05), mapped(1, 0)};
    // ToLeft is expected as the same direction flag with the points in reverse order, so the
    // mapped line then starts at (1, 0) and ends at (-1, 0.1).
    const std::vector<kxf_point> backward(forward.rbegin(), forward.rend());
    struct Case {
        const char* direction;
        uint32_t flags;
        const std::vector<kxf_point>* points;
    };
    // A missing Direction and "Any" both count without KX_SHAPE_DIRECTION; the two named
    // directions share their flags and differ only in point order.
    const Case cases[] = {{"", KX_SHAPE_COUNT, &forward},
                          {"Any", KX_SHAPE_COUNT, &forward},
                          {"ToRight", KX_SHAPE_COUNT | KX_SHAPE_DIRECTION, &forward},
                          {"ToLeft", KX_SHAPE_COUNT | KX_SHAPE_DIRECTION, &backward}};
    for (const Case& c : cases) {
        // The cell motion rule stands between the two others, so skipping it must neither report
        // an error nor disturb the shapes around it.
        const std::string document = configuration(kPavement + kCellMotion + wire(c.direction));
        const std::vector<ShapeView> expected =
            builtSet({{ruleShape("Pavement", KX_SHAPE_ZONE, KX_SHAPE_COUNT), field},
                      {ruleShape("Road wire", KX_SHAPE_LINE, c.flags), *c.points}});
        // Whole, byte by byte, and in 13-byte pieces, which cut tags and attribute values at
        // varying places. The result must not depend on the cuts.
        for (size_t piece : {size_t(0), size_t(1), size_t(13)}) {
            const CollectedShapes read = readOnvif(document, piece);
            // The streamed message is evaluated only when the assertion fails, so messages[0] is
            // not touched while the list is empty.
            ASSERT_TRUE(read.frames.errorCodes.empty()) << read.frames.messages[0];
            // This has to be an ASSERT, because the next line indexes the first set.
            ASSERT_EQ(read.sets.size(), 1u) << c.direction << " in pieces of " << piece;
            EXPECT_EQ(read.sets[0], expected) << c.direction << " in pieces of " << piece;
        }
    }
}

// A GetRulesResponse holds the analytics service's tan:Rule, outside any configuration: its
// rules are one set at the document's end.
TEST(FeedOnvifShapes, AGetRulesResponseIsOneSet) {
    std::string rules = kPavement + wire("ToRight");
    // Only the rule's own tags change prefix; the parameters and geometry inside keep tt. The
    // space in the start tag's pattern limits it to elements named exactly Rule.
    for (const char* tag : {"<tt:Rule ", "</tt:Rule>"}) {
        const std::string to = tag[1] == '/' ? "</tan:Rule>" : "<tan:Rule ";
        // Each replacement removes one match and the new text does not contain the pattern, so the
        // search runs out and the loop ends.
        for (size_t at; (at = rules.find(tag)) != std::string::npos;)
            rules.replace(at, std::strlen(tag), to);
    }
    const std::string document =
        "<?xml version=\"1.0\"?>\n<env:Envelope "
        "xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
        " xmlns:tan=\"http://www.onvif.org/ver20/analytics/wsdl\"" +
        std::string(kNamespaces) + "><env:Body><tan:GetRulesResponse>" + rules +
        "</tan:GetRulesResponse></env:Body></env:Envelope>";
    const CollectedShapes read = readOnvif(document, 5);
    ASSERT_TRUE(read.frames.errorCodes.empty()) << read.frames.messages[0];
    ASSERT_EQ(read.sets.size(), 1u);
    ASSERT_EQ(read.sets[0].size(), 2u);
    EXPECT_EQ(read.sets[0][0].record.id, kxf_onvif_rule_id("Pavement"));
    EXPECT_EQ(read.sets[0][1].record.flags, KX_SHAPE_COUNT | KX_SHAPE_DIRECTION);
}

// An empty ruleName leaves out the Rule item but keeps the video source token, so the source is
// never empty. The topic is inserted exactly as given, including any trailing spaces.
std::string notification(const std::string& topic, const std::string& time,
                         const std::string& ruleName) {
    const std::string source =
        ruleName.empty() ? "" : "<tt:SimpleItem Name=\"Rule\" Value=\"" + ruleName + "\"/>";
    return "<tt:Event><wsnt:NotificationMessage><wsnt:Topic Dialect=\"http://www.onvif.org/ver10/"
           "tev/topicExpression/ConcreteSet\">" + topic + "</wsnt:Topic><wsnt:Message><tt:Message "
           "UtcTime=\"" + time + "\" PropertyOperation=\"Changed\"><tt:Source><tt:SimpleItem "
           "Name=\"VideoSourceConfigurationToken\" Value=\"1\"/>" + source + "</tt:Source><tt:Data>"
           "<tt:SimpleItem Name=\"ObjectId\" Value=\"15\"/></tt:Data></tt:Message></wsnt:Message>"
           "</wsnt:NotificationMessage></tt:Event>";
}

// The frame has no objects, yet it is still expected to be reported with its frame number.
std::string frame(const std::string& time) {
    return "<tt:VideoAnalytics><tt:Frame UtcTime=\"" + time + "\"></tt:Frame></tt:VideoAnalytics>";
}

std::string stream(const std::string& body) {
    return std::string("<?xml version=\"1.0\"?>\n<tt:MetadataStream") + kNamespaces + ">" + body +
           "</tt:MetadataStream>\n";
}

// Rule notifications are events stamped by the reader's clock, not frames; other topics go.
TEST(FeedOnvifShapes, RuleNotificationsAreEventsBesideTheFrames) {
    // The rule topics come with and without a prefix on their inner segments, and both must be
    // recognised. The motion alarm names no rule, but since its topic is not a rule's, that must
    // not be an error.
    const std::string text =
        stream(frame("2024-05-01T12:00:00.000Z") +
               notification("tns1:RuleEngine/LineDetector/Crossed", "2024-05-01T12:00:00.400Z",
                            "Road wire") +
               notification("tns1:RuleEngine/tns1:FieldDetector/tns1:ObjectsInside",
                            "2024-05-01T12:00:00.800Z", "Pavement") +
               notification("tns1:VideoSource/MotionAlarm", "2024-05-01T12:00:00.900Z", "") +
               frame("2024-05-01T12:00:01.000Z"));
    // Each event holds the rule's id, a frame number and milliseconds since the first frame. At 25
    // frames a second, 400 ms is frame 10 and 800 ms is frame 20.
    const std::vector<ShapeEvent> expected = {{kxf_onvif_rule_id("Road wire"), 10, 400},
                                              {kxf_onvif_rule_id("Pavement"), 20, 800}};
    for (size_t piece : {size_t(0), size_t(1), size_t(64)}) {
        const CollectedShapes read = readOnvif(text, piece);
        ASSERT_TRUE(read.frames.errorCodes.empty()) << read.frames.messages[0];
        // The second frame is one second after the first, hence 25. The notifications between them
        // must not add entries here.
        EXPECT_EQ(read.frames.frameNumbers, (std::vector<uint32_t>{0, 25})) << piece;
        EXPECT_EQ(read.events, expected) << piece;
    }
}

TEST(FeedOnvifShapes, BrokenRulesAndNotificationsAreReported) {
    struct Case {
        std::string text;
        int code;
        const char* message;
    };
    const std::string badPoint = rule("Pavement", "Field", "Polygon",
                                      point(0, 0) + "<tt:Point x=\"a\" y=\"0\"/>" + point(1, 1));
    // One point short of the three a polygon needs.
    const std::string twoPoints = rule("Pavement", "Field", "Polygon", point(0, 0) + point(1, 1));
    const std::string farPoint =
        rule("Road wire", "Segments", "Polyline", point(0, 0) + point(3.5, 0));
    std::string manyPoints;
    // The loop includes the limit itself, so it makes exactly one point too many.
    for (int i = 0; i <= KXF_MAX_POINTS_A_SHAPE; ++i) manyPoints += point(0, 0);
    const Case cases[] = {
        {configuration(badPoint), KXF_ERR_SCHEMA,
         R"(tt:Rule Name "Pavement": tt:Point x "a" y "0": x and y must be numbers)"},
        {configuration(twoPoints), KXF_ERR_SCHEMA,
         R"(tt:Rule Name "Pavement": tt:Polygon has 2 tt:Point, fewer than a field's 3)"},
        {configuration(farPoint), KXF_ERR_RANGE,
         R"(tt:Rule Name "Road wire": tt:Polyline has a tt:Point outside -3..3)"},
        {configuration(kPavement + kPavement), KXF_ERR_SCHEMA,
         R"(tt:Rule Name "Pavement": an earlier rule has the same Name)"},
        {configuration(rule("Many", "Segments", "Polyline", manyPoints)), KXF_ERR_FULL,
         R"(tt:Rule Name "Many": tt:Polyline has more than 1024 points)"},
        {stream(notification("tns1:RuleEngine/LineDetector/Crossed", "2024-05-01T12:00:00Z", "")),
         KXF_ERR_SCHEMA,
         R"(a notification of topic "tns1:RuleEngine/LineDetector/Crossed" names no rule)"},
        {stream(notification("tns1:RuleEngine/LineDetector/Crossed", "noon", "Road wire")),
         KXF_ERR_SCHEMA, R"(tt:Message UtcTime "noon" is not a date and time)"},
    };
    for (const Case& c : cases) {
        const CollectedShapes read = readOnvif(c.text);
        // Each text must give exactly one error, so a bad rule must not set off further reports.
        ASSERT_EQ(read.frames.errorCodes.size(), 1u) << c.text;
        EXPECT_EQ(read.frames.errorCodes[0], c.code) << c.message;
        // The wanted text may be part of a longer message, so the reader is free to add context
        // around it.
        EXPECT_NE(read.frames.messages[0].find(c.message), std::string::npos)
            << "said: " << read.frames.messages[0] << "\nwanted: " << c.message;
        // One bad rule costs the whole set: in the repeated name case the first Pavement is valid
        // by itself, but no set may arrive.
        EXPECT_TRUE(read.sets.empty() && read.events.empty()) << c.message;
    }
    // The place is the offset of the configuration's start tag.
    const std::string text = configuration(twoPoints);
    // The place counts bytes from the start of the text, XML declaration included, and points at
    // the enclosing configuration and not at the faulty rule.
    EXPECT_EQ(readOnvif(text).frames.errorPlaces,
              (std::vector<uint64_t>{text.find("<tt:RuleEngineConfiguration")}));
}

// The new elements keep the reader's promise: a byte at a time, long names, long topics and
// many points are read in work linear in the bytes, to the same sets and events.
TEST(FeedOnvifShapes, RulesAndNotificationsInOneBytePiecesAreReadInLinearWork) {
    const std::string longName(300 * 1024, 'n');
    std::string manyPoints;
    // Exactly the limit, which must still be accepted. The x values stay below 1, well inside the
    // allowed range.
    for (int i = 0; i < KXF_MAX_POINTS_A_SHAPE; ++i) manyPoints += point(i / 1024.0, 0.5);
    // The trailing spaces make the topic long without changing its meaning, so the event is still
    // expected.
    const std::string topic = "tns1:RuleEngine/LineDetector/Crossed" + std::string(4000, ' ');
    const std::string text =
        configuration(rule(longName, "Field", "Polygon", point(0, 0) + point(1, 0) + point(1, 1)) +
                      rule("Many", "Segments", "Polyline", manyPoints)) +
        stream(frame("2024-05-01T12:00:00.000Z") +
               notification(topic, "2024-05-01T12:00:00.400Z", "Many"));
    const CollectedShapes whole = readOnvif(text);
    ASSERT_TRUE(whole.frames.errorCodes.empty()) << whole.frames.messages[0];
    ASSERT_EQ(whole.sets.size(), 1u);
    ASSERT_EQ(whole.sets[0].size(), 2u);
    EXPECT_EQ(whole.sets[0][1].points.size(), size_t(KXF_MAX_POINTS_A_SHAPE));
    EXPECT_EQ(whole.events, (std::vector<ShapeEvent>{{kxf_onvif_rule_id("Many"), 10, 400}}));

    CollectedShapes pieces;
    const kxf_sink sink = pieces.frames.sink();
    const kxf_shape_sink shapes = pieces.shapeSink();
    const kxf_clock clock{0, 25.0, nullptr, nullptr};
    // The reader is made here and not through readOnvif(), which frees it before returning,
    // because its work count is needed after the last byte.
    std::unique_ptr<kxf_onvif_reader, OnvifDeleter> reader(kxf_onvif_new(&sink, &clock));
    kxf_onvif_set_shape_sink(reader.get(), &shapes);
    for (char c : text) kxf_onvif_feed(reader.get(), &c, 1);
    // The reader is still alive at this point, so the sets and events must have come from feeding
    // alone, without waiting for it to be freed.
    EXPECT_EQ(pieces.sets, whole.sets);
    EXPECT_EQ(pieces.events, whole.events);
    // Reading a pending token again from its start for each new byte would be quadratic: for the
    // 307,200-byte name alone about 47 billion bytes, far beyond twice the text.
    EXPECT_LE(kxfeed::onvifParserWork(reader.get()), 2 * text.size());
}

// A shapes file in either form, read alone.
TEST(FeedShapesFile, EitherFormReadAlone) {
    struct Case {
        std::string text;
        int code;
        size_t shapes;
    };
    // Blank lines before the content are allowed in both forms, and a configuration without rules
    // is a valid file of no shapes. A frame record, foreign XML, a wrong type and an empty file
    // are all schema errors.
    const Case cases[] = {
        {"\n\n{\"shapes\": [{\"id\": 1, \"kind\": \"dots\", \"points\": [[0, 0]]}]}\n\n", KXF_OK,
         1},
        {"{\"shapes\": []}\n{\"shapes\": [{\"id\": 1, \"kind\": \"dots\", \"points\": [[0, 0]]},"
         " {\"id\": 2, \"kind\": \"dots\", \"points\": [[0, 0]]}]}",
         KXF_OK, 2},
        {"  \n" + configuration(kPavement + wire("")), KXF_OK, 2},
        {configuration(""), KXF_OK, 0},
        {"{\"frame\": 1, \"pts\": 0}\n", KXF_ERR_SCHEMA, 0},
        {"<?xml version=\"1.0\"?><a/>", KXF_ERR_SCHEMA, 0},
        {"{\"shapes\": 3}\n", KXF_ERR_SCHEMA, 0},
        {"", KXF_ERR_SCHEMA, 0},
    };
    for (const Case& c : cases) {
        auto set = newShapes();
        kxf_shape old{};
        old.kind = KX_SHAPE_DOTS;
        old.id = 99;
        const kxf_point p{0, 0};
        // The set starts with a shape of its own, so the counts below show that reading replaces
        // the contents: the first case expects 1 and not 2.
        ASSERT_EQ(kxf_shape_add(set.get(), &old, &p, 1), KXF_OK);
        CollectedFrames errors;
        const kxf_sink sink = errors.sink();
        EXPECT_EQ(kxf_shapes_read(set.get(), c.text.data(), c.text.size(), &sink), c.code)
            << c.text;
        // After a failed read the expected count is 0, so the earlier shape is gone then too and
        // the set is left empty.
        EXPECT_EQ(kxf_shapes_record(set.get())->shapeCount, c.shapes) << c.text;
        // A failure is both returned and reported once through the sink; a success reports
        // nothing.
        EXPECT_EQ(errors.errorCodes.size(), c.code == KXF_OK ? 0u : 1u) << c.text;
    }
    EXPECT_EQ(kxf_shapes_read(nullptr, "", 0, nullptr), KXF_ERR_ARGUMENT);
}

}  // namespace

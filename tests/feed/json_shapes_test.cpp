/*
 * Feeds JSON lines that carry shapes and events to the reader and compares what its shape sink
 * receives with sets made by the builder. A table holds each form of a shape as JSON beside the
 * values it must turn into, and the main test makes one line and one built set from the same
 * table. The other tests cover event stamps, empty sets, the words of the errors and a reader
 * without a shape sink. Frames and errors still arrive through the ordinary sink, so both kinds of
 * results are collected together.
 */
#include "shape_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Frees the C handle when the unique_ptr that holds it goes out of scope.
struct JsonDeleter {
    void operator()(kxf_json_reader* r) const { kxf_json_free(r); }
};

// Feeds a text in pieces of the given size, or at once for 0, and collects from both sinks.
CollectedShapes readJson(const std::string& text, size_t piece = 0) {
    CollectedShapes read;
    const kxf_sink sink = read.frames.sink();
    const kxf_shape_sink shapes = read.shapeSink();
    std::unique_ptr<kxf_json_reader, JsonDeleter> reader(kxf_json_new(&sink));
    // Set before the first byte goes in, because shapes that are read without this sink are
    // dropped.
    EXPECT_EQ(kxf_json_set_shape_sink(reader.get(), &shapes), KXF_OK);
    if (piece == 0) piece = text.size();
    for (size_t at = 0; at < text.size(); at += piece) {
        kxf_json_feed(reader.get(), text.data() + at, std::min(piece, text.size() - at));
    }
    kxf_json_finish(reader.get());
    return read;
}

// A shape with the values the reader must fill in when a line leaves them out: the usual colours
// and a fill alpha of 64. The cases below change only what their JSON names, so a default that
// moves has to move here as well.
kxf_shape shapeOf(uint32_t id, uint32_t kind, uint32_t space) {
    kxf_shape s{};
    s.id = id;
    s.kind = kind;
    s.space = space;
    s.color = KXF_COLOR_SHAPE;
    s.fillColor = KXF_COLOR_SHAPE;
    s.flashColor = KXF_COLOR_FLASH;
    s.fillAlpha = 64;
    return s;
}

// Each form of the line beside the builder's values for it.
struct FormCase {
    const char* shape; // one element of "shapes"
    kxf_shape values;
    std::vector<kxf_point> points;
};

// The space is set in the expected values only; the JSON texts are the same for both units. The
// coordinates are small enough to be accepted either way.
std::vector<FormCase> formCases(uint32_t space) {
    std::vector<FormCase> cases;
    kxf_shape zone = shapeOf(1, KX_SHAPE_ZONE, space);
    // "fill" does two things: it sets the fill flag and gives the fill its colour. "count" as a
    // list sets the count flag and adds one bit for each class it names.
    zone.flags = KX_SHAPE_FILL | KX_SHAPE_COUNT;
    zone.color = 0x00FF80;
    zone.fillColor = 0x004020;
    zone.fillAlpha = 96;
    zone.lineWidth = 3;
    zone.countClasses = KX_REPORT_BODY | KX_REPORT_FACE;
    zone.label = "pavement";
    cases.push_back({R"({"id": 1, "kind": "zone", "points": [[0.1, 0.6], [0.4, 0.6], [0.4, 0.9]],
                         "color": "#00ff80", "fill": "#004020", "fill_alpha": 96, "line_width": 3,
                         "label": "pavement", "count": ["body", "face"]})",
                     zone, {{0.1, 0.6}, {0.4, 0.6}, {0.4, 0.9}}});
    kxf_shape line = shapeOf(2, KX_SHAPE_LINE, space);
    // "count": true sets the flag alone and leaves the classes at 0, unlike the list of the zone
    // above.
    line.flags = KX_SHAPE_DIRECTION | KX_SHAPE_COUNT | KX_SHAPE_OVER_OBJECTS;
    line.flashColor = 0xFFFF00;
    cases.push_back({R"({"id": 2, "kind": "line", "points": [[0, 0.5], [0.5, 0.45], [1, 0.5]],
                         "direction": true, "count": true, "flash": "#ffff00", "over_objects": true})",
                     line,
                     {{0, 0.5}, {0.5, 0.45}, {1, 0.5}}});
    // "count": false has to read like a line without "count", so no flag is expected.
    cases.push_back(
        {R"({"id": 3, "kind": "arrow", "points": [[0.2, 0.2], [0.3, 0.25]], "count": false})",
         shapeOf(3, KX_SHAPE_ARROW, space),
         {{0.2, 0.2}, {0.3, 0.25}}});
    kxf_shape circle = shapeOf(4, KX_SHAPE_CIRCLE, space);
    circle.radius = 0.05;
    circle.color = 0xABCDEF;
    circle.fillColor = 0xABCDEF; // the fill takes the outline's colour unless given
    circle.flags = KX_SHAPE_FILL;
    circle.fillAlpha = 200;
    cases.push_back({R"({"id": 4, "kind": "circle", "points": [[0.5, 0.5]], "radius": 0.05,
                         "color": "#abcdef", "fill": "#abcdef", "fill_alpha": 200})",
                     circle, {{0.5, 0.5}}});
    kxf_shape dots = shapeOf(5, KX_SHAPE_DOTS, space);
    dots.lineWidth = 4;
    cases.push_back(
        {R"({"id": 5, "kind": "dots", "points": [[0.1, 0.1], [0.2, 0.1]], "line_width": 4})",
         dots,
         {{0.1, 0.1}, {0.2, 0.1}}});
    kxf_shape text = shapeOf(6, KX_SHAPE_TEXT, space);
    text.label = "Camera 3 — gate";
    text.textSize = 18;
    cases.push_back(
        {R"({"id": 6, "kind": "text", "points": [[0.02, 0.02]], "label": "Camera 3 — gate",
                         "text_size": 18})",
         text,
         {{0.02, 0.02}}});
    // "clock" is no kind of its own in the result: it becomes a text with the clock flag. The id
    // is the largest that 32 bits hold.
    kxf_shape clock = shapeOf(4294967295u, KX_SHAPE_TEXT, space);
    clock.flags = KX_SHAPE_CLOCK | KX_SHAPE_UTC;
    clock.anchor = KX_ANCHOR_BOTTOM_RIGHT;
    clock.label = "%Y-%m-%d %H:%M:%S";
    // The anchor places the clock, so the line has no "points" and the expected list is empty.
    cases.push_back({R"({"id": 4294967295, "kind": "clock", "label": "%Y-%m-%d %H:%M:%S",
                         "anchor": "bottom_right", "utc": true})",
                     clock, {}});
    return cases;
}

// A line of all forms, in normalised and in analysis units, against the builder's set.
TEST(FeedJsonShapes, ShapesLinesMakeTheSetsTheBuilderMakes) {
    // Without "units" a line is normalised, so the first two rounds expect the same space, once by
    // default and once by name.
    for (const char* units : {"", R"("units": "normalised", )", R"("units": "analysis", )"}) {
        const uint32_t space =
            std::string(units).find("analysis") != std::string::npos ? KXF_SPACE_ANALYSIS
                                                                      : KXF_SPACE_NORMALISED;
        const std::vector<FormCase> cases = formCases(space);
        std::string line = std::string("{") + units + "\"shapes\": [";
        auto built = newShapes();
        for (size_t i = 0; i < cases.size(); ++i) {
            // The cast to std::string is needed for the + to join text; two plain literals could
            // not be added.
            line += (i > 0 ? ", " : "") + std::string(cases[i].shape);
            // The builder gets the shapes in the order of the line, which lets the sets be
            // compared position by position.
            ASSERT_EQ(kxf_shape_add(built.get(), &cases[i].values, cases[i].points.data(),
                                    cases[i].points.size()),
                      KXF_OK)
                << cases[i].shape;
        }
        // The raw strings run over several source lines, but a line break ends a line of input.
        // They become blanks here, before the one real line end is added.
        for (char& c : line) c = c == '\n' ? ' ' : c;
        line += "]}\n";
        // Pieces of 7 bytes also cut through keys, numbers and the long dash of a label.
        const CollectedShapes read = readJson(line, 7);
        ASSERT_TRUE(read.frames.errorCodes.empty()) << read.frames.messages[0];
        ASSERT_EQ(read.sets.size(), 1u);
        const std::vector<ShapeView> expected = viewOf(kxf_shapes_record(built.get()));
        // Checked first, since the loop below indexes the set that was read by the length of the
        // expected one.
        ASSERT_EQ(read.sets[0].size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(read.sets[0][i], expected[i]) << units << cases[i].shape;
        }
        // A line of shapes is not a frame and must not hand out an empty batch either.
        EXPECT_TRUE(read.frames.batches.empty());
    }
}

// Event lines beside frames, stamped as frames are; an empty set removes the port's.
TEST(FeedJsonShapes, EventLinesAndEmptySetsBesideFrames) {
    // A time becomes milliseconds and keeps its low 16 bits: 66.0 s is 66000, and 66000 - 65536 =
    // 464.
    const CollectedShapes read = readJson(
        "{\"frame\": 10, \"pts\": 400, \"objects\": []}\n"
        "{\"frame\": 11, \"pts\": 440, \"event\": 2}\n"
        "{\"frame\": 12, \"time\": 66.0, \"event\": 4294967295}\n"
        "{\"shapes\": []}\n");
    ASSERT_TRUE(read.frames.errorCodes.empty()) << read.frames.messages[0];
    // Only the first line is a frame. The event lines carry frame numbers too, but these go with
    // the events.
    EXPECT_EQ(read.frames.frameNumbers, (std::vector<uint32_t>{10}));
    EXPECT_EQ(read.events, (std::vector<ShapeEvent>{{2, 11, 440}, {4294967295u, 12, 464}}));
    // One set with nothing in it has arrived, which differs from no set at all: the first clears
    // what was there, the second leaves it.
    ASSERT_EQ(read.sets.size(), 1u);
    EXPECT_TRUE(read.sets[0].empty());
}

// Each line that breaks says where, which field, what it holds and what it should, and hands
// out nothing.
TEST(FeedJsonShapes, MalformedShapesAndEventLinesAreReported) {
    struct Case {
        const char* line;
        int code;
        const char* message;
    };
    // Two of the limits in numbers: a zone of 2 points is refused because it needs 3, and an arrow
    // point at x 3 lies beyond 2, the right edge of a picture from 0 to 1 widened by its own
    // width.
    const Case cases[] = {
        {R"({"shapes": 5})", KXF_ERR_SCHEMA, R"("shapes" is 5, not an array)"},
        {R"({"shapes": [7]})", KXF_ERR_SCHEMA, "shapes[0]: it is 7, not an object"},
        {R"({"shapes": [{"kind": "zone"}]})", KXF_ERR_SCHEMA,
         R"(shapes[0]: "id" is missing (an integer from 0 to 4294967295))"},
        {R"({"shapes": [{"id": 1, "kind": "square"}]})", KXF_ERR_SCHEMA,
         R"(shapes[0] ("id" 1): "kind" is "square", not one of "zone", "line", "arrow", "circle", "dots", "text" or "clock")"},
        {R"({"shapes": [{"id": 1, "kind": "line", "points": [[0, 0], [1]]}]})", KXF_ERR_SCHEMA,
         R"(shapes[0] ("id" 1): "points"[1] is [1], not a pair of numbers [x, y])"},
        {R"({"shapes": [{"id": 1, "kind": "zone", "points": [[0, 0], [1, 1]]}]})", KXF_ERR_SCHEMA,
         R"(shapes[0] ("id" 1): "points" holds 2, fewer than its kind needs (zone 3)"},
        {R"({"shapes": [{"id": 1, "kind": "arrow", "points": [[0, 0], [3, 1]]}]})", KXF_ERR_RANGE,
         R"(shapes[0] ("id" 1): "points" or "radius" lie outside the picture widened by one picture)"},
        {R"({"shapes": [{"id": 1, "kind": "dots", "points": [[0, 0]]}, {"id": 1, "kind": "dots", "points": [[0, 0]]}]})",
         KXF_ERR_SCHEMA, R"(shapes[1] ("id" 1): "id" 1 is taken by an earlier shape)"},
        {R"({"shapes": [{"id": 1, "kind": "dots", "points": [[0, 0]], "color": "red"}]})",
         KXF_ERR_SCHEMA, R"("color" is "red", not "#rrggbb")"},
        {R"({"units": "pixels", "shapes": []})", KXF_ERR_SCHEMA,
         R"("units" is "pixels", not "normalised" (the default) or "analysis" (shapes have no pixels))"},
        {R"({"shapes": [{"id": 1, "kind": "zone", "points": [[0, 0], [1, 0], [1, 1]], "count": ["cat"]}]})",
         KXF_ERR_SCHEMA, R"("count" names "cat", not one of "face", "vehicle" or "body")"},
        {R"({"shapes": [{"id": 1, "kind": "text", "points": [[0, 0]]}]})", KXF_ERR_SCHEMA,
         R"("label" is missing (a text shows its label))"},
        {R"({"shapes": [{"id": 1, "kind": "dots", "points": [[0, 0]], "label": "a\u0000b"}]})",
         KXF_ERR_TEXT, R"(shapes[0] ("id" 1): "label" holds \u0000)"},
        {R"({"shapes": [{"id": 1, "kind": "circle", "points": [[0, 0]]}]})", KXF_ERR_SCHEMA,
         R"("radius" is missing)"},
        {R"({"shapes": [{"id": 1, "kind": "text", "label": "x", "anchor": "middle"}]})",
         KXF_ERR_SCHEMA,
         R"("anchor" is "middle", not one of "point", "top_left", "top_right", "bottom_left" or "bottom_right")"},
        {R"({"shapes": [{"id": 1, "kind": "line", "points": [[0, 0], [1, 0]], "direction": 1}]})",
         KXF_ERR_SCHEMA, R"("direction" is 1, not true or false)"},
        {R"({"frame": 3, "event": 2})", KXF_ERR_SCHEMA,
         R"(event at frame 3: neither "pts" nor "time" is given)"},
        {R"({"frame": 3, "pts": 1, "event": -1})", KXF_ERR_SCHEMA,
         R"(event at frame 3: "event" is -1, not an integer from 0 to 4294967295)"},
        {R"({"pts": 1, "event": 1})", KXF_ERR_SCHEMA, R"("frame" is missing)"},
    };
    // Each line gets a reader of its own, so no case depends on the one before it.
    for (const Case& c : cases) {
        const CollectedShapes read = readJson(std::string(c.line) + "\n");
        ASSERT_EQ(read.frames.errorCodes.size(), 1u) << c.line;
        EXPECT_EQ(read.frames.errorCodes[0], c.code) << c.line;
        EXPECT_NE(read.frames.messages[0].find(c.message), std::string::npos)
            << c.line << "\n  said: " << read.frames.messages[0] << "\n  wanted: " << c.message;
        // The whole line is dropped: where the second shape repeats an id, the sound first one is
        // not handed out either.
        EXPECT_TRUE(read.sets.empty() && read.events.empty()) << c.line;
    }
}

// Without a shape sink, shapes and event lines are read and dropped; their faults are told.
TEST(FeedJsonShapes, WithoutAShapeSinkTheyAreDropped) {
    // Built by hand instead of through readJson, which would set a shape sink.
    CollectedFrames frames;
    const kxf_sink sink = frames.sink();
    std::unique_ptr<kxf_json_reader, JsonDeleter> reader(kxf_json_new(&sink));
    const std::string text = "{\"shapes\": []}\n{\"frame\": 1, \"pts\": 2, \"event\": 3}\n"
                             "{\"shapes\": 1}\n{\"frame\": 1, \"pts\": 2}\n";
    // The return value tells of the fault in the third line even though a good line follows it in
    // the same call.
    EXPECT_EQ(kxf_json_feed(reader.get(), text.data(), text.size()), KXF_ERR_SCHEMA);
    EXPECT_EQ(frames.errorPlaces, (std::vector<uint64_t>{3}));
    // The event line names frame 1 as well; a second 1 in this list would mean that it had been
    // taken for a frame.
    EXPECT_EQ(frames.frameNumbers, (std::vector<uint32_t>{1}));
}

}  // namespace

/*
 * Feeds lines of JSON text to the reader and compares what reaches its sink with batches put
 * together by calls of the builder. The text passes through readJson, which cuts it into pieces
 * and returns the collected batches, frame numbers, stamps and errors. One set of lines serves
 * both the comparison with the builder and the one between whole and split input. Faulty lines are
 * placed between two good ones, which shows the error they raise and that reading goes on after
 * them.
 */
#include "batch_view.h"
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lets a unique_ptr own the reader's C handle, so that it is freed however the function is left.
struct JsonDeleter {
    void operator()(kxf_json_reader* r) const { kxf_json_free(r); }
};

// Runs a whole text through a new reader. The codes that the feeds return are not looked at,
// because the tests judge by the errors the sink collected. The frames are declared before the
// reader and therefore outlive it.
CollectedFrames readJson(const std::string& text, size_t piece = 0) {
    CollectedFrames frames;
    const kxf_sink sink = frames.sink();
    std::unique_ptr<kxf_json_reader, JsonDeleter> reader(kxf_json_new(&sink));
    // 0 asks for the text in one piece. With an empty text the piece stays 0, but the loop below
    // then has nothing to run over and cannot spin.
    if (piece == 0) piece = text.size();
    for (size_t at = 0; at < text.size(); at += piece) {
        // The last piece may be shorter: 10 bytes in pieces of 7 go in as 7 and 3.
        kxf_json_feed(reader.get(), text.data() + at, std::min(piece, text.size() - at));
    }
    // Comes once, after the last piece, to tell the reader that no more text follows.
    kxf_json_finish(reader.get());
    return frames;
}

// Two frames that differ in how they say things: the first gives "pts" and normalised boxes, one
// object of each class and a motion grid, the second "time" and a box in pixels. The first ends in
// CR LF and an empty line follows it; neither may count as a frame or as an error.
const char* const kLines =
    "{\"frame\": 120, \"pts\": 4800, \"objects\": ["
    "{\"class\": \"face\", \"id\": 7, \"box\": [0.10, 0.20, 0.05, 0.08], \"name\": \"李雷\", "
    "\"score\": 0.93},"
    "{\"class\": \"vehicle\", \"id\": 3, \"box\": [0.5, 0.5, 0.2, 0.1], \"plate\": \"沪A12345\", "
    "\"type\": 2},"
    "{\"class\": \"body\", \"id\": 9, \"box\": [0.3, 0.1, 0.1, 0.6], \"score\": 0.8, \"color\": "
    "\"#ff8000\"},"
    "{\"class\": \"goods\", \"id\": 1, \"box\": [0.7, 0.7, 0.1, 0.1], \"name\": \"box\", "
    "\"show\": [\"box\", \"name\"]}],"
    " \"motion\": {\"rows\": 2, \"cols\": 4, \"cells\": [\"0110\", \"0000\"]}}\r\n"
    "\n"
    "{\"frame\": 121, \"time\": 4.84, \"units\": \"pixels\", \"frame_size\": [1280, 720], "
    "\"objects\": [{\"class\": \"body\", \"id\": 9, \"box\": [384, 72, 128, 432]}]}\n";

// The first of kLines as builder calls, in the order of its objects. The checks are EXPECT and not
// ASSERT because a function that returns a value cannot use ASSERT, which returns without one.
BatchView firstLineByBuilder() {
    auto batch = newBatch();
    // Measures the line does not give stay 0 here, so the reader has to leave them at 0 too.
    kxf_face_info face{};
    face.name = "李雷";
    face.score = 0.93f;
    kxf_object o = normalisedObject(7, 0.10, 0.20, 0.05, 0.08, KXF_COLOR_FACE);
    EXPECT_EQ(kxf_face(batch.get(), &o, &face), KXF_OK);
    // The line gives no colour for this object, so the colour of its class is expected. The body
    // below has "#ff8000" and gets just that.
    o = normalisedObject(3, 0.5, 0.5, 0.2, 0.1, KXF_COLOR_VEHICLE);
    EXPECT_EQ(kxf_vehicle(batch.get(), &o, 2, "沪A12345"), KXF_OK);
    o = normalisedObject(9, 0.3, 0.1, 0.1, 0.6, 0xFF8000);
    EXPECT_EQ(kxf_body(batch.get(), &o, 0.8f), KXF_OK);
    // "show" replaces the labels an object gets by default, so the two flags are named here in
    // full.
    o = normalisedObject(1, 0.7, 0.7, 0.1, 0.1, KXF_COLOR_GOODS, KXF_SHOW_BOX | KXF_SHOW_NAME);
    EXPECT_EQ(kxf_goods(batch.get(), &o, "box"), KXF_OK);
    // Row after row, one byte a cell: "0110" gives the first four and "0000" the rest.
    const uint8_t cells[] = {0, 1, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(kxf_motion(batch.get(), 2, 4, cells), KXF_OK);
    return viewOf(batch.get());
}

TEST(FeedJson, LinesMakeTheBatchesTheBuilderMakes) {
    const CollectedFrames frames = readJson(kLines);
    // The message is only evaluated when the check fails, which means there is at least one error;
    // messages[0] is not touched while the list is empty.
    ASSERT_TRUE(frames.errorCodes.empty()) << frames.messages[0];
    ASSERT_EQ(frames.batches.size(), 2u);
    EXPECT_EQ(frames.batches[0], firstLineByBuilder());
    EXPECT_EQ(frames.frameNumbers, (std::vector<uint32_t>{120, 121}));
    // The first stamp is the line's own "pts". The second comes from "time" in milliseconds: 4.84
    // s is 4840.
    EXPECT_EQ(frames.stamps, (std::vector<uint32_t>{4800, 4840}));

    auto batch = newBatch();
    // The pixel box divided by its frame size: 384 / 1280 = 0.3, 72 / 720 = 0.1, 128 / 1280 = 0.1
    // and 432 / 720 = 0.6. It has to equal the same box given normalised, with the body's usual
    // colour.
    kxf_object o = normalisedObject(9, 0.3, 0.1, 0.1, 0.6, KXF_COLOR_BODY);
    // The second line has no "score", which must come out as 0.
    ASSERT_EQ(kxf_body(batch.get(), &o, 0), KXF_OK);
    EXPECT_EQ(frames.batches[1], viewOf(batch.get())) << "pixels of 1280 x 720";
}

// The face labels "show" can name get their values from the line, not zeros.
TEST(FeedJson, FaceMeasuresReachTheRecord) {
    // Each measure has a value of its own, so two fields that were swapped on the way would not
    // pass. The score is given but not named in "show": it still belongs in the record, since
    // "show" chooses labels and not which values are kept.
    const CollectedFrames frames = readJson(
        "{\"frame\": 3, \"pts\": 9, \"units\": \"analysis\", \"objects\": [{\"class\": "
        "\"face\", \"id\": 4, \"box\": [100, 200, 300, 400], \"show\": [\"id\", \"confidence\", "
        "\"quality\", \"pose\", \"fuzzy\", \"size\", \"temperature\"], \"confidence\": 91, "
        "\"quality\": 77, \"size\": -12, \"pitch\": -4.5, \"roll\": 1.5, \"yaw\": 12.25, "
        "\"fuzzy\": 0.25, \"temperature\": 36.8, \"score\": 0.5}]}\n");
    ASSERT_TRUE(frames.errorCodes.empty()) << frames.messages[0];
    ASSERT_EQ(frames.batches.size(), 1u);
    auto batch = newBatch();
    kxf_face_info face{};
    face.confidence = 91;
    face.quality = 77;
    // A negative size is taken as it stands, unlike a confidence, which has to lie within 0 to
    // 255.
    face.size = -12;
    face.pitch = -4.5f;
    face.roll = 1.5f;
    face.yaw = 12.25f;
    face.fuzzy = 0.25f;
    face.temperature = 36.8f;
    face.score = 0.5f;
    // In analysis units the four box numbers go through as written, without a frame size to divide
    // by.
    kxf_object o{4, {KXF_SPACE_ANALYSIS, 100, 200, 300, 400, 0, 0},
                 KXF_SHOW_ID | KXF_SHOW_CONFIDENCE | KXF_SHOW_QUALITY | KXF_SHOW_POSE |
                     KXF_SHOW_FUZZY | KXF_SHOW_SIZE | KXF_SHOW_TEMPERATURE,
                 KXF_COLOR_FACE};
    ASSERT_EQ(kxf_face(batch.get(), &o, &face), KXF_OK);
    EXPECT_EQ(frames.batches[0], viewOf(batch.get()));
}

// A stream that arrives a byte at a time, or in pieces that split the multi-byte names.
TEST(FeedJson, PiecesSplitAnywhereReadTheSame) {
    // The yardstick is the same text in one piece, which the test against the builder has checked
    // already.
    const CollectedFrames whole = readJson(kLines);
    // A piece of 1 puts a cut inside each multi-byte character of the names, which take three
    // bytes a character here. The larger pieces cut at other places and leave some fields whole.
    for (size_t piece : {1u, 2u, 7u, 100u}) {
        const CollectedFrames split = readJson(kLines, piece);
        EXPECT_EQ(split.batches, whole.batches) << piece;
        EXPECT_TRUE(split.errorCodes.empty()) << piece;
    }
}

// Each message names the field at fault, where it stands and what it should have been.
TEST(FeedJson, BadLinesAreReportedWithTheirNumberAndSkipped) {
    // One faulty line with the code and the pieces of message it must raise. Where a limit counts,
    // the value lies just beyond it or the message shows the sum: a box with top 900 and height
    // 120 has its bottom edge at 1020, past the 960 that a frame 480 high allows. For the line
    // that breaks off after 20 characters the column told is 21, the first one that is missing.
    struct Case {
        const char* what;
        // A std::string and not a literal, since the cases for depth and length build their lines
        // at run time.
        std::string line;
        int code;
        // Parts that must each occur somewhere in the message; their order and the words between
        // them are left open.
        std::vector<std::string> says;
    } cases[] = {
        {"not JSON", "{\"frame\": 1, \"pts\": ", KXF_ERR_SYNTAX, {"not JSON", "column 21"}},
        {"not an object", "[1, 2]", KXF_ERR_SCHEMA, {"[1,2]", "not a JSON object"}},
        {"no frame", "{\"pts\": 1}", KXF_ERR_SCHEMA,
         {"\"frame\" is missing", "an integer from 0 to 4294967295"}},
        {"frame as text", "{\"frame\": \"1\", \"pts\": 1}", KXF_ERR_SCHEMA,
         {"\"frame\" is \"1\"", "not an integer from 0 to 4294967295"}},
        {"negative frame", "{\"frame\": -1, \"pts\": 1}", KXF_ERR_SCHEMA, {"\"frame\" is -1"}},
        {"frame past 32 bits", "{\"frame\": 4294967296, \"pts\": 1}", KXF_ERR_SCHEMA,
         {"\"frame\" is 4294967296", "to 4294967295"}},
        {"huge frame", "{\"frame\": 1e999, \"pts\": 1}", KXF_ERR_SYNTAX, {"not JSON", "1e999"}},
        {"neither pts nor time", "{\"frame\": 12}", KXF_ERR_SCHEMA,
         {"frame 12: ", "neither \"pts\" nor \"time\"", "16-bit", "seconds"}},
        {"pts past 16 bits", "{\"frame\": 1, \"pts\": 65536}", KXF_ERR_SCHEMA,
         {"frame 1: ", "\"pts\" is 65536", "from 0 to 65535"}},
        {"pts and time", "{\"frame\": 1, \"pts\": 1, \"time\": 2}", KXF_ERR_SCHEMA,
         {"both \"pts\" and \"time\"", "not both"}},
        {"time as text", "{\"frame\": 1, \"time\": \"4.8\"}", KXF_ERR_SCHEMA,
         {"\"time\" is \"4.8\"", "a number of seconds"}},
        {"unknown units", "{\"frame\": 1, \"pts\": 1, \"units\": \"px\"}", KXF_ERR_SCHEMA,
         {"\"units\" is \"px\"", "\"normalised\" (the default), \"analysis\" or \"pixels\""}},
        {"objects not an array", "{\"frame\": 1, \"pts\": 1, \"objects\": {}}", KXF_ERR_SCHEMA,
         {"\"objects\" is {}", "not an array"}},
        {"object not an object", "{\"frame\": 1, \"pts\": 1, \"objects\": [7]}", KXF_ERR_SCHEMA,
         {"objects[0]: it is 7, not an object"}},
        {"unknown class",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"cat\", \"id\": 1, \"box\": [0,0,1,1]}]}",
         KXF_ERR_SCHEMA,
         {"objects[0] (\"id\" 1)", "\"class\" is \"cat\"", "\"face\", \"body\", \"vehicle\" or \"goods\""}},
        {"no class", "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"id\": 1, \"box\": [0,0,1,1]}]}",
         KXF_ERR_SCHEMA, {"\"class\" is missing", "\"goods\""}},
        {"id as float",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1.5, \"box\": [0,0,1,1]}]}",
         KXF_ERR_SCHEMA, {"objects[0]: \"id\" is 1.5", "from -2147483648 to 2147483647"}},
        {"id past 32 bits",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 2147483648, \"box\": [0,0,1,1]}]}",
         KXF_ERR_SCHEMA, {"objects[0]: \"id\" is 2147483648"}},
        {"no box", "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1}]}",
         KXF_ERR_SCHEMA, {"\"box\" is missing", "[left, top, width, height]"}},
        {"box of three",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [0,0,1]}]}",
         KXF_ERR_SCHEMA, {"\"box\" is [0,0,1]", "four numbers [left, top, width, height]"}},
        {"box of strings",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [\"0\",0,1,1]}]}",
         KXF_ERR_SCHEMA, {"\"box\" is [\"0\",0,1,1]", "four numbers"}},
        {"box far outside",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [1e30,0,1,1]}]}",
         KXF_ERR_RANGE, {"\"box\" [1e+30,0,1,1]", "the left edge 1e+30", "-1..2 normalised"}},
        {"no box, at its place in the line",
         "{\"frame\": 12, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1}, "
         "{\"class\": \"body\", \"id\": 7, \"box\": [640, 80, 60, 120]}]}",
         KXF_ERR_SCHEMA, {"frame 12: objects[0] (\"id\" 1): \"box\" is missing"}},
        {"pixel box without units",
         "{\"frame\": 12, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 3, \"box\": [0,0,1,1]}, "
         "{\"class\": \"body\", \"id\": 7, \"box\": [640, 80, 60, 120]}]}",
         KXF_ERR_RANGE,
         {"frame 12: objects[1] (\"id\" 7): \"box\" [640,80,60,120]", "the left edge 640",
          "outside -1..2 normalised", "without \"units\"", "\"units\": \"pixels\"", "\"frame_size\""}},
        {"pixel box beyond its frame",
         "{\"frame\": 1, \"pts\": 1, \"units\": \"pixels\", \"frame_size\": [640, 480], \"objects\": "
         "[{\"class\": \"face\", \"id\": 2, \"box\": [0, 900, 60, 120]}]}",
         KXF_ERR_RANGE, {"the bottom edge 1020", "-480..960 pixels of a 640 x 480 frame"}},
        {"negative width",
         "{\"frame\": 1, \"pts\": 1, \"units\": \"analysis\", \"objects\": "
         "[{\"class\": \"goods\", \"id\": 2, \"box\": [0, 0, -5, 10]}]}",
         KXF_ERR_RANGE, {"the width -5 is negative"}},
        {"score past float",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [0,0,1,1], \"score\": 1e300}]}",
         KXF_ERR_SCHEMA, {"\"score\" is 1e+300", "32-bit float"}},
        {"score as text",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [0,0,1,1], \"score\": \"hi\"}]}",
         KXF_ERR_SCHEMA, {"\"score\" is \"hi\", not a number"}},
        {"confidence past a byte",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"face\", \"id\": 1, \"box\": [0,0,1,1], \"confidence\": 256}]}",
         KXF_ERR_SCHEMA, {"\"confidence\" is 256", "from 0 to 255"}},
        {"name as number",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"face\", \"id\": 1, \"box\": [0,0,1,1], \"name\": 5}]}",
         KXF_ERR_SCHEMA, {"\"name\" is 5, not a string"}},
        {"name with a zero",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"face\", \"id\": 1, \"box\": [0,0,1,1], \"name\": \"a\\u0000b\"}]}",
         KXF_ERR_TEXT, {"\"name\" holds \\u0000"}},
        {"plate with a zero",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"vehicle\", \"id\": 1, \"box\": [0,0,1,1], \"plate\": \"\\u0000\"}]}",
         KXF_ERR_TEXT, {"\"plate\" holds \\u0000"}},
        {"name not UTF-8",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"face\", \"id\": 1, \"box\": [0,0,1,1], \"name\": \"caf\xE9\"}]}",
         KXF_ERR_SYNTAX, {"not JSON", "UTF-8"}},
        {"unknown label",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [0,0,1,1], \"show\": [\"hat\"]}]}",
         KXF_ERR_SCHEMA, {"\"show\" names \"hat\"", "\"id\", \"box\", \"score\""}},
        {"colour by name",
         "{\"frame\": 1, \"pts\": 1, \"objects\": [{\"class\": \"body\", \"id\": 1, \"box\": [0,0,1,1], \"color\": \"red\"}]}",
         KXF_ERR_SCHEMA, {"\"color\" is \"red\", not \"#rrggbb\""}},
        {"pixels without a size",
         "{\"frame\": 1, \"pts\": 1, \"units\": \"pixels\", \"objects\": []}", KXF_ERR_SCHEMA,
         {"\"units\": \"pixels\" needs \"frame_size\": [width, height]"}},
        {"frame size of 0",
         "{\"frame\": 1, \"pts\": 1, \"units\": \"pixels\", \"frame_size\": [0, 480]}", KXF_ERR_SCHEMA,
         {"\"frame_size\" width is 0", "from 1 to 65535"}},
        {"motion row too short",
         "{\"frame\": 1, \"pts\": 1, \"motion\": {\"rows\": 1, \"cols\": 2, \"cells\": [\"1\"]}}",
         KXF_ERR_SCHEMA, {"\"motion\": \"cells\"[0] is \"1\"", "\"cols\" (2) characters 0 or 1"}},
        {"motion rows missing",
         "{\"frame\": 1, \"pts\": 1, \"motion\": {\"rows\": 2, \"cols\": 2, \"cells\": [\"11\"]}}",
         KXF_ERR_SCHEMA, {"\"cells\" is [\"11\"]", "\"rows\" (2) strings"}},
        {"motion too large",
         "{\"frame\": 1, \"pts\": 1, \"motion\": {\"rows\": 5000, \"cols\": 2, \"cells\": []}}",
         KXF_ERR_SCHEMA, {"\"motion\": \"rows\" is 5000", "from 1 to 4096"}},
        {"nested too deep", "{\"frame\": 1, \"pts\": 1, \"x\": " + std::string(100, '[') +
                                std::string(100, ']') + "}",
         KXF_ERR_LIMIT, {"deeper than 16 levels"}},
        {"longer than a line may be", "{\"frame\": 1, \"pts\": 1, \"x\": \"" +
                                          std::string(KXF_JSON_MAX_LINE, 'a') + "\"}",
         KXF_ERR_LIMIT, {"longer than 1 MiB"}},
    };
    // Used on both sides of the bad line, so the two batches must come out equal. It names no
    // units, so units left over from a bad line in pixels or analysis units would change the
    // second batch.
    const std::string good = "{\"frame\": 9, \"pts\": 9, \"objects\": [{\"class\": \"body\", "
                             "\"id\": 1, \"box\": [0,0,0.5,0.5]}]}\n";
    for (const Case& c : cases) {
        // The bad line between two good ones: its number is 2, the lines around it are read.
        const CollectedFrames frames = readJson(good + c.line + "\n" + good);
        // Comparing the whole list also proves that a bad line raises one error and no second one,
        // and that the good lines raise none.
        ASSERT_EQ(frames.errorCodes, std::vector<int>{c.code}) << c.what;
        // The place counts lines from 1.
        EXPECT_EQ(frames.errorPlaces, std::vector<uint64_t>{2}) << c.what;
        const std::string& message = frames.messages[0];
        for (const std::string& part : c.says) {
            EXPECT_NE(message.find(part), std::string::npos) << c.what << ": " << message;
        }
        // Messages quote the input, and one case holds a byte that is not UTF-8. The text handed
        // to the host still has to be valid.
        EXPECT_TRUE(kxfeed::isUtf8(message.data(), message.size())) << c.what;
        // A third batch would mean that the bad line was handed out in part. One case has a sound
        // object before the faulty one, and that object must be dropped with it.
        ASSERT_EQ(frames.batches.size(), 2u) << c.what;
        EXPECT_EQ(frames.batches[1], frames.batches[0]) << c.what << ": nothing of it carried on";
    }
}

}  // namespace

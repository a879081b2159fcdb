// --shapes FILE: the file read whole before anything opens, its set given to the port, and a
// file that breaks refused with the place and field, by kxplay and by the host code itself.
#include "kxplay_process.h"
#include "shape_file.h"
#include "sidecar_metadata.h"

#include "kestrix_feed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>
#include <stdexcept>
#include <string>

namespace {

// A single JSON line with its newline, so it works as a whole shapes file and also as the first
// line of a JSON lines sidecar.
const char kJsonShapes[] =
    "{\"shapes\": [{\"id\": 11, \"kind\": \"zone\", \"points\": [[0.1, 0.6], [0.4, 0.6], "
    "[0.4, 0.9]], \"count\": true}, {\"id\": 12, \"kind\": \"clock\", \"label\": \"%H:%M\", "
    "\"anchor\": \"top_right\"}]}\n";

// The sidecar test appends a tt:MetadataStream element straight after this one. The rule has a
// Name and no number, so its id comes from kxf_onvif_rule_id.
const char kOnvifShapes[] =
    "<?xml version=\"1.0\"?>\n<tt:VideoAnalyticsConfiguration "
    "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:RuleEngineConfiguration>"
    "<tt:Rule Name=\"Road wire\" Type=\"tt:LineDetector\"><tt:Parameters>"
    "<tt:ElementItem Name=\"Segments\"><tt:Polyline><tt:Point x=\"-1\" y=\"0\"/>"
    "<tt:Point x=\"1\" y=\"0\"/></tt:Polyline></tt:ElementItem></tt:Parameters></tt:Rule>"
    "</tt:RuleEngineConfiguration></tt:VideoAnalyticsConfiguration>\n";

// The stream is a temporary that closes at the end of its statement, so the text is written out
// before the path is returned. Binary mode keeps newlines as they are, and with them the byte
// offsets.
std::string writeFile(const std::string& dir, const char* name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Gives the message of the refusal, or an empty string when the file is accepted; no expected text
// is found in that, so a wrongly accepted file fails its case.
std::string refusal(const std::string& path) {
    try {
        ShapeFile file(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return std::string();
}

TEST(KxplayShapes, FilesOfEitherFormAreReadAndRefusedWithTheirPlace) {
    const std::string dir = freshOutputDir();
    EXPECT_EQ(ShapeFile(writeFile(dir, "zone.json", kJsonShapes)).count(), 2u);
    EXPECT_EQ(ShapeFile(writeFile(dir, "rules.xml", kOnvifShapes)).count(), 1u);
    EXPECT_EQ(ShapeFile("").count(), 0u);

    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    // The other point has x="-1", so this finds the right one, and the new value is as long as the
    // old, so no byte offset moves.
    const std::string badPoint =
        std::string(kOnvifShapes).replace(std::string(kOnvifShapes).find("x=\"1\""), 5, "x=\"z\"");
    // The place expected is the rule engine's opening tag, not the bad point inside it.
    const size_t rulesAt = badPoint.find("<tt:RuleEngineConfiguration");
    const Case cases[] = {
        {"kind.json", "\n{\"shapes\": [{\"id\": 1, \"kind\": \"square\"}]}\n",
         "kind.json line 2: shapes[0] (\"id\" 1): \"kind\" is \"square\""},
        {"frames.json", "{\"frame\": 1, \"pts\": 0}\n", "no shapes line"},
        {"point.xml", badPoint,
         "point.xml byte " + std::to_string(rulesAt) +
             ": tt:Rule Name \"Road wire\": tt:Point x \"z\""},
    };
    for (const Case& c : cases) {
        const std::string says = refusal(writeFile(dir, c.name, c.text));
        EXPECT_NE(says.find(c.says), std::string::npos) << says;
    }
    EXPECT_NE(refusal(dir + "/missing.json").find("cannot read the shapes file"),
              std::string::npos);
}

// There is no reading a set back; the counts of a sent id are found, those of another are not.
TEST(KxplayShapes, TheSetReachesThePort) {
    constexpr int kPort = 93;
    const std::string dir = freshOutputDir();
    KX_Startup();
    ASSERT_NE(KX_Open(kPort), 0);
    const ShapeFile file(writeFile(dir, "zone.json", kJsonShapes));
    file.send(kPort, "test");
    // Ids 11 and 12 are in zone.json, 13 is not. Id 12 is a clock without "count" and must still
    // be found, so found tells that the port knows the id, not that it counts anything. The call
    // has to return 0 for 13 as well.
    for (uint32_t id : {11u, 12u, 13u}) {
        KX_SHAPE_COUNTS counts{sizeof counts, id, 0, 0, 0, 0};
        ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_SHAPE_COUNTS, &counts, sizeof counts), 0);
        EXPECT_EQ(counts.found, id != 13u ? 1u : 0u) << id;
    }
    KX_Close(kPort);
    KX_Clean(kPort, 0);
    KX_Cleanup();
}

// A --metadata file's own set, of either form, for a player given no --shapes.
TEST(KxplayShapes, ASidecarsSetReachesThePort) {
    constexpr int kPort = 94;
    const std::string dir = freshOutputDir();
    KX_Startup();
    ASSERT_NE(KX_Open(kPort), 0);
    struct Case {
        const char* name;
        std::string text;
        bool hasSet;
        uint32_t id;
    };
    const std::string stream =
        "<tt:MetadataStream xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:VideoAnalytics>"
        "<tt:Frame UtcTime=\"2024-05-01T12:00:00Z\"/></tt:VideoAnalytics></tt:MetadataStream>\n";
    const Case cases[] = {
        {"lines.jsonl",
         std::string(kJsonShapes) + "{\"frame\": 0, \"pts\": 0}\n{\"frame\": 1, \"pts\": 40, "
                                    "\"event\": 11}\n",
         true, 11},
        {"stream.xml", kOnvifShapes + stream, true, kxf_onvif_rule_id("Road wire")},
        {"frames.jsonl", "{\"frame\": 0, \"pts\": 0}\n", false, 11},
    };
    for (const Case& c : cases) {
        // One port serves all cases, and the last asks for id 11, which the first has sent.
        // Cleaning in between keeps that earlier set from being found when a sidecar brings none.
        KX_Clean(kPort, 0);
        const SidecarMetadata sidecar(writeFile(dir, c.name, c.text), 25.0, "test");
        // The frame 0 line alone makes one, as frames.jsonl shows; in lines.jsonl the shapes line
        // and the line with "event" must add nothing.
        EXPECT_EQ(sidecar.frameCount(), 1u) << c.name;
        EXPECT_EQ(sidecar.sendShapes(kPort), c.hasSet) << c.name;
        KX_SHAPE_COUNTS counts{sizeof counts, c.id, 0, 0, 0, 0};
        ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_SHAPE_COUNTS, &counts, sizeof counts), 0);
        EXPECT_EQ(counts.found, c.hasSet ? 1u : 0u) << c.name;
    }
    KX_Close(kPort);
    KX_Clean(kPort, 0);
}

// Runs without asking for a display, since the file must be refused before one is needed. Exit
// code 1 alone would not tell why the player stopped, so the message is checked too.
TEST(KxplayShapes, ABrokenFileEndsThePlayerBeforeAWindowOpens) {
    const std::string dir = freshOutputDir();
    const std::string broken = writeFile(dir, "broken.json", "{\"shapes\": [{\"id\": -1}]}\n");
    PlayResult r = runKxplay({"--shapes", broken}, dir);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(
        r.output.find("kxplay: the shapes file " + broken + " line 1: shapes[0]: \"id\" is -1"),
        std::string::npos)
        << r.output;
    r = runKxplay({"--shapes", dir + "/none.json"}, dir);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("cannot read the shapes file"), std::string::npos) << r.output;
}

// The file's zone over the played picture: an opaque square where its points put it, and the
// picture as without --shapes elsewhere.
TEST(KxplayShapes, TheFilesZoneIsDrawnOverThePicture) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const std::string dir = freshOutputDir();
    // On 640 by 360 the corners fall at x 160 and 320, y 90 and 180. Fill alpha 255 lets nothing
    // of the clip through, so inside pixels can be compared with a fixed colour.
    const std::string zone = writeFile(
        dir, "square.json",
        "{\"shapes\": [{\"id\": 1, \"kind\": \"zone\", \"points\": [[0.25, 0.25], [0.5, 0.25], "
        "[0.5, 0.5], [0.25, 0.5]], \"color\": \"#2a7f1e\", \"fill\": \"#2a7f1e\", "
        "\"fill_alpha\": 255}]}\n");
    // With the analyser's objects and motion cells off, the zone is the one thing by which the two
    // runs should differ.
    const std::vector<std::string> quiet = {"--width", "640", "--height", "360", "--frames", "4",
                                            "--fast", "--no-faces", "--no-vehicles",
                                            "--no-bodies", "--no-goods", "--no-motion"};
    auto played = [&](const std::string& name, bool withShapes) {
        std::vector<std::string> args = quiet;
        args.insert(args.end(), {"--png", dir + "/" + name});
        if (withShapes) args.insert(args.end(), {"--shapes", zone});
        const PlayResult r = runKxplay(args, dir);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return loadPng(dir + "/" + name);
    };
    const kxpng::Image plain = played("plain.png", false);
    const kxpng::Image shaped = played("shaped.png", true);
    ASSERT_EQ(shaped.width, 640);
    auto rgbAt = [](const kxpng::Image& image, int x, int y) {
        const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    // A colour no test clip has; the library's colours are bytes over 256, so within a step.
    auto fill = [](uint32_t rgb) {
        // Shifts of 16, 8 and 0 pick red, green and blue. Red 0x2A is 42, so 40 to 44 passes.
        const int want[] = {0x2A, 0x7F, 0x1E};
        for (int i = 0; i < 3; ++i) {
            if (std::abs(int((rgb >> (16 - 8 * i)) & 0xFF) - want[i]) > 2) return false;
        }
        return true;
    };
    // All three lie at least 10 pixels inside the zone's edges. The plain picture must lack the
    // colour there, or the clip itself could pass for the zone.
    for (const auto& [x, y] : {std::pair{200, 110}, std::pair{240, 135}, std::pair{300, 170}}) {
        EXPECT_TRUE(fill(rgbAt(shaped, x, y)))
            << x << "," << y << " inside the zone: " << std::hex << rgbAt(shaped, x, y);
        EXPECT_FALSE(fill(rgbAt(plain, x, y))) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{100, 60}, std::pair{400, 250}, std::pair{600, 30}}) {
        EXPECT_EQ(rgbAt(shaped, x, y), rgbAt(plain, x, y)) << x << "," << y << " outside it";
    }
}

}  // namespace

// --shapes FILE: the file read whole before anything opens, its set given to the port, and a
// file that breaks refused with the place and field, by kxplay and by the host code itself.
#include "kxplay_process.h"
#include "shape_file.h"
#include "sidecar_metadata.h"

#include "kestrix_feed.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

const char kJsonShapes[] =
    "{\"shapes\": [{\"id\": 11, \"kind\": \"zone\", \"points\": [[0.1, 0.6], [0.4, 0.6], "
    "[0.4, 0.9]], \"count\": true}, {\"id\": 12, \"kind\": \"clock\", \"label\": \"%H:%M\", "
    "\"anchor\": \"top_right\"}]}\n";

const char kOnvifShapes[] =
    "<?xml version=\"1.0\"?>\n<tt:VideoAnalyticsConfiguration "
    "xmlns:tt=\"http://www.onvif.org/ver10/schema\"><tt:RuleEngineConfiguration>"
    "<tt:Rule Name=\"Road wire\" Type=\"tt:LineDetector\"><tt:Parameters>"
    "<tt:ElementItem Name=\"Segments\"><tt:Polyline><tt:Point x=\"-1\" y=\"0\"/>"
    "<tt:Point x=\"1\" y=\"0\"/></tt:Polyline></tt:ElementItem></tt:Parameters></tt:Rule>"
    "</tt:RuleEngineConfiguration></tt:VideoAnalyticsConfiguration>\n";

std::string writeFile(const std::string& dir, const char* name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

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
    const std::string badPoint =
        std::string(kOnvifShapes).replace(std::string(kOnvifShapes).find("x=\"1\""), 5, "x=\"z\"");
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
        KX_Clean(kPort, 0);
        const SidecarMetadata sidecar(writeFile(dir, c.name, c.text), 25.0, "test");
        EXPECT_EQ(sidecar.frameCount(), 1u) << c.name;
        EXPECT_EQ(sidecar.sendShapes(kPort), c.hasSet) << c.name;
        KX_SHAPE_COUNTS counts{sizeof counts, c.id, 0, 0, 0, 0};
        ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_SHAPE_COUNTS, &counts, sizeof counts), 0);
        EXPECT_EQ(counts.found, c.hasSet ? 1u : 0u) << c.name;
    }
    KX_Close(kPort);
    KX_Clean(kPort, 0);
}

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

}  // namespace

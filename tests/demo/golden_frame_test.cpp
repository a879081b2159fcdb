// The whole chain, as a player sees it: kxdemo (a host linked to libkestrix.so) renders one fixed
// frame of the street scene on Mesa, and the picture is compared with a reference a person has
// looked at. A fault in any renderer, the text, the selection by frame and PTS, the motion
// drawing, the shapes, their counts or the tracks changes the picture. The frame is drawn twice:
// as the demo plays it, with the operator's zone, tripwire, tracks and texts, and with
// --objects-only, the objects and motion grid alone as a port without those options draws them.
//
// The frame is frame 4 of seed 109 (a frame whose labels stand clear of each other): it is shown
// just before the PTS wrap while its metadata is stamped just after it, so nothing is drawn
// unless the selection goes round the 16-bit circle.
//
// On failure the test writes actual.png and diff.png (differing pixels in red) to
// <build>/tests/demo/output/<the test's name>/. After an intended change of the picture,
// regenerate the references with
//     KESTRIX_UPDATE_GOLDEN=1 ctest --test-dir build -R DemoGolden
// look at tests/demo/golden/street_frame4.png and street_frame4_objects.png, and commit them.
#include "demo_process.h"
#include "image_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace {

const std::vector<std::string> kGoldenRun = {"--width", "1024", "--height", "576", "--frames", "5",
                                             "--seed", "109", "--fast"};

struct GoldenCase {
    const char* name;
    std::vector<std::string> extra;  // after kGoldenRun
    const char* reference;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase kGoldenCases[] = {
    {"WithZoneWireTracksAndTexts", {}, KXDEMO_GOLDEN_DIR "/street_frame4.png"},
    {"ObjectsOnly", {"--objects-only"}, KXDEMO_GOLDEN_DIR "/street_frame4_objects.png"},
};
// Same software stack, same picture: the slack covers rounding in another Mesa or FreeType build,
// not a missing label (a short label covers a few hundred pixels).
constexpr int kChannelTolerance = 24;
constexpr double kMaxDifferingFraction = 0.0001;

bool updateRequested() {
    const char* v = std::getenv("KESTRIX_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

}  // namespace

class DemoGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DemoGolden, StreetFrameMatchesTheReference) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const char* const kReference = GetParam().reference;
    const std::string dir = freshOutputDir();
    const std::string actualPath = dir + "/actual.png";
    std::vector<std::string> args = kGoldenRun;
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    args.insert(args.end(), {"--png", actualPath});
    const DemoResult run = runKxdemo(args, dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    if (updateRequested()) {
        std::filesystem::copy_file(actualPath, kReference,
                                   std::filesystem::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference rewritten: " << kReference << " (look at it before committing)";
    }

    kxpng::Image actual, expected;
    std::string error;
    ASSERT_TRUE(kxpng::readPng(actualPath, actual, &error)) << error;
    ASSERT_TRUE(kxpng::readPng(kReference, expected, &error))
        << error << "\nregenerate with KESTRIX_UPDATE_GOLDEN=1";
    const ImageComparison c = compareImages(actual, expected, kChannelTolerance);
    ASSERT_TRUE(c.sameSize) << actual.width << "x" << actual.height << " against " << expected.width
                            << "x" << expected.height;
    const long allowed = static_cast<long>(kMaxDifferingFraction * actual.width * actual.height);
    if (c.differing > allowed) kxpng::writePng(dir + "/diff.png", c.diff);
    EXPECT_LE(c.differing, allowed) << "largest channel difference " << c.largestDelta << "; see "
                                    << dir << "/diff.png and actual.png";
}

INSTANTIATE_TEST_SUITE_P(Street, DemoGolden, ::testing::ValuesIn(kGoldenCases),
                         [](const auto& info) { return std::string(info.param.name); });

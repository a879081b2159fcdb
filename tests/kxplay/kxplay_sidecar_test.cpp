// kxplay --metadata against kxdemo --write-metadata: the demo's stream written as JSON lines plays
// back as the scene's own analyser draws it, and written as ONVIF as the same stream cut down to
// what ONVIF carries, pixel for pixel.
#include "kxplay_process.h"
#include "player_expectations.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace {

const std::vector<std::string> kPlay = {"--width", "640", "--height", "360", "--frames", "40",
                                        "--fast"};
const int kSaved[] = {0, 13, 26, 39};

class KxplaySidecar : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        dir_ = freshOutputDir();
    }

    // The demo's scene of seed 1 at 25 fps, as kxplay's own analyser plays it.
    std::string written(const std::string& name) {
        const std::string path = dir_ + "/" + name;
        const PlayResult r = runPlayerProgram(
            KXDEMO_FILE,
            {"--width", "160", "--height", "90", "--frames", "40", "--fast", "--write-metadata",
             path},
            dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return path;
    }

    // Plays with these options, saving the frames of kSaved into DIR/name.
    PlayResult play(const std::string& name, const std::vector<std::string>& more) {
        std::vector<std::string> args = kPlay;
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), {"--png-every", "13", dir_ + "/" + name});
        PlayResult r = runKxplay(args, dir_);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.lastFrame, kClipFrames - 1) << r.output;
        EXPECT_EQ(r.output.find("skipped"), std::string::npos) << r.output;
        return r;
    }

    void expectSamePictures(const std::string& a, const std::string& b) {
        for (int frame : kSaved) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const kxpng::Image first = loadPng(sequenceFile(dir_ + "/" + a, frame));
            const kxpng::Image second = loadPng(sequenceFile(dir_ + "/" + b, frame));
            ASSERT_EQ(first.rgb.size(), second.rgb.size());
            size_t differ = 0;
            for (size_t i = 0; i < first.rgb.size(); ++i) differ += first.rgb[i] != second.rgb[i];
            EXPECT_EQ(differ, 0u) << "bytes that differ between " << a << " and " << b;
        }
    }

    std::string dir_;
};

// Pixels the overlay changed over the decoded frame.
int overlaidPixels(const kxpng::Image& shown, const kxpng::Image& video) {
    int n = 0;
    for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d += std::abs(shown.rgb[i + c] - video.rgb[i + c]);
        if (d > 90) ++n;
    }
    return n;
}

// What ONVIF carries of the demo's JSON lines: faces, humans and vehicles with their box and
// score, in the colours and labels the ONVIF reader gives each class, and the motion cells.
void cutToOnvif(const std::string& from, const std::string& to) {
    const nlohmann::json colours = {{"face", "#00ff00"}, {"vehicle", "#00ffff"}, {"body", "#ffff00"}};
    std::ifstream in(from);
    std::ofstream out(to);
    for (std::string text; std::getline(in, text);) {
        nlohmann::json line = nlohmann::json::parse(text);
        nlohmann::json objects = nlohmann::json::array();
        for (const nlohmann::json& o : line["objects"]) {
            const std::string cls = o["class"];
            if (cls == "goods") continue;
            nlohmann::json kept = {{"class", cls}, {"id", o["id"]}, {"box", o["box"]},
                                   {"color", colours[cls]}};
            if (cls != "vehicle") kept["score"] = o["score"];
            objects.push_back(kept);
        }
        line["objects"] = objects;
        out << line.dump() << "\n";
    }
}

TEST_F(KxplaySidecar, JsonLinesDrawWhatTheScenesAnalyserDraws) {
    const std::string jsonl = written("scene.jsonl");
    play("own", {});
    play("jsonl", {"--metadata", jsonl});
    expectSamePictures("own", "jsonl");
}

TEST_F(KxplaySidecar, OnvifDrawsWhatJsonLinesOfTheSameContentDraw) {
    const std::string xml = written("scene.xml");
    const std::string jsonl = written("scene.jsonl");
    cutToOnvif(jsonl, dir_ + "/onvif-content.jsonl");
    const PlayResult r = play("onvif", {"--metadata", xml});
    play("cut", {"--metadata", dir_ + "/onvif-content.jsonl"});
    expectSamePictures("onvif", "cut");
    // Not two empty overlays.
    for (int frame : kSaved)
        EXPECT_GT(overlaidPixels(loadPng(sequenceFile(dir_ + "/onvif", frame)),
                                 clipFrames(r.video).at(static_cast<size_t>(frame))),
                  500)
            << frame;
}

TEST_F(KxplaySidecar, UnreadableFileIsRefused) {
    const PlayResult r = runKxplay({"--fast", "--frames", "2", "--metadata", dir_ + "/none.jsonl"},
                                   dir_);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("none.jsonl"), std::string::npos) << r.output;
}

}  // namespace

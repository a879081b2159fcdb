#include "harness/harness.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Harness = void (*)(const uint8_t*, size_t);

struct FuzzTarget {
    const char* name;
    Harness run;
};

// Every target but gl_submit, which needs a window and is replayed below.
const FuzzTarget kTargets[] = {
    {"intl_input", runIntlInput},     {"motion_input", runMotionInput},
    {"motion_large", runMotionLarge}, {"object_store", runObjectStore},
    {"motion_store", runMotionStore}, {"api_sequence", runApiSequence},
};
constexpr const char* kGlTarget = "gl_submit";

fs::path fuzzFolder(const char* folder) { return fs::path(KESTRIX_SOURCE_DIR) / "fuzz" / folder; }

// The committed seeds and every input that once made a fuzzer fail, in a stable order.
std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fuzzFolder(folder) / target;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, EveryCommittedInputRunsClean) {
    const std::vector<fs::path> files = inputsOf(GetParam().name);
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << GetParam().name;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = bytesOf(file);
        // The harness aborts on a broken check; the sanitizers report the rest.
        GetParam().run(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FuzzReplayGl, EveryCommittedInputOfTheSubmittingTargetRunsClean) {
    GlWindow gl(320, 240);
    ASSERT_TRUE(gl.ok()) << gl.error();
    const std::vector<fs::path> files = inputsOf(kGlTarget);
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << kGlTarget;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = bytesOf(file);
        runGlSubmit(bytes.data(), bytes.size(), {gl.display(), gl.handle()});
    }
}

// A corpus or regression folder that no replay above reads would be committed for nothing.
TEST(FuzzReplayFolders, EveryFolderOfInputsIsReplayed) {
    // The feed's readers are replayed by tests/feed/fuzz_replay_test.cpp, kxreplay's reader of
    // session recordings by tests/recording/fuzz_replay_test.cpp.
    std::set<std::string> replayed = {kGlTarget, "feed_json", "feed_onvif", "feed_ffmpeg",
                                      "recording_file"};
    for (const FuzzTarget& target : kTargets) replayed.insert(target.name);
    for (const char* folder : {"corpus", "regressions"})
        for (const auto& entry : fs::directory_iterator(fuzzFolder(folder)))
            EXPECT_EQ(replayed.count(entry.path().filename().string()), 1u)
                << entry.path() << " is not replayed";
}

}  // namespace

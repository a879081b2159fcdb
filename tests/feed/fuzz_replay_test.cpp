// The feed's committed fuzz inputs, replayed by the suite as the library's are
// (tests/reliability/fuzz_replay_test.cpp).

#include "feed/feed_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One harness and the name it goes by. The name is both the folder under fuzz/corpus and
// fuzz/regressions and the suffix of the test's name, so it has to keep to letters, digits and
// underscores and be unique in the table.
struct FeedTarget {
    const char* name;
    void (*run)(const uint8_t*, size_t);
};

const FeedTarget kTargets[] = {
    {"feed_json", runFeedJson}, {"feed_onvif", runFeedOnvif}, {"feed_ffmpeg", runFeedFfmpeg}};

class FeedFuzzReplay : public ::testing::TestWithParam<FeedTarget> {};

TEST_P(FeedFuzzReplay, EveryCommittedInputRunsClean) {
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(KESTRIX_SOURCE_DIR) / "fuzz" / folder / GetParam().name;
        // Either folder may be missing for a target; the assertion below fails only when neither
        // of them yields a file.
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // directory_iterator promises no order; sorted, the inputs are replayed in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << GetParam().name;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // Binary mode and stream buffer iterators bring the bytes in unchanged, whitespace and
        // line ends included.
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // The harness aborts on a broken check; the sanitizers report the rest.
        GetParam().run(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(, FeedFuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The recording_file fuzz target's committed inputs, replayed by the suite as the library's are
// (tests/reliability/fuzz_replay_test.cpp).
#include "session/recording_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(RecordingFuzzReplay, EveryCommittedInputRunsClean) {
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(KESTRIX_SOURCE_DIR) / "fuzz" / folder / "recording_file";
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 5u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // The checks abort on a broken promise; the sanitizers report the rest.
        runRecordingFile(bytes.data(), bytes.size());
    }
}

}  // namespace

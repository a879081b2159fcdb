#include "harness/harness.h"
#include "support/gl_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Harness = void (*)(const uint8_t*, size_t, DrawTarget);

struct FuzzTarget {
    const char* name;
    Harness run;
};

// The committed seeds and every input that once made a fuzzer fail, in a stable order.
std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const fs::path dir = fs::path(KESTRIX_SOURCE_DIR) / "fuzz" / folder / target;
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
    GlWindow gl(320, 240);
    ASSERT_TRUE(gl.ok()) << gl.error();
    const std::vector<fs::path> files = inputsOf(GetParam().name);
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << GetParam().name;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = bytesOf(file);
        // The harness aborts on a broken store invariant; the sanitizers report the rest.
        GetParam().run(bytes.data(), bytes.size(), {gl.display(), gl.handle()});
    }
}

// The call sequences draw without a display, as their fuzzer does.
void runApiSequenceUndrawn(const uint8_t* data, size_t size, DrawTarget) {
    runApiSequence(data, size);
}

INSTANTIATE_TEST_SUITE_P(, FuzzReplay,
                         ::testing::Values(FuzzTarget{"intl_input", runIntlInput},
                                           FuzzTarget{"motion_input", runMotionInput},
                                           FuzzTarget{"api_sequence", runApiSequenceUndrawn}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

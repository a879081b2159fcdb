// The Vulkan example as a person runs it: headless, writing its last frame, and in a GLFW window
// on the test's display, both on lavapipe alone.
#include "support/test_output.h"

#include <gtest/gtest.h>

#ifdef KX_HAVE_VULKAN
#include "kx_png.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
constexpr int kNoVulkanDevice = 3;  // the example's status for a machine without one

struct ExampleRun {
    int status = -1;
    std::string output;
};

// VK_ICD_FILENAMES names the one driver the loader may use. Under AddressSanitizer the example
// runs without leak checks: the loader unloads Mesa's driver at vkDestroyInstance with allocations
// its globals still hold, reported from an unknown module (the in-process tests keep the driver
// resident and are leak-checked).
ExampleRun runExample(const std::string& arguments, const std::string& driver = kLavapipe) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string noLeakChecks =
        asan != nullptr ? "ASAN_OPTIONS='" + std::string(asan) + ":detect_leaks=0' " : "";
    const std::string command = noLeakChecks + "VK_ICD_FILENAMES=" + driver + " " +
                                KX_EXAMPLE_VULKAN + " " + arguments + " 2>&1";
    ExampleRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Pixels of the class colours the example's objects are drawn in: its red face, green person and
// yellow vehicle, each well away from the dark grey it clears to.
struct Colours {
    long red = 0, green = 0, yellow = 0;
};

Colours classColours(const kxpng::Image& image) {
    Colours c;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const int r = image.rgb[i], g = image.rgb[i + 1], b = image.rgb[i + 2];
        if (r > 200 && g < 60 && b < 60) ++c.red;
        if (g > 200 && r < 60 && b < 60) ++c.green;
        if (r > 200 && g > 200 && b < 60) ++c.yellow;
    }
    return c;
}

class VulkanExample : public ::testing::Test {
protected:
    void SetUp() override {
        struct stat s;
        if (stat(kLavapipe, &s) != 0)
            GTEST_SKIP() << "lavapipe is not installed (apt-get install mesa-vulkan-drivers)";
    }
};

TEST_F(VulkanExample, HeadlessWritesItsLastFrame) {
    const std::string png = freshTestDirectory(KX_VULKAN_OUTPUT_DIR) + "/last.png";
    const ExampleRun run =
        runExample("--headless --frames 3 --width 640 --height 360 --png " + png);
    if (run.status == kNoVulkanDevice) GTEST_SKIP() << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("wrote " + png), std::string::npos) << run.output;
    kxpng::Image image;
    std::string error;
    ASSERT_TRUE(kxpng::readPng(png, image, &error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 360);
    // Each box's outline is several hundred pixels of its colour; a few would be strays.
    const Colours c = classColours(image);
    EXPECT_GT(c.red, 200);
    EXPECT_GT(c.green, 200);
    EXPECT_GT(c.yellow, 200);
}

TEST_F(VulkanExample, DrawsFramesInAWindow) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display for the window";
    const ExampleRun run = runExample("--frames 5");
    if (run.status == kNoVulkanDevice) GTEST_SKIP() << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
}

// A machine with no Vulkan driver: a sentence saying so and status 3, headless or not.
TEST_F(VulkanExample, SaysSoWithoutAVulkanDriver) {
    for (const char* mode : {"--headless --frames 1", "--frames 1"}) {
        if (std::string(mode).find("headless") == std::string::npos && !haveDisplay()) continue;
        const ExampleRun run = runExample(mode, "/nonexistent/vulkan_icd.json");
        EXPECT_EQ(run.status, kNoVulkanDevice) << mode << ": " << run.output;
        EXPECT_NE(run.output.find("Vulkan driver"), std::string::npos)
            << mode << ": " << run.output;
    }
}

// A wrong argument is refused with the usage line, before any device is opened.
TEST_F(VulkanExample, RefusesAPictureOfAWindow) {
    const ExampleRun run = runExample("--png /dev/null");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << run.output;
}

}  // namespace

#endif

// The Vulkan example's renderer (examples/vulkan) drawing the port's recorded frame on Mesa's
// lavapipe, against the OpenGL path's picture of the same frame on llvmpipe: kxdemo's street
// frame, as the players set up their ports.
//
// The measure: a pixel's difference is its largest channel difference. Up to kRounding it is
// rounding (the OpenGL path blends straight colour with SRC_ALPHA in the framebuffer's 8 bits, the
// Vulkan host premultiplies in its shader), and the pixel counts as the same. At most 0.5 % of the
// pixels may differ by more, and none by more than one anti-aliasing step, kAntiAliasingStep: a
// quarter of full contrast, what moving an anti-aliased edge by a quarter of a pixel changes.
// On failure the test writes gl.png, vulkan.png and diff.png (differing pixels red) under
// <build>/tests/vulkan/output/<test>/.
#include "gl_picture.h"
#include "picture_difference.h"
#include "street_port.h"

#include "support/port_scene.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#ifdef KX_HAVE_VULKAN
#include "kx_png.h"
#include "offscreen_target.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kLavapipe = "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json";
constexpr int kRounding = 2;
constexpr int kAntiAliasingStep = 64;
constexpr double kMaxDifferingFraction = 0.005;
// The video's grey below the overlay: dark outlines and light text both stand out on it.
constexpr float kGrey = 0.4f;

bool fileExists(const char* path) {
    struct stat s;
    return stat(path, &s) == 0;
}

// The loader unloads the driver with the last instance, while allocations its globals hold are
// still live; LeakSanitizer would report them from an unknown module. Kept resident, they stay
// reachable, as the OpenGL tests keep Mesa's GL driver.
void keepVulkanDriverResident() {
    static void* const driver = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    (void)driver;
}

// Lavapipe alone, so that no other device of the machine is picked.
std::unique_ptr<VulkanDevice> lavapipe(std::string& why) {
    if (!fileExists(kLavapipe)) {
        why = std::string("lavapipe is not installed (") + kLavapipe +
              "; apt-get install mesa-vulkan-drivers)";
        return nullptr;
    }
    setenv("VK_ICD_FILENAMES", kLavapipe, 1);
    keepVulkanDriverResident();
    try {
        return std::make_unique<VulkanDevice>();
    } catch (const NoVulkanDevice& e) {
        why = std::string("no Vulkan device: ") + e.what();
        return nullptr;
    }
}

std::string outputDir() { return freshTestDirectory(KX_VULKAN_OUTPUT_DIR); }

void writeRgb(const std::string& path, const std::vector<uint8_t>& rgb) {
    kxpng::writePng(path, {streetport::kWidth, streetport::kHeight, rgb});
}

std::vector<uint8_t> rgbOf(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    rgb.reserve(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), &rgba[i], &rgba[i + 3]);
    return rgb;
}

class VulkanFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        device_ = lavapipe(why);
        if (!device_) GTEST_SKIP() << why;
    }
    void TearDown() override {
        KX_RELEASE_FRAME release = {sizeof release, 0};
        for (int port : ports_) {
            KX_Ioctl(port, KX_IOCTL_RELEASE_FRAME, &release, sizeof release);
            KX_Close(port);
        }
    }
    void openStreet(int port, uint32_t labelFlags) {
        ports_.push_back(port);
        streetport::open(port, labelFlags);
    }

    std::unique_ptr<VulkanDevice> device_;
    std::vector<int> ports_;
};

// The players' readable labels (kxplay, kxgtk, kxdemo): every aid, text of 12 pixels or more.
constexpr uint32_t kReadable = 0x7F;

struct PictureCase {
    const char* name;
    GlProfile profile;
    uint32_t labelFlags;
    std::optional<streetport::VideoRect> video;
};

// Plates, outlines (pages of two channels) and name bands against the GLSL backend, whose colour
// rule the view states; plain text (pages of one channel) against fixed function too, which mixes
// a glyph with its outline per texel before filtering (a few levels apart at outlined glyphs'
// edges, on 0.8 % of this frame's pixels) and so agrees only where there is no outline; a
// video rectangle nearer the top than the bottom that clips the overlay (the scissor of every
// command, turned to run from the top).
const PictureCase kPictureCases[] = {
    {"ReadableLabels", GlProfile::Core33, kReadable, std::nullopt},
    {"PlainLabels", GlProfile::Core33, 0, std::nullopt},
    {"PlainLabelsFixedFunction", GlProfile::FixedFunction, 0, std::nullopt},
    {"ClippedToTheVideo", GlProfile::Core33, kReadable, streetport::VideoRect{100, -100, 768, 640}},
};

class VulkanPicture : public VulkanFrame, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(VulkanPicture, DemoFrameAsTheOpenGlPathDrawsIt) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display for the OpenGL picture";
    const PictureCase& c = GetParam();
    const int port = 61;
    openStreet(port, c.labelFlags);

    streetport::setVideoRect(port, c.video);
    const GlPicture gl =
        drawWithOpenGl(port, c.profile, streetport::kWidth, streetport::kHeight, kGrey,
                       streetport::displayPts(streetport::kFrame), streetport::kFrame);
    ASSERT_TRUE(gl.error.empty()) << gl.error;
    const std::vector<uint8_t>& glPicture = gl.rgb;

    const KX_FRAME_VIEW* view = streetport::record(port, streetport::kFrame, c.video);
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->commandCount, 0u);
    OffscreenTarget target(*device_, streetport::kWidth, streetport::kHeight);
    const std::vector<uint8_t> vulkanPicture = target.render(*view, {kGrey, kGrey, kGrey, 1});

    const PictureDifference d = comparePictures(glPicture, vulkanPicture, kRounding);
    ASSERT_EQ(d.pixels, long(streetport::kWidth) * streetport::kHeight);
    const long allowed = static_cast<long>(kMaxDifferingFraction * static_cast<double>(d.pixels));
    const bool close = d.differing <= allowed && d.largest <= kAntiAliasingStep;
    std::string files;
    if (!close || std::getenv("KESTRIX_KEEP_PICTURES")) {
        const std::string dir = outputDir();
        writeRgb(dir + "/gl.png", glPicture);
        writeRgb(dir + "/vulkan.png", rgbOf(vulkanPicture));
        writeRgb(dir + "/diff.png", d.marked);
        files = "; see " + dir;
    }
    EXPECT_LE(d.differing, allowed)
        << d.differing << " of " << d.pixels << " pixels differ" << files;
    EXPECT_LE(d.largest, kAntiAliasingStep) << "largest difference " << d.largest << files;
    RecordProperty("differing", static_cast<int>(d.differing));
    RecordProperty("largest", d.largest);
}

INSTANTIATE_TEST_SUITE_P(Street, VulkanPicture, ::testing::ValuesIn(kPictureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the host holds of each page: the generation it uploaded last.
using HeldPages = std::map<uint32_t, uint64_t>;

struct PageChanges {
    int fresh = 0;    // ids the host holds no texture of
    int changed = 0;  // ids it holds at another generation
    int uploads() const { return fresh + changed; }
};

// What the view's pages ask of a host holding `held`, which then holds them.
PageChanges pageChanges(const KX_FRAME_VIEW& view, HeldPages& held) {
    PageChanges c;
    for (uint32_t i = 0; i < view.pageCount; ++i) {
        const KX_FRAME_PAGE& page = view.pages[i];
        const auto it = held.find(page.id);
        if (it == held.end())
            ++c.fresh;
        else if (it->second != page.generation)
            ++c.changed;
        held[page.id] = page.generation;
    }
    return c;
}

// The first frame uploads its pages; the same frame again and the scene's next frame (its texts
// already rasterised) upload only what changed; new text rasterised into the glyph atlas changes a
// page's generation, and that page goes up again.
TEST_F(VulkanFrame, PagesUploadedOnlyWhenTheirGenerationChanges) {
    const int port = 62;
    openStreet(port, kReadable);
    OffscreenTarget target(*device_, streetport::kWidth, streetport::kHeight);
    HeldPages held;
    struct Drawn {
        int uploads;
        PageChanges expected;
    };
    auto draw = [&](uint32_t frame) {
        const KX_FRAME_VIEW* view = streetport::record(port, frame, std::nullopt);
        if (view == nullptr) throw std::runtime_error("the record failed");
        const uint64_t before = target.renderer().pageUploads();
        const PageChanges expected = pageChanges(*view, held);
        target.render(*view, {kGrey, kGrey, kGrey, 1});
        return Drawn{static_cast<int>(target.renderer().pageUploads() - before), expected};
    };

    const Drawn first = draw(streetport::kFrame);
    EXPECT_GT(first.uploads, 0);
    EXPECT_EQ(first.uploads, first.expected.fresh);
    const Drawn again = draw(streetport::kFrame);
    EXPECT_EQ(again.uploads, 0) << "the same frame again";
    EXPECT_EQ(again.expected.uploads(), 0);
    const uint32_t next = streetport::kFrame + 1;
    const Drawn nextFrame = draw(next);
    EXPECT_EQ(nextFrame.uploads, nextFrame.expected.uploads()) << "the scene's next frame";

    // A face whose name no frame has shown.
    std::vector<RV_KX_OBJECT_FACE> stranger(1);
    stranger[0].nID = 9001, stranger[0].dwColor = 0xFFFFFF, stranger[0].byShowMask = 0xFF;
    stranger[0].byShowMaskEx = 0x1;
    stranger[0].nCenterX = 4096, stranger[0].nCenterY = 4096;
    stranger[0].nHalfWidth = 400, stranger[0].nHalfHeight = 600;
    std::strcpy(stranger[0].szName, "Qzxjvw Kyphrq 7391");
    portscene::input(port, INTL_CLASS_FACE, stranger, next, streetport::displayPts(next), 9001);
    const Drawn withName = draw(next);
    EXPECT_GE(withName.expected.changed, 1) << "the stranger's glyphs changed no page held";
    EXPECT_EQ(withName.uploads, withName.expected.uploads());
}

}  // namespace

#else

TEST(VulkanFrame, NeedsTheVulkanExample) {
    GTEST_SKIP() << "built without the Vulkan example (libvulkan-dev, glslang-tools, GLFW, stb)";
}

#endif

// kestrix drawn by a Vulkan host: each frame recorded by the port with no OpenGL context
// (KX_IOCTL_RECORD_FRAME) and drawn with one pipeline, in a GLFW window or headless.
//
//   example_vulkan [--headless] [--frames N] [--width W] [--height H] [--png FILE] [--hold]
//
// --headless draws into an image of the device's own, with no window or display, and --png then
// writes the last frame as read back from it. In a window, --hold keeps it open after the last
// frame until it is closed. The exit status is 0 when every frame was drawn, 1 on an error, 2 on
// a wrong argument and 3 when the machine has no Vulkan device.
#include "offscreen_target.h"
#include "window_target.h"

#include <kestrix.h>

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kPort = 1;
constexpr uint32_t kPtsStep = 40;  // ms a frame at 25 fps
// What the video would show below the overlay.
constexpr std::array<float, 4> kBackground = {0.15f, 0.15f, 0.15f, 1.0f};

struct Options {
    bool headless = false;
    bool hold = false;
    int frames = 100;
    int width = 640;
    int height = 360;
    const char* png = nullptr;
};

uint32_t ptsOf(uint32_t frame) { return (frame * kPtsStep) & 0xFFFF; }

// What an analyser would report for one frame: a named face with its labels, a person and a
// vehicle drifting right. Analysis coordinates span 0..8192 on both axes.
void reportFrame(uint32_t frame) {
    RV_KX_OBJECT_FACE face{};
    RV_KX_OBJECT_BODY body{};
    RV_KX_OBJECT_TRAFFIC car{};
    const int16_t drift = static_cast<int16_t>(frame % 100 * 16);
    face.nID = 1, face.dwColor = 0x0000FF, face.byShowMask = 0xFF, face.byShowMaskEx = 0x3;
    face.nCenterX = static_cast<int16_t>(1600 + drift), face.nCenterY = 3600;
    face.nHalfWidth = 700, face.nHalfHeight = 1300;
    face.byConfidence = 91, face.byQuality = 80, face.fTemperature = 36.7f, face.fScore = 0.8f;
    std::strcpy(face.szName, "Ada Lovelace");
    body.nID = 2, body.dwColor = 0x00FF00, body.byShowMask = 0x7, body.fScore = 0.9f;
    body.nCenterX = 5200, body.nCenterY = 4096, body.nHalfWidth = 900, body.nHalfHeight = 2400;
    car.nID = 3, car.dwColor = 0x00FFFF, car.byShowMask = 0x7, car.byType = 1;
    car.nCenterX = static_cast<int16_t>(6400 + drift / 2), car.nCenterY = 6600;
    car.nHalfWidth = 900, car.nHalfHeight = 600;
    RV_KX_INTL_OBJECT records[3] = {};
    void* payloads[3] = {&face, &body, &car};
    const uint8_t classes[3] = {INTL_CLASS_FACE, INTL_CLASS_BODY, INTL_CLASS_TRAFFIC};
    for (int i = 0; i < 3; ++i) {
        records[i].byClassID = classes[i];
        records[i].nObjectID = i + 1;
        records[i].nFrameNo = frame;
        records[i].nPTS = ptsOf(frame);
        records[i].pObject = payloads[i];
    }
    KX_InputCommonData(kPort, KX_DATATYPE_INTL, records, static_cast<int>(sizeof records),
                       static_cast<int>(frame));
}

void setUpPort() {
    KX_Open(kPort);
    KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
    KX_SetShapeLineType(kPort, KX_DATATYPE_INTL, 0);  // whole boxes
    // Plates and outlined text: glyph pages of two channels, blended plates.
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    KX_Ioctl(kPort, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style);
    style.flags = KX_LABEL_PLATE | KX_LABEL_OUTLINE | KX_LABEL_KEEP_INSIDE | KX_LABEL_APART;
    KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
}

// The frame the port would draw into an area of width x height; throws when it cannot.
const KX_FRAME_VIEW& recordFrame(uint32_t frame, int width, int height) {
    KX_RECORD_FRAME record{};
    record.size = sizeof record;
    record.frameNo = frame;
    record.pts = ptsOf(frame);
    record.areaWidth = width;
    record.areaHeight = height;
    const int status = KX_Ioctl(kPort, KX_IOCTL_RECORD_FRAME, &record, sizeof record);
    if (status != 0 || record.view == nullptr)
        throw std::runtime_error("KX_IOCTL_RECORD_FRAME returned " + std::to_string(status));
    return *record.view;
}

void releaseFrame() {
    KX_RELEASE_FRAME release{};
    release.size = sizeof release;
    KX_Ioctl(kPort, KX_IOCTL_RELEASE_FRAME, &release, sizeof release);
}

bool writePng(const char* path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (!stbi_write_png(path, width, height, 4, rgba.data(), width * 4)) {
        std::fprintf(stderr, "example_vulkan: %s cannot be written\n", path);
        return false;
    }
    std::printf("wrote %s\n", path);
    return true;
}

int runHeadless(const Options& o) {
    VulkanDevice device;
    std::printf("kestrix Vulkan example, headless: %s\n", device.name().c_str());
    OffscreenTarget target(device, o.width, o.height);
    std::vector<uint8_t> pixels;
    for (int frame = 0; frame < o.frames; ++frame) {
        reportFrame(static_cast<uint32_t>(frame));
        pixels = target.render(recordFrame(static_cast<uint32_t>(frame), o.width, o.height),
                               kBackground);
    }
    std::printf("%d frames, %llu page uploads\n", o.frames,
                static_cast<unsigned long long>(target.renderer().pageUploads()));
    return o.png && !writePng(o.png, pixels, o.width, o.height) ? 1 : 0;
}

vk::Extent2D framebufferSize(GLFWwindow* window) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    return vk::Extent2D(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

int runWindow(const Options& o, GLFWwindow* window) {
    uint32_t count = 0;
    const char** names = glfwGetRequiredInstanceExtensions(&count);
    if (names == nullptr)
        throw NoVulkanDevice("no Vulkan driver offers GLFW a surface for its windows");
    const VulkanDevice device(
        std::vector<const char*>(names, names + count), [window](VkInstance instance) {
            VkSurfaceKHR surface = VK_NULL_HANDLE;
            return glfwCreateWindowSurface(instance, window, nullptr, &surface) == VK_SUCCESS
                       ? surface
                       : VK_NULL_HANDLE;
        });
    std::printf("kestrix Vulkan example: %s\n", device.name().c_str());
    WindowTarget target(device, framebufferSize(window));
    int reported = 0;
    for (int frame = 0; frame < o.frames && !glfwWindowShouldClose(window);) {
        glfwPollEvents();
        const vk::Extent2D size = framebufferSize(window);
        if (size.width == 0 || size.height == 0) {  // minimised
            glfwWaitEvents();
            continue;
        }
        if (size != target.extent()) target.resize(size);
        if (reported <= frame) reportFrame(static_cast<uint32_t>(reported++));
        // Recorded for the swapchain's size, which may differ from the window's for a moment.
        const vk::Extent2D area = target.extent();
        const KX_FRAME_VIEW& view =
            recordFrame(static_cast<uint32_t>(frame), static_cast<int>(area.width),
                        static_cast<int>(area.height));
        if (target.present(view, kBackground))
            ++frame;
        else
            target.resize(framebufferSize(window));
    }
    while (o.hold && !glfwWindowShouldClose(window)) glfwWaitEvents();
    return 0;
}

int runInWindow(const Options& o) {
    if (!glfwInit()) {
        const char* why = nullptr;
        glfwGetError(&why);
        std::fprintf(stderr, "example_vulkan: no window system: %s\n", why ? why : "unknown");
        return 1;
    }
    if (!glfwVulkanSupported()) {
        glfwTerminate();
        throw NoVulkanDevice("GLFW finds no Vulkan loader or Vulkan driver");
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* window =
        glfwCreateWindow(o.width, o.height, "kestrix Vulkan example", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        std::fprintf(stderr, "example_vulkan: the window cannot be opened\n");
        return 1;
    }
    int status = 1;
    try {
        status = runWindow(o, window);
    } catch (...) {
        glfwDestroyWindow(window);
        glfwTerminate();
        throw;
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    return status;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--hold")
            o.hold = true;
        else if (a == "--frames" && value)
            o.frames = std::atoi(argv[++i]);
        else if (a == "--width" && value)
            o.width = std::atoi(argv[++i]);
        else if (a == "--height" && value)
            o.height = std::atoi(argv[++i]);
        else if (a == "--png" && value)
            o.png = argv[++i];
        else
            return false;
    }
    return o.frames > 0 && o.width > 0 && o.height > 0 && o.width <= KX_RECORD_MAX_AREA &&
           o.height <= KX_RECORD_MAX_AREA && (o.png == nullptr || o.headless);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--headless] [--frames N] [--width W] [--height H] [--png FILE] "
                     "[--hold]\n(--png with --headless only)\n",
                     argv[0]);
        return 2;
    }
    KX_Startup();
    setUpPort();
    int status = 1;
    try {
        status = o.headless ? runHeadless(o) : runInWindow(o);
    } catch (const NoVulkanDevice& e) {
        std::fprintf(stderr, "example_vulkan: %s\n", e.what());
        status = 3;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "example_vulkan: %s\n", e.what());
        status = 1;
    }
    releaseFrame();
    KX_Close(kPort);
    KX_Cleanup();
    return status;
}

/*
 * Feeds a seeded demo scene to the library through a port, draws one frame of it and measures the
 * pictures that result. The HostScene constructor does all the port's setup, so draw can be
 * repeated in one context after another. sceneBoxCorners rebuilds the scene from the same seed and
 * frame, so its corners belong to the boxes HostScene reported.
 */
#include "host_scene.h"

#include "kestrix.h"
#include "kx_scene.h"
#include "kx_png.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kSeed = 109;
// Must equal the default of HostScene's frame_: draw passes that number together with a timestamp
// computed from this one.
constexpr uint32_t kFrame = 4;

}  // namespace

HostScene::HostScene(int port, uint32_t labelStyle) : port_(port) {
    KX_Open(port_);
    if (labelStyle != 0) {
        KX_LABEL_STYLE style = {sizeof style, labelStyle, 160, {0, 0, 0}, 0, 0};
        KX_Ioctl(port_, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    }
    KX_SetEnable(port_, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port_, KX_DATATYPE_MOTION, 1);
    const kxscene::Scene scene(kSeed);
    // Every frame's report up to the one drawn, as a player's analyser delivers them.
    for (uint32_t frame = 0; frame <= kFrame; ++frame) {
        const kxscene::FrameMetadata metadata = scene.analyse(frame);
        KX_InputCommonData(port_, KX_DATATYPE_INTL, metadata.objectBuffer(),
                           metadata.objectBufferLength(), static_cast<int>(frame));
        KX_InputCommonData(port_, KX_DATATYPE_MOTION, metadata.motionBuffer(),
                           metadata.motionBufferLength(), static_cast<int>(frame));
    }
    pts_ = scene.displayPts(kFrame);
}

HostScene::~HostScene() { KX_Close(port_); }

int HostScene::draw(void* display, unsigned long window) const {
    return KX_Draw_PTS(port_, display, window, pts_, frame_);
}

std::vector<std::pair<int, int>> sceneBoxCorners(int width, int height) {
    std::vector<std::pair<int, int>> corners;
    const kxscene::Scene scene(kSeed);
    for (const kxscene::Actor& actor : scene.actorsAt(kFrame)) {
        if (!actor.visible) continue;
        // Multiplies before dividing, as integer division first would lose the fraction: a value
        // of half KX_ANALYSIS_SPACE at width 1920 gives 960. Results round towards zero.
        const auto x = [&](int v) { return v * width / KX_ANALYSIS_SPACE; };
        const auto y = [&](int v) { return v * height / KX_ANALYSIS_SPACE; };
        const kxscene::Box& b = actor.seen;
        for (int cx : {x(b.left()), x(b.right())})
            for (int cy : {y(b.top()), y(b.bottom())}) corners.emplace_back(cx, cy);
    }
    return corners;
}

Picture fixedFunctionPicture(int width, int height, int port, uint32_t labelStyle, float grey) {
    GlxHost host(width, height, HostProfile::Compatibility);
    if (!host.ok()) return {};
    HostScene scene(port, labelStyle);
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    scene.draw(host.display(), host.window());
    Picture picture = readPicture(width, height, true);
    // The scene is declared after the host, so its port closes first, with no context current, and
    // the host's context is destroyed after that.
    host.release();
    return picture;
}

PictureDifference compare(const Picture& a, const Picture& b, int channelTolerance) {
    PictureDifference d;
    if (a.width != b.width || a.height != b.height) {
        // Pictures of different sizes give -1, with the other fields left at 0.
        d.differing = -1;
        return d;
    }
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        int worst = 0;
        bool lit = false;
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(a.rgb[i + c] - b.rgb[i + c]));
            lit = lit || a.rgb[i + c] != 0 || b.rgb[i + c] != 0;
        }
        d.largest = std::max(d.largest, worst);
        // A pixel counts by its worst channel: (10, 20, 30) against (10, 25, 30) differs at
        // tolerance 4 but not at 5.
        if (worst > channelTolerance) ++d.differing;
        if (lit) ++d.lit;
    }
    return d;
}

int litCount(const Picture& picture) {
    int lit = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        if (picture.rgb[i] || picture.rgb[i + 1] || picture.rgb[i + 2]) ++lit;
    return lit;
}

bool litNear(const Picture& picture, int x, int y, int radius) {
    // Searches a square, clipped to the picture: x = 1 with radius 2 scans columns 0 to 3.
    for (int py = std::max(0, y - radius); py <= std::min(picture.height - 1, y + radius); ++py)
        for (int px = std::max(0, x - radius); px <= std::min(picture.width - 1, x + radius); ++px) {
            const size_t i = (static_cast<size_t>(py) * picture.width + px) * 3;
            if (picture.rgb[i] || picture.rgb[i + 1] || picture.rgb[i + 2]) return true;
        }
    return false;
}

void savePicture(const Picture& picture, const std::string& name) {
    kxpng::Image image{picture.width, picture.height, picture.rgb};
    kxpng::writePng(std::string(KESTRIX_BINARY_DIR) + "/hosts_" + name + ".png", image);
}

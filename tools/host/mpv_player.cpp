#include "mpv_player.h"

#include <mpv/render_gl.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Long enough for a slow software decoder on a loaded machine; only a broken file waits this long.
constexpr auto kFrameTimeout = std::chrono::seconds(10);
constexpr double kEventTimeoutSeconds = 10.0;

// Decode everything, show nothing of mpv's own, never wait on audio or the wall clock.
constexpr const char* kOptions[][2] = {
    {"vo", "libmpv"},           {"aid", "no"},         {"sid", "no"},
    {"pause", "yes"},           {"keep-open", "always"}, {"idle", "yes"},
    {"hwdec", "no"},            {"framedrop", "no"},   {"terminal", "no"},
    {"msg-level", "all=error"}, {"osc", "no"},         {"load-scripts", "no"},
    {"input-default-bindings", "no"}, {"osd-level", "0"},
    {"gpu-hwdec-interop", "no"},
    // A stepped frame waits for its display time: let that come at once.
    {"speed", "100"},
};

}  // namespace

MpvPlayer::~MpvPlayer() {
    if (render_ != nullptr) mpv_render_context_free(render_);
    if (mpv_ != nullptr) mpv_terminate_destroy(mpv_);
}

bool MpvPlayer::failed(const std::string& what) {
    error_ = what;
    return false;
}

bool MpvPlayer::open(const std::string& path, GlProcAddress glProcAddress, bool keepAspect) {
    mpv_ = mpv_create();
    if (mpv_ == nullptr) return failed("mpv_create failed");
    for (const auto& option : kOptions)
        if (mpv_set_option_string(mpv_, option[0], option[1]) < 0)
            return failed(std::string("mpv refused the option ") + option[0]);
    // Without a video rectangle the library maps the analysis space onto the whole window: the
    // picture must fill the window too. With one, mpv's bars are told to the port.
    keepAspect_ = keepAspect;
    if (mpv_set_option_string(mpv_, "keepaspect", keepAspect ? "yes" : "no") < 0)
        return failed("mpv refused the option keepaspect");
    if (mpv_initialize(mpv_) < 0) return failed("mpv_initialize failed");

    mpv_opengl_init_params glInit{glProcAddress, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&render_, mpv_, params) < 0)
        return failed("mpv cannot render into this OpenGL context");
    mpv_render_context_set_update_callback(render_, &MpvPlayer::onRenderUpdate, this);

    const char* command[] = {"loadfile", path.c_str(), nullptr};
    if (mpv_command(mpv_, command) < 0) return failed("mpv cannot load " + path);
    for (;;) {
        const mpv_event* event = mpv_wait_event(mpv_, kEventTimeoutSeconds);
        if (event->event_id == MPV_EVENT_NONE) return failed("mpv did not start " + path);
        if (event->event_id == MPV_EVENT_END_FILE) return failed("mpv cannot play " + path);
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART) break;
    }
    fps_ = doubleProperty("container-fps", 0);
    startTime_ = doubleProperty("time-pos", 0);
    if (fps_ <= 0) return failed(path + " has no video frame rate");
    return waitForNewFrame() || failed("mpv showed no frame of " + path);
}

void MpvPlayer::onRenderUpdate(void* self) {
    auto* player = static_cast<MpvPlayer*>(self);
    {
        std::lock_guard<std::mutex> lock(player->mutex_);
        player->updatePending_ = true;
    }
    player->updated_.notify_all();
}

bool MpvPlayer::nextFrameIsRepeat() {
    mpv_render_frame_info info{};
    mpv_render_context_get_info(render_, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info});
    return (info.flags & MPV_RENDER_FRAME_INFO_REDRAW) != 0;
}

// The display thread waits until each frame it hands over has been rendered, so a repeat it
// queued before the step stands in front of the new frame and has to be taken off first.
void MpvPlayer::skipFrame() {
    int skip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render_, params);
    mpv_render_context_report_swap(render_);
}

bool MpvPlayer::waitForNewFrame() {
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    for (;;) {
        if (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) {
            if (!nextFrameIsRepeat()) return true;
            skipFrame();
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        if (!updated_.wait_until(lock, deadline, [&] { return updatePending_; })) return false;
        updatePending_ = false;
    }
}

bool MpvPlayer::step() {
    // Nothing here needs mpv's events; taking them keeps its queue from filling up.
    while (mpv_wait_event(mpv_, 0)->event_id != MPV_EVENT_NONE) {
    }
    const double before = presentationTime();
    const char* command[] = {"frame-step", nullptr};
    if (mpv_command(mpv_, command) < 0) return false;
    // The core moves the playback position, queues the frame for display and pauses again, in that
    // order; the display thread then hands the frame over to this render context.
    const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (flagProperty("pause") && presentationTime() != before) {
            if (!waitForNewFrame()) return false;
            ++frame_;
            return true;
        }
        if (flagProperty("eof-reached")) {
            ended_ = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool MpvPlayer::flagProperty(const char* name) const {
    int flag = 0;
    mpv_get_property(mpv_, name, MPV_FORMAT_FLAG, &flag);
    return flag != 0;
}

double MpvPlayer::doubleProperty(const char* name, double fallback) const {
    double value = fallback;
    if (mpv_get_property(mpv_, name, MPV_FORMAT_DOUBLE, &value) < 0) return fallback;
    return value;
}

int64_t MpvPlayer::frameCount() const {
    if (ended_) return frame_ + 1;
    int64_t count = -1;
    if (mpv_get_property(mpv_, "estimated-frame-count", MPV_FORMAT_INT64, &count) >= 0)
        return count;
    return -1;
}

double MpvPlayer::presentationTime() const { return doubleProperty("time-pos", 0); }

void MpvPlayer::render(int fbo, int width, int height, bool flipY) {
    mpv_opengl_fbo target{fbo, width, height, 0};
    int flip = flipY ? 1 : 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render_, params);
}

namespace {

int64_t mapInteger(const mpv_node_list* map, const char* key) {
    for (int i = 0; i < map->num; ++i)
        if (std::strcmp(map->keys[i], key) == 0 && map->values[i].format == MPV_FORMAT_INT64)
            return map->values[i].u.int64;
    return 0;
}

}  // namespace

std::optional<PixelRect> MpvPlayer::pictureRect() const {
    if (!keepAspect_) return std::nullopt;
    mpv_node node;
    if (mpv_get_property(mpv_, "osd-dimensions", MPV_FORMAT_NODE, &node) < 0) return std::nullopt;
    std::optional<PixelRect> rect;
    if (node.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list* map = node.u.list;
        const auto w = mapInteger(map, "w"), h = mapInteger(map, "h");
        const auto ml = mapInteger(map, "ml"), mr = mapInteger(map, "mr");
        const auto mt = mapInteger(map, "mt"), mb = mapInteger(map, "mb");
        if (w - ml - mr > 0 && h - mt - mb > 0)
            rect = PixelRect{static_cast<int>(ml), static_cast<int>(mt),
                             static_cast<int>(w - ml - mr), static_cast<int>(h - mt - mb)};
    }
    mpv_free_node_contents(&node);
    return rect;
}

void MpvPlayer::reportSwap() { mpv_render_context_report_swap(render_); }

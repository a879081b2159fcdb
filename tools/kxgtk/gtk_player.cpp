#include "gtk_player.h"

#include "frame_presenter.h"
#include "gl_area_surface.h"
#include "gl_proc_address.h"
#include "host_session.h"
#include "mpv_player.h"
#include "played_analysis.h"
#include "shape_file.h"
#include "test_clip.h"
#include "toolkit_leaks.h"
#include "virtual_display.h"

#include "kestrix.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kPort = 1;

// The toolkit drives the player: a tick callback of the area's frame clock decides when the next
// picture is due and steps mpv to its frame; the render signal draws it. Every frame is shown
// once, in order (a held frame several times), as in kxplay.
class GtkPlayer {
public:
    GtkPlayer(const GtkOptions& o, std::string video, const ShapeFile& shapes)
        : o_(o), c_(o.play.common), video_(video), shapes_(shapes) {}
    ~GtkPlayer() { stopPlaying(); }
    GtkPlayer(const GtkPlayer&) = delete;
    GtkPlayer& operator=(const GtkPlayer&) = delete;

    int run();

private:
    static void onRealize(GtkWidget*, gpointer self);
    static void onUnrealize(GtkWidget*, gpointer self);
    static void onResize(GtkGLArea*, int width, int height, gpointer self);
    static gboolean onRender(GtkGLArea*, GdkGLContext*, gpointer self);
    static gboolean onTick(GtkWidget*, GdkFrameClock* clock, gpointer self);
    static gboolean onKey(GtkEventControllerKey*, guint key, guint, GdkModifierType,
                          gpointer self);
    static void onClick(GtkGestureClick*, int presses, double x, double y, gpointer self);
    static void onDestroy(GtkWidget*, gpointer self);
    static gboolean destroyWindow(gpointer self);

    bool startPlaying();
    void stopPlaying();
    void drawScheduled();
    void advance();
    bool pictureTime(int64_t now);
    // Ends the run once the main loop is back: a window cannot go away inside its own signals.
    void finish();
    void fail(const std::string& message);

    const GtkOptions& o_;
    const HostOptions& c_;
    const std::string video_;
    const ShapeFile& shapes_;
    GtkWidget* window_ = nullptr;
    GtkGLArea* area_ = nullptr;
    std::unique_ptr<GlAreaSurface> surface_;
    std::unique_ptr<MpvPlayer> player_;
    std::unique_ptr<PortSession> port_;
    std::unique_ptr<PlayedAnalysis> analysis_;
    std::unique_ptr<FramePresenter> presenter_;

    bool ok_ = true;
    bool closed_ = false;     // the window is gone
    bool finishing_ = false;  // the last picture is drawn, or the run failed
    // The schedule: frames done, further draws of the frame held, what the next render is for.
    int shown_ = 0;
    int drawsLeft_ = 0;
    bool newFrame_ = true;       // the frame mpv holds has not been drawn yet
    bool pictureDue_ = true;     // the next render draws a picture of the schedule
    bool finalRedraw_ = false;   // the file ended: the frame held is drawn once more as the last
    bool lastDrawn_ = false;     // the final picture is drawn
    int64_t lastFrame_ = -1;     // the frame drawn last
    int64_t nextPictureAt_ = -1; // frame-clock microseconds
};

void GtkPlayer::onRealize(GtkWidget*, gpointer self) {
    auto* p = static_cast<GtkPlayer*>(self);
    if (!p->startPlaying()) p->finish();
}

void GtkPlayer::onUnrealize(GtkWidget*, gpointer self) {
    static_cast<GtkPlayer*>(self)->stopPlaying();
}

void GtkPlayer::onResize(GtkGLArea*, int width, int height, gpointer self) {
    static_cast<GtkPlayer*>(self)->surface_->resize(width, height);
}

gboolean GtkPlayer::onRender(GtkGLArea*, GdkGLContext*, gpointer self) {
    auto* p = static_cast<GtkPlayer*>(self);
    if (p->presenter_ == nullptr) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    } else if (p->pictureDue_) {
        p->drawScheduled();
    } else {
        // GTK asked for the picture again (a resize): the same frame with its overlay.
        if (!p->presenter_->present(false)) p->fail("the picture could not be saved");
    }
    return TRUE;
}

gboolean GtkPlayer::onTick(GtkWidget*, GdkFrameClock* clock, gpointer self) {
    auto* p = static_cast<GtkPlayer*>(self);
    if (p->presenter_ == nullptr || p->finishing_) return G_SOURCE_CONTINUE;
    if (!p->pictureDue_ && p->pictureTime(gdk_frame_clock_get_frame_time(clock))) p->advance();
    return G_SOURCE_CONTINUE;
}

gboolean GtkPlayer::onKey(GtkEventControllerKey*, guint key, guint, GdkModifierType,
                          gpointer self) {
    auto* p = static_cast<GtkPlayer*>(self);
    if (key != GDK_KEY_Escape && key != GDK_KEY_q) return FALSE;
    gtk_window_close(GTK_WINDOW(p->window_));
    return TRUE;
}

// The object under the pointer, as the port's last draw placed it.
void GtkPlayer::onClick(GtkGestureClick*, int, double x, double y, gpointer self) {
    auto* p = static_cast<GtkPlayer*>(self);
    if (p->port_ == nullptr) return;
    // The area's framebuffer is in device pixels, the pointer in the widget's units.
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(p->area_));
    KX_HIT_TEST hit = {};
    hit.size = sizeof hit;
    hit.x = static_cast<int32_t>(x * scale);
    hit.y = static_cast<int32_t>(y * scale);
    if (KX_Ioctl(kPort, KX_IOCTL_HIT_TEST, &hit, sizeof hit) != 0) return;
    if (hit.found)
        std::printf("kxgtk: object %d (class %u) at %d,%d\n", hit.objectId, hit.classId, hit.x,
                    hit.y);
    else
        std::printf("kxgtk: no object at %d,%d\n", hit.x, hit.y);
    std::fflush(stdout);
}

void GtkPlayer::onDestroy(GtkWidget*, gpointer self) {
    static_cast<GtkPlayer*>(self)->closed_ = true;
}

gboolean GtkPlayer::destroyWindow(gpointer self) {
    auto* p = static_cast<GtkPlayer*>(self);
    if (!p->closed_) gtk_window_destroy(GTK_WINDOW(p->window_));
    return G_SOURCE_REMOVE;
}

void GtkPlayer::finish() {
    if (finishing_) return;
    finishing_ = true;
    g_idle_add(&GtkPlayer::destroyWindow, this);
}

void GtkPlayer::fail(const std::string& message) {
    std::fprintf(stderr, "kxgtk: %s\n", message.c_str());
    ok_ = false;
    finish();
}

bool GtkPlayer::startPlaying() {
    checkLeaksAgain();
    gtk_gl_area_make_current(area_);
    if (GError* error = gtk_gl_area_get_error(area_)) {
        fail(std::string("no OpenGL context for the area: ") + error->message);
        return false;
    }
    std::printf("kxgtk: %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    player_ = std::make_unique<MpvPlayer>();
    if (!player_->open(video_, currentContextProcAddress, o_.play.keepAspect)) {
        fail(player_->error());
        return false;
    }
    std::string error;
    port_ = openConfiguredPort(kPort, c_, error);
    if (port_ == nullptr) {
        fail(error);
        return false;
    }
    shapes_.send(kPort, "kxgtk");
    try {
        analysis_ = std::make_unique<PlayedAnalysis>(o_.play, *player_, kPort, "kxgtk");
    } catch (const std::runtime_error& e) {  // a --metadata file that cannot be read
        fail(e.what());
        return false;
    }
    analysis_->feed.start();
    presenter_ = std::make_unique<FramePresenter>(c_, "kxgtk", kPort, *surface_, *player_,
                                                  analysis_->feed, analysis_->clock);
    return true;
}

// With the area's context current: the render context, the port's fonts and textures belong to it.
void GtkPlayer::stopPlaying() {
    if (area_ != nullptr && gtk_widget_get_realized(GTK_WIDGET(area_)))
        gtk_gl_area_make_current(area_);
    if (analysis_ != nullptr) analysis_->feed.stop();
    presenter_.reset();
    analysis_.reset();
    port_.reset();
    player_.reset();
}

bool GtkPlayer::pictureTime(int64_t now) {
    if (c_.fast) return true;
    const auto frameTime = static_cast<int64_t>(1e6 / player_->fps());
    if (nextPictureAt_ < 0) nextPictureAt_ = now;
    if (now < nextPictureAt_) return false;
    nextPictureAt_ += frameTime;
    return true;
}

// The next picture: the frame held once more, or mpv stepped to the next frame.
void GtkPlayer::advance() {
    if (drawsLeft_ == 0) {
        gtk_gl_area_make_current(area_);
        if (!player_->step()) {
            analysis_->checkSidecar(*player_);
            // A file shorter than --frames: its last frame is the final picture.
            if (c_.pngFile.empty()) {
                finish();
                return;
            }
            finalRedraw_ = true;
        }
        newFrame_ = true;
    }
    pictureDue_ = true;
    gtk_gl_area_queue_render(area_);
}

void GtkPlayer::drawScheduled() {
    pictureDue_ = false;
    if (finalRedraw_) {
        ok_ = presenter_->present(true);
        lastFrame_ = presenter_->shownFrame();
        lastDrawn_ = true;
        finish();
        return;
    }
    if (newFrame_) {
        newFrame_ = false;
        drawsLeft_ = presenter_->reaches(o_.play.pauseAt) ? o_.play.pauseDraws : 0;
    } else {
        --drawsLeft_;
    }
    const bool last = shown_ + 1 == c_.frames && drawsLeft_ == 0;
    ok_ = presenter_->present(last);
    lastFrame_ = presenter_->shownFrame();
    if (!ok_) finish();
    if (drawsLeft_ > 0) return;
    ++shown_;
    if (last) lastDrawn_ = true;
    if (last) finish();
}

int GtkPlayer::run() {
    std::string error;
    if (!ensureDisplay("kxgtk", c_.width, c_.height, DisplayUser::Toolkit, error)) {
        std::fprintf(stderr, "kxgtk: %s\n", error.c_str());
        return 1;
    }
    ignoreToolkitStartupLeaks();
    if (!gtk_init_check()) {
        std::fprintf(stderr, "kxgtk: cannot open a display for GTK (is DISPLAY set?)\n");
        return 1;
    }
    window_ = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window_), "kxgtk");
    // A fixed size keeps saved pictures comparable.
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    area_ = GTK_GL_AREA(gtk_gl_area_new());
    surface_ = std::make_unique<GlAreaSurface>(area_);
    gtk_widget_set_size_request(GTK_WIDGET(area_), c_.width, c_.height);
    gtk_gl_area_set_use_es(area_, o_.gles);
    // Renders come when the schedule queues them, not whenever GTK draws the window.
    gtk_gl_area_set_auto_render(area_, FALSE);
    g_signal_connect(area_, "realize", G_CALLBACK(&GtkPlayer::onRealize), this);
    g_signal_connect(area_, "unrealize", G_CALLBACK(&GtkPlayer::onUnrealize), this);
    g_signal_connect(area_, "resize", G_CALLBACK(&GtkPlayer::onResize), this);
    g_signal_connect(area_, "render", G_CALLBACK(&GtkPlayer::onRender), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&GtkPlayer::onDestroy), this);
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(&GtkPlayer::onKey), this);
    gtk_widget_add_controller(window_, keys);
    GtkGesture* click = gtk_gesture_click_new();
    g_signal_connect(click, "pressed", G_CALLBACK(&GtkPlayer::onClick), this);
    gtk_widget_add_controller(GTK_WIDGET(area_), GTK_EVENT_CONTROLLER(click));
    gtk_widget_add_tick_callback(GTK_WIDGET(area_), &GtkPlayer::onTick, this, nullptr);
    gtk_window_set_child(GTK_WINDOW(window_), GTK_WIDGET(area_));

    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    gtk_window_present(GTK_WINDOW(window_));
    while (!closed_) g_main_context_iteration(nullptr, TRUE);
    area_ = nullptr;

    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    sayRun("kxgtk", shown_, surface_->width(), surface_->height(), seconds,
           "last frame " + std::to_string(lastFrame_) + ", " + video_);
    if (ok_ && !lastDrawn_ && !c_.pngFile.empty()) sayNotWritten("kxgtk", c_.pngFile);
    return ok_ ? 0 : 1;
}

}  // namespace

int runGtkPlayer(const GtkOptions& o) {
    const HostOptions& c = o.play.common;
    const ShapeFile shapes(o.play.shapes);
    if (c.pngEvery > 0 && !makeDirectory(c.pngDir, "kxgtk")) return 1;
    std::string error;
    const std::string video = videoToPlay(o.play, error);
    if (video.empty()) {
        std::fprintf(stderr, "kxgtk: %s\n", error.c_str());
        return 1;
    }
    GtkPlayer player(o, video, shapes);
    return player.run();
}

/*
 * Plays a recording back into the library, with one thread for each thread that was recorded.
 * replayRecording sorts the call indexes by thread, and each ThreadReplay works through its list,
 * waiting in CallTurns until its next index is due, so the calls run one at a time in the file's
 * order. Draws go into windows that belong to the thread, and a window's frame is finished when a
 * draw with another frame number arrives or the replay ends. Shared holds what the threads have in
 * common: the recording, the options, the turns, the counters and the output lock.
 */
#include "replayer.h"

#include "host_buffers.h"
#include "kestrix.h"
#include "kx_png.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using kxrec::Call;
using kxrec::Function;
using Clock = std::chrono::steady_clock;

// The turn of the call whose index it holds: the file's order over every thread.
class CallTurns {
public:
    // False when the replay ends before the call's turn comes.
    bool waitFor(size_t index) {
        // The condition is tested under the lock, so a turn passed on before the wait began is not
        // missed. A stop wins even when the turn has come.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return turn_ == index || stopped_; });
        return !stopped_;
    }
    void done(size_t index) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Passing the turn by index works because every index is in exactly one thread's list;
            // a gap would leave all threads waiting.
            turn_ = index + 1;
        }
        // All are woken since each waits for a different index, and waking just one might pick the
        // wrong thread.
        changed_.notify_all();
    }
    // The turn is not moved on, so no further call starts and each waiting thread leaves its loop.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t turn_ = 0;
    bool stopped_ = false;
};

// The ES bit outranks the core bit, and neither means compatibility.
ContextKind recordedKind(const kxrec::DrawTarget& d) {
    if ((d.context & kxrec::kContextEs) != 0) return ContextKind::Es;
    if ((d.context & kxrec::kContextCore) != 0) return ContextKind::Core;
    return ContextKind::Compatibility;
}

const char* backendName(uint8_t backend) {
    switch (backend) {
        case 1: return "fixed-function";
        case 2: return "GLSL 1.50";
        case 3: return "GLSL ES 3.00";
        case 4: return "no backend";
        default: return "no context";
    }
}

// A window of the replay and the frame it shows.
struct ShownWindow {
    std::unique_ptr<ReplayWindow> window;
    bool framed = false;  // a frame has begun in it
    uint32_t frame = 0;
    int port = 0;         // the first port drawn into the frame, for the picture's name
};

class ThreadReplay;

// Holds references to the recording and the options, so both must live until the threads have been
// joined.
struct Shared {
    Shared(const kxrec::Recording& r, const ReplayOptions& o, std::FILE* f)
        : recording(r), options(o), out(f) {}

    const kxrec::Recording& recording;
    const ReplayOptions& options;
    std::FILE* out;
    CallTurns turns;
    // The zero point for pacing: a call's recorded time is added to it.
    Clock::time_point start = Clock::now();
    std::mutex outMutex;
    std::atomic<size_t> calls{0}, draws{0}, pictures{0};
    std::atomic<bool> ok{true};
    std::atomic<bool> sinkNoted{false};

    // Holds the lock for the whole message, so that output from different threads does not mix
    // within a line.
    template <class... Args>
    void say(const char* format, Args... args) {
        std::lock_guard<std::mutex> lock(outMutex);
        std::fprintf(out, format, args...);
    }
};

// Its display, windows and contexts are used on the one thread that executes run(), and so need no
// lock.
class ThreadReplay {
public:
    explicit ThreadReplay(Shared& shared) : s_(shared) {}

    void run(const std::vector<size_t>& calls) {
        for (const size_t index : calls) {
            if (!s_.turns.waitFor(index)) break;
            const Call& call = s_.recording.calls[index];
            // Asked within the call's own turn, so all earlier calls have finished by the time the
            // replay stops.
            if (endsReplay(call)) {
                s_.turns.stop();
                break;
            }
            // The wait happens while holding the turn, so it holds back the later calls of all
            // threads too.
            pace(call);
            replay(index, call);
            s_.turns.done(index);
        }
        // No turn is held here, so several threads may finish frames at once; the counters are
        // atomic and messages take the output lock.
        for (auto& w : windows_) finishFrame(w.second, true);
        // Windows and contexts go on the thread they were current on. The connection stays
        // open to the end of the process: closing the last one unloads the GL driver, whose
        // allocations then cannot be told apart by the leak checker.
        if (display_ == nullptr) return;
        glXMakeCurrent(display_, None, nullptr);
        // Must come before display_ is cleared and while the connection is open, because the
        // windows' destructors still use it.
        windows_.clear();
        XSync(display_, False);
        keepOpen(display_);
        display_ = nullptr;
    }

    static void keepOpen(Display* display) {
        static std::mutex mutex;
        // The vector is never deleted, so the displays in it stay reachable up to the end of the
        // process. Several threads may get here together, hence the mutex.
        static std::vector<Display*>* const kept = new std::vector<Display*>;
        std::lock_guard<std::mutex> lock(mutex);
        kept->push_back(display);
    }

private:
    // With stopAfter at 100, draws of frame 100 still run, and the first KX_Draw_PTS of frame 101,
    // on any port, ends the replay for all threads.
    bool endsReplay(const Call& call) const {
        return call.function == Function::DrawPts && s_.options.stopAfter &&
               call.draw.frameNo > *s_.options.stopAfter;
    }

    void pace(const Call& call) {
        if (s_.options.fast) return;
        // Sleeps to a fixed point in time, not for an interval, so delays do not add up. A call
        // recorded at 2000000000 ns waits until 2 s after the start, or runs at once if that has
        // passed.
        std::this_thread::sleep_until(s_.start + std::chrono::nanoseconds(call.timeNs));
    }

    // The indexes into a rely on the reader having stored as many integers as each function takes.
    // The library's return values are not compared with the recorded results.
    void replay(size_t index, const Call& call) {
        ++s_.calls;
        const std::vector<int32_t>& a = call.ints;
        switch (call.function) {
            case Function::Startup: KX_Startup(); break;
            case Function::Cleanup: KX_Cleanup(); break;
            case Function::Open: KX_Open(a[0]); break;
            case Function::Close: KX_Close(a[0]); break;
            case Function::InputCommonData: {
                // A named object, so that the buffers live until the library call has returned.
                const HostBuffers buffers(call);
                KX_InputCommonData(a[0], a[1], buffers.input(), a[2], a[3]);
                break;
            }
            case Function::DrawPts: case Function::Draw: draw(index, call); break;
            case Function::SetEnable: KX_SetEnable(a[0], a[1], a[2]); break;
            case Function::SetEnableEx: KX_SetEnableEx(a[0], a[1], a[2], a[3]); break;
            case Function::SetShapeLineType: KX_SetShapeLineType(a[0], a[1], a[2]); break;
            case Function::SetShapeLineWidth: KX_SetShapeLineWidth(a[0], a[1], a[2]); break;
            case Function::SetLifeCount: KX_SetLifeCount(a[0], a[1], a[2]); break;
            case Function::SetPen:
                KX_SetPen(a[0], a[1], a[2], a[3], {call.color[0], call.color[1], call.color[2]});
                break;
            case Function::Reset: KX_Reset(a[0], a[1]); break;
            case Function::Clean: KX_Clean(a[0], a[1]); break;
            case Function::SetLogOption: KX_SetLogOption(a[0]); break;
            case Function::GetLastError: KX_GetLastError(a[0]); break;
            case Function::Refresh: KX_Refresh(a[0], a[1]); break;
            case Function::Idle: KX_Idle(a[0]); break;
            case Function::Ioctl: ioctl(call); break;
            case Function::SetTime: KX_SetTime(a[0], a[1], a[2]); break;
            case Function::SetShowType: KX_SetShowType(a[0], a[1]); break;
            case Function::SetFrameNum: KX_SetFrameNum(a[0], a[1]); break;
            case Function::Mark: {
                const std::vector<uint8_t>& text = call.blobs[0].bytes;
                s_.say("mark at call %zu, port %d: %.*s\n", index, a[0],
                       static_cast<int>(text.size()), reinterpret_cast<const char*>(text.data()));
                break;
            }
            case Function::End: break;
        }
    }

    void ioctl(const Call& call) {
        if ((call.flags & kxrec::kIoctlNotReplayable) != 0) {
            // exchange returns the old value, so the note is printed by the first such call alone,
            // whichever thread it is on.
            if (!s_.sinkNoted.exchange(true))
                s_.say("kxreplay: the host's log sink is not replayed (it was the host's code)\n");
            return;
        }
        HostBuffers buffers = HostBuffers::forIoctl(call);
        KX_Ioctl(call.ints[0], call.ints[1], buffers.ioctl(), call.ints[2]);
    }

    // Picks the context the draw needs, begins a new frame if one is due, and then calls the
    // library with the same kind of target as was recorded.
    void draw(size_t index, const Call& call) {
        const kxrec::DrawTarget& d = call.draw;
        const int port = call.ints[0];
        // A draw with no context current draws nothing: so it is replayed.
        if ((d.flags & kxrec::kDrawNoContext) != 0 || d.width <= 0 || d.height <= 0) {
            // A context from an earlier draw may still be current on this thread; it is released
            // so that the library finds none.
            glXMakeCurrent(display(), None, nullptr);
            callDraw(call, nullptr, 0);
            return;
        }
        ShownWindow* shown = windowFor(d);
        // windowFor has already reported the failure. The draw is skipped, but run() still passes
        // the turn on.
        if (shown == nullptr) return;
        ReplayWindow& w = *shown->window;
        w.makeCurrent();
        const bool drawsFrame = call.function == Function::DrawPts;
        // Ports that draw the same frame number share one frame: after port 0 and port 1 have
        // drawn frame 7, a draw of frame 8 finishes 7 and clears the window. KX_Draw never starts
        // a frame and adds to what is there.
        if (drawsFrame && (!shown->framed || shown->frame != d.frameNo)) {
            finishFrame(*shown, false);
            w.makeCurrent();
            w.beginFrame();
            shown->framed = true;
            shown->frame = d.frameNo;
            shown->port = port;
        }
        const bool onWindow = (d.flags & kxrec::kDrawWindowArea) != 0;
        // A draw recorded on a window is given the replay's own window. Others get no display and
        // no window, and are left with the current context and its viewport.
        callDraw(call, onWindow ? display() : nullptr, onWindow ? w.window() : 0);
        if (drawsFrame) {
            ++s_.draws;
            printStats(index, call, w);
        }
    }

    static void callDraw(const Call& call, Display* display, Window window) {
        const kxrec::DrawTarget& d = call.draw;
        if (call.function == Function::DrawPts)
            KX_Draw_PTS(call.ints[0], display, window, d.a, d.frameNo);
        else
            KX_Draw(call.ints[0], display, window, static_cast<int>(d.a));
    }

    // Asks for the figures in the same turn as the draw, before another recorded call can change
    // them. Quiet mode leaves out the query as well as the line.
    void printStats(size_t index, const Call& call, const ReplayWindow& w) {
        if (s_.options.quiet) return;
        KX_FRAME_STATS st{};
        // The size is filled in before the call, which hands the struct over together with its
        // length.
        st.size = sizeof st;
        KX_Ioctl(call.ints[0], KX_IOCTL_GET_FRAME_STATS, &st, sizeof st);
        const kxrec::DrawTarget& d = call.draw;
        s_.say("draw %zu thread %u port %d frame %u pts %u area %dx%d %s (recorded in %s): held %u drawn %u "
               "too old %u goods %u cells %u lines %u glyphs %u fonts %u rasterised %u %.3f ms\n",
               index, static_cast<unsigned>(call.thread), call.ints[0], d.frameNo, d.a, d.width,
               d.height, contextKindName(w.kind()), backendName(d.backend), st.objectsHeld,
               st.objectsDrawn, st.objectsTooOld, st.goodsDrawn, st.motionCellsDrawn, st.lines,
               st.glyphs, st.fontsBuilt, st.glyphsRasterised, st.drawNanoseconds / 1e6);
    }

    Display* display() {
        // Opened at the thread's first need, on the display named by the environment. Each thread
        // has a connection of its own; after a failure the next call tries again.
        if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
        return display_;
    }

    // The replay's window for the recorded one (one for all of a thread's viewport draws), made
    // again when the recorded area changes size.
    ShownWindow* windowFor(const kxrec::DrawTarget& d) {
        // All draws without the window area share key 0, including those recorded with a
        // framebuffer bound.
        const uint64_t key = (d.flags & kxrec::kDrawWindowArea) != 0 ? d.window : 0;
        ShownWindow& shown = windows_[key];
        if (shown.window && shown.window->width() == d.width && shown.window->height() == d.height)
            return &shown;
        // The old frame is presented, and saved if asked for, before the assignment below destroys
        // its window.
        finishFrame(shown, false);
        shown = ShownWindow{};
        if (display() == nullptr) {
            fail("kxreplay: cannot open the X display\n");
            return nullptr;
        }
        // The option overrides the recorded kind, while the version asked for is still the
        // recorded one.
        const ContextKind kind = s_.options.context ? *s_.options.context : recordedKind(d);
        shown.window =
            std::make_unique<ReplayWindow>(display_, d.width, d.height, kind, d.major, d.minor);
        if (!shown.window->ok()) {
            fail("kxreplay: %s\n", shown.window->error().c_str());
            // The entry goes so that a later draw tries again from the start; shown refers to
            // nothing after this, and the error text was used before.
            windows_.erase(key);
            return nullptr;
        }
        if (shown.window->kind() != kind)
            s_.say("kxreplay: no %s context here; replaying into a compatibility context\n",
                   contextKindName(kind));
        return &shown;
    }

    // The picture of a window's frame, when it is one asked for, and then the next frame.
    void finishFrame(ShownWindow& shown, bool last) {
        if (!shown.window || !shown.framed) return;
        const ReplayOptions& o = s_.options;
        // Without a list of frames only the last one of each window is saved, when run() passes
        // true for last. With a list, last plays no part and the frame's number decides.
        const bool wanted = !o.pngDir.empty() &&
                            (o.pngFrames.empty() ? last : o.pngFrames.count(shown.frame) > 0);
        // The thread may have drawn into another window since, and both reading and presenting are
        // meant for this one.
        shown.window->makeCurrent();
        if (wanted) {
            char name[64];
            // Frame 42 whose first port was 1 becomes /frame-000042-port-1.png.
            std::snprintf(name, sizeof name, "/frame-%06u-port-%d.png", shown.frame, shown.port);
            std::string error;
            if (kxpng::writePng(o.pngDir + name, shown.window->readPixels(), &error))
                ++s_.pictures;
            else
                fail("kxreplay: %s\n", error.c_str());
        }
        shown.window->present();
        // A second call now does nothing, and the next KX_Draw_PTS begins a new frame even with
        // the same number.
        shown.framed = false;
    }

    // Marks the whole result as failed but does not stop the replay.
    template <class... Args>
    void fail(const char* format, Args... args) {
        s_.ok = false;
        s_.say(format, args...);
    }

    Shared& s_;
    Display* display_ = nullptr;
    std::map<uint64_t, ShownWindow> windows_;
};

}  // namespace

ReplayResult replayRecording(const kxrec::Recording& recording, const ReplayOptions& options,
                             std::FILE* out) {
    Shared shared(recording, options, out);
    // The indexes are added in rising order, which the turns need: a thread with an earlier index
    // behind a later one would wait for ever.
    std::map<uint16_t, std::vector<size_t>> byThread;
    for (size_t i = 0; i < recording.calls.size(); ++i)
        byThread[recording.calls[i].thread].push_back(i);
    std::vector<std::unique_ptr<ThreadReplay>> replays;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < byThread.size(); ++i)
        replays.push_back(std::make_unique<ThreadReplay>(shared));
    size_t n = 0;
    for (const auto& entry : byThread) {
        ThreadReplay* replay = replays[n++].get();
        // The threads keep pointers into the map and the vector, so neither may change or go away
        // until they are joined.
        const std::vector<size_t>* calls = &entry.second;
        threads.emplace_back([replay, calls] { replay->run(*calls); });
    }
    // The totals below are final only after this. A recording without calls starts no threads and
    // gives zeros with ok true.
    for (std::thread& t : threads) t.join();
    replays.clear();
    ReplayResult result;
    result.calls = shared.calls;
    result.draws = shared.draws;
    result.pictures = shared.pictures;
    result.ok = shared.ok;
    return result;
}

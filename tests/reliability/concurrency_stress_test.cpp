/*
 * Runs nine threads against the library: one feeding and one drawing for each of three steady
 * ports, one changing settings, one opening and closing churn ports, and one drawing a doomed port
 * that is closed in mid-draw. The atomic stop ends their loops. The test then joins all but the
 * steady drawing threads, restores the settings and only then raises lastInputsDone, which lets
 * those threads make one last counted draw. Line counts are compared for that last draw alone,
 * since during the run the picture keeps changing.
 */
#include "drawer/linux_drawer.h"
#include "host_input.h"
#include "port_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Several ports fed, drawn, set and closed from many threads at once for a bounded time; then
// each port draws exactly what its last input says. The sanitizer passes watch the whole run.
namespace {

using namespace std::chrono_literals;

// The groups of ports do not overlap: 71 to 73, 79, and 80 to 89. churn() can demand -1 after its
// own close only because no other thread touches its ports.
constexpr int kSteadyPorts[] = {71, 72, 73};
constexpr int kDoomedPort = 79;
constexpr int kChurnPorts = 10;
constexpr int kFirstChurnPort = 80;
constexpr auto kStressTime = 1500ms;
constexpr auto kGateTimeout = 20s;
constexpr uint32_t kFinalJump = 100000;  // beyond every ageing limit
constexpr uint32_t kFinalPts = 30000;
const uint8_t kClasses[] = {INTL_CLASS_FACE, INTL_CLASS_TRAFFIC, INTL_CLASS_BODY};

// The counts differ per port, so input that ended up on the wrong port would show: objects 2, 3, 4
// and cells 1, 2, 3 for the indexes 0, 1, 2.
size_t finalObjects(size_t port) { return port + 2; }
size_t finalCells(size_t port) { return port + 1; }

HostObjects objectsOf(size_t count, uint32_t frameNo, uint32_t pts) {
    HostObjects objects;
    for (size_t i = 0; i < count; ++i)
        objects.add(kClasses[i % 3], static_cast<int32_t>(i), frameNo, pts);
    return objects;
}

HostGrids gridOf(size_t marked, uint32_t frameNo, uint32_t pts) {
    std::vector<uint8_t> cells(16, 0);
    // Indexes 0, 3, 6, 9, 12 and 15 share no edge in a 4 by 4 grid, so each marked cell keeps four
    // lines of its own. marked may be at most 6: a seventh would write index 18, past the 16
    // cells.
    for (size_t i = 0; i < marked; ++i) cells[i * 3] = 1;
    HostGrids grid;
    grid.add(frameNo, pts, 4, 4, std::move(cells));
    return grid;
}

// Rendezvous of the thread that closes the doomed port with the draw running on it: the draw
// stops inside the drawer's set-up until the port has been closed.
struct DoomedDraw {
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool closed = false;
    bool timedOut = false;
    std::atomic<bool> destroyed{false};
    std::thread::id destroyedOn;

    template <typename Flag>
    void waitFor(Flag flag) {
        std::unique_lock<std::mutex> lock(mutex);
        // The limit turns a partner that never arrives into a recorded timeout instead of a hang.
        if (!changed.wait_for(lock, kGateTimeout, flag)) timedOut = true;
    }
    void set(bool DoomedDraw::*flag) {
        std::lock_guard<std::mutex> lock(mutex);
        this->*flag = true;
        changed.notify_all();
    }
};

class GatedDrawer : public CLinuxDrawer {
public:
    explicit GatedDrawer(DoomedDraw& doomed) : doomed_(doomed) {}
    ~GatedDrawer() override {
        // The thread id is written before the atomic flag, so a thread that sees destroyed set can
        // also read the id.
        doomed_.destroyedOn = std::this_thread::get_id();
        doomed_.destroyed = true;
    }
    void SetupDrawer(void* display, void* window) override {
        // Only the first draw stops here; later ones go straight to the real set-up. A plain bool
        // is enough because a single thread draws this port.
        if (!gated_) {
            gated_ = true;
            doomed_.set(&DoomedDraw::inside);
            doomed_.waitFor([this] { return doomed_.closed; });
        }
        CLinuxDrawer::SetupDrawer(display, window);
    }

private:
    DoomedDraw& doomed_;
    bool gated_ = false;
};

struct SteadyPort {
    int port;
    std::atomic<uint32_t> latestFrame{1};
    // Not atomic: feed() writes it, and draw() reads it only after lastInputsDone, which the test
    // sets once the feeding threads are joined.
    uint32_t finalFrame = 0;
    std::atomic<int> failedDraws{0};
    std::atomic<int> draws{0};
    DrawnLines finalLines;
    std::string windowError;
};

class ConcurrencyStress : public ::testing::Test {
protected:
    void feed(SteadyPort& steady, size_t index) {
        uint32_t frame = 1;
        for (; !stop; ++frame) {
            // draw() applies the same mask, so both sides derive the same time from a frame
            // number: frame 65537 gives 1.
            const uint32_t pts = frame & 0xFFFF;
            objectsOf(1 + frame % 5, frame, pts).input(steady.port, static_cast<int>(frame));
            if (frame % 4 == 0) {
                HostObjects goods;
                goods.add(INTL_CLASS_GOODS, 1, frame, pts).add(INTL_CLASS_FACE, 9, frame, pts);
                goods.input(steady.port, static_cast<int>(frame));
            }
            gridOf(frame % 6, frame, pts).input(steady.port, static_cast<int>(frame));
            // Published after all input of the frame, so the drawing thread asks for a frame that
            // has already been fed.
            steady.latestFrame = frame;
        }
        // The last input jumps past every limit, so nothing older survives it.
        steady.finalFrame = frame + kFinalJump;
        objectsOf(finalObjects(index), steady.finalFrame, kFinalPts)
            .input(steady.port, static_cast<int>(steady.finalFrame));
        gridOf(finalCells(index), steady.finalFrame, kFinalPts)
            .input(steady.port, static_cast<int>(steady.finalFrame));
    }

    void draw(SteadyPort& steady) {
        GlWindow gl(200, 150);
        if (!gl.ok()) {
            steady.windowError = gl.error();
            return;
        }
        while (!stop) {
            const uint32_t frame = steady.latestFrame;
            if (KX_Draw_PTS(steady.port, gl.display(), gl.handle(), frame & 0xFFFF, frame) != 0)
                ++steady.failedDraws;
            ++steady.draws;
        }
        std::unique_lock<std::mutex> lock(finalMutex);
        finalReady.wait(lock, [this] { return lastInputsDone; });
        lock.unlock();
        steady.finalLines = drawAndCount(gl, steady.port, kFinalPts, steady.finalFrame);
    }

    void changeSettings() {
        // The tables differ in length and the motion index is shifted by two, so the mix keeps
        // changing: round 0 sets objects to 1 and motion to 2, round 1 sets objects to 0 and
        // motion to 1.
        const int enables[] = {1, 0, 2, 1, 1};
        const int lineTypes[] = {0, 1, 2, 7};
        for (unsigned round = 0; !stop; ++round) {
            for (SteadyPort& steady : steady_) {
                KX_SetEnable(steady.port, KX_DATATYPE_INTL, enables[round % 5]);
                KX_SetEnable(steady.port, KX_DATATYPE_MOTION, enables[(round + 2) % 5]);
                KX_SetEnableEx(steady.port, KX_DATATYPE_INTL, kClasses[round % 3], round & 1);
                KX_SetShapeLineType(steady.port, KX_DATATYPE_INTL, lineTypes[round % 4]);
                KX_SetShapeLineType(steady.port, KX_DATATYPE_MOTION, lineTypes[(round + 1) % 4]);
                KX_SetShapeLineWidth(steady.port, KX_DATATYPE_INTL, static_cast<int>(round % 9));
                KX_TRACKING tracking = {sizeof tracking, (round & 2) ? KX_TRACK_INTERPOLATE : 0u,
                                        round % 300};
                KX_Ioctl(steady.port, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking);
                // Rectangles, text sizes and hit tests while the port draws.
                KX_VIDEO_RECT rect = {sizeof rect, round & 3, static_cast<int32_t>(round % 40),
                                      7, static_cast<int32_t>(round % 3) * 150, 120};
                KX_Ioctl(steady.port, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect);
                KX_LABEL_STYLE style = {sizeof style, round & 0x7F, 100, {},
                                        static_cast<uint16_t>(round % 500), 9};
                KX_Ioctl(steady.port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
                KX_HIT_TEST hit = {};
                hit.size = sizeof hit;
                hit.x = static_cast<int32_t>(round % 300);
                hit.y = 60;
                KX_Ioctl(steady.port, KX_IOCTL_HIT_TEST, &hit, sizeof hit);
            }
        }
    }

    // Opens, feeds and closes further ports, and closes the doomed port while it is drawn.
    void churn() {
        doomed.waitFor([this] { return doomed.inside; });
        // The close has to return while the draw is still held in SetupDrawer. If it waited for
        // that draw, closed would not be set and the gate would time out.
        KX_Close(kDoomedPort);
        doomed.set(&DoomedDraw::closed);
        for (unsigned round = 0; !stop; ++round) {
            const int port = kFirstChurnPort + static_cast<int>(round % kChurnPorts);
            if (KX_Open(port) != 1) ++churnFaults;
            KX_SetEnable(port, KX_DATATYPE_INTL, 1);
            objectsOf(3, round, round).input(port, static_cast<int>(round));
            gridOf(2, round, round).input(port, static_cast<int>(round));
            KX_Close(port);
            if (KX_SetEnable(port, KX_DATATYPE_INTL, 1) != -1 ||
                objectsOf(1, round, round).input(port, 0) != -1)
                ++churnFaults;
        }
    }

    // Draws the doomed port until it is gone: every draw up to the one that outlived the close
    // returns 0, every later call -1.
    void drawDoomed() {
        doomedDrawThread = std::this_thread::get_id();
        GlWindow gl(200, 150);
        if (!gl.ok()) {
            doomedWindowError = gl.error();
            doomed.set(&DoomedDraw::inside);  // let the closing thread go on
            return;
        }
        bool gone = false;
        while (!stop) {
            const int result = KX_Draw_PTS(kDoomedPort, gl.display(), gl.handle(), 5, 5);
            // The first return after the unit's end belongs to the draw that was running at the
            // close. Its result is kept for the test to check, and -1 is demanded from the next
            // call on.
            if (!gone && doomed.destroyed) {
                gone = true;
                drawOutlivingClose = result;
                continue;
            }
            if (result != (gone ? -1 : 0)) ++doomedFaults;
            if (gone && objectsOf(1, 5, 5).input(kDoomedPort, 5) != -1) ++doomedFaults;
        }
    }

    // Sized once at construction: the atomics make an element neither copyable nor movable, and
    // the threads hold references to it.
    std::vector<SteadyPort> steady_ = std::vector<SteadyPort>(3);
    std::atomic<bool> stop{false};
    std::mutex finalMutex;
    std::condition_variable finalReady;
    bool lastInputsDone = false;
    DoomedDraw doomed;
    std::string doomedWindowError;
    std::thread::id doomedDrawThread;
    // Neither 0 nor -1, so the final check for 0 fails if no draw outlived the close.
    int drawOutlivingClose = 99;
    std::atomic<int> doomedFaults{0};
    std::atomic<int> churnFaults{0};
};

TEST_F(ConcurrencyStress, PortsFedDrawnSetAndClosedFromManyThreads) {
    for (size_t i = 0; i < steady_.size(); ++i) {
        steady_[i].port = kSteadyPorts[i];
        ASSERT_EQ(KX_Open(steady_[i].port), 1);
    }
    ASSERT_EQ(KX_Open(kDoomedPort), 1);
    drawFullBoxes(kDoomedPort);
    objectsOf(2, 5, 5).input(kDoomedPort, 5);
    gridOf(3, 5, 5).input(kDoomedPort, 5);
    // Done before the threads start, so the first draw meets the gate. swapDrawer hands back the
    // old drawer, which is destroyed here; the new one goes with the unit.
    withUnit(kDoomedPort, [&](CKXDataUnit& unit) {
        DestroyDrawer(unit.swapDrawer(new GatedDrawer(doomed)));
    });

    std::vector<std::thread> inputs, draws, others;
    for (size_t i = 0; i < steady_.size(); ++i) {
        inputs.emplace_back([this, i] { feed(steady_[i], i); });
        draws.emplace_back([this, i] { draw(steady_[i]); });
    }
    others.emplace_back([this] { changeSettings(); });
    others.emplace_back([this] { churn(); });
    others.emplace_back([this] { drawDoomed(); });

    std::this_thread::sleep_for(kStressTime);
    stop = true;
    // The settings thread must end before full boxes are restored, or it could overwrite them.
    // Nothing may return early between the first start and the last join, as destroying a joinable
    // std::thread terminates the program.
    for (auto& thread : inputs) thread.join();
    for (auto& thread : others) thread.join();
    for (SteadyPort& steady : steady_) {
        drawFullBoxes(steady.port);
        KX_VIDEO_RECT wholeWindow = {sizeof wholeWindow, 0, 0, 0, 0, 0};
        KX_Ioctl(steady.port, KX_IOCTL_SET_VIDEO_RECT, &wholeWindow, sizeof wholeWindow);
    }
    {
        // Set under the mutex so that a drawing thread between its check and its sleep cannot miss
        // the notification.
        std::lock_guard<std::mutex> lock(finalMutex);
        lastInputsDone = true;
    }
    finalReady.notify_all();
    for (auto& thread : draws) thread.join();

    ASSERT_EQ(doomedWindowError, "");
    EXPECT_FALSE(doomed.timedOut) << "the doomed port's draw and close never met";
    EXPECT_TRUE(doomed.destroyed);
    EXPECT_EQ(drawOutlivingClose, 0) << "the draw running at the close must complete normally";
    EXPECT_EQ(doomed.destroyedOn, doomedDrawThread) << "the last running call destroys the unit";
    EXPECT_EQ(doomedFaults, 0);
    EXPECT_EQ(churnFaults, 0);
    for (size_t i = 0; i < steady_.size(); ++i) {
        const SteadyPort& steady = steady_[i];
        SCOPED_TRACE(steady.port);
        ASSERT_EQ(steady.windowError, "");
        EXPECT_GT(steady.draws, 0);
        EXPECT_EQ(steady.failedDraws, 0);
        // Four lines per box and per cell: the last port has 4 objects and 3 cells, so 16 and 12.
        EXPECT_EQ(steady.finalLines.object, static_cast<int>(4 * finalObjects(i)));
        EXPECT_EQ(steady.finalLines.motion, static_cast<int>(4 * finalCells(i)));
        EXPECT_EQ(steady.finalLines.other, 0);
        KX_Close(steady.port);
    }
}

}  // namespace

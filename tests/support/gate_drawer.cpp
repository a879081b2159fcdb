/*
 * Blocks the drawing thread in its first call of the chosen kind, before that call is passed on to
 * the recording drawer. One mutex guards the three flags, and one condition variable serves both
 * directions: held_ wakes the test and open_ wakes the drawing thread.
 */
#include "support/gate_drawer.h"

bool GateDrawer::waitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kTimeout, [this] { return held_; });
}

void GateDrawer::open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

bool GateDrawer::timedOut() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return timedOut_;
}

void GateDrawer::holdAt(DrawCall::Kind kind) {
    // holdAt_ is const, so it can be compared without the lock, and calls of other kinds never
    // wait.
    if (kind != holdAt_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (held_) return;
    held_ = true;
    changed_.notify_all();
    // If open() came first, the predicate is already true and the thread goes straight on.
    if (!changed_.wait_for(lock, kTimeout, [this] { return open_; })) timedOut_ = true;
}

void GateDrawer::SetupDrawer(void* display, void* window) {
    holdAt(DrawCall::Setup);
    RecordingDrawer::SetupDrawer(display, window);
}

void GateDrawer::CleanDrawer() {
    holdAt(DrawCall::Clean);
    RecordingDrawer::CleanDrawer();
}

__KX_COLOR GateDrawer::MakeColor(int32_t red, int32_t green, int32_t blue) {
    holdAt(DrawCall::MakeColor);
    return RecordingDrawer::MakeColor(red, green, blue);
}

void GateDrawer::DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border, int32_t borderWidth) {
    holdAt(DrawCall::RectangleEx);
    RecordingDrawer::DrawRectangleEx(rect, border, borderWidth);
}

void GateDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                            __KX_COLOR color, int32_t fontSize) {
    holdAt(DrawCall::String);
    RecordingDrawer::DrawString(text, points, count, color, fontSize);
}

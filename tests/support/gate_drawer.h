#pragma once

#include "support/recording_drawer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// A recording drawer that holds the drawing thread at its first call of one kind until the test
// opens the gate, so that the test can act while a draw is under way. The hold ends after a
// timeout as well: a test of a regression then fails instead of hanging.
class GateDrawer : public RecordingDrawer {
public:
    static constexpr std::chrono::seconds kTimeout{10};

    explicit GateDrawer(DrawCall::Kind holdAt, int width = 1024, int height = 768)
        : RecordingDrawer(width, height), holdAt_(holdAt) {}

    // Waits until the drawing thread is held; false when it did not come within the timeout.
    bool waitUntilHeld();
    void open();
    // Whether the drawing thread went on because the gate stayed shut until the timeout.
    bool timedOut();

    void SetupDrawer(void* display, void* window) override;
    void CleanDrawer() override;
    __KX_COLOR MakeColor(int32_t red, int32_t green, int32_t blue) override;
    void DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border, int32_t borderWidth) override;
    void DrawString(const char* text, const __KXPOINT* points, int32_t count, __KX_COLOR color,
                    int32_t fontSize) override;

private:
    void holdAt(DrawCall::Kind kind);

    const DrawCall::Kind holdAt_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;  // the drawing thread has come to the gate (it stops there once)
    bool open_ = false;
    bool timedOut_ = false;
};

#pragma once

#include "heavy_scene.h"

class GlWindow;

// A port opened through the exported functions, with objects and motion drawn, holding one heavy
// scene; closed again at the end.
class OverlayPort {
public:
    OverlayPort(int port, const HeavyScene& scene);
    ~OverlayPort();
    OverlayPort(const OverlayPort&) = delete;
    OverlayPort& operator=(const OverlayPort&) = delete;

    bool ok() const { return open_; }
    int port() const { return port_; }
    uint32_t frameNo() const { return frameNo_; }
    uint32_t pts() const { return pts_; }
    // One KX_Draw_PTS of the scene's frame into the window's context, which must be current.
    void draw(const GlWindow& window) const;
    // The same into any window's context, which must be current.
    void draw(void* display, unsigned long window) const;
    // The frame of another report into the window's context (ChangingLabels).
    void drawFrame(const GlWindow& window, uint32_t pts, uint32_t frameNo) const;

private:
    int port_;
    uint32_t frameNo_;
    uint32_t pts_;
    bool open_;
};

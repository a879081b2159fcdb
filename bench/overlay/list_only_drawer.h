#pragma once

#include "drawlist/draw_list.h"
#include "drawer/linux_drawer.h"

class CKXDataUnit;
class GlWindow;
class IBaseDrawer;
class OverlayPort;

// The OpenGL drawer with its submission left out: a frame is recorded into the draw list and
// kept there until the next SetupDrawer clears it. Timing a port's draw through it times the
// recording alone.
class ListOnlyDrawer : public CLinuxDrawer {
public:
    void CleanDrawer() override;
};

// Swaps a list-only drawer into the port for the object's lifetime.
class ListOnlyPort {
public:
    explicit ListOnlyPort(const OverlayPort& port);
    ~ListOnlyPort();
    ListOnlyPort(const ListOnlyPort&) = delete;
    ListOnlyPort& operator=(const ListOnlyPort&) = delete;

    bool ok() const { return unit_ != nullptr; }
    // One draw of the port; its list stays in drawer().recorded() until the next.
    void draw(const GlWindow& window) const;
    const ListOnlyDrawer& drawer() const { return drawer_; }

private:
    const OverlayPort& port_;
    ListOnlyDrawer drawer_;
    CKXDataUnit* unit_ = nullptr;
    IBaseDrawer* original_ = nullptr;
};

// The draw list of one frame of the port, as its drawer hands it to the backend.
CKXDrawList recordDrawList(const OverlayPort& port, const GlWindow& window);

#pragma once

#include "drawer/linux_drawer.h"
#include "support/gl_window.h"
#include "support/recording_drawer.h"

#include <vector>

// The real OpenGL drawer, with what each box and text call sent to OpenGL kept apart: every such
// call runs in feedback mode and is stored with its arguments and its lines and polygons.
class CapturingGlDrawer : public CLinuxDrawer {
public:
    struct Captured {
        DrawCall call;
        std::vector<FeedbackLine> lines;
        std::vector<FeedbackPolygon> polygons;
    };

    void DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border, int32_t borderWidth) override;
    void DrawString(const char* text, const __KXPOINT* points, int32_t count, __KX_COLOR color,
                    int32_t fontSize) override;

    std::vector<Captured> captured;

private:
    template <typename Draw>
    void capture(const DrawCall& call, Draw&& draw);

    FeedbackCapture feedback_;
};

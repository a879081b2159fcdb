#pragma once

#include "drawer/base_drawer.h"

#include <string>
#include <vector>

// A drawer that draws nothing and records every call with its arguments, so renderer and
// selection tests can check geometry as plain tables.
struct DrawCall {
    enum Kind {
        Setup, Clean, WindowRect, CreatePen, DestroyPen, SetPen, Line, PolyLine, Arrow, HalfLine,
        Direction, RegionDirection, Rectangle, RectangleEx, String, MakeColor
    };
    DrawCall(Kind k) : kind(k) {}  // NOLINT: implicit on purpose, {Kind} reads well
    Kind kind;
    __KX_RECT rect{};
    int border = 0;       // RectangleEx border type, Rectangle shape
    int width = 0;        // RectangleEx border width, CreatePen width
    std::string text;     // String
    std::vector<__KXPOINT> points;
    __KX_COLOR color{};   // String, CreatePen, MakeColor result, SetPen's pen colour
    int fontSize = 0;
    bool nullPen = false; // SetPen / DestroyPen with null
};

class RecordingDrawer : public IBaseDrawer {
public:
    RecordingDrawer(int width = 1024, int height = 768) : width_(width), height_(height) {}
    ~RecordingDrawer() override;

    void SetupDrawer(void* display, void* window) override;
    void CleanDrawer() override;
    void GetDrawClientRect(void* window, __KX_RECT* rect) override;
    void GetDrawWindowRect(void* window, __KX_RECT* rect) override;
    __KX_PEN* CreateDrawPen(int32_t style, int32_t width, __KX_COLOR color) override;
    void DestroyDrawPen(__KX_PEN* pen) override;
    __KX_PEN* SetDrawPen(__KX_PEN* pen) override;
    void DrawLine(__KXPOINT start, __KXPOINT end) override;
    void DrawPolyLine(const __KXPOINT* points, int32_t count) override;
    void DrawArrow(__KXPOINT tail, __KXPOINT head, int32_t headLength) override;
    void DrawHalfLine(__KXPOINT start, __KXPOINT end) override;
    void DrawDirection(__KXPOINT start, __KXPOINT end, int32_t arrowMode,
                       int32_t halfLength) override;
    void DrawRegionDirection(const __KXPOINT* points, int32_t count, int32_t arrowMode,
                             int32_t halfLength) override;
    void DrawRectangle(__KX_RECT rect, int32_t shape) override;
    void DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border, int32_t borderWidth) override;
    void DrawString(const char* text, const __KXPOINT* points, int32_t count, __KX_COLOR color,
                    int32_t fontSize) override;
    __KX_COLOR MakeColor(int32_t red, int32_t green, int32_t blue) override;

    // Calls of one kind, in order.
    std::vector<DrawCall> of(DrawCall::Kind kind) const;
    // Calls that put something on screen (lines, rectangles, strings, arrows...).
    std::vector<DrawCall> drawing() const;
    void clear() { calls.clear(); }

    std::vector<DrawCall> calls;
    int pensAlive = 0;
    void* lastWindow = nullptr;
    void* lastDisplay = nullptr;

private:
    int width_;
    int height_;
};

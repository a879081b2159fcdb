#pragma once

#include "drawer/draw_settings.h"
#include "drawlist/draw_types.h"

class CKXDrawList;

// Everything the library draws goes through this table; the slot order is part of the design.
class IBaseDrawer {
public:
    virtual ~IBaseDrawer() {}
    virtual void SetupDrawer(void* display, void* window) = 0;
    virtual void CleanDrawer() = 0;
    virtual void GetDrawClientRect(void* window, __KX_RECT* rect) = 0;
    virtual void GetDrawWindowRect(void* window, __KX_RECT* rect) = 0;
    virtual __KX_PEN* CreateDrawPen(int32_t style, int32_t width, __KX_COLOR color) = 0;
    virtual void DestroyDrawPen(__KX_PEN* pen) = 0;
    virtual __KX_PEN* SetDrawPen(__KX_PEN* pen) = 0;
    virtual void DrawLine(__KXPOINT start, __KXPOINT end) = 0;
    virtual void DrawPolyLine(const __KXPOINT* points, int32_t count) = 0;
    virtual void DrawArrow(__KXPOINT tail, __KXPOINT head, int32_t headLength) = 0;
    virtual void DrawHalfLine(__KXPOINT start, __KXPOINT end) = 0;
    virtual void DrawDirection(__KXPOINT start, __KXPOINT end, int32_t arrowMode,
                               int32_t halfLength) = 0;
    virtual void DrawRegionDirection(const __KXPOINT* points, int32_t count, int32_t arrowMode,
                                     int32_t halfLength) = 0;
    virtual void DrawRectangle(__KX_RECT rect, int32_t shape) = 0;
    virtual void DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border, int32_t borderWidth) = 0;
    virtual void DrawString(const char* text, const __KXPOINT* points, int32_t count,
                            __KX_COLOR color, int32_t fontSize) = 0;
    virtual void DrawMultiLineString(const char* /*text*/, __KXPOINT /*position*/,
                                     __KX_COLOR /*color*/, int32_t /*fontSize*/) {}
    virtual __KX_COLOR MakeColor(int32_t red, int32_t green, int32_t blue) = 0;
    virtual void SetDrawSurfaceParam(int32_t, int32_t, int32_t, int32_t) {}
    // Added after the original slots; a drawer without them draws text as ever, measures nothing
    // (callers fall back to the text's outline) and counts nothing.
    virtual void SetTextStyle(const TextStyle& /*style*/) {}
    virtual bool MeasureString(const char* /*text*/, int32_t /*fontSize*/,
                               TextExtent* /*extent*/) {
        return false;
    }
    virtual DrawCounts FrameCounts() const { return {}; }
    // The video rectangle of the frames from the next SetupDrawer on: the drawer then sizes
    // everything by the rectangle (GetDrawWindowRect gives its size) and moves it there. A drawer
    // without it draws over the whole area.
    virtual void SetVideoRect(const VideoRect& /*rect*/) {}
    // Where labels may go: the drawing area in the frame's own coordinates, or the rectangle when
    // it clips. False when the frame's window is all there is.
    virtual bool GetDrawBounds(__KX_RECT* /*bounds*/) const { return false; }
    // The text size of the frames from the next SetupDrawer on, and the pixel size a font size
    // then gets (0 from a drawer that does not say).
    virtual void SetTextSizing(const TextSizing& /*sizing*/) {}
    virtual int64_t TextPixelSize(int32_t /*fontSize*/) const { return 0; }
    // A frame recorded for a host that draws it itself: sized as a window of width x height, with
    // no OpenGL context and no GL call. CleanDrawer then submits nothing; RecordedList gives the
    // frame's list from its last drawing operation until CleanDrawer. False from a drawer that
    // cannot record.
    virtual bool SetupRecording(int32_t /*width*/, int32_t /*height*/) { return false; }
    virtual const CKXDrawList* RecordedList() const { return nullptr; }
    // Blended shapes, in window coordinates as the lines, drawn over what lies below them as
    // plates are; a drawer without them draws neither. A line of the ink's width, colour and
    // opacities, whatever the pen:
    virtual void DrawBlendedLine(__KXPOINT /*start*/, __KXPOINT /*end*/, const LineInk& /*ink*/) {}
    // Triangles filled in one colour at `alpha`, every three points one triangle (a remainder
    // of one or two points is not drawn).
    virtual void FillTriangles(const __KXPOINT* /*points*/, int32_t /*count*/,
                               __KX_COLOR /*color*/, float /*alpha*/) {}
    // The blended lines from each of `count` points to the next, point i at opacity alphas[i],
    // in one colour and width: what DrawBlendedLine draws segment by segment, in one call.
    virtual void DrawBlendedPolyLine(const __KXPOINT* points, const float* alphas, int32_t count,
                                     __KX_COLOR color, float width) {
        if (points == nullptr || alphas == nullptr) return;
        for (int32_t i = 0; i + 1 < count; ++i)
            DrawBlendedLine(points[i], points[i + 1], {color, width, alphas[i], alphas[i + 1]});
    }
};

// Every type makes the OpenGL drawer. Null when it cannot be allocated.
IBaseDrawer* CreateDrawer(int32_t type);
// Null is ignored.
void DestroyDrawer(IBaseDrawer* drawer);

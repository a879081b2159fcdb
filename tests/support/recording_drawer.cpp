/*
 * Stands in for a real drawer by appending a DrawCall to one list, calls, in the order the methods
 * are invoked. Pens are real heap objects counted in pensAlive, so a test can check that creation
 * and destruction balance. Tests read the list directly or through the filters at the end, which
 * return copies and leave the recording as it was. DrawCall has few fields, so several methods
 * store their own arguments in border and width.
 */
#include "recording_drawer.h"

RecordingDrawer::~RecordingDrawer() = default;

void RecordingDrawer::SetupDrawer(void* display, void* window) {
    lastDisplay = display;
    lastWindow = window;
    calls.push_back({DrawCall::Setup});
}

void RecordingDrawer::CleanDrawer() { calls.push_back({DrawCall::Clean}); }

// Leaves the caller's rectangle untouched and records nothing, unlike GetDrawWindowRect.
void RecordingDrawer::GetDrawClientRect(void*, __KX_RECT*) {}

// Answers with the size given to the constructor, whatever the window. The second value is the
// height and the fourth is 0, so the vertical extent runs from the height down to 0.
void RecordingDrawer::GetDrawWindowRect(void*, __KX_RECT* rect) {
    *rect = {0.0f, static_cast<float>(height_), static_cast<float>(width_), 0.0f};
    calls.push_back({DrawCall::WindowRect});
}

// The caller owns the returned pen and gives it back through DestroyDrawPen, which deletes it and
// lowers pensAlive. The style is not recorded.
__KX_PEN* RecordingDrawer::CreateDrawPen(int32_t, int32_t width, __KX_COLOR color) {
    DrawCall call{DrawCall::CreatePen};
    call.width = width;
    call.color = color;
    calls.push_back(call);
    ++pensAlive;
    return new __KX_PEN{width, color};
}

// A null pen is still recorded, with nullPen set, but leaves pensAlive alone because no creation
// matches it.
void RecordingDrawer::DestroyDrawPen(__KX_PEN* pen) {
    DrawCall call{DrawCall::DestroyPen};
    call.nullPen = pen == nullptr;
    calls.push_back(call);
    if (pen != nullptr) --pensAlive;
    delete pen;
}

// No previous pen is reported: the result is null whatever was set before, so a caller that
// restores the returned pen shows up as a second SetPen with nullPen set. The pen's colour is
// copied, so the record outlives the pen.
__KX_PEN* RecordingDrawer::SetDrawPen(__KX_PEN* pen) {
    DrawCall call{DrawCall::SetPen};
    call.nullPen = pen == nullptr;
    if (pen != nullptr) call.color = pen->stColor;
    calls.push_back(call);
    return nullptr;
}

void RecordingDrawer::DrawLine(__KXPOINT start, __KXPOINT end) {
    DrawCall call{DrawCall::Line};
    call.points = {start, end};
    calls.push_back(call);
}

// The points are copied, so the caller's array need not outlive the call. A null array, or a count
// of zero or less, is recorded as a call with no points.
void RecordingDrawer::DrawPolyLine(const __KXPOINT* points, int32_t count) {
    DrawCall call{DrawCall::PolyLine};
    if (points != nullptr)
        for (int32_t i = 0; i < count; ++i) call.points.push_back(points[i]);
    calls.push_back(call);
}

void RecordingDrawer::DrawArrow(__KXPOINT tail, __KXPOINT head, int32_t headLength) {
    DrawCall call{DrawCall::Arrow};
    call.points = {tail, head};
    call.width = headLength;
    calls.push_back(call);
}

void RecordingDrawer::DrawHalfLine(__KXPOINT start, __KXPOINT end) {
    DrawCall call{DrawCall::HalfLine};
    call.points = {start, end};
    calls.push_back(call);
}

// The arrow mode is kept in border and the half length in width, the same places
// DrawRegionDirection uses.
void RecordingDrawer::DrawDirection(__KXPOINT start, __KXPOINT end, int32_t arrowMode,
                                    int32_t halfLength) {
    DrawCall call{DrawCall::Direction};
    call.points = {start, end};
    call.border = arrowMode;
    call.width = halfLength;
    calls.push_back(call);
}

void RecordingDrawer::DrawRegionDirection(const __KXPOINT* points, int32_t count,
                                          int32_t arrowMode, int32_t halfLength) {
    DrawCall call{DrawCall::RegionDirection};
    if (points != nullptr)
        for (int32_t i = 0; i < count; ++i) call.points.push_back(points[i]);
    call.border = arrowMode;
    call.width = halfLength;
    calls.push_back(call);
}

void RecordingDrawer::DrawRectangle(__KX_RECT rect, int32_t shape) {
    DrawCall call{DrawCall::Rectangle};
    call.rect = rect;
    call.border = shape;
    calls.push_back(call);
}

void RecordingDrawer::DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border,
                                      int32_t borderWidth) {
    DrawCall call{DrawCall::RectangleEx};
    call.rect = rect;
    call.border = border;
    call.width = borderWidth;
    calls.push_back(call);
}

void RecordingDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                                 __KX_COLOR color, int32_t fontSize) {
    DrawCall call{DrawCall::String};
    if (text != nullptr) call.text = text;
    if (points != nullptr)
        for (int32_t i = 0; i < count; ++i) call.points.push_back(points[i]);
    call.color = color;
    call.fontSize = fontSize;
    calls.push_back(call);
}

// Channels wrap at 256 before scaling: 255 gives 0.996, 256 gives 0, and a negative value stays
// negative because % keeps its sign. The recorded colour is also the one returned, so it can be
// matched with later pens and strings.
__KX_COLOR RecordingDrawer::MakeColor(int32_t red, int32_t green, int32_t blue) {
    DrawCall call{DrawCall::MakeColor};
    call.color = {(red % 256) / 256.0f, (green % 256) / 256.0f, (blue % 256) / 256.0f};
    calls.push_back(call);
    return call.color;
}

std::vector<DrawCall> RecordingDrawer::of(DrawCall::Kind kind) const {
    std::vector<DrawCall> result;
    for (const auto& call : calls)
        if (call.kind == kind) result.push_back(call);
    return result;
}

// Keeps the kinds listed here in call order and drops setup, cleanup, window queries, pen handling
// and MakeColor. A new drawing kind must be added to the cases, or the default branch will leave
// it out.
std::vector<DrawCall> RecordingDrawer::drawing() const {
    std::vector<DrawCall> result;
    for (const auto& call : calls) {
        switch (call.kind) {
            case DrawCall::Line: case DrawCall::PolyLine: case DrawCall::Arrow:
            case DrawCall::HalfLine: case DrawCall::Direction: case DrawCall::RegionDirection:
            case DrawCall::Rectangle: case DrawCall::RectangleEx: case DrawCall::String:
                result.push_back(call);
                break;
            default:
                break;
        }
    }
    return result;
}

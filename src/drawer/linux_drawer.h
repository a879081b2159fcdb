#pragma once

#include "drawer/base_drawer.h"
#include "gl/draw_backend.h"
#include "drawlist/draw_list.h"
#include "gl/gl_context_kind.h"
#include "text/label_cache.h"
#include "text/label_forms.h"
#include "text/label_replay.h"
#include "text/text_counters.h"
#include "text/text_placement.h"
#include "log/os_log.h"

#include <memory>
#include <vector>

class CKXContextResources;

// Records a frame's lines and glyphs into a draw list and hands it at CleanDrawer to the OpenGL
// backend the current context takes (fixed-function for compatibility contexts, programmable for
// core and OpenGL ES 3). The drawing area is the X window, or the host's viewport when there is no
// window or the host has a framebuffer object bound.
class CLinuxDrawer : public IBaseDrawer {
public:
    CLinuxDrawer();
    ~CLinuxDrawer() override;
    CLinuxDrawer(const CLinuxDrawer&) = delete;
    CLinuxDrawer& operator=(const CLinuxDrawer&) = delete;

    void SetupDrawer(void* display, void* window) override;
    void CleanDrawer() override;
    bool SetupRecording(int32_t width, int32_t height) override;
    const CKXDrawList* RecordedList() const override { return recording_ ? &list_ : nullptr; }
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
    void SetTextStyle(const TextStyle& style) override { textStyle_ = style; }
    bool MeasureString(const char* text, int32_t fontSize, TextExtent* extent) override;
    DrawCounts FrameCounts() const override;
    void SetVideoRect(const VideoRect& rect) override { videoRect_ = rect; }
    bool GetDrawBounds(__KX_RECT* bounds) const override;
    void SetTextSizing(const TextSizing& sizing) override { textSizing_ = sizing; }
    int64_t TextPixelSize(int32_t fontSize) const override {
        return textPixelSize(nWidth, fontSize, textSizing_);
    }
    void DrawBlendedLine(__KXPOINT start, __KXPOINT end, const LineInk& ink) override;
    void FillTriangles(const __KXPOINT* points, int32_t count, __KX_COLOR color,
                       float alpha) override;
    void DrawBlendedPolyLine(const __KXPOINT* points, const float* alphas, int32_t count,
                             __KX_COLOR color, float width) override;

    // Window coordinates (y down) to OpenGL window coordinates (y up).
    void pointConvertor(const __KXPOINT* source, int32_t count, __KXPOINT* destination) const;

    // Submits what the frame has recorded so far into the current context and starts its list
    // again; CleanDrawer ends every frame with it. Tests that look at one call's OpenGL output
    // call it themselves.
    void submitRecorded();
    const DrawArea& drawArea() const { return area_; }
    const CKXDrawList& recorded() const { return list_; }

    WarningGate& warnings() { return warnings_; }

    int32_t nWidth = 0;
    int32_t nHeight = 0;
    __KX_PEN* pCurPen = nullptr;
    __KX_COLOR stTextColor = {0.0f, 0.0f, 0.0f};
    // False until a SetupDrawer found a context and a drawing area, and again after one that
    // found none: such a frame has nothing to draw on.
    bool bSetUp = false;

protected:
    // For drawers built on this one that draw text their own way.
    // The pixel size text of `fontSize` is drawn at; 0 when it is drawn at none.
    int32_t labelPixelSize(int32_t fontSize) const;
    // Places a label along its outline, kept off the window's edges unless the style keeps it at
    // its outline.
    bool placeLabel(const __KXPOINT* points, int32_t count, int32_t lineHeight,
                    TextPlacement* placement) const;
    void warnNoFace(int64_t pixelSize);

private:
    // What SetupDrawer and SetupRecording both start a frame with.
    void beginFrame();
    // The frame's lines and glyphs, counted as a backend is given them.
    void countSubmitted();
    // The frame's glyphs sample atlas pages: from its first text until it is submitted or dropped
    // the atlas keeps every page the frame uses.
    void holdFramePages();
    // holdFramePages taking the text lock itself, only for the frame's first text.
    void holdFramePagesUnlocked();
    // Every backend draws a glyph and its outline from one quad (two channels of a page), but
    // fixed function without texture combiners, which draws them apart.
    bool drawsPairedOutlines() const;
    void releaseFramePages();
    // The form the style asks for, along the side or stacked, in this frame's context.
    LabelForm labelForm(bool stacked) const;
    LabelInk labelInk(__KX_COLOR color, const LabelForm& form) const;
    // The label of the text with `form` laid out now by the font of its size; null, with a
    // warning, when there is no font.
    CachedLabel* layOutLabel(const char* text, int32_t pixelSize, const LabelForm& form);
    CachedLabel* measureLabel(const char* text, int32_t pixelSize);
    void clearRecorded();

    static constexpr size_t kSparePens = 8;
    std::vector<__KX_PEN*> sparePens_;

    // Sizes the frame by the video rectangle and places it there; SetupDrawer's last step.
    void applyVideoRect();
    IDrawBackend* backendFor(GlBackendKind kind);
    std::shared_ptr<CKXContextResources> frameResources() const;
    // A fixed-function host that set no projection sees almost none of the overlay.
    void warnIfNoProjection();

    uint64_t framePages_ = 0;  // the atlas's stamp of this frame; 0 before its first text
    CKXLabelCache labels_;
    CKXDrawList list_;
    DrawArea area_;
    std::unique_ptr<IDrawBackend> fixedFunction_;
    std::unique_ptr<IDrawBackend> programmable_;  // made at the first draw into such a context
    TextStyle textStyle_;
    VideoRect videoRect_;
    TextSizing textSizing_;
    // True while the frame is sized by a video rectangle rather than the whole area.
    bool inVideoRect_ = false;
    // True from SetupRecording to the next SetupDrawer: no context, nothing submitted.
    bool recording_ = false;
    // Lines and glyph quads submitted since SetupDrawer, and the thread's text counts then.
    DrawCounts submitted_;
    TextMakeCounts madeBefore_;
    WarningGate warnings_;
    std::shared_ptr<CKXContextResources> frameContext_;  // from SetupDrawer to CleanDrawer
};

#include "drawer/linux_drawer.h"

#include "gl/context_resources.h"
#include "drawer/pixel_truncation.h"
#include "text/font_sets.h"
#include "text/glyph_atlas.h"
#include "text/text_font_cache.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "gl/x_window_size.h"
#include "log/os_log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr int32_t kPenWidth = 3;
constexpr int32_t kMaxPolyLinePoints = 50;

}  // namespace

// A failed allocation throws here; CreateDrawer turns it into a null drawer.
CLinuxDrawer::CLinuxDrawer() : fixedFunction_(makeFixedFunctionBackend()) {
    sparePens_.reserve(kSparePens);
    pCurPen = new __KX_PEN{kPenWidth, {0.0f, 0.0f, 0.0f}};
    SetDrawPen(nullptr);
    // Also for frames without text: a context's textures of released pages go at its next draw.
    list_.setGlyphPages(&glyphAtlas());
}

CLinuxDrawer::~CLinuxDrawer() {
    releaseFramePages();
    for (__KX_PEN* pen : sparePens_) delete pen;
    delete pCurPen;
    pCurPen = nullptr;
}

namespace {

// A host drawing into a framebuffer object of its own gets the overlay there, over its viewport.
bool hostFramebufferBound(const GlContextTraits& traits) {
    if (!traits.hasFramebuffers()) return false;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return bound != 0;
}

bool viewportSize(int32_t* width, int32_t* height) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    *width = viewport[2];
    *height = viewport[3];
    return *width > 0 && *height > 0;
}

}  // namespace

// The first GL call of a frame comes after the check for a current context: without one, a GL
// call may crash or end the host in the GL loader.
void CLinuxDrawer::SetupDrawer(void* display, void* window) {
    beginFrame();
    // Looked up once a frame: the frame's submits and its end use the same.
    frameContext_ = currentContextResources();
    const std::shared_ptr<CKXContextResources>& context = frameContext_;
    if (!context) {
        OS_Warn(warnings_, WarningKind::NoContext, LogAudience::Established,
                "Info | no OpenGL context is current: nothing drawn.\n");
        return;
    }
    const GlContextTraits& traits = context->traits;
    if (traits.backend == GlBackendKind::None) {
        OS_Warn(warnings_, WarningKind::BackendCannotDraw, LogAudience::Established,
                "Info | OpenGL%s %d.%d: no backend draws into it.\n", traits.es ? " ES" : "",
                traits.major, traits.minor);
        return;
    }
    area_.windowArea = display != nullptr && window != nullptr && !hostFramebufferBound(traits);
    // An unmeasurable area gives 0 x 0 for this frame rather than a stale size.
    const bool measured = area_.windowArea ? queryWindowSize(display, window, &nWidth, &nHeight, warnings_)
                                           : viewportSize(&nWidth, &nHeight);
    area_.width = nWidth;
    area_.height = nHeight;
    bSetUp = measured;
    if (measured) applyVideoRect();
    if (measured && traits.backend == GlBackendKind::FixedFunction && !area_.ownProjection &&
        OS_WarningsWanted())
        warnIfNoProjection();
    // Compatibility contexts only: core profiles and OpenGL ES have no such switch.
    if (traits.backend == GlBackendKind::FixedFunction) glDisable(GL_TEXTURE_RECTANGLE);
}

void CLinuxDrawer::beginFrame() {
    clearRecorded();
    labels_.beginFrame();
    textStyle_ = TextStyle{};
    submitted_ = DrawCounts{};
    madeBefore_ = threadTextMakeCounts();
    bSetUp = false;
    recording_ = false;
    nWidth = 0;
    nHeight = 0;
    inVideoRect_ = false;
    list_.setOrigin(0.0f, 0.0f);
    area_.clip = false;
    area_.ownProjection = false;
}

// As a window of the size: the same sizes, label places and video rectangle. Outlines go with
// their glyphs in pages of two channels, as every backend but the oldest fixed function draws them.
bool CLinuxDrawer::SetupRecording(int32_t width, int32_t height) {
    beginFrame();
    frameContext_.reset();
    recording_ = true;
    area_.windowArea = true;
    area_.width = nWidth = width;
    area_.height = nHeight = height;
    bSetUp = width > 0 && height > 0;
    if (bSetUp) applyVideoRect();
    return bSetUp;
}

// Hosts draw their video through rectangle textures and expect the target back on. A recorded
// frame's list is the host's to convert until here.
void CLinuxDrawer::CleanDrawer() {
    if (recording_) {
        countSubmitted();
        clearRecorded();
        return;
    }
    const std::shared_ptr<CKXContextResources> context = frameResources();
    submitRecorded();
    if (context && context->traits.backend == GlBackendKind::FixedFunction)
        glEnable(GL_TEXTURE_RECTANGLE);
    frameContext_.reset();
}

// Tests size a drawer by hand, without SetupDrawer: then the current context is asked.
std::shared_ptr<CKXContextResources> CLinuxDrawer::frameResources() const {
    return frameContext_ ? frameContext_ : currentContextResources();
}

void CLinuxDrawer::applyVideoRect() {
    const VideoRect& rect = videoRect_;
    area_.ownProjection = (rect.flags & KX_VIDEO_OWN_PROJECTION) != 0;
    if (rect.wholeArea()) return;
    inVideoRect_ = true;
    nWidth = rect.width;
    nHeight = rect.height;
    // The rectangle's lower left corner, with OpenGL's y up.
    const int64_t lowerY = static_cast<int64_t>(area_.height) - rect.y - rect.height;
    list_.setOrigin(static_cast<float>(rect.x), static_cast<float>(lowerY));
    area_.clip = (rect.flags & KX_VIDEO_CLIP) != 0;
    area_.clipX = rect.x;
    area_.clipY = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, lowerY)));
    area_.clipWidth = rect.width;
    area_.clipHeight = rect.height;
}

bool CLinuxDrawer::GetDrawBounds(__KX_RECT* bounds) const {
    if (!inVideoRect_ || bounds == nullptr) return false;
    if (area_.clip) {
        *bounds = {0.0f, static_cast<float>(nHeight), static_cast<float>(nWidth), 0.0f};
        return true;
    }
    const float x = static_cast<float>(videoRect_.x), y = static_cast<float>(videoRect_.y);
    *bounds = {-x, static_cast<float>(area_.height) - y, static_cast<float>(area_.width) - x, -y};
    return true;
}

void CLinuxDrawer::warnIfNoProjection() {
    if (area_.width <= 2 && area_.height <= 2) return;
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const auto identity = [](const GLfloat* m) {
        for (int i = 0; i < 16; ++i)
            if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
        return true;
    };
    if (identity(projection) && identity(modelview))
        OS_Warn(warnings_, WarningKind::NoProjection, LogAudience::WarningsOnly,
                "Warn | projection and modelview are identity in a %d x %d area: the host set "
                "no projection, so almost nothing of the overlay is visible.\n",
                area_.width, area_.height);
}

IDrawBackend* CLinuxDrawer::backendFor(GlBackendKind kind) {
    if (kind == GlBackendKind::FixedFunction) return fixedFunction_.get();
    if (kind != GlBackendKind::Glsl150 && kind != GlBackendKind::GlslEs300) return nullptr;
    if (!programmable_) {
        try {
            programmable_ = makeProgrammableBackend();
        } catch (...) {
            return nullptr;  // out of memory: this frame is not drawn
        }
    }
    return programmable_.get();
}

void CLinuxDrawer::submitRecorded() {
    if (recording_) return;  // the host draws a recorded frame itself
    if (!list_.empty() || list_.hasFinalColor()) {
        const std::shared_ptr<CKXContextResources> context = frameResources();
        IDrawBackend* backend = context ? backendFor(context->traits.backend) : nullptr;
        if (backend != nullptr) {
            countSubmitted();
            // Tests size a drawer by hand, without SetupDrawer.
            DrawArea area = area_;
            if (!inVideoRect_) {
                area.width = nWidth;
                area.height = nHeight;
            }
            backend->submit(list_, *context, area);
        }
    }
    clearRecorded();
}

void CLinuxDrawer::countSubmitted() {
    submitted_.lines += static_cast<uint32_t>(list_.lineCount() + list_.blendedLineCount());
    submitted_.glyphs += static_cast<uint32_t>(list_.glyphCount());
}

bool CLinuxDrawer::drawsPairedOutlines() const {
    if (recording_) return true;
    const std::shared_ptr<CKXContextResources> context = frameResources();
    if (!context) return false;
    // Fixed function mixes the two through unit 0's texture combiner (OpenGL 1.3).
    const GlBackendKind backend = context->traits.backend;
    if (backend == GlBackendKind::FixedFunction) return context->traits.atLeast(1, 3);
    return backend == GlBackendKind::Glsl150 || backend == GlBackendKind::GlslEs300;
}

void CLinuxDrawer::clearRecorded() {
    list_.clear();
    releaseFramePages();
}

void CLinuxDrawer::holdFramePages() {
    if (framePages_ == 0) framePages_ = glyphAtlas().frameBegun();  // may throw: no text drawn
}

void CLinuxDrawer::releaseFramePages() {
    if (framePages_ == 0) return;
    ZR_Guard guard(&textLock());
    glyphAtlas().frameEnded(framePages_);
    framePages_ = 0;
}

DrawCounts CLinuxDrawer::FrameCounts() const {
    DrawCounts counts = submitted_;
    const TextMakeCounts& made = threadTextMakeCounts();
    counts.fontsBuilt = static_cast<uint32_t>(made.fontsBuilt - madeBefore_.fontsBuilt);
    counts.glyphsRasterised =
        static_cast<uint32_t>(made.glyphsRasterised - madeBefore_.glyphsRasterised);
    return counts;
}

void CLinuxDrawer::GetDrawClientRect(void*, __KX_RECT*) {}

void CLinuxDrawer::GetDrawWindowRect(void*, __KX_RECT* rect) {
    if (rect == nullptr) return;
    *rect = {0.0f, static_cast<float>(nHeight), static_cast<float>(nWidth), 0.0f};
}

// The style is ignored. Null when out of memory; every pen operation accepts null. Renderers make
// and destroy a pen per object, so destroyed pens are kept for the next ones: a frame allocates
// none once it has run.
__KX_PEN* CLinuxDrawer::CreateDrawPen(int32_t, int32_t width, __KX_COLOR color) {
    if (sparePens_.empty()) return new (std::nothrow) __KX_PEN{width, color};
    __KX_PEN* pen = sparePens_.back();
    sparePens_.pop_back();
    *pen = {width, color};
    return pen;
}

void CLinuxDrawer::DestroyDrawPen(__KX_PEN* pen) {
    if (pen == nullptr) return;
    if (sparePens_.size() < kSparePens) {
        sparePens_.push_back(pen);  // within the reserved capacity: cannot throw
        return;
    }
    delete pen;
}

// Copies the colour only: every line is 3 pixels wide whatever the pen asked for. Returning null
// lets a caller "restore" the previous pen, which selects black.
__KX_PEN* CLinuxDrawer::SetDrawPen(__KX_PEN* pen) {
    pCurPen->stColor = pen != nullptr ? pen->stColor : __KX_COLOR{0.0f, 0.0f, 0.0f};
    pCurPen->nLineWidth = kPenWidth;
    return nullptr;
}

// Divides by 256, not 255: 255 gives 0.99609375.
__KX_COLOR CLinuxDrawer::MakeColor(int32_t red, int32_t green, int32_t blue) {
    return {static_cast<float>(red % 256) / 256.0f, static_cast<float>(green % 256) / 256.0f,
            static_cast<float>(blue % 256) / 256.0f};
}

void CLinuxDrawer::pointConvertor(const __KXPOINT* source, int32_t count,
                                  __KXPOINT* destination) const {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = {source[i].x, static_cast<float>(nHeight) - source[i].y};
}

// Whole pixels from the bottom left; the host's projection maps one unit to one pixel.
void CLinuxDrawer::DrawLine(__KXPOINT start, __KXPOINT end) {
    if (!bSetUp) return;
    // As pointConvertor turns them, without the arrays.
    const float height = static_cast<float>(nHeight);
    const float x1 = wholePixel(start.x), y1 = wholePixel(height - start.y);
    const float x2 = wholePixel(end.x), y2 = wholePixel(height - end.y);
    try {
        list_.addLine(x1, y1, x2, y2, pCurPen->stColor, static_cast<float>(pCurPen->nLineWidth));
    } catch (...) {
        // Out of memory: the line is not drawn.
    }
}

void CLinuxDrawer::DrawPolyLine(const __KXPOINT* points, int32_t count) {
    if (points == nullptr) return;
    if (count > kMaxPolyLinePoints) count = kMaxPolyLinePoints;
    for (int32_t i = 0; i + 1 < count; ++i) DrawLine(points[i], points[i + 1]);
}

namespace {

// NaN is transparent.
float unitAlpha(float alpha) {
    if (!(alpha > 0.0f)) return 0.0f;
    return alpha < 1.0f ? alpha : 1.0f;
}

}  // namespace

// Whole pixels, as DrawLine's: a shape's outline and fill meet the boxes' pixels.
void CLinuxDrawer::DrawBlendedLine(__KXPOINT start, __KXPOINT end, const LineInk& ink) {
    if (!bSetUp || !(ink.width > 0.0f) || !std::isfinite(ink.width)) return;
    const float height = static_cast<float>(nHeight);
    try {
        list_.addBlendedLine(wholePixel(start.x), wholePixel(height - start.y),
                             unitAlpha(ink.startAlpha), wholePixel(end.x),
                             wholePixel(height - end.y), unitAlpha(ink.endAlpha), ink.color,
                             ink.width);
    } catch (...) {
        // Out of memory: the line is not drawn.
    }
}

// As DrawBlendedLine's, a point at a time: each point is turned once, not once for each of its
// two segments.
void CLinuxDrawer::DrawBlendedPolyLine(const __KXPOINT* points, const float* alphas,
                                       int32_t count, __KX_COLOR color, float width) {
    if (!bSetUp || points == nullptr || alphas == nullptr || count < 2 || !(width > 0.0f) ||
        !std::isfinite(width))
        return;
    const float height = static_cast<float>(nHeight);
    try {
        list_.addBlendedPolyLine(static_cast<size_t>(count), color, width, [&](size_t i) {
            return CKXDrawList::BlendedPoint{wholePixel(points[i].x),
                                             wholePixel(height - points[i].y),
                                             unitAlpha(alphas[i])};
        });
    } catch (...) {
        // Out of memory: the lines are not drawn.
    }
}

void CLinuxDrawer::FillTriangles(const __KXPOINT* points, int32_t count, __KX_COLOR color,
                                 float alpha) {
    if (!bSetUp || points == nullptr) return;
    const float height = static_cast<float>(nHeight), opacity = unitAlpha(alpha);
    const size_t triangles = count > 0 ? static_cast<size_t>(count) / 3 : 0;
    try {
        list_.addTriangles(triangles, color, [&](size_t i) {
            return CKXDrawList::BlendedPoint{wholePixel(points[i].x),
                                             wholePixel(height - points[i].y), opacity};
        });
    } catch (...) {
        // Out of memory: none of them is drawn.
    }
}

// The quarter of the segment next to each end.
void CLinuxDrawer::DrawHalfLine(__KXPOINT start, __KXPOINT end) {
    const __KXPOINT nearStart = {(3.0f * start.x + end.x) / 4.0f, (3.0f * start.y + end.y) / 4.0f};
    const __KXPOINT nearEnd = {(3.0f * end.x + start.x) / 4.0f, (3.0f * end.y + start.y) / 4.0f};
    DrawLine(start, nearStart);
    DrawLine(nearEnd, end);
}

void CLinuxDrawer::DrawRectangle(__KX_RECT rect, int32_t shape) {
    const __KXPOINT lowerLeft = {rect.left, rect.bottom};
    const __KXPOINT lowerRight = {rect.right, rect.bottom};
    const __KXPOINT upperRight = {rect.right, rect.top};
    const __KXPOINT upperLeft = {rect.left, rect.top};
    switch (shape) {
        case 0: {
            const __KXPOINT path[] = {lowerLeft, lowerRight, upperRight, upperLeft, lowerLeft};
            DrawPolyLine(path, 5);
            break;
        }
        case 1: {
            const __KXPOINT path[] = {lowerRight, upperRight, upperLeft, lowerLeft};
            DrawPolyLine(path, 4);
            break;
        }
        case 2: {
            const __KXPOINT path[] = {lowerLeft, lowerRight, upperRight, upperLeft};
            DrawPolyLine(path, 4);
            break;
        }
        case 3: {
            const __KXPOINT path[] = {lowerRight, upperRight, upperLeft};
            DrawPolyLine(path, 3);
            break;
        }
        default:
            break;
    }
}

// The border width is ignored: every line is 3 pixels wide.
void CLinuxDrawer::DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border, int32_t) {
    // The four sides from the lower left corner round, each through DrawLine: drawers built on
    // this one see every line there.
    const __KXPOINT lowerLeft = {rect.left, rect.bottom}, lowerRight = {rect.right, rect.bottom};
    const __KXPOINT upperRight = {rect.right, rect.top}, upperLeft = {rect.left, rect.top};
    if (border == RECT_BOLDER_FULL) {
        DrawLine(lowerLeft, lowerRight);
        DrawLine(lowerRight, upperRight);
        DrawLine(upperRight, upperLeft);
        DrawLine(upperLeft, lowerLeft);
    } else if (border == RECT_BOLDER_CORNER) {
        DrawHalfLine(lowerLeft, lowerRight);
        DrawHalfLine(lowerRight, upperRight);
        DrawHalfLine(upperRight, upperLeft);
        DrawHalfLine(upperLeft, lowerLeft);
    }
}

// Text: a label is looked up in the port's cache, laid out by a font when the cache has not got
// it in the form the frame draws (text/label_forms.h), and replayed into the frame's list
// (text/label_replay.h). A label drawn before, in this form and on pages still there, takes no
// lock. Otherwise a font of a set this thread holds lays it out; the text lock is taken only to
// place a glyph's bitmap the atlas does not have yet.
void CLinuxDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                              __KX_COLOR color, int32_t fontSize) {
    if (text == nullptr || points == nullptr) return;
    const int32_t size = labelPixelSize(fontSize);
    if (size == 0) return;
    try {
        // Look up. Placed once for a label drawn before; the line height moves the anchor but
        // never changes the mode, so a new label is placed again only if its height is another.
        CachedLabel* label = labels_.findInFrame(text, size);
        const int32_t placedHeight = label != nullptr ? label->lineHeight : 0;
        TextPlacement placement;
        bool placed = placeLabel(points, count, placedHeight, &placement);
        const LabelForm form = labelForm(placed && placement.stacked);
        const LaidOutText* laidOut = label != nullptr ? &label->forms[form.index()] : nullptr;
        // Lay out, unless the cache has the form on pages still there.
        bool cached = laidOut != nullptr && laidOut->made;
        if (cached) {
            holdFramePagesUnlocked();
            cached = laidOut->holdPages(framePages_);
        }
        if (!cached) {
            label = layOutLabel(text, size, form);
            if (label == nullptr) return;
            laidOut = &label->forms[form.index()];
            labels_.trim();  // only a label laid out changes what the cache holds
            if (placed && label->lineHeight != placedHeight)
                placed = placeLabel(points, count, label->lineHeight, &placement);
        }
        stTextColor = color;
        // Replay into the frame's list.
        if (placed)
            replayLabel(*label, *laidOut, placement, nHeight, labelInk(color, form), list_);
    } catch (...) {
        // Nothing leaves the drawer; the text is simply not drawn.
    }
}

int32_t CLinuxDrawer::labelPixelSize(int32_t fontSize) const {
    const int64_t pixelSize = TextPixelSize(fontSize);
    return pixelSize > 0 && pixelSize <= INT32_MAX ? static_cast<int32_t>(pixelSize) : 0;
}

bool CLinuxDrawer::placeLabel(const __KXPOINT* points, int32_t count, int32_t lineHeight,
                              TextPlacement* placement) const {
    // A caller that keeps its text off the edges itself gets it where it asked.
    const int32_t edgeWidth = textStyle_.atOutline ? INT32_MAX : nWidth;
    const int32_t edgeHeight = textStyle_.atOutline ? INT32_MAX : nHeight;
    return placeText(points, count, lineHeight, edgeWidth, edgeHeight, placement);
}

LabelForm CLinuxDrawer::labelForm(bool stacked) const {
    LabelForm form;
    form.stacked = stacked;
    form.plate = textStyle_.plate;
    form.outline = textStyle_.outline;
    form.paired = textStyle_.outline && drawsPairedOutlines();
    return form;
}

LabelInk CLinuxDrawer::labelInk(__KX_COLOR color, const LabelForm& form) const {
    LabelInk ink;
    ink.color = color;
    ink.plate = form.plate;
    ink.plateAlpha = textStyle_.plateAlpha;
    ink.outlineApart = form.outline && !form.paired;
    ink.contrast = textStyle_.contrast;
    return ink;
}

void CLinuxDrawer::holdFramePagesUnlocked() {
    if (framePages_ != 0) return;
    ZR_Guard guard(&textLock());
    holdFramePages();
}

CachedLabel* CLinuxDrawer::layOutLabel(const char* text, int32_t pixelSize,
                                       const LabelForm& form) {
    // Decoded before a font set is held, which other threads may wait for.
    const DecodedLabel decoded(text);
    CachedLabel* label = labels_.find(text, pixelSize);
    if (label == nullptr) label = labels_.add(text, pixelSize);
    holdFramePagesUnlocked();
    // A set of fonts of this thread's own: no other thread's layout is waited for.
    HeldFontSet fonts;
    CKXRecordingFont* font = fonts->fontFor(pixelSize);
    if (font == nullptr) {
        warnNoFace(pixelSize);
        return nullptr;
    }
    syncLabelMetrics(*label, *font, decoded.count);
    layOutForm(*font, decoded, form, framePages_, label->forms[form.index()]);
    return label;
}

void CLinuxDrawer::warnNoFace(int64_t pixelSize) {
    OS_Warn(warnings(), WarningKind::FontNotOpened, LogAudience::WarningsOnly,
            "Warn | the font \"%s\" gives no %lld-pixel face: text not drawn.\n", textFontPath(),
            static_cast<long long>(pixelSize));
}

bool CLinuxDrawer::MeasureString(const char* text, int32_t fontSize, TextExtent* extent) {
    if (text == nullptr || extent == nullptr) return false;
    const int32_t size = labelPixelSize(fontSize);
    if (size == 0) return false;
    try {
        CachedLabel* label = labels_.findInFrame(text, size);
        if (label == nullptr || !label->measured) {
            label = measureLabel(text, size);
            if (label == nullptr) return false;
            labels_.trim();
        }
        *extent = label->extent;
        return true;
    } catch (...) {
        return false;
    }
}

CachedLabel* CLinuxDrawer::measureLabel(const char* text, int32_t pixelSize) {
    const DecodedLabel decoded(text);
    CachedLabel* label = labels_.find(text, pixelSize);
    if (label == nullptr) label = labels_.add(text, pixelSize);
    HeldFontSet fonts;
    CKXRecordingFont* font = fonts->fontFor(pixelSize);
    if (font == nullptr) return nullptr;
    syncLabelMetrics(*label, *font, decoded.count);
    label->extent = measureText(*font, decoded);
    label->measured = true;
    return label;
}

IBaseDrawer* CreateDrawer(int32_t) {
    try {
        return new (std::nothrow) CLinuxDrawer();
    } catch (...) {
        return nullptr;
    }
}

void DestroyDrawer(IBaseDrawer* drawer) { delete drawer; }

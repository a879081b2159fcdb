/*
 * Records what one frame of a port draws by putting a drawer derived from the library's own in the
 * unit's place for a single draw. Each override lets the base class draw first, then works out the
 * same call's window coordinates and notes them in the FrameRecord. Calls that cannot be placed or
 * have no usable font are left out.
 */
#include "frame_record.h"

#include "overlay_port.h"

#include "drawer/linux_drawer.h"
#include "drawer/pixel_truncation.h"
#include "text/font_sets.h"
#include "text/recording_font.h"
#include "text/text_font_cache.h"
#include "text/text_lock.h"
#include "text/text_placement.h"
#include "text/utf8_decode.h"
#include "registry/kx_data.h"
#include "support/gl_window.h"
#include "unit/kx_data_unit.h"

#include <FTGL/ftgl.h>

namespace {

constexpr int32_t kMaxTextBytes = 500;

// The OpenGL drawer, noting what it draws in the terms the OpenGL calls take.
class RecordingGlDrawer : public CLinuxDrawer {
public:
    explicit RecordingGlDrawer(FrameRecord& record) : record_(record) {}

    void DrawLine(__KXPOINT start, __KXPOINT end) override {
        CLinuxDrawer::DrawLine(start, end);
        // Before set-up nothing is noted, and the pen is not read.
        if (!bSetUp) return;
        __KXPOINT converted[2];
        const __KXPOINT ends[2] = {start, end};
        pointConvertor(ends, 2, converted);
        record_.lines.push_back({truncateToInt32(converted[0].x), truncateToInt32(converted[0].y),
                                 truncateToInt32(converted[1].x), truncateToInt32(converted[1].y),
                                 pCurPen->stColor});
    }

    void DrawString(const char* text, const __KXPOINT* points, int32_t count, __KX_COLOR color,
                    int32_t fontSize) override {
        CLinuxDrawer::DrawString(text, points, count, color, fontSize);
        if (text == nullptr || points == nullptr) return;
        // Font sizes are in 1024ths of the window's width: size 16 at 1920 pixels gives 1920 * 16
        // / 1024 = 30. The product is taken in 64 bits against overflow, and a result of 0 in a
        // very narrow window drops the text.
        const int64_t pixelSize = static_cast<int64_t>(nWidth) * fontSize / 1024;
        if (pixelSize <= 0) return;
        HeldFontSet fonts;
        FTFont* font = fonts->fontFor(static_cast<int32_t>(pixelSize));
        if (font == nullptr) return;
        // Also the drop from anchor to baseline below: with a height of 1080, an anchorY of -200
        // and a line height of 30, y is 850.
        const auto lineHeight = static_cast<int32_t>(truncateToInt64(font->LineHeight()));
        TextPlacement placement;
        if (!placeText(points, count, lineHeight, nWidth, nHeight, &placement)) return;
        if (placement.stacked) {
            ++record_.stackedTexts;
            return;
        }
        // One wide character per byte at most, and one more for the terminator at which the
        // std::wstring ends.
        wchar_t decoded[kMaxTextBytes + 1];
        decodeTextForFont(decoded, text, kMaxTextBytes);
        // The baseline lies one line below the anchor.
        record_.texts.push_back({text, decoded, static_cast<int32_t>(pixelSize), placement.anchorX,
                                 static_cast<float>(nHeight) + placement.anchorY -
                                     static_cast<float>(lineHeight),
                                 placement.rotation, color});
    }

private:
    FrameRecord& record_;
};

}  // namespace

FrameRecord recordFrame(const OverlayPort& port, const GlWindow& window) {
    FrameRecord record;
    CKXDataUnit* unit = CKXData::instance()->getUnit(port.port());
    // A port without a unit gives an empty record, the same as a frame that draws nothing.
    if (unit == nullptr) return record;
    RecordingGlDrawer recorder(record);
    IBaseDrawer* original = unit->swapDrawer(&recorder);
    port.draw(window);
    // Put back before the recorder goes out of scope, or the unit would keep a dangling drawer.
    unit->swapDrawer(original);
    unit->release();
    return record;
}

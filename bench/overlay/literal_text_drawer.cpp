/*
 * Renders each label with a font that lives for one call, and lends the drawer doing so to a port.
 * DrawString drops calls with nothing to draw; drawNow then flushes the recorded list, places the
 * label and renders it piece by piece. The port object holds one unit from constructor to
 * destructor, so the swap is undone on that same unit.
 */
#include "literal_text_drawer.h"

#include "registry/kx_data.h"
#include "text/label_forms.h"
#include "text/label_pieces.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"
#include "text/text_placement.h"
#include "unit/kx_data_unit.h"

#include <FTGL/ftgl.h>
#include <GL/gl.h>

#include <memory>

void LiteralTextDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                                   __KX_COLOR color, int32_t fontSize) {
    if (text == nullptr || points == nullptr) return;
    const int32_t pixelSize = labelPixelSize(fontSize);
    if (pixelSize == 0) return;
    try {
        drawNow(text, points, count, color, pixelSize);
    } catch (...) {
        // As the library's drawer: the text is simply not drawn.
    }
}

void LiteralTextDrawer::drawNow(const char* text, const __KXPOINT* points, int32_t count,
                                __KX_COLOR color, int32_t pixelSize) {
    // What came before goes first, so that the order on screen stays.
    submitRecorded();
    const DecodedLabel decoded(text);
    // Taken before the font is made, so that on every return or throw the font is destroyed while
    // the lock is still held.
    ZR_Guard guard(&textLock());
    std::unique_ptr<FTFont> font(makeTextFont(pixelSize, true));
    if (!font) {
        warnNoFace(pixelSize);
        return;
    }
    stTextColor = color;
    const int32_t lineHeight = static_cast<int32_t>(truncateToInt64(font->LineHeight()));
    TextPlacement placement;
    if (!placeLabel(points, count, lineHeight, &placement)) return;
    const PiecePlacer placer(placement, lineHeight, nHeight);
    forEachPiece(decoded.count, placement.stacked, [&](int32_t piece) {
        const PiecePlace place = placer.at(piece);
        glPushMatrix();
        glTranslatef(place.x + recorded().originX(), place.y + recorded().originY(), 0.0f);
        glRotatef(static_cast<float>(place.rotation), 0.0f, 0.0f, 1.0f);
        glColor3f(color.r, color.g, color.b);
        // A negative piece is the whole text, with length -1 to read up to the terminator; piece 2
        // is the single character at text + 2.
        const wchar_t* pieceText = piece < 0 ? decoded.text : decoded.text + piece;
        font->Render(pieceText, piece < 0 ? -1 : 1, FTPoint(0, 0, 0), FTPoint(0, 0, 0),
                     FTGL::RENDER_ALL);
        glPopMatrix();
    });
}

LiteralTextPort::LiteralTextPort(int port) {
    unit_ = CKXData::instance()->getUnit(port);
    if (unit_ != nullptr) original_ = unit_->swapDrawer(&drawer_);
}

LiteralTextPort::~LiteralTextPort() {
    if (unit_ == nullptr) return;
    // Runs before drawer_ is destroyed, so the unit is not left pointing at a dead drawer.
    unit_->swapDrawer(original_);
    unit_->release();
}

#include "text/recording_font.h"

#include "text/glyph_atlas.h"
#include "text/text_counters.h"

#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

namespace {

constexpr uint32_t kCodes = 0x110000;

std::atomic<uint64_t> fontsGeneration{1};

void fontsChanged() { fontsGeneration.fetch_add(1, std::memory_order_acq_rel); }

// As FTTextureFont loads its glyphs: outlines only, unhinted.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Renders the slot's outline and places the bitmap in a page of the owner; a blank glyph gets
// no place. False when the atlas cannot take it.
bool rasterise(FT_GlyphSlot slot, uint32_t owner, CKXGlyphAtlas::Place* place, int* width,
               int* height) {
    *place = CKXGlyphAtlas::Place{};
    *width = 0;
    *height = 0;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 ||
        slot->format != FT_GLYPH_FORMAT_BITMAP)
        return true;
    ++threadTextMakeCounts().glyphsRasterised;
    *width = static_cast<int>(slot->bitmap.width);
    *height = static_cast<int>(slot->bitmap.rows);
    return glyphAtlas().place(owner, *width, *height, slot->bitmap.buffer, slot->bitmap.pitch,
                              place);
}

// The outline's width in 26.6 pixels: one pixel up to 16-pixel text, a sixteenth of the size
// above, so that it stays visible around thick strokes and does not swallow thin ones.
FT_Fixed outlineRadius(FT_Face face) {
    const FT_UShort size = face->size != nullptr ? face->size->metrics.y_ppem : 0;
    return std::max<FT_Fixed>(64, static_cast<FT_Fixed>(size) * 64 / 16);
}

// The glyph grown by the outline's width, solid inside, stroked by FreeType into a bitmap glyph;
// null when FreeType cannot make it. Loads the glyph into the face's slot.
FT_BitmapGlyph strokedGlyph(FT_Face face, FT_UInt index) {
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0) return nullptr;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return nullptr;
    FT_Stroker stroker = nullptr;
    bool made = false;
    if (FT_Stroker_New(face->glyph->library, &stroker) == 0) {
        FT_Stroker_Set(stroker, outlineRadius(face), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // The outside border of the outline, with the glyph's inside: a solid grown glyph.
        made = FT_Glyph_StrokeBorder(&glyph, stroker, false, true) == 0 &&
               FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) == 0;
        FT_Stroker_Done(stroker);
    }
    if (made) return reinterpret_cast<FT_BitmapGlyph>(glyph);
    FT_Done_Glyph(glyph);
    return nullptr;
}

// Where a bitmap lies from the glyph's origin: left column, top row (y up), size.
struct BitmapBox {
    int left = 0, top = 0, width = 0, height = 0;
};

// The stroked glyph placed in a page of the owner; its box in *box. False when FreeType or the
// atlas cannot make it.
bool rasteriseOutline(FT_Face face, FT_UInt index, uint32_t owner, CKXGlyphAtlas::Place* place,
                      BitmapBox* box) {
    *place = CKXGlyphAtlas::Place{};
    FT_BitmapGlyph stroked = strokedGlyph(face, index);
    if (stroked == nullptr) return false;
    const FT_Bitmap& bitmap = stroked->bitmap;
    *box = {stroked->left, stroked->top, static_cast<int>(bitmap.width),
            static_cast<int>(bitmap.rows)};
    const bool made = box->width > 0 && box->height > 0 &&
                      glyphAtlas().place(owner, box->width, box->height, bitmap.buffer,
                                         bitmap.pitch, place);
    FT_Done_Glyph(reinterpret_cast<FT_Glyph>(stroked));
    return made;
}

// The glyph and its stroked outline in one two-channel place of the owner, over the box that
// holds both (in *box). False when FreeType or the atlas cannot make it.
bool rasterisePair(FT_Face face, FT_UInt index, uint32_t owner, CKXGlyphAtlas::Place* place,
                   BitmapBox* box) {
    *place = CKXGlyphAtlas::Place{};
    FT_BitmapGlyph stroked = strokedGlyph(face, index);
    if (stroked == nullptr) return false;
    bool made = false;
    // The glyph itself, rendered into the slot as rasterise() renders it.
    if (FT_Load_Glyph(face, index, kLoadFlags) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_BITMAP) {
        const FT_Bitmap& glyph = face->glyph->bitmap;
        const FT_Bitmap& outline = stroked->bitmap;
        const BitmapBox g{face->glyph->bitmap_left, face->glyph->bitmap_top,
                          static_cast<int>(glyph.width), static_cast<int>(glyph.rows)};
        const BitmapBox o{stroked->left, stroked->top, static_cast<int>(outline.width),
                          static_cast<int>(outline.rows)};
        const int left = std::min(g.left, o.left), top = std::max(g.top, o.top);
        const int right = std::max(g.left + g.width, o.left + o.width);
        const int bottom = std::min(g.top - g.height, o.top - o.height);
        *box = {left, top, right - left, top - bottom};
        const CKXGlyphAtlas::Layer glyphLayer{glyph.buffer, glyph.pitch, g.width, g.height,
                                              g.left - left, top - g.top};
        const CKXGlyphAtlas::Layer outlineLayer{outline.buffer, outline.pitch, o.width,
                                                o.height, o.left - left, top - o.top};
        made = box->width > 0 && box->height > 0 &&
               glyphAtlas().placePair(owner, box->width, box->height, glyphLayer, outlineLayer,
                                      place);
    }
    FT_Done_Glyph(reinterpret_cast<FT_Glyph>(stroked));
    return made;
}

// One glyph: FTGL's texture-glyph geometry over a place in the atlas. The atlas may drop the
// place's page between frames; the glyph then rasterises its bitmap again when next drawn.
class CKXAtlasGlyph : public FTGlyph {
public:
    CKXAtlasGlyph(FT_GlyphSlot slot, const CKXGlyphAtlas::Place& place, int width, int height,
                  uint32_t owner, const GlyphTarget* const* target)
        : FTGlyph(slot),
          advance_(slot->advance.x / 64.0f, slot->advance.y / 64.0f),
          cornerX_(static_cast<float>(slot->bitmap_left)),
          cornerY_(static_cast<float>(slot->bitmap_top)),
          width_(static_cast<float>(width)),
          height_(static_cast<float>(height)),
          face_(slot->face),
          index_(slot->glyph_index),
          owner_(owner),
          checkedAt_(glyphAtlas().releasedPages()),
          target_(target) {
        setPlace(place);
    }

    const FTPoint& Render(const FTPoint& pen, int) override {
        const GlyphTarget* target = *target_;
        if (target == nullptr || (target->list == nullptr && target->laidOut == nullptr))
            return advance_;
        if (!placeKept()) return advance_;
        // Whole pixels, as FTGL's texture glyphs place their quads.
        const float dx = std::floor(pen.Xf() + cornerX_);
        const float dy = std::floor(pen.Yf() + cornerY_);
        if (target->outline) {
            recordOutline(*target, dx, dy);
            return advance_;
        }
        if (target->pairedOutline && source_.page != CKXDrawList::kNoPage) {
            if (ensure(pair_, rasterisePair)) {
                recordExtra(*target, pair_, dx, dy);
                return advance_;
            }
            // Too large for a page of two channels: the outline just before its own glyph.
            GlyphTarget outline = *target;
            outline.pairedOutline = false;
            outline.outline = true;
            outline.color = {target->outlineGrey, target->outlineGrey, target->outlineGrey};
            recordOutline(outline, dx, dy);
        }
        CKXDrawList::GlyphVertex quad[4] = {
            {dx, dy, u0_, v0_, 0, 0, 0},
            {dx, dy - height_, u0_, v1_, 0, 0, 0},
            {dx + width_, dy - height_, u1_, v1_, 0, 0, 0},
            {dx + width_, dy, u1_, v0_, 0, 0, 0}};
        record(*target, quad, source_.page);
        return advance_;
    }

private:
    void setPlace(const CKXGlyphAtlas::Place& place) {
        source_ = place;
        u0_ = static_cast<float>(place.x) / static_cast<float>(place.pageWidth);
        v0_ = static_cast<float>(place.y) / static_cast<float>(place.pageHeight);
        u1_ = static_cast<float>(place.x + width_) / static_cast<float>(place.pageWidth);
        v1_ = static_cast<float>(place.y + height_) / static_cast<float>(place.pageHeight);
    }

    // The bitmap's page is still there, or the bitmap is placed anew; false when it cannot be.
    // The atlas counts released pages, so a frame with none released looks nothing up.
    bool placeKept() {
        CKXGlyphAtlas& atlas = glyphAtlas();
        if (checkedAt_ == atlas.releasedPages()) return true;
        if (source_.page != CKXDrawList::kNoPage && !atlas.alive(source_.page)) {
            if (FT_Load_Glyph(face_, index_, kLoadFlags) != 0) return false;
            CKXGlyphAtlas::Place place;
            int width = 0, height = 0;
            if (!rasterise(face_->glyph, owner_, &place, &width, &height)) return false;
            setPlace(place);
        }
        if (outline_.made && outline_.place.page != CKXDrawList::kNoPage &&
            !atlas.alive(outline_.place.page))
            outline_.made = false;
        if (pair_.made && pair_.place.page != CKXDrawList::kNoPage && !atlas.alive(pair_.place.page))
            pair_.made = false;
        checkedAt_ = atlas.releasedPages();
        return true;
    }

    // `paired`: the quad samples a place of two channels, the glyph and its outline.
    void record(const GlyphTarget& target, CKXDrawList::GlyphVertex (&quad)[4], uint32_t page,
                bool paired = false) {
        if (target.laidOut != nullptr) {
            // Kept as laid out; the frame that lays it out keeps its page as a drawn one does.
            if (page != CKXDrawList::kNoPage) glyphAtlas().use(page);
            LaidOutQuad kept;
            std::copy(std::begin(quad), std::end(quad), std::begin(kept.corners));
            kept.page = page;
            kept.outline = target.outline;
            kept.paired = paired;
            target.laidOut->push_back(kept);
            return;
        }
        turnGlyphQuad(target, quad, paired);
        // A run's page is marked once, when the run begins: the frame keeps every page it samples.
        const std::vector<CKXDrawList::Run>& runs = target.list->runs();
        if (page != CKXDrawList::kNoPage &&
            (runs.empty() || runs.back().kind != CKXDrawList::RunKind::Glyphs ||
             runs.back().page != page))
            glyphAtlas().use(page);
        target.list->setGlyphPages(&glyphAtlas());
        target.list->addGlyphQuad(quad, page);
    }

    // A bitmap of the glyph's own, placed in the atlas, and where it lies from the glyph's quad.
    struct Extra {
        bool made = false;
        CKXGlyphAtlas::Place place;
        float width = 0, height = 0, dx = 0, dy = 0;
    };
    using MakeExtra = bool (*)(FT_Face, FT_UInt, uint32_t, CKXGlyphAtlas::Place*, BitmapBox*);

    // Made the first time it is asked for; false when it cannot be.
    bool ensure(Extra& extra, MakeExtra make) {
        if (extra.made) return extra.place.page != CKXDrawList::kNoPage;
        extra.made = true;
        BitmapBox box;
        if (!make(face_, index_, owner_, &extra.place, &box)) {
            extra.place = CKXGlyphAtlas::Place{};
            return false;
        }
        ++threadTextMakeCounts().glyphsRasterised;
        extra.width = static_cast<float>(box.width);
        extra.height = static_cast<float>(box.height);
        extra.dx = static_cast<float>(box.left) - cornerX_;
        extra.dy = static_cast<float>(box.top) - cornerY_;
        // Room for it may have taken the glyph's own page: that is made again.
        return placeKept() && extra.made;
    }

    // Both corners are whole pixels from the glyph's origin, as the glyph's own quad is.
    void recordExtra(const GlyphTarget& target, const Extra& extra, float dx, float dy) {
        const CKXGlyphAtlas::Place& place = extra.place;
        const float w = extra.width, h = extra.height;
        const float u0 = static_cast<float>(place.x) / static_cast<float>(place.pageWidth);
        const float v0 = static_cast<float>(place.y) / static_cast<float>(place.pageHeight);
        const float u1 = static_cast<float>(place.x + w) / static_cast<float>(place.pageWidth);
        const float v1 = static_cast<float>(place.y + h) / static_cast<float>(place.pageHeight);
        const float x = dx + extra.dx, y = dy + extra.dy;
        CKXDrawList::GlyphVertex quad[4] = {{x, y, u0, v0, 0, 0, 0},
                                            {x, y - h, u0, v1, 0, 0, 0},
                                            {x + w, y - h, u1, v1, 0, 0, 0},
                                            {x + w, y, u1, v0, 0, 0, 0}};
        record(target, quad, place.page, target.pairedOutline);
    }

    // The stroked outline alone, in the target's colour.
    void recordOutline(const GlyphTarget& target, float dx, float dy) {
        if (source_.page == CKXDrawList::kNoPage) return;  // a blank glyph has no outline
        if (ensure(outline_, rasteriseOutline)) recordExtra(target, outline_, dx, dy);
    }

    FTPoint advance_;
    float cornerX_, cornerY_, width_, height_;
    float u0_ = 0, v0_ = 0, u1_ = 0, v1_ = 0;
    FT_Face face_;
    FT_UInt index_;
    uint32_t owner_;
    uint64_t checkedAt_;
    CKXGlyphAtlas::Place source_;
    Extra outline_;
    Extra pair_;
    const GlyphTarget* const* target_;
};

}  // namespace

CKXRecordingFont::CKXRecordingFont(const char* fontPath)
    : FTFont(fontPath), owner_(glyphAtlas().newOwner()), blocksMet_((kCodes >> 8) + 1, false) {
    GlyphLoadFlags(kLoadFlags);
}

CKXRecordingFont::~CKXRecordingFont() {
    fontsChanged();
    glyphAtlas().releaseOwner(owner_);
}

uint64_t recordingFontsGeneration() { return fontsGeneration.load(std::memory_order_acquire); }

void CKXRecordingFont::noteText(const wchar_t* text, int length) {
    for (int i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
        // Codes beyond Unicode's share one block: FTGL finds no glyph for any of them.
        const size_t block = std::min<uint32_t>(static_cast<uint32_t>(text[i]), kCodes) >> 8;
        if (blocksMet_[block]) continue;
        blocksMet_[block] = true;
        ++blocks_;
    }
}

void CKXRecordingFont::record(const wchar_t* text, int length, const GlyphTarget& target) {
    noteText(text, length);
    target_ = &target;
    try {
        Render(text, length, FTPoint(0, 0, 0), FTPoint(0, 0, 0), FTGL::RENDER_ALL);
    } catch (...) {
        target_ = nullptr;
        throw;
    }
    target_ = nullptr;
}

bool CKXRecordingFont::dropGlyphs() {
    // Setting the size again is FTGL's one way to let go of a font's glyphs: it rebuilds the
    // glyph list empty.
    fontsChanged();
    const bool sized = FaceSize(FaceSize(), 72);
    glyphAtlas().releaseOwner(owner_);
    owner_ = glyphAtlas().newOwner();
    glyphs_ = 0;
    blocks_ = 0;
    blocksMet_.assign(blocksMet_.size(), false);
    return sized;
}

FTGlyph* CKXRecordingFont::MakeGlyph(FT_GlyphSlot slot) {
    if (slot == nullptr) return nullptr;
    try {
        CKXGlyphAtlas::Place place;
        int width = 0, height = 0;
        // Rendered before FTGlyph reads the slot, as FTGL's texture glyphs are.
        if (!rasterise(slot, owner_, &place, &width, &height)) return nullptr;
        FTGlyph* glyph = new (std::nothrow) CKXAtlasGlyph(slot, place, width, height, owner_, &target_);
        if (glyph != nullptr) ++glyphs_;
        return glyph;
    } catch (...) {
        return nullptr;
    }
}

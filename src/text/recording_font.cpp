#include "text/recording_font.h"

#include "text/glyph_atlas.h"
#include "text/text_counters.h"
#include "text/text_lock.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <new>
#include <utility>

namespace {

constexpr uint32_t kCodes = 0x110000;
// The last code FTGL's character map holds; a code beyond it that no glyph of the font's own
// draws reaches FTGL as this one, which no face maps.
constexpr uint32_t kLastFtglCode = 0xFFFF;

uint32_t codeOf(wchar_t unit) { return static_cast<uint32_t>(unit); }

int textLength(const wchar_t* text, int length) {
    return length >= 0 ? length : static_cast<int>(std::wcslen(text));
}

std::atomic<uint64_t> fontsGeneration{1};

void fontsChanged() { fontsGeneration.fetch_add(1, std::memory_order_acq_rel); }

// As FTTextureFont loads its glyphs: outlines only, unhinted.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

using GlyphKind = CKXGlyphAtlas::GlyphKind;
using PlacedGlyph = CKXGlyphAtlas::PlacedGlyph;

// Whose a glyph's bitmap is: the atlas's owner of the face at its size, and the font (one of
// that owner's, by its serial) that places it.
struct GlyphOwner {
    uint32_t owner = 0;
    uint32_t font = 0;
};

std::atomic<uint32_t> fontSerials{0};

// A glyph of the owner that a font of another set placed already; false when none did. A font
// places each of its glyphs itself, as FTGL asks for them, so that what one font alone does
// stays what it always did.
// Under textLock().
bool foundPlaced(const GlyphOwner& owner, FT_UInt index, GlyphKind kind, PlacedGlyph* placed) {
    PlacedGlyph found;
    if (!glyphAtlas().findGlyph(owner.owner, index, kind, &found) || found.font == owner.font)
        return false;
    *placed = std::move(found);
    return true;
}

bool findPlaced(const GlyphOwner& owner, FT_UInt index, GlyphKind kind, PlacedGlyph* placed) {
    ZR_Guard guard(&textLock());
    return foundPlaced(owner, index, kind, placed);
}

// Keeps what the atlas placed for the owner's fonts in other sets, with its page's mark.
void keepPlaced(const GlyphOwner& owner, FT_UInt index, GlyphKind kind, PlacedGlyph* placed) {
    placed->mark = glyphAtlas().markOf(placed->place.page);
    placed->font = owner.font;
    glyphAtlas().keepGlyph(owner.owner, index, kind, *placed);
}

// Whether a bitmap of the outline's control box could not fit the largest page, whatever
// FreeType's rounding: such a glyph is not drawn, so it is not rasterised either (at a pixel size
// of 12000 one CJK glyph would take 100 MiB).
bool tooLargeForAPage(const FT_BBox& box) {
    const FT_Pos limit = static_cast<FT_Pos>(CKXGlyphAtlas::kMaxPageSize) * 64;
    return box.xMax - box.xMin > limit || box.yMax - box.yMin > limit;
}

// The loaded slot's glyph rendered into a bitmap of its own, which the caller releases
// (FT_Done_Glyph): the slot keeps its outline and no bitmap, so that no font holds the bitmap of
// its last glyph, at any size. Null when FreeType cannot render it, and with `tooLarge` set when
// no page could hold it.
FT_BitmapGlyph renderedGlyph(FT_GlyphSlot slot, bool* tooLarge) {
    *tooLarge = false;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        *tooLarge = tooLargeForAPage(box);
        if (*tooLarge) return nullptr;
    }
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(slot, &glyph) != 0) return nullptr;
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) == 0 &&
        glyph->format == FT_GLYPH_FORMAT_BITMAP)
        return reinterpret_cast<FT_BitmapGlyph>(glyph);
    FT_Done_Glyph(glyph);
    return nullptr;
}

// The loaded slot's glyph placed in a page of the owner: as a font of another set placed it, or
// rendered now (FreeType renders into a bitmap of this font's own, with no lock); a blank glyph
// gets no place. False when the atlas cannot take it.
bool placeGlyph(FT_GlyphSlot slot, const GlyphOwner& owner, PlacedGlyph* placed) {
    const FT_UInt index = slot->glyph_index;
    if (findPlaced(owner, index, GlyphKind::Glyph, placed)) return true;
    *placed = PlacedGlyph{};
    bool tooLarge = false;
    FT_BitmapGlyph rendered = renderedGlyph(slot, &tooLarge);
    if (rendered == nullptr) {
        placed->left = slot->bitmap_left;
        placed->top = slot->bitmap_top;
        return !tooLarge;
    }
    ++threadTextMakeCounts().glyphsRasterised;
    const FT_Bitmap& bitmap = rendered->bitmap;
    *placed = {{}, rendered->left, rendered->top, static_cast<int>(bitmap.width),
               static_cast<int>(bitmap.rows), nullptr, 0};
    bool made = true;
    {
        ZR_Guard guard(&textLock());
        // A font of another set may have placed it meanwhile: all of them then sample one place.
        if (!foundPlaced(owner, index, GlyphKind::Glyph, placed)) {
            made = glyphAtlas().place(owner.owner, placed->width, placed->height, bitmap.buffer,
                                      bitmap.pitch, &placed->place);
            if (made) keepPlaced(owner, index, GlyphKind::Glyph, placed);
        }
    }
    FT_Done_Glyph(reinterpret_cast<FT_Glyph>(rendered));
    return made;
}

// The outline's width in 26.6 pixels: one pixel up to 16-pixel text, a sixteenth of the size
// above, so that it stays visible around thick strokes and does not swallow thin ones.
FT_Fixed outlineRadius(FT_Face face) {
    const FT_UShort size = face->size != nullptr ? face->size->metrics.y_ppem : 0;
    return std::max<FT_Fixed>(64, static_cast<FT_Fixed>(size) * 64 / 16);
}

// The same for a stroked outline, before it is rasterised.
bool strokeTooLargeForAPage(FT_Glyph stroked) {
    FT_BBox box;
    FT_Glyph_Get_CBox(stroked, FT_GLYPH_BBOX_UNSCALED, &box);
    return tooLargeForAPage(box);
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
               !strokeTooLargeForAPage(glyph) &&
               FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) == 0;
        FT_Stroker_Done(stroker);
    }
    if (made) return reinterpret_cast<FT_BitmapGlyph>(glyph);
    FT_Done_Glyph(glyph);
    return nullptr;
}

// The stroked glyph placed in a page of the owner. False when FreeType or the atlas cannot make
// it.
bool rasteriseOutline(FT_Face face, FT_UInt index, const GlyphOwner& owner,
                      PlacedGlyph* placed) {
    *placed = PlacedGlyph{};
    FT_BitmapGlyph stroked = strokedGlyph(face, index);
    if (stroked == nullptr) return false;
    const FT_Bitmap& bitmap = stroked->bitmap;
    placed->left = stroked->left;
    placed->top = stroked->top;
    placed->width = static_cast<int>(bitmap.width);
    placed->height = static_cast<int>(bitmap.rows);
    bool made = false;
    if (placed->width > 0 && placed->height > 0) {
        ZR_Guard guard(&textLock());
        made = foundPlaced(owner, index, GlyphKind::Outline, placed);
        if (!made) {
            made = glyphAtlas().place(owner.owner, placed->width, placed->height, bitmap.buffer,
                                      bitmap.pitch, &placed->place);
            if (made) keepPlaced(owner, index, GlyphKind::Outline, placed);
        }
    }
    FT_Done_Glyph(reinterpret_cast<FT_Glyph>(stroked));
    return made;
}

// The glyph and its stroked outline in one two-channel place of the owner, over the box that
// holds both. False when FreeType or the atlas cannot make it.
bool rasterisePair(FT_Face face, FT_UInt index, const GlyphOwner& owner,
                   PlacedGlyph* placed) {
    *placed = PlacedGlyph{};
    FT_BitmapGlyph stroked = strokedGlyph(face, index);
    if (stroked == nullptr) return false;
    bool made = false;
    // The glyph itself, rendered as placeGlyph() renders it; one too large has no pair either.
    bool tooLarge = false;
    FT_BitmapGlyph rendered = FT_Load_Glyph(face, index, kLoadFlags) == 0
                                  ? renderedGlyph(face->glyph, &tooLarge)
                                  : nullptr;
    if (rendered != nullptr) {
        const FT_Bitmap& glyph = rendered->bitmap;
        const FT_Bitmap& outline = stroked->bitmap;
        const int gLeft = rendered->left, gTop = rendered->top;
        const int gWidth = static_cast<int>(glyph.width), gHeight = static_cast<int>(glyph.rows);
        const int oLeft = stroked->left, oTop = stroked->top;
        const int oWidth = static_cast<int>(outline.width);
        const int oHeight = static_cast<int>(outline.rows);
        const int left = std::min(gLeft, oLeft), top = std::max(gTop, oTop);
        const int right = std::max(gLeft + gWidth, oLeft + oWidth);
        const int bottom = std::min(gTop - gHeight, oTop - oHeight);
        *placed = {{}, left, top, right - left, top - bottom, nullptr, 0};
        const CKXGlyphAtlas::Layer glyphLayer{glyph.buffer, glyph.pitch, gWidth, gHeight,
                                              gLeft - left, top - gTop};
        const CKXGlyphAtlas::Layer outlineLayer{outline.buffer, outline.pitch, oWidth, oHeight,
                                                oLeft - left, top - oTop};
        if (placed->width > 0 && placed->height > 0) {
            ZR_Guard guard(&textLock());
            made = foundPlaced(owner, index, GlyphKind::Pair, placed);
            if (!made) {
                made = glyphAtlas().placePair(owner.owner, placed->width, placed->height,
                                              glyphLayer, outlineLayer, &placed->place);
                if (made) keepPlaced(owner, index, GlyphKind::Pair, placed);
            }
        }
        FT_Done_Glyph(reinterpret_cast<FT_Glyph>(rendered));
    }
    FT_Done_Glyph(reinterpret_cast<FT_Glyph>(stroked));
    return made;
}

// Marks the page used by the frame of `stamp` (0: no frame, only looked at); false when it went.
// A page so marked stays until that frame ends.
bool holdPage(const std::shared_ptr<GlyphPageMark>& mark, uint64_t stamp) {
    return !mark || mark->markUsed(stamp);
}

// One glyph: FTGL's texture-glyph geometry over a place in the atlas. The atlas may drop the
// place's page between frames; the glyph then places its bitmap again when next drawn. Each
// glyph holds its page's mark, so that it finds its page kept, or gone, without the text lock.
class CKXAtlasGlyph : public FTGlyph {
public:
    CKXAtlasGlyph(FT_GlyphSlot slot, const PlacedGlyph& placed, const GlyphOwner& owner,
                  const GlyphTarget* const* target)
        : FTGlyph(slot),
          advance_(slot->advance.x / 64.0f, slot->advance.y / 64.0f),
          cornerX_(static_cast<float>(placed.left)),
          cornerY_(static_cast<float>(placed.top)),
          width_(static_cast<float>(placed.width)),
          height_(static_cast<float>(placed.height)),
          face_(slot->face),
          index_(slot->glyph_index),
          owner_(owner),
          target_(target) {
        setPlace(placed);
    }

    const FTPoint& Render(const FTPoint& pen, int) override {
        const GlyphTarget* target = *target_;
        if (target == nullptr || (target->list == nullptr && target->laidOut == nullptr))
            return advance_;
        if (!placeKept(target->frameStamp)) return advance_;
        // Whole pixels, as FTGL's texture glyphs place their quads.
        const float dx = std::floor(pen.Xf() + cornerX_);
        const float dy = std::floor(pen.Yf() + cornerY_);
        if (target->outline) {
            recordOutline(*target, dx, dy);
            return advance_;
        }
        if (target->pairedOutline && source_.page != CKXDrawList::kNoPage) {
            if (ensure(pair_, GlyphKind::Pair, rasterisePair, target->frameStamp)) {
                recordExtra(*target, pair_, dx, dy);
                return advance_;
            }
            // Too large for a page of two channels: the outline just before its own glyph.
            GlyphTarget outline = *target;
            outline.pairedOutline = false;
            outline.outline = true;
            outline.at.color = {target->outlineGrey, target->outlineGrey, target->outlineGrey};
            recordOutline(outline, dx, dy);
        }
        const CKXDrawList::GlyphBox box = {dx, dy, dx + width_, dy - height_, u0_, v0_, u1_, v1_};
        record(*target, box, source_.page, sourceMark_);
        return advance_;
    }

private:
    void setPlace(const PlacedGlyph& placed) {
        const CKXGlyphAtlas::Place& place = placed.place;
        source_ = place;
        sourceMark_ = placed.mark;
        u0_ = static_cast<float>(place.x) / static_cast<float>(place.pageWidth);
        v0_ = static_cast<float>(place.y) / static_cast<float>(place.pageHeight);
        u1_ = static_cast<float>(place.x + width_) / static_cast<float>(place.pageWidth);
        v1_ = static_cast<float>(place.y + height_) / static_cast<float>(place.pageHeight);
    }

    // The bitmap's page held for the frame of `stamp`, or the bitmap placed anew; false when it
    // cannot be. An extra bitmap whose page went is made again when next asked for.
    bool placeKept(uint64_t stamp) {
        for (int tries = 0; !holdPage(sourceMark_, stamp); ++tries) {
            // A page just placed is newer than any frame being drawn; a found one may go again.
            if (tries == 2 || FT_Load_Glyph(face_, index_, kLoadFlags) != 0) return false;
            PlacedGlyph placed;
            if (!placeGlyph(face_->glyph, owner_, &placed)) return false;
            setPlace(placed);
        }
        for (Extra* extra : {&outline_, &pair_})
            if (extra->made && !holdPage(extra->placed.mark, stamp)) extra->made = false;
        return true;
    }

    // `paired`: the quad samples a place of two channels, the glyph and its outline. The page is
    // held already (placeKept, ensure).
    void record(const GlyphTarget& target, const CKXDrawList::GlyphBox& box, uint32_t page,
                const std::shared_ptr<GlyphPageMark>& mark, bool paired = false) {
        if (target.laidOut != nullptr) {
            // Kept as laid out, with the marks of the pages it samples.
            if (mark && target.laidOutPages != nullptr &&
                std::find(target.laidOutPages->begin(), target.laidOutPages->end(), mark) ==
                    target.laidOutPages->end())
                target.laidOutPages->push_back(mark);
            target.laidOut->push_back({box, page, target.outline, paired});
            return;
        }
        // A run's page is marked once, when the run begins: the frame keeps every page it samples.
        const std::vector<CKXDrawList::Run>& runs = target.list->runs();
        if (page != CKXDrawList::kNoPage &&
            (runs.empty() || runs.back().kind != CKXDrawList::RunKind::Glyphs ||
             runs.back().page != page)) {
            ZR_Guard guard(&textLock());
            glyphAtlas().use(page);
        }
        target.list->setGlyphPages(&glyphAtlas());
        target.list->addGlyphBox(box, target.at, page, paired ? target.outlineGrey : 0.0f);
    }

    // A bitmap of the glyph's own, placed in the atlas; its box is where it lies from the
    // glyph's origin.
    struct Extra {
        bool made = false;
        PlacedGlyph placed;
    };
    using MakeExtra = bool (*)(FT_Face, FT_UInt, const GlyphOwner&, PlacedGlyph*);

    // Found or made the first time it is asked for, its page held for the frame of `stamp`;
    // false when it cannot be.
    bool ensure(Extra& extra, GlyphKind kind, MakeExtra make, uint64_t stamp) {
        if (extra.made) return extra.placed.place.page != CKXDrawList::kNoPage;
        extra.made = true;
        if (findPlaced(owner_, index_, kind, &extra.placed) && holdPage(extra.placed.mark, stamp))
            return placeKept(stamp) && extra.made;
        if (!make(face_, index_, owner_, &extra.placed)) {
            extra.placed = PlacedGlyph{};
            return false;
        }
        ++threadTextMakeCounts().glyphsRasterised;
        // Room for it may have taken the glyph's own page: that is made again.
        return placeKept(stamp) && extra.made;
    }

    // Both corners are whole pixels from the glyph's origin, as the glyph's own quad is.
    void recordExtra(const GlyphTarget& target, const Extra& extra, float dx, float dy) {
        const CKXGlyphAtlas::Place& place = extra.placed.place;
        const float w = static_cast<float>(extra.placed.width);
        const float h = static_cast<float>(extra.placed.height);
        const float u0 = static_cast<float>(place.x) / static_cast<float>(place.pageWidth);
        const float v0 = static_cast<float>(place.y) / static_cast<float>(place.pageHeight);
        const float u1 = static_cast<float>(place.x + w) / static_cast<float>(place.pageWidth);
        const float v1 = static_cast<float>(place.y + h) / static_cast<float>(place.pageHeight);
        const float x = dx + (static_cast<float>(extra.placed.left) - cornerX_);
        const float y = dy + (static_cast<float>(extra.placed.top) - cornerY_);
        const CKXDrawList::GlyphBox box = {x, y, x + w, y - h, u0, v0, u1, v1};
        record(target, box, place.page, extra.placed.mark, target.pairedOutline);
    }

    // The stroked outline alone, in the target's colour.
    void recordOutline(const GlyphTarget& target, float dx, float dy) {
        if (source_.page == CKXDrawList::kNoPage) return;  // a blank glyph has no outline
        if (ensure(outline_, GlyphKind::Outline, rasteriseOutline, target.frameStamp))
            recordExtra(target, outline_, dx, dy);
    }

    FTPoint advance_;
    float cornerX_, cornerY_, width_, height_;
    float u0_ = 0, v0_ = 0, u1_ = 0, v1_ = 0;
    FT_Face face_;
    FT_UInt index_;
    GlyphOwner owner_;
    CKXGlyphAtlas::Place source_;
    std::shared_ptr<GlyphPageMark> sourceMark_;
    Extra outline_;
    Extra pair_;
    const GlyphTarget* const* target_;
};

}  // namespace

CKXRecordingFont::CKXRecordingFont(SharedFontFile file, uint64_t face)
    : FontFileHold(std::move(file)),
      FTFont(FontFileHold::file->bytes.get(), FontFileHold::file->size),
      blocksMet_((kCodes >> 8) + 1, false) {
    ZR_Guard guard(&textLock());
    face_ = face;
    serial_ = ++fontSerials;
    owner_ = glyphAtlas().acquireOwner(face);
    GlyphLoadFlags(kLoadFlags);
}

CKXRecordingFont::~CKXRecordingFont() {
    fontsChanged();
    ZR_Guard guard(&textLock());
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

// A text of any code point, and the character after it, with a code beyond U+FFFF kept only where
// the face maps it.
struct CKXRecordingFont::WideText {
    std::vector<wchar_t> units;
    int count = 0;  // of the text, without the character after it
    bool ownGlyphs = false;  // whether a code of the text is kept beyond U+FFFF
};

namespace {

// The text in pieces: runs within U+FFFF, for FTGL, and each code beyond it, for the font's own
// glyph, in order.
template <typename Run, typename Own>
void walkPieces(const std::vector<wchar_t>& units, int count, Run run, Own own) {
    int begin = 0;
    for (int i = 0; i <= count; ++i) {
        if (i < count && codeOf(units[i]) <= kLastFtglCode) continue;
        if (i > begin) run(begin, i);
        if (i < count) own(i);
        begin = i + 1;
    }
}

}  // namespace

bool CKXRecordingFont::widen(const wchar_t* text, int length, WideText* wide) {
    const int count = textLength(text, length);
    // FTGL reads the character after the text for its kerning: it is looked at too.
    const wchar_t* end = text + count + 1;
    if (std::none_of(text, end, [](wchar_t unit) { return codeOf(unit) > kLastFtglCode; }))
        return false;
    wide->units.assign(text, end);
    wide->count = count;
    wide->ownGlyphs = false;
    for (int i = 0; i <= count; ++i) {
        wchar_t& unit = wide->units[static_cast<size_t>(i)];
        if (codeOf(unit) <= kLastFtglCode) continue;
        if (faceIndex(unit) == 0)
            unit = static_cast<wchar_t>(kLastFtglCode);
        else if (i < count)
            wide->ownGlyphs = true;
    }
    return true;
}

FT_Face CKXRecordingFont::ftglFace() {
    if (ftglFace_ == nullptr) {
        noteText(L" ", 1);
        FTFont::Advance(L" ", 1, FTPoint());
    }
    return ftglFace_;
}

FT_UInt CKXRecordingFont::faceIndex(wchar_t code) {
    if (codeOf(code) >= kCodes) return 0;
    FT_Face face = ftglFace();
    return face != nullptr ? FT_Get_Char_Index(face, codeOf(code)) : 0;
}

FTPoint CKXRecordingFont::kerning(FT_UInt left, FT_UInt right) {
    // As FTGL kerns: unfitted, none with the missing glyph.
    FT_Face face = ftglFace();
    FT_Vector kern{0, 0};
    if (face == nullptr || !FT_HAS_KERNING(face) || left == 0 || right == 0 ||
        FT_Get_Kerning(face, left, right, FT_KERNING_UNFITTED, &kern) != 0)
        return FTPoint(0.0f, 0.0f);
    return FTPoint(static_cast<float>(kern.x) / 64.0f, static_cast<float>(kern.y) / 64.0f);
}

FTGlyph* CKXRecordingFont::wideGlyph(wchar_t code) {
    const auto found = wideGlyphs_.find(code);
    if (found != wideGlyphs_.end()) return found->second.get();
    const FT_UInt index = faceIndex(code);
    // Loaded as FTGL loads its glyphs, into the same face's slot.
    if (index == 0 || FT_Load_Glyph(ftglFace_, index, kLoadFlags) != 0) return nullptr;
    std::unique_ptr<FTGlyph> glyph(MakeGlyph(ftglFace_->glyph));
    if (!glyph) return nullptr;  // asked for again when next met, as FTGL does
    FTGlyph* made = glyph.get();
    try {
        wideGlyphs_.emplace(code, std::move(glyph));
    } catch (...) {
        --glyphs_;
        throw;
    }
    return made;
}

FTPoint CKXRecordingFont::Render(const wchar_t* text, int length, FTPoint position,
                                 FTPoint spacing, int renderMode) {
    WideText wide;
    if (!widen(text, length, &wide))
        return FTFont::Render(text, length, position, spacing, renderMode);
    const wchar_t* units = wide.units.data();
    if (!wide.ownGlyphs) return FTFont::Render(units, length, position, spacing, renderMode);
    walkPieces(
        wide.units, wide.count,
        [&](int begin, int end) {
            position = FTFont::Render(units + begin, end - begin, position, spacing, renderMode);
        },
        [&](int at) {
            // As FTGL renders a glyph: at the pen, then its advance and the kerning.
            if (FTGlyph* glyph = wideGlyph(units[at]))
                position += glyph->Render(position, renderMode) +
                            kerning(faceIndex(units[at]), faceIndex(units[at + 1]));
            if (units[at + 1] != 0) position += spacing;
        });
    return position;
}

float CKXRecordingFont::Advance(const wchar_t* text, int length, FTPoint spacing) {
    WideText wide;
    if (!widen(text, length, &wide)) return FTFont::Advance(text, length, spacing);
    const wchar_t* units = wide.units.data();
    if (!wide.ownGlyphs) return FTFont::Advance(units, length, spacing);
    float advance = 0.0f;
    walkPieces(
        wide.units, wide.count,
        [&](int begin, int end) { advance += FTFont::Advance(units + begin, end - begin, spacing); },
        [&](int at) {
            if (FTGlyph* glyph = wideGlyph(units[at]))
                advance += glyph->Advance() +
                           kerning(faceIndex(units[at]), faceIndex(units[at + 1])).Xf();
            if (units[at + 1] != 0) advance += spacing.Xf();
        });
    return advance;
}

FTBBox CKXRecordingFont::BBox(const wchar_t* text, int length, FTPoint position,
                              FTPoint spacing) {
    WideText wide;
    if (!widen(text, length, &wide)) return FTFont::BBox(text, length, position, spacing);
    const wchar_t* units = wide.units.data();
    if (!wide.ownGlyphs) return FTFont::BBox(units, length, position, spacing);
    FTBBox box;
    bool first = true;
    const auto add = [&](const FTBBox& piece) {
        if (first)
            box = piece;
        else
            box |= piece;
        first = false;
    };
    walkPieces(
        wide.units, wide.count,
        [&](int begin, int end) {
            add(FTFont::BBox(units + begin, end - begin, position, spacing));
            position += FTPoint(FTFont::Advance(units + begin, end - begin, spacing), 0.0f);
        },
        [&](int at) {
            if (FTGlyph* glyph = wideGlyph(units[at])) {
                FTBBox ink = glyph->BBox();
                ink += position;
                add(ink);
                position += FTPoint(glyph->Advance() +
                                        kerning(faceIndex(units[at]), faceIndex(units[at + 1])).Xf(),
                                    0.0f);
            }
            if (units[at + 1] != 0) position += spacing;
        });
    return box;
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
    {
        // Fonts of other sets keep the bitmaps they share; the last one lets them go.
        ZR_Guard guard(&textLock());
        glyphAtlas().releaseOwner(owner_);
        owner_ = glyphAtlas().acquireOwner(face_);
    }
    wideGlyphs_.clear();
    glyphs_ = 0;
    blocks_ = 0;
    blocksMet_.assign(blocksMet_.size(), false);
    return sized;
}

FTGlyph* CKXRecordingFont::MakeGlyph(FT_GlyphSlot slot) {
    if (slot == nullptr) return nullptr;
    if (ftglFace_ == nullptr) ftglFace_ = slot->face;
    try {
        PlacedGlyph placed;
        // Rendered before FTGlyph reads the slot, as FTGL's texture glyphs are.
        const GlyphOwner owner{owner_, serial_};
        if (!placeGlyph(slot, owner, &placed)) return nullptr;
        FTGlyph* glyph = new (std::nothrow) CKXAtlasGlyph(slot, placed, owner, &target_);
        if (glyph != nullptr) ++glyphs_;
        return glyph;
    } catch (...) {
        return nullptr;
    }
}

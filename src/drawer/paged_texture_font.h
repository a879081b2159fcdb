#pragma once

#include "drawer/glyph_pages.h"

#include <FTGL/ftgl.h>

// An FTGL font built on FTGL's extension point: its glyphs are FTGL's own texture glyphs, so the
// layout, metrics and quads are those of FTTextureFont, but they are packed into small pages made
// as glyphs are first used. (FTTextureFont sizes its first texture for every glyph of the face,
// tens to hundreds of MB for a CJK face.) Its textures belong to the context it first drew in.
class CKXPagedTextureFont : public FTFont {
public:
    explicit CKXPagedTextureFont(const char* fontPath);
    ~CKXPagedTextureFont() override;

    // FTGL's generic render leaves texturing and blending to the caller; these set them around
    // the layout and restore them after.
    using FTFont::Render;
    FTPoint Render(const char* text, const int length, FTPoint position, FTPoint spacing,
                   int renderMode) override;
    FTPoint Render(const wchar_t* text, const int length, FTPoint position, FTPoint spacing,
                   int renderMode) override;

    CKXGlyphPages& pages() { return pages_; }
    const CKXGlyphPages& pages() const { return pages_; }

protected:
    FTGlyph* MakeGlyph(FT_GlyphSlot slot) override;

private:
    CKXGlyphPages pages_;
};

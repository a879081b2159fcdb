#include "drawer/paged_texture_font.h"

#include <new>

namespace {

// FTGL remembers the last glyph texture it bound in a process-wide static that only
// FTTextureFont's render resets, so after the host binds a texture of its own FTGL may skip the
// bind and draw the glyph with the host's texture. Each glyph binds its page itself.
class CKXPageGlyph : public FTTextureGlyph {
public:
    CKXPageGlyph(FT_GlyphSlot slot, const GlyphPlace& place)
        : FTTextureGlyph(slot, static_cast<int>(place.texture), place.x, place.y, place.pageWidth,
                         place.pageHeight),
          texture_(place.texture) {}

    const FTPoint& Render(const FTPoint& pen, int renderMode) override {
        glBindTexture(GL_TEXTURE_2D, texture_);
        return FTTextureGlyph::Render(pen, renderMode);
    }

private:
    GLuint texture_;
};

// Saves the enable flags, blending and texture state (bindings and environment) for the render.
class GlyphRenderState {
public:
    GlyphRenderState() {
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    ~GlyphRenderState() { glPopAttrib(); }
    GlyphRenderState(const GlyphRenderState&) = delete;
    GlyphRenderState& operator=(const GlyphRenderState&) = delete;
};

// The glyph upload reads client memory; the host's unpack settings must not reshape it.
class GlyphUploadState {
public:
    GlyphUploadState() {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    }
    ~GlyphUploadState() { glPopClientAttrib(); }
    GlyphUploadState(const GlyphUploadState&) = delete;
    GlyphUploadState& operator=(const GlyphUploadState&) = delete;
};

}  // namespace

CKXPagedTextureFont::CKXPagedTextureFont(const char* fontPath) : FTFont(fontPath) {
    // As FTTextureFont loads its glyphs: outlines only, unhinted.
    GlyphLoadFlags(FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
}

CKXPagedTextureFont::~CKXPagedTextureFont() = default;

FTPoint CKXPagedTextureFont::Render(const char* text, const int length, FTPoint position,
                                    FTPoint spacing, int renderMode) {
    GlyphRenderState state;
    return FTFont::Render(text, length, position, spacing, renderMode);
}

FTPoint CKXPagedTextureFont::Render(const wchar_t* text, const int length, FTPoint position,
                                    FTPoint spacing, int renderMode) {
    GlyphRenderState state;
    return FTFont::Render(text, length, position, spacing, renderMode);
}

FTGlyph* CKXPagedTextureFont::MakeGlyph(FT_GlyphSlot slot) {
    if (slot == nullptr) return nullptr;
    try {
        GlyphPlace place;
        // Rendering here tells the bitmap's size before a place is chosen; FTTextureGlyph's own
        // render of the slot then finds a bitmap and keeps it.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
            slot->format == FT_GLYPH_FORMAT_BITMAP &&
            !pages_.place(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows),
                          &place))
            return nullptr;
        GlyphUploadState upload;
        return new (std::nothrow) CKXPageGlyph(slot, place);
    } catch (...) {
        return nullptr;
    }
}

#pragma once

#include "drawlist/draw_list.h"
#include "drawlist/glyph_pages.h"
#include "gl/gl_context_kind.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The glyph-page textures of one GL context: made from the atlas's pages when a frame first
// samples them, refreshed when glyphs were added since, and deleted once their page is gone.
// GL_ALPHA textures for fixed function, GL_R8 where core profiles and OpenGL ES 3 have no alpha;
// the pages of glyphs with their outlines GL_RG8, or for fixed function GL_LUMINANCE8_ALPHA8
// with the two mixed (the glyph's share of the coverage, and the coverage).
// Every member is called on the thread whose context this is, with it current; the pages are read
// under their lock for the copy of a page only, never during a GL call. Nothing here deletes a
// texture on its own destruction: that needs the context current (deleteAll()).
class CKXContextTextures {
public:
    explicit CKXContextTextures(const GlContextTraits& traits);
    CKXContextTextures(const CKXContextTextures&) = delete;
    CKXContextTextures& operator=(const CKXContextTextures&) = delete;

    // Deletes the textures of released pages, then makes or refreshes those the list samples.
    // Binds GL_TEXTURE_2D: call inside the caller's saved texture state.
    void prepare(const CKXDrawList& list);
    // 0 for a page without a texture.
    unsigned int textureFor(uint32_t page) const;
    // The page's texture holds glyphs with their outlines.
    bool holdsOutlines(uint32_t page) const;

    size_t textureCount() const { return textures_.size(); }
    // Textures whose pages were released since this context last drew: deleted at its next draw.
    size_t pendingReleases(const CKXGlyphPages& pages) const;
    size_t textureBytes() const;
    // The names of every texture, for a record that outlives this set.
    std::vector<unsigned int> names() const;
    // Deletes every texture: the context must be current, or share them with the current one.
    void deleteAll();

private:
    struct Texture {
        unsigned int name;
        int width;
        int height;
        int channels;
        uint64_t revision;
    };

    // A page whose bytes changed since this context uploaded it, copied out of the atlas.
    struct Changed {
        uint32_t page;
        int width;
        int height;
        int channels;
        uint64_t revision;
    };

    void collectGone(const CKXGlyphPages& pages);
    void collectSampled(uint32_t page);
    bool copyIfChanged(const CKXGlyphPages& pages, uint32_t page, std::vector<unsigned char>& bytes,
                       Changed* changed) const;
    void upload(const Changed& changed, const std::vector<unsigned char>& bytes);

    std::unordered_map<uint32_t, Texture> textures_;
    uint64_t releasedSeen_ = 0;
    // Kept from frame to frame, so that a frame with nothing new allocates nothing.
    std::vector<unsigned int> gone_;
    std::vector<uint32_t> checked_;
    GlContextTraits traits_;
};

#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <vector>

typedef struct __GLXcontextRec* GLXContext;

// Where one glyph's bitmap lives: its texture, its top-left texel and the texture's size.
struct GlyphPlace {
    GLuint texture = 0;
    int x = 0;
    int y = 0;
    int pageWidth = 1;
    int pageHeight = 1;
};

// Small alpha textures that glyph bitmaps are packed into, row by row, as glyphs are first used.
// A glyph too big for a shared page gets a texture of its own. All textures belong to the GL
// context that was current when the first one was made; they may only be deleted under it.
class CKXGlyphPages {
public:
    static constexpr int kPageSize = 256;
    static constexpr int kPadding = 2;

    CKXGlyphPages() = default;
    // Deletes the textures when their context is current; otherwise their names are dropped, since
    // deleting them here would delete another context's textures of the same names.
    ~CKXGlyphPages();
    CKXGlyphPages(const CKXGlyphPages&) = delete;
    CKXGlyphPages& operator=(const CKXGlyphPages&) = delete;

    // Room for a bitmap of width x height texels, making a texture when needed (binds it to
    // GL_TEXTURE_2D). False when no texture the GL allows can hold it or memory runs out.
    bool place(int width, int height, GlyphPlace* place);
    // Hands the texture names over for deletion under their own context later.
    std::vector<GLuint> releaseNames();
    // Drops the names without deleting the textures: for when their context is gone.
    void forgetTextures() noexcept;
    GLXContext context() const { return context_; }
    size_t textureBytes() const;
    size_t pageCount() const { return pages_.size(); }

private:
    struct Page {
        GLuint texture;
        int width;
        int height;
        int penX;
        int penY;
        int rowHeight;
    };

    bool placeShared(int width, int height, GlyphPlace* place);
    bool placeOwn(int width, int height, GlyphPlace* place);
    bool addPage(int width, int height);
    int maxTextureSize();

    std::vector<Page> pages_;
    int shared_ = -1;  // index of the shared page being filled
    int maxTextureSize_ = 0;
    GLXContext context_ = nullptr;
};

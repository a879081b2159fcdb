/*
 * Finds room for glyph bitmaps in alpha textures and reports the texture and texel position; the
 * bitmap itself is not uploaded here. place sends a glyph to the shared page or, if it is too big,
 * to a page of its own, and both get new textures through addPage, which checks GL's size limit
 * and notes the owning context. Placing needs that context to be current, while releaseNames and
 * forgetTextures make no GL calls.
 */
#include "drawer/glyph_pages.h"

#include <GL/glx.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Rounds up: 256 stays 256 and 257 gives 512, while 0 or less gives 1. Stopping at 1 << 30 keeps
// the shift from overflowing an int.
int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value && power < (1 << 30)) power <<= 1;
    return power;
}

// Zero-filled, so that filtering at glyph edges only ever meets transparent texels.
GLuint makeAlphaTexture(int width, int height) {
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unique_ptr<unsigned char[]> zeros(new (std::nothrow) unsigned char[bytes]());
    if (!zeros) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The buffer holds exactly width * height bytes, so the host's row length, skips or alignment
    // could make GL read past its end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 zeros.get());
    glPopClientAttrib();
    return texture;
}

}  // namespace

CKXGlyphPages::~CKXGlyphPages() {
    if (pages_.empty() || glXGetCurrentContext() != context_) return;
    for (const Page& page : pages_) glDeleteTextures(1, &page.texture);
}

// The result is reset first, so a blank glyph and a failure both leave texture 0 and a page size
// of 1 x 1.
bool CKXGlyphPages::place(int width, int height, GlyphPlace* place) {
    *place = GlyphPlace{};
    if (width <= 0 || height <= 0) return true;  // nothing to upload: a blank glyph
    // With 256 texel pages and a padding of 2 on both sides, the largest shared glyph is 252 x
    // 252; it fills a page exactly, as 2 + 252 + 2 = 256.
    const int inner = kPageSize - 2 * kPadding;
    if (width > inner || height > inner) return placeOwn(width, height, place);
    return placeShared(width, height, place);
}

bool CKXGlyphPages::placeShared(int width, int height, GlyphPlace* place) {
    if (shared_ >= 0) {
        Page& page = pages_[shared_];
        // Starts a new row when the glyph does not fit beside the last one. Glyphs 100 wide go at
        // x = 2 and 104; a third at 206 would need 308 texels, so it moves to the next row.
        if (page.penX + width + kPadding > page.width) {
            page.penX = kPadding;
            page.penY += page.rowHeight;
            page.rowHeight = 0;
        }
    }
    // Checked after the row change, since that moves penY down. Room left on the old page is not
    // used again.
    if (shared_ < 0 || pages_[shared_].penY + height + kPadding > pages_[shared_].height) {
        if (!addPage(kPageSize, kPageSize)) return false;
        shared_ = static_cast<int>(pages_.size()) - 1;
    }
    Page& page = pages_[shared_];
    *place = {page.texture, page.penX, page.penY, page.width, page.height};
    page.penX += width + kPadding;
    // The tallest glyph of the row, with its padding, decides where the next row starts.
    page.rowHeight = std::max(page.rowHeight, height + kPadding);
    return true;
}

bool CKXGlyphPages::placeOwn(int width, int height, GlyphPlace* place) {
    // A 300 x 40 glyph needs 304 x 44 with padding and gets a 512 x 64 texture. shared_ is left
    // alone, so small glyphs go on filling their page.
    const int pageWidth = nextPowerOfTwo(width + 2 * kPadding);
    const int pageHeight = nextPowerOfTwo(height + 2 * kPadding);
    if (!addPage(pageWidth, pageHeight)) return false;
    const Page& page = pages_.back();
    *place = {page.texture, kPadding, kPadding, page.width, page.height};
    return true;
}

bool CKXGlyphPages::addPage(int width, int height) {
    if (width > maxTextureSize() || height > maxTextureSize()) return false;
    // With the capacity reserved, the push_back below cannot throw and lose the name of a texture
    // just made.
    pages_.reserve(pages_.size() + 1);  // may throw before any texture exists
    const GLuint texture = makeAlphaTexture(width, height);
    if (texture == 0) return false;
    if (pages_.empty()) context_ = glXGetCurrentContext();
    pages_.push_back({texture, width, height, kPadding, kPadding, 0});
    return true;
}

int CKXGlyphPages::maxTextureSize() {
    // Asked once and then kept; 0 means not known yet.
    if (maxTextureSize_ == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    return maxTextureSize_;
}

std::vector<GLuint> CKXGlyphPages::releaseNames() {
    std::vector<GLuint> names;
    // Reserving may throw, but the pages still hold their names at that point; nothing after it
    // can fail.
    names.reserve(pages_.size());
    for (const Page& page : pages_) names.push_back(page.texture);
    forgetTextures();
    return names;
}

void CKXGlyphPages::forgetTextures() noexcept {
    pages_.clear();
    // The index would point into the emptied list; -1 makes placeShared start a new page.
    shared_ = -1;
}

size_t CKXGlyphPages::textureBytes() const {
    size_t bytes = 0;
    for (const Page& page : pages_) bytes += static_cast<size_t>(page.width) * page.height;
    return bytes;
}

#include "gl/context_textures.h"

#include "drawlist/glyph_pages.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace {

void setUpTexture(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// The upload reads client memory: the host's unpack settings and a bound unpack buffer must not
// reshape it, and all of them are the host's again afterwards. Core profiles and OpenGL ES have
// no attribute stack, so each is saved by hand.
class UnpackState {
public:
    explicit UnpackState(const GlContextTraits& traits) : traits_(traits) {
        if (traits_.hasUnpackBuffers()) {
            glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
            if (buffer_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        }
        for (size_t i = 0; i < count(); ++i) {
            glGetIntegerv(kNames[i], &saved_[i]);
            if (saved_[i] != kWanted[i]) glPixelStorei(kNames[i], kWanted[i]);
        }
    }
    ~UnpackState() {
        for (size_t i = 0; i < count(); ++i)
            if (saved_[i] != kWanted[i]) glPixelStorei(kNames[i], saved_[i]);
        if (buffer_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(buffer_));
    }
    UnpackState(const UnpackState&) = delete;
    UnpackState& operator=(const UnpackState&) = delete;

private:
    // The byte-order switches exist on desktop GL only; they come last.
    static constexpr GLenum kNames[] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,
                                        GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                                        GL_UNPACK_LSB_FIRST, GL_UNPACK_SWAP_BYTES};
    static constexpr GLint kWanted[] = {1, 0, 0, 0, GL_FALSE, GL_FALSE};
    static constexpr size_t kAll = sizeof kNames / sizeof kNames[0];
    size_t count() const { return traits_.es ? kAll - 2 : kAll; }

    const GlContextTraits& traits_;
    GLint buffer_ = 0;
    GLint saved_[kAll] = {};
};

// Fixed function has no shader to mix a glyph over its outline: a page of two channels (the
// glyph's coverage, its outline's) becomes luminance, the glyph's share of the two, and alpha,
// the glyph over its outline. A texture combiner then takes the text colour where the share is
// 1 and the outline's grey where it is 0, as the shaders do from the two coverages.
void mixForFixedFunction(std::vector<unsigned char>& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const float glyph = static_cast<float>(bytes[i]) / 255.0f;
        const float outline = static_cast<float>(bytes[i + 1]) / 255.0f * (1.0f - glyph);
        const float both = glyph + outline;
        const float share = both > 0.0f ? glyph / both : 0.0f;
        bytes[i] = static_cast<unsigned char>(share * 255.0f + 0.5f);
        bytes[i + 1] = static_cast<unsigned char>(both * 255.0f + 0.5f);
    }
}

}  // namespace

CKXContextTextures::CKXContextTextures(const GlContextTraits& traits) : traits_(traits) {}

// Which pages changed is read under one hold of the text lock per frame (a frame samples a few
// pages in many runs, and other ports' text waits for the lock); each changed page is then copied
// and uploaded on its own, so that no more than one page is copied out at a time.
void CKXContextTextures::prepare(const CKXDrawList& list) {
    gone_.clear();
    checked_.clear();
    const CKXGlyphPages* pages = list.glyphPages();
    if (pages == nullptr) return;  // a list without glyphs
    {
        GlyphPagesHold hold(*pages);
        collectGone(*pages);
        for (const CKXDrawList::Run& run : list.runs())
            if (run.kind == CKXDrawList::RunKind::Glyphs && list.pageOf(run) != CKXDrawList::kNoPage)
                collectSampled(list.pageOf(run));
    }
    if (!gone_.empty()) glDeleteTextures(static_cast<GLsizei>(gone_.size()), gone_.data());
    // Freed with the frame: a context keeps no copy of what it uploaded.
    std::vector<unsigned char> bytes;
    for (uint32_t page : checked_) {
        Changed changed{page, 0, 0, 1, 0};
        if (!copyIfChanged(*pages, page, bytes, &changed)) continue;
        if (changed.channels == 2 && traits_.backend == GlBackendKind::FixedFunction)
            mixForFixedFunction(bytes);
        upload(changed, bytes);
    }
}

void CKXContextTextures::collectGone(const CKXGlyphPages& pages) {
    if (pages.releasedPages() == releasedSeen_) return;
    releasedSeen_ = pages.releasedPages();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (pages.alive(it->first)) {
            ++it;
            continue;
        }
        gone_.push_back(it->second.name);
        it = textures_.erase(it);
    }
}

void CKXContextTextures::collectSampled(uint32_t page) {
    if (std::find(checked_.begin(), checked_.end(), page) != checked_.end()) return;
    checked_.push_back(page);
}

bool CKXContextTextures::copyIfChanged(const CKXGlyphPages& pages, uint32_t page,
                                       std::vector<unsigned char>& bytes, Changed* changed) const {
    auto known = textures_.find(page);
    const uint64_t knownRevision = known == textures_.end() ? 0 : known->second.revision;
    GlyphPagesHold hold(pages);
    return pages.copyIfChanged(page, knownRevision, bytes, &changed->width, &changed->height,
                               &changed->channels, &changed->revision);
}

void CKXContextTextures::upload(const Changed& changed, const std::vector<unsigned char>& bytes) {
    auto known = textures_.find(changed.page);
    const int width = changed.width, height = changed.height;
    // Fixed function samples alpha, and a page of glyphs with their outlines mixed as luminance
    // and alpha; the shaders read the red channel, and the green one of pages with outlines.
    const bool red = traits_.backend != GlBackendKind::FixedFunction;
    const bool pair = changed.channels == 2;
    UnpackState unpack(traits_);
    const GLenum format = pair ? (red ? GL_RG : GL_LUMINANCE_ALPHA) : red ? GL_RED : GL_ALPHA;
    const GLint internalFormat =
        pair ? (red ? GL_RG8 : GL_LUMINANCE8_ALPHA8) : red ? GL_R8 : GL_ALPHA;
    if (known != textures_.end() && known->second.width == width &&
        known->second.height == height) {
        glBindTexture(GL_TEXTURE_2D, known->second.name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE,
                        bytes.data());
        known->second.revision = changed.revision;
        return;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return;
    setUpTexture(name);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format,
                 GL_UNSIGNED_BYTE, bytes.data());
    try {
        textures_[changed.page] = {name, width, height, changed.channels, changed.revision};
    } catch (...) {
        glDeleteTextures(1, &name);
    }
}

GLuint CKXContextTextures::textureFor(uint32_t page) const {
    auto texture = textures_.find(page);
    return texture == textures_.end() ? 0 : texture->second.name;
}

bool CKXContextTextures::holdsOutlines(uint32_t page) const {
    auto texture = textures_.find(page);
    return texture != textures_.end() && texture->second.channels == 2;
}

size_t CKXContextTextures::pendingReleases(const CKXGlyphPages& pages) const {
    GlyphPagesHold hold(pages);
    return static_cast<size_t>(std::count_if(textures_.begin(), textures_.end(), [&](const auto& t) {
        return !pages.alive(t.first);
    }));
}

size_t CKXContextTextures::textureBytes() const {
    size_t bytes = 0;
    for (const auto& texture : textures_)
        bytes += static_cast<size_t>(texture.second.width) * texture.second.height *
                 texture.second.channels;
    return bytes;
}

std::vector<unsigned int> CKXContextTextures::names() const {
    std::vector<unsigned int> names;
    names.reserve(textures_.size());
    for (const auto& texture : textures_) names.push_back(texture.second.name);
    return names;
}

void CKXContextTextures::deleteAll() {
    // One by one: nothing to allocate, so it cannot fail on the way out.
    for (const auto& texture : textures_) glDeleteTextures(1, &texture.second.name);
    textures_.clear();
}

/*
 * Keeps a GL texture copy of the glyph atlas pages for each recently used context.
 * currentContextTextures finds or makes the set of the current context; prepare then deletes the
 * textures of released pages and uploads the pages a draw list uses, after which textureFor gives
 * the names to bind. The atlas is read under textLock and the list of sets under its own mutex,
 * while the GL calls run outside both. prepare needs the set's own context to be current.
 */
#include "drawer/context_textures.h"

#include "drawer/glyph_atlas.h"
#include "drawer/text_lock.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <mutex>

namespace {

// Guards the list of sets only; a set itself is used by the one thread its context is current on.
struct ContextSets {
    struct Entry {
        GlContextIdentity context;
        // Shared, so that a caller still holding the set can go on using it after the entry is
        // evicted or cleared.
        std::shared_ptr<CKXContextTextures> textures;
        // The clock's value when currentContextTextures last returned this set; the smallest one
        // is evicted first.
        uint64_t lastUse;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    uint64_t clock = 0;
};

ContextSets& contextSets() {
    static ContextSets sets;
    return sets;
}

// Leaves the texture bound, which the glTexImage2D call in upload relies on.
void setUpTexture(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default minifying filter expects mipmaps; without any, the texture would be incomplete
    // and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// The upload reads client memory: the host's unpack settings must not reshape it.
class UnpackState {
public:
    UnpackState() {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        // Rows are read back to back. With GL's default alignment of 4, a row of 5 bytes would be
        // read as 8 and the rows after it would shift.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
        glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    }
    ~UnpackState() { glPopClientAttrib(); }
    UnpackState(const UnpackState&) = delete;
    UnpackState& operator=(const UnpackState&) = delete;
};

}  // namespace

void CKXContextTextures::prepare(const CKXDrawList& list) {
    releaseGone();
    for (const CKXDrawList::Run& run : list.runs())
        if (run.kind == CKXDrawList::RunKind::Glyphs && run.page != CKXDrawList::kNoPage)
            upload(run.page);
}

// Names are collected under the lock and deleted after it, so other threads needing the atlas do
// not wait on GL.
void CKXContextTextures::releaseGone() {
    std::vector<GLuint> gone;
    {
        ZR_Guard guard(&textLock());
        const CKXGlyphAtlas& atlas = glyphAtlas();
        // An unchanged release count means no page has gone since the last look, which spares most
        // frames the walk over the map.
        if (atlas.releasedPages() == releasedSeen_) return;
        releasedSeen_ = atlas.releasedPages();
        for (auto it = textures_.begin(); it != textures_.end();) {
            if (atlas.alive(it->first)) {
                ++it;
                continue;
            }
            gone.push_back(it->second.name);
            it = textures_.erase(it);
        }
    }
    if (!gone.empty()) glDeleteTextures(static_cast<GLsizei>(gone.size()), gone.data());
}

void CKXContextTextures::upload(uint32_t page) {
    auto known = textures_.find(page);
    // Revision 0 stands for a page that this context has no texture of yet.
    const uint64_t knownRevision = known == textures_.end() ? 0 : known->second.revision;
    int width = 0, height = 0;
    uint64_t revision = 0;
    {
        // The texels are copied to scratch_ under the lock; the upload below reads that copy, so
        // the atlas may change meanwhile.
        ZR_Guard guard(&textLock());
        if (!glyphAtlas().copyIfChanged(page, knownRevision, scratch_, &width, &height, &revision))
            return;
    }
    UnpackState unpack;
    // A texture of the same size is rewritten in place and keeps its name.
    if (known != textures_.end() && known->second.width == width &&
        known->second.height == height) {
        glBindTexture(GL_TEXTURE_2D, known->second.name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_ALPHA, GL_UNSIGNED_BYTE,
                        scratch_.data());
        known->second.revision = revision;
        return;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // GL would refuse a page this large; textureFor gives 0 for a page that has no entry.
    if (width > maxSize || height > maxSize) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return;
    setUpTexture(name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 scratch_.data());
    // Adding the map entry can run out of memory. Nothing else knows the new name then, so the
    // texture is deleted here, and the next prepare that uses the page tries again.
    try {
        textures_[page] = {name, width, height, revision};
    } catch (...) {
        glDeleteTextures(1, &name);
    }
}

// Gives 0 for a page without a texture; binding 0 selects GL's default texture.
GLuint CKXContextTextures::textureFor(uint32_t page) const {
    auto texture = textures_.find(page);
    return texture == textures_.end() ? 0 : texture->second.name;
}

// Counts the textures whose pages are gone but which releaseGone has not deleted yet. Makes no GL
// calls, so the context need not be current.
size_t CKXContextTextures::pendingReleases() const {
    ZR_Guard guard(&textLock());
    return static_cast<size_t>(std::count_if(textures_.begin(), textures_.end(), [](const auto& t) {
        return !glyphAtlas().alive(t.first);
    }));
}

size_t CKXContextTextures::textureBytes() const {
    size_t bytes = 0;
    // One byte per texel, as the pages are uploaded as 8-bit alpha.
    for (const auto& texture : textures_)
        bytes += static_cast<size_t>(texture.second.width) * texture.second.height;
    return bytes;
}

// Returns null when no context is current. Otherwise the set may be new and empty, and prepare
// fills it.
std::shared_ptr<CKXContextTextures> currentContextTextures() {
    const GlContextIdentity context = currentGlContext();
    if (context.address == nullptr) return nullptr;
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    for (ContextSets::Entry& entry : sets.entries) {
        if (entry.context == context) {
            entry.lastUse = ++sets.clock;
            return entry.textures;
        }
    }
    // A set kept for another context at the same address is that destroyed context's.
    sets.entries.erase(std::remove_if(sets.entries.begin(), sets.entries.end(),
                                      [&](const ContextSets::Entry& entry) {
                                          // An entry with the same id as well was returned above,
                                          // so a match on the address here means a different id.
                                          return entry.context.address == context.address;
                                      }),
                       sets.entries.end());
    // Making room before the push keeps the list within kMaxContextTextureSets; one eviction is
    // enough because a call adds at most one entry.
    if (sets.entries.size() >= kMaxContextTextureSets) {
        auto oldest = std::min_element(
            sets.entries.begin(), sets.entries.end(),
            [](const ContextSets::Entry& a, const ContextSets::Entry& b) {
                return a.lastUse < b.lastUse;
            });
        sets.entries.erase(oldest);
    }
    sets.entries.push_back({context, std::make_shared<CKXContextTextures>(), ++sets.clock});
    return sets.entries.back().textures;
}

// A plain lookup: it makes no set and leaves lastUse alone, so asking does not protect a set from
// eviction.
std::shared_ptr<CKXContextTextures> contextTexturesOf(const GlContextIdentity& context) {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    for (const ContextSets::Entry& entry : sets.entries)
        if (entry.context == context) return entry.textures;
    return nullptr;
}

// Sets still held by callers live on; the next currentContextTextures call starts a new one.
void forgetContextTextures() {
    ContextSets& sets = contextSets();
    std::lock_guard<std::mutex> guard(sets.mutex);
    sets.entries.clear();
}

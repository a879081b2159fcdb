#include "drawer/text_font_cache.h"

#include "drawer/paged_texture_font.h"
#include "drawer/text_font_factory.h"

#include <FTGL/FTLibrary.h>
#include <GL/glx.h>
#include <GL/glxext.h>

#include <algorithm>

CKXTextFontCache::CKXTextFontCache() {
    // FTGL's FreeType library is a function-local static of its own; touching it first makes it
    // outlive this cache at exit, so the faces below are never released after their library.
    FTLibrary::Instance();
}

CKXTextFontCache::~CKXTextFontCache() {
    // At unload no context may be current: texture names are dropped, memory is released.
    for (const Entry& entry : entries_) {
        entry.font->pages().forgetTextures();
        delete entry.font;
    }
}

CKXTextFontCache::Context CKXTextFontCache::identify(GLXContext context) {
    static const auto contextID = reinterpret_cast<PFNGLXGETCONTEXTIDEXTPROC>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXGetContextIDEXT")));
    Context identity;
    identity.address = context;
    if (context != nullptr && contextID != nullptr) identity.id = contextID(context);
    return identity;
}

FTFont* CKXTextFontCache::fontFor(int32_t pixelSize) {
    const Context context = identify(glXGetCurrentContext());
    if (context.address == nullptr) return nullptr;
    releasePendingFor(context);
    for (Entry& entry : entries_) {
        if (entry.context == context && entry.pixelSize == pixelSize) {
            entry.lastUse = ++clock_;
            return entry.font;
        }
    }
    return build(context, pixelSize);
}

FTFont* CKXTextFontCache::build(Context context, int32_t pixelSize) {
    if (entries_.size() >= kMaxFonts) evictLeastRecentlyUsed(context);
    entries_.reserve(entries_.size() + 1);  // may throw before the font exists
    FTFont* font = makeTextFont(pixelSize, false);
    if (font == nullptr) return nullptr;
    entries_.push_back({context, pixelSize, static_cast<CKXPagedTextureFont*>(font), ++clock_});
    return font;
}

void CKXTextFontCache::releasePendingFor(Context context) {
    auto mine = [context](const PendingRelease& release) { return release.context == context; };
    for (const PendingRelease& release : pending_) {
        if (mine(release) && !release.names.empty())
            glDeleteTextures(static_cast<GLsizei>(release.names.size()), release.names.data());
    }
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(), mine), pending_.end());
}

void CKXTextFontCache::evictLeastRecentlyUsed(Context current) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                   [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
    if (oldest == entries_.end()) return;
    const Entry entry = *oldest;
    entries_.erase(oldest);
    retire(entry, current);
}

void CKXTextFontCache::retire(const Entry& entry, Context current) {
    if (entry.context != current) {
        PendingRelease release{entry.context, entry.font->pages().releaseNames()};
        if (!release.names.empty()) {
            if (pending_.size() >= kMaxPendingReleases) pending_.erase(pending_.begin());
            pending_.push_back(std::move(release));
        }
    }
    delete entry.font;  // its pages delete what they still hold, under the current context
}

size_t CKXTextFontCache::pendingReleasesFor(GLXContext address) const {
    const Context context = identify(address);
    return static_cast<size_t>(std::count_if(
        pending_.begin(), pending_.end(),
        [context](const PendingRelease& release) { return release.context == context; }));
}

size_t CKXTextFontCache::textureBytes() const {
    size_t bytes = 0;
    for (const Entry& entry : entries_) bytes += entry.font->pages().textureBytes();
    return bytes;
}

void CKXTextFontCache::clear() {
    const Context current = identify(glXGetCurrentContext());
    std::vector<Entry> entries;
    entries.swap(entries_);
    for (const Entry& entry : entries) retire(entry, current);
}

CKXTextFontCache& textFontCache() {
    static CKXTextFontCache cache;
    return cache;
}

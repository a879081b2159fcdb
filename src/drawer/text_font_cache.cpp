#include "drawer/text_font_cache.h"

#include "drawer/context_textures.h"
#include "drawer/glyph_atlas.h"
#include "drawer/recording_font.h"
#include "drawer/text_counters.h"
#include "drawer/text_font_factory.h"

#include <FTGL/FTLibrary.h>

#include <algorithm>

CKXTextFontCache::CKXTextFontCache() {
    // FTGL's FreeType library is a function-local static of its own; touching it first makes it
    // outlive this cache at exit, so the faces below are never released after their library.
    FTLibrary::Instance();
    glyphAtlas();  // likewise the atlas, which the fonts release their pages into
}

CKXTextFontCache::~CKXTextFontCache() {
    for (const Entry& entry : entries_) delete entry.font;
}

CKXRecordingFont* CKXTextFontCache::fontFor(int32_t pixelSize) {
    trim(kMaxFonts, pixelSize);
    for (Entry& entry : entries_) {
        if (entry.pixelSize == pixelSize && !entry.retired) {
            entry.lastUse = ++clock_;
            return entry.font;
        }
    }
    return build(pixelSize);
}

void CKXTextFontCache::pin(CKXRecordingFont* font) {
    for (Entry& entry : entries_)
        if (entry.font == font) ++entry.pins;
}

void CKXTextFontCache::unpin(CKXRecordingFont* font) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->font != font || it->pins == 0) continue;
        --it->pins;
        if (it->retired && it->pins == 0) {
            delete it->font;
            entries_.erase(it);
        }
        return;
    }
}

void CKXTextFontCache::retireAll() {
    for (Entry& entry : entries_) entry.retired = true;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->pins != 0) {
            ++it;
            continue;
        }
        delete it->font;
        it = entries_.erase(it);
    }
}

CKXRecordingFont* CKXTextFontCache::build(int32_t pixelSize) {
    trim(kMaxFonts - 1, pixelSize);
    entries_.reserve(entries_.size() + 1);  // may throw before the font exists
    FTFont* font = makeTextFont(pixelSize, false);
    if (font == nullptr) return nullptr;
    auto* recording = static_cast<CKXRecordingFont*>(font);
    entries_.push_back({pixelSize, recording, ++clock_, 0, false});
    ++threadTextMakeCounts().fontsBuilt;
    return recording;
}

void CKXTextFontCache::trim(size_t fonts, int32_t keep) {
    for (;;) {
        const bool overBytes = glyphAtlas().bytes() > kMaxGlyphBytes;
        if (!overBytes && entries_.size() <= fonts) return;
        auto victim = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->pins != 0 || it->pixelSize == keep) continue;
            if (victim == entries_.end() || it->lastUse < victim->lastUse) victim = it;
        }
        if (victim == entries_.end() && overBytes) {  // only `keep` can go
            victim = std::find_if(entries_.begin(), entries_.end(), [keep](const Entry& e) {
                return e.pixelSize == keep && e.pins == 0;
            });
        }
        if (victim == entries_.end()) return;  // the rest is pinned
        delete victim->font;
        entries_.erase(victim);
    }
}

size_t CKXTextFontCache::pendingReleasesFor(GLXContext context) const {
    const auto textures = contextTexturesOf(identifyContext(context));
    if (!textures) return 0;
    // The set takes textLock() itself to read the atlas: it is recursive.
    return textures->pendingReleases();
}

size_t CKXTextFontCache::glyphBytes() const { return glyphAtlas().bytes(); }

void CKXTextFontCache::clear() {
    std::vector<Entry> entries;
    entries.swap(entries_);
    for (const Entry& entry : entries) delete entry.font;
}

CKXTextFontCache& textFontCache() {
    static CKXTextFontCache cache;
    return cache;
}

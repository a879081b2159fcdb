/*
 * Finds or builds the font for a pixel size and keeps the set within its two bounds. A request
 * first searches the entries, builds on a miss after evicting for room, then trims glyph objects,
 * sparing the requested font until last. A counter raised on every hit or build orders the entries
 * by use. A returned pointer is borrowed: a later request may delete that font, and clearing
 * deletes them all.
 */
#include "text/text_font_cache.h"

#include "text/recording_font.h"
#include "text/text_counters.h"
#include "text/text_font_factory.h"
#include "text/text_lock.h"

#include <FTGL/FTLibrary.h>

#include <algorithm>

CKXTextFontCache::CKXTextFontCache(size_t maxFonts, size_t maxGlyphObjectBytes)
    : maxFonts_(maxFonts), maxGlyphObjectBytes_(maxGlyphObjectBytes) {
    // FTGL's FreeType library is a function-local static of its own; touching it first makes it
    // outlive this cache at exit, so the faces below are never released after their library.
    FTLibrary::Instance();
    glyphAtlas();  // likewise the atlas, which the fonts release their pages into
    textLock();    // and the lock their faces are closed under
}

CKXTextFontCache::~CKXTextFontCache() { clear(); }

CKXRecordingFont* CKXTextFontCache::fontFor(int32_t pixelSize) {
    CKXRecordingFont* font = nullptr;
    for (Entry& entry : entries_) {
        if (entry.pixelSize == pixelSize) {
            entry.lastUse = ++clock_;
            font = entry.font;
            break;
        }
    }
    if (font == nullptr) font = build(pixelSize);
    // Hits are trimmed too, since a font gains glyphs after it is handed out. On false the font is
    // already deleted.
    if (font == nullptr || !trimGlyphs(font)) return nullptr;
    return font;
}

CKXRecordingFont* CKXTextFontCache::build(int32_t pixelSize) {
    // Makes room first: with a limit of 32 and 32 entries, one goes and 31 stay. It stays gone
    // even if the build then fails.
    trimFonts(maxFonts_ - 1, pixelSize);
    entries_.reserve(entries_.size() + 1);  // may throw before the font exists
    FTFont* font = nullptr;
    {
        ZR_Guard guard(&textLock());
        font = makeTextFont(pixelSize, false);
    }
    if (font == nullptr) return nullptr;
    auto* recording = static_cast<CKXRecordingFont*>(font);
    entries_.push_back({pixelSize, recording, ++clock_});
    ++threadTextMakeCounts().fontsBuilt;
    return recording;
}

void CKXTextFontCache::trimFonts(size_t fonts, int32_t keep) {
    while (entries_.size() > fonts) {
        auto victim = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->pixelSize == keep) continue;
            if (victim == entries_.end() || it->lastUse < victim->lastUse) victim = it;
        }
        if (victim == entries_.end()) return;
        erase(victim);
    }
}

bool CKXTextFontCache::trimGlyphs(CKXRecordingFont* keep) {
    size_t bytes = glyphObjectBytes();
    while (bytes > maxGlyphObjectBytes_) {
        auto victim = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            // A font with nothing to drop would be picked again and again without lowering the
            // total.
            if (it->font == keep || it->font->glyphObjectBytes() == 0) continue;
            if (victim == entries_.end() || it->lastUse < victim->lastUse) victim = it;
        }
        if (victim == entries_.end())
            victim = std::find_if(entries_.begin(), entries_.end(),
                                  [keep](const Entry& e) { return e.font == keep; });
        if (victim == entries_.end()) return false;
        // Subtracted before the drop changes the count. With a limit of 100, an older font of 60
        // and `keep` at 50, 110 becomes 50 and the loop ends.
        bytes -= victim->font->glyphObjectBytes();
        if (!victim->font->dropGlyphs()) {
            const bool kept = victim->font != keep;
            erase(victim);
            if (!kept) return false;
        }
    }
    return true;
}

void CKXTextFontCache::erase(std::vector<Entry>::iterator entry) {
    // Copied out first, because erasing invalidates the iterator.
    CKXRecordingFont* font = entry->font;
    entries_.erase(entry);
    ZR_Guard guard(&textLock());
    delete font;
}

size_t CKXTextFontCache::glyphCount() const {
    size_t glyphs = 0;
    for (const Entry& entry : entries_) glyphs += entry.font->glyphCount();
    return glyphs;
}

size_t CKXTextFontCache::glyphObjectBytes() const {
    size_t bytes = 0;
    for (const Entry& entry : entries_) bytes += entry.font->glyphObjectBytes();
    return bytes;
}

// Counts the whole shared atlas, not this cache's share.
size_t CKXTextFontCache::glyphBytes() const { return glyphAtlas().bytes(); }

void CKXTextFontCache::clear() {
    std::vector<Entry> entries;
    // Empties the cache before any font is deleted, so no entry is left pointing at a deleted one.
    entries.swap(entries_);
    if (entries.empty()) return;
    ZR_Guard guard(&textLock());
    for (const Entry& entry : entries) delete entry.font;
}

/*
 * Gives a thread one font set and keeps its lock for the life of a HeldFontSet. The constructor
 * tries the sets without blocking, beginning with the thread's last one, and blocks only when it
 * got none that way; the destructor unlocks.
 */
#include "text/font_sets.h"

namespace {

// The set this thread held last; a plain integer, so that no thread-exit work ties the library
// to a thread.
thread_local size_t lastSet = 0;

}  // namespace

CKXFontSets::CKXFontSets()
    : sets_{{CKXTextFontCache::kMaxFonts, CKXTextFontCache::kMaxGlyphObjectBytes},
            {kOtherSetFonts, kOtherSetGlyphObjectBytes},
            {kOtherSetFonts, kOtherSetGlyphObjectBytes},
            {kOtherSetFonts, kOtherSetGlyphObjectBytes}} {
    static_assert(kSets == 4, "one initialiser a set");
}

void CKXFontSets::clear() {
    for (Set& set : sets_) {
        ZR_Guard guard(&set.lock);
        set.fonts.clear();
    }
}

uint64_t CKXFontSets::waitedNanoseconds() const {
    uint64_t waited = 0;
    for (const Set& set : sets_) waited += set.lock.waitedNanoseconds();
    return waited;
}

CKXFontSets& fontSets() {
    static CKXFontSets sets;
    return sets;
}

HeldFontSet::HeldFontSet(Which which) {
    CKXFontSets& sets = fontSets();
    size_t chosen = which == Which::Primary ? 0 : lastSet;
    bool held = false;
    for (size_t i = 0; which == Which::AnyFree && i < CKXFontSets::kSets && !held; ++i) {
        // With lastSet at 2 and four sets the tries go 2, 3, 0, 1.
        const size_t candidate = (lastSet + i) % CKXFontSets::kSets;
        if (sets.sets_[candidate].lock.tryEntry()) {
            chosen = candidate;
            held = true;
        }
    }
    // Primary skips the loop and so waits for set 0 even when others are free.
    if (!held) sets.sets_[chosen].lock.entry();
    // Set for Primary too, so this thread's next AnyFree search begins at set 0.
    lastSet = chosen;
    lock_ = &sets.sets_[chosen].lock;
    fonts_ = &sets.sets_[chosen].fonts;
}

HeldFontSet::~HeldFontSet() { lock_->exit(); }

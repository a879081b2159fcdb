#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class FTFont;
class CKXPagedTextureFont;
typedef struct __GLXcontextRec* GLXContext;

// Paged texture fonts kept across calls, one per pixel size and GL context: a font's textures
// exist only in the context that was current when it drew first, so a draw in another context
// never uses it. A context is told apart by its address and its GLX resource id: one made after
// another was destroyed often gets the same address, and must not inherit its fonts. At most
// kMaxFonts are kept; the least recently used goes. A font leaving while another context is
// current gives its texture names to a queue that the owning context empties at its next draw:
// deleting them now would delete that context's own textures of the same names.
// Every member is called under textLock().
class CKXTextFontCache {
public:
    static constexpr size_t kMaxFonts = 32;
    // Queued releases of contexts that never draw again are dropped beyond this many.
    static constexpr size_t kMaxPendingReleases = 64;

    CKXTextFontCache();
    ~CKXTextFontCache();
    CKXTextFontCache(const CKXTextFontCache&) = delete;
    CKXTextFontCache& operator=(const CKXTextFontCache&) = delete;

    // The font of this size for the current context, built on first use; null when there is no
    // current context or no font can be made. Releases first what waits for this context.
    FTFont* fontFor(int32_t pixelSize);

    size_t fontCount() const { return entries_.size(); }
    // Releases queued for the context.
    size_t pendingReleasesFor(GLXContext context) const;
    size_t textureBytes() const;
    // Releases every font of the current context and forgets all others (whose texture names go to
    // the queue): for tests and benchmarks that need a cold cache.
    void clear();

private:
    struct Context {
        GLXContext address = nullptr;
        unsigned long id = 0;  // 0 where GLX cannot tell
        bool operator==(const Context& o) const { return address == o.address && id == o.id; }
        bool operator!=(const Context& o) const { return !(*this == o); }
    };
    static Context identify(GLXContext context);

    struct Entry {
        Context context;
        int32_t pixelSize;
        CKXPagedTextureFont* font;
        uint64_t lastUse;
    };
    struct PendingRelease {
        Context context;
        std::vector<GLuint> names;
    };

    FTFont* build(Context context, int32_t pixelSize);
    void releasePendingFor(Context context);
    void evictLeastRecentlyUsed(Context current);
    void retire(const Entry& entry, Context current);

    std::vector<Entry> entries_;
    std::vector<PendingRelease> pending_;
    uint64_t clock_ = 0;
};

// The process-wide cache.
CKXTextFontCache& textFontCache();

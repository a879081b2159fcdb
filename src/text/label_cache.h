#pragma once

#include "drawlist/draw_types.h"
#include "text/glyph_atlas.h"
#include "text/recording_font.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One character stacked, or the whole text along its side: where its quads end in the lists of
// its form, and its advance for a plate.
struct LaidOutPiece {
    float advance = 0.0f;
    uint32_t outlinesEnd = 0;
    uint32_t glyphsEnd = 0;
};

// A label's text laid out one way (along its side or stacked, with or without plate and
// outline): its pieces' quads relative to their origins, and the pages they sample.
struct LaidOutText {
    bool made = false;
    std::vector<LaidOutPiece> pieces;
    std::vector<LaidOutQuad> outlines;
    std::vector<LaidOutQuad> glyphs;
    std::vector<std::shared_ptr<GlyphPageMark>> pages;

    // Marks every page used by the frame of `stamp`, with no lock; false when one is gone, and the
    // text must be laid out again.
    bool holdPages(uint64_t stamp) const;
    size_t bytes() const;
};

// A label's text at one pixel size: the font's line metrics, its extent once measured, and each
// form it has been drawn in. Valid while the fonts' generation it was made with lasts.
struct CachedLabel {
    // Stacked or not, with or without plate, and no outline, an outline apart or one paired
    // with each glyph (backends that mix two channels).
    static constexpr int kForms = 12;
    static int formOf(bool stacked, bool plate, bool outline, bool paired) {
        const int outlineForm = !outline ? 0 : (paired ? 2 : 1);
        return (stacked ? 1 : 0) | (plate ? 2 : 0) | outlineForm << 2;
    }

    uint64_t fontsGeneration = 0;
    int32_t lineHeight = 0;
    float ascender = 0.0f;
    float descender = 0.0f;
    int32_t decodedCount = 0;
    bool measured = false;
    TextExtent extent{};
    LaidOutText forms[kForms];
};

// Labels a port has laid out, so that measuring and drawing one again is a look-up with no lock
// and no font. The key is the text's bytes (as many as the decoder reads) and the pixel size; the
// font is the one of that size, and a font going or letting go of its glyphs ends every label
// made before (recordingFontsGeneration). A page the atlas drops ends the forms that sample it.
// Bound: kMaxLabels labels and kMaxBytes of them, keys and quads counted, the least recently used
// going first after every measure or draw. The label in use would stay even alone beyond the
// bytes, but one text of 500 characters laid out in the eight forms one kind of context draws
// takes about 700 KiB.
// Owned by one drawer, used by one thread at a time; labels are trimmed outside the text lock.
class CKXLabelCache {
public:
    static constexpr size_t kMaxLabels = 4096;
    static constexpr size_t kMaxBytes = 4u << 20;
    // The most bytes of a text the decoder reads for 500 decoded bytes: a character begun at the
    // 500th is finished.
    static constexpr size_t kMaxKeyTextBytes = 503;

    CKXLabelCache() = default;
    CKXLabelCache(const CKXLabelCache&) = delete;
    CKXLabelCache& operator=(const CKXLabelCache&) = delete;

    // The label of this text and size, made with the fonts as they are; null when there is none
    // (one made with fonts since changed goes).
    CachedLabel* find(const char* text, int32_t pixelSize);
    // find() as a frame's look-ups in turn: a frame draws and measures the labels of the one
    // before in the same order, so each is first looked for where the same look-up of the last
    // frame found its label, which costs no key and no hash.
    CachedLabel* findInFrame(const char* text, int32_t pixelSize);
    // The next findInFrame is a frame's first.
    void beginFrame() { framePosition_ = 0; }
    // A new, empty label for this text and size in place of any.
    CachedLabel* add(const char* text, int32_t pixelSize);
    // Counts what the most recently used label holds now, and trims the others to the bounds.
    void trim();
    void clear();

    size_t count() const { return order_.size(); }
    size_t bytes() const { return bytes_; }

private:
    struct Node {
        std::string key;
        CachedLabel label;
        size_t bytes = 0;
    };

    using NodeIt = std::list<Node>::iterator;

    void makeKey(const char* text, int32_t pixelSize);
    static bool holdsKey(const Node& node, const char* text, int32_t pixelSize);
    // The node's label, made the most recently used; null when made with fonts since changed.
    CachedLabel* use(NodeIt node);
    void rememberInFrame(size_t position, NodeIt node);
    void erase(NodeIt node);

    std::list<Node> order_;  // most recently used first
    std::unordered_map<std::string_view, std::list<Node>::iterator> index_;  // views of the keys
    std::string key_;
    size_t bytes_ = 0;
    // Where each look-up of a frame found its label (order_.end(): none), for the first
    // kMaxLabels of them; forgotten when a label goes.
    std::vector<NodeIt> frameFound_;
    size_t framePosition_ = 0;
};

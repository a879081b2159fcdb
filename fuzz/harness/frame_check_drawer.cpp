/*
 * Checks the draw list of a finished frame before it could reach OpenGL. FrameCheckDrawer only
 * supplies a size and a set-up flag; the recording is inherited, and CleanDrawer passes the
 * recorded list to checkRecordedFrame, which can also be called on its own. That function walks
 * the runs in order with one cursor for line vertices and another for glyph vertices, then looks
 * at the vertices themselves.
 */
#include "frame_check_drawer.h"

#include "text/glyph_atlas.h"
#include "text/text_lock.h"
#include "store_checks.h"

#include <cmath>

namespace {

// NaN fails both comparisons, so it is rejected without a test of its own.
bool unit(float value) { return value >= 0.0f && value <= 1.0f; }

bool colour(float r, float g, float b) { return unit(r) && unit(g) && unit(b); }

bool finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

FrameCheckDrawer::FrameCheckDrawer(int32_t width, int32_t height) {
    nWidth = width;
    nHeight = height;
    bSetUp = true;
}

// Neither pointer is read, so both may be null; the constructor has already set the size and the
// flag.
void FrameCheckDrawer::SetupDrawer(void*, void*) {}

void FrameCheckDrawer::CleanDrawer() { checkRecordedFrame(recorded()); }

void checkRecordedFrame(const CKXDrawList& list) {
    const auto& lines = list.lineVertices();
    const auto& glyphs = list.glyphVertices();
    size_t lineEnd = 0, glyphEnd = 0;
    // Held until the function returns, so the atlas is asked about its pages under the text lock.
    ZR_Guard guard(&textLock());
    const CKXGlyphAtlas& atlas = glyphAtlas();
    for (const CKXDrawList::Run& run : list.runs()) {
        fuzzCheck(run.count > 0, "empty run");
        if (run.kind == CKXDrawList::RunKind::Lines) {
            // Line runs of 4 and 2 vertices must start at 0 and 4 and leave lineEnd at 6; a gap or
            // an overlap shows as a wrong first.
            fuzzCheck(run.first == lineEnd && run.count % 2 == 0, "line runs do not tile");
            fuzzCheck(std::isfinite(run.lineWidth) && run.lineWidth > 0, "line width");
            lineEnd += run.count;
            fuzzCheck(lineEnd <= lines.size(), "line run past the vertices");
            continue;
        }
        fuzzCheck(run.first == glyphEnd && run.count % 4 == 0, "glyph runs do not tile");
        glyphEnd += run.count;
        // Has to come before the loop below, which indexes glyphs up to glyphEnd.
        fuzzCheck(glyphEnd <= glyphs.size(), "glyph run past the vertices");
        fuzzCheck(list.pageOf(run) == CKXDrawList::kNoPage || atlas.alive(list.pageOf(run)),
                  "glyph run samples a page the atlas has released");
        for (size_t i = run.first; i < glyphEnd; ++i) {
            const CKXDrawList::GlyphVertex& v = glyphs[i];
            fuzzCheck(finite(v.x, v.y), "glyph vertex not finite");
            fuzzCheck(unit(v.u) && unit(v.v), "glyph texture coordinates outside the page");
            fuzzCheck(colour(v.r, v.g, v.b) && unit(v.a), "glyph colour outside [0, 1]");
        }
    }
    // The checks in the loop cannot see vertices left over behind the last run of a kind.
    fuzzCheck(lineEnd == lines.size() && glyphEnd == glyphs.size(), "vertices outside every run");
    for (const CKXDrawList::LineVertex& v : lines) {
        fuzzCheck(finite(v.x, v.y), "line vertex not finite");
        fuzzCheck(colour(v.r, v.g, v.b), "line colour outside [0, 1]");
    }
    if (list.hasFinalColor()) {
        const __KX_COLOR last = list.finalColor();
        fuzzCheck(colour(last.r, last.g, last.b), "final colour outside [0, 1]");
    }
}

/*
 * Checks a recorded frame's draw list in place of drawing it. CleanDrawer passes the drawer's own
 * list to checkRecordedFrame, which walks the runs in list order under the text lock and keeps one
 * running end offset for each vertex array. The helper for a run's kind compares the run's start
 * with that offset, advances it and bounds it, and for glyphs and shapes reads the run's vertices
 * as well. After the walk the offsets must equal the array sizes, so a gap, an overlap or a
 * leftover vertex fails a check.
 */
#include "frame_check_drawer.h"

#include "text/glyph_atlas.h"
#include "text/text_lock.h"
#include "store_checks.h"

#include <cmath>

namespace {

using RunKind = CKXDrawList::RunKind;

// NaN fails both comparisons, so colours and texture coordinates need no separate isfinite test.
bool unit(float value) { return value >= 0.0f && value <= 1.0f; }

bool colour(float r, float g, float b) { return unit(r) && unit(g) && unit(b); }

bool finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// Where each kind's next run must start, and how many vertices each kind has: runs of one kind
// tile that kind's vertices in order. Blended lines and triangles share the shape vertices.
struct RunEnds {
    size_t lines = 0, glyphs = 0, shapes = 0;
};

// With end at 4, a run of first 4 and count 6 passes and moves end to 10. A following run that
// starts at 8 overlaps and one that starts at 12 leaves a gap; both fail the first check.
void checkLineRun(const CKXDrawList::Run& run, size_t& end, size_t vertices) {
    fuzzCheck(run.first == end && run.count % 2 == 0, "line runs do not tile");
    fuzzCheck(std::isfinite(run.lineWidth) && run.lineWidth > 0, "line width");
    end += run.count;
    fuzzCheck(end <= vertices, "line run past the vertices");
}

void checkGlyphRun(const CKXDrawList& list, const CKXDrawList::Run& run, size_t& end,
                   const std::vector<CKXDrawList::GlyphVertex>& glyphs,
                   const CKXGlyphAtlas& atlas) {
    fuzzCheck(run.first == end && run.count % 4 == 0, "glyph runs do not tile");
    end += run.count;
    // Has to come before the loop below, which indexes glyphs up to end.
    fuzzCheck(end <= glyphs.size(), "glyph run past the vertices");
    fuzzCheck(list.pageOf(run) == CKXDrawList::kNoPage || atlas.alive(list.pageOf(run)),
              "glyph run samples a page the atlas has released");
    for (size_t i = run.first; i < end; ++i) {
        const CKXDrawList::GlyphVertex& v = glyphs[i];
        fuzzCheck(finite(v.x, v.y), "glyph vertex not finite");
        fuzzCheck(unit(v.u) && unit(v.v), "glyph texture coordinates outside the page");
        fuzzCheck(colour(v.r, v.g, v.b) && unit(v.a), "glyph colour outside [0, 1]");
    }
}

// Blended lines: two vertices a line, one width a run, as glLineWidth and lineQuad take it.
// Triangles: whole triangles, no width, no page.
void checkShapeRun(const CKXDrawList::Run& run, size_t& end,
                   const std::vector<CKXDrawList::ShapeVertex>& shapes) {
    fuzzCheck(run.first == end, "shape runs do not tile");
    if (run.kind == RunKind::BlendedLines) {
        fuzzCheck(run.count % 2 == 0, "blended line run of a part of a line");
        fuzzCheck(std::isfinite(run.lineWidth) && run.lineWidth > 0, "blended line width");
    } else {
        fuzzCheck(run.count % 3 == 0, "triangle run of a part of a triangle");
        fuzzCheck(run.lineWidth == 0.0f && run.page == CKXDrawList::kNoPage,
                  "triangle run with a width or a page");
    }
    end += run.count;
    fuzzCheck(end <= shapes.size(), "shape run past the vertices");
    for (size_t i = run.first; i < end; ++i) {
        const CKXDrawList::ShapeVertex& v = shapes[i];
        fuzzCheck(finite(v.x, v.y), "shape vertex not finite");
        fuzzCheck(colour(v.r, v.g, v.b) && unit(v.a), "shape colour or alpha outside [0, 1]");
    }
}

}  // namespace

// The drawer is complete once constructed: SetupDrawer is empty, so the size and bSetUp have to be
// set here.
FrameCheckDrawer::FrameCheckDrawer(int32_t width, int32_t height) {
    nWidth = width;
    nHeight = height;
    bSetUp = true;
}

void FrameCheckDrawer::SetupDrawer(void*, void*) {}

void FrameCheckDrawer::CleanDrawer() { checkRecordedFrame(recorded()); }

void checkRecordedFrame(const CKXDrawList& list) {
    const auto& lines = list.lineVertices();
    const auto& glyphs = list.glyphVertices();
    const auto& shapes = list.shapeVertices();
    RunEnds ends;
    size_t blendedLineVertices = 0;
    // Held until the function returns, so the atlas is fetched and its pages are looked up under
    // one lock.
    ZR_Guard guard(&textLock());
    const CKXGlyphAtlas& atlas = glyphAtlas();
    for (const CKXDrawList::Run& run : list.runs()) {
        fuzzCheck(run.count > 0, "empty run");
        switch (run.kind) {
            case RunKind::Lines: checkLineRun(run, ends.lines, lines.size()); break;
            case RunKind::Glyphs: checkGlyphRun(list, run, ends.glyphs, glyphs, atlas); break;
            case RunKind::BlendedLines:
                blendedLineVertices += run.count;
                checkShapeRun(run, ends.shapes, shapes);
                break;
            case RunKind::Triangles: checkShapeRun(run, ends.shapes, shapes); break;
            default: fuzzFailure("a run of no kind the backends submit");
        }
    }
    fuzzCheck(ends.lines == lines.size() && ends.glyphs == glyphs.size() &&
                  ends.shapes == shapes.size(),
              "vertices outside every run");
    // With 4 blended line vertices and 6 triangle vertices, shapes holds 10 and both counts must
    // be 2. The subtraction cannot wrap, because the check above has tied shapes.size() to the sum
    // of the shape runs.
    fuzzCheck(list.blendedLineCount() * 2 == blendedLineVertices &&
                  list.triangleCount() * 3 == shapes.size() - blendedLineVertices,
              "shape counts not those of the runs");
    // One pass over the whole array is enough for lines, since the runs are known by now to cover
    // it exactly.
    for (const CKXDrawList::LineVertex& v : lines) {
        fuzzCheck(finite(v.x, v.y), "line vertex not finite");
        fuzzCheck(colour(v.r, v.g, v.b), "line colour outside [0, 1]");
    }
    if (list.hasFinalColor()) {
        const __KX_COLOR last = list.finalColor();
        fuzzCheck(colour(last.r, last.g, last.b), "final colour outside [0, 1]");
    }
}

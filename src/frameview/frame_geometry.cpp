/*
 * Turns a draw list into one vertex array, one index array and the commands that cut the indices
 * by glyph page. build() first counts what the runs need and sizes the arrays once, then addRun()
 * writes each run through two cursors that move on as it goes. noteCommand() takes the stretch of
 * indices just written and either extends the last command or opens a new one. Run order is kept
 * throughout, so later shapes still cover earlier ones. frameArea() works out beforehand the clip
 * box that is stamped on the commands.
 */
#include "frameview/frame_geometry.h"

#include "drawlist/line_quads.h"
#include "drawlist/reusable_storage.h"

#include <algorithm>
#include <new>

namespace {

// Corners, page places and colour of one vertex.
void setVertex(KX_FRAME_VERTEX& vertex, float x, float y, float u, float v, float r, float g,
               float b, float a, float outlineGrey) {
    // The vertices come from a resize that leaves their fields unset, so a field skipped here
    // would reach the host with whatever the memory held.
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    vertex.r = r;
    vertex.g = g;
    vertex.b = b;
    vertex.a = a;
    vertex.outlineGrey = outlineGrey;
}

// A primitive's vertices and indices: a line or a glyph quad four and six, a triangle three.
struct PrimitiveSize {
    // listVertices is what a primitive takes up in the draw list's run.count; the other two are
    // what it becomes here.
    uint32_t listVertices, vertices, indices;
};

PrimitiveSize primitiveSize(CKXDrawList::RunKind kind) {
    switch (kind) {
        case CKXDrawList::RunKind::Lines:
        case CKXDrawList::RunKind::BlendedLines:
            return {2, 4, 6};
        case CKXDrawList::RunKind::Triangles:
            return {3, 3, 3};
        case CKXDrawList::RunKind::Glyphs:
            break;
    }
    return {4, 4, 6};
}

uint32_t primitivesOf(const CKXDrawList::Run& run) {
    // Rounds down, so a glyph run of 6 vertices gives one quad and the rest is left out of both
    // the counting and the writing.
    return run.count / primitiveSize(run.kind).listVertices;
}

// The two triangles the GLSL backend draws for a line, (0, 1, 2) and (0, 2, 3) of its quad; each
// end keeps its own colour and alpha, as a GL line interpolates them.
struct LineEnd {
    float x, y, r, g, b, a;
};

void writeLine(const LineEnd& start, const LineEnd& end, float width, KX_FRAME_VERTEX* vertex,
               uint32_t* index, uint32_t base) {
    const LineQuad q = lineQuad(start.x, start.y, end.x, end.y, width);
    // Follows lineQuad's corner order, start, end, end, start, so both corners at one end get that
    // end's colour.
    const LineEnd* ends[4] = {&start, &end, &end, &start};
    for (int i = 0; i < 4; ++i)
        setVertex(vertex[i], q.x[i], q.y[i], 0.0f, 0.0f, ends[i]->r, ends[i]->g, ends[i]->b,
                  ends[i]->a, 0.0f);
    // The order is relative to the line's own four vertices; with base 8 the indices are 8, 9, 10,
    // 8, 10, 11.
    const uint32_t order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) index[i] = base + order[i];
}

// A glyph quad's corners in FTGL's order, split as GL_QUADS is on llvmpipe: (0, 1, 3), (1, 2, 3).
void writeGlyph(const CKXDrawList::GlyphQuad& quad, KX_FRAME_VERTEX* vertex, uint32_t* index,
                uint32_t base) {
    for (int i = 0; i < 4; ++i) {
        // Corners run top left, bottom left, bottom right, top right; u0 belongs to the left pair
        // and v0 to the top pair.
        const bool left = i < 2, top = i == 0 || i == 3;
        setVertex(vertex[i], quad.x[i], quad.y[i], left ? quad.u0 : quad.u1,
                  top ? quad.v0 : quad.v1, quad.r, quad.g, quad.b, quad.a, quad.outlineGrey);
    }
    const uint32_t order[6] = {0, 1, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) index[i] = base + order[i];
}

}  // namespace

FrameArea frameArea(int32_t width, int32_t height, bool clip, int64_t clipX, int64_t clipY,
                    int64_t clipWidth, int64_t clipHeight) {
    FrameArea area;
    area.width = width;
    area.height = height;
    area.clipWidth = width;
    area.clipHeight = height;
    if (!clip) return area;
    // In 64 bits: an offset and a size of any int32 meet no overflow.
    const auto span = [](int64_t edge, int64_t size, int64_t limit, int32_t* start,
                         int32_t* length) {
        // Both edges are clamped, not the size, so a part cut off on the near side also shortens
        // the box: edge -10 and size 30 in a limit of 100 give start 0 and length 20. A negative
        // size counts as zero. The limit must not be negative, as std::clamp needs its bounds in
        // order.
        const int64_t first = std::clamp<int64_t>(edge, 0, limit);
        const int64_t last = std::clamp<int64_t>(edge + std::max<int64_t>(size, 0), 0, limit);
        *start = static_cast<int32_t>(first);
        *length = static_cast<int32_t>(std::max<int64_t>(last - first, 0));
    };
    span(clipX, clipWidth, width, &area.clipX, &area.clipWidth);
    span(clipY, clipHeight, height, &area.clipY, &area.clipHeight);
    return area;
}

void FrameGeometry::build(const CKXDrawList& list, const FrameArea& area) {
    // Has to come before the counts are replaced at the end, since it judges the storage by what
    // the last built frame used.
    clear();
    size_t vertexCount = 0, indexCount = 0;
    for (const CKXDrawList::Run& run : list.runs()) {
        const PrimitiveSize size = primitiveSize(run.kind);
        vertexCount += size_t{primitivesOf(run)} * size.vertices;
        indexCount += size_t{primitivesOf(run)} * size.indices;
    }
    // Indices are 32 bits: a frame beyond them (some 700 million lines) is not recorded.
    if (vertexCount > UINT32_MAX || indexCount > UINT32_MAX) throw std::bad_alloc();
    try {
        vertices_.resize(vertexCount);
        indices_.resize(indexCount);
        // A run makes at most one command, so the push_back in noteCommand() never has to allocate
        // once this has succeeded.
        commands_.reserve(list.runs().size());
    } catch (...) {
        // Resizing the indices can fail after the vertices have grown; releasing everything keeps
        // a half-built frame from being read.
        release();
        throw;
    }
    // Raw cursors are fine from here on because neither array is resized again during the build.
    Vertex* vertex = vertices_.data();
    uint32_t* index = indices_.data();
    for (const CKXDrawList::Run& run : list.runs()) {
        // An empty run would otherwise leave a command of no indices, or split two runs that could
        // share one.
        if (primitivesOf(run) == 0) continue;
        const uint32_t firstIndex = static_cast<uint32_t>(index - indices_.data());
        // Moves both cursors past what it wrote, so the index count of the run is the distance
        // from firstIndex.
        addRun(list, run, vertex, index);
        const uint32_t page =
            run.kind == CKXDrawList::RunKind::Glyphs ? list.pageOf(run) : CKXDrawList::kNoPage;
        noteCommand(page, firstIndex, static_cast<uint32_t>(index - indices_.data()) - firstIndex,
                    area);
    }
    usedVertices_ = vertexCount;
    usedIndices_ = indexCount;
    usedCommands_ = commands_.size();
}

void FrameGeometry::addRun(const CKXDrawList& list, const CKXDrawList::Run& run, Vertex*& vertex,
                           uint32_t*& index) {
    // Indices count from the start of the whole vertex array, not of the run, so commands need no
    // vertex offset.
    uint32_t base = static_cast<uint32_t>(vertex - vertices_.data());
    const uint32_t primitives = primitivesOf(run);
    switch (run.kind) {
        case CKXDrawList::RunKind::Lines: {
            // Plain line vertices are written with alpha 1; blended lines below bring an alpha for
            // each end.
            const CKXDrawList::LineVertex* line = list.lineVertices().data() + run.first;
            for (uint32_t i = 0; i < primitives; ++i, line += 2, vertex += 4, index += 6, base += 4)
                writeLine({line[0].x, line[0].y, line[0].r, line[0].g, line[0].b, 1.0f},
                          {line[1].x, line[1].y, line[1].r, line[1].g, line[1].b, 1.0f},
                          run.lineWidth, vertex, index, base);
            break;
        }
        case CKXDrawList::RunKind::BlendedLines: {
            const CKXDrawList::ShapeVertex* line = list.shapeVertices().data() + run.first;
            for (uint32_t i = 0; i < primitives; ++i, line += 2, vertex += 4, index += 6, base += 4)
                writeLine({line[0].x, line[0].y, line[0].r, line[0].g, line[0].b, line[0].a},
                          {line[1].x, line[1].y, line[1].r, line[1].g, line[1].b, line[1].a},
                          run.lineWidth, vertex, index, base);
            break;
        }
        case CKXDrawList::RunKind::Triangles: {
            const CKXDrawList::ShapeVertex* corner = list.shapeVertices().data() + run.first;
            // Triangles share no vertices, so each index is simply the number of the vertex
            // written beside it.
            for (uint32_t i = 0; i < primitives * 3; ++i, ++corner, ++vertex, ++index, ++base) {
                setVertex(*vertex, corner->x, corner->y, 0.0f, 0.0f, corner->r, corner->g,
                          corner->b, corner->a, 0.0f);
                *index = base;
            }
            break;
        }
        case CKXDrawList::RunKind::Glyphs: {
            // Glyph runs count four vertices to a quad, so first is divided by 4 to find the quad.
            const CKXDrawList::GlyphQuad* quad = list.glyphQuads().data() + run.first / 4;
            for (uint32_t i = 0; i < primitives; ++i, ++quad, vertex += 4, index += 6, base += 4)
                writeGlyph(*quad, vertex, index, base);
            break;
        }
    }
}

// Runs of one page one after another make one command: lines and shapes, untextured, all share
// page 0.
void FrameGeometry::noteCommand(uint32_t page, uint32_t firstIndex, uint32_t indexCount,
                                const FrameArea& area) {
    // Besides the page, the indices must follow on directly. Two lines, a triangle and then a
    // glyph quad on another page give two commands: indices 0 to 14 and 15 to 20. The clip box
    // needs no comparing, as one build uses a single area.
    if (!commands_.empty() && commands_.back().page == page &&
        commands_.back().firstIndex + commands_.back().indexCount == firstIndex) {
        commands_.back().indexCount += indexCount;
        return;
    }
    KX_FRAME_COMMAND command{};
    command.firstIndex = firstIndex;
    command.indexCount = indexCount;
    command.page = page;
    command.clipX = area.clipX;
    command.clipY = area.clipY;
    command.clipWidth = area.clipWidth;
    command.clipHeight = area.clipHeight;
    commands_.push_back(command);
}

void FrameGeometry::clear() {
    // Index storage for 800,000 entries after a frame that used 50,000 is under an eighth full, so
    // it is swapped for room for 100,000.
    clearForNextFrame(vertices_, usedVertices_);
    clearForNextFrame(indices_, usedIndices_);
    clearForNextFrame(commands_, usedCommands_);
}

void FrameGeometry::release() {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Vertex>().swap(vertices_);
    std::vector<uint32_t>().swap(indices_);
    std::vector<KX_FRAME_COMMAND>().swap(commands_);
    usedVertices_ = usedIndices_ = usedCommands_ = 0;
}

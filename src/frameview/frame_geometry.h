#pragma once

#include "kestrix.h"

#include "drawlist/draw_list.h"

#include <cstdint>
#include <vector>

// Where a recorded frame may draw: the area, and the clip box of its commands, already cut to it.
struct FrameArea {
    int32_t width = 0;
    int32_t height = 0;
    int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

// The box a frame clips to in OpenGL window terms (origin bottom left): the whole area, or with
// `clip` the box cut to the area, as the scissor test and the viewport cut it together.
FrameArea frameArea(int32_t width, int32_t height, bool clip, int64_t clipX, int64_t clipY,
                    int64_t clipWidth, int64_t clipHeight);

// A draw list turned into what a host's renderer takes: triangles of vertices and indices, cut
// into commands of one page each. The triangles are those the GLSL backend draws for the list:
// lines widened by lineQuad, glyph quads split as GL_QUADS is on llvmpipe, shapes as they are.
// The storage is kept for the next frame (given back when one uses under an eighth of it).
class FrameGeometry {
public:
    // Left as it is: build() writes every field of the vertices it makes.
    struct Vertex : KX_FRAME_VERTEX {
        Vertex() {}
    };

    // Throws std::bad_alloc (out of memory, or more than 32-bit indices reach) with the geometry
    // emptied.
    void build(const CKXDrawList& list, const FrameArea& area);
    void release();

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<KX_FRAME_COMMAND>& commands() const { return commands_; }

private:
    void clear();
    void addRun(const CKXDrawList& list, const CKXDrawList::Run& run, Vertex*& vertex,
                uint32_t*& index);
    void noteCommand(uint32_t page, uint32_t firstIndex, uint32_t indexCount,
                     const FrameArea& area);

    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<KX_FRAME_COMMAND> commands_;
    size_t usedVertices_ = 0, usedIndices_ = 0, usedCommands_ = 0;
};

static_assert(sizeof(FrameGeometry::Vertex) == sizeof(KX_FRAME_VERTEX),
              "a geometry vertex is the public record");

#pragma once

#include "drawlist/draw_list.h"

#include <cstdint>
#include <vector>

// A frame's runs gathered into fewer draws. A run joins the latest earlier batch of its kind and
// state (the line width; the glyph page it samples) when it touches no pixel that a run of the
// batches it then goes before touches, so that the picture is the same bytes: only primitives
// that share no pixel are given to OpenGL in another order. Each line and glyph quad is boxed by
// its vertices, grown by half its line width and a pixel for the rasteriser's rounding, and each
// run by the box of its primitives; two runs meet where boxes of their primitives do. The boxes
// are in the list's units, which must be at least a pixel each (checked by the caller). A run
// meets at most kLookBack batches on its way back; blended lines and triangles are never moved,
// nor moved past.
class CKXRunBatches {
public:
    static constexpr size_t kLookBack = 64;

    struct Batch {
        CKXDrawList::RunKind kind;
        float lineWidth;
        uint32_t page;  // the list's pageOf(run), for glyph batches
        uint32_t firstRun = 0, lastRun = 0;  // a chain through next()
        uint32_t vertices = 0;               // of all its runs
    };

    // Keeps its storage from frame to frame.
    void gather(const CKXDrawList& list);
    const std::vector<Batch>& batches() const { return batches_; }
    // The run after `run` in its batch, kNone after the last.
    uint32_t next(uint32_t run) const { return next_[run]; }
    static constexpr uint32_t kNone = UINT32_MAX;

private:
    struct Box {
        float left, bottom, right, top;
        bool meets(const Box& other) const {
            return left <= other.right && other.left <= right && bottom <= other.top &&
                   other.bottom <= top;
        }
    };
    // The box of a run's `i`th primitive (a line, or a glyph quad).
    static Box primitiveBox(const CKXDrawList& list, const CKXDrawList::Run& run, uint32_t i);
    static uint32_t primitives(const CKXDrawList::Run& run);
    // Boxes the run's primitives into primitiveBoxes_ and the run into boxes_.
    void boxRun(const CKXDrawList& list, uint32_t run);
    bool runsMeet(uint32_t a, uint32_t b) const;
    bool meetsBatch(const Batch& batch, uint32_t run) const;

    std::vector<Batch> batches_;
    std::vector<Box> boxes_;           // a run's
    std::vector<uint32_t> firstBox_;   // a run's first in primitiveBoxes_; one more at the end
    std::vector<Box> primitiveBoxes_;  // every movable run's primitives, run after run
    std::vector<uint32_t> next_;
};

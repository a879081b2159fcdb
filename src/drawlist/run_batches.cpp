#include "drawlist/run_batches.h"

#include <algorithm>
#include <limits>

namespace {

bool movable(CKXDrawList::RunKind kind) {
    return kind == CKXDrawList::RunKind::Lines || kind == CKXDrawList::RunKind::Glyphs;
}

}  // namespace

uint32_t CKXRunBatches::primitives(const CKXDrawList::Run& run) {
    return run.count / (run.kind == CKXDrawList::RunKind::Lines ? 2 : 4);
}

CKXRunBatches::Box CKXRunBatches::primitiveBox(const CKXDrawList& list,
                                               const CKXDrawList::Run& run, uint32_t i) {
    float x[4], y[4];
    int corners = 4;
    float grow = 1.0f;
    if (run.kind == CKXDrawList::RunKind::Lines) {
        const CKXDrawList::LineVertex* ends = &list.lineVertices()[run.first + 2 * i];
        x[0] = ends[0].x, y[0] = ends[0].y, x[1] = ends[1].x, y[1] = ends[1].y;
        corners = 2;
        grow += run.lineWidth / 2.0f;
    } else {
        const CKXDrawList::GlyphQuad& quad = list.glyphQuads()[run.first / 4 + i];
        for (int k = 0; k < 4; ++k) x[k] = quad.x[k], y[k] = quad.y[k];
    }
    Box box{x[0], y[0], x[0], y[0]};
    for (int k = 1; k < corners; ++k) {
        box.left = std::min(box.left, x[k]);
        box.right = std::max(box.right, x[k]);
        box.bottom = std::min(box.bottom, y[k]);
        box.top = std::max(box.top, y[k]);
    }
    return {box.left - grow, box.bottom - grow, box.right + grow, box.top + grow};
}

CKXRunBatches::Box CKXRunBatches::boxOf(const CKXDrawList& list, const CKXDrawList::Run& run) {
    constexpr float kFar = std::numeric_limits<float>::max();
    Box box{kFar, kFar, -kFar, -kFar};  // of no primitive: meets nothing
    for (uint32_t i = 0; i < primitives(run); ++i) {
        const Box one = primitiveBox(list, run, i);
        box = {std::min(box.left, one.left), std::min(box.bottom, one.bottom),
               std::max(box.right, one.right), std::max(box.top, one.top)};
    }
    return box;
}

// Only the primitives of `a` within the box of `b` are held against those of `b`.
bool CKXRunBatches::runsMeet(const CKXDrawList& list, uint32_t a, uint32_t b) const {
    if (!boxes_[a].meets(boxes_[b])) return false;
    const CKXDrawList::Run& runA = list.runs()[a];
    const CKXDrawList::Run& runB = list.runs()[b];
    for (uint32_t i = 0; i < primitives(runA); ++i) {
        const Box one = primitiveBox(list, runA, i);
        if (!one.meets(boxes_[b])) continue;
        for (uint32_t k = 0; k < primitives(runB); ++k)
            if (one.meets(primitiveBox(list, runB, k))) return true;
    }
    return false;
}

bool CKXRunBatches::meetsBatch(const CKXDrawList& list, const Batch& batch, uint32_t run) const {
    for (uint32_t r = batch.firstRun; r != kNone; r = next_[r])
        if (runsMeet(list, r, run)) return true;
    return false;
}

void CKXRunBatches::gather(const CKXDrawList& list) {
    const std::vector<CKXDrawList::Run>& runs = list.runs();
    batches_.clear();
    boxes_.resize(runs.size());
    next_.assign(runs.size(), kNone);
    // Batches from here on may not be passed: a blended shape's or the one before the look-back.
    size_t barrier = 0;
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const CKXDrawList::Run& run = runs[r];
        const uint32_t page = run.kind == CKXDrawList::RunKind::Glyphs ? list.pageOf(run) : 0;
        Batch* joined = nullptr;
        if (movable(run.kind)) {
            boxes_[r] = boxOf(list, run);
            const size_t stop = std::max(barrier, batches_.size() > kLookBack
                                                      ? batches_.size() - kLookBack
                                                      : size_t{0});
            for (size_t b = batches_.size(); b-- > stop;) {
                Batch& batch = batches_[b];
                if (batch.kind == run.kind && batch.page == page &&
                    batch.lineWidth == run.lineWidth) {
                    joined = &batch;
                    break;
                }
                if (meetsBatch(list, batch, r)) break;
            }
        }
        if (joined == nullptr) {
            if (!movable(run.kind)) barrier = batches_.size() + 1;
            batches_.push_back({run.kind, run.lineWidth, page, r, r, 0});
            joined = &batches_.back();
        } else {
            next_[joined->lastRun] = r;
            joined->lastRun = r;
        }
        joined->vertices += run.count;
    }
}

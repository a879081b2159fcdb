/*
 * Gathers a draw list's runs into batches that can be drawn together without changing the picture.
 * gather() takes the runs in list order, boxes the movable ones and walks back over the batches
 * made so far. The walk ends at a batch of the same state, which the run joins, or at one whose
 * boxes it meets, after which it starts a batch of its own. The runs of a batch are linked by
 * index through next_, so the list itself is not reordered. The boxes of a run must be in place
 * before it is compared with earlier ones.
 */
#include "drawlist/run_batches.h"

#include <algorithm>
#include <utility>
#include <limits>

namespace {

bool movable(CKXDrawList::RunKind kind) {
    return kind == CKXDrawList::RunKind::Lines || kind == CKXDrawList::RunKind::Glyphs;
}

}  // namespace

uint32_t CKXRunBatches::primitives(const CKXDrawList::Run& run) {
    // The division rounds down, so an incomplete primitive at the end of a run gets no box.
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
        // run.first counts vertices while the list holds one entry per quad: first 8 and i 1 give
        // quad 3.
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

void CKXRunBatches::boxRun(const CKXDrawList& list, uint32_t r) {
    const CKXDrawList::Run& run = list.runs()[r];
    constexpr float kFar = std::numeric_limits<float>::max();
    Box box{kFar, kFar, -kFar, -kFar};  // of no primitive: meets nothing
    for (uint32_t i = 0; i < primitives(run); ++i) {
        const Box one = primitiveBox(list, run, i);
        primitiveBoxes_.push_back(one);
        box = {std::min(box.left, one.left), std::min(box.bottom, one.bottom),
               std::max(box.right, one.right), std::max(box.top, one.top)};
    }
    boxes_[r] = box;
}

// The primitives of the larger run within the box of the other are held against the other's.
bool CKXRunBatches::runsMeet(uint32_t a, uint32_t b) const {
    // The two run boxes reject most distant pairs before a primitive is looked at.
    if (!boxes_[a].meets(boxes_[b])) return false;
    if (firstBox_[a + 1] - firstBox_[a] < firstBox_[b + 1] - firstBox_[b]) std::swap(a, b);
    for (uint32_t i = firstBox_[a]; i < firstBox_[a + 1]; ++i) {
        if (!primitiveBoxes_[i].meets(boxes_[b])) continue;
        for (uint32_t k = firstBox_[b]; k < firstBox_[b + 1]; ++k)
            if (primitiveBoxes_[i].meets(primitiveBoxes_[k])) return true;
    }
    return false;
}

bool CKXRunBatches::meetsBatch(const Batch& batch, uint32_t run) const {
    for (uint32_t r = batch.firstRun; r != kNone; r = next_[r])
        if (runsMeet(r, run)) return true;
    return false;
}

void CKXRunBatches::gather(const CKXDrawList& list) {
    const std::vector<CKXDrawList::Run>& runs = list.runs();
    batches_.clear();
    // Entries of blended runs are not written and may hold an earlier frame's box; the barrier
    // keeps the search from reading them.
    boxes_.resize(runs.size());
    // The extra entry lets the last run's range end at firstBox_[r + 1] like the others.
    firstBox_.resize(runs.size() + 1);
    primitiveBoxes_.clear();
    next_.assign(runs.size(), kNone);
    // Batches from here on may not be passed: a blended shape's or the one before the look-back.
    size_t barrier = 0;
    for (uint32_t r = 0; r < runs.size(); ++r) {
        const CKXDrawList::Run& run = runs[r];
        const uint32_t page = run.kind == CKXDrawList::RunKind::Glyphs ? list.pageOf(run) : 0;
        Batch* joined = nullptr;
        firstBox_[r] = static_cast<uint32_t>(primitiveBoxes_.size());
        if (movable(run.kind)) boxRun(list, r);
        firstBox_[r + 1] = static_cast<uint32_t>(primitiveBoxes_.size());
        if (movable(run.kind)) {
            // With 70 batches and no barrier, stop is 6 and the walk covers batches 69 down to 6,
            // which is 64 of them.
            const size_t stop = std::max(barrier, batches_.size() > kLookBack
                                                      ? batches_.size() - kLookBack
                                                      : size_t{0});
            for (size_t b = batches_.size(); b-- > stop;) {
                Batch& batch = batches_[b];
                // State is compared before boxes: a run that overlaps its own batch may still
                // join, as it goes to the end of the chain and is drawn after the runs it covers.
                if (batch.kind == run.kind && batch.page == page &&
                    batch.lineWidth == run.lineWidth) {
                    joined = &batch;
                    break;
                }
                if (meetsBatch(batch, r)) break;
            }
        }
        if (joined == nullptr) {
            // The batch pushed next gets index batches_.size(), so the barrier lies just past it
            // and later runs cannot reach it.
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

/*
 * Drives a motion store and a plain model side by side and fails on the first difference it checks
 * for. Each input goes to the store as a host buffer and to the model as the original records;
 * then the kept grids are compared in order. Every draw asks both for the nearest grid and
 * compares the answers. Store and model must see the same inputs and drops in the same order, or
 * later comparisons mean nothing.
 */
#include "harness.h"

#include "fuzz_session.h"
#include "kestrix.h"
#include "motion/motion_grid.h"
#include "motion/motion_store.h"
#include "motion_records.h"
#include "store_checks.h"

#include <cstring>
#include <deque>
#include <vector>

// The motion store alone, against a model of what it keeps: the documented rules written out
// plainly over at most ten grids, compared with the store after every operation.
namespace {

// A kept grid with cells of its own, since the host's cells are freed when the input ends.
struct ModelGrid {
    uint32_t frameNo;
    uint32_t pts;
    int32_t rows;
    int32_t cols;
    std::vector<uint8_t> cells;
};

class MotionModel {
public:
    // Ages to the input frame number, then keeps each grid the host may pass, in buffer order:
    // none of a frame and PTS already kept; the oldest goes to make room, even for a grid that
    // then turns out empty.
    void input(const RV_KX_MOTION_FULL* records, size_t handed, int frameNo, bool wellFormed) {
        // A negative frame number turns into a large unsigned one: -1 becomes 4294967295, against
        // which low frame numbers count as old.
        const uint32_t inputFrame = static_cast<uint32_t>(frameNo);
        for (auto it = grids_.begin(); it != grids_.end();) {
            // The first test keeps the subtraction from wrapping, so a grid from a frame after the
            // input's is not old. A grid exactly kMotionMaxAge frames behind is.
            const bool old = it->frameNo < inputFrame &&
                             inputFrame - it->frameNo >= static_cast<uint32_t>(kMotionMaxAge);
            // Erasing invalidates the deque's iterators, so the loop goes on from the one erase
            // returns.
            it = old ? grids_.erase(it) : it + 1;
        }
        // Comes after the ageing, because a malformed buffer still ages the list.
        if (!wellFormed) return;
        for (size_t i = 0; i < handed; ++i) {
            const RV_KX_MOTION_FULL& record = records[i];
            // Sees the grids added earlier from this buffer too, so a repeat inside one buffer is
            // skipped. Being tested first, a repeat does not cost the oldest grid its place.
            if (holds(record.nFrameNo, record.nPTS)) continue;
            if (grids_.size() >= kMotionListMax) grids_.pop_front();
            const bool drawable = record.nRows > 0 && record.nCols > 0 &&
                                  record.nRows <= kMotionSpace && record.nCols <= kMotionSpace &&
                                  record.pCells != nullptr;
            // Nothing is remembered of this grid, so a later drawable one with the same frame and
            // PTS is still kept.
            if (!drawable) continue;
            const size_t count = static_cast<size_t>(record.nRows) * record.nCols;
            grids_.push_back({record.nFrameNo, record.nPTS, record.nRows, record.nCols,
                              std::vector<uint8_t>(record.pCells, record.pCells + count)});
        }
    }

    void clear() { grids_.clear(); }

    void compare(const CKXMotionStore& store) const {
        store.inspect([&](const MotionList& list) {
            // Checked before the loop, which uses the store's size to index the model.
            fuzzCheck(list.size() == grids_.size(), "the store keeps another number of grids");
            for (size_t i = 0; i < list.size(); ++i) {
                const RV_KX_MOTION_FULL& stored = *list[i];
                const ModelGrid& grid = grids_[i];
                fuzzCheck(stored.nFrameNo == grid.frameNo && stored.nPTS == grid.pts &&
                              stored.nRows == grid.rows && stored.nCols == grid.cols,
                          "the store keeps another grid");
                // The length comes from the model, so the sizes have to be compared first.
                fuzzCheck(std::memcmp(stored.pCells, grid.cells.data(), grid.cells.size()) == 0,
                          "a stored grid's cells are not those handed over");
            }
        });
    }

    // The grid nearest to the PTS within the frame window; the older one on a tie.
    const ModelGrid* nearest(uint32_t frameNo, uint32_t pts) const {
        const ModelGrid* chosen = nullptr;
        // As the comparison below is strict, a distance of kNoMatch is not chosen.
        uint32_t best = kNoMatch;
        for (const ModelGrid& grid : grids_) {
            if (!framesWithin(grid.frameNo, frameNo, kMotionFrameWindow)) continue;
            const uint32_t distance = ptsDistance(grid.pts, pts, kMotionPtsTolerance);
            // Of distances 10, 10 and 4 the third grid wins; of 10 and 10 the first stays, which
            // is the older as grids are added at the back.
            if (distance < best) {
                chosen = &grid;
                best = distance;
            }
        }
        // Points into the model's list, so it is good only until the next input or clear.
        return chosen;
    }

private:
    bool holds(uint32_t frameNo, uint32_t pts) const {
        for (const ModelGrid& grid : grids_)
            if (grid.frameNo == frameNo && grid.pts == pts) return true;
        return false;
    }

    // Oldest first, in the order the store must list them.
    std::deque<ModelGrid> grids_;
};

class MotionStoreSession : public FuzzSession {
public:
    explicit MotionStoreSession(int64_t maxCells) : maxCells_(maxCells) {}

private:
    void input(FuzzReader& in) override {
        stamps_.advance(in);
        HostMemory memory;
        const std::vector<RV_KX_MOTION_FULL> records =
            motionRecords(in, stamps_, memory, maxCells_);
        const FuzzHandover handover = handOver(in, KX_DATATYPE_MOTION, records.data(),
                                               sizeof(RV_KX_MOTION_FULL), records.size());
        // With another data type neither side sees the input, so even the ageing is left out. The
        // draw below still runs.
        if (handover.dataType == KX_DATATYPE_MOTION) {
            const HostBuffer& buffer = handover.buffer;
            store_.parseKXMotionFullByPTS(static_cast<const uint8_t*>(buffer.data()),
                                          buffer.length(), handover.frameNo);
            // A length of zero or a negative multiple passes as well, but then the buffer yields
            // no records and only the ageing happens.
            const bool wellFormed =
                buffer.data() != nullptr &&
                buffer.length() % static_cast<int>(sizeof(RV_KX_MOTION_FULL)) == 0;
            // Reads the original records, as the buffer's copy may lie one byte off alignment.
            model_.input(records.data(), buffer.records(sizeof(RV_KX_MOTION_FULL)),
                         handover.frameNo, wellFormed);
            checkMotionStore(store_);
            model_.compare(store_);
        }
        drawCurrentFrame();
    }

    void draw(const FuzzDraw& draw) override { pick(draw.frame, draw.pts); }

    void drawCurrentFrame() override { pick(stamps_.frameBase(), stamps_.ptsBase()); }

    void changeSetting(const FuzzSetting&) override {}

    void drop(const FuzzDrop& drop) override {
        // This kind must leave the grids in place, so the model is not cleared either; the next
        // comparison would show a loss.
        if (drop.kind == FuzzDrop::kResetUnknownType) return;
        store_.clearListKXMotionFull();
        model_.clear();
        model_.compare(store_);
    }

    // Checks first that both sides found a grid or neither did, then that it is the same one by
    // size and cells.
    void pick(uint32_t frameNo, uint32_t pts) {
        const CKXStoredGridRef grid = store_.pickNearestGrid(frameNo, pts);
        const bool picked = grid != nullptr;
        const ModelGrid* expected = model_.nearest(frameNo, pts);
        fuzzCheck(picked == (expected != nullptr),
                  "a grid was picked when none matches, or none when one does");
        if (!picked) return;
        // The sizes are tested first, so that the cell comparison reads no further than the picked
        // grid reaches.
        fuzzCheck(grid->nRows == expected->rows && grid->nCols == expected->cols &&
                      std::memcmp(grid->pCells, expected->cells.data(), expected->cells.size()) == 0,
                  "the picked grid is not the nearest one");
    }

    const int64_t maxCells_;
    CKXMotionStore store_;
    MotionModel model_;
};

}  // namespace

void runMotionStore(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    MotionStoreSession(kStoreGridCells).run(in);
}

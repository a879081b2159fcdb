/*
 * Checks that abort the fuzzer when a store's contents break an invariant, plus plain reference
 * versions of frame and PTS matching. The two store checks hand a callback to the store's inspect,
 * and the helpers in the unnamed namespace walk the containers it passes in. Every check goes
 * through fuzzCheck, which does not return on failure, so later checks can rely on earlier ones.
 * The two matching functions use only their arguments.
 */
#include "store_checks.h"

#include "motion/motion_grid.h"
#include "store/intl_class.h"
#include "store/intl_limits.h"

#include <climits>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

void checkHistories(const IntlHistories& histories) {
    fuzzCheck(histories.size() <= kObjectLimit, "more objects than the object limit");
    std::string previousKey;
    for (const auto& entry : histories) {
        // Drawn in the order of the keys' texts: each after the one before.
        std::string key =
            CKXObjectStore::GenerateObjectKey(entry.first.objectID, entry.first.classID);
        // An empty previousKey marks the first entry. The strict comparison also rejects two
        // objects whose keys give the same text.
        fuzzCheck(previousKey.empty() || previousKey < key, "histories out of key text order");
        previousKey = std::move(key);
        const IntlHistory& history = entry.second;
        fuzzCheck(history.size() <= kHistoryLimit, "history longer than 20");
        for (size_t i = 0; i < history.size(); ++i) {
            const RV_KX_INTL_OBJECT* object = &history[i];
            fuzzCheck((ObjectKey{object->byClassID, object->nObjectID}) == entry.first,
                      "entry filed under another key");
            // Fails both ways: a missing payload where the class needs one, and a payload where it
            // has none.
            fuzzCheck(hasIntlPayload(object->byClassID) == (object->pObject != nullptr),
                      "payload does not fit the class");
            // Comparing with earlier entries only covers each pair once. Sharing just the frame
            // number or just the PTS is allowed.
            for (size_t j = 0; j < i; ++j)
                fuzzCheck(
                    history[j].nFrameNo != object->nFrameNo || history[j].nPTS != object->nPTS,
                    "duplicate frame and PTS in a history");
        }
    }
}

void checkGoods(const GoodsBatches& batches) {
    fuzzCheck(batches.size() <= static_cast<size_t>(kIntlMaxAge), "more than 100 goods batches");
    for (const auto& entry : batches) {
        const GoodsBatch& batch = entry.second;
        // Must come before front(), which is undefined on an empty batch.
        fuzzCheck(!batch.empty(), "empty goods batch");
        fuzzCheck(batch.size() <= kGoodsBatchLimit, "goods batch beyond its cap");
        // Only the first record has to be goods; later ones may be of other classes.
        fuzzCheck(batch.front().byClassID == INTL_CLASS_GOODS, "goods batch led by another class");
        for (const StoredIntlObject& object : batch)
            fuzzCheck(hasIntlPayload(object.byClassID) == (object.pObject != nullptr),
                      "goods batch entry whose payload does not fit the class");
    }
}

void checkGrids(const MotionList& list) {
    fuzzCheck(list.size() <= kMotionListMax, "more than 10 motion grids");
    for (size_t i = 0; i < list.size(); ++i) {
        const CKXStoredGrid* grid = list[i].get();
        fuzzCheck(grid != nullptr && grid->pCells != nullptr, "motion grid without cells");
        // Positive sizes are needed before the cell pointer arithmetic below.
        fuzzCheck(grid->nRows > 0 && grid->nCols > 0, "motion grid of no positive size");
        fuzzCheck(grid->nRows <= kMotionSpace && grid->nCols <= kMotionSpace,
                  "motion grid finer than the analysis space");
        std::vector<int32_t> moving;
        for (int32_t row = 0; row < grid->nRows; ++row) {
            const uint8_t* cells = grid->pCells + static_cast<size_t>(row) * grid->nCols;
            // Only a cell of exactly 1 counts, so a row of 0, 2 and 255 is not moving. Rows are
            // added once each, in ascending order, and movingRows must match that.
            if (std::find(cells, cells + grid->nCols, 1) != cells + grid->nCols) moving.push_back(row);
        }
        fuzzCheck(grid->movingRows == moving, "a grid's moving rows are not those of its cells");
        for (size_t j = 0; j < i; ++j)
            fuzzCheck(list[j]->nFrameNo != grid->nFrameNo || list[j]->nPTS != grid->nPTS,
                      "duplicate frame and PTS in the motion list");
    }
}

}  // namespace

void fuzzFailure(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void checkObjectStore(const CKXObjectStore& store) {
    store.inspect([](const IntlHistories& histories, const GoodsBatches& batches) {
        checkHistories(histories);
        checkGoods(batches);
    });
}

void checkMotionStore(const CKXMotionStore& store) {
    store.inspect([](const MotionList& list) { checkGrids(list); });
}

bool framesWithin(uint32_t a, uint32_t b, uint32_t window) {
    // Widening first keeps the sign: 2 - 5 gives -3, not 4294967293.
    const int64_t difference = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    return std::llabs(difference) <= static_cast<int64_t>(window);
}

uint32_t ptsDistance(uint32_t p, uint32_t c, uint32_t tolerance) {
    const int64_t apart = std::llabs(static_cast<int64_t>(p) - static_cast<int64_t>(c));
    const int64_t period = 65536;
    if (apart <= tolerance) return static_cast<uint32_t>(apart);
    // Once around the circle: 65530 and 4 with tolerance 25 are 65526 apart, at least 65511, so
    // the distance is 10. The upper bound keeps the result from going negative for stamps more
    // than 65536 apart.
    if (apart >= period - tolerance && apart <= period)
        return static_cast<uint32_t>(period - apart);
    return kNoMatch;
}

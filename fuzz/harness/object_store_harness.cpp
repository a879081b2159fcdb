#include "harness.h"

#include "fuzz_session.h"
#include "intl_records.h"
#include "kestrix.h"
#include "store/frame_objects.h"
#include "store/intl_class.h"
#include "store/intl_limits.h"
#include "store/object_store.h"
#include "store_checks.h"

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The object store alone, without a port or a drawer: every input path of objects and goods
// batches, checked against what the store promises to keep and to select.
namespace {

bool aged(uint32_t inputFrame, uint32_t storedFrame) {
    return inputFrame - storedFrame >= static_cast<uint32_t>(kIntlMaxAge);
}

bool sameEnvelope(const RV_KX_INTL_OBJECT& a, const RV_KX_INTL_OBJECT& b) {
    return a.byClassID == b.byClassID && a.byReserved == b.byReserved &&
           a.nObjectID == b.nObjectID && a.nFrameNo == b.nFrameNo && a.nPTS == b.nPTS &&
           a.nReserved == b.nReserved;
}

// A copy of `original` (a host record or a stored entry): the same envelope and, for a class with
// a payload, the same payload bytes in a block of its own.
void checkCopy(const RV_KX_INTL_OBJECT& copy, const RV_KX_INTL_OBJECT& original, const char* what) {
    fuzzCheck(sameEnvelope(copy, original), what);
    const size_t size = intlPayloadSize(original.byClassID);
    if (size == 0) {
        fuzzCheck(copy.pObject == nullptr, what);
        return;
    }
    fuzzCheck(copy.pObject != nullptr && copy.pObject != original.pObject &&
                  std::memcmp(copy.pObject, original.pObject, size) == 0,
              what);
}

const RV_KX_INTL_OBJECT* entryOf(const IntlHistory& history, uint32_t frameNo, uint32_t pts) {
    for (const StoredIntlObject& entry : history)
        if (entry.nFrameNo == frameNo && entry.nPTS == pts) return &entry;
    return nullptr;
}

// What one parse must leave in the store, worked out from the store before it: every record
// handed over is kept as an exact copy, except a drawn class without its payload and a record of a
// frame and PTS its object already has; goods-led buffers go to the batch of the input frame
// number, behind a goods record. Histories and batches the input does not touch are aged.
class FilingCheck {
public:
    FilingCheck(const CKXObjectStore& store, const RV_KX_INTL_OBJECT* records, size_t handed,
                int frameNo)
        : inputFrame_(static_cast<uint32_t>(frameNo)), frameNo_(frameNo) {
        store.inspect([&](const IntlHistories& histories, const GoodsBatches& batches) {
            if (handed == 0) return;
            goods_ = records[0].byClassID == INTL_CLASS_GOODS;
            if (goods_) {
                expectGoods(batches, records, handed);
                return;
            }
            for (size_t i = 0; i < handed; ++i) expectFiled(histories, records[i]);
        });
    }

    void verify(const CKXObjectStore& store) const {
        store.inspect([&](const IntlHistories& histories, const GoodsBatches& batches) {
            verifyHistories(histories);
            verifyGoods(batches);
        });
    }

private:
    using Stamp = std::tuple<ObjectKey, uint32_t, uint32_t>;

    void expectFiled(const IntlHistories& histories, const RV_KX_INTL_OBJECT& record) {
        const ObjectKey key{record.byClassID, record.nObjectID};
        touched_.insert(key);
        if (hasIntlPayload(record.byClassID) && record.pObject == nullptr) return;
        if (!filed_.insert(Stamp{key, record.nFrameNo, record.nPTS}).second) return;
        const auto history = histories.find(key);
        const bool survives = history != histories.end() && !history->second.empty() &&
                              !aged(inputFrame_, history->second.back().nFrameNo);
        if (survives && entryOf(history->second, record.nFrameNo, record.nPTS) != nullptr) return;
        expected_.push_back(record);
    }

    void expectGoods(const GoodsBatches& batches, const RV_KX_INTL_OBJECT* records, size_t handed) {
        const auto batch = batches.find(frameNo_);
        goodsBefore_ = batch == batches.end() ? 0 : batch->second.size();
        size_t size = goodsBefore_;
        for (size_t i = 0; i < handed; ++i) {
            const RV_KX_INTL_OBJECT& record = records[i];
            if (size == 0 && record.byClassID != INTL_CLASS_GOODS) continue;
            if (hasIntlPayload(record.byClassID) && record.pObject == nullptr) continue;
            expected_.push_back(record);
            ++size;
        }
    }

    void verifyHistories(const IntlHistories& histories) const {
        for (const auto& entry : histories) {
            if (touched_.count(entry.first) != 0) continue;
            fuzzCheck(!entry.second.empty(), "an empty history outlived an input");
            fuzzCheck(!aged(inputFrame_, entry.second.back().nFrameNo),
                      "a history outlived its age");
        }
        // Beyond the object limit the store may drop any of them.
        if (goods_ || histories.size() >= kObjectLimit) return;
        for (const RV_KX_INTL_OBJECT& record : expected_) {
            const auto history = histories.find(ObjectKey{record.byClassID, record.nObjectID});
            fuzzCheck(history != histories.end(), "a record's object was not kept");
            const RV_KX_INTL_OBJECT* stored =
                entryOf(history->second, record.nFrameNo, record.nPTS);
            fuzzCheck(stored != nullptr, "a record was not kept in its history");
            checkCopy(*stored, record, "a history entry is not a copy of its record");
        }
    }

    void verifyGoods(const GoodsBatches& batches) const {
        for (const auto& entry : batches)
            fuzzCheck(
                entry.first == frameNo_ || !aged(inputFrame_, static_cast<uint32_t>(entry.first)),
                "a goods batch outlived its age");
        if (!goods_) return;
        const auto batch = batches.find(frameNo_);
        const size_t size = goodsBefore_ + expected_.size();
        if (size == 0) {
            fuzzCheck(batch == batches.end(), "a goods buffer left an empty batch");
            return;
        }
        fuzzCheck(batch != batches.end(), "a goods buffer left no batch");
        if (size > kGoodsBatchLimit) return;
        fuzzCheck(batch->second.size() == size, "a goods batch lost or gained records");
        for (size_t i = 0; i < expected_.size(); ++i)
            checkCopy(batch->second[goodsBefore_ + i], expected_[i],
                      "a goods batch entry is not a copy of its record");
    }

    uint32_t inputFrame_;
    int frameNo_;
    bool goods_ = false;
    size_t goodsBefore_ = 0;
    std::set<ObjectKey> touched_;
    std::set<Stamp> filed_;
    std::vector<RV_KX_INTL_OBJECT> expected_;
};

// Nearest within the window and tolerance; of equal distances the first met stays chosen.
template <typename Entries, typename Front>
const auto* nearestOf(const Entries& entries, Front front, uint32_t frameNo, uint32_t pts,
                      uint32_t window, uint32_t tolerance) {
    decltype(&*entries.begin()) chosen = nullptr;
    uint32_t best = kNoMatch;
    for (const auto& entry : entries) {
        const RV_KX_INTL_OBJECT& record = front(entry);
        if (!framesWithin(record.nFrameNo, frameNo, window)) continue;
        const uint32_t distance = ptsDistance(record.nPTS, pts, tolerance);
        if (distance < best) {
            chosen = &entry;
            best = distance;
        }
    }
    return chosen;
}

// Of every history the entry nearest to the PTS, in key order; with no histories, every record of
// the goods batch whose first record is nearest; each a copy of its own.
void checkSelection(const CKXObjectStore& store, uint32_t frameNo, uint32_t pts,
                    const CKXFrameObjects& frame) {
    store.inspect([&](const IntlHistories& histories, const GoodsBatches& batches) {
        size_t next = 0;
        auto expect = [&](const RV_KX_INTL_OBJECT& stored) {
            fuzzCheck(next < frame.size(), "an object that matches the frame was not selected");
            checkCopy(frame[next++], stored, "a selected object is not a copy of its entry");
        };
        if (!histories.empty()) {
            for (const auto& entry : histories) {
                const auto* chosen = nearestOf(
                    entry.second,
                    [](const StoredIntlObject& e) -> const RV_KX_INTL_OBJECT& { return e; },
                    frameNo, pts, kHistoryFrameWindow, kHistoryPtsTolerance);
                if (chosen != nullptr) expect(*chosen);
            }
        } else {
            const auto* chosen = nearestOf(
                batches,
                [](const auto& batch) -> const RV_KX_INTL_OBJECT& { return batch.second.front(); },
                frameNo, pts, kGoodsFrameWindow, kGoodsPtsTolerance);
            if (chosen != nullptr)
                for (const StoredIntlObject& record : chosen->second) expect(record);
        }
        fuzzCheck(next == frame.size(), "an object that does not match the frame was selected");
    });
}

class ObjectStoreSession : public FuzzSession {
private:
    void input(FuzzReader& in) override {
        stamps_.advance(in);
        HostMemory memory;
        const std::vector<RV_KX_INTL_OBJECT> records = intlRecords(in, stamps_, memory);
        const FuzzHandover handover = handOver(in, KX_DATATYPE_INTL, records.data(),
                                               sizeof(RV_KX_INTL_OBJECT), records.size());
        // The port hands other data types to no store.
        if (handover.dataType == KX_DATATYPE_INTL) {
            const FilingCheck filing(store_, records.data(),
                                     handover.buffer.records(sizeof(RV_KX_INTL_OBJECT)),
                                     handover.frameNo);
            store_.parseKXIfAttriByPTS(static_cast<const uint8_t*>(handover.buffer.data()),
                                       handover.buffer.length(), handover.frameNo);
            checkObjectStore(store_);
            filing.verify(store_);
        }
        drawCurrentFrame();
    }

    void draw(const FuzzDraw& draw) override { select(draw.frame, draw.pts); }

    void drawCurrentFrame() override { select(stamps_.frameBase(), stamps_.ptsBase()); }

    // The store has no settings.
    void changeSetting(const FuzzSetting&) override {}

    void drop(const FuzzDrop& drop) override {
        switch (drop.kind) {
            case FuzzDrop::kReset: store_.clearAllMapListKXIfAttri(); break;
            case FuzzDrop::kClean:
                store_.clearAllMapListKXIfAttri();
                store_.clearAllGoodsBatches();
                break;
            case FuzzDrop::kResetUnknownType: break;
        }
        drawCurrentFrame();
    }

    void select(uint32_t frameNo, uint32_t pts) {
        store_.selectFrameObjects(frameNo, pts, frame_);
        checkSelection(store_, frameNo, pts, frame_);
    }

    CKXObjectStore store_;
    // Kept from frame to frame, as the port keeps it.
    CKXFrameObjects frame_;
};

}  // namespace

void runObjectStore(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    ObjectStoreSession().run(in);
}

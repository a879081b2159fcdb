#include "store/box_interpolation.h"
#include "timeline/frame_match.h"
#include "store/intl_limits.h"
#include "store/object_store.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Histories are read by the stamps kept beside their entries; an entry itself only once chosen.
using Stamp = IntlEntries::Stamp;

// The wrapped PTS distance of an entry when it matches the drawn frame, kNoDistance otherwise.
uint32_t matchDistance(const Stamp& stamp, uint32_t frameNo, uint32_t pts, uint32_t frameWindow,
                       uint32_t ptsTolerance) {
    if (!withinFrameWindow(stamp.nFrameNo, frameNo, frameWindow)) return kNoDistance;
    return wrappedPtsDistance(stamp.nPTS, pts, ptsTolerance);
}

// The nearest entry; of equal distances the older one stays chosen.
const StoredIntlObject* chooseHistoryEntry(const IntlHistory& history, uint32_t frameNo,
                                           uint32_t pts) {
    const Stamp* chosen = nearestEntry(history.stamps(), frameNo, pts, kHistoryFrameWindow,
                                       kHistoryPtsTolerance,
                                       [](const Stamp& stamp) { return &stamp; });
    return chosen != nullptr ? &history.entryOf(*chosen) : nullptr;
}

// The nearest candidates strictly before and strictly after the drawn PTS, each with its
// distance; of equal stamps on one side the older entry.
struct Bracket {
    const RV_KX_INTL_OBJECT* before = nullptr;
    const RV_KX_INTL_OBJECT* after = nullptr;
    uint32_t toBefore = kNoDistance;
    uint32_t toAfter = kNoDistance;
};

// False when the box is not interpolated: a candidate on the drawn PTS, no candidate on one
// side (there is no extrapolation), or the two nearest more than maxGap apart.
bool bracketAround(const IntlHistory& history, uint32_t frameNo, uint32_t pts, uint32_t maxGap,
                   Bracket& bracket) {
    for (const Stamp& stamp : history.stamps()) {
        const uint32_t distance =
            matchDistance(stamp, frameNo, pts, kHistoryFrameWindow, kHistoryPtsTolerance);
        if (distance == kNoDistance) continue;
        if (distance == 0) return false;
        const bool after = ptsAfter(stamp.nPTS, pts);
        const RV_KX_INTL_OBJECT*& side = after ? bracket.after : bracket.before;
        uint32_t& nearest = after ? bracket.toAfter : bracket.toBefore;
        if (distance < nearest) {
            side = &history.entryOf(stamp);
            nearest = distance;
        }
    }
    if (bracket.before == nullptr || bracket.after == nullptr) return false;
    return static_cast<uint64_t>(bracket.toBefore) + bracket.toAfter <= maxGap;
}

// The frame being selected, and whether it takes paths.
struct Selection {
    uint32_t frameNo;
    uint32_t pts;
    const FrameTracking& tracking;
    CKXFrameObjects& frame;
};

// The path of the object just added: the boxes of its history's entries from the oldest up to
// `upTo` (one of them), at most kHistoryLimit, then the interpolated box when there is one.
void addPath(const IntlHistory& history, const RV_KX_INTL_OBJECT& upTo,
             const IntlBox* interpolated, const Selection& at) {
    if (!at.tracking.paths) return;
    at.frame.beginPath();
    const IntlEntries::Stamps stamps = history.stamps();
    // How many entries lead up to `upTo`, it among them (all of them when it is none): looked
    // for from the newest, which it mostly is.
    size_t through = history.size();
    size_t position = history.size();
    for (auto it = stamps.end(); it != stamps.begin(); --position) {
        if (&history.entryOf(*--it) != &upTo) continue;
        through = position;
        break;
    }
    const size_t skipped = through > kHistoryLimit ? through - kHistoryLimit : 0;
    auto it = stamps.begin();
    for (size_t index = 0; index < skipped; ++index) ++it;
    for (size_t index = skipped; index < through; ++index, ++it) {
        const Stamp& stamp = *it;
        IntlBox box;
        if (readIntlBox(history.entryOf(stamp), box))
            at.frame.addPathPoint({box, stamp.nFrameNo, stamp.nPTS, false});
    }
    if (interpolated != nullptr)
        at.frame.addPathPoint({*interpolated, at.frameNo, at.pts, true});
}

// Copies the nearer entry of the bracket, the earlier on a tie, with the box moved to where the
// two entries put it at the drawn PTS; its path leads through the earlier entry to that box.
// False, with nothing copied, when either has no box.
bool addBetween(const IntlHistory& history, const Bracket& bracket, const Selection& at) {
    IntlBox before, after;
    if (!readIntlBox(*bracket.before, before) || !readIntlBox(*bracket.after, after)) return false;
    at.frame.add(bracket.toAfter < bracket.toBefore ? *bracket.after : *bracket.before);
    const IntlBox between = interpolateBox(before, after, bracket.toBefore, bracket.toAfter);
    writeIntlBox(at.frame[at.frame.size() - 1], between);
    addPath(history, *bracket.before, &between, at);
    return true;
}

// The history's bracket around the drawn PTS, copied as addBetween does. False, with nothing
// copied, when there is no bracket.
bool addInterpolated(const IntlHistory& history, const Selection& at) {
    Bracket bracket;
    return bracketAround(history, at.frameNo, at.pts, at.tracking.maxGapPts, bracket) &&
           addBetween(history, bracket, at);
}

// The history's entry nearest the drawn PTS, with its path; nothing when none matches.
void addNearest(const IntlHistory& history, const Selection& at) {
    const RV_KX_INTL_OBJECT* chosen = chooseHistoryEntry(history, at.frameNo, at.pts);
    if (chosen == nullptr) return;
    at.frame.add(*chosen);
    addPath(history, *chosen, nullptr, at);
}

// The reports in force for a frame, one a reported class, and the report after each.
struct ReportsInForce {
    bool held[ReportStamps::kClasses] = {};
    bool followed[ReportStamps::kClasses] = {};
    ReportStamps::Stamp stamp[ReportStamps::kClasses] = {};
    ReportStamps::Stamp next[ReportStamps::kClasses] = {};
};

ReportsInForce reportsInForce(const ReportStamps& reports, uint32_t frameNo, uint32_t pts) {
    ReportsInForce view;
    for (int i = 0; i < ReportStamps::kClasses; ++i) {
        view.held[i] = reports.inForce(i, frameNo, pts, kHistoryFrameWindow, kHistoryPtsTolerance,
                                       view.stamp[i]);
        view.followed[i] =
            view.held[i] &&
            reports.following(i, view.stamp[i], frameNo, kHistoryFrameWindow, view.next[i]);
    }
    return view;
}

// The object's newest entry of a frame number, or null.
const StoredIntlObject* entryOfFrame(const IntlHistory& history, uint32_t frameNo) {
    const IntlEntries::Stamps stamps = history.stamps();
    for (auto it = stamps.end(); it != stamps.begin();)
        if ((--it)->nFrameNo == frameNo) return &history.entryOf(*it);
    return nullptr;
}

// Whether the drawn PTS lies strictly between the stamps of two entries, the first before it and
// the second after it, within the gap; their distances to it when it does.
bool strictlyBetween(const RV_KX_INTL_OBJECT& before, const RV_KX_INTL_OBJECT& after, uint32_t pts,
                     uint32_t maxGap, Bracket& bracket) {
    bracket.toBefore = wrappedPtsDistance(before.nPTS, pts, kHistoryPtsTolerance);
    bracket.toAfter = wrappedPtsDistance(after.nPTS, pts, kHistoryPtsTolerance);
    if (bracket.toBefore == kNoDistance || bracket.toAfter == kNoDistance) return false;
    if (bracket.toBefore == 0 || bracket.toAfter == 0) return false;
    if (ptsAfter(before.nPTS, pts) || !ptsAfter(after.nPTS, pts)) return false;
    bracket.before = &before;
    bracket.after = &after;
    return static_cast<uint64_t>(bracket.toBefore) + bracket.toAfter <= maxGap;
}

// Copies the object's entry of its report in force, moved towards its entry of the next report
// when tracking interpolates and the drawn PTS lies between the two. Nothing for an object the
// report does not hold.
void addReported(const IntlHistory& history, const ReportsInForce& reports, int reported,
                 const Selection& at) {
    if (!reports.held[reported]) return;
    const StoredIntlObject* entry = entryOfFrame(history, reports.stamp[reported].frameNo);
    if (entry == nullptr) return;
    const StoredIntlObject* next = at.tracking.interpolate && reports.followed[reported]
                                       ? entryOfFrame(history, reports.next[reported].frameNo)
                                       : nullptr;
    Bracket bracket;
    if (next != nullptr &&
        strictlyBetween(*entry, *next, at.pts, at.tracking.maxGapPts, bracket) &&
        addBetween(history, bracket, at))
        return;
    at.frame.add(*entry);
    addPath(history, *entry, nullptr, at);
}

// Only a batch's first record is matched; of equal distances the lower frame number stays chosen.
const GoodsBatch* chooseGoodsBatch(const GoodsBatches& batches, uint32_t frameNo, uint32_t pts) {
    const auto chosen = nearestEntry(
        batches, frameNo, pts, kGoodsFrameWindow, kGoodsPtsTolerance,
        [](const GoodsBatches::value_type& entry) -> const RV_KX_INTL_OBJECT* {
            return entry.second.empty() ? nullptr : &entry.second.front();
        });
    return chosen != nullptr ? &chosen->second : nullptr;
}

bool firstIsGoods(const GoodsBatch& batch) {
    return !batch.empty() && batch.front().byClassID == INTL_CLASS_GOODS;
}

}  // namespace

void CKXObjectStore::selectFrameObjects(uint32_t frameNo, uint32_t pts, CKXFrameObjects& frame,
                                        const FrameTracking& tracking) const {
    frame.clear();
    const Lock lock(mutex_);
    try {
        if (!histories_.empty()) {
            frame.noteHistories(histories_.size());
            if (!goodsBatches_.empty() && firstIsGoods(goodsBatches_.begin()->second))
                frame.noteGoodsKeptByHistories();
            if (tracking.completeReports) {
                selectReported(lock, frameNo, pts, tracking, frame);
                return;
            }
            const Selection at{frameNo, pts, tracking, frame};
            for (const auto& entry : histories_) {
                if (tracking.interpolate && addInterpolated(entry.second, at)) continue;
                addNearest(entry.second, at);
            }
        } else if (!goodsBatches_.empty() && firstIsGoods(goodsBatches_.begin()->second)) {
            const GoodsBatch* chosen = chooseGoodsBatch(goodsBatches_, frameNo, pts);
            frame.noteGoodsBatch();
            if (chosen != nullptr)
                for (const StoredIntlObject& object : *chosen) frame.add(object);
        }
    } catch (const std::bad_alloc&) {
        // The frame's storage could not grow: it is drawn with the objects copied so far.
    }
}

void CKXObjectStore::selectReported(const Lock&, uint32_t frameNo, uint32_t pts,
                                    const FrameTracking& tracking, CKXFrameObjects& frame) const {
    const ReportsInForce reports = reportsInForce(reports_, frameNo, pts);
    if (std::any_of(std::begin(reports.held), std::end(reports.held), [](bool h) { return h; }))
        frame.noteReportInForce();
    const Selection at{frameNo, pts, tracking, frame};
    for (const auto& entry : histories_) {
        const int reported = intlClassFigures(entry.first.classID).reportIndex;
        if (reported >= 0) {
            addReported(entry.second, reports, reported, at);
            continue;
        }
        // Goods and unknown classes have no reports: they are matched as without the option.
        addNearest(entry.second, at);
    }
}

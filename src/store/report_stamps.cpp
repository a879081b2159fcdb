/*
 * Keeps, for each reported class, a map from frame number to the PTS of its report. note() fills
 * the maps and age() cuts them to the frames the input still allows. inForce() picks the report
 * for a drawn frame, and following() steps on from the stamp it gave.
 */
#include "store/report_stamps.h"

#include "kestrix.h"
#include "store/intl_class.h"
#include "timeline/frame_match.h"


static_assert(KX_REPORT_FACE == 1u << intlClassFigures(INTL_CLASS_FACE).reportIndex &&
                  KX_REPORT_TRAFFIC == 1u << intlClassFigures(INTL_CLASS_TRAFFIC).reportIndex &&
                  KX_REPORT_BODY == 1u << intlClassFigures(INTL_CLASS_BODY).reportIndex &&
                  KX_REPORT_ALL == ReportStamps::kAllClasses,
              "report bits follow the classes' report indices");

namespace {

template <typename... Rows>
constexpr bool reportIndicesFit(IntlClassTable<Rows...>) {
    return ((Rows::reportIndex >= kNoReports && Rows::reportIndex < ReportStamps::kClasses) && ...);
}

}  // namespace

static_assert(reportIndicesFit(IntlClasses{}), "a class's reports have a place among the kept");

void ReportStamps::note(uint32_t classMask, uint32_t frameNo, uint32_t pts) {
    for (int i = 0; i < kClasses; ++i) {
        if ((classMask & (1u << i)) == 0) continue;
        std::map<uint32_t, uint32_t>& reports = reports_[i];
        // Every record of an input tends to note the same, newest frame.
        if (!reports.empty() && reports.rbegin()->first == frameNo) {
            reports.rbegin()->second = pts;
            continue;
        }
        // The trim drops the lowest frame number, not the report noted first: in a full map, a
        // frame below all the others is inserted and erased again at once.
        reports[frameNo] = pts;
        while (reports.size() > kReportLimit) reports.erase(reports.begin());
    }
}

// The frames objectAged (timeline/frame_age.h) keeps are the maxAge up to the input's, a range that
// may wrap past 0: what lies outside it is erased in at most two ranges, without a look at the
// frames that stay.
void ReportStamps::age(uint32_t inputFrame, uint32_t maxAge) {
    // Without this branch maxAge - 1 would wrap, oldestKept would become inputFrame + 1 and
    // nothing would be erased.
    if (maxAge == 0) {
        clear();
        return;
    }
    const uint32_t oldestKept = inputFrame - (maxAge - 1);
    for (auto& reports : reports_) {
        if (oldestKept <= inputFrame) {
            reports.erase(reports.upper_bound(inputFrame), reports.end());
            reports.erase(reports.begin(), reports.lower_bound(oldestKept));
        } else {
            // Here the kept range wraps: input 3 with maxAge 10 gives oldestKept 4294967290, so 0
            // to 3 and 4294967290 upwards stay and the single gap between them goes.
            reports.erase(reports.upper_bound(inputFrame), reports.lower_bound(oldestKept));
        }
    }
}

void ReportStamps::clear() {
    for (auto& reports : reports_) reports.clear();
}

bool ReportStamps::inForce(int classIndex, uint32_t frameNo, uint32_t pts, uint32_t frameWindow,
                           uint32_t ptsTolerance, Stamp& stamp) const {
    if (classIndex < 0 || classIndex >= kClasses) return false;
    const std::map<uint32_t, uint32_t>& reports = reports_[classIndex];
    auto it = reports.upper_bound(frameNo);
    if (it == reports.begin()) return false;
    --it;
    // Only the nearest report is tried: when it fails either test, no older one is looked at and
    // `stamp` stays untouched.
    if (!withinFrameWindow(it->first, frameNo, frameWindow) ||
        wrappedPtsDistance(it->second, pts, ptsTolerance) == kNoDistance)
        return false;
    stamp = {it->first, it->second};
    return true;
}

bool ReportStamps::following(int classIndex, const Stamp& stamp, uint32_t frameNo,
                             uint32_t frameWindow, Stamp& next) const {
    if (classIndex < 0 || classIndex >= kClasses) return false;
    const std::map<uint32_t, uint32_t>& reports = reports_[classIndex];
    // The search goes by number, so it works even if the stamp's own report has been dropped. The
    // PTS is not compared here, unlike in inForce().
    const auto it = reports.upper_bound(stamp.frameNo);
    if (it == reports.end() || !withinFrameWindow(it->first, frameNo, frameWindow)) return false;
    next = {it->first, it->second};
    return true;
}

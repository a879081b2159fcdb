#include "store/report_stamps.h"

#include "kestrix.h"
#include "store/intl_class.h"
#include "timeline/frame_age.h"
#include "timeline/frame_match.h"

#include <iterator>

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
        reports[frameNo] = pts;
        while (reports.size() > kReportLimit) reports.erase(reports.begin());
    }
}

void ReportStamps::age(uint32_t inputFrame, uint32_t maxAge) {
    for (auto& reports : reports_)
        for (auto it = reports.begin(); it != reports.end();)
            it = objectAged(inputFrame, it->first, maxAge) ? reports.erase(it) : std::next(it);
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
    const auto it = reports.upper_bound(stamp.frameNo);
    if (it == reports.end() || !withinFrameWindow(it->first, frameNo, frameWindow)) return false;
    next = {it->first, it->second};
    return true;
}

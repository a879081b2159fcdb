#include "render/column_bands.h"

#include <algorithm>
#include <cmath>

namespace {

// Label columns are at most this wide in the crowds that matter: one band then holds all that a
// column can meet. Wide windows widen the pitch to keep within kMaxBands.
constexpr float kPitch = 160.0f;

bool overlapsHorizontally(const LabelRect& a, const LabelRect& b) {
    return a.left < b.right && b.left < a.right;
}

bool overlapsVertically(float top, float bottom, const LabelRect& b) {
    return top < b.bottom && b.top < bottom;
}

// The two sweeps: downward meets columns by top (then bottom), upward by bottom from below (then
// top from below). For a candidate at [top, bottom): `passed`, whether columns reaching only
// `reach` against the sweep are behind it for good; `beyond`, whether it is past this column and
// all that follow it in the order; `nextTop`, its top once moved past the column.
struct DownOrder {
    static bool before(const LabelRect& a, const LabelRect& b) {
        return a.top < b.top || (a.top == b.top && a.bottom < b.bottom);
    }
    static float reach(const LabelRect& r) { return r.bottom; }
    static float further(float a, float b) { return std::max(a, b); }
    static bool passed(float reach, float top, float /*bottom*/) { return reach <= top; }
    static bool beyond(const LabelRect& r, float /*top*/, float bottom) { return r.top >= bottom; }
    static float nextTop(const LabelRect& r, float gap, float /*height*/) { return r.bottom + gap; }
};

struct UpOrder {
    static bool before(const LabelRect& a, const LabelRect& b) {
        return a.bottom > b.bottom || (a.bottom == b.bottom && a.top > b.top);
    }
    static float reach(const LabelRect& r) { return r.top; }
    static float further(float a, float b) { return std::min(a, b); }
    static bool passed(float reach, float /*top*/, float bottom) { return reach >= bottom; }
    static bool beyond(const LabelRect& r, float top, float /*bottom*/) { return r.bottom <= top; }
    static float nextTop(const LabelRect& r, float gap, float height) {
        return r.top - gap - height;
    }
};

}  // namespace

void ColumnBands::clear(float windowWidth) {
    pitch_ = std::max(kPitch, windowWidth / kMaxBands);
    count_ = std::clamp(static_cast<int>(std::ceil(windowWidth / pitch_)) - 1, 1, kMaxBands);
    bands_.resize(static_cast<size_t>(kMaxBands));
    for (Band& band : bands_) {
        band.byTop.clear();
        band.byBottom.clear();
    }
}

// The last slot starting at or before x (the first for anything left of it, the last for
// anything right of that).
int ColumnBands::slot(float x) const {
    const float s = std::floor(x / pitch_);
    if (!(s >= 0)) return 0;
    const int last = s >= static_cast<float>(count_ - 1) ? count_ - 1 : static_cast<int>(s);
    // The quotient may round up onto the next slot; a sweep must start where x lies.
    return last > 0 && bandStart(last) > x ? last - 1 : last;
}

float ColumnBands::bandStart(int band) const { return static_cast<float>(band) * pitch_; }

template <class Order>
void ColumnBands::insert(std::vector<Entry>& entries, const LabelRect& column) {
    const auto at = std::upper_bound(
        entries.begin(), entries.end(), column,
        [](const LabelRect& r, const Entry& e) { return Order::before(r, e.rect); });
    const float reach = Order::reach(column);
    const float before = at == entries.begin() ? reach : Order::further(at[-1].reach, reach);
    auto placed = entries.insert(at, Entry{column, before});
    // Running reach: stops where the entries already reach as far.
    for (++placed; placed != entries.end() && Order::further(placed->reach, reach) != placed->reach;
         ++placed)
        placed->reach = reach;
}

void ColumnBands::add(const LabelRect& column) {
    // Kept out: a column without finite edges would break the orders (none is made).
    if (!std::isfinite(column.left) || !std::isfinite(column.right) ||
        !std::isfinite(column.top) || !std::isfinite(column.bottom))
        return;
    const float low = std::min(column.left, column.right);
    const float high = std::max(column.left, column.right);
    for (int band = std::max(0, slot(low) - 1); band <= slot(high); ++band) {
        const bool reachesLeft = band == 0 || high > bandStart(band);
        const bool reachesRight = band == count_ - 1 || low < bandStart(band + 2);
        if (!reachesLeft || !reachesRight) continue;
        insert<DownOrder>(bands_[static_cast<size_t>(band)].byTop, column);
        insert<UpOrder>(bands_[static_cast<size_t>(band)].byBottom, column);
    }
}

// Every other band from the column's left slot: together they cover it, and each column that
// meets it across lies in one of them.
void ColumnBands::bandsMeeting(const LabelRect& column) {
    const float high = std::max(column.left, column.right);
    chosen_.clear();
    for (int band = slot(std::min(column.left, column.right));;) {
        chosen_.push_back(band);
        if (band == count_ - 1 || high <= bandStart(band + 2)) break;
        band = std::min(band + 2, count_ - 1);
    }
}

// The sweep walks the chosen bands' columns merged in its order (a column held by two of them
// comes twice; the second time it is behind the candidate) and moves the candidate past each one
// it meets. Columns the candidate has left behind for good are skipped from the start.
template <class Order, class Done>
float ColumnBands::sweep(const LabelRect& column, float gap, std::vector<Entry> Band::*order,
                         Done done) {
    const float height = column.bottom - column.top;
    float top = column.top;
    bandsMeeting(column);
    runs_.clear();
    for (int band : chosen_) {
        const std::vector<Entry>& entries = bands_[static_cast<size_t>(band)].*order;
        const float bottom = top + height;
        const auto from = std::partition_point(entries.begin(), entries.end(), [&](const Entry& e) {
            return Order::passed(e.reach, top, bottom);
        });
        if (from != entries.end()) runs_.push_back({&*from, entries.data() + entries.size()});
    }
    // Most columns are no wider than a pitch: one band, read straight through.
    if (runs_.size() == 1) {
        Run run = runs_.front();
        return walk<Order>(column, top, gap, done, [&run] {
            return run.at != run.end ? &(run.at++)->rect : nullptr;
        });
    }
    return walk<Order>(column, top, gap, done, [this] { return nextIn<Order>(); });
}

template <class Order, class Done, class Next>
float ColumnBands::walk(const LabelRect& column, float top, float gap, Done done, Next next) {
    const float height = column.bottom - column.top;
    while (const LabelRect* other = next()) {
        if (!overlapsHorizontally(column, *other)) continue;
        const float bottom = top + height;
        if (Order::beyond(*other, top, bottom)) break;
        if (!overlapsVertically(top, bottom, *other)) continue;
        top = Order::nextTop(*other, gap, height);
        if (done(top)) break;
    }
    return top;
}

// The first unread column of the runs in `Order`, taken from its run.
template <class Order>
const LabelRect* ColumnBands::nextIn() {
    Run* first = nullptr;
    for (Run& run : runs_)
        if (run.at != run.end && (!first || Order::before(run.at->rect, first->at->rect)))
            first = &run;
    return first ? &(first->at++)->rect : nullptr;
}

float ColumnBands::sweepDown(const LabelRect& column, float gap, float lowestBottom) {
    const float height = column.bottom - column.top;
    return sweep<DownOrder>(column, gap, &Band::byTop,
                            [=](float top) { return top + height > lowestBottom; });
}

float ColumnBands::sweepUp(const LabelRect& column, float gap, float highestTop, float farthest) {
    return sweep<UpOrder>(column, gap, &Band::byBottom, [=](float top) {
        return top < highestTop || column.top - top > farthest;
    });
}

#include "render/column_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Columns at least this wide make the cells; wide windows widen them to keep within kMaxCells.
constexpr float kPitch = 32.0f;
// Rows of the edge buckets, in pixels.
constexpr float kRowPitch = 32.0f;
constexpr int kRows = ColumnCells::kRows;

bool overlapsHorizontally(const LabelRect& a, const LabelRect& b) {
    return a.left < b.right && b.left < a.right;
}

bool finite(const LabelRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.top) &&
           std::isfinite(r.bottom);
}

// The highest top at which a column `height` tall ends at or above `top`.
float endingAbove(float top, float height) {
    float at = top - height;
    while (top < at + height) at = std::nextafter(at, -std::numeric_limits<float>::infinity());
    return at;
}

int rowOf(float y) {
    const float row = std::floor(y / kRowPitch);
    // Far rows fold like near ones; the clamp keeps the conversion defined.
    const float clamped = std::clamp(row, -1e9f, 1e9f);
    return static_cast<int>(static_cast<int64_t>(clamped) & (kRows - 1));
}

}  // namespace

void VerticalRuns::add(float top, float bottom, float gap) {
    auto first = std::lower_bound(runs_.begin(), runs_.end(), top,
                                  [gap](const Run& r, float t) { return r.bottom + gap < t; });
    auto last = first;
    for (; last != runs_.end() && last->top <= bottom + gap; ++last) {
        top = std::min(top, last->top);
        bottom = std::max(bottom, last->bottom);
    }
    if (first == last) {
        runs_.insert(first, Run{top, bottom});
        return;
    }
    *first = Run{top, bottom};
    runs_.erase(first + 1, last);
}

float VerticalRuns::pastDown(float top, float height, size_t& at) const {
    const size_t count = runs_.size();
    // The first run ending below `top`: from the start, or past those ending above it now.
    if (at == kSearchNotStarted || (at < count && runs_[at].bottom <= top)) {
        const size_t start = at == kSearchNotStarted ? 0 : at;
        const auto from = runs_.begin() + static_cast<std::ptrdiff_t>(start);
        at = static_cast<size_t>(std::upper_bound(from, runs_.end(), top,
                                                  [](float t, const Run& r) {
                                                      return t < r.bottom;
                                                  }) -
                                 runs_.begin());
    }
    for (; at < count && runs_[at].top < top + height; ++at) top = runs_[at].bottom;
    return top;
}

float VerticalRuns::pastUp(float top, float height, size_t& at) const {
    // Past the last run starting above the column's bottom: from the end, or before those
    // starting below it now.
    if (at == kSearchNotStarted || (at > 0 && runs_[at - 1].top >= top + height)) {
        const auto to =
            at == kSearchNotStarted ? runs_.end() : runs_.begin() + static_cast<std::ptrdiff_t>(at);
        at = static_cast<size_t>(std::lower_bound(runs_.begin(), to, top + height,
                                                  [](const Run& r, float bottom) {
                                                      return r.top < bottom;
                                                  }) -
                                 runs_.begin());
    }
    for (; at > 0 && runs_[at - 1].bottom > top && runs_[at - 1].top < top + height; --at)
        top = endingAbove(runs_[at - 1].top, height);
    return top;
}

void ExactColumns::clear() {
    byTop_.clear();
    byBottom_.clear();
}

void ExactColumns::add(const LabelRect& column) {
    // byTop_: by top, reach the largest bottom so far.
    auto down = std::upper_bound(byTop_.begin(), byTop_.end(), column.top,
                                 [](float t, const Entry& e) { return t < e.rect.top; });
    const float downReach = down == byTop_.begin() ? column.bottom
                                                   : std::max(down[-1].reach, column.bottom);
    for (auto e = byTop_.insert(down, Entry{column, downReach}) + 1;
         e != byTop_.end() && e->reach < column.bottom; ++e)
        e->reach = column.bottom;
    // byBottom_: by bottom from below, reach the least top so far.
    auto up = std::upper_bound(byBottom_.begin(), byBottom_.end(), column.bottom,
                               [](float b, const Entry& e) { return b > e.rect.bottom; });
    const float upReach = up == byBottom_.begin() ? column.top : std::min(up[-1].reach, column.top);
    for (auto e = byBottom_.insert(up, Entry{column, upReach}) + 1;
         e != byBottom_.end() && e->reach > column.top; ++e)
        e->reach = column.top;
}

// Entries before `at` can no longer meet the column: they end above tops it has passed, or it
// has passed them, or they do not share its x range.
float ExactColumns::pastDown(const LabelRect& column, float top, size_t& at) const {
    const float height = column.bottom - column.top;
    if (at == kSearchNotStarted) {
        at = static_cast<size_t>(
            std::partition_point(byTop_.begin(), byTop_.end(),
                                 [top](const Entry& e) { return e.reach <= top; }) -
            byTop_.begin());
    }
    for (; at < byTop_.size() && byTop_[at].rect.top < top + height; ++at) {
        const LabelRect& other = byTop_[at].rect;
        if (other.bottom > top && overlapsHorizontally(column, other)) top = other.bottom;
    }
    return top;
}

float ExactColumns::pastUp(const LabelRect& column, float top, size_t& at) const {
    const float height = column.bottom - column.top;
    if (at == kSearchNotStarted) {
        at = static_cast<size_t>(
            std::partition_point(byBottom_.begin(), byBottom_.end(),
                                 [&](const Entry& e) { return e.reach >= top + height; }) -
            byBottom_.begin());
    }
    for (; at < byBottom_.size() && byBottom_[at].rect.bottom > top; ++at) {
        const LabelRect& other = byBottom_[at].rect;
        if (other.top < top + height && overlapsHorizontally(column, other))
            top = endingAbove(other.top, height);
    }
    return top;
}

void ColumnCells::clear(float width, float gap) {
    pitch_ = std::max(kPitch, width / kMaxCells);
    count_ = std::clamp(static_cast<int>(std::ceil(width / pitch_)), 1, kMaxCells);
    gap_ = gap;
    cells_.resize(static_cast<size_t>(kMaxCells));
    for (Cell& cell : cells_) {
        cell.covered.clear();
        cell.partial.clear();
    }
    for (int level = 0; level < kLevels; ++level) {
        touching_[level].resize(static_cast<size_t>(kMaxCells >> level));
        for (VerticalRuns& runs : touching_[level]) runs.clear();
    }
    wide_.clear();
    columns_.clear();
    rangeLeft_ = rangeRight_ = std::numeric_limits<float>::quiet_NaN();
    sources_.valid = false;
    for (int row = 0; row < kRows; ++row) {
        byTopRow_[row].clear();
        byBottomRow_[row].clear();
    }
}

float ColumnCells::cellStart(int cell) const { return static_cast<float>(cell) * pitch_; }

// The last cell starting at or before x (the first for anything left of it).
int ColumnCells::cellOf(float x) const {
    const float s = std::floor(x / pitch_);
    if (!(s >= 0)) return 0;
    int cell = s >= static_cast<float>(count_ - 1) ? count_ - 1 : static_cast<int>(s);
    // The quotient may round onto a neighbour.
    if (cell > 0 && cellStart(cell) > x) --cell;
    if (cell < count_ - 1 && cellStart(cell + 1) <= x) ++cell;
    return cell;
}

// The cells a column touches; the same column is asked about while it is placed and kept.
ColumnCells::CellRange ColumnCells::cellsOf(const LabelRect& column) {
    if (column.left == rangeLeft_ && column.right == rangeRight_) return range_;
    range_.first = cellOf(column.left);
    range_.last = cellOf(column.right);
    // A column ending where a cell starts does not touch it.
    if (range_.last > range_.first && cellStart(range_.last) >= column.right) --range_.last;
    rangeLeft_ = column.left;
    rangeRight_ = column.right;
    return range_;
}

// The outer cells have no end to cover.
bool ColumnCells::covers(const LabelRect& column, int cell) const {
    return cell > 0 && cell < count_ - 1 && column.left <= cellStart(cell) &&
           cellStart(cell + 1) <= column.right;
}

// Columns the cells cannot hold: without finite edges, without width (they meet across only
// what lies strictly around their x), or wider than kMaxSpan cells.
bool ColumnCells::indexed(const LabelRect& column) {
    if (!finite(column) || !(column.left < column.right)) return false;
    const CellRange cells = cellsOf(column);
    return cells.last - cells.first < kMaxSpan;
}

// Columns the cells can search for: with width, and taller than the gap (runs may close over
// the gaps a shorter one fits in). Wide ones too, though the cells do not hold them.
bool ColumnCells::searchable(const LabelRect& column) const {
    return column.left < column.right && column.bottom - column.top > gap_;
}

void ColumnCells::add(const LabelRect& column) {
    // Kept out: a column without finite edges would break the orders (none is made).
    if (!finite(column)) return;
    sources_.valid = false;
    columns_.push_back(column);
    addToBuckets(static_cast<uint32_t>(columns_.size() - 1));
    if (!indexed(column)) {
        wide_.add(column);
        return;
    }
    const auto [first, last] = cellsOf(column);
    for (int level = 0; level < kLevels; ++level)
        for (int group = first >> level; group <= last >> level; ++group)
            touching_[level][static_cast<size_t>(group)].add(column.top, column.bottom, gap_);
    for (int cell = first; cell <= last; ++cell) {
        Cell& c = cells_[static_cast<size_t>(cell)];
        if (covers(column, cell))
            c.covered.add(column.top, column.bottom, gap_);
        else
            c.partial.add(column);
    }
}

void ColumnCells::addToBuckets(uint32_t index) {
    const LabelRect& column = columns_[index];
    byTopRow_[rowOf(column.top)].push_back(index);
    byBottomRow_[rowOf(column.bottom)].push_back(index);
}

void ColumnCells::gather(const LabelRect& column) {
    if (sources_.valid && std::memcmp(&sources_.column, &column, sizeof column) == 0) return;
    sources_.valid = true;
    sources_.column = column;
    sources_.runs.clear();
    sources_.whole.clear();
    if (!wide_.empty()) sources_.whole.push_back(&wide_);
    const auto [first, last] = cellsOf(column);
    // The runs of the cells it covers first: they hold the most and move it furthest.
    const VerticalRuns* ends[2] = {nullptr, nullptr};
    for (int cell = first; cell <= last;) {
        if (!covers(column, cell)) {
            const Cell& c = cells_[static_cast<size_t>(cell)];
            if (!c.covered.empty()) ends[cell == first ? 0 : 1] = &c.covered;
            if (!c.partial.empty()) sources_.whole.push_back(&c.partial);
            ++cell;
            continue;
        }
        // The largest aligned group of covered cells starting here: the columns touching any.
        int level = 0;
        while (level + 1 < kLevels && cell % (2 << level) == 0 &&
               covers(column, cell + (2 << level) - 1))
            ++level;
        const VerticalRuns& runs = touching_[level][static_cast<size_t>(cell >> level)];
        if (!runs.empty()) sources_.runs.push_back(&runs);
        cell += 1 << level;
    }
    for (const VerticalRuns* runs : ends)
        if (runs != nullptr) sources_.runs.push_back(runs);
    const size_t count = sources_.runs.size() + sources_.whole.size();
    sources_.down.assign(count, kSearchNotStarted);
    sources_.up.assign(count, kSearchNotStarted);
}

namespace {

// Asks the sources in turn where the top goes past their columns (runs first, then the columns
// kept whole, each resuming at its place in `at`), until all of them since the last move leave it
// alone, or `beyond` says it went past its limit.
template <class Beyond>
float roundTheSources(const std::vector<const VerticalRuns*>& runs,
                      const std::vector<const ExactColumns*>& whole, std::vector<size_t>& at,
                      const LabelRect& column, float top, bool down, Beyond beyond) {
    const float height = column.bottom - column.top;
    const size_t count = runs.size() + whole.size();
    for (size_t i = 0, still = 0; still < count; i = i + 1 == count ? 0 : i + 1) {
        const bool isRun = i < runs.size();
        const ExactColumns* exact = isRun ? nullptr : whole[i - runs.size()];
        const float next = isRun ? (down ? runs[i]->pastDown(top, height, at[i])
                                         : runs[i]->pastUp(top, height, at[i]))
                                 : (down ? exact->pastDown(column, top, at[i])
                                         : exact->pastUp(column, top, at[i]));
        still = next == top ? still + 1 : 1;
        top = next;
        if (beyond(top)) break;
    }
    return top;
}

}  // namespace

// The nearest top at or below `top` where the column meets nothing.
float ColumnCells::strictlyFreeDown(const LabelRect& column, float top, float lowestBottom) {
    const float height = column.bottom - column.top;
    return roundTheSources(sources_.runs, sources_.whole, sources_.down, column, top, true,
                           [&](float at) { return at + height > lowestBottom; });
}

// The nearest top at or above `top` where the column meets nothing.
float ColumnCells::strictlyFreeUp(const LabelRect& column, float top, float highestTop,
                                  float farthest) {
    return roundTheSources(sources_.runs, sources_.whole, sources_.up, column, top, false,
                           [&](float at) { return at < highestTop || column.top - at > farthest; });
}

template <class Visit>
void ColumnCells::forNear(float low, float high, const std::vector<uint32_t>* buckets,
                          Visit visit) const {
    const int first = rowOf(low);
    const int last = rowOf(high);
    for (int row = first;; row = (row + 1) & (kRows - 1)) {
        for (uint32_t index : buckets[row]) visit(columns_[index]);
        if (row == last) break;
    }
}

// Where the column meets nothing is the end of a column it meets from `freeTop` upward; the
// place it takes is one gap below the highest bottom within a gap of there.
float ColumnCells::candidateDown(const LabelRect& column, float freeTop) const {
    float best = std::numeric_limits<float>::infinity();
    forNear(freeTop - 2 * gap_, freeTop, byBottomRow_, [&](const LabelRect& other) {
        const float top = other.bottom + gap_;
        if (top >= freeTop && top < best && other.bottom <= freeTop &&
            overlapsHorizontally(column, other))
            best = top;
    });
    return best;
}

float ColumnCells::candidateUp(const LabelRect& column, float freeTop) const {
    const float height = column.bottom - column.top;
    float best = -std::numeric_limits<float>::infinity();
    forNear(freeTop + height - gap_, freeTop + height + 2 * gap_, byTopRow_,
            [&](const LabelRect& other) {
                const float top = other.top - gap_ - height;
                if (top <= freeTop && top > best && overlapsHorizontally(column, other))
                    best = top;
            });
    return best;
}

// Whether the column meets a placed one at `candidate`, a little below `freeTop` where it meets
// none: only one starting between their bottoms can.
bool ColumnCells::metDown(const LabelRect& column, float freeTop, float candidate) const {
    const float height = column.bottom - column.top;
    bool met = false;
    forNear(freeTop + height, candidate + height, byTopRow_, [&](const LabelRect& other) {
        met = met || (candidate < other.bottom && other.top < candidate + height &&
                      overlapsHorizontally(column, other));
    });
    return met;
}

// Upward, only one ending between the two tops can.
bool ColumnCells::metUp(const LabelRect& column, float freeTop, float candidate) const {
    const float height = column.bottom - column.top;
    bool met = false;
    forNear(candidate, freeTop, byBottomRow_, [&](const LabelRect& other) {
        met = met || (candidate < other.bottom && other.top < candidate + height &&
                      overlapsHorizontally(column, other));
    });
    return met;
}

// The nearest free top among the column's own and those one gap past a placed column: from
// the nearest top where the column meets nothing, to the nearest such top at or past it, until
// that top is free too.
float ColumnCells::freeTopDown(const LabelRect& column, float lowestBottom) {
    if (!finite(column)) return column.top;
    if (!searchable(column)) return plainDown(column);
    gather(column);
    const float height = column.bottom - column.top;
    float top = strictlyFreeDown(column, column.top, lowestBottom);
    while (top != column.top && top + height <= lowestBottom) {
        const float candidate = candidateDown(column, top);
        // Always found (the column just passed ends there); kept finite should rounding miss it.
        if (!(candidate < std::numeric_limits<float>::infinity())) break;
        if (!metDown(column, top, candidate)) return candidate;
        top = strictlyFreeDown(column, candidate, lowestBottom);
    }
    return top;
}

float ColumnCells::freeTopUp(const LabelRect& column, float highestTop, float farthest) {
    if (!finite(column)) return column.top;
    if (!searchable(column)) return plainUp(column);
    gather(column);
    float top = strictlyFreeUp(column, column.top, highestTop, farthest);
    while (top != column.top && top >= highestTop && column.top - top <= farthest) {
        const float candidate = candidateUp(column, top);
        if (!(candidate > -std::numeric_limits<float>::infinity())) break;
        if (!metUp(column, top, candidate)) return candidate;
        top = strictlyFreeUp(column, candidate, highestTop, farthest);
    }
    return top;
}

// The others try every top one gap past a placed column that shares their x range, in order.
// Downward, a top is free when no column starting above its bottom ends below it.
float ColumnCells::plainDown(const LabelRect& column) {
    gatherNear(column);
    const float height = column.bottom - column.top;
    std::sort(near_.begin(), near_.end(),
              [](const LabelRect& a, const LabelRect& b) { return a.top < b.top; });
    tops_.assign(1, column.top);
    for (const LabelRect& other : near_)
        if (other.bottom + gap_ >= column.top) tops_.push_back(other.bottom + gap_);
    std::sort(tops_.begin(), tops_.end());
    size_t started = 0;
    float lowest = -std::numeric_limits<float>::infinity();
    for (const float top : tops_) {
        for (; started < near_.size() && near_[started].top < top + height; ++started)
            lowest = std::max(lowest, near_[started].bottom);
        if (!(lowest > top)) return top;
    }
    return tops_.back();  // not reached: past every column is free
}

// Upward, a top is free when no column ending below it starts above its bottom.
float ColumnCells::plainUp(const LabelRect& column) {
    gatherNear(column);
    const float height = column.bottom - column.top;
    std::sort(near_.begin(), near_.end(),
              [](const LabelRect& a, const LabelRect& b) { return a.bottom > b.bottom; });
    tops_.assign(1, column.top);
    for (const LabelRect& other : near_)
        if (other.top - gap_ - height <= column.top) tops_.push_back(other.top - gap_ - height);
    std::sort(tops_.begin(), tops_.end(), [](float a, float b) { return a > b; });
    size_t ended = 0;
    float highest = std::numeric_limits<float>::infinity();
    for (const float top : tops_) {
        for (; ended < near_.size() && near_[ended].bottom > top; ++ended)
            highest = std::min(highest, near_[ended].top);
        if (!(highest < top + height)) return top;
    }
    return tops_.back();
}

void ColumnCells::gatherNear(const LabelRect& column) {
    near_.clear();
    for (const LabelRect& other : columns_)
        if (overlapsHorizontally(column, other)) near_.push_back(other);
}

#pragma once

#include "render/label_rect.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// The place of a search in an order it has not read yet.
constexpr size_t kSearchNotStarted = static_cast<size_t>(-1);

// The vertical extents of some placed columns, merged into runs: columns less than `gap` apart
// share a run. A column taller than the gap meets a run's columns exactly where it meets the
// run's whole extent, so a search steps over a stack of columns in one step.
class VerticalRuns {
public:
    void clear() { runs_.clear(); }
    void add(float top, float bottom, float gap);
    // The nearest top at or below (at or above) `top` where a column `height` tall meets no run.
    // `at` is where the search is in the runs: kSearchNotStarted at first, kept from call to call
    // while it moves on in one direction.
    float pastDown(float top, float height, size_t& at) const;
    float pastUp(float top, float height, size_t& at) const;
    bool empty() const { return runs_.empty(); }

private:
    struct Run {
        float top, bottom;
    };
    std::vector<Run> runs_;  // by top; each ends more than the gap above the next
};

// Placed columns kept whole, for the ones a cell cannot merge: those it holds only in part, and
// those too wide for the cells. Each order keeps with every entry how far the entries up to it
// reach, so that a search starts at the first one it can meet.
class ExactColumns {
public:
    void clear();
    void add(const LabelRect& column);
    // As VerticalRuns', for `column`'s height, among the kept columns that share its x range.
    float pastDown(const LabelRect& column, float top, size_t& at) const;
    float pastUp(const LabelRect& column, float top, size_t& at) const;
    bool empty() const { return byTop_.empty(); }

private:
    struct Entry {
        LabelRect rect;
        float reach;  // largest bottom (byTop_), least top (byBottom_) up to here
    };
    std::vector<Entry> byTop_;
    std::vector<Entry> byBottom_;  // from below
};

// The columns placed so far, indexed by x for the apart placement. The width is cut into cells
// (the first reaching out to the left without end, the last to the right). Each cell keeps the
// runs of the columns touching it and of those covering it whole, and whole the columns that
// touch it without covering it. A column covering a cell meets every column touching it; one
// touching it only in part meets those covering it, and the partial ones where their x ranges
// say so. So a search reads, cell by cell, only columns that share its x range.
//
// Bound: a column is held in at most kMaxSpan cells (wider ones are kept whole in one list): 8
// bytes in the touching runs of each cell and of each pair of cells (at most 25) and in the
// covered runs of each covered cell, twice 20 bytes in the whole lists of at most two cells, and
// 24 bytes for its place and edges: at most 416 bytes a column. Reused from frame to frame.
class ColumnCells {
public:
    void clear(float width, float gap);
    void add(const LabelRect& column);

    // The nearest top at or below `column.top` at which the column meets no column placed before
    // it, among its own top and one gap below each placed column; or the first top found past
    // `lowestBottom`. Upward the same, one gap above each placed column, up to `highestTop` or
    // `farthest` from the column's top. A column without finite edges stays where it is.
    float freeTopDown(const LabelRect& column, float lowestBottom);
    float freeTopUp(const LabelRect& column, float highestTop, float farthest);

    static constexpr int kMaxCells = 128;
    static constexpr int kMaxSpan = 16;
    static constexpr int kRows = 1024;  // edge buckets, rows folded onto them

private:
    struct Cell {
        VerticalRuns covered;
        ExactColumns partial;
    };
    // What one search reads: the runs and whole lists of the cells its column touches.
    struct Sources {
        bool valid = false;  // gathered for `column`, nothing added since
        LabelRect column;
        std::vector<const VerticalRuns*> runs;
        std::vector<const ExactColumns*> whole;
        std::vector<size_t> down, up;  // each source's place (runs first), in the two searches
    };

    struct CellRange {
        int first, last;
    };
    int cellOf(float x) const;
    CellRange cellsOf(const LabelRect& column);
    float cellStart(int cell) const;
    bool covers(const LabelRect& column, int cell) const;
    bool indexed(const LabelRect& column);
    bool searchable(const LabelRect& column) const;
    void gather(const LabelRect& column);
    float strictlyFreeDown(const LabelRect& column, float top, float lowestBottom);
    float strictlyFreeUp(const LabelRect& column, float top, float highestTop, float farthest);
    float candidateDown(const LabelRect& column, float freeTop) const;
    float candidateUp(const LabelRect& column, float freeTop) const;
    bool metDown(const LabelRect& column, float freeTop, float candidate) const;
    bool metUp(const LabelRect& column, float freeTop, float candidate) const;
    float plainDown(const LabelRect& column);
    float plainUp(const LabelRect& column);
    void gatherNear(const LabelRect& column);
    void addToBuckets(uint32_t index);
    template <class Visit>
    void forNear(float low, float high, const std::vector<uint32_t>* buckets, Visit visit) const;

    float pitch_ = 1;
    float gap_ = 1;
    int count_ = 1;
    // The last column's cells (NaN edges: none yet, and a NaN edge never matches).
    float rangeLeft_ = std::numeric_limits<float>::quiet_NaN();
    float rangeRight_ = std::numeric_limits<float>::quiet_NaN();
    CellRange range_{0, 0};
    std::vector<Cell> cells_;
    // The runs of the columns touching each cell and each aligned pair of cells: a search reads
    // the cells it covers a group at a time.
    static constexpr int kLevels = 2;
    std::vector<VerticalRuns> touching_[kLevels];
    ExactColumns wide_;
    std::vector<LabelRect> columns_;  // every column added, for the exact steps by y
    // Indices into columns_ by the row of their top and of their bottom (rows fold onto the
    // buckets): where a search ends, the columns whose edges lie within a gap of it.
    std::vector<uint32_t> byTopRow_[kRows];
    std::vector<uint32_t> byBottomRow_[kRows];
    Sources sources_;
    std::vector<LabelRect> near_;  // the plain searches' own columns and tops
    std::vector<float> tops_;
};

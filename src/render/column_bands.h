#pragma once

#include "render/label_rect.h"

#include <vector>

// The columns placed so far, indexed by x for the apart sweeps. The window's width is cut into
// slots of one band pitch; band j covers slots j and j + 1 (the first band reaches out to the left
// without end, the last to the right), so a column no wider than a pitch lies inside one band and
// every column that meets it across is held by that band. Each band keeps its columns in the two
// orders the sweeps walk, each entry with how far the columns before it reach, so that a sweep
// starts at the first column it can meet.
//
// Bound: at most kMaxBands bands; a column is held in each band it crosses, twice, so the storage
// is at most 2 * kMaxBands * sizeof(Entry) = 640 bytes per column of the largest frame (2.5 MiB at
// the 4096 objects a port holds; the vectors' growth may reserve up to as much again). It is
// reused from frame to frame, like the placed columns.
class ColumnBands {
public:
    void clear(float windowWidth);
    void add(const LabelRect& column);

    // The top the downward sweep reaches from `column.top` and the one the upward sweep reaches:
    // each column met on the way moves the candidate just past it, by `gap`. A sweep stops early
    // once the candidate, moving on, can only stay past a limit it has passed: its bottom below
    // `lowestBottom`; its top above `highestTop`, or more than `farthest` above where it started.
    float sweepDown(const LabelRect& column, float gap, float lowestBottom);
    float sweepUp(const LabelRect& column, float gap, float highestTop, float farthest);

    static constexpr int kMaxBands = 16;

private:
    struct Entry {
        LabelRect rect;
        // How far this entry and those before it reach: largest bottom (down), least top (up).
        float reach;
    };
    struct Band {
        std::vector<Entry> byTop;     // by top, then bottom: the downward sweep's order
        std::vector<Entry> byBottom;  // by bottom from below, then top from below: upward
    };
    // The unread part of one band's order in one sweep.
    struct Run {
        const Entry* at;
        const Entry* end;
    };

    template <class Order>
    static void insert(std::vector<Entry>& entries, const LabelRect& column);
    template <class Order, class Done>
    float sweep(const LabelRect& column, float gap, std::vector<Entry> Band::*order, Done done);
    template <class Order, class Done, class Next>
    static float walk(const LabelRect& column, float top, float gap, Done done, Next next);
    template <class Order>
    const LabelRect* nextIn();
    int slot(float x) const;
    float bandStart(int band) const;
    void bandsMeeting(const LabelRect& column);

    float pitch_ = 1;
    int count_ = 1;
    std::vector<Band> bands_;
    std::vector<int> chosen_;  // the bands one sweep reads
    std::vector<Run> runs_;
};

/*
 * Runs one store or drawing operation per case and compares the log lines it writes, whole and in
 * order, with a written list. The fixture seeds the store first and then opens the capture, so the
 * lists hold the operation's own lines alone. An Enter with no matching Leave is expected where an
 * operation stops early on empty, null or rejected input.
 */
#include "motion_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

// The newline is part of the compared text, so a captured entry has to end in one to match.
std::string enter(const char* name) { return std::string("Info | Enter ") + name + ".\n"; }
std::string leave(const char* name) { return std::string("Info | Leave ") + name + ".\n"; }

const char* const kParse = "parseKXMotionFullByPTS";
const char* const kUpdate = "updateListKXMotionFullByPTS";
const char* const kAge = "clearListKXMotionFullByPTS";
const char* const kEmpty = "clearListKXMotionFull";
const char* const kCopy = "makeCopyOfKXMotionFull";
const char* const kDelete = "deleteMotionFull";
const char* const kDraw = "drawKXMotionFullData";

// Each operation runs on a store that already holds the grid of frame 5, PTS 50, unless the
// case starts empty.
struct LogCase {
    const char* name;
    std::function<void(CKXMotionStore&)> run;
    Lines lines;
    bool startEmpty = false;
};

// One row by one column with its cell set. ParseDuplicate feeds this same grid again, and its list
// has no copy lines: the update step then makes no copy.
const HostGrid kStored{5, 50, 1, 1, {1}};

}  // namespace

class MotionLogLines : public ::testing::TestWithParam<LogCase> {};

TEST_P(MotionLogLines, AreExactlyTheseInThisOrder) {
    CKXMotionStore store;
    if (!GetParam().startEmpty) {
        // A failed seed ends the case here, before its lines are compared from the wrong starting
        // state.
        ASSERT_EQ(inputGrids(store, {kStored}, 5), 0);
    }
    // Opened after the seed, whose own Enter and Leave lines would otherwise come first in the
    // result.
    LogCapture capture;
    GetParam().run(store);
    EXPECT_EQ(capture.stop(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    , MotionLogLines,
    ::testing::Values(
        LogCase{"ParseOneRecord", [](CKXMotionStore& u) { inputGrids(u, {{6, 60}}, 6); },
                {enter(kParse), enter(kAge), leave(kAge), enter(kUpdate), enter(kCopy),
                 leave(kCopy), leave(kUpdate), leave(kParse)}},
        LogCase{"ParseDuplicate", [](CKXMotionStore& u) { inputGrids(u, {kStored}, 5); },
                {enter(kParse), enter(kAge), leave(kAge), enter(kUpdate), leave(kUpdate),
                 leave(kParse)}},
        LogCase{"ParseAgesOut",
                [](CKXMotionStore& u) { inputGrids(u, {{60, 0, 0, 1, {}}}, 60); },
                {enter(kParse), enter(kAge), enter(kDelete), leave(kDelete), leave(kAge),
                 enter(kUpdate), enter(kCopy), enter(kDelete), leave(kDelete), leave(kUpdate),
                 leave(kParse)}},
        LogCase{"ParseRejected", [](CKXMotionStore& u) { u.parseKXMotionFullByPTS(nullptr, 24, 5); },
                {enter(kParse), enter(kAge), leave(kAge)}},
        LogCase{"AgeEmptyList",
                [](CKXMotionStore& u) {
                    // Both calls meet an empty list. The first logs Enter and no Leave; the parse
                    // with no grids then logs its own Enter and the ageing step's, with no Leave
                    // for either.
                    u.clearListKXMotionFullByPTS(5, 50);
                    inputGrids(u, {}, 5);
                },
                {enter(kAge), enter(kParse), enter(kAge)}, true},
        LogCase{"EmptyAnEmptyList", [](CKXMotionStore& u) { u.clearListKXMotionFull(); },
                {enter(kEmpty), leave(kEmpty)}, true},
        LogCase{"EmptyTheList", [](CKXMotionStore& u) { u.clearListKXMotionFull(); },
                {enter(kEmpty), enter(kDelete), leave(kDelete), leave(kEmpty)}},
        LogCase{"CopyNullSource",
                [](CKXMotionStore&) { CKXMotionStore::makeCopyOfKXMotionFull(nullptr); },
                {enter(kCopy)}},
        LogCase{"DeleteNull",
                [](CKXMotionStore&) { CKXMotionStore::deleteMotionFull(nullptr); },
                {enter(kDelete), leave(kDelete)}},
        // The pick logs nothing; the port's lines around it are UnitDrawLog's.
        LogCase{"PickAndDrawStoredGrid",
                [](CKXMotionStore& u) {
                    RecordingDrawer drawer;
                    // An empty pick skips the draw, so its two expected lines go missing and the
                    // case fails.
                    if (const CKXStoredGridRef grid = u.pickNearestGrid(5, 50))
                        drawKXMotionFullData(drawer, kMotionPortDefaults, grid->nRows, grid->nCols,
                                             grid->pCells, 1, 1, &grid->movingRows);
                },
                {enter(kDraw), leave(kDraw)}},
        LogCase{"PickNoCandidate",
                [](CKXMotionStore& u) {
                    // PTS 500 is 450 away from the stored 50. The result is dropped: the case
                    // checks that the miss is silent.
                    u.pickNearestGrid(5, 500);
                },
                {}},
        LogCase{"DrawNullCells",
                [](CKXMotionStore&) {
                    RecordingDrawer drawer;
                    drawKXMotionFullData(drawer, kMotionPortDefaults, 1, 1, nullptr, 1, 1);
                },
                {enter(kDraw)}}),
    [](const auto& info) { return std::string(info.param.name); });

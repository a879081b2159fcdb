/*
 * Tests the store without a window: what a parse accepts, what it drops and in which order it does
 * so. A parse first ages the list against the input frame, then checks the buffer, then takes its
 * records one at a time. For each record the duplicate check comes first, then the eviction from a
 * full list, then the copy. The later tests cover the shared pick and the list of moving rows, and
 * compare a draw that uses that list with a full scan.
 */
#include "motion_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

using Frames = std::vector<uint32_t>;

TEST(MotionStore, BufferOfTwoRecordsIsStoredInBufferOrder) {
    CKXMotionStore store;
    const std::vector<HostGrid> grids{{7, 70, 1, 2, {1, 0}}, {5, 50, 2, 1, {0, 1}}};
    const auto buffer = packGrids(grids);
    // Two records of 24 bytes each; the cells are not in the buffer.
    ASSERT_EQ(buffer.size(), 48u);

    EXPECT_EQ(store.parseKXMotionFullByPTS(buffer.data(), 48, 7), 0);

    // Frame 7 stays ahead of 5: the list follows arrival, not frame number.
    ASSERT_EQ(storedFrames(store), (Frames{7, 5}));
    const MotionList stored = storedGrids(store);
    const RV_KX_MOTION_FULL& first = *stored[0];
    EXPECT_EQ(first.nPTS, 70u);
    EXPECT_EQ(first.nRows, 1);
    EXPECT_EQ(first.nCols, 2);
    EXPECT_EQ(storedCells(first), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(storedCells(*stored[1]), (std::vector<uint8_t>{0, 1}));
}

TEST(MotionStore, StoredCopyIsIndependentOfTheHostCells) {
    CKXMotionStore store;
    // Twelve different values, so a short or misplaced copy would show. It also proves that values
    // other than 1 are stored unchanged.
    HostGrid host{3, 30, 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    ASSERT_EQ(inputGrids(store, {host}, 3), 0);

    for (auto& cell : host.cells) cell = 0;

    const MotionList grids = storedGrids(store);
    ASSERT_EQ(grids.size(), 1u);
    const RV_KX_MOTION_FULL& stored = *grids[0];
    EXPECT_NE(stored.pCells, host.cells.data());
    EXPECT_EQ(storedCells(stored),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Rejected buffers come after the ageing: 900 is 100 behind the input frame 1000, 960 only 40.
struct RejectedBuffer {
    const char* name;
    bool nullBuffer;
    int length;
};

class MotionRejectedBuffer : public ::testing::TestWithParam<RejectedBuffer> {};

TEST_P(MotionRejectedBuffer, GivesMinusOneAfterAgeing) {
    CKXMotionStore store;
    // The list is still empty when this input ages it, so 900 gets in and is left for the next
    // parse to remove.
    ASSERT_EQ(inputGrids(store, {{900, 1}, {960, 2}}, 960), 0);
    const std::vector<HostGrid> grids{{1000, 3}, {1000, 4}};
    const auto buffer = packGrids(grids);

    const uint8_t* data = GetParam().nullBuffer ? nullptr : buffer.data();
    EXPECT_EQ(store.parseKXMotionFullByPTS(data, GetParam().length, 1000), -1);

    // Only 960 is left, so nothing of the new buffer was taken. Lengths 25 and 47 each contain one
    // whole record, yet a length that is not a multiple of 24 rejects the entire buffer.
    EXPECT_EQ(storedFrames(store), (Frames{960}));
}

// A null pointer is rejected even with length 0, while a non-null pointer with length 0 gives 0,
// as the Zero case further down shows.
INSTANTIATE_TEST_SUITE_P(, MotionRejectedBuffer,
                         ::testing::Values(RejectedBuffer{"Length25", false, 25},
                                           RejectedBuffer{"Length47", false, 47},
                                           RejectedBuffer{"NullBuffer", true, 24},
                                           RejectedBuffer{"NullEmptyBuffer", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A buffer on a page that cannot be read: any byte read of it ends the test program.
class UnreadablePage {
public:
    UnreadablePage() {
        size_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // PROT_NONE makes any access fault, so a stray read cannot go unnoticed.
        page_ = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~UnreadablePage() {
        // A failed mmap returns MAP_FAILED, not null, and there is then nothing to unmap.
        if (page_ != MAP_FAILED) munmap(page_, size_);
    }
    bool ok() const { return page_ != MAP_FAILED; }
    const uint8_t* data() const { return static_cast<const uint8_t*>(page_); }

private:
    void* page_ = MAP_FAILED;
    size_t size_ = 0;
};

struct LengthCase {
    const char* name;
    int length;
    int result;
};

class MotionBufferLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MotionBufferLength, StoresNothingAndReadsNothing) {
    CKXMotionStore store;
    UnreadablePage page;
    ASSERT_TRUE(page.ok());

    EXPECT_EQ(store.parseKXMotionFullByPTS(page.data(), GetParam().length, 10), GetParam().result);

    EXPECT_TRUE(storedGrids(store).empty());
}

// The remainder keeps the sign of the length: -24 and -48 leave 0 and count as a buffer without
// records, while -25 leaves -1 and INT_MIN leaves -8, so both are rejected.
INSTANTIATE_TEST_SUITE_P(, MotionBufferLength,
                         ::testing::Values(LengthCase{"Zero", 0, 0},
                                           LengthCase{"MinusOneRecord", -24, 0},
                                           LengthCase{"MinusTwoRecords", -48, 0},
                                           LengthCase{"MinusTwentyFive", -25, -1},
                                           LengthCase{"Smallest", INT_MIN, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list holds ten, so inputs 11 and 12 push out frames 1 and 2. Ageing plays no part, since
// frame 1 is only 11 behind the last input.
TEST(MotionStore, KeepsTheTenNewestOfTwelveInputs) {
    CKXMotionStore store;
    for (uint32_t frame = 1; frame <= 12; ++frame)
        ASSERT_EQ(inputGrids(store, {{frame, frame}}, static_cast<int>(frame)), 0);

    EXPECT_EQ(storedFrames(store), (Frames{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(MotionStore, EachEntryAgesByItself) {
    CKXMotionStore store;
    // Against input frame 1000, 950 is 50 behind and goes, while 951 is 49 behind and stays. 1200
    // lies ahead and stays too; an unsigned 1000 - 1200 would wrap to a huge age and drop it.
    ASSERT_EQ(inputGrids(store, {{950, 1}, {1200, 2}, {951, 3}}, 950), 0);

    // The empty input is rejected with -1, but ageing has already run by then, so this call only
    // ages the list.
    ASSERT_EQ(inputGrids(store, {}, 1000), -1);

    EXPECT_EQ(storedFrames(store), (Frames{1200, 951}));
}

TEST(MotionStore, SameFrameAndPtsIsDroppedEvenWithOtherCells) {
    CKXMotionStore store;
    ASSERT_EQ(inputGrids(store, {{5, 100, 1, 2, {1, 0}}}, 5), 0);

    // Frame number and PTS alone identify a record, so the first one keeps its cells. The second
    // record of the buffer differs in PTS and is stored.
    ASSERT_EQ(inputGrids(store, {{5, 100, 1, 2, {0, 1}}, {5, 101, 1, 1, {1}}}, 5), 0);

    const MotionList grids = storedGrids(store);
    ASSERT_EQ(grids.size(), 2u);
    EXPECT_EQ(storedCells(*grids[0]), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(grids[1]->nPTS, 101u);
}

TEST(MotionStore, DuplicateInFullListEvictsNothing) {
    CKXMotionStore store;
    // The input frame stays at 1 while the record frames rise, so no entry ages out and the list
    // fills to exactly ten.
    for (uint32_t frame = 1; frame <= 10; ++frame) ASSERT_EQ(inputGrids(store, {{frame, 0}}, 1), 0);

    // The duplicate must be found before room is made; the other way round, frame 1 would be lost
    // for a record that is not stored.
    ASSERT_EQ(inputGrids(store, {{4, 0}}, 1), 0);

    EXPECT_EQ(storedFrames(store), (Frames{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Records that are neither stored nor drawn; the valid record beside them is stored.
struct SkippedGrid {
    const char* name;
    int32_t rows;
    int32_t cols;
    bool nullCells;
};

class MotionSkippedGrid : public ::testing::TestWithParam<SkippedGrid> {};

TEST_P(MotionSkippedGrid, IsNotStoredButTheRestOfTheBufferIs) {
    CKXMotionStore store;
    const SkippedGrid& c = GetParam();
    // Four bytes only: a copy of the claimed size would read far past them.
    HostGrid skipped{20, 1, c.rows, c.cols, {1, 1, 1, 1}};
    RV_KX_MOTION_FULL record = skipped.record();
    // Only the packed record loses its pointer; the row and column counts stay valid, so null
    // cells are the single reason to skip it.
    if (c.nullCells) record.pCells = nullptr;
    const HostGrid valid{21, 2, 1, 1, {1}};
    const auto buffer = packRecords({record, valid.record()});

    // A skipped record is not an error: the parse still returns 0.
    EXPECT_EQ(store.parseKXMotionFullByPTS(buffer.data(), 48, 20), 0);

    EXPECT_EQ(storedFrames(store), (Frames{21}));
}

// Each count must be checked by itself, as the product can mislead: 0 x -4 is 0, and -2 x -2 is a
// harmless-looking 4. With 8193 cells along a side, 8192 / 8193 leaves 0 whole units for a cell.
INSTANTIATE_TEST_SUITE_P(
    , MotionSkippedGrid,
    ::testing::Values(SkippedGrid{"ZeroRows", 0, 4, false}, SkippedGrid{"ZeroColumns", 3, 0, false},
                      SkippedGrid{"ZeroRowsNegativeColumns", 0, -4, false},
                      SkippedGrid{"NegativeRows", -2, 2, false},
                      SkippedGrid{"NegativeColumns", 2, -2, false},
                      SkippedGrid{"BothNegative", -2, -2, false},
                      // 65536 x 65537 wraps to 65536 in 32 bits, 46341 x 46341 to a negative.
                      SkippedGrid{"ProductWrapsPositive", 65536, 65537, false},
                      SkippedGrid{"ProductWrapsNegative", 46341, 46341, false},
                      SkippedGrid{"CellsBelowOneUnitWide", 1, 8193, false},
                      SkippedGrid{"CellsBelowOneUnitHigh", 8193, 1, false},
                      SkippedGrid{"NullCells", 2, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MotionStore, GridOfOneAnalysisUnitPerCellIsStored) {
    CKXMotionStore store;
    // 8192 cells along one side is the upper limit, where a cell is exactly one unit.
    HostGrid wide{1, 1, 1, 8192, std::vector<uint8_t>(8192, 0)};
    HostGrid tall{2, 2, 8192, 1, std::vector<uint8_t>(8192, 0)};
    // The marks sit in the last byte, so a copy that stops short would fail the comparison.
    wide.cells.back() = 1;
    tall.cells.back() = 1;

    ASSERT_EQ(inputGrids(store, {wide, tall}, 2), 0);

    ASSERT_EQ(storedFrames(store), (Frames{1, 2}));
    const MotionList grids = storedGrids(store);
    EXPECT_EQ(storedCells(*grids[0]), wide.cells);
    EXPECT_EQ(storedCells(*grids[1]), tall.cells);
}

TEST(MotionStore, EmptyGridInFullListStillEvictsTheOldest) {
    CKXMotionStore store;
    for (uint32_t frame = 1; frame <= 10; ++frame) ASSERT_EQ(inputGrids(store, {{frame, 0}}, 1), 0);

    // Room is made before the copy is tried. Frame 1 is evicted, then the grid without rows yields
    // no copy, and nine entries remain.
    ASSERT_EQ(inputGrids(store, {{11, 0, 0, 5, {}}}, 1), 0);

    EXPECT_EQ(storedFrames(store), (Frames{2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(MotionStore, PickSharesTheNearestGridWithoutCopyingIt) {
    CKXMotionStore store;
    ASSERT_EQ(inputGrids(store, {{10, 100, 1, 2, {1, 0}}, {10, 104, 2, 1, {0, 1}}}, 10), 0);
    // PTS 103 is 3 away from 100 and 1 away from 104, so the second grid is picked.
    const CKXStoredGridRef grid = store.pickNearestGrid(10, 103);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->nRows, 2);
    EXPECT_EQ(grid->nCols, 1);
    EXPECT_EQ(storedCells(*grid), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(grid->pCells, storedGrids(store)[1]->pCells) << "the store's own cells";

    // Clearing gives up only the store's own reference; the cells live on while grid holds them.
    store.clearListKXMotionFull();
    EXPECT_EQ(storedCells(*grid), (std::vector<uint8_t>{0, 1})) << "the pick outlives the store's";
    EXPECT_EQ(store.pickNearestGrid(10, 103), nullptr);
}

// The rows a draw looks at, found once at input: those holding a cell of value 1.
struct MovingRowsCase {
    const char* name;
    HostGrid grid;
    std::vector<int32_t> rows;
};

class MotionMovingRows : public ::testing::TestWithParam<MovingRowsCase> {};

TEST_P(MotionMovingRows, AreTheRowsWithACellOfOne) {
    CKXMotionStore store;
    ASSERT_EQ(inputGrids(store, {GetParam().grid}, 1), 0);
    const MotionList grids = storedGrids(store);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0]->movingRows, GetParam().rows);
}

// Rows are listed in ascending order and once each, however many ones they hold. In
// OnlyOneMarksMotion the three rows are {2, 0}, {0, 1} and {255, 3}, so only row 1 counts.
INSTANTIATE_TEST_SUITE_P(
    , MotionMovingRows,
    ::testing::Values(MovingRowsCase{"NoneMoving", {1, 0, 3, 2, {0, 0, 2, 0, 0, 255}}, {}},
                      MovingRowsCase{"OnlyOneMarksMotion", {1, 0, 3, 2, {2, 0, 0, 1, 255, 3}}, {1}},
                      MovingRowsCase{"FirstAndLast", {1, 0, 3, 2, {0, 1, 0, 0, 1, 1}}, {0, 2}},
                      MovingRowsCase{"OneColumn", {1, 0, 4, 1, {1, 1, 0, 1}}, {0, 1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every call as plain numbers: kind, rectangle, border and width.
std::vector<std::vector<float>> callTable(const RecordingDrawer& drawer) {
    // Plain float rows can be compared and printed by the test library directly. Only the fields
    // listed here take part in the comparison.
    std::vector<std::vector<float>> table;
    for (const DrawCall& c : drawer.calls)
        table.push_back({static_cast<float>(c.kind), c.rect.left, c.rect.top, c.rect.right,
                         c.rect.bottom, static_cast<float>(c.border), static_cast<float>(c.width)});
    return table;
}

// A draw of a stored grid outlines what a scan of every cell outlines, call for call.
TEST(MotionStore, DrawingTheMovingRowsMatchesAFullScan) {
    // The fixed seed gives the same forty grids on every run, so a failing round can be repeated.
    std::mt19937 random(22);
    for (int round = 0; round < 40; ++round) {
        // Values in braces are evaluated from left to right, so the rows take the earlier random
        // number with every compiler.
        HostGrid host{1, 0, 1 + static_cast<int32_t>(random() % 40),
                      1 + static_cast<int32_t>(random() % 40), {}};
        // Roughly one cell in sparsity is set: 1 sets every cell, 60 leaves many rows empty. Set
        // cells are 1 or 2, so some rows hold marks that must not count as motion.
        const int sparsity = 1 + static_cast<int>(random() % 60);
        host.cells.resize(static_cast<size_t>(host.rows) * host.cols);
        for (uint8_t& cell : host.cells)
            cell = random() % sparsity == 0 ? static_cast<uint8_t>(1 + random() % 2) : 0;
        MotionFrame frame;
        ASSERT_EQ(inputGrids(frame.store, {host}, 1), 0);
        // True as soon as a grid is picked, even if no cell in it is 1 and no call is recorded.
        ASSERT_TRUE(frame.draw(1, 0));
        RecordingDrawer scanned(frame.width, frame.height);
        // No row list is passed, so this draw has to look at every row. The scale is computed just
        // as in MotionFrame::draw, which lets the floats be compared exactly.
        drawKXMotionFullData(scanned, kMotionPortDefaults, host.rows, host.cols, host.cells.data(),
                             static_cast<float>(frame.width) / KX_ANALYSIS_SPACE,
                             static_cast<float>(frame.height) / KX_ANALYSIS_SPACE);
        EXPECT_EQ(callTable(frame.drawer), callTable(scanned)) << "round " << round;
    }
}

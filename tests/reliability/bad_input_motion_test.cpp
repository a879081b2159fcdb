/*
 * Runs a table of malformed and extreme motion buffers, each against a newly opened port. A row
 * builds its grids, handOver passes them on as the row says, and the test compares the stored
 * counts and then the lines drawn at the row's PTS and frame number. The lengths in the table rest
 * on a 24-byte grid record, and the line counts on four lines for each marked cell.
 */
#include "bad_input_fixture.h"

#include <climits>
#include <functional>
#include <string>

// Bad motion buffers through KX_InputCommonData: every row returns 0, stores exactly the grids it
// should, draws what it should, and leaves the port working (BadInput's TearDown).
namespace {

struct MotionRow {
    std::string name;
    // A builder and not finished grids: the test body calls it, so the records live as long as the
    // test that hands them over.
    std::function<HostGrids()> grids;
    Handover how;
    size_t stored;
    int motionLines;  // drawn at PTS and frame number 100 unless the row says otherwise
    uint32_t drawPts = 100;
    uint32_t drawFrame = 100;
};

// googletest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const MotionRow& row, std::ostream* os) { *os << row.name; }

constexpr int kMotion = KX_DATATYPE_MOTION;

HostGrids oneCell(uint32_t frameNo = 100, uint32_t pts = 100) {
    HostGrids grids;
    grids.add(frameNo, pts, 1, 1, {1});
    return grids;
}

// A size the library must refuse, with a single cell byte it must not read.
std::function<HostGrids()> refused(int32_t rows, int32_t cols) {
    return [rows, cols] {
        // Static because addRaw gets a bare pointer and the grids are handed over after this
        // lambda has returned.
        static uint8_t untouchable = 1;
        HostGrids grids;
        grids.addRaw(100, 100, rows, cols, &untouchable);
        return grids;
    };
}

// Every cell marked at the two ends of a grid as fine as the analysis space allows.
std::function<HostGrids()> finest(int32_t rows, int32_t cols) {
    return [rows, cols] {
        // The cast makes the product a size_t one. Only the first and last of the 8192 cells are
        // marked, so two boxes of four lines give the 8 lines these rows expect.
        std::vector<uint8_t> cells(static_cast<size_t>(rows) * cols, 0);
        cells.front() = cells.back() = 1;
        HostGrids grids;
        grids.add(100, 100, rows, cols, std::move(cells));
        return grids;
    };
}

// The refused sizes include products that look harmless in 32 bits: 65536 * 65536 is 2^32 and
// wraps to 0, 65536 * 32768 is 2^31 and turns negative, and 46341 squared is 2147488281, just over
// INT_MAX. A check on the wrapped product alone would let some of them through.
std::vector<MotionRow> motionRows() {
    const auto cell = [] { return oneCell(); };
    const auto twoCells = [] {
        HostGrids grids;
        grids.add(100, 100, 1, 1, {1}).add(101, 101, 1, 1, {1});
        return grids;
    };
    // The inner braces fill Handover in order: type, length, null buffer, offset, frame number. A
    // frame number of -1 has the same 32 bits as 0xFFFFFFFF. The stamp rows show that PTS matching
    // wraps at 16 bits: a grid at 65535 is drawn at PTS 0, one at 0xFFFFFFFF is not. Frame numbers
    // get no such wrap when drawing, so a grid at frame 0xFFFFFFFF is not drawn at frame 0 even
    // though its PTS is equal.
    std::vector<MotionRow> rows = {
        {"NullBufferWithALength", cell, {kMotion, 24, true}, 0, 0},
        {"NullBufferOfNoLength", cell, {kMotion, 0, true}, 0, 0},
        {"ZeroLength", cell, {kMotion, 0}, 0, 0},
        {"NegativeWholeRecords", cell, {kMotion, -24}, 0, 0},
        {"MinusOne", cell, {kMotion, -1}, 0, 0},
        {"SmallestInt", cell, {kMotion, INT_MIN}, 0, 0},
        {"OneByteShort", cell, {kMotion, 23}, 0, 0},
        {"OneByteOver", cell, {kMotion, 25}, 0, 0},
        {"RecordAndAHalf", twoCells, {kMotion, 36}, 0, 0},
        {"OddStartAddress", twoCells, {kMotion, Handover::kWhole, false, 5}, 2, 4},
        {"ZeroRows", refused(0, 5), {kMotion}, 0, 0},
        {"ZeroColumns", refused(5, 0), {kMotion}, 0, 0},
        {"NegativeRows", refused(-1, 5), {kMotion}, 0, 0},
        {"NegativeColumns", refused(5, -1), {kMotion}, 0, 0},
        {"BothNegative", refused(-1, -1), {kMotion}, 0, 0},
        {"SmallestIntRows", refused(INT_MIN, 1), {kMotion}, 0, 0},
        {"SmallestIntTimesMinusOne", refused(INT_MIN, -1), {kMotion}, 0, 0},
        {"SmallestIntSquared", refused(INT_MIN, INT_MIN), {kMotion}, 0, 0},
        {"ProductWrapsToZero", refused(65536, 65536), {kMotion}, 0, 0},
        {"ProductWrapsNegative", refused(65536, 32768), {kMotion}, 0, 0},
        {"ProductJustBeyond32Bits", refused(46341, 46341), {kMotion}, 0, 0},
        {"LargestIntSquared", refused(INT_MAX, INT_MAX), {kMotion}, 0, 0},
        {"LargestIntTwice", refused(INT_MAX, 2), {kMotion}, 0, 0},
        // Finer than one analysis unit per cell: refused by the store's bound.
        {"FinerThanTheAnalysisSpace", refused(8193, 1), {kMotion}, 0, 0},
        {"NullCells", [] { HostGrids g; g.addRaw(100, 100, 3, 3, nullptr); return g; },
         {kMotion}, 0, 0},
        {"OneColumnPerAnalysisUnit", finest(1, 8192), {kMotion}, 1, 8},
        {"OneRowPerAnalysisUnit", finest(8192, 1), {kMotion}, 1, 8},
        {"StampsZero", [] { return oneCell(0, 0); }, {kMotion, Handover::kWhole, false, 0, 0}, 1,
         4, 0, 0},
        {"StampsAllOnes", [] { return oneCell(0xFFFFFFFF, 0xFFFFFFFF); },
         {kMotion, Handover::kWhole, false, 0, -1}, 1, 4, 0xFFFFFFFF, 0xFFFFFFFF},
        {"PtsBeyondSixteenBitsNeverMatchesZero", [] { return oneCell(0xFFFFFFFF, 0xFFFFFFFF); },
         {kMotion, Handover::kWhole, false, 0, -1}, 1, 0, 0, 0xFFFFFFFF},
        {"PtsAtTheWrapMatchesZero", [] { return oneCell(5, 65535); },
         {kMotion, Handover::kWhole, false, 0, 5}, 1, 4, 0, 5},
        {"FrameAllOnesIsFarFromZero", [] { return oneCell(0xFFFFFFFF, 0); },
         {kMotion, Handover::kWhole, false, 0, -1}, 1, 0, 0, 0},
    };
    // Test names may hold only letters, digits and underscores, so the cast removes the minus
    // sign: -1 becomes 4294967295.
    for (int code : unknownDataTypes())
        rows.push_back({"UnknownDataType" + std::to_string(static_cast<unsigned>(code)), cell,
                        {code}, 0, 0});
    return rows;
}

class BadMotionBuffer : public BadInput, public ::testing::WithParamInterface<MotionRow> {};

TEST_P(BadMotionBuffer, StoresAndDrawsOnlyWhatItShould) {
    const MotionRow& row = GetParam();
    const HostGrids grids = row.grids();

    EXPECT_EQ(handOver(kPort, grids.data(), grids.length(), row.how), 0);

    StoredCounts stored;
    // The other counts stay at zero, so a grid filed among the objects or goods fails the
    // comparison too.
    stored.grids = row.stored;
    EXPECT_EQ(storedOn(kPort), stored);
    const DrawnLines drawn = draw(row.drawPts, row.drawFrame);
    EXPECT_EQ(drawn.motion, row.motionLines);
    EXPECT_EQ(drawn.other, 0);
}

INSTANTIATE_TEST_SUITE_P(, BadMotionBuffer, ::testing::ValuesIn(motionRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

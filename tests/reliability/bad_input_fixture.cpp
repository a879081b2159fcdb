/*
 * Feeds a port bad records and then proves that it still works. Tests hand records over through
 * handOver and look at the result through draw, which reads a drawer that SetUp has put into the
 * port's unit. TearDown then sends good input and closes the port, so each test ends with the same
 * proof.
 */
#include "bad_input_fixture.h"

#include <climits>

namespace {

constexpr uint32_t kFarAhead = 1000000;
constexpr uint32_t kCheckPts = 100;

}  // namespace

int handOver(int port, const void* records, int recordsLength, const Handover& how) {
    const int length = how.length == Handover::kWhole ? recordsLength : how.length;
    if (how.nullBuffer) return KX_InputCommonData(port, how.dataType, nullptr, length, how.frameNo);
    // The buffer gets the claimed size, but never a negative one: for length -1 it holds no bytes
    // while the call still receives -1.
    const ExactBuffer buffer(records, static_cast<size_t>(recordsLength),
                             length > 0 ? static_cast<size_t>(length) : 0, how.offset);
    return KX_InputCommonData(port, how.dataType, buffer.data(), length, how.frameNo);
}

const std::vector<int>& unknownDataTypes() {
    static const std::vector<int> codes = {0, 1, 10, 98, 100, 102, -1, INT_MIN, INT_MAX};
    return codes;
}

void NotingGlDrawer::DrawRectangleEx(__KX_RECT rect, RECT_BOLDER_TYPE border,
                                     int32_t borderWidth) {
    boxes.push_back(rect);
    CLinuxDrawer::DrawRectangleEx(rect, border, borderWidth);
}

void NotingGlDrawer::DrawString(const char* text, const __KXPOINT* points, int32_t count,
                                __KX_COLOR color, int32_t fontSize) {
    texts.emplace_back(text);
    CLinuxDrawer::DrawString(text, points, count, color, fontSize);
}

void BadInput::SetUp() {
    GlPortTest::SetUp();
    // After a skip or failure drawer stays null, which tells TearDown to leave the port alone.
    if (IsSkipped() || HasFatalFailure()) return;
    withUnit(kPort, [&](CKXDataUnit& unit) {
        drawer = new NotingGlDrawer();
        DestroyDrawer(unit.swapDrawer(drawer));
    });
}

void BadInput::TearDown() {
    if (drawer == nullptr) return;
    // A test may have changed what the port draws, and the counts below need full boxes.
    drawFullBoxes(kPort);
    HostObjects object;
    object.add(INTL_CLASS_TRAFFIC, 9999, kFarAhead, kCheckPts);
    HostGrids grid;
    grid.add(kFarAhead, kCheckPts, 1, 1, {1});
    EXPECT_EQ(object.input(kPort, kFarAhead), 0);
    EXPECT_EQ(grid.input(kPort, kFarAhead), 0);
    const DrawnLines drawn = draw(kCheckPts, kFarAhead);
    // One box has four sides, hence four lines.
    EXPECT_EQ(drawn.object, 4) << "the port no longer draws its objects";
    EXPECT_EQ(drawn.motion, 4) << "the port no longer draws its motion";
    glPort.close();
    EXPECT_EQ(KX_GetLastError(kPort), -1);
}

DrawnLines BadInput::draw(uint32_t pts, uint32_t frameNo) {
    drawer->boxes.clear();
    drawer->texts.clear();
    return drawAndCount(gl, kPort, pts, frameNo);
}

/*
 * Takes one port number per row through its life: open it, feed and draw one object and one motion
 * cell, close it, then make a fixed list of calls and expect -1 from each. A number that cannot
 * open goes straight to that list. callsOn supplies both the expected length and the actual
 * answers, so a call added there is checked without a change to the test.
 */
#include "host_input.h"
#include "port_probe.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

// Port numbers at the ends of their range: up to 512 a port opens, stores and draws, and after
// KX_Close (or when it never opened) every call on it answers -1 and nothing is kept.
namespace {

struct PortRow {
    const char* name;
    int port;
    bool opens;
};

void PrintTo(const PortRow& row, std::ostream* os) { *os << row.name; }

// Every function with a status, on a port that is not open: all -1.
std::vector<int> callsOn(int port) {
    // Both buffers are well formed, the same as an open port takes with 0, so a -1 from them comes
    // from the port number.
    HostObjects object;
    object.add(INTL_CLASS_TRAFFIC, 1, 100, 100);
    HostGrids grid;
    grid.add(100, 100, 1, 1, {1});
    return {
        object.input(port, 100),
        grid.input(port, 100),
        KX_Draw_PTS(port, nullptr, 0, 100, 100),
        KX_Draw(port, nullptr, 0, 0),
        KX_SetEnable(port, KX_DATATYPE_INTL, 1),
        KX_SetEnableEx(port, KX_DATATYPE_INTL, INTL_CLASS_FACE, 1),
        KX_SetShapeLineType(port, KX_DATATYPE_INTL, 0),
        KX_SetShapeLineWidth(port, KX_DATATYPE_INTL, 3),
        KX_SetLifeCount(port, KX_DATATYPE_INTL, 1),
        KX_SetPen(port, KX_DATATYPE_INTL, 0, 1, __KX_COLOR{1, 0, 0}),
        KX_Reset(port, KX_DATATYPE_INTL),
        KX_GetLastError(port),
        KX_Refresh(port, 0),
        KX_Ioctl(port, 0, nullptr, 0),
        KX_SetTime(port, 0, 0),
    };
}

class PortNumber : public ::testing::TestWithParam<PortRow> {};

TEST_P(PortNumber, OpensUpTo512AndAnswersMinusOneWhenNotOpen) {
    const PortRow& row = GetParam();
    GlWindow gl(320, 240);
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Just the length is used: 15 calls give fifteen times -1. The answers are dropped, but the
    // calls do run once before the port is opened.
    const std::vector<int> notOpen(callsOn(row.port).size(), -1);

    ASSERT_EQ(KX_Open(row.port), row.opens ? 1 : 0);
    if (row.opens) {
        drawFullBoxes(row.port);
        HostObjects object;
        object.add(INTL_CLASS_TRAFFIC, 1, 100, 100);
        HostGrids grid;
        grid.add(100, 100, 1, 1, {1});
        EXPECT_EQ(object.input(row.port, 100), 0);
        EXPECT_EQ(grid.input(row.port, 100), 0);
        // One box and one marked cell have four edges each, hence 4 and 4.
        const DrawnLines drawn = drawAndCount(gl, row.port, 100, 100);
        EXPECT_EQ(drawn.object, 4);
        EXPECT_EQ(drawn.motion, 4);
        EXPECT_EQ(KX_Close(row.port), 0);
    }

    EXPECT_EQ(callsOn(row.port), notOpen);
    // These four give no status to check, so the test is that none of them brings back a unit for
    // the port.
    KX_Clean(row.port, 0);
    KX_Idle(row.port);
    KX_SetShowType(row.port, INT_MIN);
    KX_SetFrameNum(row.port, INT_MIN);
    EXPECT_EQ(CKXData::instance()->getUnit(row.port), nullptr);
}

// Negative numbers open as well, down to INT_MIN; the limit lies between 512 and 513.
INSTANTIATE_TEST_SUITE_P(, PortNumber,
                         ::testing::Values(PortRow{"SmallestInt", INT_MIN, true},
                                           PortRow{"MinusOne", -1, true},
                                           PortRow{"Zero", 0, true},
                                           PortRow{"Largest", 512, true},
                                           PortRow{"OneBeyond", 513, false},
                                           PortRow{"LargestInt", INT_MAX, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

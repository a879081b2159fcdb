/*
 * Applies one call per row to a port that already holds the scene, then compares the returned
 * status and the number of lines drawn for objects and for motion. Feeding comes first, so a call
 * that damaged stored data would show in the counts and not just in its status. The undisturbed
 * scene gives 4 object lines and 4 motion lines, so a row ending in 4, 4 expects no change in the
 * count.
 */
#include "bad_input_fixture.h"

#include <climits>
#include <cmath>
#include <functional>
#include <string>

// Setters and port checks with values at the ends of their range: the documented status, and the
// scene (one traffic object with its labels, one motion cell) drawn as the settings say.
namespace {

struct SettingRow {
    std::string name;
    std::function<int(int port)> apply;
    int status;
    int objectLines;
    int motionLines;
};

void PrintTo(const SettingRow& row, std::ostream* os) { *os << row.name; }

constexpr int kIntl = KX_DATATYPE_INTL;
constexpr int kMotion = KX_DATATYPE_MOTION;

// The statuses are joined with OR, so the row's 0 is reached only if all five setters return 0; a
// single -1 makes the whole result -1.
int allSettersOfAnUnknownType(int port) {
    return KX_SetEnable(port, INT_MIN, INT_MAX) | KX_SetEnableEx(port, INT_MIN, INT_MIN, INT_MIN) |
           KX_SetShapeLineType(port, INT_MIN, INT_MIN) |
           KX_SetShapeLineWidth(port, INT_MIN, INT_MAX) | KX_SetLifeCount(port, INT_MIN, INT_MIN);
}

const std::vector<SettingRow>& settingRows() {
    // The object switch takes 257 as off, but the class switch for 64 takes it as on, like its low
    // byte (257 = 256 + 1), while 2 hides the class. An unknown class gives -1 for objects but 0
    // for motion. Line type 1 turns a motion cell's 4 lines into 8, and KX_Reset answers 1 for an
    // unknown type.
    static const std::vector<SettingRow> rows = {
        {"EnableObjectsSmallestInt", [](int p) { return KX_SetEnable(p, kIntl, INT_MIN); }, 0, 0,
         4},
        {"EnableObjects257", [](int p) { return KX_SetEnable(p, kIntl, 257); }, 0, 0, 4},
        {"EnableMotionLargestInt", [](int p) { return KX_SetEnable(p, kMotion, INT_MAX); }, 0, 4,
         0},
        {"EnableExUnknownClass", [](int p) { return KX_SetEnableEx(p, kIntl, INT_MIN, 0); }, -1,
         4, 4},
        {"EnableExTraffic257", [](int p) { return KX_SetEnableEx(p, kIntl, 64, 257); }, 0, 4, 4},
        {"EnableExTrafficTwo", [](int p) { return KX_SetEnableEx(p, kIntl, 64, 2); }, 0, 0, 4},
        {"EnableExMotionAnyClass",
         [](int p) { return KX_SetEnableEx(p, kMotion, INT_MIN, INT_MIN); }, 0, 4, 4},
        {"ObjectLineTypeSmallestInt",
         [](int p) { return KX_SetShapeLineType(p, kIntl, INT_MIN); }, 0, 0, 4},
        {"ObjectLineTypeLargestInt", [](int p) { return KX_SetShapeLineType(p, kIntl, INT_MAX); },
         0, 0, 4},
        {"MotionLineTypeSmallestInt",
         [](int p) { return KX_SetShapeLineType(p, kMotion, INT_MIN); }, 0, 4, 4},
        {"MotionCornerMarks", [](int p) { return KX_SetShapeLineType(p, kMotion, 1); }, 0, 4, 8},
        {"ObjectLineWidthSmallestInt",
         [](int p) { return KX_SetShapeLineWidth(p, kIntl, INT_MIN); }, 0, 4, 4},
        {"ObjectLineWidthLargestInt",
         [](int p) { return KX_SetShapeLineWidth(p, kIntl, INT_MAX); }, 0, 4, 4},
        {"MotionLineWidthSmallestInt",
         [](int p) { return KX_SetShapeLineWidth(p, kMotion, INT_MIN); }, 0, 4, 4},
        {"MotionLineWidthLargestInt",
         [](int p) { return KX_SetShapeLineWidth(p, kMotion, INT_MAX); }, 0, 4, 4},
        {"SettersOfAnUnknownType", allSettersOfAnUnknownType, 0, 4, 4},
        {"PenWithANonFiniteColour",
         [](int p) {
             // NaN and infinities are accepted with status 0, and the box must still come out as 4
             // lines.
             return KX_SetPen(p, kIntl, INT_MIN, INT_MAX, __KX_COLOR{NAN, INFINITY, -INFINITY});
         },
         0, 4, 4},
        {"IoctlNullWithALength", [](int p) { return KX_Ioctl(p, INT_MIN, nullptr, INT_MAX); }, 0,
         4, 4},
        {"SetTimeExtremes", [](int p) { return KX_SetTime(p, INT_MIN, INT_MAX); }, 0, 4, 4},
        {"RefreshSmallestInt", [](int p) { return KX_Refresh(p, INT_MIN); }, 0, 4, 4},
        {"ResetAnUnknownType", [](int p) { return KX_Reset(p, INT_MIN); }, 1, 4, 4},
    };
    return rows;
}

class ExtremeSetting : public BadInput, public ::testing::WithParamInterface<SettingRow> {};

TEST_P(ExtremeSetting, KeepsItsStatusAndItsMeaning) {
    const SettingRow& row = GetParam();
    HostObjects object;
    object.add(INTL_CLASS_TRAFFIC, 1, 100, 100);
    // Set before input, while the record is still being built. The labels it turns on do not add
    // to the object count, which stays 4 for one box.
    object.payload<RV_KX_OBJECT_TRAFFIC>(0).byShowMask = 0x07;  // number, box and type
    HostGrids grid;
    grid.add(100, 100, 1, 1, {1});
    ASSERT_EQ(object.input(kPort, 100), 0);
    ASSERT_EQ(grid.input(kPort, 100), 0);

    EXPECT_EQ(row.apply(kPort), row.status);

    // Same time and frame as the input, so ageing cannot be the reason for a missing line.
    const DrawnLines drawn = draw(100, 100);
    EXPECT_EQ(drawn.object, row.objectLines);
    EXPECT_EQ(drawn.motion, row.motionLines);
}

INSTANTIATE_TEST_SUITE_P(, ExtremeSetting, ::testing::ValuesIn(settingRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

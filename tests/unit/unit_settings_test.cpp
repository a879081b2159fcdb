/*
 * Pins down the per-type settings of a unit: their defaults, how the setters change them, and what
 * each call returns for indices it does not take. The tests change a unit through its public calls
 * and read the result back from typeSetting, so no drawing is involved. The return codes are part
 * of what is checked, and they differ from call to call.
 */
#include "unit_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace {

// Puts the four class flags into one array, so that a single comparison covers them and a failure
// prints all four.
std::array<int, 4> flags(const KX_TYPE_SETTING& s) {
    return {s.subEnable(0), s.subEnable(1), s.subEnable(2), s.subEnable(3)};
}

TEST(UnitDefaults, ObjectsAndMotionStartDisabled) {
    CKXDataUnit unit(1);
    const KX_TYPE_SETTING& intl = unit.typeSetting(kTypeIndexIntl);
    EXPECT_EQ(intl.enable(), 0);
    EXPECT_EQ(flags(intl), (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(intl.lineType(), 1);
    EXPECT_EQ(intl.lineWidth(), 3);
    const KX_TYPE_SETTING& motion = unit.typeSetting(kTypeIndexMotion);
    EXPECT_EQ(motion.enable(), 0);
    EXPECT_EQ(flags(motion), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(motion.lineType(), 0);
    EXPECT_EQ(motion.lineWidth(), 2);
    for (int i = 0; i < kTypeSettingCount; ++i) {
        if (i == kTypeIndexIntl || i == kTypeIndexMotion) continue;
        const KX_TYPE_SETTING& other = unit.typeSetting(i);
        // The OR is zero only if all three values are zero, so one check covers the record; the
        // class flags are not part of it.
        EXPECT_EQ(other.enable() | other.lineType() | other.lineWidth(), 0) << "record " << i;
    }
    EXPECT_EQ(historiesHeld(unit), 0u);
    EXPECT_EQ(goodsBatchesHeld(unit), 0u);
    EXPECT_EQ(gridsHeld(unit), 0u);
    EXPECT_EQ(unit.langID(), 0x0409);
    EXPECT_TRUE(unit.hasDrawer());
}

TEST(UnitTranslate, OnlyTheTwoCodes) {
    EXPECT_EQ(CKXDataUnit::TranslateDataType(99), 1);
    EXPECT_EQ(CKXDataUnit::TranslateDataType(101), 10);
    // The list holds the neighbours of both codes and also 1 and 10, the results themselves, which
    // must not translate a second time.
    for (int code : {0, 1, 10, 98, 100, 102, -99}) EXPECT_EQ(CKXDataUnit::TranslateDataType(code), 0);
}

TEST(UnitEnable, EnableSetsAllFourFlags) {
    CKXDataUnit unit(1);
    // Clears the flag of class 48 first. The flags of this record start at 1, so without this step
    // the check after Enable would pass even if Enable left them alone.
    EXPECT_EQ(unit.EnableEx(1, 48, 0), 0);
    EXPECT_EQ(unit.Enable(1, 1), 0);
    EXPECT_EQ(flags(unit.typeSetting(1)), (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(unit.Enable(1, 2), 0);
    EXPECT_EQ(unit.typeSetting(1).enable(), 2) << "stored as given; only 1 draws";
}

struct EnableExCase {
    int index, classCode, value;
    int result;
    std::array<int, 4> flags;  // of the record afterwards
};

void PrintTo(const EnableExCase& c, std::ostream* os) {
    *os << "index " << c.index << " class " << c.classCode << " value " << c.value;
}

class UnitEnableEx : public ::testing::TestWithParam<EnableExCase> {};

TEST_P(UnitEnableEx, SetsTheTypeEnabledAndOneClassFlag) {
    const EnableExCase c = GetParam();
    CKXDataUnit unit(1);
    EXPECT_EQ(unit.EnableEx(c.index, c.classCode, c.value), c.result);
    // For -1 and 32 there is no record to read, so these cases end with the check of the result.
    if (c.index < 0 || c.index >= kTypeSettingCount) return;
    // Holds for every index in the table, whatever the value: {1, 64, 0} switches type 1 on while
    // it clears the flag of class 64.
    EXPECT_EQ(unit.typeSetting(c.index).enable(), 1);
    EXPECT_EQ(flags(unit.typeSetting(c.index)), c.flags);
}

// Type 1 starts with the flags {1, 1, 1, 1}, and the classes 48, 64, 80 and 81 stand for positions
// 0 to 3. Class 64 with value 0 thus gives {1, 0, 1, 1}. The value 257 is 256 + 1, so its low byte
// leaves a 1, and 2 is stored as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitEnableEx,
    ::testing::Values(EnableExCase{1, 64, 0, 0, {1, 0, 1, 1}},
                      EnableExCase{1, 48, 257, 0, {1, 1, 1, 1}},   // low 8 bits: 1
                      EnableExCase{1, 80, 2, 0, {1, 1, 2, 1}},
                      EnableExCase{1, 81, 0, 0, {1, 1, 1, 0}},
                      EnableExCase{1, 99, 1, -1, {1, 1, 1, 1}},    // unknown class, still enabled
                      EnableExCase{10, 48, 0, 0, {0, 0, 0, 0}},   // motion ignores the class
                      EnableExCase{32, 48, 1, 1, {}}, EnableExCase{-1, 48, 1, 1, {}}));

// The line setters refuse an index with -1, Enable and Reset with 1. The table has 32 records, so
// 31 is the last index taken and 32 the first refused.
TEST(UnitSetters, IndicesOutsideTheTableAreRefused) {
    CKXDataUnit unit(1);
    EXPECT_EQ(unit.SetShapeLineWidth(-1, 5), -1);
    EXPECT_EQ(unit.SetShapeLineWidth(32, 5), -1);
    EXPECT_EQ(unit.SetShapeLineType(32, 5), -1);
    EXPECT_EQ(unit.Enable(32, 1), 1);
    EXPECT_EQ(unit.Reset(-1), 1);
    EXPECT_EQ(unit.SetShapeLineWidth(31, 5), 0);
    EXPECT_EQ(unit.typeSetting(31).lineWidth(), 5);
    EXPECT_EQ(unit.SetShapeLineType(1, -4), 0);
    EXPECT_EQ(unit.typeSetting(1).lineType(), -4) << "no range check on the value";
    // Index 0 lies inside the table and is accepted here, although InputData refuses the same
    // index in the test below.
    EXPECT_EQ(unit.Reset(0), 0);
    EXPECT_EQ(unit.Ioctl(1, nullptr, 0), 0);
    EXPECT_EQ(unit.SetTime(-5, 0), 0);
}

TEST(UnitRouting, InputOfAnUnknownIndexIsRefused) {
    CKXDataUnit unit(1);
    unsigned char bytes[32] = {};
    // Indices 0 and 5 are inside the settings table, but input for them is still refused and
    // nothing is stored.
    EXPECT_EQ(unit.InputData(bytes, 32, 0, 7, 1), -1);
    EXPECT_EQ(unit.InputData(bytes, 32, 5, 7, 1), -1);
    EXPECT_EQ(historiesHeld(unit), 0u);
    EXPECT_EQ(gridsHeld(unit), 0u);
}

}  // namespace

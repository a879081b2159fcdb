// The object class table: what each class code carries, and the visit that hands a payload over
// as its class's record.
#include "store/box_interpolation.h"
#include "store/intl_class.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

namespace {

struct ClassCase {
    int classID;
    size_t payloadSize;  // 0: no row
    int flagIndex;
    int reportIndex;
};

void PrintTo(const ClassCase& c, std::ostream* out) { *out << "class " << c.classID; }

// Codes beyond a byte are not the byte they end in.
constexpr ClassCase kClassCases[] = {
    {INTL_CLASS_FACE, sizeof(RV_KX_OBJECT_FACE), 0, 0},
    {INTL_CLASS_TRAFFIC, sizeof(RV_KX_OBJECT_TRAFFIC), 1, 1},
    {INTL_CLASS_BODY, sizeof(RV_KX_OBJECT_BODY), 2, 2},
    {INTL_CLASS_GOODS, sizeof(RV_KX_OBJECT_GOODS), 3, kNoReports},
    {0, 0, -1, kNoReports},
    {INTL_CLASS_FACE + 1, 0, -1, kNoReports},
    {99, 0, -1, kNoReports},
    {255, 0, -1, kNoReports},
    {INTL_CLASS_FACE + 256, 0, -1, kNoReports},
    {INTL_CLASS_FACE - 256, 0, -1, kNoReports},
};

class IntlClassTableRows : public testing::TestWithParam<ClassCase> {};

TEST_P(IntlClassTableRows, SayWhatTheClassCarries) {
    const ClassCase c = GetParam();
    const IntlClassFigures figures = intlClassFigures(c.classID);
    EXPECT_EQ(figures.payloadSize, c.payloadSize);
    EXPECT_EQ(figures.flagIndex, c.flagIndex);
    EXPECT_EQ(figures.reportIndex, c.reportIndex);
    if (c.classID >= 0 && c.classID <= 255) {
        EXPECT_EQ(hasIntlPayload(static_cast<uint8_t>(c.classID)), c.payloadSize != 0);
    }
}

// Every class's record is handed over where the entry points, of its own size, and a box written
// through the visit is read back as written; a class without a row is not visited.
TEST_P(IntlClassTableRows, VisitHandsOverThePayloadAsItsRecord) {
    const ClassCase c = GetParam();
    if (c.classID < 0 || c.classID > 255) return;
    alignas(IntlClasses::payloadAlignment) unsigned char payload[IntlClasses::largestPayload] = {};
    RV_KX_INTL_OBJECT entry{};
    entry.byClassID = static_cast<uint8_t>(c.classID);
    entry.pObject = payload;

    const void* seen = nullptr;
    size_t seenSize = 0;
    const bool visited = visitPayload(static_cast<const RV_KX_INTL_OBJECT&>(entry),
                                      [&](const auto& record, auto) {
                                          seen = &record;
                                          seenSize = sizeof record;
                                      });
    EXPECT_EQ(visited, c.payloadSize != 0);
    EXPECT_EQ(seen, visited ? payload : nullptr);
    EXPECT_EQ(seenSize, c.payloadSize);

    const IntlBox written{-300, 8191, 1, -32768};
    writeIntlBox(entry, written);
    IntlBox read{};
    EXPECT_EQ(readIntlBox(entry, read), visited);
    if (!visited) return;
    EXPECT_EQ(read.cx, written.cx);
    EXPECT_EQ(read.cy, written.cy);
    EXPECT_EQ(read.hw, written.hw);
    EXPECT_EQ(read.hh, written.hh);
}

INSTANTIATE_TEST_SUITE_P(Codes, IntlClassTableRows, testing::ValuesIn(kClassCases));

TEST(IntlClassTable, NullPayloadIsNotVisited) {
    RV_KX_INTL_OBJECT entry{};
    entry.byClassID = INTL_CLASS_FACE;
    EXPECT_FALSE(visitPayload(entry, [](auto&, auto) { ADD_FAILURE() << "visited"; }));
}

}  // namespace

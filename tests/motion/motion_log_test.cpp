#include "motion_fixtures.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Lines = std::vector<std::string>;

std::string enter(const char* name) { return std::string("Info | Enter ") + name + ".\n"; }
std::string leave(const char* name) { return std::string("Info | Leave ") + name + ".\n"; }

const char* const kParse = "parseKXMotionFullByPTS";
const char* const kUpdate = "updateListKXMotionFullByPTS";
const char* const kAge = "clearListKXMotionFullByPTS";
const char* const kEmpty = "clearListKXMotionFull";
const char* const kCopy = "makeCopyOfKXMotionFull";
const char* const kDelete = "deleteMotionFull";
const char* const kChoose = "drawKXMotionFullByPTS";
const char* const kDraw = "drawKXMotionFullData";

// Each operation runs on a unit that already stores the grid of frame 5, PTS 50, unless the
// case starts empty.
struct LogCase {
    const char* name;
    std::function<void(CKXDataUnit&)> run;
    Lines lines;
    bool startEmpty = false;
};

const HostGrid kStored{5, 50, 1, 1, {1}};

void drawAtPts(CKXDataUnit& unit, uint32_t pts) {
    unit.drawKXMotionFullByPTS(nullptr, nullptr, 5, pts);
}

}  // namespace

class MotionLogLines : public ::testing::TestWithParam<LogCase> {};

TEST_P(MotionLogLines, AreExactlyTheseInThisOrder) {
    RecordingUnit recording;
    if (!GetParam().startEmpty) {
        ASSERT_EQ(inputGrids(recording.unit, {kStored}, 5), 0);
    }
    LogCapture capture;
    GetParam().run(recording.unit);
    EXPECT_EQ(capture.stop(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    , MotionLogLines,
    ::testing::Values(
        LogCase{"ParseOneRecord", [](CKXDataUnit& u) { inputGrids(u, {{6, 60}}, 6); },
                {enter(kParse), enter(kAge), leave(kAge), enter(kUpdate), enter(kCopy),
                 leave(kCopy), leave(kUpdate), leave(kParse)}},
        LogCase{"ParseDuplicate", [](CKXDataUnit& u) { inputGrids(u, {kStored}, 5); },
                {enter(kParse), enter(kAge), leave(kAge), enter(kUpdate), leave(kUpdate),
                 leave(kParse)}},
        LogCase{"ParseAgesOut",
                [](CKXDataUnit& u) { inputGrids(u, {{60, 0, 0, 1, {}}}, 60); },
                {enter(kParse), enter(kAge), enter(kDelete), leave(kDelete), leave(kAge),
                 enter(kUpdate), enter(kCopy), enter(kDelete), leave(kDelete), leave(kUpdate),
                 leave(kParse)}},
        LogCase{"ParseRejected", [](CKXDataUnit& u) { u.parseKXMotionFullByPTS(nullptr, 24, 5); },
                {enter(kParse), enter(kAge), leave(kAge)}},
        LogCase{"AgeEmptyList",
                [](CKXDataUnit& u) {
                    u.clearListKXMotionFullByPTS(5, 50);
                    inputGrids(u, {}, 5);
                },
                {enter(kAge), enter(kParse), enter(kAge)}, true},
        LogCase{"EmptyAnEmptyList", [](CKXDataUnit& u) { u.clearListKXMotionFull(); },
                {enter(kEmpty), leave(kEmpty)}, true},
        LogCase{"EmptyTheList", [](CKXDataUnit& u) { u.clearListKXMotionFull(); },
                {enter(kEmpty), enter(kDelete), leave(kDelete), leave(kEmpty)}},
        LogCase{"CopyNullSource",
                [](CKXDataUnit& u) {
                    RV_KX_MOTION_FULL* copy = nullptr;
                    u.makeCopyOfKXMotionFull(copy, nullptr);
                },
                {enter(kCopy)}},
        LogCase{"DeleteNull",
                [](CKXDataUnit& u) {
                    RV_KX_MOTION_FULL* record = nullptr;
                    u.deleteMotionFull(record);
                },
                {enter(kDelete), leave(kDelete)}},
        LogCase{"DrawStoredGrid", [](CKXDataUnit& u) { drawAtPts(u, 50); },
                {enter(kChoose), enter(kDraw), leave(kDraw), leave(kChoose)}},
        LogCase{"DrawNoCandidate", [](CKXDataUnit& u) { drawAtPts(u, 500); },
                {enter(kChoose)}},
        LogCase{"DrawDisabled",
                [](CKXDataUnit& u) {
                    u.Enable(kTypeIndexMotion, 0);
                    drawAtPts(u, 50);
                },
                {enter(kChoose)}},
        LogCase{"DrawNullCells",
                [](CKXDataUnit& u) { drawKXMotionFullData(*u.pDrawer, kMotionPortDefaults, 1, 1, nullptr, 1, 1); },
                {enter(kDraw)}}),
    [](const auto& info) { return std::string(info.param.name); });

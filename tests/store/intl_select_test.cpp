#include "host_objects.h"
#include "support/log_capture.h"
#include "support/recording_drawer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Drawn = std::vector<std::string>;

class Selection : public ::testing::Test {
protected:
    Selection() {
        ownDrawer_ = unit.pDrawer;
        unit.pDrawer = &drawer;
        unit.Enable(kTypeIndexIntl, 1);
    }
    ~Selection() override { unit.pDrawer = ownDrawer_; }

    void store(const HostObjects& host, int inputFrame) {
        ASSERT_EQ(host.feed(unit, inputFrame), 0);
    }
    void storeFace(int32_t id, uint32_t frameNo, uint32_t pts, const std::string& name) {
        store(HostObjects().add(INTL_CLASS_FACE, id, frameNo, pts, name),
              static_cast<int>(frameNo));
    }
    Drawn draw(uint32_t frameNo, uint32_t pts) {
        LogCapture log;
        unit.drawKXIfAttriByPTS(nullptr, nullptr, frameNo, pts);
        lastLog = log.stop();
        return drawnObjects(lastLog);
    }

    CKXDataUnit unit{1};
    RecordingDrawer drawer;
    std::vector<std::string> lastLog;

private:
    IBaseDrawer* ownDrawer_ = nullptr;
};

class SelectionEnable : public Selection, public ::testing::WithParamInterface<int> {};

TEST_P(SelectionEnable, OnlyOneDraws) {
    storeFace(1, 100, 100, "a");
    unit.Enable(kTypeIndexIntl, GetParam());
    const Drawn drawn = draw(100, 100);
    if (GetParam() == 1) {
        EXPECT_EQ(drawn, Drawn{"face:a"});
        EXPECT_EQ(lastLog.front(), "Info | Enter drawKXIfAttriByPTS.\n");
        EXPECT_EQ(lastLog.back(), "Info | Leave drawKXIfAttriByPTS.\n");
    } else {
        EXPECT_EQ(lastLog, std::vector<std::string>{"Info | Enter drawKXIfAttriByPTS.\n"});
        EXPECT_TRUE(drawer.calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SelectionEnable, ::testing::Values(0, 1, 2, -1));

struct FrameCase {
    uint32_t drawnFrame;
    bool drawn;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c) {
    return out << "frame " << c.drawnFrame;
}

class SelectionFrameWindow : public Selection, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SelectionFrameWindow, WithinTwoHundredFifty) {
    storeFace(1, 1000, 300, "a");
    EXPECT_EQ(draw(GetParam().drawnFrame, 300), GetParam().drawn ? Drawn{"face:a"} : Drawn{});
}

const FrameCase kSelectionFrameWindowCases[] = {
    FrameCase{1000, true}, FrameCase{750, true},   FrameCase{1250, true},
    FrameCase{749, false}, FrameCase{1251, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionFrameWindow,
                         ::testing::ValuesIn(kSelectionFrameWindowCases));

struct PtsCase {
    std::vector<uint32_t> entryPts;  // oldest first, named "p<pts>"
    uint32_t drawnPts;
    std::string drawn;  // empty: nothing
};

std::ostream& operator<<(std::ostream& out, const PtsCase& c) {
    return out << "drawn pts " << c.drawnPts << " expects " << c.drawn;
}

class SelectionPts : public Selection, public ::testing::WithParamInterface<PtsCase> {};

TEST_P(SelectionPts, NearestOnTheCircleTiesToTheOlder) {
    for (uint32_t pts : GetParam().entryPts) storeFace(1, 50, pts, "p" + std::to_string(pts));
    const Drawn expected = GetParam().drawn.empty() ? Drawn{} : Drawn{"face:" + GetParam().drawn};
    EXPECT_EQ(draw(50, GetParam().drawnPts), expected);
}

const PtsCase kSelectionPtsCases[] = {
    PtsCase{{65530}, 4, "p65530"},       PtsCase{{65000}, 4, ""},
    PtsCase{{3}, 65533, "p3"},           PtsCase{{895, 905}, 900, "p895"},
    PtsCase{{905, 895}, 900, "p905"},    PtsCase{{890, 903}, 900, "p903"},
    PtsCase{{1150, 1151}, 900, "p1150"}, PtsCase{{1151}, 900, ""},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionPts, ::testing::ValuesIn(kSelectionPtsCases));

TEST_F(Selection, ObjectWithoutCandidateDrawsNothingOthersDraw) {
    store(HostObjects()
              .add(INTL_CLASS_FACE, 1, 100, 500, "near")
              .add(INTL_CLASS_FACE, 2, 351, 500, "far"),
          351);
    EXPECT_EQ(draw(100, 500), Drawn{"face:near"});
    EXPECT_EQ(draw(351, 500), Drawn{"face:far"});
}

TEST_F(Selection, KeysDrawInByteOrder) {
    HostObjects host;
    host.add(INTL_CLASS_TRAFFIC, 1, 10, 10)
        .add(INTL_CLASS_FACE, 9, 10, 10, "nine")
        .add(INTL_CLASS_FACE, 10, 10, 10, "ten")
        .add(INTL_CLASS_BODY, 0, 10, 10);
    store(host, 10);
    EXPECT_EQ(draw(10, 10), (Drawn{"face:ten", "face:nine", "traffic", "body"}));
}

struct FlagCase {
    int flag;
    uint8_t value;
    Drawn drawn;
};

std::ostream& operator<<(std::ostream& out, const FlagCase& c) {
    return out << "flag " << c.flag << " = " << int(c.value);
}

class SelectionFlags : public Selection, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(SelectionFlags, EachClassHasItsOwn) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 1, 10, 10, "f")
        .add(INTL_CLASS_TRAFFIC, 1, 10, 10)
        .add(INTL_CLASS_BODY, 1, 10, 10)
        .add(INTL_CLASS_GOODS, 1, 10, 10, "g")
        .add(99, 1, 10, 10);
    store(host, 10);
    unit.stTypeSetting[kTypeIndexIntl].bSubEnable[GetParam().flag] = GetParam().value;
    EXPECT_EQ(draw(10, 10), GetParam().drawn);
}

const FlagCase kSelectionFlagsCases[] = {
    FlagCase{kSubFace, 1, {"face:f", "traffic", "body", "goods:g"}},
    FlagCase{kSubFace, 0, {"traffic", "body", "goods:g"}},
    FlagCase{kSubTraffic, 0, {"face:f", "body", "goods:g"}},
    FlagCase{kSubBody, 2, {"face:f", "traffic", "goods:g"}},
    FlagCase{kSubGoods, 0, {"face:f", "traffic", "body"}},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionFlags, ::testing::ValuesIn(kSelectionFlagsCases));

// The scale factors come from the drawer's window rect; a window of no size still dispatches.
TEST_F(Selection, ZeroSizedWindowStillDispatches) {
    RecordingDrawer empty(0, 0);
    unit.pDrawer = &empty;
    storeFace(1, 10, 10, "a");
    EXPECT_EQ(draw(10, 10), Drawn{"face:a"});
    EXPECT_EQ(empty.of(DrawCall::WindowRect).size(), 1u);
    unit.pDrawer = &drawer;
}

TEST_F(Selection, HistoriesShadowGoodsBatches) {
    store(HostObjects().add(INTL_CLASS_GOODS, 1, 10, 10, "g"), 10);
    EXPECT_EQ(draw(10, 10), Drawn{"goods:g"});
    storeFace(1, 10, 10, "f");
    EXPECT_EQ(draw(10, 10), Drawn{"face:f"});
}

struct GoodsCase {
    uint32_t drawnFrame;
    uint32_t drawnPts;
    bool drawn;
};

std::ostream& operator<<(std::ostream& out, const GoodsCase& c) {
    return out << "frame " << c.drawnFrame << " pts " << c.drawnPts;
}

class SelectionGoods : public Selection, public ::testing::WithParamInterface<GoodsCase> {};

// Window 100 on the first record's frame number, PTS tolerance 1000.
TEST_P(SelectionGoods, FirstRecordDecides) {
    store(HostObjects()
              .add(INTL_CLASS_GOODS, 1, 500, 2000, "g")
              .add(INTL_CLASS_GOODS, 2, 900, 9000, "h"),
          500);
    const Drawn expected = GetParam().drawn ? Drawn{"goods:g", "goods:h"} : Drawn{};
    EXPECT_EQ(draw(GetParam().drawnFrame, GetParam().drawnPts), expected);
}

const GoodsCase kSelectionGoodsCases[] = {
    GoodsCase{600, 2000, true}, GoodsCase{400, 2000, true}, GoodsCase{601, 2000, false},
    GoodsCase{500, 2900, true}, GoodsCase{500, 1000, true}, GoodsCase{500, 3001, false},
};

INSTANTIATE_TEST_SUITE_P(Table, SelectionGoods, ::testing::ValuesIn(kSelectionGoodsCases));

TEST_F(Selection, GoodsBatchesTieToTheLowerFrameNumber) {
    store(
        HostObjects().add(INTL_CLASS_GOODS, 1, 10, 95, "low").add(INTL_CLASS_FACE, 2, 10, 0, "lf"),
        10);
    store(HostObjects()
              .add(INTL_CLASS_GOODS, 1, 20, 105, "high")
              .add(INTL_CLASS_FACE, 2, 20, 0, "hf"),
          20);
    EXPECT_EQ(draw(15, 100), (Drawn{"goods:low", "face:lf"}));
    EXPECT_EQ(draw(15, 104), (Drawn{"goods:high", "face:hf"}));
}

}  // namespace

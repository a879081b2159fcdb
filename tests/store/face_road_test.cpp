#include "host_objects.h"
#include "support/drawn_objects.h"
#include "support/gl_window.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Drawn = std::vector<std::string>;

class FaceRoad : public ::testing::Test {
protected:
    static constexpr int kPort = 37;

    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        ASSERT_EQ(KX_Open(kPort), 1);
    }
    void TearDown() override { KX_Close(kPort); }

    std::vector<std::string> drawLog(uint32_t pts, uint32_t frameNo) {
        LogCapture log;
        EXPECT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), pts, frameNo), 0);
        return log.stop();
    }

    GlWindow gl{640, 480};
};

// Input at frame 600, drawn at PTS 900 and frame 603, through the exported functions.
TEST_F(FaceRoad, FaceFedAtFrame600IsDrawnAtFrame603) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 17, 600, 900, "Alice").add(INTL_CLASS_FACE, 18, 600, 2000, "Bob");
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, host.bytes(), host.length(), 600), 0);

    EXPECT_EQ(drawnObjects(drawLog(900, 603)), Drawn{}) << "a new port draws nothing";

    ASSERT_EQ(KX_SetEnable(kPort, KX_DATATYPE_INTL, 1), 0);
    const auto lines = drawLog(900, 603);
    EXPECT_EQ(drawnObjects(lines), Drawn{"face:Alice"});
    const auto enter = std::find(lines.begin(), lines.end(), "Info | Enter drawKXIfAttriByPTS.\n");
    const auto face = std::find(lines.begin(), lines.end(), "Info | Enter drawKXIfAtrri_Face.\n");
    const auto leave = std::find(lines.begin(), lines.end(), "Info | Leave drawKXIfAttriByPTS.\n");
    EXPECT_TRUE(enter < face && face < leave);

    EXPECT_EQ(drawnObjects(drawLog(900, 900)), Drawn{}) << "frame 900 lies 300 from the entry";
    EXPECT_EQ(drawnObjects(drawLog(1990, 603)), Drawn{"face:Bob"});
}

TEST_F(FaceRoad, RejectedBufferStillReturnsDoneToTheHost) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 17, 600, 900, "Alice");
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, host.bytes(), 33, 600), 0);
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 32, 600), 0);
    ASSERT_EQ(KX_SetEnable(kPort, KX_DATATYPE_INTL, 1), 0);
    EXPECT_EQ(drawnObjects(drawLog(900, 600)), Drawn{});
}

}  // namespace

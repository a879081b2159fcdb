#include "host_objects.h"
#include "registry/kx_data.h"
#include "support/gl_port.h"
#include "support/log_capture.h"
#include "support/recording_drawer.h"
#include "unit/kx_data_unit.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Drawn = std::vector<std::string>;

// A port with nothing enabled: each test enables what it draws.
class FaceRoad : public GlPortTest {
protected:
    static constexpr int kPort = 37;

    FaceRoad() : GlPortTest(kPort, 640, 480, nothingEnabled()) {}

    std::vector<std::string> drawLog(uint32_t pts, uint32_t frameNo) {
        LogCapture log;
        EXPECT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), pts, frameNo), 0);
        return log.stop();
    }

    // The faces drawn, by the names in their name bands, from a recording drawer in the place of
    // the port's own for one KX_Draw_PTS.
    Drawn drawnFaces(uint32_t pts, uint32_t frameNo) {
        RecordingDrawer recorder(640, 480);
        CKXDataUnit* unit = CKXData::instance()->getUnit(kPort);
        if (unit == nullptr) return {"no port"};
        IBaseDrawer* own = unit->swapDrawer(&recorder);
        EXPECT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), pts, frameNo), 0);
        unit->swapDrawer(own);
        unit->release();
        Drawn faces;
        for (const DrawCall& call : recorder.of(DrawCall::String)) faces.push_back("face:" + call.text);
        return faces;
    }

    // Name bands only: no label rows, no box.
    static HostObjects& showNames(HostObjects& host) {
        for (size_t i = 0; i * sizeof(RV_KX_INTL_OBJECT) < static_cast<size_t>(host.length()); ++i) {
            auto* face = static_cast<RV_KX_OBJECT_FACE*>(host.record(i).pObject);
            face->byShowMask = 0;
            face->byShowMaskEx = 1;
        }
        return host;
    }
};

// Input at frame 600, drawn at PTS 900 and frame 603, through the exported functions.
TEST_F(FaceRoad, FaceFedAtFrame600IsDrawnAtFrame603) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 17, 600, 900, "Alice").add(INTL_CLASS_FACE, 18, 600, 2000, "Bob");
    showNames(host);
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, host.bytes(), host.length(), 600), 0);

    EXPECT_EQ(drawnFaces(900, 603), Drawn{}) << "a new port draws nothing";

    ASSERT_EQ(KX_SetEnable(kPort, KX_DATATYPE_INTL, 1), 0);
    EXPECT_EQ(drawnFaces(900, 603), Drawn{"face:Alice"});
    // The renderer runs inside the object pass, on the port's own drawer too.
    const auto lines = drawLog(900, 603);
    const auto enter = std::find(lines.begin(), lines.end(), "Info | Enter drawKXIfAttriByPTS.\n");
    const auto face = std::find(lines.begin(), lines.end(), "Info | Enter drawKXIfAtrri_Face.\n");
    const auto leave = std::find(lines.begin(), lines.end(), "Info | Leave drawKXIfAttriByPTS.\n");
    EXPECT_TRUE(enter < face && face < leave);

    EXPECT_EQ(drawnFaces(900, 900), Drawn{}) << "frame 900 lies 300 from the entry";
    EXPECT_EQ(drawnFaces(1990, 603), Drawn{"face:Bob"});
}

TEST_F(FaceRoad, RejectedBufferStillReturnsDoneToTheHost) {
    HostObjects host;
    host.add(INTL_CLASS_FACE, 17, 600, 900, "Alice");
    showNames(host);
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, host.bytes(), 33, 600), 0);
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, nullptr, 32, 600), 0);
    ASSERT_EQ(KX_SetEnable(kPort, KX_DATATYPE_INTL, 1), 0);
    EXPECT_EQ(drawnFaces(900, 600), Drawn{});
    // The same port draws the buffer once it is whole: the check above can see a face.
    EXPECT_EQ(KX_InputCommonData(kPort, KX_DATATYPE_INTL, host.bytes(), 32, 600), 0);
    EXPECT_EQ(drawnFaces(900, 600), Drawn{"face:Alice"});
}

}  // namespace

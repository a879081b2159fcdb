// A player draws every frame from its render loop: once the stores, the frame's copies, the draw
// list and the glyphs have grown to the scene, a frame allocates nothing.
#include "allocation_counter.h"
#include "kestrix.h"
#include "kx_scene.h"
#include "support/gl_port.h"

#include <gtest/gtest.h>

namespace {

constexpr int kPort = 77;

TEST(FrameAllocations, AWarmFrameAllocatesNothing) {
    GlPort port(kPort, 1280, 720, objectsAndMotion());
    SKIP_WITHOUT_GL_PORT(port);
    GlWindow& gl = port.gl();
    const kxscene::Scene scene(109);
    for (uint32_t frame = 0; frame <= 8; ++frame) {
        const kxscene::FrameMetadata metadata = scene.analyse(frame);
        KX_InputCommonData(kPort, KX_DATATYPE_INTL, metadata.objectBuffer(),
                           metadata.objectBufferLength(), static_cast<int>(frame));
        KX_InputCommonData(kPort, KX_DATATYPE_MOTION, metadata.motionBuffer(),
                           metadata.motionBufferLength(), static_cast<int>(frame));
    }
    gl.setHostProjection();
    auto draw = [&](uint32_t frame) {
        EXPECT_EQ(KX_Draw_PTS(kPort, gl.display(), gl.handle(), scene.displayPts(frame), frame), 0);
    };
    for (uint32_t frame = 0; frame <= 8; ++frame) draw(frame);  // every frame's glyphs made
    for (uint32_t frame = 0; frame <= 8; ++frame) {
        const size_t before = allocation_counter::allocations();
        draw(frame);
        EXPECT_EQ(allocation_counter::allocations() - before, 0u) << "frame " << frame;
    }
}

}  // namespace

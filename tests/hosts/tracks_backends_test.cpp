// Tracks through the exported functions on every backend, read back: a walk from left to right
// leaves a line along its boxes' bottom centres, fainter towards its oldest end, blended over
// the picture; with the option off none of it is there.
#include "backend_host.h"

#include "kestrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kPort = 70;
constexpr uint32_t kFrame = 800;

// A white face walking right along one row: its boxes' bottom centres at x 48, 146, 244 and
// 341, all at y 153 (window pixels of 400 x 300, y down).
void inputWalk(int port) {
    const int16_t centres[] = {1000, 3000, 5000, 7000};
    for (uint32_t i = 0; i < 4; ++i) {
        RV_KX_OBJECT_FACE face{};
        face.dwColor = 0xFFFFFF;
        face.nCenterX = centres[i];
        face.nCenterY = 4000;
        face.nHalfWidth = 100;
        face.nHalfHeight = 200;
        face.byShowMask = 0x2;
        RV_KX_INTL_OBJECT object{};
        object.byClassID = INTL_CLASS_FACE;
        object.nObjectID = 1;
        object.nFrameNo = kFrame + i;
        object.nPTS = 100 * (i + 1);
        object.pObject = &face;
        ASSERT_EQ(KX_InputCommonData(port, KX_DATATYPE_INTL, &object, sizeof object,
                                     static_cast<int>(kFrame + i)),
                  0);
    }
}

class TracksOn : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        host_ = std::make_unique<BackendHost>(GetParam(), kWidth, kHeight);
        if (!host_->skipReason().empty()) GTEST_SKIP() << host_->skipReason();
        ASSERT_TRUE(host_->ok()) << host_->error();
        ASSERT_EQ(KX_Open(kPort), 1);
        KX_SetEnable(kPort, KX_DATATYPE_INTL, 1);
        KX_SetShapeLineType(kPort, KX_DATATYPE_INTL, 0);
        inputWalk(kPort);
    }
    void TearDown() override {
        KX_Close(kPort);
        host_.reset();
    }
    // The newest entry's frame, on black.
    Picture draw() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(host_->draw(kPort, 400, kFrame), 0);
        return host_->read();
    }

private:
    std::unique_ptr<BackendHost> host_;
};

int red(const Picture& picture, int x, int y) {
    return picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3];
}

TEST_P(TracksOn, FadeTowardsTheOldestEndOverThePicture) {
    const Picture without = draw();
    KX_TRACKS tracks{sizeof tracks, KX_TRACKS_ON, 0, 4};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_TRACKS, &tracks, sizeof tracks), 0);
    const Picture with = draw();
    // Midway along each segment: white at 0.375, 0.625 and 0.875 of full opacity.
    struct Sample {
        int x, level;
    };
    for (const Sample& s : {Sample{97, 95}, Sample{195, 159}, Sample{292, 222}}) {
        SCOPED_TRACE(s.x);
        EXPECT_EQ(red(without, s.x, 153), 0);
        EXPECT_NEAR(red(with, s.x, 153), s.level, 8);
        EXPECT_NEAR(red(with, s.x, 152), s.level, 8) << "4 pixels wide";
        EXPECT_EQ(red(with, s.x, 148), 0) << "above the line";
        EXPECT_EQ(red(with, s.x, 158), 0) << "below it";
    }
    EXPECT_EQ(red(with, 30, 153), 0) << "nothing before the oldest point";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, TracksOn,
                         ::testing::Values(Kind::FixedFunction, Kind::Glsl150, Kind::GlslEs300),
                         [](const auto& info) { return std::string(kindName(info.param)); });

}  // namespace

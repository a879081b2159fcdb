// A record on one thread while others feed the port and set its options, and the view read on a
// thread of its own while the recording thread draws the port again (with no context) and input
// goes on: the view stays as it was, and TSan (scripts/test) sees no race.
#include "recorded_scene.h"

#include "support/gl_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kPort = 91;
constexpr int kWidth = 800, kHeight = 450;
constexpr int kRecords = 20;

// Input of the scene's objects at ever later frames until told to stop.
void feedUntil(const std::atomic<bool>& stop, int port, const HeavyScene& scene) {
    std::vector<RV_KX_INTL_OBJECT> objects = scene.objects;
    for (uint32_t step = 1; !stop.load(); ++step) {
        for (RV_KX_INTL_OBJECT& o : objects) o.nFrameNo = scene.frameNo + step % 8;
        KX_InputCommonData(port, KX_DATATYPE_INTL, objects.data(), scene.objectBufferLength(),
                           static_cast<int>(scene.frameNo + step % 8));
        KX_InputCommonData(port, KX_DATATYPE_MOTION, &scene.motion, sizeof scene.motion,
                           static_cast<int>(scene.frameNo));
        KX_LABEL_STYLE style{sizeof style, step % 2 ? KX_LABEL_PLATE : 0u, 160, {}, 100, 0};
        KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
    }
}

TEST(RecordFrameThreads, RecordsWhileAnotherThreadFeedsThePort) {
    OpenPort port(kPort, nothingEnabled());
    ASSERT_TRUE(port.ok());
    const std::unique_ptr<HeavyScene> scene = makeHeavyScene(1);
    recorded::feedHeavyScene(port.id(), *scene);
    std::atomic<bool> stop{false};
    std::thread feeder(feedUntil, std::cref(stop), port.id(), std::cref(*scene));
    size_t drawnRecords = 0;
    for (int i = 0; i < kRecords; ++i) {
        const recorded::Record record =
            recorded::recordFrame(port.id(), kWidth, kHeight, scene->frameNo, scene->pts);
        ASSERT_EQ(record.status, 0);
        // The view read on another thread while this one draws the port and input goes on.
        recorded::ViewCopy read;
        std::thread reader([&] { read = recorded::copyView(*record.view); });
        KX_Draw_PTS(port.id(), nullptr, 0, scene->pts, scene->frameNo);
        reader.join();
        EXPECT_TRUE(recorded::sameContents(read, recorded::copyView(*record.view)));
        if (!read.vertices.empty()) ++drawnRecords;
    }
    stop = true;
    feeder.join();
    EXPECT_GT(drawnRecords, 0u);
}

}  // namespace

// kxf_shapes_send and kxf_shape_event against a port: the library's statuses in the feed's codes,
// and the set in force seen through the counts' found flag (there is no reading a set back).

#include "shape_view.h"

#include <gtest/gtest.h>

namespace {

constexpr int kPort = 64;

bool portHas(uint32_t id) {
    KX_SHAPE_COUNTS counts{sizeof counts, id, 0, 0, 0, 0};
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_SHAPE_COUNTS, &counts, sizeof counts), 0);
    return counts.found == 1;
}

TEST(FeedShapesSend, StatusesAndTheSetInForce) {
    auto set = newShapes();
    kxf_shape line{};
    line.id = 21;
    line.kind = KX_SHAPE_LINE;
    line.space = KXF_SPACE_NORMALISED;
    const kxf_point points[] = {{0, 0.5}, {1, 0.5}};
    ASSERT_EQ(kxf_shape_add(set.get(), &line, points, 2), KXF_OK);

    KX_Close(kPort);
    EXPECT_EQ(kxf_shapes_send(set.get(), kPort), KXF_ERR_PORT);
    EXPECT_EQ(kxf_shape_event(kPort, 21, 0), KXF_ERR_PORT);
    EXPECT_EQ(kxf_shapes_send(nullptr, kPort), KXF_ERR_ARGUMENT);
    ASSERT_NE(KX_Open(kPort), 0);
    EXPECT_EQ(kxf_shape_event(kPort, 21, 0), KXF_ERR_RANGE) << "no set yet";

    EXPECT_EQ(kxf_shapes_send(set.get(), kPort), KXF_OK);
    EXPECT_TRUE(portHas(21));
    EXPECT_FALSE(portHas(22));
    EXPECT_EQ(kxf_shape_event(kPort, 21, 70000), KXF_OK) << "the stamp taken modulo 65536";
    EXPECT_EQ(kxf_shape_event(kPort, 22, 0), KXF_ERR_RANGE);

    auto empty = newShapes();
    EXPECT_EQ(kxf_shapes_send(empty.get(), kPort), KXF_OK);
    EXPECT_FALSE(portHas(21)) << "an empty set removes the port's";
    KX_Close(kPort);
    KX_Clean(kPort, 0);
}

}  // namespace

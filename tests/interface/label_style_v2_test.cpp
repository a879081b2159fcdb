// KX_LABEL_STYLE version 2: the text size is stored as clamped and read back; a version-1 record
// sets flags and plate alone and keeps the text size.
#include "kestrix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

constexpr int kPort = 47;

// Sends the full struct size, so the version 2 fields are filled in too. EXPECT is used because
// the ASSERT macros cannot return from a function that yields a value.
KX_LABEL_STYLE readStyle() {
    KX_LABEL_STYLE style{};
    style.size = sizeof style;
    EXPECT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style), 0);
    return style;
}

struct SizeCase {
    const char* name;
    uint16_t textScale, minTextPixels;
    uint16_t scaleRead, minRead;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class LabelStyleV2 : public testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override { ASSERT_EQ(KX_Open(kPort), 1); }
    void TearDown() override { KX_Close(kPort); }
};

TEST_P(LabelStyleV2, StoresTheTextSizeClampedAndAVersion1RecordKeepsIt) {
    const SizeCase& c = GetParam();
    KX_LABEL_STYLE style{sizeof style, KX_LABEL_PLATE, 90, {}, c.textScale, c.minTextPixels};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style), 0);
    KX_LABEL_STYLE read = readStyle();
    EXPECT_EQ(read.textScale, c.scaleRead);
    EXPECT_EQ(read.minTextPixels, c.minRead);

    // The struct is full size, but its size field and the call's length both claim version 1. The
    // 333s lie past that length, and as 333 is within the accepted scale range, it would be read
    // back unchanged if the library took it.
    KX_LABEL_STYLE v1{KX_LABEL_STYLE_SIZE_V1, KX_LABEL_OUTLINE, 30, {}, 333, 333};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &v1, KX_LABEL_STYLE_SIZE_V1), 0);
    read = readStyle();
    EXPECT_EQ(read.flags, KX_LABEL_OUTLINE);
    EXPECT_EQ(read.plateAlpha, 30);
    EXPECT_EQ(read.textScale, c.scaleRead) << "the bytes past a version-1 record are not read";
    EXPECT_EQ(read.minTextPixels, c.minRead);

    // The 7s are markers behind the version 1 part: a GET that ignored the record's size would
    // overwrite them with the stored text size.
    KX_LABEL_STYLE shortRead{KX_LABEL_STYLE_SIZE_V1, 0, 0, {}, 7, 7};
    ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_GET_LABEL_STYLE, &shortRead, KX_LABEL_STYLE_SIZE_V1), 0);
    EXPECT_EQ(shortRead.size, static_cast<uint32_t>(KX_LABEL_STYLE_SIZE_V1));
    EXPECT_EQ(shortRead.textScale, 7) << "a version-1 GET writes 12 bytes";
}

// A scale of 0 reads back as the default 100 rather than being raised to the least. Other values
// are held between 25 and 400, so 10 becomes 25 and 401 becomes 400. The minimum pixel size comes
// back as given, even 65535.
INSTANTIATE_TEST_SUITE_P(Sizes, LabelStyleV2,
                         testing::Values(SizeCase{"Defaults", 0, 0, 100, 0},
                                         SizeCase{"Hundred", 100, 0, 100, 0},
                                         SizeCase{"Double", 200, 11, 200, 11},
                                         SizeCase{"BelowTheLeast", 10, 0, 25, 0},
                                         SizeCase{"TheLeast", 25, 0, 25, 0},
                                         SizeCase{"AboveTheMost", 401, 0, 400, 0},
                                         SizeCase{"Largest", 65535, 65535, 400, 65535}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

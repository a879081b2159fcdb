// "Text takes at most about 71 MiB for the process" (beside the font file): held against pixel
// sizes far beyond what a page of glyphs holds, reached by a label style's least text size and by
// a huge video rectangle. A CJK glyph at 12000 pixels would be a bitmap of about 100 MiB.
#include "support/gl_port.h"
#include "support/port_scene.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of live heap bytes (sanitizer/allocator_interface.h, which the
// distribution's compiler does not always ship).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <vector>

namespace {

constexpr int kPort = 413;
// The header's bound on text: bitmaps, fonts, glyph objects, shared record, and the copy of the
// font file in use.
size_t textBound() {
    struct stat file;
    const size_t fileBytes = stat(KESTRIX_FONT_PATH, &file) == 0 ? file.st_size : 0;
    return (size_t{71} << 20) + fileBytes;
}

// Heap bytes in use now, as the allocator counts them (a sanitizer's own when it replaces it).
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

struct SizeCase {
    const char* name;
    std::vector<uint16_t> minTextPixels;  // a frame each, with no video rectangle
    std::vector<int32_t> videoWidths;     // a frame each, text of the port's own size
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class TextMemoryBound : public testing::TestWithParam<SizeCase> {};

TEST_P(TextMemoryBound, HoldsForTextFarLargerThanAPage) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    const SizeCase& c = GetParam();
    const size_t before = [] {
        GlWindow gl(320, 240);
        EXPECT_TRUE(gl.ok()) << gl.error();
        return heapInUse();
    }();
    {
        GlPort port(kPort, 320, 240);
        SKIP_WITHOUT_GL_PORT(port);
        GlWindow& gl = port.gl();
        RV_KX_OBJECT_FACE face = portscene::faceAt(gl, 20, 20, 100, 100, 0xFFFFFF, 0x01, 0x01);
        std::snprintf(face.szName, sizeof face.szName, "\xE5\xBC\xA0\xE4\xB8\x89");
        uint32_t frame = portscene::kFrame;
        const auto draw = [&] {
            std::vector<RV_KX_OBJECT_FACE> faces{face};
            ++frame;
            EXPECT_EQ(portscene::input(kPort, INTL_CLASS_FACE, faces, frame, frame * 40), 0);
            portscene::drawToPixels(gl, kPort, 0.0f, frame * 40, frame);
        };
        for (uint16_t pixels : c.minTextPixels) {
            KX_LABEL_STYLE style{sizeof style, 0, 160, {}, 0, pixels};
            ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style), 0);
            draw();
        }
        for (int32_t width : c.videoWidths) {
            KX_VIDEO_RECT rect{sizeof rect, 0, 0, 0, width, width / 4 * 3};
            ASSERT_EQ(KX_Ioctl(kPort, KX_IOCTL_SET_VIDEO_RECT, &rect, sizeof rect), 0);
            draw();
        }
        const size_t open = heapInUse();
        EXPECT_LE(open - std::min(before, open), textBound()) << "while open";
        port.close();
    }
    const size_t after = heapInUse();
    EXPECT_LE(after - std::min(before, after), textBound()) << "after KX_Close";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TextMemoryBound,
    testing::Values(SizeCase{"LeastTextPixels", {12000, 17000, 23000, 31000, 65535}, {}},
                    SizeCase{"VideoRectangles", {}, {400000, 600000, 900000}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

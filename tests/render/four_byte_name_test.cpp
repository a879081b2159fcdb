// A face name with a four-byte UTF-8 character, drawn through a port: the character is one glyph
// (the font's missing glyph, when it lacks it) and the characters after it are all drawn.
#include "kestrix.h"
#include "support/gl_port.h"
#include "support/port_scene.h"
#include "support/text_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kPort = 91;

// One face of this name on the open port, its name band alone.
void feedName(GlWindow& gl, const char* name) {
    KX_SetEnableEx(kPort, KX_DATATYPE_INTL, INTL_CLASS_FACE, 1);
    // No box, no label rows.
    std::vector<RV_KX_OBJECT_FACE> faces{portscene::faceAt(gl, 100, 100, 200, 120, 0xFF00, 0, 1)};
    std::strncpy(faces[0].szName, name, sizeof faces[0].szName - 1);
    portscene::input(kPort, INTL_CLASS_FACE, faces);
}

size_t glyphCount(GlWindow& gl, const char* name) {
    const OpenPort port(kPort, nothingEnabled());
    feedName(gl, name);
    const std::vector<GlyphBox> polygons = glyphBoxesOf([&] {
        KX_Draw_PTS(kPort, gl.display(), gl.handle(), portscene::kPts, portscene::kFrame);
    });
    // A glyph quad may come back as two triangles with one box.
    size_t glyphs = 0;
    for (size_t i = 0; i < polygons.size(); ++i)
        glyphs += i == 0 || std::memcmp(&polygons[i - 1], &polygons[i], sizeof polygons[i]) != 0;
    return glyphs;
}

std::vector<unsigned char> pixels(GlWindow& gl, const char* name) {
    const OpenPort port(kPort, nothingEnabled());
    feedName(gl, name);
    return portscene::drawToPixels(gl, kPort, 0.0f);
}

TEST(FourByteName, IsOneCharacterAndKeepsTheNext) {
    GlWindow gl(640, 360);
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.makeCurrent();
    gl.setHostProjection();
    // U+1F600 in four bytes and U+FFFF in three: the font is asked for neither beyond U+FFFF,
    // so both draw its missing glyph, and "AB" after it.
    const char* fourBytes = "\xF0\x9F\x98\x80" "AB";
    const char* threeBytes = "\xEF\xBF\xBF" "AB";
    EXPECT_EQ(glyphCount(gl, fourBytes), 3u);
    EXPECT_EQ(glyphCount(gl, threeBytes), 3u);
    const std::vector<unsigned char> drawn = pixels(gl, fourBytes);
    EXPECT_GT(litPixels(drawn, gl.width(), gl.height()).count, 0);
    EXPECT_TRUE(drawn == pixels(gl, threeBytes)) << "the two names differ on screen";
}

}  // namespace

// Names with characters beyond U+FFFF, drawn through a port on real GL: where the font has the
// character its glyph is drawn, the size FreeType renders it, and a font without it draws its
// missing glyph there, just as for U+FFFF.
#include "kestrix.h"
#include "support/gl_port.h"
#include "support/port_scene.h"
#include "support/text_capture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 417;
// Hanazono Mincho A: CJK Extension B beside the common ideographs (fonts-hanazono).
constexpr const char* kHanazono = "/usr/share/fonts/truetype/hanazono/HanaMinA.ttf";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int setFont(const char* path) {
    KX_FONT font{sizeof font, 0, path};
    return KX_Ioctl(kPort, KX_IOCTL_SET_FONT, &font, sizeof font);
}

// The glyph quads of one face's name band, in drawing order, with the font of `path` (null for
// the default), drawn by the open port kPort.
std::vector<GlyphBox> nameGlyphsOnPort(GlWindow& gl, const char* path, const std::string& name) {
    if (setFont(path) != 0) ADD_FAILURE() << "KX_IOCTL_SET_FONT refused " << path;
    KX_SetEnableEx(kPort, KX_DATATYPE_INTL, INTL_CLASS_FACE, 1);
    // The name band alone: no box, no label rows.
    std::vector<RV_KX_OBJECT_FACE> faces{portscene::faceAt(gl, 100, 100, 200, 120, 0xFF00, 0, 1)};
    std::strncpy(faces[0].szName, name.c_str(), sizeof faces[0].szName - 1);
    portscene::input(kPort, INTL_CLASS_FACE, faces);
    const std::vector<GlyphBox> polygons = glyphBoxesOf([&] {
        KX_Draw_PTS(kPort, gl.display(), gl.handle(), portscene::kPts, portscene::kFrame);
    });
    setFont(nullptr);
    // A glyph quad may come back as two triangles with one box.
    std::vector<GlyphBox> glyphs;
    for (size_t i = 0; i < polygons.size(); ++i)
        if (i == 0 || std::memcmp(&polygons[i - 1], &polygons[i], sizeof polygons[i]) != 0)
            glyphs.push_back(polygons[i]);
    return glyphs;
}

// The same on a port opened for this name alone.
std::vector<GlyphBox> nameGlyphs(GlWindow& gl, const char* path, const std::string& name) {
    const OpenPort port(kPort, nothingEnabled());
    return nameGlyphsOnPort(gl, path, name);
}

struct Bitmap {
    int width = -1, rows = -1;
    bool operator==(const Bitmap& other) const {
        return width == other.width && rows == other.rows;
    }
};
std::ostream& operator<<(std::ostream& out, const Bitmap& b) {
    return out << b.width << "x" << b.rows;
}

Bitmap boxSize(const GlyphBox& box) {
    return {static_cast<int>(box.maxX - box.minX + 0.5f),
            static_cast<int>(box.maxY - box.minY + 0.5f)};
}

// The bitmap FreeType renders for the code (0: the missing glyph) at the pixel size, unhinted, as
// the library rasterises its glyphs.
Bitmap freetypeBitmap(const char* path, uint32_t code, int pixelSize) {
    Bitmap bitmap;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return bitmap;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) == 0) {
        const FT_UInt index = code == 0 ? 0 : FT_Get_Char_Index(face, code);
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 &&
            FT_Set_Char_Size(face, 0, pixelSize * 64, 72, 72) == 0 &&
            (code == 0 || index != 0) &&
            FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
            bitmap = {static_cast<int>(face->glyph->bitmap.width),
                      static_cast<int>(face->glyph->bitmap.rows)};
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return bitmap;
}

// Whether FreeType renders every code to its drawn box at the pixel size.
bool rendersAsDrawn(const char* path, const std::vector<uint32_t>& codes,
                    const std::vector<GlyphBox>& drawn, int pixelSize) {
    for (size_t i = 0; i < codes.size(); ++i)
        if (!(freetypeBitmap(path, codes[i], pixelSize) == boxSize(drawn[i]))) return false;
    return true;
}

struct WideCase {
    const char* name;
    const char* font;
    std::string text;             // UTF-8
    std::vector<uint32_t> codes;  // one a glyph drawn
    size_t wide;                  // which of them is beyond U+FFFF
};

void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }

class SupplementaryGlyph : public GlPortTestWithParam<WideCase> {
protected:
    SupplementaryGlyph() : GlPortTestWithParam<WideCase>(kPort, 640, 360, nothingEnabled()) {}
    void SetUp() override {
        GlPortTestWithParam<WideCase>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gl.makeCurrent();
        gl.setHostProjection();
    }
};

// The character's own glyph, placed among the others: each quad is the size FreeType renders its
// character at one pixel size, and the wide one is not the missing glyph.
TEST_P(SupplementaryGlyph, DrawsTheFontsGlyph) {
    const WideCase& c = GetParam();
    ASSERT_EQ(access(c.font, R_OK), 0) << c.font << " is missing: run scripts/bootstrap";
    const std::vector<GlyphBox> glyphs = nameGlyphsOnPort(gl, c.font, c.text);
    ASSERT_EQ(glyphs.size(), c.codes.size()) << "one quad a character";
    // Small glyphs have the same size at neighbouring pixel sizes: one of them renders all.
    int size = 4;
    while (size <= 200 && !rendersAsDrawn(c.font, c.codes, glyphs, size)) ++size;
    ASSERT_LE(size, 200) << "no pixel size renders the characters as drawn; U+" << std::hex
                         << c.codes[c.wide] << " drawn " << boxSize(glyphs[c.wide]);
    EXPECT_FALSE(boxSize(glyphs[c.wide]) == freetypeBitmap(c.font, 0, size))
        << "the missing glyph's size: the test cannot tell them apart";
    // In text order, left to right.
    for (size_t i = 1; i < glyphs.size(); ++i) EXPECT_GT(glyphs[i].minX, glyphs[i - 1].minX);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SupplementaryGlyph,
    testing::Values(
        // U+20BB7 of Yoshida's name, Extension B, before a common ideograph and after one.
        WideCase{"ExtensionBFirst", kHanazono, "\xF0\xA0\xAE\xB7\xE7\x94\xB0", {0x20BB7, 0x7530},
                 0},
        WideCase{"ExtensionBLast", kHanazono, "\xE7\x94\xB0\xF0\xA0\xAE\xB7", {0x7530, 0x20BB7},
                 1},
        // A face with a kerning table, and a character of plane 1 between two letters.
        WideCase{"PlaneOneAmongLetters", kDejaVu, "A\xF0\x9F\x98\x80" "B", {'A', 0x1F600, 'B'},
                 1}),
    [](const testing::TestParamInfo<WideCase>& info) { return info.param.name; });

// A face without the character draws what it draws for U+FFFF there, and the characters around
// it stay where they are: the default face has no Extension B, Hanazono A none of Extension C.
TEST(SupplementaryGlyphMissing, DrawsTheMissingGlyphAsForUFFFF) {
    if (!haveDisplay()) GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    GlWindow gl(640, 360);
    ASSERT_TRUE(gl.ok()) << gl.error();
    gl.makeCurrent();
    gl.setHostProjection();
    struct Missing {
        const char* font;
        const char* wide;  // UTF-8 of the character
    };
    for (const Missing& m : {Missing{nullptr, "\xF0\xA0\xAE\xB7"},        // U+20BB7
                             Missing{kHanazono, "\xF0\xAA\x9B\x96"}}) {  // U+2A6D6
        SCOPED_TRACE(m.font != nullptr ? m.font : "the default font");
        const std::vector<GlyphBox> wide =
            nameGlyphs(gl, m.font, std::string("\xE7\x94\xB0") + m.wide + "A");
        const std::vector<GlyphBox> missing = nameGlyphs(gl, m.font, "\xE7\x94\xB0\xEF\xBF\xBF" "A");
        EXPECT_EQ(wide.size(), 3u);
        expectSameBoxes(wide, missing, 0.0f);
    }
}

}  // namespace

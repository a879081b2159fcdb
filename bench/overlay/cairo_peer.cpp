/*
 * Replays a recorded frame with cairo on the CPU, as a comparison for the OpenGL drawing. The
 * constructor makes the image and one scaled font for each pixel size in the record, so that
 * draw() spends no time on setting them up. The record is held by reference: it must outlive the
 * peer and gain no new pixel size, since draw() looks fonts up with at(), which throws on a
 * missing one.
 */
#include "cairo_peer.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

bool sameColor(const __KX_COLOR& a, const __KX_COLOR& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

CairoPeer::CairoPeer(const FrameRecord& record, int width, int height)
    : record_(record), height_(height) {
    // An early return leaves ok_ false and the later pointers null; the destructor copes with
    // that, but draw() needs ok().
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, KESTRIX_FONT_PATH, 0, &face_) != 0) return;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_ = cairo_create(surface_);
    fontFace_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
    cairo_font_options_t* options = cairo_font_options_create();
    for (const RecordedText& text : record_.texts) {
        if (fonts_.count(text.pixelSize) != 0) continue;
        cairo_matrix_t size, identity;
        cairo_matrix_init_scale(&size, text.pixelSize, text.pixelSize);
        cairo_matrix_init_identity(&identity);
        fonts_[text.pixelSize] = cairo_scaled_font_create(fontFace_, &size, &identity, options);
    }
    cairo_font_options_destroy(options);
    ok_ = cairo_status(cairo_) == CAIRO_STATUS_SUCCESS;
}

CairoPeer::~CairoPeer() {
    // Fonts go before the FreeType face they were made from, and the library goes last.
    for (auto& font : fonts_) cairo_scaled_font_destroy(font.second);
    if (fontFace_ != nullptr) cairo_font_face_destroy(fontFace_);
    if (cairo_ != nullptr) cairo_destroy(cairo_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

// Lines of one colour go into one path; the image is top-down, OpenGL's window y is bottom-up.
void CairoPeer::draw() const {
    cairo_t* cr = cairo_;
    const double h = height_;
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    cairo_set_line_width(cr, 3.0);
    const auto& lines = record_.lines;
    for (size_t i = 0; i < lines.size();) {
        const __KX_COLOR color = lines[i].color;
        cairo_set_source_rgb(cr, color.r, color.g, color.b);
        // Advances the outer loop's i over neighbours of one colour. Red, red, blue makes two
        // strokes; red, blue, red makes three, which keeps the drawing order.
        for (; i < lines.size() && sameColor(lines[i].color, color); ++i) {
            // In a 1080-pixel-high image, y 100 from the bottom becomes 980 from the top.
            cairo_move_to(cr, lines[i].x1, h - lines[i].y1);
            cairo_line_to(cr, lines[i].x2, h - lines[i].y2);
        }
        cairo_stroke(cr);
    }

    for (const RecordedText& text : record_.texts) {
        cairo_set_scaled_font(cr, fonts_.at(text.pixelSize));
        cairo_set_source_rgb(cr, text.color.r, text.color.g, text.color.b);
        cairo_move_to(cr, text.x, h - text.y);
        if (text.rotation % 360 != 0) {
            cairo_save(cr);
            // With y pointing down, cairo turns clockwise for positive angles, so the sign is
            // reversed. The turn is undone after the text, and the start point set above stays
            // where it was.
            cairo_rotate(cr, -static_cast<double>(text.rotation) * kPi / 180.0);
            cairo_show_text(cr, text.utf8.c_str());
            cairo_restore(cr);
        } else {
            cairo_show_text(cr, text.utf8.c_str());
        }
    }
    cairo_surface_flush(surface_);
}

/*
 * Paints the street scene for one frame with immediate-mode OpenGL. Both public paint calls clear
 * the window and go through paintInto(), which sets the GL state, asks the scene for the frame's
 * actors and paints from back to front. With the depth test off, the order of the calls alone
 * decides what covers what. Shapes are given in analysis units, and Canvas maps them to the
 * picture's rectangle in the window. Positions come from the frame number and the actors, so the
 * painter keeps no animation state between frames.
 */
#include "street_painter.h"

#include <GL/gl.h>

#include <cmath>

namespace {

using kxscene::Actor;
using kxscene::ActorKind;
using kxscene::Box;
namespace L = kxscene::layout;

// Draws in analysis units (y downward) onto the host projection (pixels, y upward).
class Canvas {
public:
    // The rectangle at (x, y) from the window's top left; `top` is its top in GL's y upward.
    Canvas(int windowHeight, int x, int y, int width, int height)
        : sx_(static_cast<float>(width) / L::kSpace),
          sy_(static_cast<float>(height) / L::kSpace),
          left_(static_cast<float>(x)),
          top_(static_cast<float>(windowHeight - y)) {}

    // Takes 0xRRGGBB; each cast keeps the low byte, so 0xF0C8A8 becomes 240, 200, 168.
    void colour(uint32_t rgb) const {
        glColor3ub(static_cast<GLubyte>(rgb >> 16), static_cast<GLubyte>(rgb >> 8),
                   static_cast<GLubyte>(rgb));
    }
    // Flips y. For a picture 400 pixels high placed 100 below the top of a 600 pixel window, top_
    // is 500: y = 0 lands at 500 and y = kSpace at 500 - 400 = 100.
    void vertex(float x, float y) const { glVertex2f(left_ + x * sx_, top_ - y * sy_); }

    void rect(float l, float t, float r, float b, uint32_t rgb) const {
        colour(rgb);
        glBegin(GL_QUADS);
        vertex(l, t);
        vertex(r, t);
        vertex(r, b);
        vertex(l, b);
        glEnd();
    }
    // The colour is GL state taken up by each vertex, so it is changed between the upper and the
    // lower pair, and smooth shading blends between them.
    void gradient(float l, float t, float r, float b, uint32_t top, uint32_t bottom) const {
        glBegin(GL_QUADS);
        colour(top);
        vertex(l, t);
        vertex(r, t);
        colour(bottom);
        vertex(r, b);
        vertex(l, b);
        glEnd();
    }
    void ellipse(float cx, float cy, float rx, float ry, uint32_t rgb) const {
        constexpr int kSegments = 28;
        colour(rgb);
        glBegin(GL_TRIANGLE_FAN);
        vertex(cx, cy);
        // Runs to kSegments inclusive: the last rim point repeats the first and closes the fan,
        // which would otherwise lack one slice.
        for (int i = 0; i <= kSegments; ++i) {
            const double a = 2.0 * M_PI * i / kSegments;
            vertex(cx + rx * static_cast<float>(std::cos(a)),
                   cy + ry * static_cast<float>(std::sin(a)));
        }
        glEnd();
    }
    // A quadrilateral given corner by corner.
    void quad(const float (&p)[8], uint32_t rgb) const {
        colour(rgb);
        glBegin(GL_QUADS);
        for (int i = 0; i < 8; i += 2) vertex(p[i], p[i + 1]);
        glEnd();
    }

private:
    float sx_, sy_, left_, top_;
};

constexpr uint32_t kSkin[] = {0xF0C8A8, 0xD8A882, 0xC8966C, 0xE4B894};

// The remainder of a negative slot is negative in C++; adding 4 brings it back into the table:
// slot -1 gives -1, then 3.
uint32_t skinOf(const Actor& a) { return kSkin[((a.slot % 4) + 4) % 4]; }

// -1 .. +1 and back over `period` frames: limbs swinging, heads nodding.
float swing(int age, int period) {
    const int phase = age % period;
    const float half = static_cast<float>(period) / 2;
    // A triangle wave: with a period of 18, ages 0, 9 and 18 give -1, +1 and -1 again.
    const float up = phase < half ? static_cast<float>(phase) : static_cast<float>(period - phase);
    return up / half * 2 - 1;
}

// The gradient reaches down to 1000, a little below the left building's top edge at 900, so no gap
// shows between them.
void paintSky(const Canvas& c, uint32_t frame) {
    c.gradient(0, 0, L::kSpace, 1000, 0x6FA0D8, 0xC4DCEC);
    // Clouds drift to the right and come round again.
    const int span = L::kSpace + 3000;
    // Three clouds of three puffs each, set 3700 units apart along the path; the middle one hangs
    // 140 units lower.
    for (int i = 0; i < 3; ++i) {
        // Moves 3 units a frame, so the first cloud is at 300 - 1500 = -1200 in frame 100. A cloud
        // spans from 600 left to 690 right of x, so it is wholly outside the picture at both ends
        // of the path and its jump back is not seen. The 64-bit product keeps large frame numbers
        // from wrapping.
        const float x =
            static_cast<float>((static_cast<int64_t>(frame) * 3 + i * 3700) % span) - 1500;
        const float y = 180.0f + 140.0f * static_cast<float>(i % 2);
        c.ellipse(x, y, 520, 110, 0xF4F6F8);
        c.ellipse(x + 330, y - 50, 360, 110, 0xF4F6F8);
        c.ellipse(x - 300, y + 20, 300, 80, 0xF4F6F8);
    }
}

void paintLeftBuilding(const Canvas& c) {
    c.rect(0, 900, 4400, L::kFarPavementTop, 0x94594A);
    c.rect(0, 860, 4400, 940, 0x6E4036);  // cornice
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col) {
            const float l = 250.0f + 700.0f * col;
            const float t = 1150.0f + 640.0f * row;
            // Lights one window in each row: columns 2, 3 and 4 for rows 0, 1 and 2. It does not
            // depend on the frame, so the windows never flicker.
            const bool lit = (row * 7 + col * 3) % 5 == 1;
            c.rect(l - 30, t - 30, l + 410, t + 470, 0xD8D0C0);
            c.rect(l, t, l + 380, t + 440, lit ? 0xF0D890 : 0x3C5068);
        }
    // Painted after the windows because it overlaps one: the surround of the bottom row ends at
    // 2430 + 470 = 2900, below the door's top at 2850.
    c.rect(2850, 2850, 3450, L::kFarPavementTop, 0x4A3020);  // door
}

void paintShop(const Canvas& c) {
    c.rect(4400, L::kFacadeTop, L::kSpace, L::kFarPavementTop, 0xC8BCA4);
    // The pane painted next covers all of this but a border 90 units wide, which stays as the
    // window's frame.
    c.rect(L::kShopLeft - 90, L::kShopTop - 90, L::kShopRight + 90, L::kShopBottom + 90, 0x505458);
    c.gradient(L::kShopLeft, L::kShopTop, L::kShopRight, L::kShopBottom, 0xF4F2EA, 0xDCD8CC);
    for (int y : L::kShelfY) c.rect(L::kShopLeft, y, L::kShopRight, y + 70, 0x8A6A44);
    // Striped awning above the window.
    for (int i = 0; i < 11; ++i) {
        // Eleven stripes of 318 make 3498 units, starting at the left edge of the window's frame.
        // The count is odd, so both ends are red.
        const float l = L::kShopLeft - 90 + 318.0f * i;
        c.rect(l, L::kFacadeTop + 20, l + 318, L::kShopTop - 110, i % 2 ? 0xF2F2F2 : 0xC83A32);
    }
    c.rect(4600, 2350, 7900, 3150, 0x4E4A46);  // plinth under the window
}

void paintGoods(const Canvas& c, const Actor& a) {
    const Box& b = a.box;
    const float l = static_cast<float>(b.left()), r = static_cast<float>(b.right());
    const float t = static_cast<float>(b.top()), bottom = static_cast<float>(b.bottom());
    // The name is drawn in blue along the top of the box: the packaging keeps that part light.
    const float band = 0.3f * (bottom - t);
    // The variant's parity picks the shape. Both shapes fill the box from side to side below the
    // light band, and the band takes the top 300 units of a box 1000 high.
    if (a.variant % 2 == 0) {  // a bottle
        // Cut from both sides, which leaves a neck 44% as wide as the box.
        const float neck = 0.28f * (r - l);
        c.rect(l, t + band, r, bottom, a.paint);
        c.rect(l + neck, t, r - neck, t + band, 0xD8E4EC);
        // The label's offsets are fixed units, not shares of the box: it ends 240 below the band,
        // so the box has to be at least 343 high to hold it.
        c.rect(l, t + band + 100, r, t + band + 240, 0xFAFAFA);
    } else {  // a packet
        c.rect(l, t + band, r, bottom, a.paint);
        c.rect(l, t, r, t + band, 0xFAFAFA);
    }
}

// Bands from the far pavement to the bottom of the picture, each starting where the one above
// ends, so together they cover the whole width without gaps.
void paintStreet(const Canvas& c) {
    c.rect(0, L::kFarPavementTop, L::kSpace, L::kRoadTop, 0x8C8B86);
    c.rect(0, L::kRoadTop - 50, L::kSpace, L::kRoadTop, 0x7C7C78);
    c.gradient(0, L::kRoadTop, L::kSpace, L::kRoadBottom, 0x505256, 0x424448);
    // Dashes of 650 units in steps of 1300, so marks and gaps are equally long.
    for (int x = 200; x < L::kSpace; x += 1300)
        c.rect(static_cast<float>(x), L::kLaneMarkY - 30, static_cast<float>(x + 650),
               L::kLaneMarkY + 30, 0xE8E8E0);
    c.rect(0, L::kRoadBottom, L::kSpace, L::kRoadBottom + 70, 0x8C8C88);
    c.gradient(0, L::kRoadBottom + 70, L::kSpace, L::kSpace, 0x625E58, 0x6E6A64);
    for (int x = 0; x < L::kSpace; x += 900)
        c.rect(static_cast<float>(x), L::kRoadBottom + 70, static_cast<float>(x + 18), L::kSpace,
               0x55514C);
}

void paintBusStop(const Canvas& c) {
    // The post goes first so that the sign painted next covers its upper end.
    c.rect(1610, 2050, 1660, 3560, 0x5A5A5A);
    c.rect(1480, 1900, 1790, 2180, 0x2A5CAA);
    c.rect(1530, 1960, 1740, 2010, 0xF0F0F0);
}

void paintBody(const Canvas& c, const Actor& a) {
    const Box& b = a.box;
    const float cx = static_cast<float>(b.cx);
    const float t = static_cast<float>(b.top());
    const float h = static_cast<float>(2 * b.hh);
    const float w = static_cast<float>(2 * b.hw);
    // An actor without a direction stands still. Otherwise the feet swing by up to 0.28 of the
    // width, once to and fro in 18 frames.
    const float stride = a.direction == 0 ? 0.0f : swing(a.age, 18) * 0.28f * w;
    const float hip = t + 0.55f * h;
    const float foot = t + h;
    const uint32_t trousers = 0x30343C;
    // Corners as x, y pairs: hip left, hip right, foot right, foot left.
    const float leftLeg[8] = {cx - 0.16f * w, hip,  cx, hip,
                              cx + stride,    foot, cx - 0.2f * w + stride, foot};
    // Stride is subtracted here and added in the left leg, so the feet move in opposition. The hip
    // corners stay fixed.
    const float rightLeg[8] = {cx,                     hip,  cx + 0.16f * w, hip,
                               cx + 0.2f * w - stride, foot, cx - stride,    foot};
    c.quad(leftLeg, trousers);
    c.quad(rightLeg, trousers);
    // Reaches 0.03 of the height below the hip, over the tops of the legs, so that no seam shows
    // there.
    c.rect(cx - 0.3f * w, t + 0.15f * h, cx + 0.3f * w, hip + 0.03f * h, a.paint);
    // The hand swings against the left foot at 0.8 of its stride: for a body 100 wide, a foot at
    // +28 puts the hand at -22.4. The shoulder end does not move.
    const float arm[8] = {cx - 0.08f * w,                 t + 0.17f * h,
                          cx + 0.08f * w,                 t + 0.17f * h,
                          cx + 0.08f * w - stride * 0.8f, t + 0.5f * h,
                          cx - 0.08f * w - stride * 0.8f, t + 0.5f * h};
    c.quad(arm, a.paint);
    // Centre and vertical radius are both 0.075 of the height, so the head just touches the top of
    // the box.
    c.ellipse(cx, t + 0.075f * h, 0.22f * w, 0.075f * h, skinOf(a));
}

void paintVehicle(const Canvas& c, const Actor& a) {
    const Box& b = a.box;
    const float l = static_cast<float>(b.left()), r = static_cast<float>(b.right());
    const float t = static_cast<float>(b.top()), bottom = static_cast<float>(b.bottom());
    const float w = r - l, h = bottom - t;
    // A direction of 0 is drawn facing left too.
    const bool right = a.direction > 0;
    const uint32_t glass = 0x9FB4C4;
    if (a.variant == kxscene::kBus) {
        c.rect(l, t, r, bottom - 0.14f * h, a.paint);
        // Windows start at 0.05 of the width and repeat every 0.12. The eighth starts at 0.89 and
        // ends at 0.98, still inside the body.
        for (float x = l + 0.05f * w; x < r - 0.1f * w; x += 0.12f * w)
            c.rect(x, t + 0.12f * h, x + 0.09f * w, t + 0.45f * h, glass);
    } else {
        const float roof = a.variant == kxscene::kVan ? 0.0f : 0.02f * h;
        // Front and back swap sides with the direction: the cabin covers 0.08 to 0.7 of the width
        // facing right, and 0.3 to 0.92 facing left. That is why the rectangles below sort them
        // with fmin and fmax.
        const float front = right ? r - 0.3f * w : l + 0.3f * w;
        const float back = right ? l + 0.08f * w : r - 0.08f * w;
        c.rect(std::fmin(front, back), t + roof, std::fmax(front, back), t + 0.45f * h, a.paint);
        c.rect(std::fmin(front, back) + 0.05f * w, t + roof + 0.07f * h,
               std::fmax(front, back) - 0.05f * w, t + 0.4f * h, glass);
        // Starts at 0.42 of the height while the cabin ends at 0.45, so the two parts overlap and
        // no line shows between them.
        c.rect(l, t + 0.42f * h, r, bottom - 0.14f * h, a.paint);
        c.rect(right ? r - 0.05f * w : l, t + 0.5f * h, right ? r : l + 0.05f * w, t + 0.62f * h,
               0xF8F0B0);  // headlight
    }
    // The centre lies one radius above the bottom, so the tyre stands on the box's lower edge. The
    // body ends 0.14 of the height higher, which leaves the lower part of the wheels free.
    const float wheel = 0.16f * h;
    for (float x : {l + 0.2f * w, r - 0.2f * w}) {
        c.ellipse(x, bottom - wheel, wheel * 0.8f, wheel, 0x1A1A1A);
        c.ellipse(x, bottom - wheel, wheel * 0.35f, wheel * 0.45f, 0x9A9A9A);
    }
}

// Close to the camera only head and shoulders are in the picture.
void paintPasserBy(const Canvas& c, const Actor& a) {
    const Box& b = a.box;
    const float cx = static_cast<float>(b.cx), cy = static_cast<float>(b.cy);
    const float hw = static_cast<float>(b.hw), hh = static_cast<float>(b.hh);
    // A trapezium that starts just above the chin, one hw wide, and widens to four at the
    // picture's bottom edge, so no gap appears under a face however high it is.
    const float shoulders[8] = {cx - 0.5f * hw, cy + 0.9f * hh, cx + 0.5f * hw, cy + 0.9f * hh,
                                cx + 2.0f * hw, L::kSpace,      cx - 2.0f * hw, L::kSpace};
    c.quad(shoulders, a.paint);
    c.rect(cx - 0.32f * hw, cy + 0.5f * hh, cx + 0.32f * hw, cy + 1.1f * hh, skinOf(a));
    // The detector's box runs from the forehead to the chin; the hair lies above it, so the name
    // drawn along the top of the box stands on skin.
    c.ellipse(cx, cy - 1.12f * hh, 0.8f * hw, 0.34f * hh, 0x2A2018);
    // Runs from 1.1 hh above the box's centre to exactly its lower edge, covering the top of the
    // neck.
    c.ellipse(cx, cy - 0.05f * hh, 0.82f * hw, 1.05f * hh, skinOf(a));
    // A fringe painted over the top of the face; it ends 0.94 hh above the centre, so it dips only
    // slightly into the box.
    c.ellipse(cx, cy - 1.08f * hh, 0.7f * hw, 0.14f * hh, 0x2A2018);
    // Eyes and mouth shift by 0.15 hw towards the walking direction while the head stays, so the
    // face seems to look that way; direction 0 looks straight ahead.
    const float look = 0.15f * hw * static_cast<float>(a.direction);
    for (float side : {-0.33f, 0.33f})
        c.ellipse(cx + side * hw + look, cy - 0.05f * hh, 0.09f * hw, 0.06f * hh, 0x202020);
    c.rect(cx - 0.25f * hw + look, cy + 0.45f * hh, cx + 0.25f * hw + look, cy + 0.5f * hh,
           0x8A4A40);
}

// Paints one kind per call so that the caller sets the layers. Within a kind, a later actor in the
// list covers an earlier one.
void paintActors(const Canvas& c, const std::vector<Actor>& actors, ActorKind kind) {
    for (const Actor& a : actors) {
        if (a.kind != kind) continue;
        switch (kind) {
            case ActorKind::Goods: paintGoods(c, a); break;
            case ActorKind::Body: paintBody(c, a); break;
            case ActorKind::Vehicle: paintVehicle(c, a); break;
            case ActorKind::Face: paintPasserBy(c, a); break;
        }
    }
}

}  // namespace

void StreetPainter::clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void StreetPainter::paint(uint32_t frame, int width, int height) const {
    clear();
    // The picture fills the window here, so the window's height is also the picture's and the
    // offsets are 0.
    paintInto(frame, height, 0, 0, width, height);
}

void StreetPainter::paintBetweenBars(uint32_t frame, int windowHeight, int x, int y, int width,
                                     int height) const {
    // Has to come before the scissor test is enabled: glClear obeys the scissor, and the bars
    // around the picture would keep old pixels.
    clear();
    // GL counts from the lower left corner: a picture 400 high at y = 100 in a 600 pixel window
    // starts at 600 - 100 - 400 = 100. The clip matters because clouds and moving actors may reach
    // past the picture's edges into the bars.
    glScissor(x, windowHeight - y - height, width, height);
    glEnable(GL_SCISSOR_TEST);
    paintInto(frame, windowHeight, x, y, width, height);
    // Left on, it would clip whatever is drawn next in this context, and the next clear as well.
    glDisable(GL_SCISSOR_TEST);
}

void StreetPainter::paintInto(uint32_t frame, int windowHeight, int x, int y, int width,
                              int height) const {
    // The library leaves texturing flags and the colour as it likes: set what we draw with.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    const Canvas c(windowHeight, x, y, width, height);
    // Fetched once, so that all four actor layers show the same moment.
    const std::vector<Actor> actors = scene_.actorsAt(frame);
    paintSky(c, frame);
    paintLeftBuilding(c);
    paintShop(c);
    // Goods come after the shop window they stand in and before the street. The faces come last,
    // as they are nearest to the camera and may cover everything else.
    paintActors(c, actors, ActorKind::Goods);
    paintStreet(c);
    paintBusStop(c);
    paintActors(c, actors, ActorKind::Body);
    paintActors(c, actors, ActorKind::Vehicle);
    paintActors(c, actors, ActorKind::Face);
}

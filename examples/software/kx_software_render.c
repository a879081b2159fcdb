/* The view's triangles drawn with pixman: each triangle's pixels are the ones whose centres it
 * covers (pixman's one-bit rasterisation, as OpenGL's non-antialiased one), filled in its colour
 * or, for glyphs, through the page's coverage sampled bilinearly as a GL texture is, and blended
 * "over". A glyph over its outline is two passes: the outline's grey through its coverage O, then
 * the glyph's colour through G, which gives exactly the view's
 *     colour = G rgb + O (1 - G) grey,  alpha = G + O (1 - G)
 * for glyphs at full opacity, as every glyph is (plates, the translucent quads, have no outline). */
#include "kx_software_render.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

/* A page's two channels as pixman masks, kept while views list it. */
typedef struct page_copy {
    uint32_t id;
    uint64_t generation;
    unsigned unused; /* renders since a view last listed it */
    pixman_image_t* glyph;
    pixman_image_t* outline; /* null for a page of one channel */
} page_copy;

struct kx_software_renderer {
    page_copy* pages;
    size_t page_count, page_room;
    unsigned converted;
    pixman_image_t* coverage; /* a1, the target's size: one triangle pair's pixels */
    pixman_image_t* masked;   /* a8, the target's size: a channel through that coverage */
};

/* A page no view has listed for this many renders goes. */
enum { KEEP_UNUSED_PAGES = 64 };

kx_software_renderer* kx_software_renderer_new(void) {
    return calloc(1, sizeof(kx_software_renderer));
}

static void free_page(page_copy* page) {
    if (page->glyph) pixman_image_unref(page->glyph);
    if (page->outline) pixman_image_unref(page->outline);
}

void kx_software_renderer_free(kx_software_renderer* renderer) {
    if (renderer == NULL) return;
    for (size_t i = 0; i < renderer->page_count; ++i) free_page(&renderer->pages[i]);
    free(renderer->pages);
    if (renderer->coverage) pixman_image_unref(renderer->coverage);
    if (renderer->masked) pixman_image_unref(renderer->masked);
    free(renderer);
}

unsigned kx_software_pages_converted(const kx_software_renderer* renderer) {
    return renderer->converted;
}

static void free_bits(pixman_image_t* image, void* bits) {
    (void)image;
    free(bits);
}

/* One channel of the page's interleaved bytes as an a8 image that owns its bits; sampled
 * bilinearly, clamped to the edge, as the view's pages are. */
static pixman_image_t* channel_image(const KX_FRAME_PAGE* page, unsigned channel) {
    const int width = (int)page->width, height = (int)page->height;
    const int stride = (width + 3) & ~3;
    uint8_t* bits = malloc((size_t)stride * (size_t)height);
    if (bits == NULL) return NULL;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[(size_t)y * stride + x] =
                page->pixels[((size_t)y * width + x) * page->channels + channel];
    pixman_image_t* image =
        pixman_image_create_bits(PIXMAN_a8, width, height, (uint32_t*)bits, stride);
    if (image == NULL) {
        free(bits);
        return NULL;
    }
    pixman_image_set_destroy_function(image, free_bits, bits);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, NULL, 0);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    return image;
}

static page_copy* find_page(kx_software_renderer* renderer, uint32_t id) {
    for (size_t i = 0; i < renderer->page_count; ++i)
        if (renderer->pages[i].id == id) return &renderer->pages[i];
    return NULL;
}

/* Converts a page only when its generation is new to the renderer. */
static int update_page(kx_software_renderer* renderer, const KX_FRAME_PAGE* page) {
    page_copy* copy = find_page(renderer, page->id);
    if (copy != NULL && copy->generation == page->generation) {
        copy->unused = 0;
        return 0;
    }
    if (copy == NULL) {
        if (renderer->page_count == renderer->page_room) {
            const size_t room = renderer->page_room ? renderer->page_room * 2 : 16;
            page_copy* grown = realloc(renderer->pages, room * sizeof *grown);
            if (grown == NULL) return -1;
            renderer->pages = grown;
            renderer->page_room = room;
        }
        copy = &renderer->pages[renderer->page_count++];
        memset(copy, 0, sizeof *copy);
        copy->id = page->id;
    }
    free_page(copy);
    copy->glyph = channel_image(page, 0);
    copy->outline = page->channels == 2 ? channel_image(page, 1) : NULL;
    copy->generation = page->generation;
    copy->unused = 0;
    ++renderer->converted;
    return copy->glyph != NULL && (page->channels != 2 || copy->outline != NULL) ? 0 : -1;
}

static void age_pages(kx_software_renderer* renderer) {
    size_t kept = 0;
    for (size_t i = 0; i < renderer->page_count; ++i) {
        page_copy page = renderer->pages[i];
        if (++page.unused > KEEP_UNUSED_PAGES) {
            free_page(&page);
            continue;
        }
        renderer->pages[kept++] = page;
    }
    renderer->page_count = kept;
}

static int ensure_scratch(kx_software_renderer* renderer, int width, int height) {
    if (renderer->coverage && pixman_image_get_width(renderer->coverage) == width &&
        pixman_image_get_height(renderer->coverage) == height)
        return 0;
    if (renderer->coverage) pixman_image_unref(renderer->coverage);
    if (renderer->masked) pixman_image_unref(renderer->masked);
    renderer->coverage = pixman_image_create_bits(PIXMAN_a1, width, height, NULL, 0);
    renderer->masked = pixman_image_create_bits(PIXMAN_a8, width, height, NULL, 0);
    return renderer->coverage && renderer->masked ? 0 : -1;
}

/* The view's positions have OpenGL's y up; the image's rows run down. */
typedef struct point {
    double x, y;
} point;

/* Mesa rasterises positions snapped to 1/256 of a pixel; so does this. A pixel whose centre lies
 * on an edge then: OpenGL lights it when the edge is the triangle's left one or, for a horizontal
 * edge, its lower one (in the image's rows); pixman decides another way. Moving every vertex by
 * (-e, +e / 16), far below the snapping, puts such centres inside exactly where OpenGL lights
 * them: inside when the move has a part along the edge's outward normal. */
#define SUBPIXELS 256.0
#define NUDGE_X (-1.0 / 4096)
#define NUDGE_Y (1.0 / 65536)

static double snapped(double v) { return floor(v * SUBPIXELS + 0.5) / SUBPIXELS; }

static point image_point(const KX_FRAME_VERTEX* v, int height) {
    point p = {snapped(v->x) + NUDGE_X, snapped((double)height - v->y) + NUDGE_Y};
    return p;
}

static pixman_triangle_t fixed_triangle(point a, point b, point c) {
    pixman_triangle_t t;
    t.p1.x = pixman_double_to_fixed(a.x), t.p1.y = pixman_double_to_fixed(a.y);
    t.p2.x = pixman_double_to_fixed(b.x), t.p2.y = pixman_double_to_fixed(b.y);
    t.p3.x = pixman_double_to_fixed(c.x), t.p3.y = pixman_double_to_fixed(c.y);
    return t;
}

static pixman_color_t premultiplied(double r, double g, double b, double a) {
    const double clamp_a = a < 0 ? 0 : a > 1 ? 1 : a;
    pixman_color_t c;
    c.red = (uint16_t)lrint(r * clamp_a * 65535.0);
    c.green = (uint16_t)lrint(g * clamp_a * 65535.0);
    c.blue = (uint16_t)lrint(b * clamp_a * 65535.0);
    c.alpha = (uint16_t)lrint(clamp_a * 65535.0);
    return c;
}

/* pixman's gradient stops are not premultiplied. */
static pixman_color_t straight(const KX_FRAME_VERTEX* v) {
    const double a = v->a < 0 ? 0 : v->a > 1 ? 1 : v->a;
    pixman_color_t c;
    c.red = (uint16_t)lrint(v->r * 65535.0);
    c.green = (uint16_t)lrint(v->g * 65535.0);
    c.blue = (uint16_t)lrint(v->b * 65535.0);
    c.alpha = (uint16_t)lrint(a * 65535.0);
    return c;
}

static int same_colour(const KX_FRAME_VERTEX* a, const KX_FRAME_VERTEX* b) {
    return a->r == b->r && a->g == b->g && a->b == b->b && a->a == b->a;
}

/* The colour of a triangle whose corners differ, as OpenGL interpolates it: the view's only such
 * triangles are lines whose two ends differ, where two corners share a colour, so the colour runs
 * linearly from the third corner to the edge of the other two. */
static pixman_image_t* triangle_source(const KX_FRAME_VERTEX* v[3], const point p[3]) {
    if (same_colour(v[0], v[1]) && same_colour(v[1], v[2])) {
        const pixman_color_t c = premultiplied(v[0]->r, v[0]->g, v[0]->b, v[0]->a);
        return pixman_image_create_solid_fill(&c);
    }
    int lone = 0;
    if (same_colour(v[0], v[1])) lone = 2;
    else if (same_colour(v[0], v[2])) lone = 1;
    const point from = p[lone], e0 = p[(lone + 1) % 3], e1 = p[(lone + 2) % 3];
    /* The foot of the perpendicular from the lone corner to the opposite edge. */
    const double ex = e1.x - e0.x, ey = e1.y - e0.y, length2 = ex * ex + ey * ey;
    const double t = length2 > 0 ? ((from.x - e0.x) * ex + (from.y - e0.y) * ey) / length2 : 0;
    pixman_point_fixed_t p1 = {pixman_double_to_fixed(from.x), pixman_double_to_fixed(from.y)};
    pixman_point_fixed_t p2 = {pixman_double_to_fixed(e0.x + t * ex),
                               pixman_double_to_fixed(e0.y + t * ey)};
    const KX_FRAME_VERTEX* near = v[lone];
    const KX_FRAME_VERTEX* far = v[(lone + 1) % 3];
    const pixman_gradient_stop_t stops[2] = {{0, straight(near)}, {pixman_fixed_1, straight(far)}};
    pixman_image_t* gradient = pixman_image_create_linear_gradient(&p1, &p2, stops, 2);
    if (gradient) pixman_image_set_repeat(gradient, PIXMAN_REPEAT_PAD);
    return gradient;
}

static int fill_triangle(pixman_image_t* target, const KX_FRAME_VERTEX* v[3], int height) {
    const point p[3] = {image_point(v[0], height), image_point(v[1], height),
                        image_point(v[2], height)};
    pixman_image_t* source = triangle_source(v, p);
    if (source == NULL) return -1;
    const pixman_triangle_t t = fixed_triangle(p[0], p[1], p[2]);
    pixman_composite_triangles(PIXMAN_OP_OVER, source, target, PIXMAN_a1, 0, 0, 0, 0, 1, &t);
    pixman_image_unref(source);
    return 0;
}

/* The pixels of a glyph quad's two triangles, rounded out to a box within the target. */
typedef struct box {
    int x, y, width, height;
} box;

static box bounds_of(const point* p, int n, int width, int height) {
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = fmin(x0, p[i].x), x1 = fmax(x1, p[i].x);
        y0 = fmin(y0, p[i].y), y1 = fmax(y1, p[i].y);
    }
    box b;
    b.x = (int)fmax(0, floor(x0)), b.y = (int)fmax(0, floor(y0));
    b.width = (int)fmin(width, ceil(x1) + 1) - b.x;
    b.height = (int)fmin(height, ceil(y1) + 1) - b.y;
    return b;
}

/* Page texels per target pixel: the affine map a GL texture coordinate interpolation is, from
 * three corners of the quad (a parallelogram, so the fourth follows). */
static int texture_transform(const KX_FRAME_VERTEX* v[3], const point p[3], double page_width,
                             double page_height, pixman_transform_t* transform) {
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y;
    const double bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
    const double det = ax * by - bx * ay;
    if (det == 0) return -1;
    double su[3], sv[3];
    for (int i = 0; i < 3; ++i) su[i] = v[i]->u * page_width, sv[i] = v[i]->v * page_height;
    const double du1 = su[1] - su[0], du2 = su[2] - su[0];
    const double dv1 = sv[1] - sv[0], dv2 = sv[2] - sv[0];
    /* [du1 du2; dv1 dv2] times the inverse of [ax bx; ay by]. */
    const double m00 = (du1 * by - du2 * ay) / det, m01 = (du2 * ax - du1 * bx) / det;
    const double m10 = (dv1 * by - dv2 * ay) / det, m11 = (dv2 * ax - dv1 * bx) / det;
    const double c0 = su[0] - m00 * p[0].x - m01 * p[0].y;
    const double c1 = sv[0] - m10 * p[0].x - m11 * p[0].y;
    struct pixman_f_transform f = {{{m00, m01, c0}, {m10, m11, c1}, {0, 0, 1}}};
    return pixman_transform_from_pixman_f_transform(transform, &f) ? 0 : -1;
}

/* One channel of the page through the quad's pixels, then a colour through that. */
static void paint_channel(kx_software_renderer* renderer, pixman_image_t* target,
                          pixman_image_t* channel, const pixman_transform_t* transform,
                          const pixman_color_t* colour, box b) {
    pixman_image_set_transform(channel, transform);
    pixman_image_composite32(PIXMAN_OP_SRC, channel, renderer->coverage, renderer->masked, b.x,
                             b.y, b.x, b.y, b.x, b.y, b.width, b.height);
    pixman_image_set_transform(channel, NULL);
    pixman_image_t* solid = pixman_image_create_solid_fill(colour);
    if (solid == NULL) return;
    pixman_image_composite32(PIXMAN_OP_OVER, solid, renderer->masked, target, 0, 0, b.x, b.y, b.x,
                             b.y, b.width, b.height);
    pixman_image_unref(solid);
}

/* A glyph quad: indices (0, 1, 3) and (1, 2, 3) of its four vertices, in the view's order. */
static int draw_glyph(kx_software_renderer* renderer, pixman_image_t* target,
                      const KX_FRAME_VERTEX* v[6], const page_copy* page, int width, int height) {
    point p[6];
    for (int i = 0; i < 6; ++i) p[i] = image_point(v[i], height);
    const box b = bounds_of(p, 6, width, height);
    if (b.width <= 0 || b.height <= 0) return 0;
    const int solid = page == NULL || (v[0]->u == v[1]->u && v[0]->u == v[2]->u &&
                                       v[0]->v == v[1]->v && v[0]->v == v[2]->v);
    if (solid) {
        /* A plate: the texel it samples is opaque glyph coverage. */
        const KX_FRAME_VERTEX* first[3] = {v[0], v[1], v[2]};
        const KX_FRAME_VERTEX* second[3] = {v[3], v[4], v[5]};
        pixman_triangle_t t[2] = {fixed_triangle(p[0], p[1], p[2]),
                                  fixed_triangle(p[3], p[4], p[5])};
        if (!same_colour(v[0], v[3])) return fill_triangle(target, first, height) ||
                                             fill_triangle(target, second, height);
        const pixman_color_t c = premultiplied(v[0]->r, v[0]->g, v[0]->b, v[0]->a);
        pixman_image_t* source = pixman_image_create_solid_fill(&c);
        if (source == NULL) return -1;
        pixman_composite_triangles(PIXMAN_OP_OVER, source, target, PIXMAN_a1, 0, 0, 0, 0, 2, t);
        pixman_image_unref(source);
        return 0;
    }
    pixman_transform_t transform;
    const KX_FRAME_VERTEX* corners[3] = {v[0], v[1], v[2]};
    const point at[3] = {p[0], p[1], p[2]};
    if (texture_transform(corners, at, pixman_image_get_width(page->glyph),
                          pixman_image_get_height(page->glyph), &transform) != 0)
        return 0; /* a quad of no area lights no pixel */
    const pixman_color_t clear = {0, 0, 0, 0};
    const pixman_box32_t rect = {b.x, b.y, b.x + b.width, b.y + b.height};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, renderer->coverage, &clear, 1, &rect);
    const pixman_triangle_t t[2] = {fixed_triangle(p[0], p[1], p[2]),
                                    fixed_triangle(p[3], p[4], p[5])};
    pixman_add_triangles(renderer->coverage, 0, 0, 2, t);
    if (page->outline != NULL) {
        const double grey = v[0]->outlineGrey;
        const pixman_color_t outline = premultiplied(grey, grey, grey, v[0]->a);
        paint_channel(renderer, target, page->outline, &transform, &outline, b);
    }
    const pixman_color_t colour = premultiplied(v[0]->r, v[0]->g, v[0]->b, v[0]->a);
    paint_channel(renderer, target, page->glyph, &transform, &colour, b);
    return 0;
}

/* The command's clip box in the image's rows. */
static void clip_to(pixman_image_t* target, const KX_FRAME_COMMAND* command, int height) {
    pixman_region32_t region;
    pixman_region32_init_rect(&region, command->clipX,
                              height - command->clipY - command->clipHeight,
                              (unsigned)command->clipWidth, (unsigned)command->clipHeight);
    pixman_image_set_clip_region32(target, &region);
    pixman_region32_fini(&region);
}

static int draw_command(kx_software_renderer* renderer, pixman_image_t* target,
                        const KX_FRAME_VIEW* view, const KX_FRAME_COMMAND* command) {
    const page_copy* page = command->page != 0 ? find_page(renderer, command->page) : NULL;
    const uint32_t* index = view->indices + command->firstIndex;
    const uint32_t* end = index + command->indexCount;
    int status = 0;
    if (page == NULL) {
        for (; index + 2 < end && status == 0; index += 3) {
            const KX_FRAME_VERTEX* v[3] = {&view->vertices[index[0]], &view->vertices[index[1]],
                                           &view->vertices[index[2]]};
            status = fill_triangle(target, v, view->areaHeight);
        }
        return status;
    }
    for (; index + 5 < end && status == 0; index += 6) {
        const KX_FRAME_VERTEX* v[6];
        for (int i = 0; i < 6; ++i) v[i] = &view->vertices[index[i]];
        status = draw_glyph(renderer, target, v, page, view->areaWidth, view->areaHeight);
    }
    return status;
}

int kx_software_render(kx_software_renderer* renderer, const KX_FRAME_VIEW* view,
                       pixman_image_t* target) {
    const pixman_format_code_t format = pixman_image_get_format(target);
    if (view == NULL || pixman_image_get_width(target) != view->areaWidth ||
        pixman_image_get_height(target) != view->areaHeight ||
        (format != PIXMAN_a8r8g8b8 && format != PIXMAN_x8r8g8b8))
        return -1;
    if (ensure_scratch(renderer, view->areaWidth, view->areaHeight) != 0) return -1;
    age_pages(renderer);
    for (uint32_t i = 0; i < view->pageCount; ++i)
        if (update_page(renderer, &view->pages[i]) != 0) return -1;
    int status = 0;
    for (uint32_t i = 0; i < view->commandCount && status == 0; ++i) {
        clip_to(target, &view->commands[i], view->areaHeight);
        status = draw_command(renderer, target, view, &view->commands[i]);
    }
    pixman_image_set_clip_region32(target, NULL);
    return status;
}

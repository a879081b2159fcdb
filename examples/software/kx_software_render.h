/* A recorded kestrix frame (KX_IOCTL_RECORD_FRAME) drawn by pixman into a software image: what a
 * host without OpenGL (an encoder, a remote-desktop server, a raster toolkit surface) does with
 * the view. Uses the public header and pixman alone. */
#ifndef KX_SOFTWARE_RENDER_H
#define KX_SOFTWARE_RENDER_H

#include <kestrix.h>
#include <pixman.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct kx_software_renderer kx_software_renderer;

/* Null when out of memory. The renderer keeps its own copy of each glyph page, made again only
 * when the page's generation changes. */
kx_software_renderer* kx_software_renderer_new(void);
void kx_software_renderer_free(kx_software_renderer* renderer);

/* Draws the view over `target`, an a8r8g8b8 or x8r8g8b8 image of the view's area size (its first
 * row the area's top), premultiplied "over" as the OpenGL path blends. 0 drawn, -1 a target of
 * another size or format, or out of memory. */
int kx_software_render(kx_software_renderer* renderer, const KX_FRAME_VIEW* view,
                       pixman_image_t* target);

/* Pages converted so far: a page is converted once a generation. */
unsigned kx_software_pages_converted(const kx_software_renderer* renderer);

#ifdef __cplusplus
}
#endif

#endif

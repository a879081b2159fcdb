/* kestrix without OpenGL: a frame recorded by the library and drawn by pixman into an image.
 *
 *   example_software [--width W] [--height H] [--frames N] [--png FILE]
 *
 * Each frame is recorded (KX_IOCTL_RECORD_FRAME) with no context at all and drawn over a grey
 * "video" by kx_software_render, which converts a glyph page only when its generation changes:
 * after the first frame, none. --png writes the last frame. */
#include "kx_software_render.h"

#include <kestrix.h>
#include <pixman.h>
#include <stb_image_write.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { PORT = 1, PTS_STEP = 40 /* ms a frame at 25 fps */ };

/* A red face, a green person and a yellow vehicle with its id, moving right a little each frame. */
static void report_frame(int frame) {
    RV_KX_OBJECT_FACE face;
    RV_KX_OBJECT_BODY body;
    RV_KX_OBJECT_TRAFFIC car;
    memset(&face, 0, sizeof face);
    memset(&body, 0, sizeof body);
    memset(&car, 0, sizeof car);
    const uint16_t step = (uint16_t)(frame * 16);
    face.nID = 1, face.dwColor = 0x0000FF, face.byShowMask = 0x2;
    face.nCenterX = (uint16_t)(2048 + step), face.nCenterY = 4096;
    face.nHalfWidth = 1024, face.nHalfHeight = 2048;
    body.nID = 2, body.dwColor = 0x00FF00, body.byShowMask = 0x2;
    body.nCenterX = (uint16_t)(5632 + step), body.nCenterY = 4096;
    body.nHalfWidth = 1024, body.nHalfHeight = 2048;
    car.nID = 3, car.dwColor = 0x00FFFF, car.byShowMask = 0x3;
    car.nCenterX = (uint16_t)(4096 + step), car.nCenterY = 1024;
    car.nHalfWidth = 512, car.nHalfHeight = 512;
    const uint32_t pts = (uint32_t)(frame * PTS_STEP) & 0xFFFF;
    RV_KX_INTL_OBJECT records[3] = {
        {INTL_CLASS_FACE, 0, {0}, 1, (uint32_t)frame, pts, &face, 0, {0}},
        {INTL_CLASS_BODY, 0, {0}, 2, (uint32_t)frame, pts, &body, 0, {0}},
        {INTL_CLASS_TRAFFIC, 0, {0}, 3, (uint32_t)frame, pts, &car, 0, {0}},
    };
    KX_InputCommonData(PORT, KX_DATATYPE_INTL, records, (int)sizeof records, frame);
}

/* pixman's a8r8g8b8 is one native-endian word a pixel, premultiplied; PNG wants RGBA bytes. */
static int write_png(const char* path, pixman_image_t* image) {
    const int width = pixman_image_get_width(image), height = pixman_image_get_height(image);
    const uint32_t* words = pixman_image_get_data(image);
    const int stride = pixman_image_get_stride(image) / 4;
    unsigned char* rgba = malloc((size_t)width * height * 4);
    if (rgba == NULL) return 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t w = words[(size_t)y * stride + x];
            unsigned char* out = rgba + ((size_t)y * width + x) * 4;
            out[0] = (unsigned char)(w >> 16), out[1] = (unsigned char)(w >> 8);
            out[2] = (unsigned char)w, out[3] = (unsigned char)(w >> 24);
        }
    const int ok = stbi_write_png(path, width, height, 4, rgba, width * 4);
    free(rgba);
    return ok;
}

int main(int argc, char** argv) {
    int width = 640, height = 360, frames = 25;
    const char* png = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--width") == 0 && i + 1 < argc) width = atoi(argv[++i]);
        else if (strcmp(argv[i], "--height") == 0 && i + 1 < argc) height = atoi(argv[++i]);
        else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = atoi(argv[++i]);
        else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) png = argv[++i];
        else {
            fprintf(stderr, "usage: %s [--width W] [--height H] [--frames N] [--png FILE]\n",
                    argv[0]);
            return 2;
        }
    }
    if (width <= 0 || height <= 0 || width > KX_RECORD_MAX_AREA || height > KX_RECORD_MAX_AREA ||
        frames <= 0) {
        fprintf(stderr, "width and height 1 .. %d, frames at least 1\n", KX_RECORD_MAX_AREA);
        return 2;
    }
    KX_Open(PORT);
    KX_SetEnable(PORT, KX_DATATYPE_INTL, 1);
    KX_SetShapeLineType(PORT, KX_DATATYPE_INTL, 0); /* whole boxes, not corner marks */
    KX_LABEL_STYLE style = {sizeof style, KX_LABEL_PLATE | KX_LABEL_OUTLINE, 160, {0, 0, 0}, 0, 0};
    KX_Ioctl(PORT, KX_IOCTL_SET_LABEL_STYLE, &style, (int)sizeof style);

    kx_software_renderer* renderer = kx_software_renderer_new();
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, NULL, 0);
    int status = renderer != NULL && image != NULL ? 0 : 1;
    for (int frame = 0; frame < frames && status == 0; ++frame) {
        report_frame(frame);
        const pixman_color_t grey = {0x2600, 0x2600, 0x2600, 0xFFFF}; /* the video goes here */
        const pixman_box32_t whole = {0, 0, width, height};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, image, &grey, 1, &whole);
        KX_RECORD_FRAME record;
        memset(&record, 0, sizeof record); /* the whole area: no video rectangle */
        record.size = sizeof record;
        record.frameNo = (uint32_t)frame;
        record.pts = (uint32_t)(frame * PTS_STEP) & 0xFFFF;
        record.areaWidth = width;
        record.areaHeight = height;
        if (KX_Ioctl(PORT, KX_IOCTL_RECORD_FRAME, &record, (int)sizeof record) != 0 ||
            kx_software_render(renderer, record.view, image) != 0) {
            fprintf(stderr, "frame %d: not recorded or not drawn\n", frame);
            status = 1;
        }
    }
    if (status == 0)
        printf("kestrix software example: %d frames of %d x %d, %u glyph pages converted\n",
               frames, width, height, kx_software_pages_converted(renderer));
    if (status == 0 && png != NULL && !write_png(png, image)) {
        fprintf(stderr, "cannot write %s\n", png);
        status = 1;
    }
    KX_RELEASE_FRAME release = {sizeof release, 0};
    KX_Ioctl(PORT, KX_IOCTL_RELEASE_FRAME, &release, (int)sizeof release);
    KX_Close(PORT);
    if (image) pixman_image_unref(image);
    kx_software_renderer_free(renderer);
    return status;
}

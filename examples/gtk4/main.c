/* kestrix in a GTK 4 GtkGLArea: the overlay drawn in the area's render signal, into the area's
 * framebuffer, on X11 or Wayland.
 *
 *   example_gtk4 [--frames N] [--png FILE] [--hold]
 *
 * --png writes the last frame as read back from the area's framebuffer; --hold keeps the window
 * open afterwards until it is closed. GDK_SCALE=2 draws at twice the pixels. */
#include <kestrix.h>

#include <epoxy/gl.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { PORT = 1, WIDTH = 640, HEIGHT = 360, PTS_STEP = 40 /* ms a frame at 25 fps */ };
/* Starts just short of the wrap so that a few frames show the 16-bit PTS going 65535 -> 0. */
static const uint32_t FIRST_PTS = 65536 - 4 * PTS_STEP;

static uint32_t pts_of(int frame) { return (FIRST_PTS + (uint32_t)frame * PTS_STEP) & 0xFFFF; }

/* What an analyser would report for one frame: a red face, a green person (boxes only) and a
 * yellow vehicle with its id. Analysis coordinates span 0..8192 on both axes. */
static void report_frame(int frame) {
    RV_KX_OBJECT_FACE face;
    RV_KX_OBJECT_BODY body;
    RV_KX_OBJECT_TRAFFIC car;
    memset(&face, 0, sizeof face);
    memset(&body, 0, sizeof body);
    memset(&car, 0, sizeof car);
    face.nID = 1, face.dwColor = 0x0000FF, face.byShowMask = 0x2;
    face.nCenterX = 2048, face.nCenterY = 4096, face.nHalfWidth = 1024, face.nHalfHeight = 2048;
    body.nID = 2, body.dwColor = 0x00FF00, body.byShowMask = 0x2;
    body.nCenterX = 5632, body.nCenterY = 4096, body.nHalfWidth = 1024, body.nHalfHeight = 2048;
    car.nID = 3, car.dwColor = 0x00FFFF, car.byShowMask = 0x3;
    car.nCenterX = 4096, car.nCenterY = 1024, car.nHalfWidth = 512, car.nHalfHeight = 512;
    RV_KX_INTL_OBJECT records[3] = {
        {INTL_CLASS_FACE, 0, {0}, 1, (uint32_t)frame, pts_of(frame), &face, 0, {0}},
        {INTL_CLASS_BODY, 0, {0}, 2, (uint32_t)frame, pts_of(frame), &body, 0, {0}},
        {INTL_CLASS_TRAFFIC, 0, {0}, 3, (uint32_t)frame, pts_of(frame), &car, 0, {0}},
    };
    KX_InputCommonData(PORT, KX_DATATYPE_INTL, records, (int)sizeof records, frame);
}

/* The analyser's thread: reports each frame a little ahead of the picture. */
static atomic_int frames_drawn, frames_reported;
static int frame_count = 100;

static void* analyser(void* unused) {
    (void)unused;
    for (int frame = 0; frame < frame_count; ++frame) {
        while (frame > atomic_load(&frames_drawn) + 3) usleep(1000);
        report_frame(frame);
        atomic_store(&frames_reported, frame + 1);
    }
    return NULL;
}

/* A frame is shown once its report is in, however slowly the analyser's thread runs: the
 * picture of every frame is then the same from run to run. */
static void wait_for_report(int frame) {
    while (atomic_load(&frames_reported) <= frame) usleep(1000);
}

static const char* png_path = NULL;
static int hold = 0, frame = 0, status = 0, closed = 0;
static GtkWidget* window;

/* The area's framebuffer read back, rows turned top down as GDK textures have them. */
static int write_png(const char* path, int width, int height) {
    const size_t stride = (size_t)width * 3;
    unsigned char* rows = malloc(stride * height);
    unsigned char* flipped = malloc(stride * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows);
    for (int y = 0; y < height; ++y)
        memcpy(flipped + stride * y, rows + stride * (height - 1 - y), stride);
    free(rows);
    GBytes* bytes = g_bytes_new_take(flipped, stride * height);
    GdkTexture* texture = gdk_memory_texture_new(width, height, GDK_MEMORY_R8G8B8, bytes, stride);
    const gboolean ok = gdk_texture_save_to_png(texture, path);
    g_object_unref(texture);
    g_bytes_unref(bytes);
    return ok;
}

/* From the main loop: a window cannot go away inside its own signals. */
static gboolean close_window(gpointer unused) {
    (void)unused;
    gtk_window_close(GTK_WINDOW(window));
    return G_SOURCE_REMOVE;
}

/* GTK has bound the area's framebuffer; the library covers the viewport when given no window. */
static gboolean on_render(GtkGLArea* area, GdkGLContext* context, gpointer unused) {
    (void)unused;
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(area));
    const int width = gtk_widget_get_width(GTK_WIDGET(area)) * scale;
    const int height = gtk_widget_get_height(GTK_WIDGET(area)) * scale;
    glViewport(0, 0, width, height);
    glClearColor(0.15f, 0.15f, 0.15f, 1); /* the video would be drawn here */
    glClear(GL_COLOR_BUFFER_BIT);
    if (gdk_gl_context_is_legacy(context)) {
        /* Only a compatibility context (GDK_DEBUG=gl-legacy) draws in the host's projection. */
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    /* After the last frame (a redraw GTK asks for) the last frame's overlay again. */
    const int shown = frame < frame_count ? frame : frame_count - 1;
    wait_for_report(shown);
    KX_Draw_PTS(PORT, NULL, 0, pts_of(shown), (uint32_t)shown);
    atomic_store(&frames_drawn, shown + 1);
    if (frame < frame_count && ++frame == frame_count) {
        if (png_path && !write_png(png_path, width, height)) status = 1;
        if (png_path && status == 0) printf("wrote %s\n", png_path), fflush(stdout);
        if (!hold || status) g_idle_add(close_window, NULL);
    }
    return TRUE;
}

/* Every tick of the area's frame clock asks for the next frame until the last is drawn. */
static gboolean on_tick(GtkWidget* area, GdkFrameClock* clock, gpointer unused) {
    (void)clock, (void)unused;
    if (frame < frame_count) gtk_gl_area_queue_render(GTK_GL_AREA(area));
    return G_SOURCE_CONTINUE;
}

static void on_realize(GtkGLArea* area, gpointer unused) {
    (void)unused;
    gtk_gl_area_make_current(area);
    if (gtk_gl_area_get_error(area) != NULL) {
        fprintf(stderr, "no OpenGL context: %s\n", gtk_gl_area_get_error(area)->message);
        status = 1;
        return;
    }
    printf("kestrix GTK 4 example: %s\n", (const char*)glGetString(GL_VERSION));
    fflush(stdout);
}

static void on_destroy(GtkWidget* widget, gpointer unused) {
    (void)widget, (void)unused;
    closed = 1;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--hold") == 0) hold = 1;
        else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frame_count = atoi(argv[++i]);
        else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) png_path = argv[++i];
        else {
            fprintf(stderr, "usage: %s [--frames N] [--png FILE] [--hold]\n", argv[0]);
            return 2;
        }
    }
    if (!gtk_init_check()) {
        fprintf(stderr, "GTK cannot open a display\n");
        return 1;
    }
    KX_Open(PORT);
    KX_SetEnable(PORT, KX_DATATYPE_INTL, 1);
    KX_SetShapeLineType(PORT, KX_DATATYPE_INTL, 0); /* whole boxes, not corner marks */
    pthread_t feeder;
    pthread_create(&feeder, NULL, analyser, NULL);

    window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "kestrix GTK 4 example");
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* area = gtk_gl_area_new();
    gtk_widget_set_size_request(area, WIDTH, HEIGHT);
    gtk_gl_area_set_auto_render(GTK_GL_AREA(area), FALSE); /* renders come as frames are due */
    g_signal_connect(area, "realize", G_CALLBACK(on_realize), NULL);
    g_signal_connect(area, "render", G_CALLBACK(on_render), NULL);
    gtk_widget_add_tick_callback(area, on_tick, NULL, NULL);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), NULL);
    gtk_window_set_child(GTK_WINDOW(window), area);
    gtk_window_present(GTK_WINDOW(window));
    while (!closed) g_main_context_iteration(NULL, TRUE);

    atomic_store(&frames_drawn, frame_count); /* lets the analyser finish */
    pthread_join(feeder, NULL);
    KX_Close(PORT);
    return status;
}

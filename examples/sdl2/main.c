/* kestrix in an SDL2 window: the overlay over each frame, in a compatibility or a core context.
 *
 *   example_sdl2 [--core] [--frames N] [--png FILE] [--hold]
 *
 * --core asks for a 3.2 core profile (the library then draws with shaders and needs no projection);
 * without it the context is a compatibility one and the host sets the projection. --png writes the
 * last frame as read back from the window's back buffer; --hold keeps the window open afterwards
 * until it is closed. */
#include <kestrix.h>

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <pthread.h>
#include <stb_image_write.h>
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

/* glReadPixels is the read-back an SDL host has: the back buffer before the swap. */
static int write_png(const char* path, int width, int height) {
    unsigned char* rgb = malloc((size_t)width * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    stbi_flip_vertically_on_write(1); /* OpenGL's rows run bottom up */
    const int ok = stbi_write_png(path, width, height, 3, rgb, width * 3);
    free(rgb);
    return ok;
}

int main(int argc, char** argv) {
    int core = 0, hold = 0;
    const char* png = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--core") == 0) core = 1;
        else if (strcmp(argv[i], "--hold") == 0) hold = 1;
        else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frame_count = atoi(argv[++i]);
        else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) png = argv[++i];
        else {
            fprintf(stderr, "usage: %s [--core] [--frames N] [--png FILE] [--hold]\n", argv[0]);
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        core ? SDL_GL_CONTEXT_PROFILE_CORE : SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, core ? 3 : 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, core ? 2 : 1);
    SDL_Window* window = SDL_CreateWindow("kestrix SDL2 example", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : NULL;
    if (context == NULL) {
        fprintf(stderr, "no OpenGL window: %s\n", SDL_GetError());
        return 1;
    }
    printf("kestrix SDL2 example: %s\n", (const char*)glGetString(GL_VERSION));

    /* On X11 the library measures the window itself; elsewhere it covers the viewport. */
    void* display = NULL;
    unsigned long xwindow = 0;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
        display = wm.info.x11.display;
        xwindow = wm.info.x11.window;
    }

    KX_Open(PORT);
    KX_SetEnable(PORT, KX_DATATYPE_INTL, 1);
    KX_SetShapeLineType(PORT, KX_DATATYPE_INTL, 0); /* whole boxes, not corner marks */
    pthread_t feeder;
    pthread_create(&feeder, NULL, analyser, NULL);

    int running = 1, status = 0;
    for (int frame = 0; running && frame < frame_count; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = 0;
        int width, height;
        SDL_GL_GetDrawableSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.15f, 0.15f, 0.15f, 1); /* the video would be drawn here */
        glClear(GL_COLOR_BUFFER_BIT);
        if (!core) {
            /* Fixed function draws in the host's projection: one unit per pixel, origin bottom left. */
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, width, 0, height, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
        wait_for_report(frame);
        KX_Draw_PTS(PORT, display, xwindow, pts_of(frame), (uint32_t)frame);
        atomic_store(&frames_drawn, frame + 1);
        const int last = frame == frame_count - 1;
        if (png && last && !write_png(png, width, height)) status = 1, running = 0;
        SDL_GL_SwapWindow(window);
        if (png && last && status == 0) printf("wrote %s\n", png), fflush(stdout);
    }

    /* Polled, not SDL_WaitEvent: a waiting SDL wakes itself through a second X connection, and
     * that message can reach the window after it is destroyed (an X error at SDL_Quit). */
    while (hold && running) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = 0;
        SDL_Delay(10);
    }

    atomic_store(&frames_drawn, frame_count); /* lets the analyser finish */
    pthread_join(feeder, NULL);
    KX_Close(PORT);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

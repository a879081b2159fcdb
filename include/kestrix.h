/*
 * kestrix: video-analytics overlays for a video player's OpenGL window.
 *
 * A host opens one port per video window, feeds it the analysis metadata that arrives with the
 * stream (intelligent objects and motion grids) and, from its render loop, asks the port to draw
 * what belongs to the frame on screen into the OpenGL context that is current on the calling thread.
 *
 * Status values
 *   -1  the port is not open (a host reading the result as uint32 sees 4294967295)
 *    0  done
 *    1  success of KX_Open and KX_Reset only
 *   -2  KX_Ioctl: a record that is missing or too short
 *   -3  KX_Ioctl: a command of the library's range that this library does not know
 *   -4  KX_Ioctl: a record beyond a bound the header states (KX_ERROR_BOUNDS)
 *   KX_Open returns 0 when it refuses: a port above 512, a port already open, or a unit that
 *   cannot be created.
 *
 * Threading
 *   The library starts no threads, but for a session recording's writer while one runs (see
 *   "Session recording" below). Every function may be called from any thread, also at the same
 *   time on the same port: input of one data type on one port excludes only the copying out of
 *   what a draw shows of that type, never the drawing itself, and KX_Close never destroys a port
 *   under a running call (the last running call does), nor makes a call on another port wait
 *   while a port's memory is freed. Draw calls of one port must come from one thread at a time,
 *   the one whose OpenGL context is current.
 *
 * Context and handle lifecycle
 *   KX_Startup is optional; ports still open are released when the library is unloaded.
 *   Glyph bitmaps are rasterised once and shared by every port and context. Glyph textures and
 *   the shader objects are kept per OpenGL context, for any number of contexts; they are made,
 *   used and deleted only while that context (or, for textures and programs, one of its share
 *   group) is current. A context drawn again reuses what it has. A context made where a destroyed
 *   one was (the same address; under GLX the same id; under EGL the same share group) is told
 *   apart by a vertex array of the library's own and gets objects of its own. The textures and
 *   programs a destroyed context left in a share group that lives on are deleted at the next draw
 *   of a context of that group, whichever contexts draw in between. Input buffers are
 *   copied: the host may reuse or free them as soon as KX_InputCommonData returns.
 *   KX_Cleanup, and unloading the library, delete the textures, programs, vertex arrays and
 *   buffers the library made in the context current on the calling thread at that moment. Those
 *   it made in other contexts cannot be deleted from there: a host that unloads the library while
 *   other contexts it drew into live keeps, in each of them, the glyph-page textures it held (at
 *   most the glyph bound below), in OpenGL 3 and later one vertex array, one buffer of 61 bytes
 *   and one fence that tell the context apart, and in core profiles and OpenGL ES one program,
 *   one more vertex array and one more buffer, until the host destroys that context. Loading the
 *   library again does not reuse them.
 *
 * Memory bounds
 *   Whatever the input, a port holds at most:
 *   - 4096 objects, each a history of its last 20 entries (envelope and payload, at most 688 bytes
 *     each): about 54 MiB; within one input call up to 5120 objects (68 MiB) before the excess
 *     goes. Beyond 4096 the objects whose newest entry is oldest go first, with a log line.
 *   - 100 goods batches of at most 1024 records (688 bytes each, as in a history; a batch may
 *     hold faces behind its goods): about 67 MiB.
 *   - 10 motion grids of at most 8192 x 8192 cells of one byte: 640 MiB; a grid as fine as the
 *     analysis space is the only way to reach it. A draw reads the grid it picked in place, with
 *     no copy; should input drop that grid while the draw runs, it is freed when the draw ends
 *     (at most one grid more, for that long).
 *   The texts a port has laid out are kept for its next frames: at most 4096 of them and 4 MiB
 *   of their glyph quads, the least recently drawn going first; where each of a frame's first
 *   4096 look-ups found its text, for the next frame's, 32 KiB.
 *   With KX_LABEL_APART, the placed label columns of a frame take about 640 bytes each, kept
 *   for the next frames: at most 2.5 MiB for 4096 objects (up to twice that with spare room).
 *   A frame outlines at most 262144 (512 x 512) moving cells of its grid, the first in row order,
 *   with a log line when more are moving: its recorded lines stay within about 42 MiB (84 MiB
 *   with corner marks, line type 1), kept for the port's next frames until one uses less than
 *   an eighth of them. The GLSL backends stream a frame through at most 2 MiB of vertices and
 *   a 1.5 MiB buffer of the context, in as many draws as it needs.
 *   For the whole process, text takes at most about 91 MiB with the default font: glyph bitmaps
 *   32 MiB, fonts (at most 32, one a pixel size) 4 MiB, their glyph objects and character tables
 *   28 MiB (about 60000 glyphs of CJK text; one text's 500 characters may come on top until the
 *   next), a record of where the bitmaps are, which fonts share, of at most 65536 glyphs, about
 *   7 MiB, and the library's copy of the font file, 20 MiB for the default (AR PL UMing); a
 *   host's file takes its own size instead (at most 256 MiB), and the file used before stays
 *   until the frames drawing with its fonts end. No font keeps a glyph's bitmap: a glyph being
 *   rasterised takes at most 4 MiB more for that moment (8 MiB with its outline) on the thread
 *   drawing it, and one too large for a glyph page (2044 pixels either way, at any pixel size) is
 *   not drawn and none larger than a page is rasterised.
 *   Threads that lay text out at the same moment each use fonts of their own: up to three more
 *   sets of at most 16 fonts and 4 MiB of glyph objects each, about 18 MiB more. Beyond a
 *   bound the least recently used glyphs go first, bitmaps page by page; a frame's own glyph
 *   bitmaps never go while it is drawn, so text whose frames need more than 32 MiB at once
 *   keeps what those frames use until new glyphs need room, and a steady scene makes no glyph
 *   after its first frame. Each OpenGL context's glyph textures mirror no more than the bitmaps.
 *   Per OpenGL context the library keeps no copy of glyph pages: a page is copied out of the
 *   shared bitmaps only while it is being uploaded (at most 2048 x 2048 bytes, 4 MiB, at a time
 *   per drawing thread). Its record of the context's objects takes about 1 KiB plus 64 bytes per
 *   glyph page it has a texture of. Records are kept for at most 256 contexts (the least recently
 *   drawn one goes first; worst case about 8 MiB: 256 records of 512 pages each, the 32 MiB of
 *   glyphs in 256 x 256 pages, in every context). An EGL context's record goes at the next
 *   draw in another context once the EGL context is destroyed, a record of a context destroyed
 *   under GLX when another context takes its address or the 256 are exceeded. A record that
 *   goes while objects of it live on in a share group leaves their names for a context of that
 *   group: at most 64 such, about 100 bytes plus 4 per texture each (at most 136 KiB).
 *   Beyond 256 contexts drawn in turn, the record of the least recently drawn one shrinks to the
 *   names of its objects (at most 1024 of them, about 100 bytes plus 4 per texture each, at most
 *   2.2 MiB); when that context draws again, those objects are deleted before it is set up
 *   again, so each live context holds one set of the library's objects. Only a host drawing into
 *   more than 1280 live contexts in turn has the oldest names forgotten (said once in a warning
 *   line): such a context, drawn again, keeps its old objects unused until the host destroys it.
 *   The boxes of a port's last draw, for KX_IOCTL_HIT_TEST: at most 5120, 160 KiB.
 *   With tracks (KX_IOCTL_SET_TRACKS) or counting lines on, a draw copies each selected object's
 *   path, at most 20 points of 20 bytes, into storage kept for the next frames: 1.6 MiB for 4096
 *   objects.
 *   While a session is recorded (KESTRIX_RECORD, KX_IOCTL_START_RECORDING), the calls not yet
 *   written take at most 64 MiB for the process; a writer that falls further behind ends the
 *   recording.
 *   The frames reported of faces, vehicles and bodies (KX_TRACK_COMPLETE_REPORTS): at most 256
 *   a class, about 40 KiB.
 *
 * OpenGL state
 *   A draw records the frame's lines and glyphs first and makes every OpenGL call at its end, in a
 *   few batches.
 *
 *   With a video rectangle (KX_IOCTL_SET_VIDEO_RECT) the overlay is drawn into that part of
 *   the area, sized as for a window of the rectangle's size; KX_VIDEO_CLIP sets a scissor box
 *   for the frame and puts the host's box and scissor test back.
 *
 *   Drawing goes into the context current on the calling thread (GLX or EGL), through the backend
 *   that context takes, chosen at its first draw from what it is: fixed-function OpenGL for
 *   compatibility profiles and OpenGL before 3.1; GLSL 1.50 for desktop core profiles 3.2 and
 *   later; GLSL ES 3.00 for OpenGL ES 3. Other contexts (OpenGL ES 2, 3.1 without compatibility,
 *   forward-compatible 3.0) get nothing drawn. With no context current nothing is drawn, no GL
 *   call is made and the draw returns 0.
 *
 *   The drawing area is the window, measured through the display, when both are given; a window
 *   that cannot be measured gets nothing drawn, and its X error never reaches the host's Xlib
 *   error handler. Without a display or a window, or while the host has a framebuffer object
 *   bound for drawing, the area is the current viewport's width and height, and the overlay goes
 *   into that framebuffer.
 *
 *   Fixed-function: the host sets the projection, one unit per pixel of the area with the origin
 *   at the bottom left (for instance glOrtho(0, width, 0, height, -1, 1) with an identity
 *   modelview), and the viewport; or asks the library to with KX_VIDEO_OWN_PROJECTION, which
 *   puts the projection and modelview matrices, the matrix mode and the viewport back. Left
 *   changed after KX_Draw_PTS: the current colour, the line width, and GL_TEXTURE_RECTANGLE,
 *   which is disabled while drawing and enabled afterwards whatever its state was before.
 *   GLSL 1.50 and GLSL ES 3.00: the host sets nothing; the library maps the area itself (for a
 *   window it sets the viewport to the window for the frame). Nothing is left changed.
 *
 *   Whatever else the host has bound or set does not change what is drawn. Each backend reads
 *   every item below that its frame changes, sets it, and puts it back as it was; no attribute
 *   stack is used, so a host's full stack is left as it is.
 *   - Both: the bound program (one the host deleted while it was in use is gone once the frame
 *     unbinds it, and is not bound again), the vertex array and array buffer bindings, the
 *     active texture unit, the 2D texture and the sampler of unit 0, blending (enable, the
 *     source and destination functions of colour and of alpha, both equations), the colour
 *     mask, the polygon mode, sRGB conversion, the scissor, depth and stencil tests and face
 *     culling (enables), and, while glyph pages upload, the pixel unpack settings and buffer.
 *   - Fixed-function, as well: the client active texture unit; on vertex array 0, the vertex,
 *     colour and unit 0 texture coordinate arrays (enable, size, type, stride, buffer, pointer)
 *     and every generic attribute array the host enabled, which is off for the frame (generic
 *     array 0 would replace the vertex array); the texture environment mode of unit 0; and the
 *     enables of unit 0's 1D, 2D, 3D, cube-map and rectangle targets and texture coordinate
 *     generation, alpha test, lighting, fog, colour logic op, line and polygon stipple and
 *     smoothing, and clip planes 0 to 5.
 *   - GLSL 1.50 and GLSL ES 3.00, as well: the viewport, rasterizer discard, alpha to coverage
 *     and clip distances 0 to 5.
 *   Nothing else is touched: the host's vertex arrays (their element buffers with them), other
 *   texture units, the rectangle texture binding, the framebuffer bindings, and the functions
 *   and boxes of the tests stay as they are. Fixed-function lines are drawn untextured and
 *   unblended whatever the host enabled. Glyphs and plates blend colour with GL_SRC_ALPHA,
 *   GL_ONE_MINUS_SRC_ALPHA and alpha "over" (GL_ONE, GL_ONE_MINUS_SRC_ALPHA): an opaque
 *   framebuffer stays opaque, for toolkits that composite the window with its alpha.
 *
 * Log option bits (KX_SetLogOption, low 8 bits)
 *   1 master switch, 2 standard output ("[KXLIB] " lines), 4 append to "./kestrix.log",
 *   8 warnings only. So 3 is console only, 5 file only, 7 both; 0, 2, 4 and 6 are silent.
 *   With 8 (for instance 11 or 13), the trace of every operation is left out and each port also
 *   says when it draws less than the host asked for or drops data: an input buffer rejected
 *   (its length and type), objects cut at the port's limit, no current context, a window that is
 *   gone, a context no backend draws into, a fixed-function frame whose projection and modelview
 *   are both identity (the host set no projection), a font that gives no face, goods batches not
 *   drawn because the port holds object histories, a frame for which every object is too old.
 *   Each kind of warning is written at most once a second per port; the last two once until
 *   they change. The backend a context gets is named too. A sink set with KX_IOCTL_SET_LOG_SINK
 *   receives every line written, whatever outputs bits 2 and 4 choose.
 *
 * Language
 *   The face temperature label reads the port's language identifier, 0x0409 (English, United
 *   States) for every port: "36.5°C". 0x0804 would give the Chinese form "36.5℃".
 *
 * Options (KX_Ioctl)
 *   Commands 0x4B580000 to 0x4B58FFFF are the library's own (KX_IOCTL_*); any other command is
 *   ignored and returns 0, as before. Each command takes one record that starts with its own
 *   size in bytes, so that a record can grow: a host sets `size` to sizeof the record it was
 *   built with and passes a `length` of at least that. A library that knows a shorter record
 *   uses its known part (SET) or writes only its known part and sets `size` to the bytes it
 *   wrote (GET); a longer record of a newer library is never written beyond the host's `size`.
 *   Returns: 0 applied or read; -2 when `data` is null, `length` is below 4 or below `size`, or
 *   `size` is below the record's first version (the *_SIZE_V1 values); -3 for a command of the
 *   range this library does not know; -1 for a port that is not open, as for every call.
 *   A SET applies from the port's next draw on; GET and SET may come from any thread.
 */
#ifndef KESTRIX_H
#define KESTRIX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KX_API __attribute__((visibility("default")))
#else
#define KX_API
#endif

/* Data-type codes of KX_InputCommonData and the setters. */
#define KX_DATATYPE_INTL 99
#define KX_DATATYPE_MOTION 101

/* Object class codes (RV_KX_INTL_OBJECT.byClassID). */
#define INTL_CLASS_FACE 48
#define INTL_CLASS_TRAFFIC 64
#define INTL_CLASS_BODY 80
#define INTL_CLASS_GOODS 81

/* Analysis coordinates span 0..8192 on both axes, origin top left, y downward. */
#define KX_ANALYSIS_SPACE 8192

typedef struct __KX_COLOR {
    float r; /* 0.0 .. 1.0 */
    float g;
    float b;
} __KX_COLOR;

/* One detected object of a type-99 buffer; a buffer is N of these back to back (N x 32 bytes). */
typedef struct RV_KX_INTL_OBJECT {
    uint8_t byClassID;  /* INTL_CLASS_* */
    uint8_t byReserved;
    uint8_t byPad0[2];
    int32_t nObjectID;  /* with byClassID forms the object's identity */
    uint32_t nFrameNo;  /* frame number of the analysed frame */
    uint32_t nPTS;      /* 16-bit presentation stamp held in 32 bits, wraps 65535 -> 0 */
    void* pObject;      /* the payload record of the class; read during the input call only */
    int32_t nReserved;
    uint8_t byPad1[4];
} RV_KX_INTL_OBJECT;

/* Payload of INTL_CLASS_FACE. Mask bits count from 1 (least significant). */
typedef struct RV_KX_OBJECT_FACE {
    uint8_t byRes0[8];
    uint32_t nID;
    uint8_t byRes1[3];
    uint8_t byConfidence;
    uint8_t byQuality;
    uint8_t byRes2[3];
    uint32_t dwColor;     /* byte 0 red, byte 1 green, byte 2 blue */
    int16_t nCenterX;
    int16_t nCenterY;
    int16_t nHalfWidth;
    int16_t nHalfHeight;
    uint8_t byShowMask;   /* 1 ID, 2 box, 3 CONF, 4 QLTY, 5 pose, 6 FUZZY, 7 SIZE, 8 score */
    uint8_t byRes3[3];
    float fPitch;
    float fRoll;
    float fYaw;
    float fFuzzy;
    int16_t nSize;
    uint8_t byRes4[2];
    float fScore;
    uint8_t byShowMaskEx; /* 1 name band, 2 temperature */
    uint8_t byRes5[144];
    char szName[128];     /* UTF-8; ends at its zero byte or at the end of the field */
    uint8_t byRes6[259];
    float fTemperature;   /* degrees Celsius */
    uint8_t byRes7[60];
} RV_KX_OBJECT_FACE;

/* Payload of INTL_CLASS_TRAFFIC. */
typedef struct RV_KX_OBJECT_TRAFFIC {
    uint8_t byRes0[8];
    uint32_t nID;
    uint8_t byRes1[8];
    uint32_t dwColor;
    int16_t nCenterX;
    int16_t nCenterY;
    int16_t nHalfWidth;
    int16_t nHalfHeight;
    uint8_t byShowMask;   /* 1 ID, 2 box, 3 type */
    uint8_t byType;
    uint8_t byRes2[66];
} RV_KX_OBJECT_TRAFFIC;

/* Payload of INTL_CLASS_BODY. */
typedef struct RV_KX_OBJECT_BODY {
    uint8_t byRes0[8];
    uint32_t nID;
    uint8_t byRes1[8];
    uint32_t dwColor;
    int16_t nCenterX;
    int16_t nCenterY;
    int16_t nHalfWidth;
    int16_t nHalfHeight;
    float fScore;
    uint8_t byRes2[512];
    uint8_t byShowMask;   /* 1 ID, 2 box, 3 score */
    uint8_t byRes3[67];
} RV_KX_OBJECT_BODY;

/* Payload of INTL_CLASS_GOODS. */
typedef struct RV_KX_OBJECT_GOODS {
    uint8_t byRes0[8];
    int32_t nID;
    uint8_t byRes1[8];
    uint32_t dwColor;
    int16_t nCenterX;
    int16_t nCenterY;
    int16_t nHalfWidth;
    int16_t nHalfHeight;
    uint8_t byRes2[16];
    char szName[256];     /* UTF-8; ends at its zero byte or at the end of the field */
    uint8_t byRes3[256];
    uint8_t byShowMask;   /* 1 ID, 2 box, 4 name band */
    uint8_t byRes4[67];
} RV_KX_OBJECT_GOODS;

/* One motion grid of a type-101 buffer; a buffer is N of these back to back (N x 24 bytes). */
typedef struct RV_KX_MOTION_FULL {
    uint32_t nFrameNo;
    uint32_t nPTS;
    int32_t nRows;
    int32_t nCols;
    uint8_t* pCells; /* nRows x nCols bytes, row 0 at the top; exactly 1 marks motion */
} RV_KX_MOTION_FULL;

/* Options of a port through KX_Ioctl (see "Options" above). */
#define KX_IOCTL_SET_LABEL_STYLE 0x4B580001
#define KX_IOCTL_GET_LABEL_STYLE 0x4B580002
#define KX_IOCTL_GET_FRAME_STATS 0x4B580003

/* KX_LABEL_STYLE.flags, for the label columns beside the boxes (name bands keep their look unless
 * KX_LABEL_NAME_BANDS); other bits are ignored and read back as 0. */
#define KX_LABEL_PLATE 0x1u       /* a black plate at plateAlpha behind every label row's text */
#define KX_LABEL_OUTLINE 0x2u     /* text with a dark outline, 1 pixel wide up to 16-pixel text,
                                     a sixteenth of the text's size above */
#define KX_LABEL_KEEP_INSIDE 0x4u /* a label column crossing the right or top edge goes to the
                                     other side of its box (to its left, up from its lower edge),
                                     or is shifted inside when neither side fits; one crossing the
                                     left or lower edge is shifted inside */
#define KX_LABEL_APART 0x8u       /* label columns of different objects that would overlap are
                                     moved apart vertically; the object drawn first keeps its place
                                     (KEEP_INSIDE wins where both cannot be had) */
#define KX_LABEL_ROWS_FOLLOW_TEXT 0x10u /* a column's rows stand at least 1.2 x its text's pixel
                                           size apart, for text scaled up or given a floor;
                                           without it the rows keep their established pitch */
#define KX_LABEL_NAME_BANDS 0x20u /* plate, outline, KEEP_INSIDE and APART apply to the name band
                                     along the top of a box too */
#define KX_LABEL_CONTRAST 0x40u   /* plate and outline black behind light text and white behind
                                     dark text, by the text colour's luminance (Rec. 709 weights,
                                     dark below one half), so that dark labels stay readable */

/* How a port draws its label texts; a new port has flags 0, plateAlpha 160, textScale 100 and
 * minTextPixels 0. A version-1 record (12 bytes) sets flags and plateAlpha and leaves the text
 * size as it is. The text size applies to all text, name bands included: a text's pixel size is
 * the drawing area's width (or the video rectangle's) x its size / 1024, times textScale / 100,
 * and at least minTextPixels. */
typedef struct KX_LABEL_STYLE {
    uint32_t size;          /* bytes of the record, sizeof(KX_LABEL_STYLE) */
    uint32_t flags;         /* KX_LABEL_* */
    uint8_t plateAlpha;     /* opacity of the plate, 0 transparent .. 255 opaque */
    uint8_t reserved[3];    /* 0 */
    /* version 2 */
    uint16_t textScale;     /* percent; 0 means 100; clamped to 25 .. 400 */
    uint16_t minTextPixels; /* the smallest pixel size of any text; 0 none */
} KX_LABEL_STYLE;
#define KX_LABEL_STYLE_SIZE_V1 12
#define KX_LABEL_STYLE_SIZE_V2 16

/* What the port's last KX_Draw_PTS did; all 0 before its first. Counters of a data type that is
 * not enabled stay 0. */
typedef struct KX_FRAME_STATS {
    uint32_t size;             /* bytes of the record, sizeof(KX_FRAME_STATS) */
    uint32_t objectsHeld;      /* objects with a history in the store (goods batches not counted) */
    uint32_t objectsDrawn;     /* of those, drawn: an entry matched the frame, its class is shown */
    uint32_t objectsTooOld;    /* held, but no entry near enough to the frame (with
                                  KX_TRACK_COMPLETE_REPORTS: none in the report in force) */
    uint32_t goodsDrawn;       /* records drawn from the goods batch matched to the frame */
    uint32_t motionCellsDrawn; /* moving cells outlined */
    uint32_t lines;            /* line segments sent to OpenGL */
    uint32_t glyphs;           /* glyph quads sent to OpenGL, outlines drawn apart included (a
                                  glyph and its outline are one quad where the context allows) */
    uint32_t fontsBuilt;       /* fonts made during the draw (fonts are shared by all ports) */
    uint32_t glyphsRasterised; /* glyph bitmaps made during the draw, outlines included */
    uint64_t drawNanoseconds;  /* wall time of the draw call */
} KX_FRAME_STATS;
#define KX_FRAME_STATS_SIZE_V1 48

/* Every log line the library writes also goes to `write`, with its level (0 trace, 1 info,
 * 2 warning) and without its line feed: for a host that keeps a log of its own. Process-wide,
 * though given on an open port; a null `write` removes the sink. It is called on the thread that
 * logs, while the library's log lock is held: a sink must return quickly and must not call the
 * library. The option bits still decide which lines are written (bit 1 at least). */
#define KX_IOCTL_SET_LOG_SINK 0x4B580006
typedef struct KX_LOG_SINK {
    uint32_t size; /* bytes of the record, sizeof(KX_LOG_SINK) */
    uint32_t reserved;
    void (*write)(void* user, int level, const char* line);
    void* user; /* handed to write as it is */
} KX_LOG_SINK;
#define KX_LOG_SINK_SIZE_V1 24
#define KX_LOG_TRACE 0
#define KX_LOG_INFO 1
#define KX_LOG_WARNING 2

/* Where the video is shown in the drawing area, in the area's pixels with the origin at its top
 * left (as X11, GTK, Qt and mpv's osd-dimensions give it). The analysis space then maps onto the
 * rectangle, and every size that follows the window without it (text size, label geometry, the
 * name band, motion cells) follows the rectangle instead: a rectangle W x H at an offset draws
 * exactly what a W x H window draws, moved by the offset. A width or height of 0 means the whole
 * area (a new port's rectangle); a negative one is -2. A rectangle partly or wholly outside the
 * area is valid (zoom, pan). Label columns may run into the area beside the video unless
 * KX_VIDEO_CLIP; KX_LABEL_KEEP_INSIDE keeps them inside the area, or inside the rectangle with
 * KX_VIDEO_CLIP. GET reads back what SET stored, unknown flag bits as 0. */
#define KX_IOCTL_SET_VIDEO_RECT 0x4B580007
#define KX_IOCTL_GET_VIDEO_RECT 0x4B580008
#define KX_VIDEO_CLIP 0x1u           /* nothing is drawn outside the rectangle: a scissor box for
                                        the frame; the host's scissor box and test are put back */
#define KX_VIDEO_OWN_PROJECTION 0x2u /* compatibility contexts: the library sets a projection of
                                        one unit per pixel of the area (and, for a window, the
                                        viewport to it) for the frame and puts the host's matrices,
                                        matrix mode and viewport back, so a host that sets none
                                        still sees the overlay; the other backends map the area
                                        themselves anyway */

typedef struct KX_VIDEO_RECT {
    uint32_t size;  /* bytes of the record, sizeof(KX_VIDEO_RECT) */
    uint32_t flags; /* KX_VIDEO_* */
    int32_t x;      /* left edge, from the area's left */
    int32_t y;      /* top edge, from the area's top */
    int32_t width;  /* 0: the whole area */
    int32_t height; /* 0: the whole area */
} KX_VIDEO_RECT;
#define KX_VIDEO_RECT_SIZE_V1 24

/* Which object is under a point, for a host that lets its user click on one. In: x and y, a
 * point in the drawing area's pixels with the origin at its top left (video rectangle or not).
 * Out: found 1 and the object whose box, as the port's last KX_Draw_PTS placed it, holds the
 * point (edges included): of several, the one drawn last, which lies on top; or found 0 and the
 * rest 0. The box is the object's whether its outline is shown or not; objects of classes not
 * drawn do not count. The port keeps the boxes of its last draw only, at most 5120 of them
 * (160 KiB, made at its first draw); the draw path takes no lock for them. Any thread. */
#define KX_IOCTL_HIT_TEST 0x4B58000A
typedef struct KX_HIT_TEST {
    uint32_t size;     /* bytes of the record, sizeof(KX_HIT_TEST) */
    int32_t x, y;      /* in */
    uint32_t found;    /* out: 1 or 0 */
    uint32_t classId;  /* out: INTL_CLASS_* */
    int32_t objectId;  /* out: nObjectID */
    int32_t left, top, right, bottom; /* out: the box in the area's pixels, edges included */
} KX_HIT_TEST;
#define KX_HIT_TEST_SIZE_V1 40

/* The TrueType or OpenType file all text is drawn with, for every port of the process (given on
 * any open port), from the next draw on; a null path goes back to the default file. The file is
 * read whole, once, into the library's own copy, which every face is made from: a file rewritten,
 * cut short or removed afterwards changes no text. The call never waits on the file (a FIFO or a
 * device is refused at once) and reads it holding no lock a draw waits for. -2, with nothing
 * changed, when it is no face the library can use: missing, unreadable, not a regular file,
 * empty or over 256 MiB, not a font, no Unicode map; the default file named by its path is a
 * file like any other. Fonts made from the file used before are released as the frames drawing
 * with them end, never under one; a frame being drawn on another thread at that moment may draw
 * its remaining texts with the new file. The default file is read at the first text drawn with
 * it; when it cannot be, the library draws with a face of Chinese coverage that fontconfig finds
 * and names it once in a warning line; with none, it draws no text and says so once. */
#define KX_IOCTL_SET_FONT 0x4B580009
typedef struct KX_FONT {
    uint32_t size;     /* bytes of the record, sizeof(KX_FONT) */
    uint32_t reserved; /* 0 */
    const char* path;  /* a file path, or null for the default */
} KX_FONT;
#define KX_FONT_SIZE_V1 16

#if defined(__cplusplus)
#define KX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define KX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#ifdef KX_STATIC_ASSERT
KX_STATIC_ASSERT(sizeof(__KX_COLOR) == 12, "__KX_COLOR is 12 bytes");
KX_STATIC_ASSERT(offsetof(__KX_COLOR, b) == 8, "__KX_COLOR.b");
KX_STATIC_ASSERT(sizeof(RV_KX_INTL_OBJECT) == 32, "RV_KX_INTL_OBJECT is 32 bytes");
KX_STATIC_ASSERT(offsetof(RV_KX_INTL_OBJECT, nObjectID) == 4, "nObjectID");
KX_STATIC_ASSERT(offsetof(RV_KX_INTL_OBJECT, nFrameNo) == 8, "nFrameNo");
KX_STATIC_ASSERT(offsetof(RV_KX_INTL_OBJECT, nPTS) == 12, "nPTS");
KX_STATIC_ASSERT(offsetof(RV_KX_INTL_OBJECT, pObject) == 16, "pObject");
KX_STATIC_ASSERT(offsetof(RV_KX_INTL_OBJECT, nReserved) == 24, "nReserved");
KX_STATIC_ASSERT(sizeof(RV_KX_OBJECT_FACE) == 656, "RV_KX_OBJECT_FACE is 656 bytes");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, nID) == 8, "face nID");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, byConfidence) == 15, "face byConfidence");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, byQuality) == 16, "face byQuality");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, dwColor) == 20, "face dwColor");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, nCenterX) == 24, "face nCenterX");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, nCenterY) == 26, "face nCenterY");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, nHalfWidth) == 28, "face nHalfWidth");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, nHalfHeight) == 30, "face nHalfHeight");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, byShowMask) == 32, "face byShowMask");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, fPitch) == 36, "face fPitch");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, fRoll) == 40, "face fRoll");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, fYaw) == 44, "face fYaw");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, fFuzzy) == 48, "face fFuzzy");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, nSize) == 52, "face nSize");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, fScore) == 56, "face fScore");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, byShowMaskEx) == 60, "face byShowMaskEx");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, szName) == 205, "face szName");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_FACE, fTemperature) == 592, "face fTemperature");
KX_STATIC_ASSERT(sizeof(RV_KX_OBJECT_TRAFFIC) == 100, "RV_KX_OBJECT_TRAFFIC is 100 bytes");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_TRAFFIC, nID) == 8, "traffic nID");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_TRAFFIC, dwColor) == 20, "traffic dwColor");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_TRAFFIC, nCenterX) == 24, "traffic nCenterX");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_TRAFFIC, nHalfHeight) == 30, "traffic nHalfHeight");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_TRAFFIC, byShowMask) == 32, "traffic byShowMask");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_TRAFFIC, byType) == 33, "traffic byType");
KX_STATIC_ASSERT(sizeof(RV_KX_OBJECT_BODY) == 616, "RV_KX_OBJECT_BODY is 616 bytes");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_BODY, nID) == 8, "body nID");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_BODY, dwColor) == 20, "body dwColor");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_BODY, nCenterX) == 24, "body nCenterX");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_BODY, nHalfHeight) == 30, "body nHalfHeight");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_BODY, fScore) == 32, "body fScore");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_BODY, byShowMask) == 548, "body byShowMask");
KX_STATIC_ASSERT(sizeof(RV_KX_OBJECT_GOODS) == 628, "RV_KX_OBJECT_GOODS is 628 bytes");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_GOODS, nID) == 8, "goods nID");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_GOODS, dwColor) == 20, "goods dwColor");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_GOODS, nCenterX) == 24, "goods nCenterX");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_GOODS, nHalfHeight) == 30, "goods nHalfHeight");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_GOODS, szName) == 48, "goods szName");
KX_STATIC_ASSERT(offsetof(RV_KX_OBJECT_GOODS, byShowMask) == 560, "goods byShowMask");
KX_STATIC_ASSERT(sizeof(RV_KX_MOTION_FULL) == 24, "RV_KX_MOTION_FULL is 24 bytes");
KX_STATIC_ASSERT(offsetof(RV_KX_MOTION_FULL, nRows) == 8, "motion nRows");
KX_STATIC_ASSERT(offsetof(RV_KX_MOTION_FULL, nCols) == 12, "motion nCols");
KX_STATIC_ASSERT(offsetof(RV_KX_MOTION_FULL, pCells) == 16, "motion pCells");
KX_STATIC_ASSERT(sizeof(KX_LABEL_STYLE) == KX_LABEL_STYLE_SIZE_V2, "KX_LABEL_STYLE is 16 bytes");
KX_STATIC_ASSERT(offsetof(KX_LABEL_STYLE, textScale) == 12, "label style textScale");
KX_STATIC_ASSERT(offsetof(KX_LABEL_STYLE, minTextPixels) == 14, "label style minTextPixels");
KX_STATIC_ASSERT(sizeof(KX_LOG_SINK) == KX_LOG_SINK_SIZE_V1, "KX_LOG_SINK is 24 bytes");
KX_STATIC_ASSERT(offsetof(KX_LOG_SINK, write) == 8, "log sink write");
KX_STATIC_ASSERT(offsetof(KX_LOG_SINK, user) == 16, "log sink user");
KX_STATIC_ASSERT(offsetof(KX_LABEL_STYLE, flags) == 4, "label style flags");
KX_STATIC_ASSERT(offsetof(KX_LABEL_STYLE, plateAlpha) == 8, "label style plateAlpha");
KX_STATIC_ASSERT(offsetof(KX_LABEL_STYLE, reserved) == 9, "label style reserved");
KX_STATIC_ASSERT(sizeof(KX_FRAME_STATS) == KX_FRAME_STATS_SIZE_V1, "KX_FRAME_STATS is 48 bytes");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, objectsHeld) == 4, "stats objectsHeld");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, objectsDrawn) == 8, "stats objectsDrawn");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, objectsTooOld) == 12, "stats objectsTooOld");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, goodsDrawn) == 16, "stats goodsDrawn");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, motionCellsDrawn) == 20, "stats motionCellsDrawn");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, lines) == 24, "stats lines");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, glyphs) == 28, "stats glyphs");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, fontsBuilt) == 32, "stats fontsBuilt");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, glyphsRasterised) == 36, "stats glyphsRasterised");
KX_STATIC_ASSERT(offsetof(KX_FRAME_STATS, drawNanoseconds) == 40, "stats drawNanoseconds");
KX_STATIC_ASSERT(sizeof(KX_VIDEO_RECT) == KX_VIDEO_RECT_SIZE_V1, "KX_VIDEO_RECT is 24 bytes");
KX_STATIC_ASSERT(offsetof(KX_VIDEO_RECT, flags) == 4, "video rect flags");
KX_STATIC_ASSERT(offsetof(KX_VIDEO_RECT, x) == 8, "video rect x");
KX_STATIC_ASSERT(offsetof(KX_VIDEO_RECT, y) == 12, "video rect y");
KX_STATIC_ASSERT(offsetof(KX_VIDEO_RECT, width) == 16, "video rect width");
KX_STATIC_ASSERT(offsetof(KX_VIDEO_RECT, height) == 20, "video rect height");
KX_STATIC_ASSERT(sizeof(KX_HIT_TEST) == KX_HIT_TEST_SIZE_V1, "KX_HIT_TEST is 40 bytes");
KX_STATIC_ASSERT(offsetof(KX_HIT_TEST, x) == 4, "hit test x");
KX_STATIC_ASSERT(offsetof(KX_HIT_TEST, found) == 12, "hit test found");
KX_STATIC_ASSERT(offsetof(KX_HIT_TEST, classId) == 16, "hit test classId");
KX_STATIC_ASSERT(offsetof(KX_HIT_TEST, objectId) == 20, "hit test objectId");
KX_STATIC_ASSERT(offsetof(KX_HIT_TEST, left) == 24, "hit test left");
KX_STATIC_ASSERT(offsetof(KX_HIT_TEST, bottom) == 36, "hit test bottom");
KX_STATIC_ASSERT(sizeof(KX_FONT) == KX_FONT_SIZE_V1, "KX_FONT is 16 bytes");
KX_STATIC_ASSERT(offsetof(KX_FONT, path) == 8, "font path");
/* The window argument carries an X11 Window (an XID) in a pointer-sized integer. */
KX_STATIC_ASSERT(sizeof(unsigned long) == sizeof(void*), "window ids are pointer-sized");
#endif

/* Creates the port registry; optional. Returns 0. */
KX_API int KX_Startup(void);
/* Deletes what the library made in the context current on the calling thread, if any (see
 * "Context and handle lifecycle"); open ports stay open and are released when the library is
 * unloaded. May be called with no context current. */
KX_API void KX_Cleanup(void);

/* Opens a port (any value up to 512, negative ones included): 1 opened, 0 refused. */
KX_API int KX_Open(int nPort);
/* Closes a port; a call running on it finishes first. Returns 0, also for a port not open. */
KX_API int KX_Close(int nPort);

/* Stores a copy of a metadata buffer: KX_DATATYPE_INTL buffers hold RV_KX_INTL_OBJECT records,
 * KX_DATATYPE_MOTION buffers RV_KX_MOTION_FULL records. Malformed buffers are dropped. -1 / 0. */
KX_API int KX_InputCommonData(int nPort, int nDataType, const void* pBuffer, int nLength,
                              int nFrameNo);

/* Draws the overlays of the frame on screen into the current OpenGL context, over the window
 * (measured through the display) or, with a null display or window or a framebuffer object bound,
 * over the viewport. Note the order: PTS fourth, frame number fifth. -1 / 0. */
KX_API int KX_Draw_PTS(int nPort, void* pDisplay, unsigned long hWindow, uint32_t nPTS,
                       uint32_t nFrameNo);
/* Sets the drawer up for the window and closes it again; draws nothing. -1 / 0. */
KX_API int KX_Draw(int nPort, void* pDisplay, unsigned long hWindow, int nUnused);

/* A data type is drawn only while its enable value is exactly 1 (both start at 0). Sets all four
 * object classes on. -1 / 0. */
KX_API int KX_SetEnable(int nPort, int nDataType, int nEnable);
/* Enables the data type and, for KX_DATATYPE_INTL, sets one class's flag to the low 8 bits of
 * nValue (only 1 draws). -1 for an unknown class of type 99, which stays enabled. */
KX_API int KX_SetEnableEx(int nPort, int nDataType, int nClassID, int nValue);
/* Line type: objects 0 full box, 1 corner marks (default), other no box; motion 1 corner marks,
 * other full outlines (default 0). */
KX_API int KX_SetShapeLineType(int nPort, int nDataType, int nLineType);
/* Line width (objects default 3, motion 2): offsets the labels and the name band. */
KX_API int KX_SetShapeLineWidth(int nPort, int nDataType, int nLineWidth);
/* Port check only: ageing uses fixed limits. -1 / 0. */
KX_API int KX_SetLifeCount(int nPort, int nDataType, int nLifeCount);
/* Port check only: the renderers choose their own pens. -1 / 0. */
KX_API int KX_SetPen(int nPort, int nDataType, int nPenStyle, int nPenWidth, __KX_COLOR stColor);

/* Drops stored metadata of one type (object histories for 99, motion grids for 101). -1 / 1. */
KX_API int KX_Reset(int nPort, int nDataType);
/* Drops the object histories and the motion grids. */
KX_API void KX_Clean(int nPort, int nUnused);

/* Sets the log option bits (low 8 bits count). */
KX_API void KX_SetLogOption(int nOption);

/* Port checks: the library records no error state and refreshes nothing by itself. -1 / 0. */
KX_API int KX_GetLastError(int nPort);
KX_API int KX_Refresh(int nPort, int nUnused);
KX_API void KX_Idle(int nPort);
/* Options of the port: KX_IOCTL_* commands with their records (see "Options" above and the
 * tracking block below); other commands do nothing. -1 / 0 / -2 / -3. */
KX_API int KX_Ioctl(int nPort, int nCommand, void* pData, int nLength);
KX_API int KX_SetTime(int nPort, int nTime, int nUnused);
KX_API void KX_SetShowType(int nPort, int nShowType);
KX_API void KX_SetFrameNum(int nPort, int nFrameNo);

/* Tracking: boxes that move with the video (KX_Ioctl commands)
 *
 * An analyser that reports fewer frames than the player shows leaves each box standing between
 * its reports and jumping at the next. KX_IOCTL_SET_TRACKING sets the port's KX_TRACKING from
 * its next draw on; KX_IOCTL_GET_TRACKING fills in flags and maxGapPts, sets size to the 12
 * bytes it wrote, as every GET does, and leaves any bytes after them as they are. Both return 0
 * when done, -2 for null data, a length smaller than the record's size or a size smaller than 12
 * (the first version), and -1 for a port that is not open. A larger size is accepted and its
 * first 12 bytes are used.
 * Flag bits not defined here are ignored and read back as 0. A port opens with flags 0 and
 * maxGapPts 0.
 *
 * KX_TRACK_INTERPOLATE: when the drawn PTS lies strictly between the stamps of two entries of
 * an object's history that are both candidates (frame window and PTS distance, as without the
 * flag), the nearest one on each side around the 16-bit circle, and their stamps lie at most
 * maxGapPts apart (0 means 250), the object is drawn with its centre and half sizes interpolated
 * linearly at the drawn PTS, rounded to whole units of the 8192 space (halves away from zero),
 * and with the labels, colour and name of the nearer entry (the earlier one on a tie), placed by
 * the interpolated box. Otherwise the entry chosen without the flag is drawn: a PTS equal to an
 * entry's, entries on one side only (there is no extrapolation), a wider gap. Goods batches and
 * motion grids are never interpolated. Stored entries do not change. */
#define KX_IOCTL_SET_TRACKING 0x4B580004
#define KX_IOCTL_GET_TRACKING 0x4B580005
#define KX_TRACK_INTERPOLATE 0x1u
/* KX_TRACK_COMPLETE_REPORTS: each analyser report is complete for its frame and class. Without
 * it a box is drawn from its object's entry nearest to the drawn PTS within 250 ticks, so an
 * object the analyser no longer reports stays up to 250 ticks (250 ms on a millisecond clock:
 * two or three frames of 10 fps video) after its last report; that hold suits an analyser that
 * misses objects now and then, or reports a frame in several pieces at different times.
 * With the flag, objects of faces, vehicles and bodies are drawn from the class's report in
 * force: the newest one whose frame number is at or before the drawn frame number, within the
 * frame window (250 frames) and whose stamp lies within 250 ticks of the drawn PTS. An object
 * is drawn only when it has an entry of that report's frame number, and then from that entry:
 * an object missing from the report is not drawn, nor is one reported only for a later frame.
 * Between two reports (analysis sparser than the video) the earlier one stays in force, and
 * with KX_TRACK_INTERPOLATE a box present in it and in the next report moves between the two
 * (by their stamps, within maxGapPts, as above). With no report in force nothing of the class
 * is drawn. Every entry input makes its frame a report of its class; KX_IOCTL_REPORT_COMPLETE
 * makes one of any classes, also with no objects (everyone walked out of view). Frame numbers
 * must then count the drawn and the analysed frames alike. Goods batches (one batch is one
 * report already) and motion grids are drawn as without the flag. */
#define KX_TRACK_COMPLETE_REPORTS 0x2u

typedef struct KX_TRACKING {
    uint32_t size;      /* bytes of the record as the caller knows it: at least 12 */
    uint32_t flags;     /* KX_TRACK_* */
    uint32_t maxGapPts; /* widest stamp gap to interpolate across; 0 means 250 */
} KX_TRACKING;

/* Says that the analyser's report of a frame is complete for some classes: what was input with
 * that frame number for them is all there is, nothing included. Read with
 * KX_TRACK_COMPLETE_REPORTS; ignored without it, though kept (a port keeps the last 256 reports of
 * each class, aged as object entries are). Send it after the frame's objects, or before: an
 * entry input makes its own report anyway. 0 done, -2 bad record, -1 port not open. */
#define KX_IOCTL_REPORT_COMPLETE 0x4B58000B
#define KX_REPORT_FACE 0x1u
#define KX_REPORT_TRAFFIC 0x2u
#define KX_REPORT_BODY 0x4u
#define KX_REPORT_ALL 0x7u /* faces, vehicles and bodies; other bits are ignored */

typedef struct KX_REPORT {
    uint32_t size;    /* bytes of the record, sizeof(KX_REPORT) */
    uint32_t classes; /* KX_REPORT_* */
    uint32_t frameNo; /* the analysed frame, as its envelopes' nFrameNo */
    uint32_t pts;     /* its 16-bit stamp, as their nPTS */
} KX_REPORT;
#define KX_REPORT_SIZE_V1 16

#ifdef KX_STATIC_ASSERT
KX_STATIC_ASSERT(sizeof(KX_REPORT) == KX_REPORT_SIZE_V1, "KX_REPORT is 16 bytes");
KX_STATIC_ASSERT(offsetof(KX_REPORT, frameNo) == 8, "report frameNo");
KX_STATIC_ASSERT(sizeof(KX_TRACKING) == 12, "KX_TRACKING is 12 bytes");
KX_STATIC_ASSERT(offsetof(KX_TRACKING, flags) == 4, "tracking flags");
KX_STATIC_ASSERT(offsetof(KX_TRACKING, maxGapPts) == 8, "tracking maxGapPts");
#endif

/* Shapes: what the analytics run on, drawn with the objects (KX_Ioctl commands)
 *
 * A port draws a set of shapes the host gives as a whole: polygon zones, polylines (tripwires),
 * arrows, circles, points and free texts. KX_IOCTL_SET_SHAPES replaces the port's whole set in
 * one call (a count of 0 removes it); a frame drawn at the same moment on another thread draws
 * the old set or the new one, never part of each. The library copies everything the record
 * points to (points, labels): the host may free it once the call returns. With no set given a
 * frame is drawn exactly as without this block.
 *
 * Coordinates are in the analysis space (0..8192, as the boxes) or, with KX_SHAPE_NORMALISED,
 * 0..1 of it; shapes follow the window size, the video rectangle and KX_VIDEO_CLIP exactly as
 * boxes do (a circle becomes an ellipse where the window stretches the space unevenly). Shapes
 * are drawn before the objects, so boxes lie on top, or after them with KX_SHAPE_OVER_OBJECTS;
 * motion cells come after both either way. They are drawn whether or not objects are enabled.
 *
 * Bounds: at most 256 shapes, 4096 points over all of them and in `points` (at most 1024 in one
 * shape), labels of at most 255 bytes of UTF-8 (a longer one is cut at a character) and text
 * sizes up to 1024. A larger set, a shape of an unknown kind or anchor, a kind given too few
 * points (zone 3, line and arrow 2, circle, dots and text 1), a first point and count beyond
 * `pointCount`, a non-finite coordinate, a negative radius, two shapes with the same id, or
 * memory that cannot be had return -4 and leave the set in force as it was. A `shapeSize` below
 * KX_SHAPE_SIZE_V1, or null `shapes` or `points` where the counts say there are some, is -2.
 *
 * Counts. A zone with KX_SHAPE_COUNT shows after its label how many of the frame's drawn objects
 * of `countClasses` stand in it: an object stands where the bottom centre of its box is, and it
 * is inside when that point lies inside the polygon or on its edge (the even-odd rule). A line
 * with KX_SHAPE_COUNT counts the objects of `countClasses` that crossed it, each direction apart:
 * walking the line from its first point to its last, an object whose bottom centre goes from the
 * right-hand side to the left-hand side (as seen on screen, y downward) crossed it "in", the
 * other way "out". A crossing is found between two consecutive entries of an object's history
 * (the same path tracks draw, KX_IOCTL_SET_TRACKS) when the segment joining their bottom centres
 * crosses a segment of the line (touching it counts as no crossing); it counts once per object,
 * line and direction, however often the object goes to and fro, until the host resets the
 * counts (KX_IOCTL_RESET_COUNTS) or replaces the set with one that lacks the line's id. A set
 * that keeps an id keeps its counts. The port remembers at most 65536 counted crossings (about
 * 4 MiB); past that it forgets the oldest, whose object may then count again. Objects count only
 * while they are drawn (their class enabled), and only the entries of their history up to the
 * drawn one: when more than 20 entries of one object arrive between two draws, the moves among
 * the oldest are not seen. A set takes at most about 320 KiB (two while a draw holds the one a
 * new set replaced). A zone's label is followed by its count ("Door 3"), a line's by "in N out
 * M"; a label is drawn at the zone's top left or at the shape's first point.
 * KX_IOCTL_GET_SHAPE_COUNTS reads one shape's counts.
 *
 * Flashes. A counting shape is drawn in its flashColor for 500 ticks of the drawn PTS (on the
 * 16-bit circle) after the frame at which its count changed, and so is any shape the host names
 * in a KX_IOCTL_SHAPE_EVENT (an analytics rule that fired), from the event's PTS on (an event
 * ahead of the drawn PTS by less than half the circle waits for it).
 *
 * Free texts (KX_SHAPE_TEXT) stand at their point, or at a corner of the video rectangle
 * (anchor), and take the port's label style (plate, outline, contrast) and text size rule.
 * With KX_SHAPE_CLOCK the label is a strftime format, filled with the frame's time: the one
 * given by KX_IOCTL_SET_FRAME_TIME, or the system's real time when none is given; local time,
 * UTC with KX_SHAPE_UTC. The text is laid out again only when the formatted text changes.
 */
#define KX_IOCTL_SET_SHAPES 0x4B58000C
#define KX_IOCTL_SHAPE_EVENT 0x4B58000D
#define KX_IOCTL_RESET_COUNTS 0x4B58000E
#define KX_IOCTL_GET_SHAPE_COUNTS 0x4B58000F
#define KX_IOCTL_SET_FRAME_TIME 0x4B580012

/* KX_ERROR_BOUNDS: a record that is well formed but beyond a bound of the library. */
#define KX_ERROR_BOUNDS (-4)

/* KX_SHAPE.kind */
#define KX_SHAPE_ZONE 1   /* a closed polygon of pointCount points */
#define KX_SHAPE_LINE 2   /* a polyline of pointCount points: a tripwire */
#define KX_SHAPE_ARROW 3  /* from its first point to its second, head at the second */
#define KX_SHAPE_CIRCLE 4 /* centred at its point, radius in the space's units */
#define KX_SHAPE_DOTS 5   /* each point a square dot of twice the line width */
#define KX_SHAPE_TEXT 6   /* the label alone, at its point or at `anchor` */

/* KX_SHAPE.flags; other bits are ignored. */
#define KX_SHAPE_NORMALISED 0x1u    /* points and radius are 0..1 of the analysis space */
#define KX_SHAPE_OVER_OBJECTS 0x2u  /* drawn after the objects instead of before them */
#define KX_SHAPE_FILL 0x4u          /* zones and circles filled with fillColor at fillAlpha */
#define KX_SHAPE_DIRECTION 0x8u     /* lines: a mark across each segment, its head on the "in" side */
#define KX_SHAPE_COUNT 0x10u        /* zones: objects inside; lines: crossings "in" and "out" */
#define KX_SHAPE_CLOCK 0x20u        /* texts: the label is a strftime format of the frame's time */
#define KX_SHAPE_UTC 0x40u          /* clock texts in UTC rather than local time */

/* KX_SHAPE.anchor, for texts */
#define KX_ANCHOR_POINT 0         /* at the shape's point (the text's top left) */
#define KX_ANCHOR_TOP_LEFT 1      /* at a corner of the video rectangle, inset by the text's size */
#define KX_ANCHOR_TOP_RIGHT 2
#define KX_ANCHOR_BOTTOM_LEFT 3
#define KX_ANCHOR_BOTTOM_RIGHT 4

typedef struct KX_POINT_F {
    float x; /* analysis units, or 0..1 with KX_SHAPE_NORMALISED */
    float y;
} KX_POINT_F;

typedef struct KX_SHAPE {
    uint32_t id;           /* the host's name for the shape; unique in a set */
    uint16_t kind;         /* KX_SHAPE_ZONE .. KX_SHAPE_TEXT */
    uint16_t flags;        /* KX_SHAPE_* */
    uint32_t color;        /* outline and label: byte 0 red, byte 1 green, byte 2 blue, as dwColor */
    uint32_t fillColor;    /* the same layout; byte 3 unused */
    uint32_t flashColor;   /* the colour of a flash (see above) */
    uint8_t lineWidth;     /* pixels; 0 means 2 */
    uint8_t fillAlpha;     /* 0 transparent .. 255 opaque */
    uint8_t anchor;        /* KX_ANCHOR_*, texts only */
    uint8_t reserved;      /* 0 */
    uint32_t countClasses; /* KX_REPORT_* bits of the classes counted; 0 means all three */
    float radius;          /* circles */
    uint32_t firstPoint;   /* index into KX_SHAPES.points */
    uint32_t pointCount;
    uint32_t textSize;     /* the label's size in the label rule's units; 0 means 15 */
    const char* label;     /* UTF-8, or null for none; copied */
} KX_SHAPE;

typedef struct KX_SHAPES {
    uint32_t size;        /* bytes of the record, sizeof(KX_SHAPES) */
    uint32_t shapeSize;   /* bytes of each KX_SHAPE as the caller knows it: sizeof(KX_SHAPE) */
    uint32_t shapeCount;  /* 0 removes the set */
    uint32_t pointCount;  /* points in `points` */
    const KX_SHAPE* shapes;
    const KX_POINT_F* points;
} KX_SHAPES;
#define KX_SHAPES_SIZE_V1 32
#define KX_SHAPE_SIZE_V1 56

/* Names a shape of the set in force: it flashes from `pts` on (see above). -4 for an id that is
 * not in the set. The port keeps one event a shape until its next draw, the last given. */
typedef struct KX_SHAPE_EVENT {
    uint32_t size; /* bytes of the record, sizeof(KX_SHAPE_EVENT) */
    uint32_t id;
    uint32_t pts;  /* 16-bit stamp of the frame the event belongs to */
    uint32_t reserved;
} KX_SHAPE_EVENT;
#define KX_SHAPE_EVENT_SIZE_V1 16

/* Sets the counts of one shape (or of every shape with KX_COUNTS_ALL) to 0, as GET reads them
 * at once; objects that crossed before may cross again and count. -4 for an id (without
 * KX_COUNTS_ALL) that is not in the set in force. */
#define KX_COUNTS_ALL 0x1u
typedef struct KX_RESET_COUNTS {
    uint32_t size;  /* bytes of the record, sizeof(KX_RESET_COUNTS) */
    uint32_t flags; /* KX_COUNTS_ALL, or 0 for the shape `id` alone */
    uint32_t id;
    uint32_t reserved;
} KX_RESET_COUNTS;
#define KX_RESET_COUNTS_SIZE_V1 16

/* In: id. Out: found, and the counts as the port's last draw showed them (zones: inside; lines:
 * crossedIn, crossedOut). */
typedef struct KX_SHAPE_COUNTS {
    uint32_t size;       /* bytes of the record, sizeof(KX_SHAPE_COUNTS) */
    uint32_t id;         /* in */
    uint32_t found;      /* out: 1 when the set in force has the id */
    uint32_t inside;     /* out */
    uint32_t crossedIn;  /* out */
    uint32_t crossedOut; /* out */
} KX_SHAPE_COUNTS;
#define KX_SHAPE_COUNTS_SIZE_V1 24

/* The time clock texts show for the port's next draws: microseconds since 1970-01-01 UTC. 0
 * goes back to the system's real time at each draw. */
typedef struct KX_FRAME_TIME {
    uint32_t size; /* bytes of the record, sizeof(KX_FRAME_TIME) */
    uint32_t reserved;
    int64_t unixMicroseconds;
} KX_FRAME_TIME;
#define KX_FRAME_TIME_SIZE_V1 16

/* Tracks: behind each drawn object of faces, vehicles and bodies, the path of its box's bottom
 * centre (or centre, KX_TRACKS_CENTRE) through the entries of its history from the oldest up to
 * the drawn one, as a polyline in the object's colour and lineWidth pixels wide, placed as its
 * boxes are (window, video rectangle, KX_VIDEO_CLIP). Its points fade with age: the newest is
 * opaque, the oldest at a quarter, those between evenly apart, and the whole is blended over
 * what lies below it. When KX_TRACK_INTERPOLATE draws the box between two entries, the path
 * goes through the earlier one and ends at that box. At most maxPoints points are drawn (0
 * means 20, the history's length), the newest, the interpolated end among them; an object of one
 * point has no track. Tracks are drawn after the shapes under the objects and before the
 * objects. A port opens with tracks off (flags 0); KX_TRACKS_CENTRE alone draws nothing.
 * SET returns -4 for maxPoints above 20 or lineWidth above 16 and keeps what was set; GET reads
 * back what SET stored, 0s as they were given. */
#define KX_IOCTL_SET_TRACKS 0x4B580010
#define KX_IOCTL_GET_TRACKS 0x4B580011
#define KX_TRACKS_ON 0x1u
#define KX_TRACKS_CENTRE 0x2u
typedef struct KX_TRACKS {
    uint32_t size;      /* bytes of the record, sizeof(KX_TRACKS) */
    uint32_t flags;     /* KX_TRACKS_*; other bits are ignored and read back as 0 */
    uint32_t maxPoints; /* points of the polyline; 0 means 20; at most 20 */
    uint32_t lineWidth; /* pixels; 0 means 2; at most 16 */
} KX_TRACKS;
#define KX_TRACKS_SIZE_V1 16

#ifdef KX_STATIC_ASSERT
KX_STATIC_ASSERT(sizeof(KX_POINT_F) == 8, "KX_POINT_F is 8 bytes");
KX_STATIC_ASSERT(sizeof(KX_SHAPE) == KX_SHAPE_SIZE_V1, "KX_SHAPE is 56 bytes");
KX_STATIC_ASSERT(offsetof(KX_SHAPE, label) == 48, "shape label");
KX_STATIC_ASSERT(sizeof(KX_SHAPES) == KX_SHAPES_SIZE_V1, "KX_SHAPES is 32 bytes");
KX_STATIC_ASSERT(sizeof(KX_SHAPE_EVENT) == KX_SHAPE_EVENT_SIZE_V1, "KX_SHAPE_EVENT is 16 bytes");
KX_STATIC_ASSERT(sizeof(KX_RESET_COUNTS) == KX_RESET_COUNTS_SIZE_V1, "KX_RESET_COUNTS is 16 bytes");
KX_STATIC_ASSERT(sizeof(KX_SHAPE_COUNTS) == KX_SHAPE_COUNTS_SIZE_V1, "KX_SHAPE_COUNTS is 24 bytes");
KX_STATIC_ASSERT(sizeof(KX_FRAME_TIME) == KX_FRAME_TIME_SIZE_V1, "KX_FRAME_TIME is 16 bytes");
KX_STATIC_ASSERT(sizeof(KX_TRACKS) == KX_TRACKS_SIZE_V1, "KX_TRACKS is 16 bytes");
#endif

/* Recorded frames: the overlay handed to a host that draws it itself (KX_Ioctl commands)
 *
 * A host that renders with Vulkan, a 2-D library or an encoder, or on a thread with no OpenGL
 * context, asks the port to record the frame instead of drawing it: KX_IOCTL_RECORD_FRAME selects
 * and lays out exactly what KX_Draw_PTS would draw for the frame number and PTS into a window of
 * areaWidth x areaHeight pixels with the record's video rectangle (the port's own rectangle,
 * KX_IOCTL_SET_VIDEO_RECT, is neither read nor changed), makes no OpenGL call and needs no context,
 * and points `view` at a read-only KX_FRAME_VIEW of the library's memory. Label style, tracking,
 * shapes, tracks and motion cells are the port's, as for a draw. The record is the port's draw for
 * KX_IOCTL_HIT_TEST and KX_IOCTL_GET_FRAME_STATS (its lines and glyphs are those recorded).
 *
 * What the view holds. Triangles, in drawing order: `indices` (three a triangle) into `vertices`,
 * cut into `commands`, each of which draws indexCount indices from firstIndex with one glyph page
 * bound and one clip rectangle. Every line is already the two triangles that cover the pixels an
 * OpenGL implementation lights for it (widened along its minor axis, its ends cut square), so a
 * rasteriser that samples pixel centres and breaks ties as Mesa does (positions snapped to 1/256
 * pixel; a centre exactly on an edge belongs to the triangle whose left edge it is or, on a
 * horizontal edge, whose lower edge as seen on screen) lights the same pixels as the OpenGL path;
 * examples/software shows how with pixman. Positions are in the area's pixels with OpenGL's window
 * orientation: origin at the bottom left, y upward (a y-down target takes areaHeight - y); a clip
 * rectangle is in the same terms (glScissor's x, y, width, height), already cut to the area: a
 * Vulkan scissor is offset (clipX, areaHeight - clipY - clipHeight). Texture coordinates are 0..1
 * of the command's page, row 0 of `pixels` at v = 0, sampled bilinearly with coordinates clamped to
 * the edge.
 *
 * Colour, per fragment, with G and O the page's two channels at the texture coordinate (G the
 * glyph's coverage, O the outline's; O = 0 in a page of one channel; G = 1 and O = 0 for page 0,
 * "no page") and r, g, b, a, outlineGrey the vertex's, interpolated:
 *     coverage = G + O (1 - G)
 *     premultiplied colour = a (G (r, g, b) + O (1 - G) (outlineGrey, outlineGrey, outlineGrey))
 *     premultiplied alpha  = a coverage
 * blended "over" (colour and alpha: ONE, ONE_MINUS_SRC_ALPHA), which is what the OpenGL path's
 * blending gives; an opaque target stays opaque. Lines have a = 1 unless a style makes them
 * translucent; plates sample the page's texel (0, 0), which is opaque (G = 1).
 *
 * Pages. `pages` lists every page the commands sample, once each: its id (never reused in the
 * process), size, channels (1 or 2, interleaved bytes, rows of width x channels bytes, no padding)
 * and a generation that changes whenever its pixels do. A host keeps a texture per id and uploads
 * a page only when its generation is not the one it holds; a page absent from a view may come back
 * later with the same generation and pixels, or never (the glyph atlas dropped it): a host may
 * drop its texture of a page no view has listed for a while. The pixels are the port's copy,
 * taken under the library's text lock during the record and copied again only when the
 * generation changed; the host reads them with no lock of the library held.
 *
 * Lifetime and threads. The view and everything it points to stay valid and unchanged until the
 * port's next KX_IOCTL_RECORD_FRAME or KX_IOCTL_RELEASE_FRAME, or until KX_Close ends the port;
 * KX_Draw_PTS, input, options and every other call leave it as it is. It may be read from any
 * thread, also while other threads feed or draw the port, but not while a record or release of the
 * same port runs. Records count as draw calls of the port: a port's records and draws come from one
 * thread at a time (any thread, no context needed for a record). A record refused with -4 sets
 * `view` to null and releases the previous view; one refused with -2 or -1 writes nothing and
 * leaves the previous view as it is. KX_IOCTL_RELEASE_FRAME frees the view and the port's copies
 * of pages (the next record copies each page again, with the same generations).
 *
 * Memory bounds, per port, held from a record until the next or a release:
 *   | what        | bytes                                   | at most                             |
 *   | vertices    | 36 each, 4 a line or a glyph quad       | 168 bytes a line or glyph quad: a   |
 *   | indices     | 4 each, 6 a line or a glyph quad        | frame's 262144 moving cells (the    |
 *   | commands    | 32 each, one a run of one kind and page | most it outlines) take 168 MiB as   |
 *   |             |                                         | outlines, 336 MiB as corner marks   |
 *   | page copies | width x height x channels each          | the pages the frame samples, within |
 *   |             |                                         | the glyph atlas's 32 MiB            |
 * The heavy frames of boxes and labels take a few MiB. The storage is kept for the next record,
 * and given back when a record uses less than an eighth of it (1 MiB of each array is always
 * kept), or by a release.
 *
 * Returns: 0 recorded; -2 a record missing or too short (see "Options"); -4 an area width or height
 * outside 1 .. 16384, a negative video width or height, or memory for the view that cannot be had;
 * -1 the port is not open. Commands 0x4B580016 and 0x4B580017 are kept for this block and return
 * -3.
 */
#define KX_IOCTL_RECORD_FRAME 0x4B580014
#define KX_IOCTL_RELEASE_FRAME 0x4B580015
#define KX_RECORD_MAX_AREA 16384

typedef struct KX_FRAME_VERTEX {
    float x, y;        /* area pixels, origin bottom left, y up */
    float u, v;        /* 0..1 of the command's page */
    float r, g, b, a;  /* straight (not premultiplied) colour, 0..1 */
    float outlineGrey; /* the outline's grey level, 0 black .. 1 white */
} KX_FRAME_VERTEX;

typedef struct KX_FRAME_COMMAND {
    uint32_t firstIndex; /* into `indices` */
    uint32_t indexCount; /* a multiple of 3 */
    uint32_t page;       /* the id of a page of `pages`; 0 none (G = 1, O = 0) */
    uint32_t reserved;   /* 0 */
    int32_t clipX, clipY, clipWidth, clipHeight; /* inside the area; the whole area unless
                                                    KX_VIDEO_CLIP */
} KX_FRAME_COMMAND;

typedef struct KX_FRAME_PAGE {
    uint32_t id;
    uint32_t width;
    uint32_t height;
    uint32_t channels;     /* 1 (G) or 2 (G, O interleaved) */
    uint64_t generation;   /* changes whenever the pixels change */
    const uint8_t* pixels; /* width x height x channels bytes, row 0 first */
} KX_FRAME_PAGE;

typedef struct KX_FRAME_VIEW {
    uint32_t size;     /* bytes of the view as this library fills it, sizeof(KX_FRAME_VIEW) */
    uint32_t sequence; /* the port's views so far, this one included */
    int32_t areaWidth;
    int32_t areaHeight;
    const KX_FRAME_VERTEX* vertices;
    const uint32_t* indices;
    const KX_FRAME_COMMAND* commands;
    const KX_FRAME_PAGE* pages;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t commandCount;
    uint32_t pageCount;
} KX_FRAME_VIEW;

typedef struct KX_RECORD_FRAME {
    uint32_t size;       /* bytes of the record, sizeof(KX_RECORD_FRAME) */
    uint32_t frameNo;    /* as KX_Draw_PTS takes them */
    uint32_t pts;
    int32_t areaWidth;   /* 1 .. KX_RECORD_MAX_AREA */
    int32_t areaHeight;
    uint32_t videoFlags; /* KX_VIDEO_CLIP; other bits are ignored */
    int32_t videoX;      /* the video rectangle, as KX_VIDEO_RECT: top left origin, */
    int32_t videoY;      /* a width or height of 0 the whole area */
    int32_t videoWidth;
    int32_t videoHeight;
    const KX_FRAME_VIEW* view; /* out: the view, or null when the record fails */
} KX_RECORD_FRAME;
#define KX_RECORD_FRAME_SIZE_V1 48

typedef struct KX_RELEASE_FRAME {
    uint32_t size; /* bytes of the record, sizeof(KX_RELEASE_FRAME) */
    uint32_t reserved;
} KX_RELEASE_FRAME;
#define KX_RELEASE_FRAME_SIZE_V1 8

#ifdef KX_STATIC_ASSERT
KX_STATIC_ASSERT(sizeof(KX_FRAME_VERTEX) == 36, "KX_FRAME_VERTEX is 36 bytes");
KX_STATIC_ASSERT(offsetof(KX_FRAME_VERTEX, u) == 8, "frame vertex u");
KX_STATIC_ASSERT(offsetof(KX_FRAME_VERTEX, r) == 16, "frame vertex r");
KX_STATIC_ASSERT(offsetof(KX_FRAME_VERTEX, outlineGrey) == 32, "frame vertex outlineGrey");
KX_STATIC_ASSERT(sizeof(KX_FRAME_COMMAND) == 32, "KX_FRAME_COMMAND is 32 bytes");
KX_STATIC_ASSERT(offsetof(KX_FRAME_COMMAND, page) == 8, "frame command page");
KX_STATIC_ASSERT(offsetof(KX_FRAME_COMMAND, clipX) == 16, "frame command clipX");
KX_STATIC_ASSERT(sizeof(KX_FRAME_PAGE) == 32, "KX_FRAME_PAGE is 32 bytes");
KX_STATIC_ASSERT(offsetof(KX_FRAME_PAGE, generation) == 16, "frame page generation");
KX_STATIC_ASSERT(offsetof(KX_FRAME_PAGE, pixels) == 24, "frame page pixels");
KX_STATIC_ASSERT(sizeof(KX_FRAME_VIEW) == 64, "KX_FRAME_VIEW is 64 bytes");
KX_STATIC_ASSERT(offsetof(KX_FRAME_VIEW, vertices) == 16, "frame view vertices");
KX_STATIC_ASSERT(offsetof(KX_FRAME_VIEW, vertexCount) == 48, "frame view vertexCount");
KX_STATIC_ASSERT(sizeof(KX_RECORD_FRAME) == KX_RECORD_FRAME_SIZE_V1, "KX_RECORD_FRAME is 48 bytes");
KX_STATIC_ASSERT(offsetof(KX_RECORD_FRAME, videoFlags) == 20, "record frame videoFlags");
KX_STATIC_ASSERT(offsetof(KX_RECORD_FRAME, view) == 40, "record frame view");
KX_STATIC_ASSERT(sizeof(KX_RELEASE_FRAME) == KX_RELEASE_FRAME_SIZE_V1,
                 "KX_RELEASE_FRAME is 8 bytes");
#endif

/* Session recording: every call a host makes, on file (KX_Ioctl commands)
 *
 * For a host whose overlay draws wrong: the library writes every exported call with its
 * arguments to one file, which tools/kxreplay plays again in a host of its own, on any machine.
 * Switched on from outside the host with the environment variable KESTRIX_RECORD=path, read once
 * when the library is loaded (a "%p" in the path becomes the process id), or by the host with
 * KX_IOCTL_START_RECORDING. KESTRIX_RECORD_MAX=bytes (a K, M or G suffix allowed) bounds the
 * file; the default bound is 1 GiB.
 *
 * What is written: each call's function, its arguments and its result, the calling thread (as a
 * small number, in the order threads first call) and a monotonic time; input buffers' records
 * with their payloads and grids' cells; options' records with what they point to (KX_FONT's path,
 * KX_SHAPES' shapes, points and labels), a KX_LOG_SINK's function marked as not replayable; for a
 * draw, also its drawing area's size, whether it went to a window, a framebuffer object or the
 * viewport, and the context's kind (compatibility, core or ES, and its version). Calls are
 * written in the order they return; the commands of this block are not written.
 *
 * The file: a versioned header, then one record a call (format: docs/recording-format.md). The
 * recording stops at its bound: the file then holds the calls up to the last one that fitted
 * and a last record saying so, never more bytes than the bound; nothing rolls over. The calling
 * threads only copy a call's bytes into memory; a thread the recording starts writes them to the
 * file, so that recording costs a draw a few percent at most. A file that cannot be written (a
 * full disk, a write error), or a writer that falls 64 MiB behind, ends the recording with one
 * warning line (log bit 1); nothing a host sees changes: every call returns and draws as without
 * recording. Recording off costs one atomic load a call. A child made by fork() records nothing;
 * its parent's recording goes on.
 *
 * KX_IOCTL_START_RECORDING (KX_RECORDING): on any open port, for the whole process; ends a
 * recording running and starts one into `path`, created or emptied. 0 recording, -2 a bad record,
 * a null path or a file that cannot be created. KX_IOCTL_STOP_RECORDING (KX_RECORDING_STATUS):
 * writes what is pending, closes the file and fills in the status as the recording ended; 0 also
 * when none ran. KX_IOCTL_GET_RECORDING (KX_RECORDING_STATUS): the running or last recording's
 * state. KX_IOCTL_MARK_RECORDING (KX_RECORDING_MARK): writes the host's note ("it draws wrong
 * from here") among the calls, for whoever replays the file; 0 also while not recording.
 */
#define KX_IOCTL_START_RECORDING 0x4B580018
#define KX_IOCTL_STOP_RECORDING 0x4B580019
#define KX_IOCTL_GET_RECORDING 0x4B58001A
#define KX_IOCTL_MARK_RECORDING 0x4B58001B

typedef struct KX_RECORDING {
    uint32_t size;     /* bytes of the record, sizeof(KX_RECORDING) */
    uint32_t reserved; /* 0 */
    uint64_t maxBytes; /* the file's bound; 0 means 1 GiB; at least 4096 */
    const char* path;  /* the file to write */
} KX_RECORDING;
#define KX_RECORDING_SIZE_V1 24

/* KX_RECORDING_STATUS.state */
#define KX_RECORDING_OFF 0    /* none ran, or the host stopped it */
#define KX_RECORDING_ON 1
#define KX_RECORDING_FULL 2   /* stopped at its bound */
#define KX_RECORDING_FAILED 3 /* ended by a write that failed, or a writer too far behind */

typedef struct KX_RECORDING_STATUS {
    uint32_t size;  /* bytes of the record, sizeof(KX_RECORDING_STATUS) */
    uint32_t state; /* out: KX_RECORDING_* */
    uint64_t calls; /* out: calls taken into the file */
    uint64_t bytes; /* out: the file's bytes so far, its header included */
} KX_RECORDING_STATUS;
#define KX_RECORDING_STATUS_SIZE_V1 24

typedef struct KX_RECORDING_MARK {
    uint32_t size;     /* bytes of the record, sizeof(KX_RECORDING_MARK) */
    uint32_t reserved; /* 0 */
    const char* text;  /* UTF-8, at most 255 bytes are kept */
} KX_RECORDING_MARK;
#define KX_RECORDING_MARK_SIZE_V1 16

#ifdef KX_STATIC_ASSERT
KX_STATIC_ASSERT(sizeof(KX_RECORDING) == KX_RECORDING_SIZE_V1, "KX_RECORDING is 24 bytes");
KX_STATIC_ASSERT(offsetof(KX_RECORDING, maxBytes) == 8, "recording maxBytes");
KX_STATIC_ASSERT(offsetof(KX_RECORDING, path) == 16, "recording path");
KX_STATIC_ASSERT(sizeof(KX_RECORDING_STATUS) == KX_RECORDING_STATUS_SIZE_V1,
                 "KX_RECORDING_STATUS is 24 bytes");
KX_STATIC_ASSERT(offsetof(KX_RECORDING_STATUS, calls) == 8, "recording status calls");
KX_STATIC_ASSERT(offsetof(KX_RECORDING_STATUS, bytes) == 16, "recording status bytes");
KX_STATIC_ASSERT(sizeof(KX_RECORDING_MARK) == KX_RECORDING_MARK_SIZE_V1, "KX_RECORDING_MARK is 16 bytes");
KX_STATIC_ASSERT(offsetof(KX_RECORDING_MARK, text) == 8, "recording mark text");
#endif

#ifdef __cplusplus
}
#endif

#endif /* KESTRIX_H */

/*
 * kestrix-feed: analysis metadata in the forms it arrives in, turned into kestrix records.
 *
 * A host builds a batch of one analysed frame's objects and motion grid from plain values (the
 * record builder), or has a reader make it from what its analyser or camera sends: JSON lines,
 * an ONVIF metadata stream, or FFmpeg's detection boxes. kxf_send hands a batch to a port through
 * KX_InputCommonData with the frame's number and 16-bit PTS. The port must be open and its data
 * types enabled (KX_SetEnable) as without this library.
 *
 * Results
 *   KXF_OK (0) or one of the negative KXF_ERR_* codes below. A call that fails leaves the batch
 *   as it was: an object that cannot be built is not added, a frame a reader cannot read is not
 *   handed out.
 *
 * Threading
 *   A batch, a shape set or a reader is used by one thread at a time; different ones may be
 *   used on any threads at once. kxf_send, kxf_shapes_send and kxf_shape_event may run while
 *   the port draws (the library's own rule).
 *
 * Boxes
 *   Left, top, width and height, origin at the top left of the picture, y downward, in one of
 *   three spaces: the library's analysis space (0..8192), normalised (0..1 of the picture), or
 *   the pixels of a frame whose size is given. A box must be finite, not negative in size, and
 *   lie within the picture widened by one picture on every side (-1..2 normalised); anything
 *   else is KXF_ERR_RANGE. Centre and half sizes are rounded to whole analysis units.
 *
 * Texts
 *   Names and plates are UTF-8; bytes that are not (a broken or overlong sequence, a surrogate)
 *   give KXF_ERR_TEXT. A text longer than its record field is cut at a character boundary.
 *
 * Memory bounds
 *   A batch holds at most KXF_MAX_OBJECTS objects (each at most 656 bytes and a 255-byte text)
 *   and one motion grid of at most KXF_MAX_MOTION_CELLS cells: about 4 MiB + 16 MiB.
 *   The JSON lines reader holds one line of at most KXF_JSON_MAX_LINE bytes, its parsed tree (some
 *   tens of bytes a value, so at most some tens of MiB) and one batch.
 *   The ONVIF reader holds what its XML parser buffers of the current frame, at most
 *   KXF_ONVIF_MAX_FRAME_BYTES, the bytes of a token that has not ended (as many, in a buffer of
 *   at most twice that), one batch, and its namespace declarations (at most 64).
 *   The FFmpeg reader holds its label table, at most KXF_FFMPEG_MAX_LABELS entries.
 *   A shape set holds at most KXF_MAX_SHAPES shapes, KXF_MAX_SHAPE_POINTS points and a label of
 *   255 bytes a shape: under 200 KiB. The readers hold one set being read besides.
 */
#ifndef KESTRIX_FEED_H
#define KESTRIX_FEED_H

#include "kestrix.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define KXF_API __attribute__((visibility("default")))
#else
#define KXF_API
#endif

#define KXF_OK 0
#define KXF_ERR_ARGUMENT -1 /* a null pointer, an unknown space or class, a frame size of 0 */
#define KXF_ERR_RANGE -2    /* a box, number or grid size outside what the records can carry */
#define KXF_ERR_TEXT -3     /* a name or plate that is not UTF-8 */
#define KXF_ERR_FULL -4     /* the batch holds KXF_MAX_OBJECTS objects, or already a grid */
#define KXF_ERR_MEMORY -5
#define KXF_ERR_SYNTAX -6   /* a JSON line or XML that does not parse */
#define KXF_ERR_SCHEMA -7   /* parses, but a field is missing or of the wrong type */
#define KXF_ERR_LIMIT -8    /* a line, frame, nesting depth or declaration beyond the bounds */
#define KXF_ERR_PORT -9     /* kxf_send: the port is not open */
#define KXF_ERR_UNSUPPORTED -10 /* kxf_shapes_send, kxf_shape_event: a library without shapes */

#define KXF_MAX_OBJECTS 4096
#define KXF_MAX_MOTION_CELLS (4096 * 4096)

/* kxf_box.space */
#define KXF_SPACE_ANALYSIS 0   /* 0..KX_ANALYSIS_SPACE on both axes */
#define KXF_SPACE_NORMALISED 1 /* 0..1 of the picture's width and height */
#define KXF_SPACE_PIXELS 2     /* pixels of a frame of frameWidth x frameHeight */

typedef struct kxf_box {
    uint32_t space;       /* KXF_SPACE_* */
    double left;
    double top;
    double width;
    double height;
    uint32_t frameWidth;  /* KXF_SPACE_PIXELS only */
    uint32_t frameHeight;
} kxf_box;

/* Which labels an object shows; a flag a class has no label for is ignored. */
#define KXF_SHOW_ID 0x001u          /* every class: the object's number */
#define KXF_SHOW_BOX 0x002u         /* every class */
#define KXF_SHOW_SCORE 0x004u       /* face, body */
#define KXF_SHOW_NAME 0x008u        /* face, goods: the name band along the top of the box */
#define KXF_SHOW_TYPE 0x010u        /* vehicle: its type code */
#define KXF_SHOW_CONFIDENCE 0x020u  /* face */
#define KXF_SHOW_QUALITY 0x040u     /* face */
#define KXF_SHOW_POSE 0x080u        /* face: pitch, roll, yaw */
#define KXF_SHOW_FUZZY 0x100u       /* face */
#define KXF_SHOW_SIZE 0x200u        /* face */
#define KXF_SHOW_TEMPERATURE 0x400u /* face */
/* What the readers show: number, box, score, name band and type. */
#define KXF_SHOW_DEFAULT (KXF_SHOW_ID | KXF_SHOW_BOX | KXF_SHOW_SCORE | KXF_SHOW_NAME | KXF_SHOW_TYPE)

/* The colour of each class where the input gives none: every reader and the GStreamer element
 * give these, whatever route an object comes by. */
#define KXF_COLOR_FACE 0x00FF00u    /* green */
#define KXF_COLOR_VEHICLE 0x00FFFFu /* cyan */
#define KXF_COLOR_BODY 0xFFFF00u    /* yellow */
#define KXF_COLOR_GOODS 0xFF00FFu   /* magenta */

/* What every object has. */
typedef struct kxf_object {
    int32_t id;     /* with the class, the object's identity across frames; its number label */
    kxf_box box;
    uint32_t show;  /* KXF_SHOW_* */
    uint32_t color; /* 0xRRGGBB */
} kxf_object;

/* What a face may carry besides; all zero (or a null pointer) for none. */
typedef struct kxf_face_info {
    const char* name;   /* UTF-8, at most 127 bytes are kept */
    float score;
    uint8_t confidence;
    uint8_t quality;
    int16_t size;
    float pitch;
    float roll;
    float yaw;
    float fuzzy;
    float temperature;  /* degrees Celsius */
} kxf_face_info;

typedef struct kxf_batch kxf_batch;

/* A new empty batch, or null without memory. */
KXF_API kxf_batch* kxf_batch_new(void);
KXF_API void kxf_batch_free(kxf_batch* batch);
/* Empties the batch for the next frame. */
KXF_API void kxf_batch_clear(kxf_batch* batch);

/* Add one object each. A vehicle's plate (UTF-8, may be null) stays with the batch
 * (kxf_batch_text): the library's traffic record has no text field to draw it in. Goods go after
 * the other classes in the buffer; a batch of goods only is stored by the library as a goods
 * batch, drawn while the port holds no other object. */
KXF_API int kxf_face(kxf_batch* batch, const kxf_object* object, const kxf_face_info* info);
KXF_API int kxf_vehicle(kxf_batch* batch, const kxf_object* object, uint8_t type,
                        const char* plate);
KXF_API int kxf_body(kxf_batch* batch, const kxf_object* object, float score);
KXF_API int kxf_goods(kxf_batch* batch, const kxf_object* object, const char* name);
/* The frame's motion grid: rows x cols bytes, row by row, row 0 at the top and column 0 at the
 * left; any non-zero byte marks motion. One grid a batch (KXF_ERR_FULL for a second). rows and
 * cols run from 1 to KX_ANALYSIS_SPACE each, rows x cols at most KXF_MAX_MOTION_CELLS; other
 * sizes give KXF_ERR_RANGE.
 * Where the cells land: the library lays the grid from the picture's top left corner in cells of
 * w = KX_ANALYSIS_SPACE / cols by h = KX_ANALYSIS_SPACE / rows analysis units, rounded down, so
 * cell (r, c) spans c x w .. (c + 1) x w across and r x h .. (r + 1) x h down. A side that
 * divides 8192 (a power of two) covers the picture exactly; any other leaves a strip of
 * 8192 - cols x w units at the right (8192 - rows x h at the bottom) without cells: 8 units for
 * 22 columns, 92 for 100, over a quarter of the picture for 3000. A frame outlines at most 262144
 * moving cells, the first in row order (kestrix.h, "Memory bounds"). */
KXF_API int kxf_motion(kxf_batch* batch, int32_t rows, int32_t cols, const uint8_t* cells);

/* Stamps every record with frameNo and pts (pts & 0xFFFF) and hands objects and grid to the port,
 * then says the frame's report is complete for faces, vehicles and bodies (KX_IOCTL_REPORT_COMPLETE;
 * an empty batch says the frame has none): a port with KX_TRACK_COMPLETE_REPORTS draws exactly the
 * batch's objects from that frame on. KXF_OK, or KXF_ERR_PORT. The batch stays as it is and may be
 * sent again. */
KXF_API int kxf_send(kxf_batch* batch, int port, uint32_t frameNo, uint32_t pts);

/* The envelopes in the order kxf_send hands them over, with the stamps of the last send (0
 * before); their payloads belong to the batch. */
KXF_API const RV_KX_INTL_OBJECT* kxf_batch_objects(const kxf_batch* batch, size_t* count);
/* The grid record, or null when the batch has none. */
KXF_API const RV_KX_MOTION_FULL* kxf_batch_motion(const kxf_batch* batch);
/* The plate of the vehicle at that index of kxf_batch_objects, or null. */
KXF_API const char* kxf_batch_text(const kxf_batch* batch, size_t index);

/* The 16-bit PTS of a presentation time: milliseconds modulo 65536, the clock the library's
 * matching limits are made for. A time that is not finite gives 0. */
KXF_API uint32_t kxf_pts_from_seconds(double seconds);
KXF_API uint32_t kxf_pts_from_90khz(int64_t ticks);
KXF_API uint32_t kxf_pts_from_ms(int64_t milliseconds);

/* Readers hand out each frame they have read whole, and say what went wrong with one they could
 * not: `where` is the line number (JSON lines, from 1), or the byte offset of the stream (ONVIF).
 * The message (UTF-8) names the place, the field or element at fault, what it holds and what it
 * should hold: `frame 12: "pts" is 65536, not an integer from 0 to 65535`, `frame 12: objects[3]
 * ("id" 7): "box" ...`, `tt:Object ObjectId 7: tt:BoundingBox top "x" is not a finite number
 * ...`. The code is one of the KXF_ERR_* above. */
/* The sink is called from inside the reader's feed call: it must not feed or free that reader. */
typedef struct kxf_sink {
    /* The batch is the reader's and valid during the call: send it, or copy what is needed. */
    void (*frame)(void* user, kxf_batch* batch, uint32_t frameNo, uint32_t pts);
    void (*error)(void* user, int code, uint64_t where, const char* message); /* may be null */
    void* user;
} kxf_sink;

/* Shapes: the zones, tripwires, arrows, circles, dots and texts a port draws with the objects
 * (kestrix.h, "Shapes"). A host builds a set from plain values, or has a reader make it from a
 * JSON shapes line (docs/feed-json.md) or from the rules of an ONVIF analytics configuration;
 * kxf_shapes_send replaces the port's whole set with it.
 * Points and radius are in the analysis space (0..KX_ANALYSIS_SPACE) or normalised (0..1 of the
 * picture), y downward as the boxes. A point must be finite and lie within the picture widened by
 * one picture on every side, a radius from 0 to two pictures (KXF_ERR_RANGE otherwise). The set
 * keeps the library's bounds, so that a set the builder takes is one the port takes:
 * KXF_ERR_FULL for a shape past KXF_MAX_SHAPES, a point past KXF_MAX_SHAPE_POINTS in the set or
 * past KXF_MAX_POINTS_A_SHAPE in one shape; KXF_ERR_ARGUMENT for an unknown kind, space or anchor,
 * an id the set holds already, or fewer points than the kind needs (zone 3, line and arrow 2,
 * circle and dots 1, a text at KX_ANCHOR_POINT 1; a text at a corner needs none). */
#define KXF_MAX_SHAPES 256
#define KXF_MAX_SHAPE_POINTS 4096
#define KXF_MAX_POINTS_A_SHAPE 1024
/* What the readers give a shape whose input names no colour. */
#define KXF_COLOR_SHAPE 0xFFFFFFu /* white: outline, label and fill */
#define KXF_COLOR_FLASH 0xFF0000u /* red: a count that changed, a rule that fired */

typedef struct kxf_point {
    double x;
    double y;
} kxf_point;

typedef struct kxf_shape {
    uint32_t id;           /* unique in the set: what events and counts name */
    uint32_t kind;         /* KX_SHAPE_ZONE .. KX_SHAPE_TEXT */
    uint32_t space;        /* KXF_SPACE_ANALYSIS or KXF_SPACE_NORMALISED: points and radius */
    uint32_t flags;        /* KX_SHAPE_* (KX_SHAPE_NORMALISED comes from `space`) */
    uint32_t color;        /* 0xRRGGBB: outline and label */
    uint32_t fillColor;    /* 0xRRGGBB, with KX_SHAPE_FILL */
    uint32_t flashColor;   /* 0xRRGGBB */
    uint8_t lineWidth;     /* pixels; 0 the library's 2 */
    uint8_t fillAlpha;     /* 0 transparent .. 255 opaque */
    uint8_t anchor;        /* KX_ANCHOR_*, texts only */
    uint32_t countClasses; /* KX_REPORT_* bits counted, with KX_SHAPE_COUNT; 0 all three */
    double radius;         /* circles */
    uint32_t textSize;     /* the label's size in the label rule's units; 0 the labels' own */
    const char* label;     /* UTF-8 or null (KXF_ERR_TEXT when not); copied, cut to 255 bytes */
} kxf_shape;

typedef struct kxf_shapes kxf_shapes;
/* A new empty set, or null without memory. */
KXF_API kxf_shapes* kxf_shapes_new(void);
KXF_API void kxf_shapes_free(kxf_shapes* shapes);
KXF_API void kxf_shapes_clear(kxf_shapes* shapes);
/* Adds one shape and its `count` points (copied); a set that refuses it stays as it was. */
KXF_API int kxf_shape_add(kxf_shapes* shapes, const kxf_shape* shape, const kxf_point* points,
                          size_t count);
/* The record kxf_shapes_send hands over (colours in the records' byte order, points as floats);
 * it and its arrays belong to the set and change with it. */
KXF_API const KX_SHAPES* kxf_shapes_record(const kxf_shapes* shapes);
/* KX_IOCTL_SET_SHAPES: the port draws this set from its next frame on, in place of the one it
 * had (an empty set removes it). KXF_OK; KXF_ERR_PORT when the port is not open, KXF_ERR_RANGE
 * when it refuses the set, KXF_ERR_UNSUPPORTED from a library without shapes. */
KXF_API int kxf_shapes_send(const kxf_shapes* shapes, int port);
/* KX_IOCTL_SHAPE_EVENT: the shape `id` of the port's set flashes from the frame stamped `pts`
 * on (a rule that fired). As kxf_shapes_send; KXF_ERR_RANGE for an id the set lacks. */
KXF_API int kxf_shape_event(int port, uint32_t id, uint32_t pts);

/* A shapes file: a JSON shapes line (blank lines around it skipped), or an ONVIF analytics
 * configuration when its first byte that is not white space is '<' (see the ONVIF reader). The
 * set is emptied, then holds the file's set: the last one when it has several. A line or
 * document that breaks is reported to sink->error (sink may be null) with its code; a file
 * without a set is KXF_ERR_SCHEMA. Returns KXF_OK or the first code reported. */
KXF_API int kxf_shapes_read(kxf_shapes* shapes, const char* bytes, size_t length,
                            const kxf_sink* sink);

/* What the readers read besides frames: a whole shape set (a JSON shapes line, an ONVIF rule
 * configuration), and rule events (a JSON event line, an ONVIF rule's notification) naming a
 * shape of the set, stamped as frames are. Called from inside the feed call, as the sink. */
typedef struct kxf_shape_sink {
    /* The set is the reader's and valid during the call: send it, or copy what is needed. */
    void (*shapes)(void* user, kxf_shapes* shapes); /* may be null */
    void (*event)(void* user, uint32_t id, uint32_t frameNo, uint32_t pts); /* may be null */
    void* user;
} kxf_shape_sink;

/* JSON lines (docs/feed-json.md): one object a frame, one frame a line; a shapes line or an event
 * line goes to the shape sink instead. Bytes may come in pieces split anywhere; a line ends at
 * '\n'. Each line that does not parse or breaks the schema is reported and skipped. */
#define KXF_JSON_MAX_LINE (1u << 20)
#define KXF_JSON_MAX_DEPTH 16
typedef struct kxf_json_reader kxf_json_reader;
KXF_API kxf_json_reader* kxf_json_new(const kxf_sink* sink);
KXF_API void kxf_json_free(kxf_json_reader* reader);
/* Returns KXF_OK, or the code of the last line in these bytes that failed. */
KXF_API int kxf_json_feed(kxf_json_reader* reader, const char* bytes, size_t length);
/* Reads a last line that has no '\n'. */
KXF_API int kxf_json_finish(kxf_json_reader* reader);
/* Where shapes lines and event lines go; until one is given (or with null) they are read, their
 * faults reported, and dropped. */
KXF_API int kxf_json_set_shape_sink(kxf_json_reader* reader, const kxf_shape_sink* sink);

/* ONVIF analytics metadata (tt:MetadataStream, one or many documents back to back, as from RTP
 * or a file), read as the bytes arrive, split anywhere: one frame out per tt:Frame. Coordinates
 * are ONVIF's normalised -1..1 with y up, after the frame's tt:Transformation. The most likely
 * class candidate decides the class: Face a face, Human a body, Vehicle or LicensePlate a vehicle
 * (its plate number as the batch text); other objects are left out. The boxes' transformation is
 * the tt:Transformation that is a child of the tt:Frame; a tt:CellLayout's own does not touch
 * them.
 * Cell motion: a tt:SimpleItem Name="ActiveCells" in the frame is its grid (see kxf_motion),
 * laid out by the last tt:CellLayout seen anywhere in the stream (Columns and Rows, 1 to 1024
 * each) or, until the stream gives one, by kxf_onvif_set_cells. Its Value is base64 of a PackBits
 * (TIFF) run-length coded bitmap, one bit a cell, in ONVIF's order: the top left cell first, left
 * to right, then row after row downward, rows not padded to whole bytes, the most significant bit
 * of each byte first and the last byte filled with zeros. So the cell at row r, column c is bit
 * 7 - (i % 8) of byte i / 8, i = r x Columns + c; cells the bitmap does not reach are still. The
 * layout's tt:Transformation (cells onto ONVIF's coordinates) is not read: row 0 is the top row
 * and the grid lies over the picture as kxf_motion lays every grid.
 * Unknown elements are skipped. A document type declaration, malformed XML, nesting beyond
 * KXF_ONVIF_MAX_DEPTH or a frame beyond KXF_ONVIF_MAX_FRAME_BYTES is reported, that frame is
 * dropped and reading goes on at the next tt:Frame or document. */
#define KXF_ONVIF_MAX_DEPTH 64
#define KXF_ONVIF_MAX_FRAME_BYTES (1u << 20)
#define KXF_ONVIF_MAX_TEXT 4096

/* The host's clock: UtcTime to frame number and PTS, of frames and rule events alike. With `map`
 * null, frame = round((utc - originUtc) x fps) and pts = kxf_pts_from_seconds(utc - originUtc);
 * an originUtc of 0 takes the time of the first frame (or rule event) read. A frame before the origin is reported (KXF_ERR_RANGE) and dropped. */
typedef struct kxf_clock {
    double originUtc; /* seconds since 1970-01-01T00:00:00Z */
    double fps;
    int (*map)(void* user, double utcSeconds, uint32_t* frameNo, uint32_t* pts); /* KXF_OK */
    void* user;
} kxf_clock;

typedef struct kxf_onvif_reader kxf_onvif_reader;
KXF_API kxf_onvif_reader* kxf_onvif_new(const kxf_sink* sink, const kxf_clock* clock);
KXF_API void kxf_onvif_free(kxf_onvif_reader* reader);
/* Returns KXF_OK, or the code of the last error found while reading these bytes. The bytes of a
 * token that has not ended (a tag, comment, processing instruction, CDATA section, reference)
 * are held back until it does and then parsed whole, so that reading takes time linear in the
 * bytes however they are split: a token of 1 MiB in 1-byte pieces takes about 0.015 s, a MiB
 * of text in 1-byte pieces about 0.04 s (one core of a 2020s x86-64). */
KXF_API int kxf_onvif_feed(kxf_onvif_reader* reader, const char* bytes, size_t length);
/* The cell layout to use until the stream gives one (rows, cols 1 to 1024 each, else
 * KXF_ERR_RANGE). */
KXF_API int kxf_onvif_set_cells(kxf_onvif_reader* reader, int32_t rows, int32_t cols);
/* What objects show and their colour, by class code (INTL_CLASS_*); defaults KXF_SHOW_DEFAULT and
 * the class's KXF_COLOR_*. */
KXF_API int kxf_onvif_set_style(kxf_onvif_reader* reader, uint8_t classID, uint32_t show,
                                uint32_t color);

/* Rules and their events, to the shape sink (until one is given they are read and dropped).
 * Rule geometry: each tt:Rule (or tan:Rule of a GetRulesResponse) with a tt:ElementItem
 * Name="Field" holding a tt:Polygon is a zone, one with Name="Segments" holding a tt:Polyline a
 * line; its tt:Point x, y are ONVIF's normalised -1..1, y up, mapped into the analysis space as
 * the boxes are (without a transformation). A line's tt:SimpleItem Name="Direction" of "ToLeft"
 * or "ToRight" (walking the polyline in ONVIF's y-up plane) marks that side as "in"
 * (KX_SHAPE_DIRECTION; the points are reversed for "ToLeft", since the y flip turns left and
 * right). The shape's id is kxf_onvif_rule_id of the rule's Name, its label the Name, its colours
 * KXF_COLOR_SHAPE and KXF_COLOR_FLASH; zones count every class and lines their crossings
 * (KX_SHAPE_COUNT). The rules of a tt:RuleEngineConfiguration are one set, handed out at its end;
 * rules outside one at the end of their document. A rule that breaks (a point that is not a
 * number, too few points, past a bound) is reported at its offset and its set is not handed out.
 * Other rules are skipped.
 * Rule events: a wsnt:NotificationMessage of topic RuleEngine/LineDetector/Crossed or
 * RuleEngine/FieldDetector/ObjectsInside (under any prefix) whose tt:Message names its rule in a
 * tt:Source tt:SimpleItem Name="Rule" is an event naming kxf_onvif_rule_id of that name, stamped
 * from the tt:Message's UtcTime by the reader's clock. A tt:Message inside a notification is an
 * event, never a frame; notifications of other topics are skipped. */
KXF_API int kxf_onvif_set_shape_sink(kxf_onvif_reader* reader, const kxf_shape_sink* sink);
/* The id of the shape made from the rule of this Name: FNV-1a (32 bits) of its UTF-8 bytes. */
KXF_API uint32_t kxf_onvif_rule_id(const char* name);

/* FFmpeg: the AV_FRAME_DATA_DETECTION_BBOXES side data of a decoded frame. Boxes are in the
 * frame's pixels; each label is looked up in the reader's table (face, person, car, ... to start
 * with); a label the table does not hold makes a goods object named by the label, or is left out
 * when the table maps it to 0. Objects are numbered by their place in the side data. */
#define KXF_FFMPEG_MAX_LABELS 256
struct AVFrame;
typedef struct kxf_ffmpeg_reader kxf_ffmpeg_reader;
KXF_API kxf_ffmpeg_reader* kxf_ffmpeg_new(void);
KXF_API void kxf_ffmpeg_free(kxf_ffmpeg_reader* reader);
/* Maps a label (compared without case) to INTL_CLASS_*, or 0 to leave such boxes out. */
KXF_API int kxf_ffmpeg_set_label(kxf_ffmpeg_reader* reader, const char* label, uint8_t classID);
/* As kxf_onvif_set_style: defaults KXF_SHOW_DEFAULT and the class's KXF_COLOR_*. */
KXF_API int kxf_ffmpeg_set_style(kxf_ffmpeg_reader* reader, uint8_t classID, uint32_t show,
                                 uint32_t color);
/* Empties the batch and fills it from the frame's boxes (none: an empty batch, KXF_OK). Side data
 * whose boxes do not lie within it (KXF_ERR_SCHEMA), or a box the builder refuses, leaves the
 * batch empty and gives the code. */
KXF_API int kxf_ffmpeg_read(kxf_ffmpeg_reader* reader, const struct AVFrame* frame,
                            kxf_batch* batch);

#ifdef __cplusplus
}
#endif

#endif /* KESTRIX_FEED_H */

#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpus, one file per scenario, in the byte formats that
fuzz/harness reads: the input targets' shared format (fuzz_session.cpp, intl_records.cpp,
motion_records.cpp), api_sequence_harness.cpp and gl_submit_harness.cpp. The object seeds serve
intl_input and object_store, the motion seeds motion_input and motion_store. Run from anywhere;
the fuzzers' own finds are merged into the same folders by KESTRIX_FUZZ_MERGE=1 scripts/fuzz."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

OP_INPUT, OP_DRAW, OP_SETTING, OP_DROP = 0, 3, 4, 5
CLASS = {"face": 0, "traffic": 1, "body": 2, "goods": 3}
NEAR = 32          # a stamp byte that gives the base itself
EXACT = 0          # HostBuffer layout byte: the whole buffer, aligned
MEASURE = {"zero": 0, "half": 1, "nan": 4, "inf": 5, "-inf": 6, "max": 7}
WINDOW = {"320x240": 0, "1920x1080": 3, "1024x768": 4, "4096x2160": 5, "1x1": 6, "0x0": 7}
EXTREME_STAMP = {0: 0, 1: 1, 65535: 2, 65536: 3, 0x7FFFFFFF: 4, 0x80000000: 5, 0xFFFFFFFE: 6,
                 0xFFFFFFFF: 7}
EXTREME_SIZE = {-1: 0, "min": 1, "max": 2, 8192: 3, 8193: 4, 65536: 5, 46341: 6, 32768: 7,
                1000: 8, 100: 9, -8192: 10, 256: 11, 64: 12, 2: 13, 1: 14, 0: 15}


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def stamp(value=None):
    """The base itself, an extreme of the table, or any 32-bit value."""
    if value is None:
        return bytes([NEAR])
    if value in EXTREME_STAMP:
        return bytes([0xE0, EXTREME_STAMP[value]])
    return bytes([0xF0]) + u32(value)


def placement(colour=0x00FF00, cx=117, cy=117, hw=40, hh=40):
    return u32(colour) + bytes([cx, cy, hw, hh])


def name(text=b"", fill=None, cjk_from=None):
    """fill: a pattern repeated over the field (0 conversions, 1 a CJK character, 2 "A", 3 0xFF);
    cjk_from: consecutive CJK characters from 0x4E00 + 80 x cjk_from."""
    if cjk_from is not None:
        return bytes([2 + 4 * 4, cjk_from])
    if fill is not None:
        return bytes([2 + 4 * fill])
    if not text:
        return bytes([0])
    return bytes([1, len(text) - 1]) + bytes(c - 0x20 for c in text)


def payload(kind, mask=0x02, mask_ex=0, measure="half", label=b"", fill=None, cjk_from=None,
            null=False, hh=40, at=(117, 117)):
    if null:
        return bytes([0])
    m = bytes([0, MEASURE[measure]])  # a choice byte below 0xF0, then the table's index
    place = placement(cx=at[0], cy=at[1], hh=hh)
    label = name(label, fill, cjk_from)
    if kind == "face":
        return (bytes([1]) + place + u32(17) + bytes([200, 100, mask, mask_ex]) + m * 4
                + struct.pack("<h", -1) + m * 2 + label)
    if kind == "traffic":
        return bytes([1]) + place + u32(4) + bytes([mask, 7])
    if kind == "body":
        return bytes([1]) + place + u32(5) + m + bytes([mask])
    return bytes([1]) + place + u32(6) + bytes([mask]) + label


def record(kind, object_id, frame=None, pts=None, **fields):
    return (bytes([CLASS[kind], object_id]) + stamp(frame) + stamp(pts) + bytes([0]) + u32(0)
            + payload(kind, **fields))


def intl_input(records, step=1, layout=EXACT, frame=None):
    return (bytes([OP_INPUT, step, len(records)]) + b"".join(records) + stamp(frame)
            + bytes([1, layout]))


def size(value):
    """A grid size: up to 16 the size itself, otherwise an extreme of the table."""
    if isinstance(value, int) and 0 <= value <= 16:
        return bytes([value])
    return bytes([0xC0, EXTREME_SIZE[value]])


def grid(rows, cols, seed=0, null=False, sized=True):
    cells = bytes([seed, 1]) if sized and not null else b""
    return stamp() + stamp() + size(rows) + size(cols) + bytes([0 if null else 1]) + cells


def motion_input(grids, step=1, layout=EXACT):
    return bytes([OP_INPUT, step, len(grids)]) + b"".join(grids) + stamp() + bytes([1, layout])


def draw(window="320x240", frame=None, pts=None):
    return bytes([OP_DRAW]) + stamp(frame) + stamp(pts) + bytes([WINDOW[window]])


DRAW = draw()


# The decor section that may come before any operation of the shared format (fuzz_decor.cpp):
# tracks, then a shape set of up to eight, a clock's frame time and a flash. Coordinates are bytes
# of 35 units, as the objects' centres.
DECOR_TAG = bytes([0xD7]) + b"KXS"
SHAPE_KIND = {"zone": 1, "line": 2, "arrow": 3, "circle": 4, "dots": 5, "text": 6}
FEWEST_POINTS = {"zone": 3, "line": 2, "arrow": 2}
S_NORMALISED, S_OVER, S_FILL, S_DIRECTION, S_COUNT, S_CLOCK, S_UTC = (1 << i for i in range(7))
COLOUR = {"red": 0, "green": 1, "blue": 2, "white": 3, "black": 4}
LABEL = {"": 0, "Door": 1, "clock": 2, "date and zone": 3, "conversions": 5, "cjk": 6}
TRACKS_ON, TRACKS_CENTRE = 1, 2


def shape(kind, points, flags=0, colour="green", fill="blue", flash="red", width=0, alpha=128,
          anchor=0, classes=0, radius=0, text_size=0, label=None):
    """points: (x, y) bytes; label: a key of LABEL, or None for no label."""
    extra = len(points) - FEWEST_POINTS.get(kind, 1)
    return (bytes([SHAPE_KIND[kind] - 1, flags, COLOUR[colour], COLOUR[fill], COLOUR[flash],
                   width, alpha, anchor, classes, radius, extra])
            + b"".join(bytes(p) for p in points) + bytes([text_size])
            + (bytes([0]) if label is None else bytes([1, LABEL[label]])))


def decor(tracks=(0, 0, 0), shapes=(), seconds=None, event=None):
    """tracks: flags, maxPoints and lineWidth bytes (0xF0 and above go beyond the bounds, with one
    more byte); seconds: the clock's frame time; event: the id of a shape to flash."""
    time = bytes([0]) + u32(0) if seconds is None else bytes([1]) + u32(seconds)
    return (DECOR_TAG + bytes(tracks) + bytes([len(shapes)]) + b"".join(shapes) + time
            + bytes([0 if event is None else 2 * event + 1]))


def walk(kind, object_id, path, step=1):
    """One object's inputs along a path of centres, each drawn."""
    return b"".join(intl_input([record(kind, object_id, at=at)], step=step) + DRAW
                    for at in path)


EVERY_SHAPE = [
    shape("zone", [(20, 20), (200, 20), (200, 200), (20, 200)], S_FILL | S_COUNT, label="Door"),
    shape("line", [(10, 150), (230, 150), (230, 60)], S_DIRECTION | S_COUNT, width=4,
          label="conversions"),
    shape("arrow", [(50, 50), (120, 90)], S_OVER, colour="white"),
    shape("circle", [(140, 140)], S_FILL | S_NORMALISED, alpha=255, radius=30),
    shape("dots", [(1, 1), (100, 100), (239, 5)], width=8),
    shape("text", [(0, 0)], S_CLOCK | S_UTC, anchor=2, text_size=40, label="date and zone"),
    shape("text", [(60, 200)], S_CLOCK, label="cjk"),
]

INTL = {
    "face-box-and-labels": intl_input([record("face", 1, mask=0xFF, mask_ex=0x03,
                                              label=b"Alice")]) + DRAW,
    "one-of-each-class": intl_input([record("face", 1), record("traffic", 2),
                                     record("body", 3), record("goods", 4)]) + DRAW,
    "goods-batch": intl_input([record("goods", 1, mask=0x0B, label=b"box"),
                               record("face", 2)]) + DRAW,
    "goods-batch-in-two-inputs": b"".join(
        intl_input([record("goods", 1, mask=0x07, label=b"tea"), record("body", 2)], step=0)
        for _ in range(2)) + DRAW,
    "names-filling-their-fields": intl_input([record("face", 1, mask_ex=1, fill=0),
                                              record("goods", 2, mask=0x08, fill=1)]) + DRAW,
    "non-finite-measures": intl_input([record("face", 1, mask=0xFD, mask_ex=2, measure="nan"),
                                       record("body", 2, mask=0x05, measure="inf")]) + DRAW,
    "null-payloads": intl_input([record("goods", 1, null=True), record("face", 2),
                                 record("traffic", 3, null=True)]) + DRAW,
    "history-ageing": b"".join(intl_input([record("traffic", 1)], step=0xF3) + DRAW
                               for _ in range(4)),
    "misaligned-buffer": intl_input([record("traffic", 1)], layout=4) + DRAW,
    "short-buffer": intl_input([record("traffic", 1)], layout=1) + bytes([5]) + DRAW,
    "settings-and-reset": intl_input([record("body", 1)]) + bytes([OP_SETTING, 2, 0]) + DRAW
                          + bytes([OP_DROP, 0]) + DRAW,
    "full-hd-labels": intl_input([record("face", i, mask=0xFF, mask_ex=0x03, label=b"Bo",
                                         hh=h) for i, h in enumerate((20, 60, 120))])
                      + draw("1920x1080"),
    "cjk-names-in-4k": intl_input([record("face", i, mask=0x02, mask_ex=0x01, cjk_from=10 * i)
                                   for i in range(8)]) + draw("4096x2160"),
    "windows-of-no-pixels": intl_input([record("face", 1, mask=0xFF, mask_ex=0x03)])
                            + draw("0x0") + draw("1x1"),
    "stamps-beyond-16-bits": intl_input([record("face", 1, pts=0xFFFEFFFF),
                                         record("body", 2, pts=65536)])
                             + draw(pts=0xFFFFFFFF) + draw(pts=0),
    "tracks-behind-moving-objects": decor((TRACKS_ON, 0, 3))
                                    + walk("face", 1, [(30 + 20 * i, 40 + 9 * i) for i in range(8)])
                                    + walk("traffic", 2, [(200 - 15 * i, 100) for i in range(4)]),
    "centre-tracks-of-few-points": decor((TRACKS_ON | TRACKS_CENTRE, 3, 16))
                                   + walk("body", 3, [(90, 10 + 30 * i) for i in range(6)]),
    "tracks-beyond-their-bounds": decor((TRACKS_ON, 0xF0, 0, 0))
                                  + walk("face", 1, [(100, 100), (110, 120)]),
    "every-shape-kind-with-a-clock": decor((TRACKS_ON, 0, 0), EVERY_SHAPE, seconds=1767225600,
                                           event=1)
                                     + walk("face", 1, [(100, 100), (110, 130), (120, 160)])
                                     + draw("1920x1080"),
    "objects-crossing-counted-lines": decor((TRACKS_ON, 5, 2), EVERY_SHAPE[:2], event=3)
                                      + walk("body", 4, [(60, 120 + 10 * i) for i in range(6)])
                                      + walk("body", 4, [(60, 170 - 10 * i) for i in range(6)]),
    "shapes-and-tracks-changed-between-draws": b"".join([
        decor((TRACKS_ON, 0, 6), EVERY_SHAPE), walk("face", 1, [(40, 150), (40, 155), (40, 160)]),
        decor((0, 0, 0), EVERY_SHAPE[1:3], event=2), walk("face", 1, [(40, 165), (40, 170)]),
        decor((TRACKS_ON, 0xF1, 2, 0), EVERY_SHAPE[:1]), walk("face", 1, [(40, 140)]), decor()]),
}

MOTION = {
    "two-by-two": motion_input([grid(2, 2)]) + DRAW,
    "sixteen-square": motion_input([grid(16, 16, seed=3)]) + DRAW,
    "empty-and-negative": motion_input([grid(0, 4, sized=False), grid(-1, 3, sized=False),
                                         grid(3, -8192, sized=False)]) + DRAW,
    "overflowing-size": motion_input([grid(46341, 46341, sized=False),
                                       grid(32768, "max", sized=False)]) + DRAW,
    "finer-than-the-analysis-space": motion_input([grid(8193, 1, sized=False),
                                                    grid(1, 8192)]) + DRAW,
    "null-cells": motion_input([grid(3, 3, null=True), grid(1, 1)]) + DRAW,
    "list-limit": b"".join(motion_input([grid(1, 1)]) for _ in range(12)) + DRAW,
    "ageing": b"".join(motion_input([grid(2, 1)], step=0xF2) + DRAW for _ in range(3)),
    "corner-marks": bytes([OP_SETTING, 2, 1]) + motion_input([grid(4, 4, seed=1)]) + DRAW,
    "full-hd-window": motion_input([grid(100, 64, seed=2)]) + draw("1920x1080"),
    "shapes-and-tracks-with-cells": decor((TRACKS_ON, 0, 2), EVERY_SHAPE, seconds=86400)
                                    + motion_input([grid(4, 4, seed=1)]) + DRAW,
}

# motion_large takes grids up to the analysis space; each of these is costly on purpose.
MOTION_LARGE = {
    "thousand-square": motion_input([grid(1000, 1000, seed=1)]) + draw("1920x1080"),
    "two-large-grids": motion_input([grid(8192, 256, seed=2), grid(256, 8192, seed=4)]) + DRAW,
}


# gl_submit: the host state bits, then calls, each an operation byte and its own bytes.
G_LINE, G_POLYLINE, G_RECT, G_RECT_EX, G_STRING, G_PEN = range(6)
COORD = {0: 0, 1: 1, 5: 2, 37: 3, 100: 4, 160: 5, 239: 6, 319: 7, 320: 8, -1: 9, -50: 10,
         1000: 11, 1e5: 12, -1e5: 13, 3e9: 14, -3e9: 15}
FONT_SIZE = {15: 0, 20: 1, 27: 2, 54: 3, 12: 4, 0: 5, -1: 6, 1: 7, 100: 8, 300: 9, 1000: 10,
             5440: 11}
GL_TEXT = {"ID=1234": 0, "name": 1, "celsius": 2, "": 3, "conversions": 4, "score": 5,
           "invalid": 6, "space": 7}
LABEL_OUTLINE = [(37, 37), (160, 37), (160, 100), (37, 100), (37, 37)]


def points(pairs):
    return b"".join(bytes([COORD[x], COORD[y]]) for x, y in pairs)


def gl_string(text, outline=LABEL_OUTLINE, font_size=27, rgb=(255, 0, 0)):
    """text: a key of GL_TEXT, or a list of CJK code points."""
    if isinstance(text, str):
        head = bytes([0, GL_TEXT[text]])
    else:
        head = bytes([0xE0, 3 * len(text)]) + b"".join(
            struct.pack("<H", code - 0x4E00) for code in text)
    return (bytes([G_STRING]) + head + bytes([len(outline) - 2]) + points(outline) + bytes(rgb)
            + bytes([FONT_SIZE[font_size]]))


def gl_pen(width=3, rgb=(0, 255, 0)):
    """Makes and selects a pen; bytes([G_PEN, 0]) destroys the last one made."""
    return bytes([G_PEN, 1, width]) + bytes(rgb)


GL_SUBMIT = {
    "label-box-and-line": bytes([0]) + gl_string("ID=1234")
                          + bytes([G_RECT_EX]) + points([(37, 100), (160, 37)]) + bytes([1, 3])
                          + bytes([G_LINE]) + points([(0, 0), (319, 239)]),
    "pens-and-shapes": bytes([0]) + gl_pen() + bytes([G_POLYLINE, 4])
                       + points([(1, 1), (100, 5), (160, 239), (1, 1)])
                       + bytes([G_RECT]) + points([(5, 100), (100, 5)]) + bytes([1])
                       + bytes([G_PEN, 0]),
    "host-state-all-set": bytes([0x7F]) + gl_string("name", font_size=54)
                          + gl_string("celsius", font_size=100),
    "text-far-outside": bytes([0]) + gl_string("score", [(3e9, -3e9), (-3e9, 3e9)], 20)
                        + gl_string("invalid", [(1e5, 1), (1e5, 1)], 15),
}


# api_sequence: each call is an operation byte (bit 7: draw the port afterwards), a port byte and
# the call's own bytes, in the order the harness reads them.
(A_OPEN, A_CLOSE, A_ENABLE, A_ENABLE_EX, A_LINE_TYPE, A_LINE_WIDTH, A_OBJECTS, A_GOODS, A_GRIDS,
 A_RAW, A_DRAW_PTS, A_DRAW, A_RESET, A_CLEAN, A_IOCTL, A_STARTUP_CLEANUP, A_PORT_CHECKS,
 A_LOG_OPTION, A_ADVANCE, A_RECORD_FRAME, A_SHAPES) = range(21)
A_TRACKS = 0x7F  # an op value of its own, outside the table's modulo
THEN_DRAW = 0x80
PORT = {3: 0, 512: 1, -1: 2, "min": 0xE8, 513: 0xE9, "max": 0xEA}
MOTION_TYPE, INTL_TYPE, UNKNOWN_TYPE = 0, 1, 0xD0
ENABLE_ONE, ENABLE_ZERO = 0, 2            # kEnableValues
CLASS_CODE = {"face": 0, "traffic": 1, "body": 2, "goods": 3, "unknown": 4}
LAYOUT = {"exact": 0, "short": 1, "long": 2, "empty": 3, "negative": 4, "null": 5,
          "off-alignment": 0x10}


def call(op, port, *args, draw=False):
    """draw=True follows the call with a draw of its port at the bases' frame."""
    return (bytes([op | (THEN_DRAW if draw else 0), PORT[port]]) + b"".join(args)
            + (bytes([NEAR, NEAR]) if draw else b""))


def api_object(kind, object_id=1, mask=0x02, mask_ex=0, label=b""):
    """One envelope; kind None is the leading record of a goods batch, whose class is fixed."""
    head = b"" if kind is None else bytes([CLASS_CODE[kind]])
    body = bytes([object_id, NEAR, NEAR, 1]) + placement()
    kind = kind or "goods"
    if kind == "face":
        body += bytes([17, 200, mask, mask_ex, 1, 1, 1, 3]) + struct.pack("<h", 20) + name(label)
    elif kind == "traffic":
        body += bytes([4, mask, 7])
    elif kind == "body":
        body += bytes([5, 1, mask])
    else:
        body += u32(6) + bytes([mask]) + name(label)
    return head + body


def api_input(records, layout="exact", extra=b""):
    """The count, the records, the buffer's layout (with its own bytes) and the frame number."""
    return (bytes([len(records)]) + b"".join(records) + bytes([LAYOUT[layout]]) + extra
            + bytes([NEAR]))


def api_grid(rows, cols, fill=1):
    return bytes([NEAR, NEAR, rows, cols, fill])


def objects(port, records, layout="exact", extra=b""):
    return call(A_OBJECTS, port, api_input(records, layout, extra), draw=True)


def enable(port, data_type, value=ENABLE_ONE):
    return call(A_ENABLE, port, bytes([data_type, value]))


DRAW_NEAR = bytes([NEAR, NEAR])
# Bytes after the kind byte of each port check: life count, pen, last error, refresh, time, idle,
# show type, frame number.
CHECK_ARGUMENT_BYTES = (5, 12, 0, 4, 8, 0, 4, 1)
OPEN_3 = call(A_OPEN, 3) + enable(3, INTL_TYPE)
FACE = api_object("face", 1, mask=0xFF, mask_ex=3, label=b"Ann")
TRAFFIC = api_object("traffic", 2)
BODY = api_object("body", 3)
GOODS = api_object("goods", 4, mask=0x07, label=b"tea")

def tracks(flags=1, max_points=0, width=3, size_form=0, length_form=0, null=False):
    """size_form and length_form 0xE0 and above pick an odd record size or length."""
    return call(A_TRACKS, 3, bytes([size_form, 0, flags, max_points, width, length_form,
                                    0 if null else 1]))


RECORD_320x240 = call(A_RECORD_FRAME, 3, bytes([NEAR, NEAR, 24, 21, 0]))


def every_call(port):
    """Each call that takes a port once, with both data types where it takes one."""
    typed = [(A_ENABLE, [ENABLE_ONE]), (A_ENABLE_EX, [CLASS_CODE["face"], ENABLE_ONE]),
             (A_ENABLE_EX, [CLASS_CODE["unknown"], ENABLE_ONE]), (A_LINE_TYPE, [1]),
             (A_LINE_WIDTH, [3]), (A_RESET, [])]
    calls = [call(op, port, bytes([data_type] + rest))
             for op, rest in typed for data_type in (INTL_TYPE, MOTION_TYPE, UNKNOWN_TYPE)]
    calls += [
        call(A_OBJECTS, port, api_input([FACE])), call(A_GOODS, port, api_input([GOODS[1:]])),
        call(A_GRIDS, port, api_input([api_grid(2, 2)])),
        call(A_RAW, port, bytes([4, 1, 2, 3, 4, 0, NEAR])), call(A_DRAW_PTS, port, DRAW_NEAR),
        call(A_DRAW, port, u32(0)), call(A_CLEAN, port, u32(0)),
        call(A_IOCTL, port, bytes([1, 2, 1]))]
    calls += [call(A_PORT_CHECKS, port, bytes([k]) + bytes(n))
              for k, n in enumerate(CHECK_ARGUMENT_BYTES)]
    return b"".join(calls)


API = {
    "every-call-on-an-open-port": call(A_OPEN, 512) + every_call(512),
    "every-call-after-close": call(A_OPEN, 512) + call(A_CLOSE, 512) + every_call(512),
    "every-call-past-the-limit": every_call(513),
    "open-input-draw-close": b"".join([
        OPEN_3, objects(3, [FACE, TRAFFIC, BODY, GOODS]), call(A_CLOSE, 3),
        call(A_DRAW_PTS, 3, DRAW_NEAR)]),
    "ports-at-and-past-the-limit": b"".join(
        [call(A_OPEN, p, draw=True) for p in (512, 513, "max", -1, "min", 512)]
        + [enable(513, INTL_TYPE), call(A_CLOSE, "min"), call(A_RESET, "min", bytes([INTL_TYPE]))]),
    "reopen-drops-the-store": b"".join([
        OPEN_3, objects(3, [FACE, TRAFFIC]), call(A_CLOSE, 3), OPEN_3,
        call(A_DRAW_PTS, 3, DRAW_NEAR)]),
    "goods-batch": OPEN_3 + call(A_GOODS, 3, api_input([
        api_object(None, 1, mask=0x07, label=b"rice"), api_object("face", 2),
        api_object("goods", 3)]), draw=True),
    "motion-grids": b"".join([
        call(A_OPEN, -1), enable(-1, MOTION_TYPE), call(A_LINE_TYPE, -1, bytes([MOTION_TYPE, 1])),
        call(A_GRIDS, -1, api_input([api_grid(2, 2), api_grid(8, 8, 3), api_grid(0, 4),
                                     api_grid(0xD0, 3)]), draw=True)]),
    "buffer-lengths": b"".join([
        OPEN_3, objects(3, [FACE], "short", bytes([5])),
        objects(3, [TRAFFIC], "long", bytes([3, 9, 9, 9, 9])), objects(3, [BODY], "negative"),
        objects(3, [FACE], "null"), objects(3, [FACE], "empty"),
        objects(3, [FACE], "off-alignment")]),
    "settings-of-every-kind": b"".join([
        OPEN_3, call(A_ENABLE_EX, 3, bytes([INTL_TYPE, CLASS_CODE["face"], ENABLE_ZERO])),
        call(A_ENABLE_EX, 3, bytes([INTL_TYPE, CLASS_CODE["unknown"], 0])),
        call(A_ENABLE_EX, 3, bytes([MOTION_TYPE, CLASS_CODE["unknown"], 0])),
        call(A_LINE_TYPE, 3, bytes([INTL_TYPE, 0])), call(A_LINE_WIDTH, 3, bytes([INTL_TYPE, 6])),
        enable(3, UNKNOWN_TYPE), objects(3, [FACE, TRAFFIC, BODY, GOODS]),
        call(A_RESET, 3, bytes([UNKNOWN_TYPE])), call(A_CLEAN, 3, u32(0))]),
    "ioctl-and-port-checks": b"".join(
        [OPEN_3]
        + [call(A_IOCTL, p, bytes([command, length, 1]))
           for p in (3, 512) for command, length in ((0, 3), (7, 5))]
        + [call(A_PORT_CHECKS, 3, bytes([k]) + bytes(n))
           for k, n in enumerate(CHECK_ARGUMENT_BYTES)]),
    "cleanup-keeps-ports-open": b"".join([
        call(A_STARTUP_CLEANUP, 3, bytes([1])), OPEN_3,
        call(A_STARTUP_CLEANUP, 3, bytes([0]), draw=True), objects(3, [FACE]),
        call(A_STARTUP_CLEANUP, 3, bytes([1]))]),
    "silent-log-options": b"".join([
        call(A_LOG_OPTION, 3, u32(1)), OPEN_3, objects(3, [FACE, TRAFFIC, BODY, GOODS]),
        call(A_LOG_OPTION, 3, u32(0xF9))]),
    "tracks-of-every-status": b"".join([
        OPEN_3, tracks(), tracks(max_points=21), tracks(width=17), tracks(size_form=0xE1),
        tracks(length_form=0xE7), tracks(null=True), tracks(flags=3, max_points=4, width=16),
        objects(3, [FACE, TRAFFIC, BODY]), call(A_ADVANCE, 3, bytes([2])),
        objects(3, [FACE, TRAFFIC, BODY]), RECORD_320x240, call(A_CLOSE, 3), tracks(),
        OPEN_3, tracks(flags=0, max_points=20, width=0)]),
    "ageing-and-unknown-types": b"".join([
        OPEN_3, objects(3, [TRAFFIC, BODY]), call(A_ADVANCE, 3, bytes([0xF8]), draw=True),
        call(A_RAW, 3, bytes([8]) + bytes(range(8)) + bytes([0, NEAR])), objects(3, [TRAFFIC])]),
}


# Hand-made inputs that made a fuzzer fail before the fault was fixed, for fuzz/regressions/.
REGRESSIONS = {
    # A stamp one period below a drawn PTS near the top of the 32-bit range matches it; the sums
    # of the wrap-around test overflowed there.
    "object_store": {
        "pts-one-period-apart-near-the-top": intl_input([record("face", 1, pts=0xFFFEFFFF)])
                                             + draw(pts=0xFFFFFFFF),
    },
    # Every cell of a grid as fine as the analysis space moving: 268 million lines for one frame.
    "motion_large": {
        "every-cell-of-the-analysis-space-moving": motion_input([grid(8192, 8192, seed=0)]) + DRAW,
    },
    # A label, glyphs of 1700 pixels that take the bitmaps beyond their bound in one frame, and a
    # label that asks for a font again once they are: the first label's pages were released.
    "gl_submit": {
        "glyph-pages-released-within-a-frame": bytes([0]) + gl_string("ID=1234")
        + b"".join(gl_string([0x4E00 + 4 * k + i for i in range(4)], font_size=5440)
                   for k in range(3)) + gl_string("score"),
    },
}


def write(target, seeds, folder="corpus"):
    folder = os.path.join(HERE, folder, target)
    os.makedirs(folder, exist_ok=True)
    for seed_name, data in seeds.items():
        with open(os.path.join(folder, seed_name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    write("intl_input", INTL)
    write("object_store", INTL)
    write("motion_input", MOTION)
    write("motion_store", MOTION)
    write("motion_large", MOTION_LARGE)
    write("api_sequence", API)
    write("gl_submit", GL_SUBMIT)
    for target, inputs in REGRESSIONS.items():
        write(target, inputs, "regressions")

#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpus, one file per scenario, in the byte format that
fuzz/harness reads (see intl_input_harness.cpp, motion_input_harness.cpp and
api_sequence_harness.cpp). Run from anywhere; the fuzzers' own finds are merged into the same
folders by KESTRIX_FUZZ_MERGE=1 scripts/fuzz."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

OP_INPUT, OP_DRAW, OP_SETTING, OP_DROP = 0, 3, 4, 5
CLASS = {"face": 0, "traffic": 1, "body": 2, "goods": 3}
NEAR = 32          # a stamp byte that gives the base itself
EXACT = 0          # HostBuffer layout byte: the whole buffer, aligned
MEASURE = {"zero": 0, "half": 1, "nan": 4, "inf": 5, "-inf": 6, "max": 7}


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def placement(colour=0x00FF00, cx=117, cy=117, hw=40, hh=40):
    return u32(colour) + bytes([cx, cy, hw, hh])


def name(text=b"", fill=None):
    if fill is not None:
        return bytes([2 + 4 * fill])
    if not text:
        return bytes([0])
    return bytes([1, len(text) - 1]) + bytes(c - 0x20 for c in text)


def payload(kind, mask=0x02, mask_ex=0, measure="half", label=b"", fill=None, null=False):
    if null:
        return bytes([0])
    m = MEASURE[measure]
    if kind == "face":
        return (bytes([1]) + placement() + u32(17) + bytes([200, 100, mask, mask_ex])
                + bytes([m] * 4) + struct.pack("<h", -1) + bytes([m, m]) + name(label, fill))
    if kind == "traffic":
        return bytes([1]) + placement() + u32(4) + bytes([mask, 7])
    if kind == "body":
        return bytes([1]) + placement() + u32(5) + bytes([m, mask])
    return bytes([1]) + placement() + u32(6) + bytes([mask]) + name(label, fill)


def record(kind, object_id, **fields):
    return bytes([CLASS[kind], object_id, NEAR, NEAR, 0]) + u32(0) + payload(kind, **fields)


def intl_input(records, step=1, layout=EXACT):
    return (bytes([OP_INPUT, step, len(records)]) + b"".join(records)
            + bytes([NEAR, 1, layout]))


def grid(rows, cols, seed=0, null=False, sized=True):
    """rows and cols are size bytes: below 0xC0 the size itself, from 0xC0 on an extreme."""
    cells = bytes([seed, 1]) if sized and not null else b""
    return bytes([NEAR, NEAR, rows, cols, 0 if null else 1]) + cells


def motion_input(grids, step=1, layout=EXACT):
    return bytes([OP_INPUT, step, len(grids)]) + b"".join(grids) + bytes([NEAR, 1, layout])


DRAW = bytes([OP_DRAW, NEAR, NEAR])

INTL = {
    "face-box-and-labels": intl_input([record("face", 1, mask=0xFF, mask_ex=0x03,
                                              label=b"Alice")]) + DRAW,
    "one-of-each-class": intl_input([record("face", 1), record("traffic", 2),
                                     record("body", 3), record("goods", 4)]) + DRAW,
    "goods-batch": intl_input([record("goods", 1, mask=0x0B, label=b"box"),
                               record("face", 2)]) + DRAW,
    "names-filling-their-fields": intl_input([record("face", 1, mask_ex=1, fill=0),
                                              record("goods", 2, mask=0x08, fill=1)]) + DRAW,
    "non-finite-measures": intl_input([record("face", 1, mask=0xFD, mask_ex=2, measure="nan"),
                                       record("body", 2, mask=0x05, measure="inf")]) + DRAW,
    "null-payloads": intl_input([record("goods", 1, null=True), record("face", 2),
                                 record("traffic", 3, null=True)]) + DRAW,
    "history-ageing": b"".join(intl_input([record("traffic", 1)], step=0xF3) + DRAW
                               for _ in range(4)),
    "misaligned-buffer": intl_input([record("traffic", 1)], layout=1) + bytes([5]) + DRAW,
    "settings-and-reset": intl_input([record("body", 1)]) + bytes([OP_SETTING, 2, 0]) + DRAW
                          + bytes([OP_DROP, 0]) + DRAW,
}

MOTION = {
    "two-by-two": motion_input([grid(2, 2)]) + DRAW,
    "sixteen-square": motion_input([grid(16, 16, seed=3)]) + DRAW,
    "empty-and-negative": motion_input([grid(0, 4, sized=False), grid(0xC0, 3, sized=False),
                                         grid(3, 0xC1, sized=False)]) + DRAW,
    "overflowing-size": motion_input([grid(0xC6, 0xC6, sized=False),
                                       grid(0xC7, 0xC2, sized=False)]) + DRAW,
    "null-cells": motion_input([grid(3, 3, null=True), grid(1, 1)]) + DRAW,
    "list-limit": b"".join(motion_input([grid(1, 1)]) for _ in range(12)) + DRAW,
    "ageing": b"".join(motion_input([grid(2, 1)], step=0xF2) + DRAW for _ in range(3)),
    "corner-marks": bytes([OP_SETTING, 2, 1]) + motion_input([grid(4, 4, seed=1)]) + DRAW,
}


# api_sequence: each call is an operation byte (bit 7: draw the port afterwards), a port byte and
# the call's own bytes, in the order the harness reads them.
(A_OPEN, A_CLOSE, A_ENABLE, A_ENABLE_EX, A_LINE_TYPE, A_LINE_WIDTH, A_OBJECTS, A_GOODS, A_GRIDS,
 A_RAW, A_DRAW_PTS, A_DRAW, A_RESET, A_CLEAN, A_IOCTL, A_STARTUP_CLEANUP, A_PORT_CHECKS,
 A_LOG_OPTION, A_ADVANCE) = range(19)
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
    "ageing-and-unknown-types": b"".join([
        OPEN_3, objects(3, [TRAFFIC, BODY]), call(A_ADVANCE, 3, bytes([0xF8]), draw=True),
        call(A_RAW, 3, bytes([8]) + bytes(range(8)) + bytes([0, NEAR])), objects(3, [TRAFFIC])]),
}


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for seed_name, data in seeds.items():
        with open(os.path.join(folder, seed_name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    write("intl_input", INTL)
    write("motion_input", MOTION)
    write("api_sequence", API)

#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpus, one file per scenario, in the byte format that
fuzz/harness reads (see intl_input_harness.cpp and motion_input_harness.cpp). Run from anywhere;
the fuzzers' own finds are merged into the same folders by scripts/fuzz --merge."""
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


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for seed_name, data in seeds.items():
        with open(os.path.join(folder, seed_name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    write("intl_input", INTL)
    write("motion_input", MOTION)

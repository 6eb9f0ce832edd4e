#!/usr/bin/env python3
"""Writes src/win/quorvel.ico: the program's icon, a blue disc with two students, the picture
of the division button. Drawn here with plain arithmetic (4 x 4 samples per pixel), so it can
be made again on any machine: python3 tools/make_icon.py"""
import math
import os
import struct
import zlib

SIZES_BMP = (16, 24, 32, 48)
SIZE_PNG = 256
SAMPLES = 4

TOP = (0x57, 0x96, 0xE2)
BOTTOM = (0x2C, 0x63, 0xB8)


def inside_bezier_body(x, y, cx):
    # The body of a student: the area under a cubic arch from (cx-0.45, 0.82) to (cx+0.45, 0.82)
    # with control points at height 0.05, closed by the straight base.
    if y > 0.82:
        return False
    t = (x - (cx - 0.45)) / 0.9
    if t < 0 or t > 1:
        return False
    # The arch's x runs linearly enough in t for this control-point layout: x(t) is symmetric.
    top = (1 - t) ** 3 * 0.82 + 3 * (1 - t) ** 2 * t * 0.05 + 3 * (1 - t) * t ** 2 * 0.05 + t ** 3 * 0.82
    return y >= top


def sample(x, y):
    """Colour (r, g, b, a) at a point of the square -1..1."""
    r = math.hypot(x, y)
    if r > 1.0:
        return (0, 0, 0, 0)
    if r > 0.92:
        return (255, 255, 255, 230)  # the ring
    # The glyph in the inner 0.6 of the disc.
    gx, gy = x / 0.6, y / 0.6
    for cx in (-0.48, 0.48):
        if math.hypot(gx - cx, gy + 0.42) <= 0.3 or inside_bezier_body(gx, gy, cx):
            return (255, 255, 255, 255)
    f = (y + 1) / 2
    return tuple(round(TOP[i] + (BOTTOM[i] - TOP[i]) * f) for i in range(3)) + (255,)


def render(size):
    """Rows of (r, g, b, a), top row first, premultiplied while averaging."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / size) * 2 - 1
                    y = ((py + (sy + 0.5) / SAMPLES) / size) * 2 - 1
                    r, g, b, a = sample(x * 1.04, y * 1.04)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(a),))
        rows.append(row)
    return rows


def bmp_entry(size):
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # the alpha channel decides; the mask shows everything
    return header + pixels + mask


def png_entry(size):
    rows = render(size)
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    entries = [(s, bmp_entry(s)) for s in SIZES_BMP] + [(SIZE_PNG, png_entry(SIZE_PNG))]
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in entries)
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "win", "quorvel.ico")
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

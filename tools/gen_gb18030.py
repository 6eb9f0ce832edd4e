#!/usr/bin/python3
"""Writes src/text/gb18030_table.cpp and src/text/gbk_encode_table.h from the GB18030 and GBK
converters of the C library (glibc iconv).

glibc's GB18030 is the mapping the program follows, so every table here is read from it
code by code, and the whole code space is checked against it before anything is written:

  * single bytes: what each byte 0x00-0xFF alone decodes to;
  * two-byte codes: lead 0x81-0xFE, trail 0x40-0x7E and 0x80-0xFE, as Unicode values;
  * four-byte codes: the whole linear space 0x81308130-0xFE39FE39 as ranges that map to
    consecutive code points (or to nothing), which includes the linear rule for the
    supplementary planes from 0x90308130.

Encoding is the inverse: the shortest code that decodes to a character. The script checks that
this is what iconv produces for every Unicode scalar value and stops if it is not.

gbk_encode_table.h is the compile-time encoder's table (text/gbk_literal.h): every character
that GBK holds, with its two-byte code. A character counts as held when glibc's GBK converter
gives it the same two bytes as GB18030 does, so the private-use area, the euro sign (0x80 in
GBK, no single byte in GB18030) and the characters GB18030 added to the two-byte area are left
out: texts written in the program must read the same to every GBK reader.

Usage: /usr/bin/python3 tools/gen_gb18030.py [table.cpp path [gbk_encode_table.h path]]
(takes about ten seconds)
"""

import ctypes
import ctypes.util
import os
import sys

NO_CHAR = 0xFFFFFFFF
LEADS = range(0x81, 0xFF)
TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))
FOUR_BYTE_COUNT = 126 * 10 * 126 * 10


class Iconv:
    """One conversion direction of glibc iconv, a whole input at a time."""

    _libc = None

    def __init__(self, to_code, from_code):
        if Iconv._libc is None:
            libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
            libc.iconv_open.restype = ctypes.c_void_p
            libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
            libc.iconv.restype = ctypes.c_size_t
            libc.iconv.argtypes = [ctypes.c_void_p] + [
                ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)] * 2
            libc.gnu_get_libc_version.restype = ctypes.c_char_p
            Iconv._libc = libc
        self._cd = Iconv._libc.iconv_open(to_code.encode(), from_code.encode())
        if self._cd in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"iconv cannot convert {from_code} to {to_code}")
        self._in = ctypes.create_string_buffer(16)
        self._out = ctypes.create_string_buffer(64)

    @staticmethod
    def libc_version():
        return Iconv._libc.gnu_get_libc_version().decode()

    def __call__(self, data):
        """The converted bytes, or None when iconv rejects any part of the input."""
        libc = Iconv._libc
        libc.iconv(self._cd, None, None, None, None)
        ctypes.memmove(self._in, data, len(data))
        in_ptr = ctypes.c_void_p(ctypes.addressof(self._in))
        in_left = ctypes.c_size_t(len(data))
        out_ptr = ctypes.c_void_p(ctypes.addressof(self._out))
        out_left = ctypes.c_size_t(len(self._out))
        result = libc.iconv(self._cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                            ctypes.byref(out_ptr), ctypes.byref(out_left))
        if result == ctypes.c_size_t(-1).value or in_left.value:
            return None
        # Flush any pending shift state so that the output is complete.
        if libc.iconv(self._cd, None, None, ctypes.byref(out_ptr),
                      ctypes.byref(out_left)) == ctypes.c_size_t(-1).value:
            return None
        return self._out.raw[:len(self._out) - out_left.value]


class Gb18030:
    def __init__(self):
        self._decode = Iconv("UTF-32LE", "GB18030")
        self._encode = Iconv("GB18030", "UTF-32LE")

    def decode(self, data):
        """The single code point `data` decodes to, or NO_CHAR."""
        out = self._decode(data)
        if out is None or len(out) != 4:
            return NO_CHAR
        return int.from_bytes(out, "little")

    def encode(self, code_point):
        return self._encode(code_point.to_bytes(4, "little"))


def four_byte_code(linear):
    b4 = linear % 10
    linear //= 10
    b3 = linear % 126
    linear //= 126
    b2 = linear % 10
    b1 = linear // 10
    return bytes([0x81 + b1, 0x30 + b2, 0x81 + b3, 0x30 + b4])


def read_tables(gb):
    single = [gb.decode(bytes([b])) for b in range(256)]
    for b in LEADS:
        if single[b] != NO_CHAR:
            sys.exit(f"lead byte {b:#04x} decodes alone; the decoder cannot tell it from a lead")
    two = [gb.decode(bytes([lead, trail])) for lead in LEADS for trail in TRAILS]
    print(f"two-byte codes: {sum(c != NO_CHAR for c in two)} of {len(two)} mapped", file=sys.stderr)

    ranges = []  # [linear start, first code point or NO_CHAR]
    prev = None
    for linear in range(FOUR_BYTE_COUNT):
        c = gb.decode(four_byte_code(linear))
        if prev is None or (c == NO_CHAR) != (prev == NO_CHAR) or (
                c != NO_CHAR and c != prev + 1):
            ranges.append([linear, c])
        prev = c
        if linear % 200000 == 0:
            print(f"four-byte codes: {linear}/{FOUR_BYTE_COUNT}", file=sys.stderr)
    print(f"four-byte ranges: {len(ranges)}", file=sys.stderr)
    return single, two, ranges


def two_byte_code(index):
    return bytes([LEADS[0] + index // len(TRAILS), TRAILS[index % len(TRAILS)]])


def check_encoding(gb, single, two, ranges):
    """Every scalar value must encode in iconv to the shortest code that decodes to it."""
    shortest = {}

    def offer(code_point, code):
        if code_point == NO_CHAR:
            return
        held = shortest.get(code_point)
        if held is not None and len(held) == len(code):
            sys.exit(f"U+{code_point:04X} has two codes of one length: {held.hex()} {code.hex()}")
        if held is None or len(code) < len(held):
            shortest[code_point] = code

    for b, c in enumerate(single):
        offer(c, bytes([b]))
    for i, c in enumerate(two):
        offer(c, two_byte_code(i))
    bounds = [r[0] for r in ranges[1:]] + [FOUR_BYTE_COUNT]
    for (start, first), end in zip(ranges, bounds):
        if first != NO_CHAR:
            for k in range(end - start):
                offer(first + k, four_byte_code(start + k))

    for cp in range(0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        got = gb.encode(cp)
        want = shortest.get(cp)
        if got != want:
            sys.exit(f"U+{cp:04X}: iconv gives {got and got.hex()}, tables give {want and want.hex()}")
        if cp % 0x40000 == 0:
            print(f"encode check: U+{cp:04X}", file=sys.stderr)
    missing = [cp for cp in range(0x110000) if cp not in shortest and not 0xD800 <= cp <= 0xDFFF]
    print(f"scalar values without a code: {len(missing)}", file=sys.stderr)
    return shortest


def gbk_pairs(shortest):
    """(code point, two-byte code) for every non-ASCII character GBK holds, sorted."""
    gbk = Iconv("GBK", "UTF-32LE")
    pairs = []
    for cp, code in shortest.items():
        if len(code) != 2 or gbk(cp.to_bytes(4, "little")) != code:
            continue
        if cp > 0xFFFF:
            sys.exit(f"U+{cp:04X}: a GBK character outside the basic plane")
        pairs.append((cp, int.from_bytes(code, "big")))
    pairs.sort()
    print(f"GBK two-byte characters: {len(pairs)}", file=sys.stderr)
    return pairs


def hex_list(values, per_line, indent="    "):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append(indent + ", ".join(
            "kNoChar" if v == NO_CHAR else f"0x{v:04X}" for v in values[i:i + per_line]) + ",")
    return lines


def render(single, two, ranges):
    out = [
        "// Generated by tools/gen_gb18030.py from the GB18030 converter of glibc "
        f"{Iconv.libc_version()}.",
        "// Do not edit: run the script again.",
        "// clang-format off",
        '#include "text/gb18030_table.h"',
        "",
        "namespace qv::text::gb18030 {",
        "",
        "const char32_t kSingleByte[256] = {",
    ]
    out += hex_list(single, 16)
    out += ["};", "", f"const char32_t kTwoByte[{len(LEADS)} * kTrailsPerLead] = {{"]
    per_lead = len(TRAILS)
    for n, lead in enumerate(LEADS):
        out.append(f"    // {lead:02X}40-{lead:02X}FE")
        out += hex_list(two[n * per_lead:(n + 1) * per_lead], 12)
    out += ["};", "", f"const FourByteRange kFourByteRanges[{len(ranges)}] = {{"]
    for start, first in ranges:
        code = four_byte_code(start).hex().upper()
        target = "kNoChar" if first == NO_CHAR else f"0x{first:04X}"
        out.append(f"    {{{start}, {target}}},  // {code}")
    out += ["};", f"const std::size_t kFourByteRangeCount = {len(ranges)};", "",
            "}  // namespace qv::text::gb18030", ""]
    return "\n".join(out)


def render_gbk(pairs):
    out = [
        "// Generated by tools/gen_gb18030.py from the GB18030 and GBK converters of glibc "
        f"{Iconv.libc_version()}.",
        "// Do not edit: run the script again.",
        "// clang-format off",
        "#pragma once",
        "",
        "#include <cstdint>",
        "",
        "namespace qv::text::gbk_table {",
        "",
        "// Every non-ASCII character GBK holds as (code point << 16) | two-byte code, sorted.",
        f"inline constexpr uint32_t kByCodePoint[{len(pairs)}] = {{",
    ]
    per_line = 10
    for i in range(0, len(pairs), per_line):
        out.append("    " + ", ".join(f"0x{cp:04X}{code:04X}" for cp, code in pairs[i:i + per_line])
                   + ",")
    out += ["};", "", "}  // namespace qv::text::gbk_table", ""]
    return "\n".join(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "src/text/gb18030_table.cpp")
    gbk_target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        root, "src/text/gbk_encode_table.h")
    gb = Gb18030()
    single, two, ranges = read_tables(gb)
    shortest = check_encoding(gb, single, two, ranges)
    pairs = gbk_pairs(shortest)
    with open(target, "w", encoding="ascii", newline="\n") as f:
        f.write(render(single, two, ranges))
    print(f"wrote {target}", file=sys.stderr)
    with open(gbk_target, "w", encoding="ascii", newline="\n") as f:
        f.write(render_gbk(pairs))
    print(f"wrote {gbk_target}", file=sys.stderr)


if __name__ == "__main__":
    main()

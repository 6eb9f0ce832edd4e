#!/usr/bin/python3
"""Writes src/xls/double_byte_table.cpp: the double-byte code pages that Excel 5.0/95 workbooks
written on Japanese, Korean and Traditional Chinese systems name in their CODEPAGE record (932,
949, 950), each as what its single bytes and its lead-byte/trail-byte pairs stand for in
Unicode, read from Python's codecs of the same names.

A single byte the codec leaves undefined stands for itself as a C1 control (0x80-0x9F) or
U+FFFD otherwise, as in tools/gen_codepages.py. A lead byte is one that begins at least one
defined pair with a trail byte from 0x40 to 0xFE; a pair the codec leaves undefined is 0 in
its row, which the reader takes as U+FFFD.

Usage: /usr/bin/python3 tools/gen_double_byte_pages.py [output path]
"""

import os
import sys

PAGES = [(932, 'cp932'), (949, 'cp949'), (950, 'cp950')]
FIRST_TRAIL, LAST_TRAIL = 0x40, 0xFE
TRAILS = LAST_TRAIL - FIRST_TRAIL + 1


def one_char(data, codec):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or ord(text) > 0xFFFF or 0xD800 <= ord(text) <= 0xDFFF:
        return None
    return ord(text)


def page(codec):
    single, rows, lead_row = [], [], [0] * 256
    for b in range(256):
        unit = one_char(bytes([b]), codec)
        row = [one_char(bytes([b, t]), codec) or 0 for t in range(FIRST_TRAIL, LAST_TRAIL + 1)]
        if unit is None and any(row):
            single.append(0)
            rows.append(row)
            lead_row[b] = len(rows)
        else:
            single.append(unit if unit is not None else (b if 0x80 <= b <= 0x9F else 0xFFFD))
    return single, lead_row, rows


def numbers(values, per_line, width):
    out = []
    for at in range(0, len(values), per_line):
        out.append('    ' + ' '.join(width % v for v in values[at:at + per_line]))
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'src', 'xls',
                                                               'double_byte_table.cpp')
    lines = ['// Written by tools/gen_double_byte_pages.py from Python\'s codecs; run it again',
             '// instead of editing.', '// clang-format off', '#include "xls/codepages.h"', '',
             'namespace qv::xls {', '', 'namespace {', '']
    for number, codec in PAGES:
        single, lead_row, rows = page(codec)
        lines.append('constexpr char16_t kSingle%d[256] = {' % number)
        lines += numbers(single, 16, '0x%04X,')
        lines.append('};')
        lines.append('constexpr uint16_t kLeadRow%d[256] = {' % number)
        lines += numbers(lead_row, 16, '%d,')
        lines.append('};')
        lines.append('constexpr char16_t kPairs%d[%d][%d] = {' % (number, len(rows), TRAILS))
        for row in rows:
            lines.append('  {')
            lines += numbers(row, 16, '0x%04X,')
            lines.append('  },')
        lines.append('};')
        lines.append('')
    lines.append('}  // namespace')
    lines.append('')
    lines.append('const DoubleBytePage* doubleByteCodePage(uint16_t codePage) {')
    for number, _ in PAGES:
        lines.append('    static const DoubleBytePage page%d{kSingle%d, kLeadRow%d, kPairs%d};'
                     % (number, number, number, number))
    lines.append('    switch (codePage) {')
    for number, _ in PAGES:
        lines.append('        case %d: return &page%d;' % (number, number))
    lines.append('        default: return nullptr;')
    lines.append('    }')
    lines.append('}')
    lines.append('')
    lines.append('}  // namespace qv::xls')
    with open(path, 'w', encoding='ascii', newline='\n') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()

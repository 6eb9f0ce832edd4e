#!/usr/bin/python3
"""Writes src/xls/codepages.cpp: the single-byte code pages that old workbooks (Excel 5.0/95 and
earlier keep their texts as bytes) may name in their CODEPAGE record, each as what its 256 bytes
stand for in Unicode, read from Python's codecs.

A byte that a code page leaves undefined stands for itself as a C1 control (0x80-0x9F) or
U+FFFD otherwise, as Windows reads such bytes in its single-byte code pages.

Usage: /usr/bin/python3 tools/gen_codepages.py [output path]
"""

import os
import sys

# Windows code page number -> Python codec. 32768 and 32769 are the numbers old Mac and Windows
# writers put into the record for Mac Roman and Windows Latin 1.
PAGES = [
    (367, 'ascii'), (437, 'cp437'), (720, 'cp720'), (737, 'cp737'), (775, 'cp775'), (850, 'cp850'),
    (852, 'cp852'), (855, 'cp855'), (857, 'cp857'), (858, 'cp858'), (860, 'cp860'),
    (861, 'cp861'), (862, 'cp862'), (863, 'cp863'), (864, 'cp864'), (865, 'cp865'),
    (866, 'cp866'), (869, 'cp869'), (874, 'cp874'), (1250, 'cp1250'), (1251, 'cp1251'),
    (1252, 'cp1252'), (1253, 'cp1253'), (1254, 'cp1254'), (1255, 'cp1255'), (1256, 'cp1256'),
    (1257, 'cp1257'), (1258, 'cp1258'), (10000, 'mac_roman'), (10006, 'mac_greek'),
    (10007, 'mac_cyrillic'), (10029, 'mac_latin2'), (10079, 'mac_iceland'),
    (10081, 'mac_turkish'), (32768, 'mac_roman'), (32769, 'cp1252'),
]


def table(codec):
    out = []
    for b in range(256):
        try:
            out.append(ord(bytes([b]).decode(codec)))
        except UnicodeDecodeError:
            out.append(b if 0x80 <= b <= 0x9F else 0xFFFD)
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'src', 'xls', 'codepages.cpp')
    lines = ['// Written by tools/gen_codepages.py; run it again instead of editing.',
             '#include "xls/codepages.h"', '', 'namespace qv::xls {', '', 'namespace {', '']
    for number, codec in PAGES:
        units = table(codec)
        lines.append('constexpr char16_t kPage%d[256] = {' % number)
        for row in range(0, 256, 12):
            lines.append('    ' + ' '.join('0x%04X,' % u for u in units[row:row + 12]))
        lines.append('};')
        lines.append('')
    lines.append('}  // namespace')
    lines.append('')
    lines.append('const char16_t* singleByteCodePage(uint16_t codePage) {')
    lines.append('    switch (codePage) {')
    for number, _ in PAGES:
        lines.append('        case %d: return kPage%d;' % (number, number))
    lines.append('        default: return nullptr;')
    lines.append('    }')
    lines.append('}')
    lines.append('')
    lines.append('}  // namespace qv::xls')
    with open(path, 'w', encoding='ascii', newline='\n') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()

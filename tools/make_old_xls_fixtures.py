#!/usr/bin/python3
"""Makes the Excel 5.0/95 (BIFF5) workbooks and Excel 2.x-4.0 (BIFF2-4) worksheet files in
tests/data, and the same record streams as seeds for the .xls fuzz target in
fuzz/corpus/xls_reader (bare streams: the target puts them into a container itself). No program at hand writes these formats any more, so each file is put together
here from the record layouts of the format, the way such programs wrote them: a BIFF5
workbook as a "Book" stream inside a compound file, a BIFF2-4 worksheet as a bare record
stream. What each file holds is meant to be read back the same by our reader and by
python3-xlrd (tests/core/test_xls_reader.cpp compares the two).

    /usr/bin/python3 tools/make_old_xls_fixtures.py

Needs nothing but Python 3.
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data')

HEADER = ['学号', '姓名', '性别', '指标分数一', '指标分数二', '指标分数三', '总分']


def record(rid, data=b''):
    return struct.pack('<HH', rid, len(data)) + data


def rk_int(value):
    return ((value << 2) | 2) & 0xFFFFFFFF


def rk_cents(value_times_100):
    return ((value_times_100 << 2) | 3) & 0xFFFFFFFF


def str8(text, enc):
    raw = text.encode(enc)
    return struct.pack('<B', len(raw)) + raw


def str16(text, enc):
    raw = text.encode(enc)
    return struct.pack('<H', len(raw)) + raw


# ---- BIFF5 ----------------------------------------------------------------------------------

def cell(rid, row, col, xf, data):
    return record(rid, struct.pack('<HHH', row, col, xf) + data)


def b5_label(row, col, text, enc, xf=15):
    return cell(0x0204, row, col, xf, str16(text, enc))


def b5_rstring(row, col, text, enc, runs, xf=15):
    data = str16(text, enc) + struct.pack('<B', len(runs))
    for first_char, font in runs:
        data += struct.pack('<BB', first_char, font)
    return cell(0x00D6, row, col, xf, data)


def number(row, col, value, xf=15):
    return cell(0x0203, row, col, xf, struct.pack('<d', value))


def rk(row, col, rk_value, xf=15):
    return cell(0x027E, row, col, xf, struct.pack('<I', rk_value))


def mulrk(row, first_col, values, xf=15):
    data = struct.pack('<HH', row, first_col)
    for v in values:
        data += struct.pack('<HI', xf, v)
    return record(0x00BD, data + struct.pack('<H', first_col + len(values) - 1))


def blank(row, col, xf=15):
    return cell(0x0201, row, col, xf, b'')


def mulblank(row, first_col, count, xf=15):
    return record(0x00BE, struct.pack('<HH', row, first_col) + struct.pack('<H', xf) * count +
                  struct.pack('<H', first_col + count - 1))


def boolerr(row, col, value, is_error, xf=15):
    return cell(0x0205, row, col, xf, struct.pack('<BB', value, is_error))


def result_number(value):
    return struct.pack('<d', value)


def result_special(kind, value=0):
    # text 0, bool 1, error 2, empty text 3; the last two bytes 0xFFFF mark it as no number
    return struct.pack('<BBBBBBH', kind, 0, value, 0, 0, 0, 0xFFFF)


def formula(row, col, result, rid=0x0006, xf=15):
    tokens = b'\x1E\x01\x00'  # a constant: nobody here evaluates formulas
    if rid == 0x0006:  # BIFF5: flags, a reserved 32-bit field, the token length
        tail = struct.pack('<HIH', 0, 0, len(tokens)) + tokens
    else:  # BIFF3-4: flags, the token length
        tail = struct.pack('<HH', 0, len(tokens)) + tokens
    return cell(rid, row, col, xf, result + tail)


def string_record(text, enc):
    return record(0x0207, str16(text, enc))


def bof5(kind):
    return record(0x0809, struct.pack('<HHHH', 0x0500, kind, 0x0DBB, 0x07CC))


def font5(name):
    return record(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) +
                  str8(name, 'ascii'))


def xf5(fmt, style=False):
    return record(0x00E0, struct.pack('<HHH', 0, fmt, 0xFFF5 if style else 0x0001) + bytes(10))


def format5(key, code, enc):
    return record(0x041E, struct.pack('<H', key) + str8(code, enc))


def biff5_workbook(codepage, enc, date1904, formats, cell_formats, sheets):
    """formats: [(key, code)]; cell_formats: format keys of XF 16 on; sheets: [(name, kind,
    records)] in tab order, kind 0 worksheet or 2 chart. The sheet substreams are stored in
    the reverse order, so the offsets in BOUNDSHEET are what finds them."""
    head = [bof5(0x0005), record(0x0042, struct.pack('<H', codepage)),
            record(0x0022, struct.pack('<H', 1 if date1904 else 0))]
    head += [font5('Arial')] * 5
    head += [format5(key, code, enc) for key, code in formats]
    head += [xf5(0, style=i < 15) for i in range(16)] + [xf5(fmt) for fmt in cell_formats]

    def boundsheet(pos, name, kind):
        return record(0x0085, struct.pack('<IBB', pos, 0, kind) + str8(name, enc))

    bodies = [bof5(0x0010 if kind == 0 else 0x0020) + b''.join(records) + record(0x000A)
              for _name, kind, records in sheets]
    globals_len = len(b''.join(head)) + sum(len(boundsheet(0, n, k)) for n, k, _ in sheets) + 4
    positions = [0] * len(sheets)
    pos = globals_len
    for i in reversed(range(len(sheets))):
        positions[i] = pos
        pos += len(bodies[i])
    stream = b''.join(head) + b''.join(boundsheet(positions[i], n, k) for i, (n, k, _) in enumerate(sheets))
    stream += record(0x000A)
    for i in reversed(range(len(sheets))):
        stream += bodies[i]
    return stream


def compound_file(stream_name, stream):
    """A version 3 compound file (512-byte sectors) holding one stream in regular sectors."""
    stream = stream + bytes(max(0, 4096 - len(stream)))  # past the mini stream cutoff
    n = (len(stream) + 511) // 512
    stream += bytes(n * 512 - len(stream))
    fat_sectors = 1
    while fat_sectors * 128 < fat_sectors + 1 + n:
        fat_sectors += 1
    assert fat_sectors <= 109
    directory_sector = fat_sectors
    first = fat_sectors + 1
    fat = [0xFFFFFFFD] * fat_sectors + [0xFFFFFFFE]
    fat += [first + i + 1 for i in range(n - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (fat_sectors * 128 - len(fat))

    header = bytearray(512)
    header[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
    struct.pack_into('<HHHHH', header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIII', header, 0x2C, fat_sectors, directory_sector, 0, 4096, 0xFFFFFFFE, 0,
                     0xFFFFFFFE, 0)
    for i in range(109):
        struct.pack_into('<I', header, 0x4C + 4 * i, i if i < fat_sectors else 0xFFFFFFFF)
    directory = bytearray(512)

    def entry(index, name, kind, child, start, size):
        base = index * 128
        encoded = name.encode('utf-16-le')
        directory[base:base + len(encoded)] = encoded
        struct.pack_into('<HBBIII', directory, base + 0x40, len(encoded) + 2, kind, 1, 0xFFFFFFFF, 0xFFFFFFFF,
                         child)
        struct.pack_into('<II', directory, base + 0x74, start, size)
    entry(0, 'Root Entry', 5, 1, 0xFFFFFFFE, 0)
    entry(1, stream_name, 2, 0xFFFFFFFF, first, len(stream))
    for index in (2, 3):
        struct.pack_into('<III', directory, index * 128 + 0x44, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
    return bytes(header) + struct.pack('<%dI' % len(fat), *fat) + bytes(directory) + stream


def biff5_gbk_stream():
    enc = 'gbk'
    # XF 16: m/d/yy (built-in 14), 17: yyyy-mm-dd, 18: a Chinese date, 19: 0.00% (built-in 10),
    # 20: text (built-in 49), 21: h:mm (built-in 20)
    formats = [(164, 'yyyy\\-mm\\-dd'), (165, 'yyyy"年"m"月"d"日"')]
    roster = [b5_label(0, c, h, enc) for c, h in enumerate(HEADER)]
    roster += [
        b5_label(1, 0, '007', enc, xf=20), b5_rstring(1, 1, '张三', enc, [(0, 1), (2, 0)]),
        b5_label(1, 2, '男', enc), number(1, 3, 85), rk(1, 4, rk_cents(8550)), rk(1, 5, rk_int(90)),
        formula(1, 6, result_number(260.5)),
        b5_label(2, 0, '008', enc, xf=20), b5_label(2, 1, '欧阳明月', enc), b5_label(2, 2, '女', enc),
        mulrk(2, 3, [rk_int(70), rk_cents(-1275), rk_int(80)]), blank(2, 6),
        mulblank(3, 0, 3),
        boolerr(4, 0, 1, 0), boolerr(4, 1, 0x07, 1),
        formula(4, 2, result_special(0)), string_record('abc', enc),
        formula(4, 3, result_special(1, 1)), formula(4, 4, result_special(2, 0x2A)),
        formula(4, 5, result_special(3)),
        number(5, 0, 45536, xf=16), number(5, 1, 45536.5625, xf=17), rk(5, 2, rk_int(45536), xf=18),
        number(5, 3, 0.25, xf=19), number(5, 4, 42, xf=20), number(5, 5, 0.5625, xf=21),
        formula(5, 6, result_number(45537), xf=17),
        b5_label(6, 0, '', enc), number(6, 255, 123456789012),
    ]
    second = [b5_label(0, 0, '第二页', enc), number(1, 0, -3.5)]
    return biff5_workbook(936, enc, False, formats, [14, 164, 165, 10, 49, 20],
                          [('名单', 0, roster), ('图表', 2, []), ('Sheet2', 0, second)])


def biff5_cp1252_1904_stream():
    enc = 'cp1252'
    cells = [b5_label(0, 0, 'Müller', enc), b5_label(0, 1, 'café 5€', enc),
             b5_rstring(0, 2, 'Ærø', enc, [(1, 1)]),
             number(1, 0, 44074, xf=16),  # 2024-09-01 in the 1904 date system
             formula(1, 1, result_number(44074.5625), xf=16),
             number(1, 2, 44074)]
    return biff5_workbook(1252, enc, True, [], [14], [('Übersicht', 0, cells)])


# ---- BIFF2-4 worksheets -----------------------------------------------------------------------

def biff34_worksheet(version, date1904):
    """An Excel 3.0 or 4.0 worksheet: formats numbered in order, XFs with 8-bit indexes."""
    enc = 'gbk'
    bof_id = {3: 0x0209, 4: 0x0409}[version]
    formula_id = {3: 0x0206, 4: 0x0406}[version]
    out = [record(bof_id, struct.pack('<HHH', 0, 0x0010, 0)),
           record(0x0042, struct.pack('<H', 936)), record(0x0022, struct.pack('<H', 1 if date1904 else 0))]
    codes = ['General', '0.00', 'yyyy-mm-dd', 'yyyy"年"m"月"d"日"', '@']
    for code in codes:
        if version == 3:
            out.append(record(0x001E, str8(code, enc)))
        else:
            out.append(record(0x041E, struct.pack('<H', 0) + str8(code, enc)))
    xf_id = {3: 0x0243, 4: 0x0443}[version]
    # XF 0-15 General; 16: 0.00, 17: yyyy-mm-dd, 18: the Chinese date, 19: text
    for fmt in [0] * 16 + [1, 2, 3, 4]:
        out.append(record(xf_id, struct.pack('<BB', 0, fmt) + bytes(10)))
    out.append(record(0x0200, struct.pack('<HHHHH', 0, 4, 0, 7, 0)))
    out += [b5_label(0, c, h, enc) for c, h in enumerate(HEADER)]
    serial = 44074 if date1904 else 45536
    out += [
        b5_label(1, 0, '007', enc, xf=19), b5_label(1, 1, '张三', enc), b5_label(1, 2, '男', enc),
        number(1, 3, 85.5, xf=16), rk(1, 4, rk_int(90)), rk(1, 5, rk_cents(-1275)),
        formula(1, 6, result_number(260.5), rid=formula_id),
        boolerr(2, 0, 1, 0), boolerr(2, 1, 0x17, 1), blank(2, 2),
        formula(2, 3, result_special(0), rid=formula_id), string_record('total', enc),
        formula(2, 4, result_special(1, 0), rid=formula_id),
        number(3, 0, serial, xf=17), number(3, 1, serial + 0.5, xf=18),
        formula(3, 2, result_number(serial), rid=formula_id, xf=17),
    ]
    out.append(record(0x000A))
    return b''.join(out)


def b2_cell(rid, row, col, attr, data):
    return record(rid, struct.pack('<HH', row, col) + bytes(attr) + data)


def biff2_worksheet(with_xf):
    """An Excel 2.x worksheet. With XF records (Excel 2.1) the cell attributes name an XF, 63
    meaning the one of the last IXFE record; without them (Excel 2.0) they name the format."""
    enc = 'gbk'
    out = [record(0x0009, struct.pack('<HH', 0x0002, 0x0010)), record(0x0042, struct.pack('<H', 936))]
    for code in ['General', '0.00', 'yyyy-mm-dd', 'h:mm', 'yyyy"年"m"月"d"日"']:
        out.append(record(0x001E, str8(code, enc)))
    if with_xf:
        # XF 0-15 General; 16: 0.00, 17: yyyy-mm-dd, 18: h:mm, 19: the Chinese date
        for fmt in [0] * 16 + [1, 2, 3, 4]:
            out.append(record(0x0043, struct.pack('<BBBB', 0, 0, fmt, 0)))

        def attr(xf, fmt):
            return [xf, 0, 0]
    else:
        def attr(xf, fmt):
            return [0, fmt, 0]
    general, two_places, date, time, cjk = (attr(15, 0), attr(16, 1), attr(17, 2), attr(18, 3), attr(19, 4))
    out += [b2_cell(0x0004, 0, c, general, str8(h, enc)) for c, h in enumerate(HEADER)]
    out += [
        b2_cell(0x0004, 1, 0, general, str8('007', enc)), b2_cell(0x0004, 1, 1, general, str8('张三', enc)),
        b2_cell(0x0002, 1, 3, general, struct.pack('<H', 85)),
        b2_cell(0x0003, 1, 4, two_places, struct.pack('<d', 85.5)),
        b2_cell(0x0002, 1, 5, general, struct.pack('<H', 65535)),
        b2_cell(0x0006, 1, 6, general, result_number(260.5) + struct.pack('<BB', 0, 0)),
        b2_cell(0x0005, 2, 0, general, struct.pack('<BB', 1, 0)),
        b2_cell(0x0005, 2, 1, general, struct.pack('<BB', 0x24, 1)),
        b2_cell(0x0001, 2, 2, general, b''),
        b2_cell(0x0006, 2, 3, general, result_special(0) + struct.pack('<BB', 0, 0)),
        record(0x0007, str8('xyz', enc)),
        b2_cell(0x0003, 3, 0, date, struct.pack('<d', 45536)),
        b2_cell(0x0003, 3, 1, time, struct.pack('<d', 0.5625)),
        b2_cell(0x0002, 3, 2, cjk, struct.pack('<H', 45537)),
        b2_cell(0x0006, 3, 3, date, result_number(45538) + struct.pack('<BB', 0, 0)),
    ]
    if with_xf:
        # XF 63 in the attributes: the cell format is that of the IXFE record before it.
        out += [record(0x0044, struct.pack('<H', 17)),
                b2_cell(0x0003, 4, 0, [63, 0, 0], struct.pack('<d', 45539))]
    out.append(record(0x000A))
    return b''.join(out)


def main():
    streams = {
        'xls-biff5-gbk': biff5_gbk_stream(),
        'xls-biff5-cp1252-1904': biff5_cp1252_1904_stream(),
        'xls-biff4': biff34_worksheet(4, False),
        'xls-biff3-1904': biff34_worksheet(3, True),
        'xls-biff2': biff2_worksheet(True),
        'xls-biff2-no-xf': biff2_worksheet(False),
    }
    seeds = os.path.join(ROOT, 'fuzz', 'corpus', 'xls_reader')
    os.makedirs(seeds, exist_ok=True)
    for name, stream in streams.items():
        content = compound_file('Book', stream) if name.startswith('xls-biff5') else stream
        with open(os.path.join(DATA, name + '.xls'), 'wb') as out:
            out.write(content)
        with open(os.path.join(seeds, name + '.bin'), 'wb') as out:
            out.write(stream)


if __name__ == '__main__':
    main()

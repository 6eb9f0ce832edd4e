#!/usr/bin/python3
"""Makes the .xls test workbooks in tests/data with real writers: LibreOffice (headless,
from flat ODS files written here) and Python's xlwt. Run it once after changing what the
workbooks hold and commit the results; a LibreOffice conversion takes seconds.

    /usr/bin/python3 tools/make_xls_fixtures.py

Needs the Debian packages libreoffice-calc-nogui, python3-uno and python3-xlwt.
"""
import datetime
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from xml.sax.saxutils import escape

import xlwt

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'data')

HEADER = ['学号', '姓名', '性别', '指标分数一', '指标分数二', '指标分数三', '总分']

FODS_HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <number:date-style style:name="Ndate"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
 <number:date-style style:name="Ndatetime"><number:year number:style="long"/><number:text>-</number:text>
  <number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>
  <number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>
  <number:minutes number:style="long"/></number:date-style>
 <number:date-style style:name="Ncjk"><number:year number:style="long"/><number:text>年</number:text>
  <number:month/><number:text>月</number:text><number:day/><number:text>日</number:text></number:date-style>
 <number:percentage-style style:name="Npct"><number:number number:decimal-places="2" number:min-integer-digits="1"/>
  <number:text>%</number:text></number:percentage-style>
 <style:style style:name="date" style:family="table-cell" style:data-style-name="Ndate"/>
 <style:style style:name="datetime" style:family="table-cell" style:data-style-name="Ndatetime"/>
 <style:style style:name="cjkdate" style:family="table-cell" style:data-style-name="Ncjk"/>
 <style:style style:name="pct" style:family="table-cell" style:data-style-name="Npct"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
'''
FODS_TAIL = '</office:spreadsheet></office:body></office:document>\n'


def s(text):
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % escape(text))


def n(value):
    return '<table:table-cell office:value-type="float" office:value="%r"/>' % value


def f(formula, value):
    return ('<table:table-cell table:formula="of:=%s" office:value-type="float" office:value="%r"/>'
            % (escape(formula, {'"': '&quot;'}), value))


def fs(formula, value):
    return ('<table:table-cell table:formula="of:=%s" office:value-type="string" office:string-value="%s"/>'
            % (escape(formula, {'"': '&quot;'}), escape(value, {'"': '&quot;'})))


def date(iso, style='date'):
    return ('<table:table-cell table:style-name="%s" office:value-type="date" office:date-value="%s"/>'
            % (style, iso))


def row(*cells):
    return '<table:table-row>' + ''.join(cells) + '</table:table-row>\n'


def table(name, rows):
    return '<table:table table:name="%s">\n%s</table:table>\n' % (escape(name), ''.join(rows))


def fods(tables, settings=''):
    return FODS_HEAD + settings + ''.join(tables) + FODS_TAIL


EMPTY = '<table:table-cell/>'


def student_name(i):
    surnames = '王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任'
    given = '伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂'
    return surnames[i % len(surnames)] + given[(i // 7) % len(given)] + given[(i // 3 + i) % len(given)]


def roster_rows(count):
    rows = [row(*[s(h) for h in HEADER])]
    for i in range(count):
        a, b, c = 10 + (i * 7) % 89, 10 + (i * 13) % 89, 10 + (i * 29) % 89
        rows.append(row(s('%05d' % (i + 1)), s(student_name(i)), s('男' if i % 5 < 3 else '女'),
                        n(a), n(b), n(c), n(a + b + c)))
    return rows


def lo_roster():
    """The main LibreOffice fixture: a notes sheet first, then Sheet1 and a sheet of kinds."""
    notes = table('说明', [row(s('这一页不是名单'))])
    sheet1 = table('Sheet1', [
        row(*[s(h) for h in HEADER]),
        row(s('007'), s('张三'), s('男'), n(85), n(85.5), n(90), f('SUM([.D2:.F2])', 260.5)),
        row(s('008'), s('李四'), s('女'), n(70), EMPTY, n(80), f('SUM([.D3:.F3])', 150)),
        row(s('009'), s('欧阳明月'), s('女'), n(60), n(61), n(62), n(183)),
    ])
    kinds = table('Kinds', [
        row(s('date'), date('2024-09-01')),
        row(s('datetime'), date('2024-09-01T13:30:00', 'datetime')),
        row(s('cjkdate'), date('2024-09-01', 'cjkdate')),
        row(s('bool'), '<table:table-cell office:value-type="boolean" office:boolean-value="true"/>'),
        row(s('error'), f('1/0', 0)),
        # Without a stored result LibreOffice computes the formula and saves text with it.
        row(s('formula text'), '<table:table-cell table:formula="of:=CONCATENATE(&quot;ab&quot;;&quot;c&quot;)"/>'),
        row(s('formula empty'), fs('""', '')),
        row(s('formula bool'), '<table:table-cell table:formula="of:=1&lt;2" office:value-type="boolean" '
            'office:boolean-value="true"/>'),
        row(s('percent'), '<table:table-cell table:style-name="pct" office:value-type="percentage" '
            'office:value="0.25"/>'),
        row(s('negative'), n(-12.75)),
        row(s('big'), n(123456789012)),
    ])
    return fods([notes, sheet1, kinds])


def lo_sst_continue():
    """Over 8,224 bytes of distinct strings, one of them long and mixed, so the shared string
    table goes on in CONTINUE records and a string is split between records."""
    rows = []
    for i in range(600):
        text = ('第%d名学生的备注' % i) if i % 2 else ('note number %d for the roster' % i)
        rows.append(row(s(text)))
    long_text = 'A' * 3000 + '长' * 3000 + 'B' * 3000
    rows.append(row(s(long_text)))
    rows.append(row(s('last')))
    return fods([table('Sheet1', rows)])


def lo_date1904():
    settings = ('<table:calculation-settings><table:null-date table:date-value="1904-01-01"/>'
                '</table:calculation-settings>\n')
    return fods([table('Sheet1', [row(s('date'), date('2024-09-01')),
                                  row(s('datetime'), date('2024-09-01T13:30:00', 'datetime'))])],
                settings)


def xlwt_roster(path):
    book = xlwt.Workbook(encoding='utf-8')
    first = book.add_sheet('封面')
    first.write(0, 0, '名单在Sheet1')
    sheet = book.add_sheet('Sheet1')
    for c, h in enumerate(HEADER):
        sheet.write(0, c, h)
    text_style = xlwt.easyxf(num_format_str='@')
    students = [('007', '张三', '男', 85, 85.5, 90), ('008', '李四', '女', 70, None, 80),
                ('009', '欧阳明月', '女', 60, 61, 62)]
    for r, (num, name, sex, a, b, c) in enumerate(students, start=1):
        sheet.write(r, 0, num, text_style)
        sheet.write(r, 1, name)
        sheet.write(r, 2, sex)
        sheet.write(r, 3, a)
        if b is not None:
            sheet.write(r, 4, b)
        sheet.write(r, 5, c)
        sheet.write(r, 6, xlwt.Formula('SUM(D%d:F%d)' % (r + 1, r + 1)))
    kinds = book.add_sheet('Kinds')
    kinds.write(0, 0, 'date')
    kinds.write(0, 1, datetime.date(2024, 9, 1), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
    kinds.write(1, 0, 'datetime')
    kinds.write(1, 1, datetime.datetime(2024, 9, 1, 13, 30), xlwt.easyxf(num_format_str='YYYY-MM-DD HH:MM:SS'))
    kinds.write(2, 0, 'bool')
    kinds.write(2, 1, True)
    kinds.write(3, 0, 'error')
    kinds.row(3).set_cell_error(1, 0x2A)  # #N/A
    kinds.write(4, 0, 'blank with a style')
    kinds.write(4, 2, None, xlwt.easyxf(num_format_str='0.00'))
    kinds.write(5, 0, 'rich')
    kinds.write_rich_text(5, 1, ('plain ', ('bold', xlwt.easyfont('bold true')), ' 中文'))
    kinds.write(6, 0, 'small int')
    kinds.write(6, 1, 42)
    kinds.write(7, 0, 'cents')
    kinds.write(7, 1, 12.34)
    kinds.write(8, 0, 'elapsed')
    kinds.write(8, 1, 1.5, xlwt.easyxf(num_format_str='[h]:mm'))
    kinds.write(9, 0, 'quoted')
    kinds.write(9, 1, 7, xlwt.easyxf(num_format_str='0 "days"'))
    book.save(path)


def xlwt_wide_rows(path):
    """Numbers that xlwt stores as runs of RK values (MULRK) and runs of blanks (MULBLANK)."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Sheet1')
    for c in range(8):
        sheet.write(0, c, c * 10)
        sheet.write(1, c, None, xlwt.easyxf(num_format_str='@'))
    sheet.write(2, 255, 'last column')
    book.save(path)


def record(rid, data):
    return struct.pack('<HH', rid, len(data)) + data


def make_biff5(path):
    """An Excel 95 (BIFF5) workbook: LibreOffice no longer writes the format and xlwt never
    did, so it is put together here from the BIFF5 record layouts, in a one-stream container."""
    def bof(kind):
        return record(0x0809, struct.pack('<HHHH', 0x0500, kind, 0x0DBB, 0x07CC))
    name = b'Sheet1'
    font = record(0x0031, struct.pack('<HHHHHBBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0, 5) + b'Arial')
    xfs = [record(0x00E0, struct.pack('<HHH', 0, 0, 0xFFF5 if i < 15 else 0x0001) + bytes(10)) for i in range(16)]
    globals_ = [bof(0x0005), record(0x0042, struct.pack('<H', 936)), font] + xfs + [None, record(0x000A, b'')]
    boundsheet_len = 4 + 7 + len(name)
    sheet_pos = sum(len(r) for r in globals_ if r) + boundsheet_len
    globals_[-2] = record(0x0085, struct.pack('<IBBB', sheet_pos, 0, 0, len(name)) + name)
    label = '学号'.encode('gbk')
    sheet = [bof(0x0010),
             record(0x0204, struct.pack('<HHHH', 0, 0, 15, len(label)) + label),
             record(0x0203, struct.pack('<HHHd', 1, 0, 15, 85.5)),
             record(0x000A, b'')]
    stream = b''.join(globals_) + b''.join(sheet)
    stream += bytes(4096 - len(stream))  # past the mini stream cutoff: regular sectors only

    # Container: header, FAT in sector 0, directory in sector 1, the stream in sectors 2-9.
    header = bytearray(512)
    header[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
    struct.pack_into('<HHHHH', header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIII', header, 0x2C, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    for i in range(109):
        struct.pack_into('<I', header, 0x4C + 4 * i, 0 if i == 0 else 0xFFFFFFFF)
    fat = [0xFFFFFFFD, 0xFFFFFFFE] + [3, 4, 5, 6, 7, 8, 9, 0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    directory = bytearray(512)

    def entry(index, entry_name, kind, child, start, size):
        base = index * 128
        encoded = entry_name.encode('utf-16-le')
        directory[base:base + len(encoded)] = encoded
        struct.pack_into('<HBBIII', directory, base + 0x40, len(encoded) + 2, kind, 1,
                         0xFFFFFFFF, 0xFFFFFFFF, child)
        struct.pack_into('<II', directory, base + 0x74, start, size)
    entry(0, 'Root Entry', 5, 1, 0xFFFFFFFE, 0)
    entry(1, 'Book', 2, 0xFFFFFFFF, 2, len(stream))
    for index in (2, 3):
        struct.pack_into('<III', directory, index * 128 + 0x44, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
    with open(path, 'wb') as out:
        out.write(bytes(header) + struct.pack('<128I', *fat) + bytes(directory) + stream)


def run_soffice(profile, args):
    cmd = ['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--norestore'] + args
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)


def convert(profile, outdir, inputs, filter_name='xls:MS Excel 97'):
    run_soffice(profile, ['--convert-to', filter_name, '--outdir', outdir] + inputs)


def save_encrypted(profile, source, target, password):
    """LibreOffice saves a password-protected workbook only through its API."""
    import uno
    from com.sun.star.beans import PropertyValue

    def prop(name, value):
        p = PropertyValue()
        p.Name, p.Value = name, value
        return p

    pipe = 'qvxlsfixtures%d' % os.getpid()
    proc = subprocess.Popen(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--norestore',
                             '--accept=pipe,name=%s;urp;' % pipe],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
        for _ in range(120):
            try:
                ctx = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
                break
            except Exception:
                time.sleep(0.5)
        else:
            raise RuntimeError('LibreOffice did not answer')
        desktop = ctx.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', ctx)
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), '_blank', 0, (prop('Hidden', True),))
        doc.storeToURL(uno.systemPathToFileUrl(target),
                       (prop('FilterName', 'MS Excel 97'), prop('Password', password)))
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass  # the bridge closes as the program ends
    finally:
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()


def main():
    if not shutil.which('soffice'):
        sys.exit('soffice is missing: apt-get install libreoffice-calc-nogui')
    work = tempfile.mkdtemp(prefix='qv-xls-fixtures-')
    profile = os.path.join(work, 'profile')
    try:
        sources = {
            'xls-lo-roster': lo_roster(),
            'xls-lo-sst-continue': lo_sst_continue(),
            'xls-lo-date1904': lo_date1904(),
            'xls-lo-10000': fods([table('Sheet1', roster_rows(10000))]),
        }
        inputs = []
        for name, content in sources.items():
            path = os.path.join(work, name + '.fods')
            with open(path, 'w', encoding='utf-8') as out:
                out.write(content)
            inputs.append(path)
        convert(profile, work, inputs)
        for name in sources:
            shutil.copy(os.path.join(work, name + '.xls'), os.path.join(DATA, name + '.xls'))

        make_biff5(os.path.join(DATA, 'xls-biff5.xls'))

        save_encrypted(profile, os.path.join(work, 'xls-lo-roster.fods'),
                       os.path.join(DATA, 'xls-lo-encrypted.xls'), 'secret')

        # xlwt leaves formulas without results; LibreOffice computes them when it re-saves.
        xlwt_roster(os.path.join(DATA, 'xls-xlwt-roster.xls'))
        xlwt_wide_rows(os.path.join(DATA, 'xls-xlwt-wide-rows.xls'))
        resaved = os.path.join(work, 'resaved')
        os.mkdir(resaved)
        convert(profile, resaved, [os.path.join(DATA, 'xls-xlwt-roster.xls')])
        shutil.copy(os.path.join(resaved, 'xls-xlwt-roster.xls'), os.path.join(DATA, 'xls-xlwt-resaved.xls'))

        # Files that are no workbook or a cut-off one.
        with open(os.path.join(DATA, 'xls-not-compound.xls'), 'w', encoding='utf-8') as out:
            out.write('学号,姓名\n001,张三\n')
        with open(os.path.join(DATA, 'xls-lo-roster.xls'), 'rb') as src:
            whole = src.read()
        with open(os.path.join(DATA, 'xls-truncated.xls'), 'wb') as out:
            out.write(whole[:len(whole) * 2 // 3])
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Makes the .xlsx test workbooks in tests/data with real writers: LibreOffice (headless,
from flat ODS files written here), python3-openpyxl, and a few packages written here part by
part the way simple exporting programs write them. Run it once after changing what the
workbooks hold and commit the results:

    /usr/bin/python3 tools/make_xlsx_fixtures.py

Needs the Debian packages libreoffice-calc-nogui and python3-openpyxl. (Neither writes
password-protected .xlsx files; the tests build that container themselves.)
"""
import datetime
import os
import re
import shutil
import sys
import tempfile
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_xls_fixtures import DATA, EMPTY, HEADER, convert, date, f, fods, fs, n, row, s, table  # noqa: E402


def lo_cells():
    """A notes sheet first, then Sheet1 with students, then a sheet of every cell kind."""
    notes = table('说明', [row(s('这一页不是名单'))])
    sheet1 = table('Sheet1', [
        row(*[s(h) for h in HEADER]),
        row(s('007'), s('张三'), s('男'), n(85), n(85.5), n(90), f('SUM([.D2:.F2])', 260.5)),
        row(s('008'), s('李四'), s('女'), n(70), EMPTY, n(80), f('SUM([.D3:.F3])', 150)),
        row(s('009'), s('欧阳明月'), s('女'), n(60), n(61), n(62), n(183)),
        row(s('010'), s('张三'), s('男'), n(1), n(2), n(3), n(6)),
    ])
    kinds = table('各种单元格', [
        row(s('date'), date('2024-09-01')),
        row(s('datetime'), date('2024-09-01T13:30:00', 'datetime')),
        row(s('cjkdate'), date('2024-09-01', 'cjkdate')),
        row(s('bool'), '<table:table-cell office:value-type="boolean" office:boolean-value="true"/>'),
        row(s('div0'), f('1/0', 0)),
        row(s('na'), '<table:table-cell table:formula="of:=NA()"/>'),
        row(s('formula text'), '<table:table-cell table:formula="of:=CONCATENATE(&quot;ab&quot;;&quot;中&quot;)"/>'),
        row(s('formula empty'), fs('""', '')),
        row(s('formula bool'), '<table:table-cell table:formula="of:=1&lt;2" office:value-type="boolean" '
            'office:boolean-value="true"/>'),
        row(s('percent'), '<table:table-cell table:style-name="pct" office:value-type="percentage" '
            'office:value="0.25"/>'),
        row(s('negative'), n(-12.75)),
        row(s('big'), n(123456789012)),
        row(s('spaces'), s('  两头有空格  ')),
        row(s('symbols'), s('<a & b> "q" \'s\'')),
        row(s('rare'), s('𠀀 and 𪚥 (outside GBK)')),
    ])
    return fods([notes, sheet1, kinds])


def lo_date1904():
    settings = ('<table:calculation-settings><table:null-date table:date-value="1904-01-01"/>'
                '</table:calculation-settings>\n')
    return fods([table('Sheet1', [row(s('date'), date('2024-09-01')),
                                  row(s('datetime'), date('2024-09-01T13:30:00', 'datetime')),
                                  row(s('number'), n(3.5))])],
                settings)


def openpyxl_cells(path, epoch1904=False):
    book = openpyxl.Workbook()
    if epoch1904:
        book.epoch = CALENDAR_MAC_1904
    first = book.active
    first.title = '学生名单'
    first.append(HEADER)
    first.append(['001', '王小明', '男', 88, 92.5, 79, '=SUM(D2:F2)'])
    first.append(['002', '赵丽', '女', 90, None, 85, '=SUM(D3:F3)'])
    kinds = book.create_sheet('Sheet1')
    kinds.append(['bool', True, False])
    kinds.append(['errors', '#N/A', '#DIV/0!', '#VALUE!', '#REF!', '#NAME?', '#NUM!', '#NULL!'])
    kinds.append(['date', datetime.date(2024, 9, 1)])
    kinds.append(['datetime', datetime.datetime(2024, 9, 1, 13, 30, 15)])
    kinds.append(['cjk', datetime.date(2023, 2, 28)])
    kinds['B5'].number_format = 'yyyy"年"m"月"d"日"'
    kinds.append(['elapsed', 1.5])
    kinds['B6'].number_format = '[h]:mm'
    kinds.append(['days', 7])
    kinds['B7'].number_format = '0 "days"'
    kinds.append(['text', '中文 text', '   leading blanks'])
    kinds.append(['number', 0.1, -3, 1e-7, 12345678901234567])
    kinds['Z40'] = '远处的单元格'
    book.create_sheet('空表')
    book.save(path)


def hand_inline(path):
    """What a simple exporting program writes: inline strings (with rich-text runs and
    phonetic runs), rows and cells without references, formula results as text, a date cell
    in ISO form, and no shared strings or styles at all."""
    main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
    rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
    pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>\n'
             '<x:worksheet xmlns:x="%s"><x:sheetData>'
             '<x:row><x:c t="inlineStr"><x:is><x:t>学号</x:t></x:is></x:c>'
             '<x:c t="inlineStr"><x:is><x:t>姓名</x:t></x:is></x:c>'
             '<x:c t="inlineStr"><x:is><x:t>备注</x:t></x:is></x:c></x:row>'
             '<x:row><x:c t="inlineStr"><x:is><x:t>0001</x:t></x:is></x:c>'
             '<x:c t="inlineStr"><x:is><x:r><x:t>东方</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t>明</x:t></x:r>'
             '<x:rPh sb="0" eb="2"><x:t>とうほう</x:t></x:rPh></x:is></x:c>'
             '<x:c t="inlineStr"><x:is><x:t xml:space="preserve">  两个空格 &amp; &#x4E2D;&#25991;  </x:t></x:is></x:c></x:row>'
             '<x:row r="5"><x:c r="B5" t="str"><x:f>A1&amp;"x"</x:f><x:v>学号x</x:v></x:c>'
             '<x:c t="b"><x:v>0</x:v></x:c><x:c t="e"><x:v>#N/A</x:v></x:c>'
             '<x:c t="d"><x:v>2024-09-01T08:30:00</x:v></x:c><x:c><x:v>1.5E3</x:v></x:c></x:row>'
             '<x:row><x:c><x:v>-0.25</x:v></x:c></x:row>'
             '</x:sheetData></x:worksheet>') % main
    book = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<workbook xmlns="%s" xmlns:r="%s"><sheets>'
            '<sheet name="导出" sheetId="1" r:id="rId1"/></sheets></workbook>') % (main, rel)
    book_rels = ('<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" '
                 'Target="/xl/worksheets/data.xml"/></Relationships>') % (pkg, rel)
    root_rels = ('<Relationships xmlns="%s"><Relationship Id="r1" Type="%s/officeDocument" '
                 'Target="xl/workbook.xml"/></Relationships>') % (pkg, rel)
    types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/data.xml" ContentType="application/vnd.openxmlformats-'
             'officedocument.spreadsheetml.worksheet+xml"/></Types>')
    write_zip(path, [('[Content_Types].xml', types), ('_rels/.rels', root_rels), ('xl/workbook.xml', book),
                     ('xl/_rels/workbook.xml.rels', book_rels), ('xl/worksheets/data.xml', sheet)])


def write_zip(path, parts):
    # Written as a stream, so every entry has a data descriptor after its data, as programs
    # that write without seeking do.
    with open(path, 'wb') as raw:
        class Unseekable:
            def write(self, b):
                return raw.write(b)

            def flush(self):
                raw.flush()

            def tell(self):
                return raw.tell()
        with zipfile.ZipFile(Unseekable(), 'w', zipfile.ZIP_DEFLATED) as z:
            for name, text in parts:
                z.writestr(name, text.encode('utf-8') if isinstance(text, str) else text)


STRICT = [
    ('http://schemas.openxmlformats.org/spreadsheetml/2006/main', 'http://purl.oclc.org/ooxml/spreadsheetml/main'),
    ('http://schemas.openxmlformats.org/officeDocument/2006/relationships',
     'http://purl.oclc.org/ooxml/officeDocument/relationships'),
    ('http://schemas.openxmlformats.org/drawingml/2006/main', 'http://purl.oclc.org/ooxml/drawingml/main'),
]


def to_strict(source, target):
    """The same workbook in the strict namespaces (LibreOffice writes transitional only):
    every main and relationship namespace mapped as the strict schema names them."""
    with zipfile.ZipFile(source) as src:
        parts = []
        for info in src.infolist():
            data = src.read(info)
            if info.filename.endswith('.xml') or info.filename.endswith('.rels'):
                text = data.decode('utf-8')
                for old, new in STRICT:
                    text = text.replace(old, new)
                text = re.sub(r'<workbook ', '<workbook conformance="strict" ', text, count=1)
                data = text.encode('utf-8')
            parts.append((info.filename, data))
    write_zip(target, parts)


def hand_binary(path):
    """The package layout of a binary workbook (.xlsb): the main part is xl/workbook.bin."""
    rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
    root_rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.bin"/>'
                 '</Relationships>') % rel
    write_zip(path, [('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                      'content-types"/>'), ('_rels/.rels', root_rels), ('xl/workbook.bin', bytes(64))])


def main():
    if not shutil.which('soffice'):
        sys.exit('soffice is missing: apt-get install libreoffice-calc-nogui')
    work = tempfile.mkdtemp(prefix='qv-xlsx-fixtures-')
    profile = os.path.join(work, 'profile')
    try:
        sources = {'xlsx-lo-cells': lo_cells(), 'xlsx-lo-date1904': lo_date1904()}
        inputs = []
        for name, content in sources.items():
            path = os.path.join(work, name + '.fods')
            with open(path, 'w', encoding='utf-8') as out:
                out.write(content)
            inputs.append(path)
        convert(profile, work, inputs, 'xlsx:Calc MS Excel 2007 XML')
        for name in sources:
            shutil.copy(os.path.join(work, name + '.xlsx'), os.path.join(DATA, name + '.xlsx'))

        openpyxl_cells(os.path.join(DATA, 'xlsx-openpyxl-cells.xlsx'))
        openpyxl_cells(os.path.join(DATA, 'xlsx-openpyxl-1904.xlsx'), epoch1904=True)
        hand_inline(os.path.join(DATA, 'xlsx-hand-inline.xlsx'))
        to_strict(os.path.join(DATA, 'xlsx-lo-cells.xlsx'), os.path.join(DATA, 'xlsx-strict-cells.xlsx'))
        hand_binary(os.path.join(DATA, 'xlsx-hand-binary.xlsb'))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()

#!/usr/bin/python3
"""Makes the seeds of the .xlsx fuzz target in fuzz/corpus/xlsx_reader: packages small on disk
that claim a great deal (a shared-string table of millions of empty items, a used range
stretched to the last row and column by one stray cell, a row past the last), and the bare
sheet XML of the same cases, which the target also wraps into a package of its own.

    /usr/bin/python3 tools/make_xlsx_fuzz_seeds.py

Needs nothing but Python 3.
"""
import os
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'fuzz', 'corpus', 'xlsx_reader')
NS = 'http://schemas.openxmlformats.org/'
STRINGS_LIMIT = 4000000  # xls::kMaxStrings


def package(name, sheet, shared=None):
    rels = ('<Relationships><Relationship Id="r1" Type="%sofficeDocument/2006/relationships/'
            'worksheet" Target="worksheets/sheet1.xml"/>' % NS)
    if shared is not None:
        rels += ('<Relationship Id="r2" Type="%sofficeDocument/2006/relationships/sharedStrings" '
                 'Target="sharedStrings.xml"/>' % NS)
    path = os.path.join(OUT, name)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('[Content_Types].xml', '<Types/>')
        z.writestr('_rels/.rels', '<Relationships><Relationship Id="r1" Type="%sofficeDocument/'
                   '2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                   '</Relationships>' % NS)
        z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name="Sheet1" sheetId="1" '
                   'r:id="r1"/></sheets></workbook>')
        z.writestr('xl/_rels/workbook.xml.rels', rels + '</Relationships>')
        z.writestr('xl/worksheets/sheet1.xml', sheet)
        if shared is not None:
            z.writestr('xl/sharedStrings.xml', shared)


def sheet(rows, dimension=''):
    return '<worksheet>%s<sheetData>%s</sheetData></worksheet>' % (dimension, rows)


def main():
    os.makedirs(OUT, exist_ok=True)
    title = '<row r="1"><c r="A1" t="s"><v>0</v></c></row>'
    package('shared-strings-millions-empty.xlsx', sheet(title),
            '<sst><si><t>学号</t></si>' + '<si/>' * STRINGS_LIMIT + '</sst>')
    stray = ('<row r="1048576"><c r="XFD1048576" s="1"/></row>')
    package('dimension-stray-last-cell.xlsx',
            sheet(title + '<row r="2"><c r="A2"><v>1</v></c></row>' + stray,
                  '<dimension ref="A1:XFD1048576"/>'),
            '<sst><si><t>学号</t></si></sst>')
    package('dimension-row-past-last.xlsx',
            sheet(title + '<row r="1048577"><c r="A1048577"><v>1</v></c></row>',
                  '<dimension ref="A1:A1048577"/>'),
            '<sst><si><t>学号</t></si></sst>')
    bare = {
        'sheet-stray-last-cell.xml': sheet('<row r="1"><c r="A1"><v>1</v></c></row>' + stray,
                                           '<dimension ref="A1:XFD1048576"/>'),
        'sheet-column-past-last.xml': sheet('<row r="1"><c r="XFE1"><v>1</v></c></row>'),
        'sheet-row-past-last.xml': sheet('<row r="1048577"/>'),
        'shared-strings-empty-items.xml': '<sst>' + '<si/>' * 64 + '<si><t>a_x0000_b</t></si></sst>',
    }
    for name, text in bare.items():
        with open(os.path.join(OUT, name), 'w', encoding='utf-8') as f:
            f.write(text)


if __name__ == '__main__':
    main()

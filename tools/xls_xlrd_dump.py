#!/usr/bin/python3
"""Prints what an independent .xls reader (python3-xlrd) finds in a workbook, one line per
sheet and per non-empty cell, so tests can compare it with what our writer meant:

    sheet<TAB>name
    row<TAB>col<TAB>kind<TAB>value<TAB>number format

kind: text, number, date, bool, error, blank. Numbers print with 17 significant digits.
Exit status 2 when xlrd cannot read the file (its message on stderr).

With --values first, the cells as a reader of values sees them: no number format column, no
blank cells, and dates as serial numbers of the 1900 date system whatever system the file
uses (our reader's model), so a file's cells can be compared with what our reader found.
"""
import sys

import xlrd

KINDS = {xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date',
         xlrd.XL_CELL_BOOLEAN: 'bool', xlrd.XL_CELL_ERROR: 'error', xlrd.XL_CELL_BLANK: 'blank'}


def values(path):
    try:
        book = xlrd.open_workbook(path)
    except Exception as e:  # xlrd raises many kinds
        print('xlrd: %s' % e, file=sys.stderr)
        return 2
    out = sys.stdout
    for sheet in book.sheets():
        out.write('sheet\t%s\n' % sheet.name)
        for r in range(sheet.nrows):
            for c, cell in enumerate(sheet.row(r)):
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                if cell.ctype == xlrd.XL_CELL_DATE:
                    value = '%.17g' % (cell.value + (1462 if book.datemode == 1 else 0))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    value = '%.17g' % cell.value
                else:
                    value = str(cell.value)
                out.write('%d\t%d\t%s\t%s\n' % (r, c, KINDS[cell.ctype], value))
    return 0


def main(path):
    try:
        book = xlrd.open_workbook(path, formatting_info=True)
    except Exception as e:  # xlrd raises many kinds
        print('xlrd: %s' % e, file=sys.stderr)
        return 2
    out = sys.stdout
    for sheet in book.sheets():
        out.write('sheet\t%s\n' % sheet.name)
        for r in range(sheet.nrows):
            for c, cell in enumerate(sheet.row(r)):
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                    value = '%.17g' % cell.value
                else:
                    value = str(cell.value)
                fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                out.write('%d\t%d\t%s\t%s\t%s\n' % (r, c, KINDS[cell.ctype], value, fmt))
    return 0


if __name__ == '__main__':
    sys.stdout.reconfigure(encoding='utf-8')
    if sys.argv[1] == '--values':
        sys.exit(values(sys.argv[2]))
    sys.exit(main(sys.argv[1]))

#!/usr/bin/python3
"""Prints what an independent .xls reader (python3-xlrd) finds in a workbook, one line per
sheet and per non-empty cell, so tests can compare it with what our writer meant:

    sheet<TAB>name
    row<TAB>col<TAB>kind<TAB>value<TAB>number format

kind: text, number, date, bool, error, blank. Numbers print with 17 significant digits.
Exit status 2 when xlrd cannot read the file (its message on stderr).
"""
import sys

import xlrd

KINDS = {xlrd.XL_CELL_TEXT: 'text', xlrd.XL_CELL_NUMBER: 'number', xlrd.XL_CELL_DATE: 'date',
         xlrd.XL_CELL_BOOLEAN: 'bool', xlrd.XL_CELL_ERROR: 'error', xlrd.XL_CELL_BLANK: 'blank'}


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
    sys.exit(main(sys.argv[1]))

#!/usr/bin/python3
"""Prints what python3-openpyxl reads in an .xlsx workbook, one line per sheet and per cell
with a value, for the tests to compare with our reader:

    sheet<TAB>name
    A1<TAB>kind<TAB>value

kind is text, number, date, bool or error. Numbers print with 17 significant digits; dates
and times as the serial day number counted from 1899-12-30 (whatever the file's date
system), to six decimals; texts with backslash, tab, CR and LF escaped. Formulas give their
cached results.
"""
import datetime
import sys

import openpyxl
from openpyxl.utils import get_column_letter

BASE = datetime.datetime(1899, 12, 30)


def escape(text):
    return (text.replace('\\', '\\\\').replace('\t', '\\t').replace('\r', '\\r')
            .replace('\n', '\\n'))


def serial(value):
    if isinstance(value, datetime.timedelta):
        days = value / datetime.timedelta(days=1)
    elif isinstance(value, datetime.datetime):
        days = (value - BASE) / datetime.timedelta(days=1)
    elif isinstance(value, datetime.date):
        days = (datetime.datetime(value.year, value.month, value.day) - BASE).days
    else:  # datetime.time
        days = (value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6) / 86400
    return '%.6f' % days


def main(path):
    book = openpyxl.load_workbook(path, data_only=True)
    out = []
    for sheet in book.worksheets:
        out.append('sheet\t' + escape(sheet.title))
        for row in sheet.iter_rows():
            for cell in row:
                value = cell.value
                if value is None:
                    continue
                ref = '%s%d' % (get_column_letter(cell.column), cell.row)
                if cell.data_type == 'e':
                    out.append('%s\terror\t%s' % (ref, value))
                elif isinstance(value, bool):
                    out.append('%s\tbool\t%s' % (ref, 'TRUE' if value else 'FALSE'))
                elif isinstance(value, (datetime.date, datetime.time, datetime.timedelta)):
                    out.append('%s\tdate\t%s' % (ref, serial(value)))
                elif isinstance(value, (int, float)):
                    out.append('%s\tnumber\t%s' % (ref, '%.17g' % value))
                else:
                    out.append('%s\ttext\t%s' % (ref, escape(str(value))))
    sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))


if __name__ == '__main__':
    main(sys.argv[1])

#!/usr/bin/python3
"""Reading a roster of 10,000 and of 60,000 students, side by side in one run: our reader
(bench_xlsx --read) against python3-openpyxl in read-only mode on the same .xlsx, and against
Python's csv module on the same .csv. Runs are interleaved; each figure is the median of the
runs. Time is the processor time of the read alone, measured inside each process (no
start-up, no imports, other work on the machine not counted); peak memory is the whole
process's (for Python it includes the interpreter and the modules).

    /usr/bin/python3 bench/xlsx_vs_python.py build-bench/bench/bench_xlsx [runs]

The .xlsx files are written by openpyxl, the .csv files (UTF-8 with a byte-order mark) by
the csv module. Needs GNU time (/usr/bin/time, Debian package time).
"""
import csv
import os
import random
import statistics
import subprocess
import sys
import tempfile

import openpyxl

TITLES = ['学号', '姓名', '性别', '指标分数一', '指标分数二', '指标分数三', '总分', '班级']
SURNAMES = '王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗'
GIVEN = '伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂'

OPENPYXL_READ = r'''
import sys, time, openpyxl
start = time.process_time()
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for sheet in book.worksheets:
    for row in sheet.iter_rows(values_only=True):
        cells += sum(v is not None for v in row)
book.close()
print('%.3f %d' % ((time.process_time() - start) * 1000, cells))
'''

CSV_READ = r'''
import csv, sys, time
start = time.process_time()
cells = 0
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f):
        cells += sum(1 for v in row if v)
print('%.3f %d' % ((time.process_time() - start) * 1000, cells))
'''


def rows(n):
    rng = random.Random(n)
    yield TITLES
    for r in range(1, n + 1):
        scores = [rng.randint(10, 98) for _ in range(3)]
        yield (['%06d' % r, rng.choice(SURNAMES) + rng.choice(GIVEN) + rng.choice(GIVEN),
                '男' if rng.random() < 0.52 else '女'] + scores + [sum(scores), r % 50 + 1])


def make(work, n):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet('Sheet1')
    for row in rows(n):
        sheet.append(row)
    xlsx = os.path.join(work, 'roster-%d.xlsx' % n)
    book.save(xlsx)
    path = os.path.join(work, 'roster-%d.csv' % n)
    with open(path, 'w', newline='', encoding='utf-8-sig') as f:
        csv.writer(f).writerows(rows(n))
    return xlsx, path


def run(cmd, work):
    """(milliseconds, cells, peak resident KiB) of one process. GNU time measures the peak:
    a child's own figure from here would include this process's memory from before exec."""
    peak = os.path.join(work, 'peak')
    proc = subprocess.run(['/usr/bin/time', '-f', '%M', '-o', peak] + cmd, stdout=subprocess.PIPE)
    if proc.returncode != 0:
        sys.exit('failed: %s' % ' '.join(cmd))
    ms, cells = proc.stdout.split()
    with open(peak) as f:
        return float(ms), int(cells), int(f.read().split()[-1])


def main():
    ours = os.path.realpath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    python = '/usr/bin/python3'
    with tempfile.TemporaryDirectory() as work:
        print('| file | students | reader | cells | time ms (median) | peak MB | time ratio | memory ratio |')
        print('|---|---:|---|---:|---:|---:|---:|---:|')
        for n in (10000, 60000):
            xlsx, csvfile = make(work, n)
            pairs = [('xlsx', [ours, '--read', xlsx], [python, '-c', OPENPYXL_READ, xlsx], 'openpyxl read-only'),
                     ('csv', [ours, '--read', csvfile], [python, '-c', CSV_READ, csvfile], 'Python csv')]
            for kind, mine, theirs, label in pairs:
                a, b = [], []
                for _ in range(runs):  # interleaved, so both see the same machine load
                    a.append(run(mine, work))
                    b.append(run(theirs, work))
                ta, tb = statistics.median(x[0] for x in a), statistics.median(x[0] for x in b)
                ma, mb = statistics.median(x[2] for x in a) / 1024, statistics.median(x[2] for x in b) / 1024
                size = os.path.getsize(xlsx if kind == 'xlsx' else csvfile) / 1e6
                print('| .%s (%.1f MB) | %d | ours | %d | %.1f | %.1f | %.3f | %.3f |'
                      % (kind, size, n, a[0][1], ta, ma, ta / tb, ma / mb))
                print('| .%s | %d | %s | %d | %.1f | %.1f | 1 | 1 |' % (kind, n, label, b[0][1], tb, mb))
                sys.stdout.flush()


if __name__ == '__main__':
    main()

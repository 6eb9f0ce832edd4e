#!/usr/bin/env bash
# The whole job as processes, beside Python reading the same roster:
#   .xls   quorvel-cli import, divide 50, export  against  python3-xlrd opening the workbook
#   .csv   the same job                          against  Python's csv module reading the file
#   .xlsx  the same job                          against  python3-openpyxl (read-only) reading it
# on rosters of nine columns (学号, 姓名, 性别, 毕业学校, three scores, 总分, 联系电话), by
# default of 10,000 and 60,000 students. The commands take turns in every round (A B, B A, ...)
# so both see the same load; each run's CPU time (user + system) and peak resident memory come
# from wait4(), as /usr/bin/time -v reports them. Prints the medians, the ratio of the CPU
# times and of the peaks, and the machine's load average before and after.
# Needs python3-xlwt, python3-xlrd and python3-openpyxl.
#   bench/cli_bench.sh [path/to/quorvel-cli] [rounds, default 7] [sizes...]
# With QV_BASELINE=path/to/other/quorvel-cli that program takes its turns too (before/after).
# With QV_KINDS="xls csv" only those kinds are run.
set -euo pipefail
cli="$(realpath "${1:-build/src/cli/quorvel-cli}")"
runs="${2:-7}"
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 60000)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

/usr/bin/python3 - "${sizes[@]}" <<'PY'
import csv, random, sys, openpyxl, xlwt

TITLES = ["学号", "姓名", "性别", "毕业学校", "指标分数一", "指标分数二", "指标分数三", "总分", "联系电话"]
SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂"
SCHOOLS = ["第一小学", "第二小学", "实验小学", "城关小学", "育才小学", "希望小学"]

def rows(n):
    rng = random.Random(n)
    yield TITLES
    for r in range(1, n + 1):
        scores = [rng.randint(10, 98) for _ in range(3)]
        yield (["2026%05d" % r, rng.choice(SURNAMES) + rng.choice(GIVEN) + rng.choice(GIVEN),
                "男" if rng.random() < 0.52 else "女", rng.choice(SCHOOLS)] + scores +
               [sum(scores), "138%08d" % rng.randrange(10 ** 8)])

for n in map(int, sys.argv[1:]):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for r, row in enumerate(rows(n)):
        for c, value in enumerate(row):
            sheet.write(r, c, value)
    book.save("roster-%d.xls" % n)
    with open("roster-%d.csv" % n, "w", newline="", encoding="utf-8-sig") as f:
        csv.writer(f).writerows(rows(n))
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Sheet1")
    for row in rows(n):
        sheet.append(row)
    book.save("roster-%d.xlsx" % n)
PY

/usr/bin/python3 - "$cli" "$runs" "${sizes[@]}" <<'PY'
import os, shutil, statistics, subprocess, sys

cli, runs, sizes = sys.argv[1], int(sys.argv[2]), [int(a) for a in sys.argv[3:]]
baseline = os.environ.get("QV_BASELINE")  # another quorvel-cli, e.g. an older build
kinds = os.environ.get("QV_KINDS", "xls csv xlsx").split()

PYTHON = {
    "xls": ("xlrd open", "import sys, xlrd; xlrd.open_workbook(sys.argv[1])"),
    "csv": ("Python csv read",
            "import csv, sys\n"
            "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
            "    for row in csv.reader(f): pass"),
    "xlsx": ("openpyxl read-only read",
             "import sys, openpyxl\n"
             "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
             "for row in book.worksheets[0].iter_rows(values_only=True): pass\n"
             "book.close()"),
}

def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])

def measure(argv):
    """CPU seconds (user + system) and peak resident MiB of one run of argv."""
    shutil.rmtree("data", ignore_errors=True)
    os.mkdir("data")
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed with %d" % (argv[0], os.waitstatus_to_exitcode(status)))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024

def job(program, roster):
    # No pins file: the machine's default one would make the division depend on what lies there.
    return [program, "--dir", "data", "--pins", "data/no-pins.ini", "import", roster, "divide", "50",
            "export", "data/out.xls"]

print("load average before: %s (%d processors)" % (load(), os.cpu_count()))
head = "| roster | quorvel-cli CPU | Python | Python CPU | CPU ratio | quorvel-cli peak | Python peak |"
if baseline:
    head += " baseline CPU | baseline peak |"
print(head)
print("|---" + "|---:" * (head.count("|") - 2) + "|")
for kind in kinds:
    label, script = PYTHON[kind]
    for n in sizes:
        roster = "roster-%d.%s" % (n, kind)
        commands = [job(cli, roster), ["/usr/bin/python3", "-c", script, roster]]
        if baseline:
            commands.append(job(baseline, roster))
        for argv in commands:
            measure(argv)  # warm the page cache and the interpreter's files
        results = [[] for _ in commands]
        for i in range(runs):
            # Each round in turn: A B C, B C A, C A B, ...
            for k in range(len(commands)):
                j = (i + k) % len(commands)
                results[j].append(measure(commands[j]))
        cpu = [statistics.median(t for t, _ in r) for r in results]
        peak = [statistics.median(m for _, m in r) for r in results]
        line = "| %s .%s | %.3f s | %s | %.3f s | %.2f | %.1f MiB | %.1f MiB |" % (
            "{:,}".format(n), kind, cpu[0], label, cpu[1], cpu[0] / cpu[1], peak[0], peak[1])
        if baseline:
            line += " %.3f s | %.1f MiB |" % (cpu[2], peak[2])
        print(line, flush=True)
print("load average after: %s" % load())
PY

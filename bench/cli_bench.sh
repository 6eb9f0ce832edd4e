#!/usr/bin/env bash
# The whole job as processes: quorvel-cli from roster workbook to exported division, beside
# python3-xlrd merely opening the same workbook, at 1,000, 10,000 and 60,000 students.
# The two commands take turns (A B, B A, ...) so both see the same load; each run's CPU time
# (user + system) and peak resident memory come from wait4(), as /usr/bin/time -v reports
# them. Prints the medians and the ratio of the CPU times. Needs python3-xlwt and xlrd.
#   bench/cli_bench.sh [path/to/quorvel-cli] [runs per command, default 11] [sizes...]
# With QV_BASELINE=path/to/other/quorvel-cli that program takes its turns too (before/after).
# With QV_HYPERFINE=1 each size is also run through hyperfine for the wall-time spread.
set -euo pipefail
cli="$(realpath "${1:-build/src/cli/quorvel-cli}")"
runs="${2:-11}"
shift $(($# > 2 ? 2 : $#))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 60000)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

for n in "${sizes[@]}"; do
  /usr/bin/python3 - "$n" <<'PY'
import random, sys, xlwt
n = int(sys.argv[1])
rng = random.Random(n)
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
for c, title in enumerate(["学号", "姓名", "性别", "指标分数一", "指标分数二", "指标分数三", "总分"]):
    sheet.write(0, c, title)
surnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
given = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂"
for r in range(1, n + 1):
    scores = [rng.randint(10, 98) for _ in range(3)]
    sheet.write(r, 0, "%06d" % r)
    sheet.write(r, 1, rng.choice(surnames) + rng.choice(given) + rng.choice(given))
    sheet.write(r, 2, "男" if rng.random() < 0.52 else "女")
    for k, s in enumerate(scores):
        sheet.write(r, 3 + k, s)
    sheet.write(r, 6, sum(scores))
book.save("roster-%d.xls" % n)
PY
done

/usr/bin/python3 - "$cli" "$runs" "${sizes[@]}" <<'PY'
import os, shutil, statistics, subprocess, sys

cli, runs, sizes = sys.argv[1], int(sys.argv[2]), [int(a) for a in sys.argv[3:]]
baseline = os.environ.get("QV_BASELINE")  # another quorvel-cli, e.g. an older build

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

head = "| students | quorvel-cli CPU | xlrd open CPU | ratio | quorvel-cli peak | xlrd peak |"
if baseline:
    head += " baseline CPU | baseline peak |"
print(head)
print("|---:" * (head.count("|") - 1) + "|")
for n in sizes:
    roster = "roster-%d.xls" % n
    commands = [job(cli, roster), ["/usr/bin/python3", "-c", "import xlrd; xlrd.open_workbook(%r)" % roster]]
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
    line = "| %d | %.3f s | %.3f s | %.2f | %.1f MiB | %.1f MiB |" % (
        n, cpu[0], cpu[1], cpu[0] / cpu[1], peak[0], peak[1])
    if baseline:
        line += " %.3f s | %.1f MiB |" % (cpu[2], peak[2])
    print(line, flush=True)
PY

if [ "${QV_HYPERFINE:-0}" = 1 ]; then
  for n in "${sizes[@]}"; do
    echo "== $n students"
    hyperfine --warmup 2 --runs "$runs" --prepare 'rm -rf data; mkdir data' \
      "'$cli' --dir data --pins data/no-pins.ini import roster-$n.xls divide 50 export data/out.xls" \
      "/usr/bin/python3 -c 'import xlrd; xlrd.open_workbook(\"roster-$n.xls\")'"
  done
fi

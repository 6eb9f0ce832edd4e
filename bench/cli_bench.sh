#!/usr/bin/env bash
# Times quorvel-cli from workbook to exported division as whole processes, beside
# python3-xlrd merely opening the same workbook. Needs hyperfine and python3-xlwt/xlrd.
#   bench/cli_bench.sh [path/to/quorvel-cli]
set -euo pipefail
cli="$(realpath "${1:-build/src/cli/quorvel-cli}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

for n in 10000 60000; do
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

for n in 10000 60000; do
  echo "== $n students"
  hyperfine --warmup 2 --runs 10 --prepare 'rm -rf data; mkdir data' \
    "'$cli' --dir data import roster-$n.xls divide 50 export division.xls" \
    "/usr/bin/python3 -c 'import xlrd; xlrd.open_workbook(\"roster-$n.xls\")'"
done

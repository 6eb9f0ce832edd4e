#!/usr/bin/env bash
# Every hand-written C++ file as .clang-format has it, by Debian 12's clang-format (14).
#   tools/check_format.sh        fails naming each file that differs, with the first lines
#   tools/check_format.sh --fix  formats them in place
# Generated tables (written by tools/regenerate.sh) are left as their generators write them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="${CLANG_FORMAT:-clang-format-14}"
command -v "$format" >/dev/null || format=clang-format

mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
  grep -v -E '(_table\.cpp|_table\.h|src/xls/codepages\.cpp)$')

if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
status=0
for f in "${files[@]}"; do
  if ! "$format" "$f" | cmp -s - "$f"; then
    echo "$f is not formatted as .clang-format says (tools/check_format.sh --fix formats it):"
    "$format" "$f" | diff -u "$f" - | sed -n '3,12p' || true
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "${#files[@]} files formatted as .clang-format says"
exit "$status"

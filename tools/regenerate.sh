#!/usr/bin/env bash
# Writes the generated tables again from their sources (Python's codecs, glibc's iconv and the
# Unihan data of Debian's unicode-data package).
#   tools/regenerate.sh          rewrites them in src/
#   tools/regenerate.sh --check  writes them into a scratch folder and fails, naming each
#                                file, when one differs from the file in src/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
py=/usr/bin/python3

# Each generated file: its place under src/.
files=(xls/codepages.cpp text/gb18030_table.cpp text/gbk_encode_table.h text/readings_table.cpp)

out="$root/src"
if [ "${1:-}" = "--check" ]; then
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
  mkdir -p "$out/xls" "$out/text"
fi

"$py" "$root/tools/gen_codepages.py" "$out/xls/codepages.cpp"
"$py" "$root/tools/gen_gb18030.py" "$out/text/gb18030_table.cpp" "$out/text/gbk_encode_table.h" \
  >/dev/null 2>&1
"$py" "$root/tools/gen_readings.py" --output "$out/text/readings_table.cpp" 2>/dev/null

[ "${1:-}" = "--check" ] || exit 0
status=0
for f in "${files[@]}"; do
  if ! cmp -s "$out/$f" "$root/src/$f"; then
    echo "src/$f differs from what its generator writes (tools/regenerate.sh rewrites it)"
    diff -u "$root/src/$f" "$out/$f" | head -20 || true
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "the generated tables agree with their generators"
exit "$status"

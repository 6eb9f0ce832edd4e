#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and then starts the program
# (`run`) or runs every test (`test`).
set -euo pipefail
cd "$(dirname "$0")"

mode="${1:-run}"
build_packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
                libbenchmark-dev fonts-wqy-microhei qt6-translations-l10n zlib1g-dev)
test_packages=(python3 python3-xlrd python3-xlwt python3-openpyxl libreoffice-calc-nogui xvfb xauth)

case "$mode" in
  run) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

if [ "$mode" = run ]; then
  exec ./build/src/app/quorvel
fi
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds, and then starts the program
# (`run`) or runs every test (`test`); `windows` cross-builds the core, quorvel-cli, the
# Windows program quorvel.exe and the tests for Windows and runs the tests under wine, on a
# virtual display (Xvfb) when no display is set; `checks` checks the format and runs the
# core's tests and the fuzz targets under the sanitizers; `package` builds the programs for
# 64-bit and 32-bit Windows and for Linux, writes the MSI packages, the portable zips and the
# Debian package into dist/ and tests them (packaging/make-packages.sh,
# packaging/test-packages.sh).
set -euo pipefail
cd "$(dirname "$0")"

mode="${1:-run}"
# fonts-noto-cjk: the statistics box's fixed-pitch font (Noto Sans Mono CJK SC), in which a
# Chinese character is exactly two Latin ones.
build_packages=(cmake g++ make pkg-config qt6-base-dev qt6-charts-dev libgl-dev libgtest-dev
                libgmock-dev libbenchmark-dev fonts-wqy-microhei fonts-noto-cjk
                qt6-translations-l10n zlib1g-dev)
test_packages=(python3 python3-xlrd python3-xlwt python3-openpyxl libreoffice-calc-nogui xvfb xauth
               poppler-utils unicode-data)
windows_packages=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
                  googletest wine wine64 xvfb xauth)
# The 32-bit programs, the MSI tools, the Debian package's checks, its icons (PIL), what its
# programs need to run, and xwininfo to see the installed program's window.
package_packages=(g++-mingw-w64-i686-posix mingw-w64-i686-dev wixl msitools lintian
                  desktop-file-utils appstream dpkg-dev python3-pil qt6-qpa-plugins x11-utils)

# The checks beyond the tests: the format, and the core's tests and the fuzz targets built
# with clang's address and undefined-behaviour sanitizers.
checks_packages=(cmake make clang-format clang-16 libclang-rt-16-dev libgtest-dev libgmock-dev
                 zlib1g-dev python3)

case "$mode" in
  run) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  windows) packages=("${windows_packages[@]}") ;;
  checks) packages=("${checks_packages[@]}") ;;
  package) packages=("${build_packages[@]}" "${windows_packages[@]}" "${package_packages[@]}") ;;
  *) echo "usage: $0 run|test|windows|checks|package" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  if [ "$mode" = windows ] || [ "$mode" = package ]; then
    apt-get install -y --no-install-recommends "${missing[@]}"
  else
    apt-get install -y "${missing[@]}"
  fi
fi

# The 64-bit Windows build in build-windows/: GoogleTest built from Debian's sources with the
# same compiler, then the project (Release, without Qt).
configure_windows() {
  local out="$PWD/build-windows" toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"
  local gtest="$out/googletest"
  mkdir -p "$out"
  if [ ! -f "$gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$out/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest"
    cmake --build "$out/googletest-build" -j"$(nproc)"
    cmake --install "$out/googletest-build"
  fi
  cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$gtest" -DQV_BUILD_GUI=OFF -DQV_WERROR=ON
}

if [ "$mode" = package ]; then
  jobs="$(nproc)"
  version="$(sed -n 's/^project(quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  # Each flavour built once: the 64-bit Windows programs from build-windows (made by
  # `setup.sh windows`, or configured here), the 32-bit ones (programs only, no tests: they
  # cannot run here) and the Linux Release program.
  [ -f build-windows/CMakeCache.txt ] || configure_windows
  cmake --build build-windows -j"$jobs" --target quorvel quorvel-cli
  cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_GUI=OFF -DQV_BUILD_TESTS=OFF
  cmake --build build-windows32 -j"$jobs" --target quorvel quorvel-cli
  # Debian's hardening for what the .deb installs: stack protector, checked string and memory
  # functions, read-only relocations bound at start.
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-fstack-protector-strong -D_FORTIFY_SOURCE=2" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" -DCMAKE_MODULE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
  cmake --build build-release -j"$jobs"
  bash packaging/make-packages.sh "$version" build-windows build-windows32 build-release dist
  exec bash packaging/test-packages.sh "$version" dist
fi

if [ "$mode" = windows ]; then
  jobs="$(nproc)"
  out="$PWD/build-windows"
  mkdir -p "$out"

  # A wine prefix of our own, prepared without prompts (no .NET or HTML engine wanted).
  export WINEPREFIX="${WINEPREFIX:-$out/wine}"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i
    wineserver -w
  fi
  # One wine server held for each step that runs many wine processes (the build's test
  # discovery, then the tests): a wine process that starts while the previous one's server
  # shuts down cannot reach it ("recvmsg: Connection reset by peer"). `wineserver -p` returns
  # once its server listens; `release_wine` ends it and waits until it has gone. Wine's own
  # background processes (services, desktop) live as long as the server: they are started
  # at once by a first process whose output goes nowhere, else they would keep the output
  # pipe of whichever test started them open, and the test would seem never to end. The
  # tests get a server of their own, started on the virtual display, so that wine's desktop
  # is made there.
  hold_wine='wineserver -k 2>/dev/null || true; wineserver -w; wineserver -p
             wine cmd /c exit </dev/null >/dev/null 2>&1'
  release_wine='wineserver -k 2>/dev/null || true; wineserver -w'
  cleanup_steps=("$release_wine")
  trap 'for step in "${cleanup_steps[@]}"; do eval "$step"; done' EXIT
  eval "$hold_wine"

  configure_windows
  cmake --build "$out" -j"$jobs"
  eval "$release_wine"
  # d: on a temporary folder, where a test writes the default pins file d:\se\h.ini (a d:
  # that the prefix already has is left alone, and that test says why it skips).
  drive_d="$WINEPREFIX/dosdevices/d:"
  scratch=""
  if [ ! -e "$drive_d" ] && [ ! -L "$drive_d" ]; then
    scratch="$(mktemp -d)"
    ln -s "$scratch" "$drive_d"
    cleanup_steps+=('rm -f "$drive_d"; rm -rf "$scratch"')
    export QV_TEST_SCRATCH_D=1
  fi
  cd "$out"
  # The window tests open real windows; the screen holds twice the main window's size,
  # which the layout test resizes it to.
  run_tests="$hold_wine"'; status=0; ctest --output-on-failure -j"$1" || status=$?; '"$release_wine"'; exit "$status"'
  status=0
  if [ -n "${DISPLAY:-}" ]; then
    bash -c "$run_tests" tests "$jobs" || status=$?
  else
    xvfb-run -a -s "-screen 0 2560x1600x24" bash -c "$run_tests" tests "$jobs" || status=$?
  fi
  exit "$status"
fi

if [ "$mode" = checks ]; then
  tools/check_format.sh
  # One clang build for both: the core's tests under the sanitizers, and the fuzz targets.
  out="$PWD/build-checks"
  cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
    -DCMAKE_C_COMPILER=clang-16 -DQV_BUILD_GUI=OFF -DQV_CLI_PDF=OFF -DQV_BUILD_FUZZ=ON \
    -DQV_SANITIZE=address,undefined
  cmake --build "$out" -j"$(nproc)"
  # The generated-table and source-text checks compile or run nothing of ours: the plain test
  # run has them.
  (cd "$out" && ctest --output-on-failure -j"$(nproc)" -E '^(GeneratedTables|GbkTextCheck)\.')
  # Each fuzz target for a while over its seeds; a finding ends it with a failure.
  seconds="${QV_FUZZ_SECONDS:-30}"
  for fuzzer in "$out"/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name="$(basename "$fuzzer")"
    scratch="$(mktemp -d)"
    seeds=(tests/data)
    [ -d "fuzz/corpus/${name#fuzz_}" ] && seeds=("fuzz/corpus/${name#fuzz_}" tests/data)
    echo "fuzzing $name for $seconds s"
    "$fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2560 \
      -artifact_prefix="$scratch/" \
      -print_final_stats=1 "$scratch" "${seeds[@]}" 2>"$scratch.log" || {
      tail -60 "$scratch.log"
      echo "$name found a fault; its input is in $scratch (see above)"
      exit 1
    }
    grep -E '^stat::number_of_executed_units' "$scratch.log" || true
    rm -rf "$scratch" "$scratch.log"
  done
  echo "format, sanitizer tests and fuzzing: no finding"
  exit 0
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON
cmake --build build -j"$(nproc)"

if [ "$mode" = run ]; then
  exec ./build/src/app/quorvel
fi
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"

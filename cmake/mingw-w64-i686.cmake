# Cross-building for 32-bit Windows (x86) with Debian's mingw-w64 (posix threads), from the
# same sources as the 64-bit programs. Nothing is run: a 64-bit-only machine cannot start
# 32-bit programs, so these are checked statically (tests/win/check_imports.cmake).
#   cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DQV_BUILD_TESTS=OFF
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QV_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

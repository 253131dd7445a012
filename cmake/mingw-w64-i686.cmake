# Cross-building for 32-bit Windows with Debian's mingw-w64 (posix threads).
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-i686.cmake \
#         -DPRIDC_WINDOWS_PREFIX=/path/to/windows/dependencies
# PRIDC_WINDOWS_PREFIX holds the dependencies built for Windows (ACE,
# GoogleTest); scripts/test-windows builds them. Test executables
# run under wine through cmake/wine-run. mingw-w64-x86_64.cmake is the same
# for 64-bit Windows.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PRIDC_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

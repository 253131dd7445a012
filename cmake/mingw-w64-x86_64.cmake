# Cross-building for 64-bit Windows (x64) with Debian's mingw-w64 (posix
# threads).
#   cmake -S . -B build-windows64 --toolchain cmake/mingw-w64-x86_64.cmake \
#         -DPRIDC_WINDOWS_PREFIX=/path/to/windows/dependencies
# PRIDC_WINDOWS_PREFIX holds the dependencies built for 64-bit Windows (ACE,
# GoogleTest); scripts/test-windows builds them. Test executables
# run under wine's 64-bit loader through cmake/wine-run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PRIDC_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# What the MinGW toolchain files share (mingw-w64-i686.cmake for 32-bit
# Windows, mingw-w64-x86_64.cmake for 64-bit Windows), included by them after
# they set CMAKE_SYSTEM_PROCESSOR and PRIDC_MINGW_TRIPLET: Debian's mingw-w64
# of the posix thread model, the dependencies built for Windows, and wine as
# the emulator that runs the test programs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${PRIDC_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PRIDC_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PRIDC_MINGW_TRIPLET}-windres)

set(PRIDC_WINDOWS_PREFIX "" CACHE PATH "Dependencies built for Windows")
# Kept for try_compile projects, which see only the variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PRIDC_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${PRIDC_MINGW_TRIPLET})
if(PRIDC_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PRIDC_WINDOWS_PREFIX})
  # pkg-config reads only the Windows builds' .pc files, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} ${PRIDC_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Prefixes given in CMAKE_PREFIX_PATH hold Windows builds too (an unpacked
# package, say): search them as roots of their own.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# wine-run picks wine's 32-bit or 64-bit loader by the program it is given.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)

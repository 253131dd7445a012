# The MSVC target, with LLVM's clang-cl and lld-link standing in for
# Microsoft's compiler and linker, for a C host of the Windows package:
#   cmake -S <project> -B <dir> --toolchain tests/install/msvc/clang-cl.cmake \
#         -DPRIDC_MSVC_MACHINE=x64 -DPRIDC_KERNEL32_LIBRARY=<kernel32 import library>
# PRIDC_MSVC_MACHINE is x86 or x64. There is no Windows SDK and no C run-time
# here: a program is built freestanding with an entry point of its own, and
# links mingw-w64's import library of kernel32, which lld-link reads.
# CLANG_CL, LLD_LINK and LLVM_LIB in the environment name the tools (default:
# clang-cl, lld-link, llvm-lib on PATH).
set(CMAKE_SYSTEM_NAME Windows)
set(PRIDC_MSVC_MACHINE "x86" CACHE STRING "x86 or x64")
set(PRIDC_KERNEL32_LIBRARY "" CACHE FILEPATH "An import library of kernel32 that lld-link reads")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PRIDC_MSVC_MACHINE PRIDC_KERNEL32_LIBRARY)
if(PRIDC_MSVC_MACHINE STREQUAL "x64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
  set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
else()
  set(CMAKE_SYSTEM_PROCESSOR X86)
  set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
endif()

set(CMAKE_C_COMPILER clang-cl)
set(CMAKE_LINKER lld-link)
set(CMAKE_AR llvm-lib)
foreach(pridc_tool IN ITEMS CMAKE_C_COMPILER:CLANG_CL CMAKE_LINKER:LLD_LINK CMAKE_AR:LLVM_LIB)
  string(REPLACE ":" ";" pridc_tool "${pridc_tool}")
  list(GET pridc_tool 1 pridc_variable)
  if(DEFINED ENV{${pridc_variable}})
    list(GET pridc_tool 0 pridc_setting)
    set(${pridc_setting} "$ENV{${pridc_variable}}")
  endif()
endforeach()
# Without a C run-time no test program links: the compiler checks build a
# static library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Nothing but kernel32, and no manifest (there is no manifest tool).
set(CMAKE_C_STANDARD_LIBRARIES "${PRIDC_KERNEL32_LIBRARY}" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "/nodefaultlib /manifest:no")

set(CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CPack on Windows, included by Packaging.cmake: `cpack -G ZIP` in the build
# folder packs what the install rules install (the DLLs and their import
# libraries, the headers, the CMake and pkg-config files, ridconv.exe)
# together with the DLLs they need at run time that Windows does not have:
# the MinGW C++ run-time and ACE.
#
# A host unpacks the archive anywhere, puts its bin folder on PATH or next to
# its program, and points CMAKE_PREFIX_PATH at the unpacked folder.

# The run-time DLLs the compiler's programs load: asked of the compiler, which
# knows where its own libraries are, the sysroot's winpthread among them. A
# DLL it does not have (the SEH libgcc of a 32-bit DWARF toolchain) comes back
# as the bare name and is skipped.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE pridc_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${pridc_dll}" AND EXISTS "${pridc_dll}")
      install(FILES ${pridc_dll} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
    endif()
  endforeach()
endif()

# ACE's DLL, beside its import library or in the bin folder next to it.
find_file(PRIDC_ACE_DLL NAMES libACE.dll ACE.dll
  HINTS ${ACE_LIBRARY_DIRS} ${ACE_LIBDIR} ${ACE_PREFIX}/bin ENV ACE_ROOT
  PATH_SUFFIXES ../bin bin lib)
if(PRIDC_ACE_DLL)
  install(FILES ${PRIDC_ACE_DLL} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
else()
  message(WARNING "ACE's DLL was not found: the ZIP package will not carry it")
endif()

# One archive of every component, named as Windows users name things.
set(CPACK_PACKAGE_NAME ProductResourceIDConvert)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR ZIP)

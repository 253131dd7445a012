# ACE as the imported target PkgConfig::ACE, for the build and for hosts of
# the installed package alike.
#
# Debian's libace-dev, and the Windows build of scripts/test-windows, come
# with ACE.pc. Where pkg-config or ACE.pc is missing (an MSVC build, say),
# ACE is looked for under ACE_ROOT instead: its headers in ACE_ROOT (or
# ACE_ROOT/include) and the library in ACE_ROOT/lib.
#
# An ACE.pc is taken only when it serves the target being built: its
# headers and its library are found where this target's compiler looks. A
# cross build (MinGW) whose pkg-config reads the build machine's ACE.pc
# would otherwise configure and fail only when compiling, at the first ACE
# header.
#
# Leaves PkgConfig::ACE undefined when ACE is not found, and
# PRIDC_ACE_NOT_FOUND_MESSAGE saying what is missing.
set(PRIDC_ACE_NOT_FOUND_MESSAGE "")
if(NOT TARGET PkgConfig::ACE)
  find_package(PkgConfig QUIET)
  set(pridc_ace_missing "")
  set(pridc_ace_hint "")
  if(PkgConfig_FOUND)
    # A probe first: the imported target, once made, cannot be taken back.
    pkg_check_modules(PRIDC_ACE_PC QUIET ACE)
    if(PRIDC_ACE_PC_FOUND)
      # The header the project's own public headers include first.
      find_path(PRIDC_ACE_PC_HEADERS ace/Thread_Mutex.h HINTS ${PRIDC_ACE_PC_INCLUDE_DIRS})
      if(NOT PRIDC_ACE_PC_HEADERS)
        list(APPEND pridc_ace_missing "its headers (ace/Thread_Mutex.h)")
      endif()
      # FindPkgConfig gives a full path for each library it found, and the
      # bare name for one it did not.
      if(NOT pkgcfg_lib_PRIDC_ACE_PC_ACE)
        list(APPEND pridc_ace_missing "its library (ACE)")
      endif()
      if(pridc_ace_missing)
        execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=pcfiledir ACE
          OUTPUT_VARIABLE pridc_ace_pc_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
        list(JOIN pridc_ace_missing " and " pridc_ace_missing)
        string(CONCAT PRIDC_ACE_NOT_FOUND_MESSAGE
          "pkg-config's ACE.pc (in ${pridc_ace_pc_dir}) is not of this target "
          "(${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}): its compiler does not find "
          "${pridc_ace_missing}")
        string(CONCAT pridc_ace_hint ". Give ACE built for this target: the folder of its "
                                     "ACE.pc on PKG_CONFIG_LIBDIR, or ACE_ROOT")
      else()
        pkg_check_modules(ACE QUIET IMPORTED_TARGET ACE)
      endif()
    else()
      set(PRIDC_ACE_NOT_FOUND_MESSAGE "pkg-config finds no ACE.pc")
    endif()
  else()
    set(PRIDC_ACE_NOT_FOUND_MESSAGE "there is no pkg-config")
  endif()
endif()

if(NOT TARGET PkgConfig::ACE)
  find_path(ACE_INCLUDE_DIR ace/ACE.h HINTS ENV ACE_ROOT PATH_SUFFIXES include)
  find_library(ACE_LIBRARY NAMES ACE ACEd HINTS ENV ACE_ROOT PATH_SUFFIXES lib)
  if(ACE_INCLUDE_DIR AND ACE_LIBRARY)
    add_library(PkgConfig::ACE INTERFACE IMPORTED)
    set_target_properties(PkgConfig::ACE PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES ${ACE_INCLUDE_DIR}
      INTERFACE_LINK_LIBRARIES ${ACE_LIBRARY})
    set(PRIDC_ACE_NOT_FOUND_MESSAGE "")
  else()
    string(APPEND PRIDC_ACE_NOT_FOUND_MESSAGE
      ", and ACE_ROOT (headers in ACE_ROOT or ACE_ROOT/include, the library in ACE_ROOT/lib) "
      "is not set or incomplete" "${pridc_ace_hint}")
  endif()
endif()

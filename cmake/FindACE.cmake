# ACE as the imported target PkgConfig::ACE.
#
# Debian's libace-dev, and the Windows build of scripts/test-windows, come
# with ACE.pc. Where pkg-config or ACE.pc is missing (an MSVC build, say),
# ACE is looked for under ACE_ROOT instead: its headers in ACE_ROOT and the
# library in ACE_ROOT/lib.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(ACE QUIET IMPORTED_TARGET ACE)
endif()

if(NOT TARGET PkgConfig::ACE)
  find_path(ACE_INCLUDE_DIR ace/ACE.h HINTS ENV ACE_ROOT)
  find_library(ACE_LIBRARY NAMES ACE ACEd HINTS ENV ACE_ROOT PATH_SUFFIXES lib)
  if(NOT ACE_INCLUDE_DIR OR NOT ACE_LIBRARY)
    message(FATAL_ERROR "ACE not found: pkg-config finds no ACE.pc, and ACE_ROOT "
                        "(headers in ACE_ROOT, library in ACE_ROOT/lib) is not set or incomplete")
  endif()
  add_library(PkgConfig::ACE INTERFACE IMPORTED)
  set_target_properties(PkgConfig::ACE PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${ACE_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES ${ACE_LIBRARY})
endif()
message(STATUS "ACE: ${ACE_VERSION}${ACE_LIBRARY}")

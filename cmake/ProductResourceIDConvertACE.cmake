# ACE as the imported target PkgConfig::ACE, for the build and for hosts of
# the installed package alike.
#
# Debian's libace-dev, and the Windows build of scripts/test-windows, come
# with ACE.pc. Where pkg-config or ACE.pc is missing (an MSVC build, say),
# ACE is looked for under ACE_ROOT instead: its headers in ACE_ROOT (or
# ACE_ROOT/include) and the library in ACE_ROOT/lib.
# Leaves PkgConfig::ACE undefined when ACE is not found.
if(NOT TARGET PkgConfig::ACE)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(ACE QUIET IMPORTED_TARGET ACE)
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
  endif()
endif()

# CPack: what every generator shares, then the settings of each generator.
#
# On Linux, `cpack -G DEB` in the build folder makes the Debian packages (see
# DebianPackages.cmake); on Windows, `cpack -G ZIP` one archive (see
# WindowsPackage.cmake). Each generator's file sets only what it needs;
# nothing here is specific to one generator.
set(CPACK_PACKAGE_NAME productresourceidconvert)
set(CPACK_PACKAGE_VENDOR "ProductResourceIDConvert developers")
set(CPACK_PACKAGE_CONTACT "ProductResourceIDConvert developers <dev@example.invalid>")

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackage.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackages.cmake)
endif()

include(CPack)

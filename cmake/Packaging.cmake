# CPack: what every generator shares, then the settings of each generator.
#
# On Linux, `cpack -G DEB` in the build folder makes the Debian packages (see
# DebianPackages.cmake). A generator for another platform adds a file of its
# own beside that one and sets only what it needs; nothing here is specific
# to one generator.
set(CPACK_PACKAGE_NAME productresourceidconvert)
set(CPACK_PACKAGE_VENDOR "ProductResourceIDConvert developers")
set(CPACK_PACKAGE_CONTACT "ProductResourceIDConvert developers <dev@example.invalid>")

if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackages.cmake)
endif()

include(CPack)

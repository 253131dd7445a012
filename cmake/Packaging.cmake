# CPack: `cpack -G DEB` in the build folder packs everything the install
# rules install (libraries, headers, CMake and pkg-config files, ridconv and
# its manual page) into one Debian package.
set(CPACK_PACKAGE_NAME productresourceidconvert)
set(CPACK_PACKAGE_VENDOR "ProductResourceIDConvert developers")
set(CPACK_PACKAGE_CONTACT "ProductResourceIDConvert developers <dev@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "In-process C++ library of a network-management server that converts between\n"
  "the resource DN, the FDN and the 32-bit device ID of a managed object, with\n"
  "default trace and settings services, the ridconv command-line host and the\n"
  "files to build against it with CMake or pkg-config.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# The run-time dependencies (the ACE and pugixml libraries, the C and C++
# run-times) are read off the installed binaries by dpkg-shlibdeps, so they
# name the exact versioned packages this build linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Building a host needs ACE's headers and ACE.pc as well.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libace-dev, pkg-config")
# A shlibs file, so that packages of hosts get a dependency on this one
# from dpkg-shlibdeps in turn; it also registers the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

include(CPack)

# The Debian packages, one per component, from one `cpack -G DEB`:
#
#   libproductresourceidconvert1     runtime      the shared libraries
#   libproductresourceidconvert-dev  development  headers, .so links, CMake
#                                                 and pkg-config files
#   ridconv                          ridconv      the command, its manual page
#                                                 and bash completion
#   python3-productresourceidconvert python       the Python package
#   libproductresourceidconvert-java java         the Java binding's jar
#   libproductresourceidconvert-jni  jni          its JNI glue
#
# The run-time package is named after the SONAME, as Debian names library
# packages, so that a new major version can be installed beside the old one.
# Each package carries /usr/share/doc/<package>/copyright and changelog.gz.
# Packages for distribution are built from a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr, so that GNUInstallDirs puts the libraries in
# Debian's multiarch directory (docs/packaging.md).
get_target_property(pridc_soversion ProductResourceIDConvert SOVERSION)
set(pridc_deb_runtime libproductresourceidconvert${pridc_soversion})
set(pridc_deb_dev libproductresourceidconvert-dev)
set(pridc_deb_tool ridconv)
set(pridc_deb_python python3-productresourceidconvert)
set(pridc_deb_java libproductresourceidconvert-java)
set(pridc_deb_jni libproductresourceidconvert-jni)

# --- copyright and changelog -------------------------------------------------

set(pridc_debian_dir ${PROJECT_SOURCE_DIR}/cmake/debian)
set(pridc_debian_out ${PROJECT_BINARY_DIR}/debian)

# The changelog's latest entry is the version being packaged.
file(STRINGS ${pridc_debian_dir}/changelog pridc_changelog_head LIMIT_COUNT 1)
if(NOT pridc_changelog_head MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\)")
  message(FATAL_ERROR "cmake/debian/changelog: first line is not a changelog entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "cmake/debian/changelog: latest entry is ${CMAKE_MATCH_1}, the project is "
    "${PROJECT_VERSION}; add an entry for ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pridc_debian_dir}/changelog)

# Debian installs changelogs gzip-compressed; -n keeps the name and time
# stamp out, so a rebuild gives the same bytes.
set(pridc_changelog_gz ${pridc_debian_out}/changelog.gz)
add_custom_command(OUTPUT ${pridc_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${pridc_debian_out}
  COMMAND gzip -9 -n -c ${pridc_debian_dir}/changelog > ${pridc_changelog_gz}
  DEPENDS ${pridc_debian_dir}/changelog
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${pridc_changelog_gz})

# Only the packages install these: `cmake --install` leaves them out
# (EXCLUDE_FROM_ALL), since the directory names are the packages' names.
function(pridc_install_debian_docs component package)
  install(FILES ${pridc_debian_dir}/copyright ${pridc_changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component}
    EXCLUDE_FROM_ALL)
endfunction()
pridc_install_debian_docs(runtime ${pridc_deb_runtime})
pridc_install_debian_docs(development ${pridc_deb_dev})
if(TARGET ridconv)
  pridc_install_debian_docs(ridconv ${pridc_deb_tool})
endif()
pridc_install_debian_docs(python ${pridc_deb_python})
if(TARGET pridc_java)
  pridc_install_debian_docs(java ${pridc_deb_java})
  pridc_install_debian_docs(jni ${pridc_deb_jni})
endif()

# --- the packages -------------------------------------------------------------

set(CPACK_GENERATOR DEB)
# Each package's description below starts with its own synopsis; a summary
# here would be put in front of every one of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(TARGET ridconv)
  list(APPEND CPACK_COMPONENTS_ALL ridconv)
endif()
list(APPEND CPACK_COMPONENTS_ALL python)
if(TARGET pridc_java)
  list(APPEND CPACK_COMPONENTS_ALL java jni)
endif()
# name_version_arch.deb, as Debian names them.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE productresourceidconvert)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Debian ships binaries stripped (the debug information would belong in
# -dbgsym packages, which this build does not make).
set(CPACK_STRIP_FILES ON)
# Depends: of the binaries are read off them by dpkg-shlibdeps, so they name
# the versioned ACE and C++ run-time packages this build linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ridconv links this project's libraries, which are in no installed package
# yet: dpkg-shlibdeps finds them in the build tree and leaves them to the
# component dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
foreach(pridc_library IN ITEMS ProductResourceIDConvert ProductResourceIDConvertPlatform
                             ProductResourceIDConvertC)
  get_target_property(pridc_library_dir ${pridc_library} BINARY_DIR)
  list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${pridc_library_dir})
endforeach()
# Dependencies between the components become exact-version dependencies
# between the packages.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# The libraries are in the multiarch directory whenever the build was
# configured for /usr; then versions for several architectures can be
# installed side by side.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}$")
  set(pridc_deb_multiarch same)
else()
  set(pridc_deb_multiarch "")
endif()

set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Run-time libraries")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${pridc_deb_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_MULTIARCH ${pridc_deb_multiarch})
# A shlibs file, so that dpkg-shlibdeps gives packages of hosts a dependency
# on this one in turn; CPack adds the ldconfig trigger with it.
# Only the run-time package holds shared objects, so it alone gets one.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The ldconfig cache is updated by libc's trigger, as Debian does it, not by
# maintainer scripts that call ldconfig: CPack writes those whenever the
# package has libraries, unless the control files given here name a
# postinst and a postrm. The two names stand for scripts this package does
# not need, so no file of that name exists and CPack adds none.
# Control files get the modes Debian's policy asks for (0644, scripts 0755),
# not those of the checkout, which a umask of 002 makes group-writable.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${pridc_debian_dir}/triggers
  ${pridc_debian_out}/no-maintainer-scripts/postinst
  ${pridc_debian_out}/no-maintainer-scripts/postrm)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "converter between resource DN, FDN and device ID
ProductResourceIDConvert is the in-process C++ library with which the
adapter layer of a network-management server converts between the three
names of a managed object: the resource DN, the FDN and the 32-bit device
ID. It also hands out the DN separator and the DN of the local NM, read once
from the server's settings service.

This package contains the shared libraries: the converter, the default
trace and settings services (an XML settings file) for hosts that bring no
services of their own, and the C surface over both, for hosts written in C
or in other languages.")

set(CPACK_COMPONENT_DEVELOPMENT_DISPLAY_NAME "Development files")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${pridc_deb_dev})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_MULTIARCH ${pridc_deb_multiarch})
# The headers include ACE's, and the CMake and pkg-config files find ACE
# with pkg-config (ACE.pc).
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libace-dev, pkg-config")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "converter between resource DN, FDN and device ID - development files
ProductResourceIDConvert is the in-process C++ library with which the
adapter layer of a network-management server converts between the three
names of a managed object: the resource DN, the FDN and the 32-bit device
ID.

This package contains what a host is built with: the headers (the C++ class
and the C surface), the unversioned library links, the CMake package
(find_package with the targets ProductResourceIDConvert::converter,
ProductResourceIDConvert::platform and ProductResourceIDConvert::c) and the
pkg-config files.")

set(CPACK_COMPONENT_RIDCONV_DISPLAY_NAME "ridconv")
set(CPACK_COMPONENT_RIDCONV_DEPENDS runtime)
set(CPACK_DEBIAN_RIDCONV_PACKAGE_NAME ${pridc_deb_tool})
set(CPACK_DEBIAN_RIDCONV_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_RIDCONV_DESCRIPTION
  "convert device IDs, FDNs and resource DNs on the command line
ridconv runs the ProductResourceIDConvert converter, with its default trace
and settings services, on values given as arguments or read from standard
input, one per line. Every value gives exactly one line of output, so results
stay aligned with their input in pipelines; failures are reported on
standard error and in the exit status.

This package contains the command, its manual page and its bash
completion.")

# Pure Python, so one package for every architecture. It loads the run-time
# library of the interpreter's own architecture, which an Architecture: all
# package's dependency names (the native one); so it has no Multi-Arch field
# ("foreign" would let it stand in for an interpreter of another
# architecture, which could not load the library it got). It depends on the
# run-time package of the same version in the form that survives a binNMU of
# that package. postinst and prerm byte-compile the modules and remove the
# byte code, as Debian's Python packages do.
set(CPACK_COMPONENT_PYTHON_DISPLAY_NAME "Python package")
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${pridc_deb_python})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
  "python3, ${pridc_deb_runtime} (>= ${PROJECT_VERSION}), ${pridc_deb_runtime} (<< ${PROJECT_VERSION}.1~)")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
  ${pridc_debian_dir}/python/postinst
  ${pridc_debian_dir}/python/prerm)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
  "convert device IDs, FDNs and resource DNs in Python
productresourceidconvert is the Python interface of ProductResourceIDConvert,
the converter with which the adapter layer of a network-management server
converts between the three names of a managed object: the resource DN, the
FDN and the 32-bit device ID. It calls the converter's C library through
ctypes, one value at a time or in batches of lists and iterables, loads the
settings file and routes the converter's trace into logging.

This package contains the Python 3 module.")

# The Java binding, as Debian's Java policy has it: the jar, pure Java, in a
# package for every architecture, which depends on the glue's package of
# its version in the form that survives a binNMU of that one, and on no JRE
# (a library's users choose theirs); the glue, in /usr/lib/<triplet>/jni on
# the JVM's default library path, in a package of its architecture that
# depends on the run-time package of exactly its version (and, through
# dpkg-shlibdeps, on the C run-time it links).
if(TARGET pridc_java)
  set(CPACK_COMPONENT_JAVA_DISPLAY_NAME "Java binding")
  set(CPACK_DEBIAN_JAVA_PACKAGE_NAME ${pridc_deb_java})
  set(CPACK_DEBIAN_JAVA_PACKAGE_SECTION java)
  set(CPACK_DEBIAN_JAVA_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_JAVA_PACKAGE_DEPENDS
    "${pridc_deb_jni} (>= ${PROJECT_VERSION}), ${pridc_deb_jni} (<< ${PROJECT_VERSION}.1~)")
  set(CPACK_DEBIAN_JAVA_DESCRIPTION
    "convert device IDs, FDNs and resource DNs in Java
productresourceidconvert is the Java interface of ProductResourceIDConvert,
the converter with which the adapter layer of a network-management server
converts between the three names of a managed object: the resource DN, the
FDN and the 32-bit device ID. It calls the converter's C library through JNI
glue, one value at a time or in batches of arrays, takes the settings file or
the host's own settings, and routes the converter's trace into
System.Logger.

This package contains the jar, /usr/share/java/productresourceidconvert.jar.")

  set(CPACK_COMPONENT_JNI_DISPLAY_NAME "JNI glue of the Java binding")
  set(CPACK_COMPONENT_JNI_DEPENDS runtime)
  set(CPACK_DEBIAN_JNI_PACKAGE_NAME ${pridc_deb_jni})
  set(CPACK_DEBIAN_JNI_PACKAGE_SECTION java)
  set(CPACK_DEBIAN_JNI_PACKAGE_MULTIARCH ${pridc_deb_multiarch})
  # The JVM loads the glue by its path: it is in no folder of the dynamic
  # linker's cache, and the package needs no ldconfig (see the run-time
  # package above for how CPack is kept from adding it).
  set(CPACK_DEBIAN_JNI_PACKAGE_CONTROL_EXTRA
    ${pridc_debian_out}/no-maintainer-scripts/postinst
    ${pridc_debian_out}/no-maintainer-scripts/postrm)
  set(CPACK_DEBIAN_JNI_DESCRIPTION
    "convert device IDs, FDNs and resource DNs in Java - JNI glue
productresourceidconvert is the Java interface of ProductResourceIDConvert,
the converter with which the adapter layer of a network-management server
converts between the three names of a managed object: the resource DN, the
FDN and the 32-bit device ID.

This package contains the JNI glue between the jar and the converter's C
library, in the folder where the JVM looks for JNI libraries.")
endif()

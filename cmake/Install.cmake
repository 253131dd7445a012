# Install rules, the CMake package, pkg-config file and CPack.
#
# Every rule names its component, and the components are the packages a
# Debian user expects (see Packaging.cmake):
#   runtime      the shared libraries (libproductresourceidconvert1)
#   development  headers, .so links, CMake and pkg-config files (-dev)
#   ridconv      the command, its manual page and its bash completion
#   java, jni    the Java binding's jar and its JNI glue
#
# Every installed header goes flat into one directory of its own,
# <includedir>/ProductResourceIDConvert, and that directory is the include
# path a host gets from the package. The headers include each other by bare
# name ("PlatformExport.h", ...), and the service contracts have names as
# plain as TraceClient.h and Setting.h, so they must not land in
# <includedir> itself.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PRIDC_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ProductResourceIDConvert)
set(PRIDC_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/ProductResourceIDConvert)
set(PRIDC_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The build tree finds the headers where they are written; an installed
# package finds them all in the one directory above.
foreach(library IN ITEMS ProductResourceIDConvert ProductResourceIDConvertPlatform
                        ProductResourceIDConvertC)
  target_include_directories(${library} PUBLIC $<INSTALL_INTERFACE:${PRIDC_INSTALL_INCLUDEDIR}>)
endforeach()

# Run paths. The dynamic linker searches the system's library directories
# (and /usr/local/lib only after an ldconfig); anywhere else an installed
# ridconv, or a host, would not find the libraries. So, as CMake's own
# packages do, ridconv gets a run path relative to itself ($ORIGIN), which
# holds for the configured prefix and for any other that
# `cmake --install --prefix` gives, and the pkg-config files give hosts one
# to the library directory. (The C library has $ORIGIN for the converter and
# services beside it; the other libraries need only the system's.) Where
# the install's own prefix puts the libraries in a system directory, as the
# Debian packages' /usr does, both are taken out again when installing:
# the decision is the install's, not the configuration's.
set(pridc_system_libdirs ${CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES}
  ${CMAKE_C_IMPLICIT_LINK_DIRECTORIES} ${CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES})
list(REMOVE_DUPLICATES pridc_system_libdirs)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(pridc_installed_libdir "${CMAKE_INSTALL_LIBDIR}")
else()
  set(pridc_installed_libdir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
endif()
# Install code that sets pridc_system_libdir when the libraries go to one of
# the system's directories.
set(pridc_if_system_libdir "
  set(pridc_system_libdirs \"${pridc_system_libdirs}\")
  list(FIND pridc_system_libdirs \"${pridc_installed_libdir}\" pridc_found)
  if(NOT pridc_found EQUAL -1)")
if(PRIDC_ELF AND TARGET ridconv)
  file(RELATIVE_PATH pridc_bin_to_lib "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}")
  set_target_properties(ridconv PROPERTIES INSTALL_RPATH "$ORIGIN/${pridc_bin_to_lib}")
endif()

# The versioned library goes with the run time; the unversioned link, which
# only the linker reads, goes with the headers. Two export sets: the linked
# class, which needs ACE, and the C library with the class over it, which
# need nothing else (ProductResourceIDConvertConfig.cmake.in).
function(pridc_install_libraries export_set)
  install(TARGETS ${ARGN}
    EXPORT ${export_set}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(EXPORT ${export_set}
    NAMESPACE ProductResourceIDConvert::
    DESTINATION ${PRIDC_INSTALL_CMAKEDIR}
    COMPONENT development)
endfunction()
pridc_install_libraries(ProductResourceIDConvertTargets
  ProductResourceIDConvert ProductResourceIDConvertPlatform)
pridc_install_libraries(ProductResourceIDConvertCTargets
  ProductResourceIDConvertC ProductResourceIDConvertClassOverC)

# Windows: beside MinGW's import library of the C library, the one for MSVC
# hosts and the .def both were made from.
get_target_property(pridc_msvc_import_library ProductResourceIDConvertC PRIDC_MSVC_IMPORT_LIBRARY)
if(pridc_msvc_import_library)
  install(FILES ${pridc_msvc_import_library} src/c/ProductResourceIDConvertC.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT development)
endif()

# The source tree holds the public headers in a folder laid out as the
# installed one, and nothing else there: it is installed as it is. Private
# headers stay beside the sources that use them.
install(DIRECTORY include/ProductResourceIDConvert/
  DESTINATION ${PRIDC_INSTALL_INCLUDEDIR}
  COMPONENT development
  FILES_MATCHING PATTERN "*.h")

if(TARGET ridconv)
  install(TARGETS ridconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ridconv)
  if(PRIDC_ELF)
    install(CODE "${pridc_if_system_libdir}
        file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/ridconv\")
      endif()"
      COMPONENT ridconv)
  endif()

  # Debian installs manual pages gzip-compressed; -n keeps the name and time
  # stamp out of the archive so that a rebuild gives the same bytes. Windows
  # has no manual pages (and maybe no gzip).
  set(PRIDC_RIDCONV_MAN_PAGE ${PROJECT_SOURCE_DIR}/tools/ridconv/ridconv.1)
  if(EXISTS ${PRIDC_RIDCONV_MAN_PAGE} AND NOT WIN32)
    set(PRIDC_RIDCONV_MAN_PAGE_GZ ${PROJECT_BINARY_DIR}/man/ridconv.1.gz)
    add_custom_command(OUTPUT ${PRIDC_RIDCONV_MAN_PAGE_GZ}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND gzip -9 -n -c ${PRIDC_RIDCONV_MAN_PAGE} > ${PRIDC_RIDCONV_MAN_PAGE_GZ}
      DEPENDS ${PRIDC_RIDCONV_MAN_PAGE}
      COMMENT "Compressing the ridconv manual page"
      VERBATIM)
    add_custom_target(ridconv_man_page ALL DEPENDS ${PRIDC_RIDCONV_MAN_PAGE_GZ})
    install(FILES ${PRIDC_RIDCONV_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT ridconv)
  endif()

  # bash-completion loads a command's completion on demand from
  # <datadir>/bash-completion/completions/<command>, for /usr/local as for
  # /usr (it searches XDG_DATA_DIRS). Windows has no bash to complete for.
  if(NOT WIN32)
    install(FILES tools/ridconv/ridconv.bash-completion
      DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
      RENAME ridconv
      COMPONENT ridconv)
  endif()
endif()

# --- the Java binding ----------------------------------------------------------
#
# As Debian's Java policy has them: the jar named with its version in
# <datadir>/java, with the link without it beside for classpaths
# (component java), and the JNI glue in <libdir>/jni, where Debian's JVM
# looks by default (component jni; on Windows in bin/, beside the DLLs it
# needs). The jar finds the glue from its own folder under any prefix; the
# glue finds the C library in the folder above its own, a run path taken out
# where that is one of the system's.
if(TARGET pridc_java)
  get_target_property(pridc_javadir pridc_java PRIDC_INSTALL_JAVADIR)
  get_target_property(pridc_jnidir pridc_java PRIDC_INSTALL_JNIDIR)
  if(WIN32)
    # One file, named as classpaths name it: an archive for Windows holds no
    # links.
    get_target_property(pridc_jar pridc_java JAR_FILE)
    install(FILES ${pridc_jar} DESTINATION ${pridc_javadir} RENAME productresourceidconvert.jar
      COMPONENT java)
  else()
    install_jar(pridc_java DESTINATION ${pridc_javadir} COMPONENT java)
  endif()
  install(TARGETS ProductResourceIDConvertJni LIBRARY DESTINATION ${pridc_jnidir} COMPONENT jni)
  if(PRIDC_ELF)
    set_target_properties(ProductResourceIDConvertJni PROPERTIES INSTALL_RPATH "$ORIGIN/..")
    install(CODE "${pridc_if_system_libdir}
        file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${pridc_jnidir}/$<TARGET_FILE_NAME:ProductResourceIDConvertJni>\")
      endif()"
      COMPONENT jni)
  endif()
endif()

# --- CMake package -----------------------------------------------------------

configure_package_config_file(
  cmake/ProductResourceIDConvertConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ProductResourceIDConvertConfig.cmake
  INSTALL_DESTINATION ${PRIDC_INSTALL_CMAKEDIR})
# The major version is the SOVERSION: within it, hosts keep linking.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/ProductResourceIDConvertConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/ProductResourceIDConvertConfig.cmake
    ${PROJECT_BINARY_DIR}/ProductResourceIDConvertConfigVersion.cmake
    cmake/ProductResourceIDConvertACE.cmake
  DESTINATION ${PRIDC_INSTALL_CMAKEDIR}
  COMPONENT development)

# --- pkg-config --------------------------------------------------------------

# The paths are relative to the .pc file itself, so the installed tree works
# wherever it is put: under the configured prefix, under another one given to
# `cmake --install --prefix`, or unpacked from the Debian package into /usr.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(PRIDC_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(PRIDC_PC_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR})
  set(PRIDC_PC_INCLUDEDIR ${CMAKE_INSTALL_FULL_INCLUDEDIR})
else()
  file(RELATIVE_PATH pridc_pc_up_to_prefix "/${PRIDC_INSTALL_PKGCONFIGDIR}" "/")
  string(REGEX REPLACE "/$" "" pridc_pc_up_to_prefix "${pridc_pc_up_to_prefix}")
  set(PRIDC_PC_PREFIX "\${pcfiledir}/${pridc_pc_up_to_prefix}")
  set(PRIDC_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(PRIDC_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# A host linked with these flags gets a run path to the library directory,
# as ridconv has one. Installed into a system directory (the Debian
# packages' /usr), the file names the prefix as it is instead, and no run
# path: pkg-config then leaves out -L of a directory the linker searches by
# itself, which a path through ${pcfiledir}/../.. would not be taken for,
# and which would come before the host's own -L.
if(PRIDC_ELF)
  set(PRIDC_PC_RUN_PATH "-Wl,-rpath,\${libdir} ")
else()
  set(PRIDC_PC_RUN_PATH "")
endif()
configure_file(cmake/ProductResourceIDConvert.pc.in
  ${PROJECT_BINARY_DIR}/ProductResourceIDConvert.pc @ONLY)
configure_file(cmake/ProductResourceIDConvertC.pc.in
  ${PROJECT_BINARY_DIR}/ProductResourceIDConvertC.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ProductResourceIDConvert.pc
              ${PROJECT_BINARY_DIR}/ProductResourceIDConvertC.pc
  DESTINATION ${PRIDC_INSTALL_PKGCONFIGDIR}
  COMPONENT development)
if(PRIDC_PC_RUN_PATH)
  install(CODE "${pridc_if_system_libdir}
        foreach(pridc_pc ProductResourceIDConvert.pc ProductResourceIDConvertC.pc)
          set(pridc_pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PRIDC_INSTALL_PKGCONFIGDIR}/\${pridc_pc}\")
          file(READ \"\${pridc_pc}\" pridc_text)
          string(REGEX REPLACE \"^prefix=[^\n]*\" \"prefix=\${CMAKE_INSTALL_PREFIX}\" pridc_text \"\${pridc_text}\")
          string(REPLACE \"-Wl,-rpath,\\\${libdir} \" \"\" pridc_text \"\${pridc_text}\")
          file(WRITE \"\${pridc_pc}\" \"\${pridc_text}\")
        endforeach()
      endif()"
    COMPONENT development)
endif()

# CPack writes its configuration for the whole build tree: a project that
# adds this one makes its own packages.
if(PRIDC_IS_TOP_LEVEL)
  include(cmake/Packaging.cmake)
endif()

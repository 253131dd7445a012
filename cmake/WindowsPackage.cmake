# CPack on Windows, included by Packaging.cmake: `cpack -G ZIP` in the build
# folder packs what the install rules install together with what a Windows
# user of the archive needs beside it, one archive per architecture:
# ProductResourceIDConvert-<version>-win32.zip for 32-bit Windows (x86),
# -win64.zip for 64-bit Windows (x64). Every DLL and program is installed
# stripped; its debug information goes into an archive of its own.
#
# What the ZIP holds, and where it comes from:
#   bin/       the project's DLLs and ridconv.exe (Install.cmake), the Java
#              binding's glue DLL (java/CMakeLists.txt), and the DLLs they
#              need at run time that Windows does not have: the MinGW C++
#              run-time and ACE (pridc_runtime_dlls, below)
#   lib/       the import libraries, MinGW's and the C library's for MSVC
#              with its .def, the CMake package and the pkg-config files
#              (Install.cmake)
#   include/   the headers (Install.cmake)
#   python/    the Python package (python/CMakeLists.txt) and its wheel
#              (below)
#   share/java/  the Java binding's jar (java/CMakeLists.txt)
#   docs/      the documents a user of the archive reads (pridc_zip_docs)
#   licences/  the terms of what the DLLs carry from elsewhere
#              (pridc_zip_licences)
#   README.txt what is inside, for which toolchain, the first host
#              (cmake/windows/README.txt.in); check_windows_zip.sh fails when
#              it does not name a file of bin/ or lib/
#   COPYRIGHT.txt  the project's terms, the Debian packages' copyright file
# A file added to the archive is added here (or by an install rule) and to
# README.txt.in.
#
# A host unpacks the archive anywhere, puts its bin folder on PATH or next to
# its program, and points CMAKE_PREFIX_PATH at the unpacked folder.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(pridc_zip_system win64)
  set(pridc_wheel_platform win_amd64)
  set(pridc_zip_bits 64)
  set(pridc_zip_other_system win32)
  set(pridc_zip_machine x64)
  set(pridc_zip_msvc_platform x64)
else()
  set(pridc_zip_system win32)
  set(pridc_wheel_platform win32)
  set(pridc_zip_bits 32)
  set(pridc_zip_other_system win64)
  set(pridc_zip_machine x86)
  set(pridc_zip_msvc_platform Win32)
endif()

# The project's own DLLs: stripped with their debug files apart, and carried
# by the Python wheel too.
set(pridc_zip_dlls ProductResourceIDConvert ProductResourceIDConvertPlatform
  ProductResourceIDConvertC)

# The run-time DLLs the compiler's programs load: asked of the compiler, which
# knows where its own libraries are, the sysroot's winpthread among them. A
# DLL it does not have (the SEH libgcc of a 32-bit DWARF toolchain) comes back
# as the bare name and is skipped.
set(pridc_runtime_dlls)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE pridc_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${pridc_dll}" AND EXISTS "${pridc_dll}")
      list(APPEND pridc_runtime_dlls ${pridc_dll})
    endif()
  endforeach()
endif()

# ACE's DLL, beside its import library or in the bin folder next to it.
find_file(PRIDC_ACE_DLL NAMES libACE.dll ACE.dll
  HINTS ${ACE_LIBRARY_DIRS} ${ACE_LIBDIR} ${ACE_PREFIX}/bin ENV ACE_ROOT
  PATH_SUFFIXES ../bin bin lib)
if(PRIDC_ACE_DLL)
  list(APPEND pridc_runtime_dlls ${PRIDC_ACE_DLL})
else()
  message(WARNING "ACE's DLL was not found: the ZIP package will not carry it")
endif()
if(pridc_runtime_dlls)
  install(FILES ${pridc_runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

# --- debug information -------------------------------------------------------
#
# MinGW's DLLs and programs carry their DWARF debug information inside them,
# several times the size of the code (ACE's DLL and the C++ run-time are 20 MB
# each, 2 MB without it). Each binary's debug information is copied into a
# file of its own, <binary>.debug in the build's debug folder, whenever the
# binary is built (for the DLLs from elsewhere, from their copy on this
# machine). The installed binary is stripped and given a .gnu_debuglink
# section that names its debug file and the file's CRC, by which gdb,
# addr2line and objdump find the file in the binary's own folder. The debug
# files are the install component "debug", which cpack packs apart (below).
# MSVC's tools keep debug information apart (PDB files) anyway.
if(MINGW AND CMAKE_OBJCOPY)
  set(pridc_debug_dir ${PROJECT_BINARY_DIR}/debug)
  set(pridc_debug_stamps)

  # pridc_split_debug(<component> <target or file>...): strips each binary
  # installed into bin/ by <component> and installs its debug file.
  function(pridc_split_debug component)
    foreach(binary IN LISTS ARGN)
      if(TARGET ${binary})
        set(source $<TARGET_FILE:${binary}>)
        set(name $<TARGET_FILE_NAME:${binary}>)
        set(label ${binary})
      else()
        set(source ${binary})
        get_filename_component(name ${binary} NAME)
        set(label ${name})
      endif()
      set(debug_file ${pridc_debug_dir}/${name}.debug)
      set(stamp ${pridc_debug_dir}/${label}.stamp)
      add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${pridc_debug_dir}
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${source} ${debug_file}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${binary}
        COMMENT "Copying the debug information of ${label}"
        VERBATIM)
      list(APPEND pridc_debug_stamps ${stamp})

      # A binary that an install found up to date, and so did not copy
      # again, has its link already: it is replaced, not added to.
      set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}")
      install(CODE "
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --strip-all --remove-section=.gnu_debuglink
                                \"--add-gnu-debuglink=${debug_file}\" \"${installed}\"
                        RESULT_VARIABLE pridc_status)
        if(NOT pridc_status EQUAL 0)
          message(FATAL_ERROR \"Stripping ${installed} failed\")
        endif()"
        COMPONENT ${component})
      install(FILES ${debug_file} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debug)
    endforeach()
    set(pridc_debug_stamps ${pridc_debug_stamps} PARENT_SCOPE)
  endfunction()

  pridc_split_debug(runtime ${pridc_zip_dlls} ${pridc_runtime_dlls})
  if(TARGET ridconv)
    pridc_split_debug(ridconv ridconv)
  endif()
  if(TARGET ProductResourceIDConvertJni)
    pridc_split_debug(jni ProductResourceIDConvertJni)
  endif()
  add_custom_target(pridc_debug_files ALL DEPENDS ${pridc_debug_stamps})
endif()

# --- the Python wheel ----------------------------------------------------------
#
# python/ holds, beside the package, its wheel with the DLLs it loads (the
# C library, the converter, the services, ACE and the C++ run-time, stripped
# as in bin/), so that `pip install` of it into a Windows Python of the
# archive's architecture (a 32-bit Python for win32, a 64-bit one for win64)
# needs nothing else. It is made by python/make_wheel.py with the Python of
# the build machine (the package's own build backend builds it; nothing in it
# is compiled for Python).
set(pridc_wheel_name productresourceidconvert-${PROJECT_VERSION}-py3-none-${pridc_wheel_platform}.whl)
find_program(PRIDC_BUILD_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PRIDC_BUILD_PYTHON NAMES python3)
if(PRIDC_BUILD_PYTHON AND CMAKE_OBJCOPY)
  set(pridc_wheel_dir ${PROJECT_BINARY_DIR}/python-wheel)
  set(pridc_wheel ${pridc_wheel_dir}/${pridc_wheel_name})
  set(pridc_wheel_dlls ${PROJECT_BINARY_DIR}/python-wheel-dlls)
  set(pridc_wheel_commands)
  set(pridc_wheel_inputs)
  foreach(binary IN ITEMS ${pridc_zip_dlls} ${pridc_runtime_dlls})
    if(TARGET ${binary})
      set(source $<TARGET_FILE:${binary}>)
      set(name $<TARGET_FILE_NAME:${binary}>)
    else()
      set(source ${binary})
      get_filename_component(name ${binary} NAME)
    endif()
    list(APPEND pridc_wheel_commands
      COMMAND ${CMAKE_OBJCOPY} --strip-all ${source} ${pridc_wheel_dlls}/${name})
    list(APPEND pridc_wheel_inputs ${pridc_wheel_dlls}/${name})
  endforeach()
  file(GLOB pridc_python_sources ${PROJECT_SOURCE_DIR}/python/productresourceidconvert/*.py)
  add_custom_command(OUTPUT ${pridc_wheel}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${pridc_wheel_dlls}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pridc_wheel_dlls}
    ${pridc_wheel_commands}
    COMMAND ${PRIDC_BUILD_PYTHON} ${PROJECT_SOURCE_DIR}/python/make_wheel.py
            --platform ${pridc_wheel_platform} --out ${pridc_wheel_dir} ${pridc_wheel_inputs}
    DEPENDS ${pridc_zip_dlls} ${pridc_runtime_dlls} ${pridc_python_sources}
            ${PROJECT_SOURCE_DIR}/python/pyproject.toml ${PROJECT_SOURCE_DIR}/python/make_wheel.py
            ${PROJECT_SOURCE_DIR}/python/build_backend.py
    COMMENT "Making the Python wheel with the DLLs"
    VERBATIM)
  add_custom_target(pridc_python_wheel ALL DEPENDS ${pridc_wheel})
  install(FILES ${pridc_wheel} DESTINATION python COMPONENT python)
else()
  message(WARNING "No python3 or objcopy: the ZIP package will not carry the Python wheel")
endif()

# --- what the archive tells its user --------------------------------------------
#
# Text files as Windows tools show them: CR LF line ends.
set(pridc_zip_text_dir ${PROJECT_BINARY_DIR}/windows-package)
function(pridc_zip_text source destination)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${pridc_zip_text_dir}/${destination} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  get_filename_component(folder ${destination} DIRECTORY)
  if(NOT folder)
    set(folder .)
  endif()
  install(FILES ${pridc_zip_text_dir}/${destination} DESTINATION ${folder} COMPONENT documentation)
endfunction()

# README.txt: what is inside, which file for which toolchain, x86 or x64, the
# first host and where the documents are.
set(pridc_zip_runtime_names)
foreach(pridc_dll IN LISTS pridc_runtime_dlls)
  get_filename_component(pridc_name "${pridc_dll}" NAME)
  list(APPEND pridc_zip_runtime_names ${pridc_name})
endforeach()
list(JOIN pridc_zip_runtime_names ", " pridc_zip_runtime_names)
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in
  ${pridc_zip_text_dir}/README.txt.in @ONLY)
pridc_zip_text(${pridc_zip_text_dir}/README.txt.in README.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in)
# The project's terms, as the Debian packages carry them.
pridc_zip_text(${PROJECT_SOURCE_DIR}/cmake/debian/copyright COPYRIGHT.txt)

# The documents of the source tree that a user of the archive reads; their
# links to the rest of the tree lead nowhere in the archive, and README.txt
# says where that is.
set(pridc_zip_docs c.md library.md windows.md python.md java.md ridconv.md)
foreach(pridc_doc IN LISTS pridc_zip_docs)
  pridc_zip_text(${PROJECT_SOURCE_DIR}/docs/${pridc_doc} docs/${pridc_doc})
endforeach()

# The terms of what the DLLs carry from elsewhere, from the Debian packages
# they were built from or taken out of: ACE (libACE.dll) and MinGW's run-time
# DLLs (GCC's C++ run-time and libgcc, mingw-w64's winpthreads), each
# package's copyright file once.
set(pridc_zip_licences ace:libace-dev)
find_program(PRIDC_DPKG_QUERY dpkg-query)
foreach(pridc_dll IN LISTS pridc_runtime_dlls)
  if(PRIDC_DPKG_QUERY)
    file(REAL_PATH ${pridc_dll} pridc_dll)
    execute_process(COMMAND ${PRIDC_DPKG_QUERY} -S ${pridc_dll}
      OUTPUT_VARIABLE pridc_owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE ":.*" "" pridc_owner "${pridc_owner}")
    if(pridc_owner)
      list(APPEND pridc_zip_licences ${pridc_owner}:${pridc_owner})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES pridc_zip_licences)
foreach(pridc_licence IN LISTS pridc_zip_licences)
  string(REPLACE ":" ";" pridc_licence "${pridc_licence}")
  list(GET pridc_licence 0 pridc_licence_name)
  list(GET pridc_licence 1 pridc_licence_package)
  set(pridc_licence_file /usr/share/doc/${pridc_licence_package}/copyright)
  if(EXISTS ${pridc_licence_file})
    pridc_zip_text(${pridc_licence_file} licences/${pridc_licence_name}.txt)
  else()
    message(WARNING "${pridc_licence_file} is missing: the ZIP package will not carry it")
  endif()
endforeach()

# --- the archives -------------------------------------------------------------
#
# Two archives, named as Windows users name things: one of every component
# but the debug files, ProductResourceIDConvert-<version>-win32.zip (or
# -win64.zip), and one of the debug files,
# ProductResourceIDConvert-<version>-win32-debug.zip (-win64-debug.zip). Both
# unpack into the same folder, the debug files beside their binaries.
set(CPACK_PACKAGE_NAME ProductResourceIDConvert)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME ${pridc_zip_system})
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
# The components known here: an install rule made after this file is packed
# by neither archive.
get_cmake_property(pridc_components COMPONENTS)
foreach(pridc_component IN LISTS pridc_components)
  string(TOUPPER ${pridc_component} pridc_component_upper)
  if(pridc_component STREQUAL "debug")
    set(CPACK_COMPONENT_${pridc_component_upper}_GROUP debug)
  else()
    set(CPACK_COMPONENT_${pridc_component_upper}_GROUP package)
  endif()
endforeach()
set(CPACK_ARCHIVE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_ARCHIVE_DEBUG_FILE_NAME ${CPACK_ARCHIVE_PACKAGE_FILE_NAME}-debug)

# CPack on Windows, included by Packaging.cmake: `cpack -G ZIP` in the build
# folder packs what the install rules install (the DLLs and their import
# libraries, the headers, the CMake and pkg-config files, ridconv.exe, the
# Java binding's jar and glue DLL)
# together with the DLLs they need at run time that Windows does not have:
# the MinGW C++ run-time and ACE. Every DLL and program is installed
# stripped; its debug information goes into an archive of its own.
#
# A host unpacks the archive anywhere, puts its bin folder on PATH or next to
# its program, and points CMAKE_PREFIX_PATH at the unpacked folder.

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

  pridc_split_debug(runtime ProductResourceIDConvert ProductResourceIDConvertPlatform
    ProductResourceIDConvertC ${pridc_runtime_dlls})
  if(TARGET ridconv)
    pridc_split_debug(ridconv ridconv)
  endif()
  if(TARGET ProductResourceIDConvertJni)
    pridc_split_debug(jni ProductResourceIDConvertJni)
  endif()
  add_custom_target(pridc_debug_files ALL DEPENDS ${pridc_debug_stamps})
endif()

# Two archives, named as Windows users name things: one of every component
# but the debug files, ProductResourceIDConvert-<version>-win32.zip, and one of
# the debug files, ProductResourceIDConvert-<version>-win32-debug.zip. Both
# unpack into the same folder, the debug files beside their binaries.
set(CPACK_PACKAGE_NAME ProductResourceIDConvert)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_SYSTEM_NAME win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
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

# --- the Python wheel ----------------------------------------------------------
#
# python/ holds, beside the package, its wheel with the DLLs it loads (the
# C library, the converter, the services, ACE and the C++ run-time, stripped
# as in bin/), so that `pip install` of it into a 32-bit Windows Python needs
# nothing else. It is made by python/make_wheel.py with the Python of the
# build machine (Debian's setuptools and wheel build it; nothing in it is
# compiled for Python).
find_program(PRIDC_BUILD_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(PRIDC_BUILD_PYTHON NAMES python3)
if(PRIDC_BUILD_PYTHON AND CMAKE_OBJCOPY)
  set(pridc_wheel_dir ${PROJECT_BINARY_DIR}/python-wheel)
  set(pridc_wheel ${pridc_wheel_dir}/productresourceidconvert-${PROJECT_VERSION}-py3-none-win32.whl)
  set(pridc_wheel_dlls ${PROJECT_BINARY_DIR}/python-wheel-dlls)
  set(pridc_wheel_commands)
  set(pridc_wheel_inputs)
  foreach(binary IN ITEMS ProductResourceIDConvert ProductResourceIDConvertPlatform
                          ProductResourceIDConvertC ${pridc_runtime_dlls})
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
            --platform win32 --out ${pridc_wheel_dir} ${pridc_wheel_inputs}
    DEPENDS ProductResourceIDConvert ProductResourceIDConvertPlatform ProductResourceIDConvertC
            ${pridc_runtime_dlls} ${pridc_python_sources}
            ${PROJECT_SOURCE_DIR}/python/pyproject.toml ${PROJECT_SOURCE_DIR}/python/make_wheel.py
    COMMENT "Making the Python wheel with the DLLs"
    VERBATIM)
  add_custom_target(pridc_python_wheel ALL DEPENDS ${pridc_wheel})
  install(FILES ${pridc_wheel} DESTINATION python COMPONENT python)
else()
  message(WARNING "No python3 or objcopy: the ZIP package will not carry the Python wheel")
endif()

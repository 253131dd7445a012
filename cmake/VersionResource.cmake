# pridc_add_version_resource(<target> <description>)
#
# On Windows, gives a DLL or program a VERSIONINFO resource: product name,
# file and product version from the project, and <description>, which
# Explorer shows in the file's properties. Does nothing elsewhere, nor for a
# static library, which is no file of its own once linked.
function(pridc_add_version_resource target description)
  get_target_property(type ${target} TYPE)
  if(NOT WIN32 OR type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(pridc_file_type VFT_APP)
  else()
    set(pridc_file_type VFT_DLL)
  endif()
  set(pridc_target ${target})
  set(pridc_description "${description}")
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc.in)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionResource.rc.in ${configured} @ONLY)
  # A second pass for the file name, which only the generator knows.
  file(GENERATE OUTPUT ${generated} INPUT ${configured} TARGET ${target})
  target_sources(${target} PRIVATE ${generated})
endfunction()

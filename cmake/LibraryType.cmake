# The three libraries are shared, as the packages carry them, unless
# BUILD_SHARED_LIBS, CMake's own switch, is OFF: then they are static
# libraries, for hosts that link one executable (docs/building.md, "A static
# build"). A project that adds this one gets shared libraries too unless it
# sets BUILD_SHARED_LIBS to OFF itself.
if(PRIDC_IS_TOP_LEVEL)
  option(BUILD_SHARED_LIBS "Build shared libraries (OFF: static ones)" ON)
endif()
if(DEFINED BUILD_SHARED_LIBS AND NOT BUILD_SHARED_LIBS)
  set(PRIDC_STATIC ON)
  set(PRIDC_LIBRARY_TYPE STATIC)
else()
  set(PRIDC_STATIC OFF)
  set(PRIDC_LIBRARY_TYPE SHARED)
endif()
# The C++ run-time that a host linked by the C compiler needs for the static
# libraries' C++ code: what this C++ compiler links and the C compiler does
# not (stdc++ and m for GCC on Linux).
if(PRIDC_STATIC)
  set(PRIDC_CXX_RUNTIME ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
  if(CMAKE_C_IMPLICIT_LINK_LIBRARIES)
    list(REMOVE_ITEM PRIDC_CXX_RUNTIME ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
  endif()
  list(REMOVE_DUPLICATES PRIDC_CXX_RUNTIME)
endif()
# pridc_library_usage(<library>): for a static build, PRIDC_STATIC for the
# library's sources and its hosts' (the headers then import nothing from a
# DLL), and code that a host may link into a shared object of its own, as
# the Java binding's glue does.
function(pridc_library_usage library)
  if(PRIDC_STATIC)
    target_compile_definitions(${library} PUBLIC PRIDC_STATIC)
    set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()

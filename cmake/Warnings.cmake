# Warning flags shared by every target of the project (target pridc_warnings).
#
# The project builds with GCC and Clang (and MinGW's GCC for Windows); see
# docs/building.md. Each language gets the flags that mean something in it:
# PRIDC_CXX_WARNINGS and PRIDC_C_WARNINGS, which the tests also give the hosts
# they build against the installed headers. Headers of the dependencies come
# in as system headers (imported targets, /usr/include) and raise none.

# pridc_warning_flags(<variable> <language> <compiler id>): the flags for
# sources of <language> (C or CXX) compiled by <compiler id>.
function(pridc_warning_flags variable language compiler)
  set(flags "")
  if(compiler MATCHES "GNU|Clang")
    set(flags
      -Wall -Wextra -Wpedantic
      # A local that hides another name: the wrong one gets used.
      -Wshadow
      # A conversion that can change a value, signed and unsigned included.
      -Wconversion -Wsign-conversion
      -Wcast-qual -Wcast-align
      -Wformat=2
      -Wimplicit-fallthrough
      # A macro misspelt in an #if reads as 0.
      -Wundef
      -Wdouble-promotion)
    if(compiler STREQUAL "GNU")
      list(APPEND flags -Wduplicated-cond -Wduplicated-branches -Wlogical-op)
    endif()
    if(language STREQUAL "CXX")
      list(APPEND flags
        -Wold-style-cast
        -Wnon-virtual-dtor
        -Woverloaded-virtual
        -Wextra-semi
        # A function of namespace scope defined with no declaration before
        # it: it belongs in an anonymous namespace or in a header.
        -Wmissing-declarations)
      if(compiler MATCHES "Clang")
        # Clang's -Wmissing-declarations is about something else; its check
        # of a definition without a declaration is -Wmissing-prototypes, in
        # C++ too.
        list(APPEND flags -Wmissing-prototypes)
      endif()
    else()
      list(APPEND flags -Wmissing-prototypes -Wstrict-prototypes -Wold-style-definition)
    endif()
  endif()
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()

pridc_warning_flags(PRIDC_CXX_WARNINGS CXX "${CMAKE_CXX_COMPILER_ID}")
pridc_warning_flags(PRIDC_C_WARNINGS C "${CMAKE_C_COMPILER_ID}")

add_library(pridc_warnings INTERFACE)
target_compile_options(pridc_warnings INTERFACE
  "$<$<COMPILE_LANGUAGE:CXX>:${PRIDC_CXX_WARNINGS}>"
  "$<$<COMPILE_LANGUAGE:C>:${PRIDC_C_WARNINGS}>")
if(PRIDC_WERROR AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(pridc_warnings INTERFACE -Werror)
endif()

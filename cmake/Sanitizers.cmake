# Sanitizer builds of every target of the project:
#   -DPRIDC_SANITIZE=address,undefined   (AddressSanitizer with leak checking,
#                                         UndefinedBehaviorSanitizer)
#   -DPRIDC_SANITIZE=thread              (ThreadSanitizer)
# The flags go on every compile and link line, so the libraries, the tools
# and the tests are all instrumented; ACE and libstdc++ come from the system
# and are not.
set(PRIDC_SANITIZE "" CACHE STRING
  "Sanitizers to build with, a comma list of: address, undefined, leak, thread")

if(PRIDC_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "PRIDC_SANITIZE needs GCC or Clang, not ${CMAKE_CXX_COMPILER_ID}")
  endif()

  string(REPLACE "," ";" pridc_sanitizers "${PRIDC_SANITIZE}")
  foreach(sanitizer IN LISTS pridc_sanitizers)
    if(NOT sanitizer MATCHES "^(address|undefined|leak|thread)$")
      message(FATAL_ERROR "PRIDC_SANITIZE: unknown sanitizer '${sanitizer}'")
    endif()
  endforeach()
  if("thread" IN_LIST pridc_sanitizers AND
     ("address" IN_LIST pridc_sanitizers OR "leak" IN_LIST pridc_sanitizers))
    message(FATAL_ERROR "PRIDC_SANITIZE: thread cannot be combined with address or leak")
  endif()

  # Frame pointers keep the reports' stacks whole at any optimisation level.
  set(pridc_sanitizer_flags -fsanitize=${PRIDC_SANITIZE} -fno-omit-frame-pointer)
  if("undefined" IN_LIST pridc_sanitizers)
    # A report aborts the test instead of printing and carrying on.
    list(APPEND pridc_sanitizer_flags -fno-sanitize-recover=all)
  endif()
  add_compile_options(${pridc_sanitizer_flags})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's instrumentation gives false -Wmaybe-uninitialized reports inside
    # libstdc++ (std::function in <regex>); the plain build still checks it.
    # Appended to pridc_warnings so that it follows its -Wall.
    target_compile_options(pridc_warnings INTERFACE -Wno-maybe-uninitialized)
  endif()
  set(pridc_sanitizer_link_flags ${pridc_sanitizer_flags})
  if("undefined" IN_LIST pridc_sanitizers AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Clang links a C program with the C part of UBSan's static runtime
    # alone, yet the libraries the C tests and hosts load are C++ and call
    # its C++ part (the vptr and function checks), which needs libstdc++, as
    # those libraries do anyway. GCC links the whole runtime as a library.
    list(APPEND pridc_sanitizer_link_flags -fsanitize-link-c++-runtime -lstdc++)
  endif()
  add_link_options(${pridc_sanitizer_link_flags})
  message(STATUS "Sanitizers: ${PRIDC_SANITIZE}")
endif()

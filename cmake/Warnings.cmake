# Warning flags shared by every target of the project.
add_library(pridc_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(pridc_warnings INTERFACE -Wall -Wextra -Wpedantic)
  if(PRIDC_WERROR)
    target_compile_options(pridc_warnings INTERFACE -Werror)
  endif()
endif()

# Install rules, the CMake package, pkg-config file and CPack.

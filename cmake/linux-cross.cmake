# Cross-compiles the Linux program with one of Debian's cross compilers
# (g++-<triple>), for example
#   cmake -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake \
#         -DZADANIA_CROSS_TRIPLE=aarch64-linux-gnu
# The flags are the project's own, as in a native build.
if(NOT ZADANIA_CROSS_TRIPLE)
  message(FATAL_ERROR "Set ZADANIA_CROSS_TRIPLE, for example aarch64-linux-gnu")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZADANIA_CROSS_TRIPLE)
string(REGEX REPLACE "-.*" "" processor ${ZADANIA_CROSS_TRIPLE})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_CXX_COMPILER ${ZADANIA_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ZADANIA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

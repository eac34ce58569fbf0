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
# Debian's name of the processor, for the Debian package's Architecture,
# and the one the standalone download's name carries (as uname -m says it,
# but for 32-bit ARM, whose hard-float ABI is the point: armhf).
set(debian_architectures "aarch64-linux-gnu arm64" "arm-linux-gnueabihf armhf"
    "i686-linux-gnu i386" "powerpc64le-linux-gnu ppc64el" "s390x-linux-gnu s390x"
    "riscv64-linux-gnu riscv64" "x86_64-linux-gnu amd64")
foreach(pair IN LISTS debian_architectures)
  separate_arguments(pair UNIX_COMMAND "${pair}")
  list(GET pair 0 triple)
  if(triple STREQUAL ZADANIA_CROSS_TRIPLE)
    list(GET pair 1 ZADANIA_DEBIAN_ARCHITECTURE)
  endif()
endforeach()
if(NOT ZADANIA_DEBIAN_ARCHITECTURE)
  message(FATAL_ERROR "No Debian architecture is known for ${ZADANIA_CROSS_TRIPLE}")
endif()
set(ZADANIA_DOWNLOAD_PROCESSOR ${processor})
if(ZADANIA_DEBIAN_ARCHITECTURE STREQUAL "armhf")
  set(ZADANIA_DOWNLOAD_PROCESSOR armhf)
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_CXX_COMPILER ${ZADANIA_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${ZADANIA_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

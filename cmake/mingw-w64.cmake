# What the mingw-w64 toolchain files share; each sets TONKEL_MINGW_PREFIX
# first. The posix flavour of the compilers has the full C++ thread library;
# the program is linked statically, so nothing of it ships as a DLL.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TONKEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TONKEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TONKEL_MINGW_PREFIX}-windres)
set(CMAKE_AR ${TONKEL_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TONKEL_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TONKEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

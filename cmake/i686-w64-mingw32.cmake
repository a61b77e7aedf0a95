# Cross-building for 32-bit Windows with Debian's mingw-w64. The posix
# flavour of the compilers has the full C++ thread library; the program is
# linked statically, so nothing of it ships as a DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TONKEL_MINGW_PREFIX i686-w64-mingw32)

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

# Tests run under Wine, in the prefix the environment names.
find_program(TONKEL_WINE wine)
if(TONKEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONKEL_WINE})
endif()

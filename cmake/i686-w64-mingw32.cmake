# Cross-building for 32-bit Windows with Debian's mingw-w64: the program
# that ships.
set(TONKEL_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Tests run under Wine, in the prefix the environment names.
find_program(TONKEL_WINE wine)
if(TONKEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TONKEL_WINE})
endif()

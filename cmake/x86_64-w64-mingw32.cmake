# Cross-building the same sources for 64-bit Windows. Nothing ships from
# this build: script/test-windows runs the tests with it where the machine
# cannot run 32-bit x86 code, so 32-bit Wine cannot start.
set(TONKEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Tests run under Wine's 64-bit loader itself, in the prefix the environment
# names (a 64-bit one): Debian's wine command would pick the 32-bit loader
# whenever it is installed. WINELOADER tells Wine which loader starts the
# processes it starts itself.
find_program(TONKEL_WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine)
if(TONKEL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINELOADER=${TONKEL_WINE64} ${TONKEL_WINE64})
endif()

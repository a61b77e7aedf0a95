# The Windows program, cross-built with mingw-w64 (cmake/i686-w64-mingw32.cmake):
# the core, the Win32 platform and the native front end in one statically
# linked tonkel.exe, the core's tests to run under Wine, the installer and
# the zip.
enable_language(C RC)

# Nothing of the compiler's run time ships beside the program: libgcc,
# libstdc++ and winpthread go into the executable.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(UNICODE _UNICODE)

tonkel_sources(TONKEL_WIN32_SOURCES src/platform/win32)
add_library(tonkel_win32 STATIC ${TONKEL_WIN32_SOURCES})
target_link_libraries(tonkel_win32 PUBLIC tonkel_core winmm)

tonkel_sources(TONKEL_WINDOWS_APP_SOURCES src/windows_app)
add_library(tonkel_windows_app STATIC ${TONKEL_WINDOWS_APP_SOURCES})
target_link_libraries(tonkel_windows_app PUBLIC tonkel_win32)

# The icon is written from the program's own picture by a small tool built
# for the build machine.
find_program(TONKEL_HOST_CXX NAMES g++ c++ REQUIRED)
set(TONKEL_WRITE_ICO ${CMAKE_BINARY_DIR}/host/write_ico)
add_custom_command(OUTPUT ${TONKEL_WRITE_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${TONKEL_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -I${CMAKE_SOURCE_DIR}/src
          ${CMAKE_SOURCE_DIR}/packaging/windows/write_ico.cpp
          ${CMAKE_SOURCE_DIR}/src/design/program_icon_picture.cpp -o ${TONKEL_WRITE_ICO}
  DEPENDS packaging/windows/write_ico.cpp src/design/program_icon_picture.cpp
          src/design/program_icon_picture.h
  COMMENT "Building the icon writer for the build machine")
set(TONKEL_ICO ${CMAKE_BINARY_DIR}/tonkel.ico)
add_custom_command(OUTPUT ${TONKEL_ICO}
  COMMAND ${TONKEL_WRITE_ICO} ${TONKEL_ICO}
  DEPENDS ${TONKEL_WRITE_ICO}
  COMMENT "Writing tonkel.ico from the program's icon")

# The version resource takes the version the program shows; Windows' own
# numbers take no letter.
set(TONKEL_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(TONKEL_FILE_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
set(TONKEL_MANIFEST ${CMAKE_BINARY_DIR}/tonkel.exe.manifest)
configure_file(packaging/windows/tonkel.exe.manifest ${TONKEL_MANIFEST} @ONLY)
configure_file(packaging/windows/tonkel.rc.in ${CMAKE_BINARY_DIR}/tonkel.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/tonkel.rc PROPERTIES
  OBJECT_DEPENDS "${TONKEL_ICO};${TONKEL_MANIFEST}")

add_executable(tonkel WIN32 src/windows_app/main.cpp ${CMAKE_BINARY_DIR}/tonkel.rc)
target_link_libraries(tonkel PRIVATE tonkel_windows_app)
target_link_options(tonkel PRIVATE -municode $<$<CONFIG:Release>:-s>)

enable_testing()
# The installer first: the tests look for its target.
add_subdirectory(packaging/windows)
add_subdirectory(tests/windows)

# The browser program, built with emscripten (emcmake cmake): the core, the
# Web Audio platform and the page's own C++ in tonkel.js + tonkel.wasm, the
# page around them assembled into a static site (tonkel_site), and the core's
# tests built to WebAssembly and run under node (tests/web).

# The core throws its own errors through event handlers: C++ exceptions are
# caught, and emscripten's JS-based exceptions are the kind Asyncify can
# suspend through.
foreach(target tonkel_core tonkel_test_doubles)
  target_compile_options(${target} PUBLIC -fexceptions)
  target_link_options(${target} PUBLIC -fexceptions)
endforeach()

# The browser's platform: Web Audio for the stream and Beep, and the clock
# on the audio worklet's frames (their scripts: src/platform/web/*.js).
tonkel_sources(TONKEL_WEB_PLATFORM_SOURCES src/platform/web)
add_library(tonkel_web_platform STATIC ${TONKEL_WEB_PLATFORM_SOURCES})
target_link_libraries(tonkel_web_platform PUBLIC tonkel_core)

tonkel_sources(TONKEL_WEB_APP_SOURCES src/web_app)
add_library(tonkel_web_app STATIC ${TONKEL_WEB_APP_SOURCES})
target_link_libraries(tonkel_web_app PUBLIC tonkel_web_platform)

# The boxes and Beep wait by suspending the module (Asyncify); the page calls
# the exports directly and is told what waits (docs/web.md).
set(TONKEL_WEB_EXPORTS _main _malloc _free _tonkel_design _tonkel_button_pressed _tonkel_menu_chosen
  _tonkel_deliver_held_ticks)
list(JOIN TONKEL_WEB_EXPORTS "," TONKEL_WEB_EXPORT_LIST)
add_executable(tonkel src/web_app/main.cpp)
target_link_libraries(tonkel PRIVATE tonkel_web_app)
target_link_options(tonkel PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  "-sEXPORTED_FUNCTIONS=${TONKEL_WEB_EXPORT_LIST}"
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString
  -sENVIRONMENT=web
  -sINITIAL_MEMORY=4194304 -sALLOW_MEMORY_GROWTH
  -sTOTAL_STACK=262144
  )
set_target_properties(tonkel PROPERTIES SUFFIX ".js")

# The program's icon as PNGs and a favicon, written from its picture by a
# small tool built for the build machine.
find_program(TONKEL_HOST_CXX NAMES g++ c++ REQUIRED)
set(TONKEL_WRITE_WEB_ICONS ${CMAKE_BINARY_DIR}/host/write_web_icons)
add_custom_command(OUTPUT ${TONKEL_WRITE_WEB_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${TONKEL_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -I${CMAKE_SOURCE_DIR}/src
          ${CMAKE_SOURCE_DIR}/src/web_app/icons/write_web_icons.cpp
          ${CMAKE_SOURCE_DIR}/src/design/program_icon_picture.cpp -lz -o ${TONKEL_WRITE_WEB_ICONS}
  DEPENDS src/web_app/icons/write_web_icons.cpp src/design/program_icon_picture.cpp
          src/design/program_icon_picture.h
  COMMENT "Building the web icon writer for the build machine")
set(TONKEL_WEB_ICONS ${CMAKE_BINARY_DIR}/icons/icon-192.png ${CMAKE_BINARY_DIR}/icons/icon-512.png
  ${CMAKE_BINARY_DIR}/icons/favicon.png)
add_custom_command(OUTPUT ${TONKEL_WEB_ICONS}
  COMMAND ${TONKEL_WRITE_WEB_ICONS} ${CMAKE_BINARY_DIR}/icons
  DEPENDS ${TONKEL_WRITE_WEB_ICONS}
  COMMENT "Writing the web icons from the program's icon")

# The site: one page that carries its style and its scripts (the page's, the
# Web Audio platform's and the module's glue, in that order), so that it
# arrives with the module's .wasm in two requests; beside it the audio
# worklet's scripts (src/platform/web/*worklet*.js, which the audio thread
# loads by URL), the icons, the manifest and the service worker, whose cache
# is named by a hash of all the others.
set(TONKEL_WEB_PAGE_TEMPLATE ${CMAKE_SOURCE_DIR}/src/web_app/page/index.html.in)
set(TONKEL_WEB_PAGE_STYLE ${CMAKE_SOURCE_DIR}/src/web_app/page/page.css)
file(GLOB TONKEL_WEB_PLATFORM_PAGE_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.js)
list(FILTER TONKEL_WEB_PLATFORM_PAGE_SCRIPTS EXCLUDE REGEX "worklet[^/]*\\.js$")
file(GLOB TONKEL_WEB_WORKLET_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*worklet*.js)
set(TONKEL_WEB_PAGE_SCRIPTS ${CMAKE_SOURCE_DIR}/src/web_app/page/page.js ${TONKEL_WEB_PLATFORM_PAGE_SCRIPTS}
  ${CMAKE_BINARY_DIR}/tonkel.js)
file(GLOB TONKEL_WEB_SITE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/web_app/site/*)
set(TONKEL_SITE ${CMAKE_BINARY_DIR}/site)
# Lists reach the script joined by "|", which no path here holds.
string(JOIN "|" TONKEL_WEB_SCRIPT_ARG ${TONKEL_WEB_PAGE_SCRIPTS})
string(JOIN "|" TONKEL_WEB_FILE_ARG ${TONKEL_WEB_SITE_FILES} ${TONKEL_WEB_WORKLET_SCRIPTS} ${TONKEL_WEB_ICONS}
  ${CMAKE_BINARY_DIR}/tonkel.wasm)
add_custom_command(OUTPUT ${TONKEL_SITE}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${TONKEL_SITE} -DTEMPLATE=${TONKEL_WEB_PAGE_TEMPLATE}
          -DSTYLE=${TONKEL_WEB_PAGE_STYLE} "-DSCRIPTS=${TONKEL_WEB_SCRIPT_ARG}" "-DFILES=${TONKEL_WEB_FILE_ARG}"
          -DVERSION=${TONKEL_VERSION}
          -DSERVICE_WORKER=${CMAKE_SOURCE_DIR}/src/web_app/service-worker.js.in
          -P ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
  DEPENDS tonkel ${TONKEL_WEB_PAGE_TEMPLATE} ${TONKEL_WEB_PAGE_STYLE} ${TONKEL_WEB_PAGE_SCRIPTS}
          ${TONKEL_WEB_SITE_FILES} ${TONKEL_WEB_WORKLET_SCRIPTS} ${TONKEL_WEB_ICONS} cmake/web_site.cmake
          src/web_app/service-worker.js.in
  COMMENT "Assembling the site in ${TONKEL_SITE}"
  VERBATIM)
add_custom_target(tonkel_site ALL DEPENDS ${TONKEL_SITE}/service-worker.js)

enable_testing()
add_subdirectory(tests/web)

# For a cross build (Windows, WebAssembly), where no GoogleTest is installed
# for the target: GoogleTest built from Debian's sources by the cross
# compiler, and the core's tests' support library on it. Sets tests_dir and
# the lists of tests/core_tests.cmake.
set(TONKEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${TONKEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Its own warnings under the project's -Wall -Wextra are not ours to fix.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

set(tests_dir ${CMAKE_SOURCE_DIR}/tests)
include(${tests_dir}/core_tests.cmake)
list(TRANSFORM TONKEL_CORE_TEST_SUPPORT PREPEND ${tests_dir}/)
add_library(tonkel_test_core_support STATIC ${TONKEL_CORE_TEST_SUPPORT})
target_include_directories(tonkel_test_core_support PUBLIC ${tests_dir})
target_link_libraries(tonkel_test_core_support PUBLIC tonkel_test_doubles GTest::gtest)

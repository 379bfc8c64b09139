# The test programs, each defined once for both platforms.
#
# A native build makes them when BUILD_TESTING is on (the default) and
# NAVMELD_TESTS allows (AUTO: when GoogleTest is found), setting
# NAVMELD_BUILD_TESTS, and CTest runs each of their cases. The cross build of
# the Windows programs makes them with NAVMELD_WINDOWS_TESTS, as NAME.exe,
# and lists them in wine_tests.cmake in its build folder: the Linux build
# that started it includes that list in its own tests, each run under Wine
# (NAVMELD_WINE_RUN) as wine.NAME.
# A Linux build with NAVMELD_WINDOWS also makes the test programs of the
# platform "wine": Linux programs that run the Windows programs under Wine,
# each of their cases a test wine.CASE.

set(NAVMELD_BUILD_TESTS FALSE)
if(CMAKE_CROSSCOMPILING)
  option(NAVMELD_WINDOWS_TESTS "Build the Windows test programs that run under Wine" OFF)
  set(NAVMELD_WINE_RUN "" CACHE FILEPATH "The script that runs the Windows test programs under Wine")
  set(NAVMELD_TEST_PROGRAMS ${NAVMELD_WINDOWS_TESTS})
elseif(BUILD_TESTING)
  find_package(GTest QUIET)
  navmeld_optional_part(NAVMELD_TESTS "the tests" GTest_FOUND GoogleTest libgtest-dev NAVMELD_BUILD_TESTS)
  set(NAVMELD_TEST_PROGRAMS ${NAVMELD_BUILD_TESTS})
else()
  navmeld_left_out("the tests" "BUILD_TESTING is OFF")
  set(NAVMELD_TEST_PROGRAMS FALSE)
endif()
if(NAVMELD_TEST_PROGRAMS AND CMAKE_CROSSCOMPILING)
  # GoogleTest from the sources that Debian's libgtest-dev brings.
  set(NAVMELD_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest sources for the Windows tests")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${NAVMELD_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_property(GLOBAL PROPERTY NAVMELD_WINE_TESTS "")
elseif(NAVMELD_TEST_PROGRAMS)
  enable_testing()
  include(GoogleTest)
endif()

# navmeld_add_test(NAME name SOURCES file... [LIBRARIES target...]
#                  [DEPENDS target...] [DEFINITIONS definition...]
#                  [PLATFORMS linux|windows|wine...] [WINDOW] [QT] [PACKAGE_CHECK])
# makes the test program NAME from SOURCES, linked with LIBRARIES, the test
# helpers and GoogleTest's main, on the PLATFORMS given (linux and windows by
# default), after the targets in DEPENDS. A WINDOW test makes windows: under
# Wine it runs on the virtual display, and alone on its input. PLATFORMS wine
# stands alone: a Linux program that runs the Windows programs under Wine. A
# QT test is a Qt Test program of the Qt window, on Linux only: one CTest
# test that runs it on Qt's offscreen platform, no display needed. A
# PACKAGE_CHECK program is built but not run by CTest: a check of
# `make package-test` runs it where it needs it (package/check_setup.sh).
function(navmeld_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "WINDOW;QT;PACKAGE_CHECK" "NAME" "SOURCES;LIBRARIES;DEPENDS;DEFINITIONS;PLATFORMS")
  if(NOT NAVMELD_TEST_PROGRAMS)
    return()
  endif()
  if(arg_QT)
    set(arg_PLATFORMS linux)
  elseif(NOT arg_PLATFORMS)
    set(arg_PLATFORMS linux windows)
  endif()
  if(WIN32)
    set(platform windows)
  elseif(arg_PLATFORMS STREQUAL "wine")
    if(NOT NAVMELD_WINDOWS)
      return()
    endif()
    set(platform wine)
  else()
    set(platform linux)
  endif()
  if(NOT platform IN_LIST arg_PLATFORMS)
    return()
  endif()

  add_executable(${arg_NAME} ${arg_SOURCES})
  if(arg_QT)
    target_link_libraries(${arg_NAME} PRIVATE navmeld_warnings ${arg_LIBRARIES} test_support Qt6::Test)
  else()
    target_link_libraries(${arg_NAME} PRIVATE navmeld_warnings ${arg_LIBRARIES} test_support GTest::gtest_main)
  endif()
  if(arg_DEFINITIONS)
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${arg_NAME} ${arg_DEPENDS})
  endif()
  if(arg_QT)
    add_test(NAME ${arg_NAME} COMMAND ${arg_NAME})
    set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
    return()
  elseif(platform STREQUAL "wine")
    add_dependencies(${arg_NAME} windows_programs)
    gtest_discover_tests(${arg_NAME} TEST_PREFIX wine. DISCOVERY_TIMEOUT 60
      PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120)
    return()
  elseif(NOT CMAKE_CROSSCOMPILING)
    # NAME.CASE, so that `ctest -R NAME` finds a program's cases here and
    # its run under Wine, wine.NAME.
    gtest_discover_tests(${arg_NAME} TEST_PREFIX ${arg_NAME}. DISCOVERY_TIMEOUT 60)
    return()
  endif()

  # Runs on a Windows machine with nothing installed, and under Wine.
  target_link_options(${arg_NAME} PRIVATE -static)
  if(arg_PACKAGE_CHECK)
    return()
  endif()
  set(test wine.${arg_NAME})
  set(properties "FIXTURES_REQUIRED \"wine;wine_display\" TIMEOUT 300")
  if(arg_WINDOW)
    # The window tests move the one mouse pointer and type on the one
    # keyboard of the display: one at a time.
    string(APPEND properties " RESOURCE_LOCK wine_display_input")
  endif()
  set_property(GLOBAL APPEND_STRING PROPERTY NAVMELD_WINE_TESTS
    "add_test(${test} \"${NAVMELD_WINE_RUN}\" \"$<TARGET_FILE:${arg_NAME}>\")\nset_tests_properties(${test} PROPERTIES ${properties})\n")
endfunction()

# Writes the cross build's wine_tests.cmake: called once, after every folder
# is configured.
function(navmeld_write_wine_tests)
  if(CMAKE_CROSSCOMPILING AND NAVMELD_TEST_PROGRAMS)
    get_property(tests GLOBAL PROPERTY NAVMELD_WINE_TESTS)
    file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/wine_tests.cmake CONTENT "${tests}")
  endif()
endfunction()

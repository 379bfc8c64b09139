# The version and the licence, each written once: the version in
# project(VERSION) of the top CMakeLists.txt, the licence in LICENSE. The
# programs' --version, the manual pages, the Windows resources and the
# packages take them from the variables and the target defined here.
#
#   NAVMELD_COPYRIGHT         "Copyright (c) 2026 The navmeld developers", LICENSE's line
#   NAVMELD_LICENSE_LINE      that line and the licence's name, as --version prints it
#   NAVMELD_HOLDER            the holder named in that line, "The navmeld developers"
#   NAVMELD_VERSION_FOUR      the version in four numbers, "1.0.0.0", as Windows has it
#   navmeld_version           an interface library: linking it gives navmeld_version.h

set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE NAVMELD_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_name LIMIT_COUNT 1)
if(NOT NAVMELD_COPYRIGHT OR NOT license_name STREQUAL "MIT License")
  message(FATAL_ERROR "LICENSE: expected the MIT License with a Copyright line")
endif()
set(NAVMELD_LICENSE_LINE "${NAVMELD_COPYRIGHT}. Licensed under the MIT License.")
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" NAVMELD_HOLDER "${NAVMELD_COPYRIGHT}")

set(numbers "")
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    list(APPEND numbers 0)
  else()
    list(APPEND numbers ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN numbers "." NAVMELD_VERSION_FOUR)

configure_file(${CMAKE_CURRENT_LIST_DIR}/navmeld_version.h.in ${PROJECT_BINARY_DIR}/version/navmeld_version.h @ONLY)
add_library(navmeld_version INTERFACE)
target_include_directories(navmeld_version INTERFACE ${PROJECT_BINARY_DIR}/version)

# debian/control holds, once, what the packages say of themselves: the
# maintainer, the home page, the section and priority, each package's
# description. The CPack packages and the AppStream metainfo read them here.
#
#   navmeld_control_field(PARAGRAPH FIELD OUT_VAR)
#       FIELD of debian/control's paragraph PARAGRAPH ("Source" for the
#       source package's, else a binary package's name), its continuation
#       lines joined to it by "\n"; stops the configure when it is missing
#   navmeld_description(PACKAGE SYNOPSIS_VAR TEXT_VAR)
#       PACKAGE's description: the synopsis and the long text, its lines
#       joined by "\n"

set(NAVMELD_DEBIAN_CONTROL ${PROJECT_SOURCE_DIR}/debian/control)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${NAVMELD_DEBIAN_CONTROL})

function(navmeld_control_field paragraph field out_var)
  file(READ ${NAVMELD_DEBIAN_CONTROL} control)
  if(paragraph STREQUAL "Source")
    set(key "\nSource: ")
  else()
    set(key "\nPackage: ${paragraph}\n")
  endif()
  string(FIND "\n${control}" "${key}" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "debian/control has no paragraph ${paragraph}")
  endif()
  string(SUBSTRING "\n${control}" ${start} -1 text)
  string(FIND "${text}" "\n\n" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  if(NOT text MATCHES "\n${field}: ([^\n]*(\n[ \t][^\n]*)*)")
    message(FATAL_ERROR "debian/control: the paragraph ${paragraph} has no ${field}")
  endif()
  string(REGEX REPLACE "\n[ \t]+" "\n" value "${CMAKE_MATCH_1}")
  set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

function(navmeld_description package synopsis_var text_var)
  navmeld_control_field(${package} Description description)
  string(FIND "${description}" "\n" end)
  string(SUBSTRING "${description}" 0 ${end} synopsis)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${description}" ${end} -1 text)
  set(${synopsis_var} "${synopsis}" PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Optional parts of the build, each behind a cache variable set to AUTO, ON
# or OFF: AUTO builds the part when its dependency is found, ON stops the
# configure when it is not, OFF leaves the part out. What is left out, and
# why, is reported in one line at the end of the configure.

set_property(GLOBAL PROPERTY NAVMELD_LEFT_OUT "")

# Notes a part that this build leaves out, with the reason.
function(navmeld_left_out part reason)
  set_property(GLOBAL APPEND PROPERTY NAVMELD_LEFT_OUT "${part} (${reason})")
endfunction()

# navmeld_optional_part(OPTION PART FOUND_VAR DEPENDENCY PACKAGE RESULT_VAR)
# decides on PART, which OPTION controls and which needs DEPENDENCY, found
# when FOUND_VAR is true, and brought by the Debian package PACKAGE. Sets
# RESULT_VAR in the caller to whether the part is built.
function(navmeld_optional_part option part found_var dependency package result_var)
  string(TOUPPER "${${option}}" value)
  set(build FALSE)
  if(value STREQUAL "AUTO")
    if(${found_var})
      set(build TRUE)
    else()
      navmeld_left_out("${part}" "${dependency} not found, install ${package}")
    endif()
  elseif(value)
    if(NOT ${found_var})
      message(FATAL_ERROR "${option} is ON, but ${dependency} was not found: install ${package}, "
                          "or configure with -D${option}=AUTO or OFF")
    endif()
    set(build TRUE)
  else()
    navmeld_left_out("${part}" "${option} is OFF")
  endif()
  set(${result_var} ${build} PARENT_SCOPE)
endfunction()

# The one line: called once, after every folder is configured.
function(navmeld_report_left_out)
  get_property(left_out GLOBAL PROPERTY NAVMELD_LEFT_OUT)
  if(left_out)
    list(JOIN left_out "; " text)
    message(STATUS "Left out: ${text}")
  else()
    message(STATUS "Left out: nothing")
  endif()
endfunction()

# NEWS: the release notes, written for the people who use the programs, one
# entry per release, newest first. An entry is a heading line
# "navmeld VERSION (YYYY-MM-DD)" and its items, each begun by "- " and
# continued on lines indented by two blanks; blank lines part them.
#
#   navmeld_read_news(FILE PREFIX)
#       reads FILE and sets in the caller PREFIX_ERROR (empty, or what is
#       wrong and on which line), and from the newest entry PREFIX_VERSION,
#       PREFIX_DATE and PREFIX_TIME (that date's midnight, UTC, in seconds
#       since 1970), and PREFIX_RELEASES: every entry as an AppStream
#       <release> element with its items as a list.

# TEXT as XML character data.
function(navmeld_xml_text text out_var)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The days from 1970-01-01 to the date YEAR-MONTH-DAY of the Gregorian
# calendar (years from 1 on).
function(navmeld_days_since_1970 year month day out_var)
  # From a year that begins in March, so that a leap day ends its year.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${out_var} ${days} PARENT_SCOPE)
endfunction()

# Appends the entry VERSION of DATE with ITEMS (<li> elements) to RELEASES.
macro(navmeld_news_release)
  string(APPEND releases "    <release version=\"${entry_version}\" date=\"${entry_date}\">\n"
    "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n    </release>\n")
endmacro()

function(navmeld_read_news file prefix)
  foreach(name ERROR VERSION DATE TIME RELEASES)
    set(${prefix}_${name} "" PARENT_SCOPE)
  endforeach()
  file(READ ${file} text)
  # One list element per line: the characters that CMake's lists take for
  # their own stand in for themselves until the line is read.
  string(REPLACE "\\" "<backslash>" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<bracket>" text "${text}")
  string(REPLACE "]" "<closing>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(releases "")
  set(versions "")
  set(entry_version "")
  set(entry_date "")
  set(items "")
  set(item "")
  set(number 0)
  set(error "")
  # A blank line at the end closes the last item.
  foreach(line IN LISTS lines ITEMS "")
    math(EXPR number "${number} + 1")
    string(REPLACE "<backslash>" "\\" line "${line}")
    string(REPLACE "<semicolon>" ";" line "${line}")
    string(REPLACE "<bracket>" "[" line "${line}")
    string(REPLACE "<closing>" "]" line "${line}")
    # An item ends where a line continues it no more.
    if(NOT item STREQUAL "" AND NOT line MATCHES "^  [^ ]")
      navmeld_xml_text("${item}" item)
      string(APPEND items "          <li>${item}</li>\n")
      set(item "")
    endif()
    if(line MATCHES "^navmeld ([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(date ${CMAKE_MATCH_3}-${CMAKE_MATCH_4}-${CMAKE_MATCH_5})
      if(NOT entry_version STREQUAL "" AND items STREQUAL "")
        set(error "line ${number}: the entry navmeld ${entry_version} above has no item")
      elseif(version IN_LIST versions)
        set(error "line ${number}: a second entry for navmeld ${version}")
      elseif(NOT entry_date STREQUAL "" AND date STRGREATER entry_date)
        set(error "line ${number}: navmeld ${version} is dated after the entry above it (${entry_date})")
      elseif(versions STREQUAL "")
        set(newest_version ${version})
        set(newest_date ${date})
        math(EXPR month "1${CMAKE_MATCH_4} - 100")
        math(EXPR day "1${CMAKE_MATCH_5} - 100")
        navmeld_days_since_1970(${CMAKE_MATCH_3} ${month} ${day} days)
        math(EXPR newest_time "${days} * 86400")
      else()
        navmeld_news_release()
      endif()
      list(APPEND versions ${version})
      set(entry_version ${version})
      set(entry_date ${date})
      set(items "")
    elseif(line MATCHES "^- ([^ ].*)$")
      if(entry_version STREQUAL "")
        set(error "line ${number}: an item before the first heading \"navmeld VERSION (YYYY-MM-DD)\"")
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ].*)$")
      if(item STREQUAL "")
        set(error "line ${number}: an indented line that continues no item")
      endif()
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(NOT line STREQUAL "")
      set(error "line ${number}: neither a heading \"navmeld VERSION (YYYY-MM-DD)\", an item \"- ...\" "
                "nor its continuation indented by two blanks: ${line}")
    endif()
    if(NOT error STREQUAL "")
      set(${prefix}_ERROR "${file}: ${error}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(entry_version STREQUAL "")
    set(${prefix}_ERROR "${file}: no entry \"navmeld VERSION (YYYY-MM-DD)\"" PARENT_SCOPE)
    return()
  elseif(items STREQUAL "")
    set(${prefix}_ERROR "${file}: the entry navmeld ${entry_version} has no item" PARENT_SCOPE)
    return()
  endif()
  navmeld_news_release()
  set(${prefix}_VERSION ${newest_version} PARENT_SCOPE)
  set(${prefix}_DATE ${newest_date} PARENT_SCOPE)
  set(${prefix}_TIME ${newest_time} PARENT_SCOPE)
  set(${prefix}_RELEASES "${releases}" PARENT_SCOPE)
endfunction()

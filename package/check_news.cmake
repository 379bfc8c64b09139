# Checks that news.cmake reads NEWS files, written into SCRATCH, as the
# release notes they are: a well-formed one into its newest version, date
# and time and its AppStream releases, text escaped for XML; each fault
# into a message that names its line.
#   cmake -DSCRATCH=... -P check_news.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
file(REMOVE_RECURSE ${SCRATCH})
set(failures "")

function(read_text name text prefix)
  file(WRITE ${SCRATCH}/${name} "${text}")
  navmeld_read_news(${SCRATCH}/${name} ${prefix})
  foreach(part ERROR VERSION DATE TIME RELEASES)
    set(${prefix}_${part} "${${prefix}_${part}}" PARENT_SCOPE)
  endforeach()
endfunction()

# Two entries: items over several lines, with characters that XML and
# CMake's lists treat as their own.
read_text(good "navmeld 1.2 (2027-03-01)

- Files with <, > & \"quotes\" in their names.
- A line that goes on
  [over two lines]; with a semicolon\\.

navmeld 1.1 (2026-12-26)
- One item.
" news)
set(expected_releases [[    <release version="1.2" date="2027-03-01">
      <description>
        <ul>
          <li>Files with &lt;, &gt; &amp; "quotes" in their names.</li>
          <li>A line that goes on [over two lines]; with a semicolon\.</li>
        </ul>
      </description>
    </release>
    <release version="1.1" date="2026-12-26">
      <description>
        <ul>
          <li>One item.</li>
        </ul>
      </description>
    </release>
]])
if(NOT news_ERROR STREQUAL "" OR NOT news_VERSION STREQUAL "1.2" OR NOT news_DATE STREQUAL "2027-03-01"
   OR NOT news_TIME STREQUAL "1803859200" OR NOT news_RELEASES STREQUAL expected_releases)
  list(APPEND failures "the well-formed NEWS gave error '${news_ERROR}', version ${news_VERSION}, date ${news_DATE}, "
                       "time ${news_TIME}, releases\n${news_RELEASES}")
endif()

# The newest entry's date as seconds since 1970, leap days included.
foreach(case "1970-01-01 0" "2000-02-29 951782400" "2000-03-01 951868800" "2024-02-29 1709164800"
             "2100-03-01 4107542400")
  string(REPLACE " " ";" case "${case}")
  list(GET case 0 date)
  list(GET case 1 seconds)
  read_text(time "navmeld 1.0 (${date})\n- First.\n" dated)
  if(NOT dated_TIME STREQUAL seconds)
    list(APPEND failures "${date} is ${seconds} seconds since 1970, not '${dated_TIME}' (${dated_ERROR})")
  endif()
endforeach()

# Each fault: the text, then what the message must say.
set(faults
  "" "no entry \"navmeld VERSION (YYYY-MM-DD)\""
  "navmeld 1.1 (2026-12-26)\n" "the entry navmeld 1.1 has no item"
  "navmeld 1.2 (2027-01-05)\n\nnavmeld 1.1 (2026-12-26)\n- A.\n" "line 3: the entry navmeld 1.2 above has no item"
  "navmeld 1.1 (2026-12-26)\n- A.\nnavmeld 1.1 (2026-12-20)\n- B.\n" "line 3: a second entry for navmeld 1.1"
  "navmeld 1.1 (2026-12-26)\n- A.\nnavmeld 1.0 (2027-01-01)\n- B.\n"
    "line 3: navmeld 1.0 is dated after the entry above it (2026-12-26)"
  "- A.\nnavmeld 1.1 (2026-12-26)\n" "line 1: an item before the first heading"
  "navmeld 1.1 (2026-12-26)\n  goes on\n" "line 2: an indented line that continues no item"
  "navmeld 1.1 (2026-12-26)\n- A.\n\n  goes on\n" "line 4: an indented line that continues no item"
  "navmeld 1.1 (2026-12-26)\n- A.\nSee the manual.\n" "line 3: neither a heading"
  "navmeld 1.1 (26 Dec 2026)\n- A.\n" "line 1: neither a heading"
  "navmeld 1.1 (2026-12-26)\n-A.\n" "line 2: neither a heading"
  "navmeld 1.1 (2026-12-26)\n- A.\n   three blanks\n" "line 3: neither a heading")
list(LENGTH faults length)
math(EXPR last "${length} - 1")
foreach(at RANGE 0 ${last} 2)
  math(EXPR said_at "${at} + 1")
  list(GET faults ${at} text)
  list(GET faults ${said_at} said)
  read_text(fault "${text}" fault)
  string(FIND "${fault_ERROR}" "${SCRATCH}/fault: ${said}" found)
  if(NOT found EQUAL 0 OR NOT fault_RELEASES STREQUAL "" OR NOT fault_VERSION STREQUAL "")
    list(APPEND failures "NEWS \"${text}\" gave error '${fault_ERROR}' and version '${fault_VERSION}', "
                         "expected the error '${said}'")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()

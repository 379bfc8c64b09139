# meldpanel's AppStream metainfo, by which software centres list it, made
# from frontend/qt/meldpanel.metainfo.xml.in: its id is the home page's
# domain reversed with ".meldpanel" behind it, its summary, description and
# home page are debian/control's, its releases debian/changelog's entries
# (version, date and items), and its screenshot is docs/meldpanel-linux.png
# of the sources, under the home page. Sets in the caller:
#   NAVMELD_METAINFO_ID     the id, "org.navmeld.meldpanel"
#   NAVMELD_METAINFO        the metainfo file in the build folder
#   NAVMELD_METAINFO_SCREENSHOT  the screenshot, relative to the sources

# TEXT as XML character data.
function(navmeld_xml_text text out_var)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The changelog's entries as AppStream releases, newest first.
function(navmeld_changelog_releases changelog out_var)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS ${changelog} lines)
  set(releases "")
  set(items "")
  set(item "")
  foreach(line IN LISTS lines)
    # An item ends where the next one starts, or the entry's trailer.
    if(NOT item STREQUAL "" AND (line MATCHES "^  \\* " OR line MATCHES "^ -- "))
      navmeld_xml_text("${item}" item)
      string(APPEND items "          <li>${item}</li>\n")
      set(item "")
    endif()
    if(line MATCHES "^navmeld \\(([^)]+)\\) ")
      set(version ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  \\* (.*)")
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    (.*)")
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
      set(day ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_3})
      list(FIND months ${CMAKE_MATCH_2} month)
      math(EXPR month "${month} + 1")
      foreach(part day month)
        string(LENGTH "${${part}}" digits)
        if(digits EQUAL 1)
          set(${part} 0${${part}})
        endif()
      endforeach()
      string(APPEND releases "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
        "      <description>\n        <ul>\n${items}        </ul>\n      </description>\n    </release>\n")
      set(items "")
    endif()
  endforeach()
  set(${out_var} "${releases}" PARENT_SCOPE)
endfunction()

if(NOT NAVMELD_HOMEPAGE MATCHES "^https://([^/]+)/$")
  message(FATAL_ERROR "debian/control: the Homepage is not https://DOMAIN/: ${NAVMELD_HOMEPAGE}")
endif()
string(REPLACE "." ";" domain_parts ${CMAKE_MATCH_1})
list(REVERSE domain_parts)
list(JOIN domain_parts "." reversed_domain)
set(NAVMELD_METAINFO_ID ${reversed_domain}.meldpanel)
set(NAVMELD_METAINFO_SCREENSHOT docs/meldpanel-linux.png)
set(metainfo_screenshot ${NAVMELD_HOMEPAGE}${NAVMELD_METAINFO_SCREENSHOT})

navmeld_description(meldpanel synopsis description)
# Software centres show the summary as a title.
string(SUBSTRING "${synopsis}" 0 1 first)
string(TOUPPER "${first}" first)
string(SUBSTRING "${synopsis}" 1 -1 rest)
navmeld_xml_text("${first}${rest}" metainfo_summary)
string(REPLACE "\n" " " description "${description}")
navmeld_xml_text("${description}" metainfo_description)
navmeld_control_field(Source Maintainer maintainer)
string(REGEX REPLACE " *<.*" "" maintainer_name "${maintainer}")
navmeld_xml_text("${maintainer_name}" metainfo_developer)
set(metainfo_homepage ${NAVMELD_HOMEPAGE})
set(metainfo_id ${NAVMELD_METAINFO_ID})
navmeld_changelog_releases(${NAVMELD_DEBIAN_CHANGELOG} metainfo_releases)

set(NAVMELD_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${NAVMELD_METAINFO_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/frontend/qt/meldpanel.metainfo.xml.in ${NAVMELD_METAINFO} @ONLY)

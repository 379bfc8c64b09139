# Installs the build into a scratch prefix and checks that every file lands
# where the package expects it: the programs side by side in bin/, their
# manual pages, the documentation folder, and meldpanel's desktop entry and
# icons.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPROGRAMS=navmeld;meldpanel
#         -DICON_SIZES=16;22;... -P check_install.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected share/doc/navmeld/copyright share/doc/navmeld/changelog.gz
  share/doc/navmeld/examples/dod_harbor_axis.wpt share/doc/navmeld/examples/dod_harbor_allies.wpt
  share/mime/packages/navmeld.xml)
foreach(program IN LISTS PROGRAMS)
  list(APPEND expected bin/${program} share/man/man1/${program}.1.gz)
endforeach()
if(meldpanel IN_LIST PROGRAMS)
  set(hicolor share/icons/hicolor)
  list(APPEND expected share/applications/meldpanel.desktop ${hicolor}/scalable/apps/meldpanel.svg)
  foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected ${hicolor}/${size}x${size}/apps/meldpanel.png)
  endforeach()
endif()

# Exactly these files, nothing left out and nothing else.
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${found})
  set(extra ${found})
  list(REMOVE_ITEM extra ${expected})
  message(FATAL_ERROR "installed files differ: missing [${missing}], not expected [${extra}]")
endif()

foreach(size IN LISTS ICON_SIZES)
  # The PNG header's width and height (bytes 16 to 23) match its folder.
  file(READ ${PREFIX}/${hicolor}/${size}x${size}/apps/meldpanel.png header LIMIT 24 HEX)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" hex_size ${hex_size})
  string(LENGTH ${hex_size} digits)
  while(digits LESS 8)
    string(PREPEND hex_size 0)
    string(LENGTH ${hex_size} digits)
  endwhile()
  if(NOT header STREQUAL "89504e470d0a1a0a0000000d49484452${hex_size}${hex_size}")
    message(FATAL_ERROR "icon ${size}x${size} is no PNG of that size: ${header}")
  endif()
endforeach()

if(meldpanel IN_LIST PROGRAMS)
  file(STRINGS ${PREFIX}/share/applications/meldpanel.desktop entry)
  foreach(line "Exec=meldpanel %f" "Icon=meldpanel" "Type=Application"
               "MimeType=application/x-navmeld-waypoints;")
    list(FIND entry "${line}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "meldpanel.desktop lacks ${line}")
    endif()
  endforeach()
endif()
# The desktop entry offers meldpanel for the type that the MIME file defines.
file(READ ${PREFIX}/share/mime/packages/navmeld.xml mime)
foreach(part "type=\"application/x-navmeld-waypoints\"" "<glob pattern=\"*.wpt\"/>"
             "<match type=\"string\" offset=\"0\" value=\"WPTFILE\"/>")
  string(FIND "${mime}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "navmeld.xml lacks ${part}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "installed as the package expects: ${PROGRAMS}")

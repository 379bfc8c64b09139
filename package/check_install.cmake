# Installs the build as a package's build does, into scratch folders
# (DESTDIR) under /usr, and checks that every file lands where its package
# expects it: each package's install component alone, exactly that
# package's files (the programs in bin/, their manual pages, the
# documentation folder; navmeld's MIME type, examples and wptview's desktop
# entry, meldpanel's desktop entry, metainfo and icons), and the whole
# build, exactly all of them, so that no file belongs to no package.
# DOC_FILES says whether each package's copyright file and changelog are
# among them. The desktop entries are checked with desktop-file-validate.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DPACKAGES=navmeld;meldpanel
#         -Dnavmeld_PROGRAMS=navmeld;wptview -Dmeldpanel_PROGRAMS=meldpanel
#         -DICON_SIZES=16;22;... -DDOC_FILES=ON -DMETAINFO_ID=org.navmeld.meldpanel
#         -DLICENSE=.../LICENSE -DCOPYRIGHT=.../debian/copyright (or empty)
#         -DDESKTOP_FILE_VALIDATE=.../desktop-file-validate -P check_install.cmake
cmake_minimum_required(VERSION 3.20)

# Installs COMPONENT (all when empty) into the folder DESTDIR under /usr
# and fails unless exactly the files EXPECTED (relative to /usr) land there.
function(check_installed destdir component expected)
  file(REMOVE_RECURSE ${destdir})
  set(only "")
  if(component)
    set(only --component ${component})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${destdir}
                          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr ${only}
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install ${only} failed: ${result}")
  endif()
  list(TRANSFORM expected PREPEND usr/)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${destdir} ${destdir}/*)
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    set(extra ${found})
    list(REMOVE_ITEM extra ${expected})
    message(FATAL_ERROR "installed files of '${component}' differ: missing [${missing}], not expected [${extra}]")
  endif()
endfunction()

set(hicolor share/icons/hicolor)
set(all "")
foreach(package IN LISTS PACKAGES)
  set(expected "")
  if(DOC_FILES)
    list(APPEND expected share/doc/${package}/copyright share/doc/${package}/changelog.gz)
  endif()
  foreach(program IN LISTS ${package}_PROGRAMS)
    list(APPEND expected bin/${program} share/man/man1/${program}.1.gz)
  endforeach()
  if(package STREQUAL "navmeld")
    list(APPEND expected share/doc/navmeld/examples/dod_harbor_axis.wpt
      share/doc/navmeld/examples/dod_harbor_allies.wpt share/mime/packages/navmeld.xml)
    if(wptview IN_LIST navmeld_PROGRAMS)
      list(APPEND expected share/applications/wptview.desktop)
    endif()
  elseif(package STREQUAL "meldpanel")
    list(APPEND expected share/applications/meldpanel.desktop share/metainfo/${METAINFO_ID}.metainfo.xml
      ${hicolor}/scalable/apps/meldpanel.svg)
    foreach(size IN LISTS ICON_SIZES)
      list(APPEND expected ${hicolor}/${size}x${size}/apps/meldpanel.png)
    endforeach()
  endif()
  check_installed(${SCRATCH}/${package} ${package} "${expected}")
  list(APPEND all ${expected})
endforeach()
check_installed(${SCRATCH}/all "" "${all}")
set(prefix ${SCRATCH}/all/usr)

foreach(size IN LISTS ICON_SIZES)
  # The PNG header's width and height (bytes 16 to 23) match its folder.
  file(READ ${prefix}/${hicolor}/${size}x${size}/apps/meldpanel.png header LIMIT 24 HEX)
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

# Each desktop entry is valid and offers its program for the type of
# waypoint files that the MIME file defines: meldpanel in the menu,
# wptview only in "Open with", as "Waypoint picture".
set(entries "")
if(meldpanel IN_LIST PACKAGES)
  list(APPEND entries meldpanel)
  set(meldpanel_lines "Exec=meldpanel %f" "Icon=meldpanel" "Type=Application")
endif()
if(wptview IN_LIST navmeld_PROGRAMS)
  list(APPEND entries wptview)
  set(wptview_lines "Exec=wptview --show %f" "Name=Waypoint picture" "NoDisplay=true" "Type=Application")
endif()
foreach(program IN LISTS entries)
  set(desktop ${prefix}/share/applications/${program}.desktop)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop} RESULT_VARIABLE invalid OUTPUT_VARIABLE said
                  ERROR_VARIABLE said)
  if(invalid OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate ${program}.desktop: ${invalid} ${said}")
  endif()
  file(STRINGS ${desktop} entry)
  foreach(line IN LISTS ${program}_lines ITEMS "MimeType=application/x-navmeld-waypoints;")
    list(FIND entry "${line}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${program}.desktop lacks ${line}")
    endif()
  endforeach()
endforeach()
file(READ ${prefix}/share/mime/packages/navmeld.xml mime)
foreach(part "type=\"application/x-navmeld-waypoints\"" "<glob pattern=\"*.wpt\"/>"
             "<match type=\"string\" offset=\"0\" value=\"WPTFILE\"/>")
  string(FIND "${mime}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "navmeld.xml lacks ${part}")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})

# The copyright file, debian/copyright, is Debian's machine-readable form of
# LICENSE: its holder, and the licence's whole text as the Expat licence's,
# every line indented and the empty ones written as " .". Sources without
# debian/ have none (COPYRIGHT empty).
if(COPYRIGHT STREQUAL "")
  message(STATUS "installed as the packages expect: ${PACKAGES}")
  return()
endif()
file(READ ${COPYRIGHT} copyright)
file(STRINGS ${LICENSE} holder REGEX "^Copyright \\(c\\) ")
string(REPLACE "Copyright (c) " "" holder "${holder}")
file(READ ${LICENSE} license)
string(FIND "${license}" "Permission is hereby granted" start)
string(SUBSTRING "${license}" ${start} -1 text)
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" text " ${text}")
set(expected "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: navmeld

Files: *
Copyright: ${holder}
License: Expat
${text}")
if(NOT copyright STREQUAL expected)
  message(FATAL_ERROR "${COPYRIGHT} is\n${copyright}\ninstead of\n${expected}")
endif()
message(STATUS "installed as the packages expect: ${PACKAGES}")

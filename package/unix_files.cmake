# The files beside the programs on Linux, each in its package's install
# component: manual pages, the documentation folders, the MIME type of
# waypoint files, wptview's desktop entry, and meldpanel's desktop entry,
# metainfo and icons; then the desktop's caches, updated when the install
# is not a package's (desktop_caches.cmake). Manual pages and the changelog are installed
# compressed, as Debian has them, with no time stamp in the gzip header so
# that two builds give the same bytes.
find_program(NAVMELD_GZIP gzip REQUIRED)

# gzip -9n of SOURCE into the build folder; appends the result to OUT_VAR.
function(navmeld_gzip source name out_var)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${out}
    COMMAND ${NAVMELD_GZIP} -9nf ${out}
    DEPENDS ${source}
    VERBATIM)
  set(${out_var} ${${out_var}} ${out}.gz PARENT_SCOPE)
endfunction()

set(generated "")
foreach(package IN LISTS built_packages)
  foreach(program IN LISTS ${package}_installed)
    # The page names the version.
    configure_file(man/${program}.1 man/${program}.1 @ONLY)
    navmeld_gzip(${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1 ${program}.1 generated)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT ${package})
  endforeach()
endforeach()

# The copyright file is debian/copyright, in Debian's machine-readable form
# (the install_layout test checks it against LICENSE), and the changelog
# debian/changelog. A Debian build's debhelper installs them itself
# (NAVMELD_DOC_FILES off); a tree without debian/ leaves them out.
set(doc_files ${NAVMELD_DOC_FILES})
if(NAVMELD_DOC_FILES AND NOT debian_sources)
  navmeld_left_out("the copyright file and changelog in the documentation folders" "no debian/ in the sources")
  set(doc_files OFF)
endif()
if(doc_files)
  navmeld_gzip(${NAVMELD_DEBIAN_CHANGELOG} changelog generated)
  foreach(package IN LISTS built_packages)
    install(FILES ${NAVMELD_DEBIAN_COPYRIGHT} ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})
  endforeach()
endif()
install(FILES ${examples} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/navmeld/examples COMPONENT navmeld)
# The type of waypoint files, for file managers' "Open with", and wptview
# in it as "Waypoint picture" (an entry kept out of the menus).
install(FILES ${PROJECT_SOURCE_DIR}/frontend/qt/navmeld-waypoints.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME navmeld.xml COMPONENT navmeld)
if(TARGET wptview)
  install(FILES ${PROJECT_SOURCE_DIR}/wptview/wptview.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT navmeld)
endif()

# meldpanel in the desktop's menu and in software centres, its icon in the
# hicolor theme: the SVG, and PNGs rendered from it in the usual sizes.
set(hicolor_sizes "")
if(TARGET meldpanel)
  set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${PROJECT_SOURCE_DIR}/frontend/qt/meldpanel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT meldpanel)
  include(metainfo.cmake)
  install(FILES ${NAVMELD_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT meldpanel)
  install(FILES ${NAVMELD_ICON_SVG} DESTINATION ${hicolor}/scalable/apps COMPONENT meldpanel)
  set(hicolor_sizes 16 22 24 32 48 64 128 256)
  foreach(size IN LISTS hicolor_sizes)
    navmeld_icon_png(${size} png)
    list(APPEND generated ${png})
    install(FILES ${png} DESTINATION ${hicolor}/${size}x${size}/apps RENAME meldpanel.png COMPONENT meldpanel)
  endforeach()
endif()
add_custom_target(installed_files ALL DEPENDS ${generated})

# Last of each package's install, after every file that the desktop reads:
# the desktop's caches of the prefix.
foreach(package IN LISTS built_packages)
  install(CODE "set(NAVMELD_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/desktop_caches.cmake\")" COMPONENT ${package})
endforeach()

# The files beside the programs on Linux: manual pages, meldpanel's desktop
# entry and icons, and the documentation folder. Manual pages and the
# changelog are installed compressed, as Debian has them, with no time stamp
# in the gzip header so that two builds give the same bytes.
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
foreach(program IN LISTS installed)
  # The page names the version.
  configure_file(man/${program}.1 man/${program}.1 @ONLY)
  navmeld_gzip(${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1 ${program}.1 generated)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The changelog's newest entry names the version being built.
file(STRINGS changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^navmeld \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "package/changelog: the newest entry is not version ${PROJECT_VERSION}: ${newest}")
endif()
navmeld_gzip(${CMAKE_CURRENT_SOURCE_DIR}/changelog changelog generated)
install(FILES copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${examples} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The type of waypoint files, for file managers' "Open with".
install(FILES ${PROJECT_SOURCE_DIR}/frontend/navmeld-waypoints.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME navmeld.xml)

set(icon_sizes "")
if(TARGET meldpanel)
  set(frontend ${PROJECT_SOURCE_DIR}/frontend)
  set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${frontend}/meldpanel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${frontend}/meldpanel.svg DESTINATION ${hicolor}/scalable/apps)
  find_program(NAVMELD_RSVG_CONVERT rsvg-convert)
  if(NAVMELD_RSVG_CONVERT)
    set(icon_sizes 16 22 24 32 48 64 128 256)
    foreach(size IN LISTS icon_sizes)
      set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/meldpanel.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${NAVMELD_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${frontend}/meldpanel.svg
        DEPENDS ${frontend}/meldpanel.svg
        VERBATIM)
      list(APPEND generated ${png})
      install(FILES ${png} DESTINATION ${hicolor}/${size}x${size}/apps)
    endforeach()
  else()
    navmeld_left_out("meldpanel's PNG icons" "rsvg-convert not found, install librsvg2-bin")
  endif()
endif()
add_custom_target(installed_files ALL DEPENDS ${generated})

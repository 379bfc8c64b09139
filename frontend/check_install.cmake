# Installs the build into a scratch prefix and checks that navmeld and
# meldpanel land in one bin folder, with meldpanel's desktop entry and icon.
# Run as: cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/navmeld bin/meldpanel share/applications/meldpanel.desktop share/pixmaps/meldpanel.xpm)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/meldpanel.desktop entry)
foreach(line "Exec=meldpanel" "Icon=meldpanel" "Type=Application")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "meldpanel.desktop lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "navmeld and meldpanel install side by side")

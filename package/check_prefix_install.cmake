# Installs the build into a prefix of one's own, as `cmake --install build
# --prefix ~/.local` does, and checks that the desktop then sees its files:
# gio names a waypoint file's type as application/x-navmeld-waypoints, with
# the generic icon of binary files, and meldpanel as the program that opens
# it, reading only that prefix's folders. Then installs again with none of
# the caches' tools on PATH and checks that the install names each command,
# and once more with NAVMELD_SKIP_DESKTOP_CACHES=1, the packager's choice,
# which leaves the caches alone and says nothing of them.
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DGIO=/usr/bin/gio -DEXAMPLE=x_axis.wpt
#         -P check_prefix_install.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT GIO)
  message(FATAL_ERROR "gio not found (tools/install-deps.sh installs libglib2.0-bin)")
endif()
set(prefix "${SCRATCH}/home of José/.local")
file(REMOVE_RECURSE ${SCRATCH})

function(install_into prefix output_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DESTDIR ${ARGN}
                          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install --prefix ${prefix} failed (${status}):\n${output}")
  endif()
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

install_into(${prefix} output)
file(COPY ${EXAMPLE} DESTINATION ${SCRATCH})
get_filename_component(name ${EXAMPLE} NAME)
# What a desktop sees whose data folders are this prefix's alone, and whose
# PATH holds its bin folder (as a login's PATH holds ~/.local/bin): a
# desktop entry whose program is not on PATH is left out.
set(desktop ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${prefix}/share XDG_DATA_DIRS=${SCRATCH}/none
  XDG_CONFIG_HOME=${SCRATCH}/config XDG_CONFIG_DIRS=${SCRATCH}/none HOME=${SCRATCH}
  "PATH=${prefix}/bin:$ENV{PATH}" ${GIO})
execute_process(COMMAND ${desktop} info -a standard::content-type,standard::icon ${SCRATCH}/${name}
                OUTPUT_VARIABLE info ERROR_VARIABLE info)
execute_process(COMMAND ${desktop} mime application/x-navmeld-waypoints
                OUTPUT_VARIABLE mime ERROR_VARIABLE mime)
if(NOT info MATCHES "standard::content-type: application/x-navmeld-waypoints\n"
   OR NOT info MATCHES "standard::icon: [^\n]*application-x-generic"
   OR NOT mime MATCHES "Default application for [^\n]*: meldpanel.desktop\n")
  message(FATAL_ERROR "after the install into ${prefix}:\n${output}\ngio info ${name}:\n${info}\n"
                      "gio mime application/x-navmeld-waypoints:\n${mime}")
endif()
foreach(cache share/mime/mime.cache share/applications/mimeinfo.cache share/icons/hicolor/icon-theme.cache)
  if(NOT EXISTS ${prefix}/${cache})
    message(FATAL_ERROR "the install into ${prefix} made no ${cache}:\n${output}")
  endif()
endforeach()

# Without the tools, the exact commands, the prefix's name quoted.
set(bare ${SCRATCH}/bare)
install_into(${bare} output PATH=${SCRATCH}/none)
foreach(command "update-mime-database '?[^\n]*/bare/share/mime'?" "update-desktop-database -q '?[^\n]*/bare/share/applications'?"
                "gtk-update-icon-cache -q -f -t '?[^\n]*/bare/share/icons/hicolor'?")
  if(NOT output MATCHES "run: ${command}\n")
    message(FATAL_ERROR "the install without the caches' tools did not name ${command}:\n${output}")
  endif()
endforeach()

set(packaged ${SCRATCH}/packaged)
install_into(${packaged} output NAVMELD_SKIP_DESKTOP_CACHES=1)
if(NOT EXISTS ${packaged}/share/mime/packages/navmeld.xml OR output MATCHES "Updated: |, run: | is not on PATH")
  message(FATAL_ERROR "the install with NAVMELD_SKIP_DESKTOP_CACHES=1 did not leave the caches alone:\n${output}")
endif()
foreach(cache share/mime/mime.cache share/applications/mimeinfo.cache share/icons/hicolor/icon-theme.cache)
  if(EXISTS ${packaged}/${cache})
    message(FATAL_ERROR "the install with NAVMELD_SKIP_DESKTOP_CACHES=1 made ${cache}:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})

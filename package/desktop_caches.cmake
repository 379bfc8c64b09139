# The end of an install into a prefix of one's own (~/.local, /usr/local,
# /opt/navmeld): the desktop reads the type of waypoint files, the programs
# that open them and the icons from caches that only their tools update, so
# these run for the prefix's folders that exist (update-mime-database,
# update-desktop-database, gtk-update-icon-cache), and a tool that is
# missing is named with the exact command instead. An install into a
# package (DESTDIR set), or into the system's /usr, leaves the caches to the
# package manager, whose triggers update them; so does an install with
# NAVMELD_SKIP_DESKTOP_CACHES set in its environment (to anything but 0 or
# nothing), for the packager who installs straight into the package's
# prefix and leaves the caches to the package's own install.
#   NAVMELD_DATADIR   the data folder, relative to the prefix ("share")
# Included by the install script once per package; the caches are updated
# once.
set(skip "$ENV{NAVMELD_SKIP_DESKTOP_CACHES}")
if(navmeld_desktop_caches_done OR NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX STREQUAL "/usr"
   OR NOT (skip STREQUAL "" OR skip STREQUAL "0"))
  return()
endif()
set(navmeld_desktop_caches_done TRUE)
set(data ${CMAKE_INSTALL_PREFIX}/${NAVMELD_DATADIR})

# COMMAND as one would type it, each word quoted where a shell needs it.
function(navmeld_shell_words out_var)
  set(words "")
  foreach(word IN LISTS ARGN)
    if(NOT word MATCHES "^[A-Za-z0-9_./+=:-]+$")
      string(REPLACE "'" "'\\''" word "${word}")
      set(word "'${word}'")
    endif()
    list(APPEND words "${word}")
  endforeach()
  list(JOIN words " " text)
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Runs TOOL with ARGN when this folder of the prefix exists.
function(navmeld_update_cache folder tool)
  if(NOT IS_DIRECTORY ${folder})
    return()
  endif()
  navmeld_shell_words(command ${tool} ${ARGN} ${folder})
  find_program(program ${tool} NO_CACHE)
  if(NOT program)
    message(STATUS "${tool} not found; for the desktop to see what was installed, run: ${command}")
    return()
  endif()
  execute_process(COMMAND ${program} ${ARGN} ${folder} RESULT_VARIABLE status)
  if(status EQUAL 0)
    message(STATUS "Updated: ${command}")
  else()
    message(WARNING "'${command}' failed (${status}): the desktop may not see what was installed until it runs")
  endif()
endfunction()

navmeld_update_cache(${data}/mime update-mime-database)
navmeld_update_cache(${data}/applications update-desktop-database -q)
navmeld_update_cache(${data}/icons/hicolor gtk-update-icon-cache -q -f -t)

# The desktop starts the programs of its menu entries from PATH.
set(bin ${CMAKE_INSTALL_PREFIX}/bin)
get_filename_component(bin ${bin} ABSOLUTE)
string(REPLACE ":" ";" path "$ENV{PATH}")
list(FIND path ${bin} on_path)
if(on_path EQUAL -1)
  message(STATUS "${bin} is not on PATH: add it there for the desktop to start the programs installed there")
endif()

# The desktop reads its files from XDG_DATA_HOME and XDG_DATA_DIRS only.
set(data_home "$ENV{XDG_DATA_HOME}")
if(data_home STREQUAL "")
  set(data_home "$ENV{HOME}/.local/share")
endif()
set(data_dirs "$ENV{XDG_DATA_DIRS}")
if(data_dirs STREQUAL "")
  set(data_dirs "/usr/local/share:/usr/share")
endif()
string(REPLACE ":" ";" data_dirs "${data_dirs}")
get_filename_component(data ${data} ABSOLUTE)
set(seen FALSE)
foreach(dir IN LISTS data_home data_dirs)
  get_filename_component(dir "${dir}" ABSOLUTE)
  if(dir STREQUAL data)
    set(seen TRUE)
  endif()
endforeach()
if(NOT seen)
  message(STATUS "${data} is not among the folders the desktop reads: add it to XDG_DATA_DIRS for the desktop "
                 "to see what was installed")
endif()

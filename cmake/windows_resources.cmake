# The resources that every Windows program carries: its version (FileVersion,
# ProductVersion, ProductName, FileDescription, LegalCopyright), which
# Explorer's Details tab shows, its manifest, which asks to run with the
# rights of the user who starts it (asInvoker), and its icon.
#
# navmeld_windows_resources(TARGET DESCRIPTION ICON svg [MANIFEST template])
# adds them to the program TARGET, with DESCRIPTION as what it is and the
# icon rendered from svg (cmake/icons.cmake) as its icon 1, the one
# Explorer shows; MANIFEST names a manifest template of its own
# (windows/program.manifest.in when not given). Without rsvg-convert and
# icotool the program has no icon, and the configure says so. Outside
# Windows it does nothing.
function(navmeld_windows_resources target description)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "MANIFEST;ICON" "")
  if(NOT arg_MANIFEST)
    set(arg_MANIFEST ${PROJECT_SOURCE_DIR}/windows/program.manifest.in)
  endif()
  set(program ${target})
  string(REPLACE "." "," version_numbers ${NAVMELD_VERSION_FOUR})
  set(icon_resource "")
  set(icon "")
  if(NAVMELD_RSVG_CONVERT AND NAVMELD_ICOTOOL)
    navmeld_windows_icon(${arg_ICON} icon)
    set(icon_resource "1 ICON \"${icon}\"")
  else()
    navmeld_left_out("the icon of ${program}.exe" "rsvg-convert and icotool not found, install librsvg2-bin icoutils")
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/resources)
  set(manifest ${folder}/${program}.manifest)
  configure_file(${arg_MANIFEST} ${manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${folder}/${program}.rc @ONLY)
  target_sources(${target} PRIVATE ${folder}/${program}.rc)
  set_source_files_properties(${folder}/${program}.rc PROPERTIES OBJECT_DEPENDS "${manifest};${icon}")
endfunction()

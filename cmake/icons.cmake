# Each program's icon is drawn once, as an SVG file: frontend/meldpanel.svg
# (the window), console/navmeld.svg and wptview/wptview.svg. Every size that
# is needed is rendered from there by rsvg-convert at build time: the Qt
# window's own icon and the desktop's hicolor theme (meldpanel's), and the
# Windows programs' .ico files, which icotool packs.
find_program(NAVMELD_RSVG_CONVERT rsvg-convert)
find_program(NAVMELD_ICOTOOL icotool)
set(NAVMELD_ICON_SVG ${PROJECT_SOURCE_DIR}/frontend/meldpanel.svg)
# A window's or a program's icon: the small sizes for title bars, task bars
# and lists, 256 for the large views of a file manager.
set(NAVMELD_WINDOW_ICON_SIZES 16 24 32 48 256)

# navmeld_icon_png(SIZE OUT_VAR [SVG]) renders SVG (meldpanel's icon when
# not given) SIZE pixels square as icons/NAME-SIZE.png in this folder's
# build folder, NAME being the SVG's, and sets OUT_VAR to its path; a target
# of this folder must depend on it.
function(navmeld_icon_png size out_var)
  set(svg ${NAVMELD_ICON_SVG})
  if(ARGC GREATER 2)
    set(svg ${ARGV2})
  endif()
  get_filename_component(name ${svg} NAME_WE)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${name}-${size}.png)
  # One rule for each file, however many programs of this folder use it.
  get_property(defined DIRECTORY PROPERTY NAVMELD_ICON_FILES)
  if(NOT png IN_LIST defined)
    set_property(DIRECTORY APPEND PROPERTY NAVMELD_ICON_FILES ${png})
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
      COMMAND ${NAVMELD_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
      DEPENDS ${svg}
      VERBATIM)
  endif()
  set(${out_var} ${png} PARENT_SCOPE)
endfunction()

# navmeld_windows_icon(SVG OUT_VAR) makes icons/NAME.ico in this folder's
# build folder from SVG in each of NAVMELD_WINDOW_ICON_SIZES, the small
# sizes as bitmaps with alpha and the largest kept as PNG, as Windows' own
# large icons are, and sets OUT_VAR to its path.
function(navmeld_windows_icon svg out_var)
  set(pngs "")
  foreach(size IN LISTS NAVMELD_WINDOW_ICON_SIZES)
    navmeld_icon_png(${size} png ${svg})
    list(APPEND pngs ${png})
  endforeach()
  list(POP_BACK pngs large_png)
  get_filename_component(name ${svg} NAME_WE)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/icons/${name}.ico)
  get_property(defined DIRECTORY PROPERTY NAVMELD_ICON_FILES)
  if(NOT ico IN_LIST defined)
    set_property(DIRECTORY APPEND PROPERTY NAVMELD_ICON_FILES ${ico})
    add_custom_command(OUTPUT ${ico}
      COMMAND ${NAVMELD_ICOTOOL} --create --output=${ico} ${pngs} --raw=${large_png}
      DEPENDS ${pngs} ${large_png}
      VERBATIM)
  endif()
  set(${out_var} ${ico} PARENT_SCOPE)
endfunction()

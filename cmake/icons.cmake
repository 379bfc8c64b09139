# meldpanel's icon is drawn once, as frontend/meldpanel.svg; every size of it
# that is needed is rendered from there by rsvg-convert at build time: the
# window's own icon (Qt), meldpanel.ico of the Windows program, and the
# desktop's hicolor theme.
find_program(NAVMELD_RSVG_CONVERT rsvg-convert)
set(NAVMELD_ICON_SVG ${PROJECT_SOURCE_DIR}/frontend/meldpanel.svg)
# The window's icon: the small sizes for title bars, task bars and lists,
# 256 for the large views of a file manager.
set(NAVMELD_WINDOW_ICON_SIZES 16 24 32 48 256)

# navmeld_icon_png(SIZE OUT_VAR) renders the icon SIZE pixels square as
# icons/meldpanel-SIZE.png in this folder's build folder and sets OUT_VAR to
# its path; a target of this folder must depend on it.
function(navmeld_icon_png size out_var)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/meldpanel-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
    COMMAND ${NAVMELD_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${NAVMELD_ICON_SVG}
    DEPENDS ${NAVMELD_ICON_SVG}
    VERBATIM)
  set(${out_var} ${png} PARENT_SCOPE)
endfunction()

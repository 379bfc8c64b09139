# The Debian packages, one per install component: navmeld_VERSION_ARCH.deb
# and meldpanel_VERSION_ARCH.deb, installing under /usr, their dependencies
# read off the programs by dpkg-shlibdeps; meldpanel also needs navmeld of
# the same version, which it runs.
set(NAVMELD_MAINTAINER "navmeld developers <navmeld@example.org>" CACHE STRING
  "The Maintainer field of the Debian packages")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${built_packages})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NAVMELD_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_NAVMELD_PACKAGE_NAME navmeld)
set(description "merges the Axis and Allies waypoint files of a map
navmeld merges two waypoint files (.wpt) of one map, an Axis file and an
Allies file, into one: the second file's waypoints follow the first file's,
with every index shifted. It warns about waypoints without paths and about
waypoints that no path leads to.")
if(TARGET wptview)
  string(APPEND description "
wptview reports what a waypoint file, or the merge of two, holds, and draws
it as an SVG picture.")
endif()
string(APPEND description "
Neither needs a window system; meldpanel is their window.")
set(CPACK_DEBIAN_NAVMELD_DESCRIPTION "${description}")
# wptview --show opens its picture with xdg-open.
set(CPACK_DEBIAN_NAVMELD_PACKAGE_SUGGESTS xdg-utils)

set(CPACK_DEBIAN_MELDPANEL_PACKAGE_NAME meldpanel)
set(CPACK_DEBIAN_MELDPANEL_PACKAGE_DEPENDS "navmeld (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_MELDPANEL_DESCRIPTION "window that merges two waypoint files of a map with navmeld
meldpanel shows the waypoint files (.wpt) of a folder: pick the Axis file
and the Allies file of a map and press Combine, and navmeld merges them
into one, on a console window that shows what it prints.")

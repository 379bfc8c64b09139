# The Debian package: navmeld_VERSION_ARCH.deb, installing under /usr, its
# dependencies read off the programs by dpkg-shlibdeps.
set(NAVMELD_MAINTAINER "navmeld developers <navmeld@example.org>" CACHE STRING
  "The Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${NAVMELD_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "navmeld merges two waypoint files (.wpt) of one map, an Axis file and an
Allies file, into one: the second file's waypoints follow the first file's,
with every index shifted. It warns about waypoints without paths and about
waypoints that no path leads to.")
if(TARGET meldpanel)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
meldpanel is its window: pick the two files of a folder and combine them.")
endif()
if(TARGET wptview)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
wptview reports what a waypoint file, or the merge of two, holds, and draws
it as an SVG picture.")
endif()

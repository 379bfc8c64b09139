# The Debian packages, one per install component: navmeld_VERSION_ARCH.deb
# and meldpanel_VERSION_ARCH.deb, installing under /usr, their dependencies
# read off the programs by dpkg-shlibdeps; meldpanel also needs navmeld of
# the same version, which it runs. Maintainer, home page, section, priority
# and descriptions are debian/control's, as the Debian source package has
# them.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${built_packages})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
navmeld_control_field(Source Maintainer CPACK_DEBIAN_PACKAGE_MAINTAINER)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NAVMELD_HOMEPAGE})
navmeld_control_field(Source Section CPACK_DEBIAN_PACKAGE_SECTION)
navmeld_control_field(Source Priority CPACK_DEBIAN_PACKAGE_PRIORITY)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

foreach(package IN LISTS packages)
  string(TOUPPER ${package} component)
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${package})
  navmeld_description(${package} synopsis text)
  set(CPACK_DEBIAN_${component}_DESCRIPTION "${synopsis}\n${text}")
endforeach()
# wptview --show opens its picture with xdg-open.
set(CPACK_DEBIAN_NAVMELD_PACKAGE_SUGGESTS xdg-utils)
set(CPACK_DEBIAN_MELDPANEL_PACKAGE_DEPENDS "navmeld (= ${PROJECT_VERSION})")

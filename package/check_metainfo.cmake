# Checks meldpanel's AppStream metainfo: appstreamcli accepts it, pedantic
# hints included, without the network; its newest release is VERSION; its
# screenshot is SCREENSHOT, a picture of the sources.
#   cmake -DMETAINFO=.../org.navmeld.meldpanel.metainfo.xml -DAPPSTREAMCLI=appstreamcli
#         -DVERSION=1.1 -DSOURCE_DIR=... -DSCREENSHOT=docs/meldpanel-linux.png -P check_metainfo.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli not found (tools/install-deps.sh installs appstream)")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --no-color ${METAINFO}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT output MATCHES "^✔ Validation was successful.\n$")
  message(FATAL_ERROR "appstreamcli validate (exit status ${status}):\n${output}")
endif()
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<releases>[ \n]*<release version=\"([^\"]*)\"")
  message(FATAL_ERROR "${METAINFO} names no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the newest release of ${METAINFO} is ${CMAKE_MATCH_1}, not ${VERSION}")
endif()
if(NOT metainfo MATCHES "<image>https://[^<]*/${SCREENSHOT}</image>")
  message(FATAL_ERROR "the screenshot of ${METAINFO} is not ${SCREENSHOT}")
endif()
if(NOT EXISTS ${SOURCE_DIR}/${SCREENSHOT})
  message(FATAL_ERROR "the screenshot ${SCREENSHOT} is not in the sources (make docs-pictures renders it)")
endif()

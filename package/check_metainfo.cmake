# Checks meldpanel's AppStream metainfo: appstreamcli accepts it, pedantic
# hints included, without the network; its releases are the entries of
# NEWS, newest first, the newest VERSION; with HOMEPAGE empty it names no
# home page and no screenshot, else HOMEPAGE and SCREENSHOT under it, a
# picture of the sources. With SCRATCH, the sources are first configured
# there with NAVMELD_HOMEPAGE set to HOMEPAGE, and METAINFO is that
# build's (the scratch folder is removed afterwards).
#   cmake -DMETAINFO=.../org.navmeld.meldpanel.metainfo.xml -DAPPSTREAMCLI=appstreamcli
#         -DVERSION=1.1 -DSOURCE_DIR=... -DSCREENSHOT=docs/meldpanel-linux.png -DHOMEPAGE=
#         [-DSCRATCH=...] -P check_metainfo.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli not found (tools/install-deps.sh installs appstream)")
endif()
if(SCRATCH)
  file(REMOVE_RECURSE ${SCRATCH})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH} -DNAVMELD_HOMEPAGE=${HOMEPAGE}
                          -DBUILD_TESTING=OFF -DNAVMELD_BENCH=OFF
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the configure with NAVMELD_HOMEPAGE=${HOMEPAGE} failed (${status}):\n${output}")
  endif()
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --no-color ${METAINFO}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
file(READ ${METAINFO} metainfo)
if(SCRATCH)
  file(REMOVE_RECURSE ${SCRATCH})
endif()
if(NOT status EQUAL 0 OR NOT output MATCHES "^✔ Validation was successful.\n$")
  message(FATAL_ERROR "appstreamcli validate (exit status ${status}):\n${output}")
endif()

# The releases, "version date" each, as NEWS's headings name them.
file(STRINGS ${SOURCE_DIR}/NEWS headings REGEX "^navmeld [^ ]+ \\([^)]*\\)$")
list(TRANSFORM headings REPLACE "^navmeld ([^ ]+) \\(([^)]*)\\)$" "\\1 \\2")
string(REGEX MATCHALL "<release version=\"[^\"]*\" date=\"[^\"]*\">" releases "${metainfo}")
list(TRANSFORM releases REPLACE "<release version=\"([^\"]*)\" date=\"([^\"]*)\">" "\\1 \\2")
if(NOT releases STREQUAL headings)
  message(FATAL_ERROR "the releases of ${METAINFO} are [${releases}], NEWS's entries [${headings}]")
endif()
list(GET releases 0 newest)
if(NOT newest MATCHES "^${VERSION} ")
  message(FATAL_ERROR "the newest release of ${METAINFO} is ${newest}, not ${VERSION}")
endif()

if(HOMEPAGE STREQUAL "")
  if(metainfo MATCHES "<url|<screenshot")
    message(FATAL_ERROR "${METAINFO} names an address, though no home page is set:\n${metainfo}")
  endif()
else()
  string(FIND "${metainfo}" "<url type=\"homepage\">${HOMEPAGE}</url>" url_at)
  string(FIND "${metainfo}" "<image>${HOMEPAGE}${SCREENSHOT}</image>" image_at)
  if(url_at EQUAL -1 OR image_at EQUAL -1)
    message(FATAL_ERROR "${METAINFO} does not name the home page ${HOMEPAGE} and the screenshot "
                        "${HOMEPAGE}${SCREENSHOT}:\n${metainfo}")
  endif()
  if(NOT EXISTS ${SOURCE_DIR}/${SCREENSHOT})
    message(FATAL_ERROR "the screenshot ${SCREENSHOT} is not in the sources (make docs-pictures renders it)")
  endif()
endif()

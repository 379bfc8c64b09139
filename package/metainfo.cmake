# meldpanel's AppStream metainfo, by which software centres list it, made
# from frontend/qt/meldpanel.metainfo.xml.in: its developer is LICENSE's
# holder, its releases are the entries of NEWS (news.cmake, read by the
# caller into NAVMELD_NEWS_*), and, when NAVMELD_HOMEPAGE names a home
# page, it names that page and docs/meldpanel-linux.png under it as its
# screenshot; without one it has neither. Sets in the caller:
#   NAVMELD_METAINFO_ID     the id, "org.navmeld.meldpanel"
#   NAVMELD_METAINFO        the metainfo file in the build folder
#   NAVMELD_METAINFO_SCREENSHOT  the screenshot, relative to the sources

# The id stays what software centres have known meldpanel by; it names no
# address.
set(NAVMELD_METAINFO_ID org.navmeld.meldpanel)
set(NAVMELD_METAINFO_SCREENSHOT docs/meldpanel-linux.png)

set(metainfo_id ${NAVMELD_METAINFO_ID})
navmeld_xml_text("${NAVMELD_HOLDER}" metainfo_developer)
set(metainfo_homepage "")
set(metainfo_screenshots "")
if(NOT NAVMELD_HOMEPAGE STREQUAL "")
  navmeld_xml_text("${NAVMELD_HOMEPAGE}" homepage)
  set(metainfo_homepage "  <url type=\"homepage\">${homepage}</url>\n")
  string(CONCAT metainfo_screenshots "  <screenshots>\n    <screenshot type=\"default\">\n"
    "      <caption>The waypoint files of a folder, the Axis side selected</caption>\n"
    "      <image>${homepage}${NAVMELD_METAINFO_SCREENSHOT}</image>\n    </screenshot>\n  </screenshots>\n")
endif()
set(metainfo_releases "${NAVMELD_NEWS_RELEASES}")

set(NAVMELD_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${NAVMELD_METAINFO_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/frontend/qt/meldpanel.metainfo.xml.in ${NAVMELD_METAINFO} @ONLY)

/*
 * Checks the header decoder and encoder against the first 52 bytes of files built by encodeWpt, so
 * that neither is tested only against the other.
 */
#include "waypoint_header.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_support.h"
#include "wpt_builder.h"

namespace {

// The count is set by giving the file that many default waypoints, which substr then cuts off with
// everything else behind the header.
std::string headerOf(const std::string& mapname, int version = 7, int count = 3) {
  WptFile file;
  file.version = version;
  file.mapname = mapname;
  file.waypoints.resize(size_t(count));
  return encodeWpt(file).substr(0, kHeaderSize);
}

TEST(WaypointHeaderTest, DecodesWhatTheFileSays) {
  const struct {
    const char* what;
    std::string bytes;
    bool isWaypointFile;
    int version, count;
    std::string mapname;
  } cases[] = {
      {"a version-7 header", headerOf("dod_harbor"), true, 7, 3, "dod_harbor"},
      {"an old version", headerOf("dod_old", 4, 0), true, 4, 0, "dod_old"},
      {"any eighth byte", "WPTFILEx" + headerOf("dod_x").substr(8), true, 7, 3, "dod_x"},
      {"another magic", "WPTFILF" + headerOf("dod_x").substr(7), false, 0, 0, ""},
      {"a map name filling its field", headerOf(std::string(32, 'm')), true, 7, 3, std::string(31, 'm')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WaypointHeader header = {};
    // The parser takes no length and reads up to byte 51, so a shorter case must stop the test
    // before the call.
    ASSERT_EQ(c.bytes.size(), size_t(kHeaderSize));
    ASSERT_EQ(parseWaypointHeader(reinterpret_cast<const unsigned char*>(c.bytes.data()), &header),
              c.isWaypointFile);
    if (!c.isWaypointFile) continue;
    EXPECT_EQ(header.version, c.version);
    EXPECT_EQ(header.count, c.count);
    EXPECT_EQ(header.mapname, c.mapname);
  }
}

TEST(WaypointHeaderTest, EncodesWhatItDecodes) {
  WaypointHeader header = {7, 1022, "dod_anzio"};
  unsigned char bytes[kHeaderSize];
  encodeWaypointHeader(header, bytes);
  // The explicit length keeps the NULs inside the header in the comparison, so the flags and the
  // map name's padding are compared too.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), kHeaderSize), headerOf("dod_anzio", 7, 1022));
}

}  // namespace

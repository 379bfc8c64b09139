#include "waypoint_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output_file.h"
#include "test_support.h"
#include "waypoint_file.h"
#include "waypoint_store.h"
#include "wpt_builder.h"

namespace {

class WriterTest : public ::testing::Test {
 protected:

  void loadFile(const WptFile& file, bool second) {
    std::string path = dir_.file(second ? "second.wpt" : "first.wpt");
    ASSERT_TRUE(writeBytes(path, encodeWpt(file)));
    StdoutCapture quiet;
    ASSERT_TRUE(loadWaypointFile(store, path.c_str(), second));
  }
  // Writes the store as dir/out.wpt; returns what the writer printed.
  std::string write(bool* written = nullptr) {
    StdoutCapture out;
    bool ok = writeCombinedFile(store, dir_.file("out").c_str(), true);
    if (written) *written = ok;
    return out.finish();
  }
  std::string saving() const { return "Saving " + dir_.file("out.wpt") + "\n"; }

  WaypointStore store{};
  TempDir dir_;
};

WptWaypoint waypoint(uint32_t flags, std::vector<int16_t> paths, std::vector<int16_t> ways = {}) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = 0x3f800000u;
  w.origin[1] = flags ^ 0x5a5a5a5au;
  w.origin[2] = 0xffffffffu;
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

TEST_F(WriterTest, OldVersionsAreWrittenAsVersion7) {
  WptFile first;
  first.version = 4;
  first.mapname = "dod_old";
  first.waypoints = {waypoint(kWayBit, {1}, {1}), waypoint(0, {0})};  // v4: no ways read
  WptFile second;
  second.version = 5;
  second.description = "ignored";
  second.waypoints = {waypoint(kWayBit | 1, {0, 1})};
  loadFile(first, false);
  loadFile(second, true);
  std::snprintf(store.description, sizeof store.description, "Combined");

  bool written = false;
  EXPECT_EQ(write(&written), saving() + "Done!\n");
  EXPECT_TRUE(written);

  WptFile expected;
  expected.version = 7;
  expected.mapname = "dod_old";
  expected.description = "Combined";
  expected.waypoints = {waypoint(kWayBit, {1}), waypoint(0, {0}), waypoint(kWayBit | 1, {2, 3})};
  // Only the terminator stands in the pair table; way waypoints carry an
  // empty way list. Waypoint 2's link to 3 names no waypoint: kept as it is.
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), encodeWpt(expected));
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"first.wpt", "out.wpt", "second.wpt"}));
}

TEST_F(WriterTest, WrittenFileHoldsLinksPairsAndRecordsAsLoaded) {
  WptFile first;
  first.mapname = "dod_round_trip";
  first.pairs = {{0, 1}, {1, 0}};
  first.terminatorSecond = 9;
  std::vector<int16_t> many;
  for (int k = 0; k < 40; ++k) many.push_back(int16_t(k % 2));
  first.waypoints = {waypoint(kWayBit, many, {1, 1}), waypoint(kWayBit, {0}, {0})};
  loadFile(first, false);
  std::snprintf(store.description, sizeof store.description, "%s", "d");
  write();
  first.description = "d";
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), encodeWpt(first));
}

TEST_F(WriterTest, WarningsFollowLinksAndExemptBits) {
  WptFile file;
  file.waypoints = {
      waypoint(0, {}),                  // 0: no paths, none leads here
      waypoint(0, {1}),                 // 1: links only to itself
      waypoint(0x00004000u, {}),        // 2..4: exempt, whatever their links
      waypoint(0x80000000u, {}),
      waypoint(0x00000800u | kWayBit, {}),
      waypoint(0, {6}),                 // 5: none leads here
      waypoint(0, {}),                  // 6: reached, but no paths
      waypoint(0, {-1, 7000}),          // 7: targets that name no waypoint
  };
  loadFile(file, false);
  EXPECT_EQ(write(), saving() +
                         "WARNING: Waypoint 0 has got no paths!\n"
                         "WARNING: No paths leading to waypoint 0 !\n"
                         "WARNING: No paths leading to waypoint 5 !\n"
                         "WARNING: Waypoint 6 has got no paths!\n"
                         "WARNING: No paths leading to waypoint 7 !\n"
                         "Done!\n");
}

TEST_F(WriterTest, EmptyStoreIsHeaderDescriptionAndTerminator) {
  loadFile(WptFile{}, false);
  write();
  std::string bytes = readFileBytes(dir_.file("out.wpt"));
  ASSERT_EQ(bytes.size(), size_t(kHeaderSize + 256 + 8));
  EXPECT_EQ(bytes, encodeWpt(WptFile{}));
}

TEST_F(WriterTest, FullPairTableIsWrittenWithoutTerminator) {
  WptFile file;
  for (int i = 0; i < 50; ++i) file.pairs.push_back({i, -i});
  file.pairTerminator = false;
  file.waypoints = {waypoint(0, {0})};
  loadFile(file, false);
  write();
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt")), encodeWpt(file));
}

TEST_F(WriterTest, MapNameOf31CharactersIsKeptWhole) {
  const std::string name(31, 'm');
  WptFile file;
  file.mapname = name + "X";  // the 32nd character is dropped on loading
  file.waypoints = {waypoint(0, {0})};
  loadFile(file, false);
  std::string fileName = name + "combined";
  StdoutCapture quiet;
  ASSERT_TRUE(writeCombinedFile(store, dir_.file(fileName).c_str(), true));
  quiet.finish();
  std::string bytes = readFileBytes(dir_.file(fileName + ".wpt"));
  ASSERT_GE(bytes.size(), size_t(kHeaderSize));
  EXPECT_EQ(bytes.substr(20, 32), name + '\0');
  EXPECT_EQ((fileName + ".wpt").size(), 43u);
}

// The reason the file-writing routine gives for a write to `name` that
// fails: what the writer is to print after its message.
std::string reasonLine(const std::string& name) {
  std::string error;
  EXPECT_EQ(writeFileReplacing(name, [](FILE*) { return true; }, &error), WriteOutcome::kNotWritten);
  EXPECT_FALSE(error.empty());
  return "(" + error + ")\n";
}

TEST_F(WriterTest, FailuresLeaveNoFileBehindAndSayWhy) {
  loadFile(WptFile{}, false);
  // No folder of that name: the file cannot be created.
  {
    std::string name = dir_.file("missing/out");
    const std::string reason = reasonLine(name + ".wpt");
    StdoutCapture out;
    EXPECT_FALSE(writeCombinedFile(store, name.c_str(), true));
    EXPECT_EQ(out.finish(), "ERROR: Could not create " + name + ".wpt!\n" + reason);
  }
  // A folder standing at the result's name: the write completes, putting it
  // in place fails, and the folder is left as it was.
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("out.wpt")));
  ASSERT_TRUE(writeBytes(dir_.file("out.wpt/keep"), "kept"));
  const std::string reason = reasonLine(dir_.file("out.wpt"));
  bool written = true;
  EXPECT_EQ(write(&written), saving() + "ERROR: Could not write " + dir_.file("out.wpt") + "!\n" + reason);
  EXPECT_FALSE(written);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"first.wpt", "out.wpt"}));
  EXPECT_EQ(readFileBytes(dir_.file("out.wpt/keep")), "kept");
}

}  // namespace

#include "waypoint_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "input_file.h"
#include "store_snapshot.h"
#include "test_support.h"
#include "waypoint_store.h"
#include "link_pool.h"
#include "messages.h"
#ifdef _WIN32
#include "wide_path.h"
#endif
#include "wpt_builder.h"

namespace {

// The system's reading with steps of a test's own: without a lease when
// `leases` is false, as where none can be had, and `midway` run once, after
// the first chunk of the file is read, as another program that acts while
// the file loads.
class TestReading : public SystemFileReading {
 public:
  FILE* open(const char* path, FileStamp* stamp, bool* beingWritten, std::string* error) override {
    *beingWritten = false;
    FILE* file = leases ? SystemFileReading::open(path, stamp, beingWritten, error) : openRegularFile(path, stamp, error);
    leased = file && stamp->leased;
    return file;
  }
  size_t read(void* into, size_t n, FILE* file) override {
    const size_t got = SystemFileReading::read(into, n, file);
    if (midway) {
      const std::function<void()> step = std::move(midway);
      midway = nullptr;
      step();
    }
    return got;
  }

  bool leases = true;
  bool leased = false;  // the last file opened is read under a lease
  std::function<void()> midway;
};

// Collects the loader's messages while it lives.
class MessagesKept {
 public:
  MessagesKept() {
    setMessageSink([](const char* text, void* context) { *static_cast<std::string*>(context) += text; }, &text_);
  }
  ~MessagesKept() { setMessageSink(nullptr, nullptr); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class LoaderTest : public ::testing::Test {
 protected:

  // Writes the file into the scratch folder and loads it; returns the output.
  std::string load(const std::string& name, const std::string& bytes, bool second, bool* loaded) {
    std::string path = dir_.file(name);
    EXPECT_TRUE(writeBytes(path, bytes));
    StdoutCapture out;
    *loaded = loadWaypointFile(store, path.c_str(), second);
    return out.finish();
  }
  void loadOk(const WptFile& file, bool second) {
    bool loaded = false;
    std::string name = second ? "second.wpt" : "first.wpt";
    std::string out = load(name, encodeWpt(file), second, &loaded);
    ASSERT_TRUE(loaded) << out;
    ASSERT_EQ(out, "loading waypoint file: " + dir_.file(name) + "\n");
  }

  WaypointStore store{};
  TempDir dir_;
};

WptWaypoint waypoint(uint32_t flags, std::vector<int16_t> paths, std::vector<int16_t> ways = {}) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = 0x41200000u + flags;  // distinct, so misplaced records show
  w.origin[1] = 0xC2C80000u;
  w.origin[2] = uint32_t(paths.size());
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

// Three waypoints: 0 and 1 are way waypoints linked by ways, 2 is plain.
WptFile sampleFile(int32_t version) {
  WptFile file;
  file.version = version;
  file.mapname = "dod_sample";
  file.description = "sample description";
  file.pairs = {{0, 2}, {1, 2}};
  file.terminatorSecond = 77;
  file.waypoints = {waypoint(kWayBit, {1, 2}, {1}), waypoint(kWayBit | 0x10, {0}, {0, 1}),
                    waypoint(0x20, {0, 1, 2})};
  return file;
}

TEST_F(LoaderTest, EachVersionReadsItsSections) {
  struct Case {
    int32_t version;
    bool description, ways, pairs;
  };
  const Case cases[] = {
      {-7, false, false, false}, {0, false, false, false}, {4, false, false, false},
      {5, true, false, false},   {6, true, true, false},   {7, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    clearStore(store);
    std::snprintf(store.description, sizeof store.description, "earlier");
    loadOk(sampleFile(c.version), false);

    EXPECT_EQ(store.waypointCount, 3);
    EXPECT_STREQ(store.mapname, "dod_sample");
    EXPECT_STREQ(store.description, c.description ? "sample description" : "earlier");
    EXPECT_EQ(store.records[1].flags, kWayBit | 0x10);
    EXPECT_EQ(store.records[2].origin[0], 0x41200020u);
    EXPECT_EQ(linksOf(store.pathHeads[0]), (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(linksOf(store.pathHeads[2]), (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(linksOf(store.wayHeads[1]), c.ways ? (std::vector<int16_t>{0, 1}) : std::vector<int16_t>{});
    EXPECT_EQ(store.pairCount, c.pairs ? 2 : 0);
    EXPECT_EQ(store.pairs[0].first, c.pairs ? 0 : -1);
    EXPECT_EQ(store.pairs[2].second, c.pairs ? 77 : -1);
    EXPECT_TRUE(store.linksHeld);
  }
}

TEST_F(LoaderTest, SecondFileIsAppendedWithEveryIndexShifted) {
  loadOk(sampleFile(7), false);
  WptFile second = sampleFile(7);
  second.mapname = "other_map";
  second.description = "second description";
  second.pairs = {{1, 0}};
  second.terminatorSecond = 5;
  second.waypoints.push_back(waypoint(0, {3, -1}));  // -1 + 3 = 2: the first file's last
  loadOk(second, true);

  EXPECT_EQ(store.waypointCount, 7);
  EXPECT_STREQ(store.mapname, "dod_sample");  // the first file names the result
  EXPECT_STREQ(store.description, "second description");
  EXPECT_EQ(store.records[3].flags, kWayBit);
  EXPECT_EQ(store.records[5].flags, 0x20u);
  EXPECT_EQ(linksOf(store.pathHeads[0]), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(linksOf(store.pathHeads[3]), (std::vector<int16_t>{4, 5}));
  EXPECT_EQ(linksOf(store.pathHeads[5]), (std::vector<int16_t>{3, 4, 5}));
  EXPECT_EQ(linksOf(store.pathHeads[6]), (std::vector<int16_t>{6, 2}));
  EXPECT_EQ(linksOf(store.wayHeads[3]), (std::vector<int16_t>{4}));
  EXPECT_EQ(linksOf(store.wayHeads[4]), (std::vector<int16_t>{3, 4}));
  // The second file's entries follow the first's; its terminator, unshifted,
  // ends the merged table.
  EXPECT_EQ(store.pairCount, 3);
  const PairEntry expected[] = {{0, 2}, {1, 2}, {4, 3}, {-1, 5}, {-1, -1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(store.pairs[i].first, expected[i].first) << i;
    EXPECT_EQ(store.pairs[i].second, expected[i].second) << i;
  }
}

TEST_F(LoaderTest, PairTablesAcrossVersions) {
  // A version-6 second file leaves the first file's table as it was.
  loadOk(sampleFile(7), false);
  loadOk(sampleFile(6), true);
  EXPECT_EQ(store.pairCount, 2);
  EXPECT_EQ(store.pairs[2].first, -1);
  EXPECT_EQ(store.pairs[2].second, 77);

  // A first file without a table: the second file's entries start at slot 0.
  clearStore(store);
  loadOk(sampleFile(6), false);
  loadOk(sampleFile(7), true);
  EXPECT_EQ(store.pairCount, 2);
  EXPECT_EQ(store.pairs[0].first, 3);
  EXPECT_EQ(store.pairs[0].second, 5);
  EXPECT_EQ(store.pairs[1].first, 4);
  EXPECT_EQ(store.pairs[2].first, -1);
}

TEST_F(LoaderTest, FullTableWithoutTerminatorEndsAfterFiftyEntries) {
  WptFile file = sampleFile(7);
  file.pairs.clear();
  for (int i = 0; i < 50; ++i) file.pairs.push_back({i, 100 + i});
  file.pairTerminator = false;
  loadOk(file, false);
  EXPECT_EQ(store.pairCount, 50);
  EXPECT_EQ(store.pairs[49].second, 149);
  EXPECT_EQ(linksOf(store.pathHeads[2]), (std::vector<int16_t>{0, 1, 2}));  // records in place
}

TEST_F(LoaderTest, PairEntriesThatDoNotFitAreDroppedWithAWarning) {
  WptFile first = sampleFile(7);
  first.pairs.clear();
  for (int i = 0; i < 30; ++i) first.pairs.push_back({i, i});
  loadOk(first, false);

  WptFile second = sampleFile(7);
  second.pairs.clear();
  for (int i = 0; i < 25; ++i) second.pairs.push_back({i, i});
  bool loaded = false;
  std::string out = load("second.wpt", encodeWpt(second), true, &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(out, "loading waypoint file: " + dir_.file("second.wpt") + "\nWARNING: 5 pair entries of " +
                     dir_.file("second.wpt") + " did not fit and were dropped!\n");
  EXPECT_EQ(store.pairCount, 50);
  EXPECT_EQ(store.pairs[30].first, 3);   // 0 + base
  EXPECT_EQ(store.pairs[49].first, 22);  // 19 + base
  // The records and links behind the long table were read from their place.
  EXPECT_EQ(store.waypointCount, 6);
  EXPECT_EQ(linksOf(store.pathHeads[5]), (std::vector<int16_t>{3, 4, 5}));
}

// The warning is told of a file that is kept only: a second file whose
// table does not fit and that is then refused prints its refusal alone.
TEST_F(LoaderTest, PairEntriesOfARefusedFileAreNotWarnedOf) {
  WptFile first = sampleFile(7);
  first.pairs.assign(45, {0, 1});
  loadOk(first, false);
  const StoreSnapshot before = snapshotStore(store);

  WptFile second = sampleFile(7);
  second.pairs.assign(22, {1, 2});  // 17 of them do not fit
  const std::string whole = encodeWpt(second);
  const size_t tableEnd = kHeaderSize + kDescriptionSize + 23 * kPairEntrySize;
  struct Case {
    const char* what;
    size_t size;  // the file cut to this many bytes
  };
  const Case cases[] = {
      {"cut in its records", tableEnd + kRecordSize + 3},
      {"cut in its links", whole.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool loaded = true;
    const std::string out = load("cut.wpt", whole.substr(0, c.size), true, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(out, "loading waypoint file: " + dir_.file("cut.wpt") + "\nERROR: Waypoint file corrupted!\n");
    StoreSnapshot after = snapshotStore(store);
    after.description = before.description;
    EXPECT_TRUE(after == before);
  }
  // Whole, it is kept, and the warning follows its loading line.
  bool loaded = false;
  EXPECT_EQ(load("whole.wpt", whole, true, &loaded), "loading waypoint file: " + dir_.file("whole.wpt") +
                                                         "\nWARNING: 17 pair entries of " + dir_.file("whole.wpt") +
                                                         " did not fit and were dropped!\n");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(store.pairCount, 50);
}

TEST_F(LoaderTest, ExactFitLeavesNoTerminatorAndDropsNothing) {
  WptFile first = sampleFile(7);
  first.pairs.assign(48, {1, 1});
  loadOk(first, false);
  loadOk(sampleFile(7), true);  // two entries fill slots 48 and 49
  EXPECT_EQ(store.pairCount, 50);
  EXPECT_EQ(store.pairs[49].first, 4);
}

TEST_F(LoaderTest, OddListsAreReadInOrder) {
  WptFile first = sampleFile(7);
  first.waypoints[2].pathCount = -3;  // reads no entries
  first.waypoints[2].paths.clear();
  loadOk(first, false);
  EXPECT_EQ(linksOf(store.pathHeads[2]), std::vector<int16_t>{});

  // A way link whose target lacks the way bit is dropped; the rest is read.
  WptFile second = sampleFile(7);
  second.waypoints[0].ways = {2, 1, 0};
  loadOk(second, true);
  EXPECT_EQ(linksOf(store.wayHeads[3]), (std::vector<int16_t>{4, 3}));
  EXPECT_EQ(linksOf(store.wayHeads[4]), (std::vector<int16_t>{3, 4}));
  EXPECT_EQ(linksOf(store.pathHeads[5]), (std::vector<int16_t>{3, 4, 5}));
}

TEST_F(LoaderTest, CountLimitIs511) {
  WptFile file;
  file.waypoints.assign(511, waypoint(0, {0}));
  loadOk(file, false);
  EXPECT_EQ(store.waypointCount, 511);

  file.waypoints.push_back(waypoint(0, {0}));
  bool loaded = true;
  std::string out = load("big.wpt", encodeWpt(file), false, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(out, "loading waypoint file: " + dir_.file("big.wpt") +
                     "\nWaypoint file use 512 waypoints! 512 per waypoint file is MAX!\n");
  EXPECT_EQ(store.waypointCount, 511);
}

// A file both too big and too new gets the count's refusal: the count is
// looked at first, after the description is taken over.
TEST_F(LoaderTest, FileTooBigAndTooNewIsRefusedForItsCount) {
  WptFile file;
  file.version = 8;
  file.description = "new and big";
  file.count = 600;
  bool loaded = true;
  std::string out = load("both.wpt", encodeWpt(file), false, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(out, "loading waypoint file: " + dir_.file("both.wpt") +
                     "\nWaypoint file use 600 waypoints! 512 per waypoint file is MAX!\n");
  EXPECT_STREQ(store.description, "new and big");
}

// The limit as a parameter: navmeld's by default, the whole store for a
// viewer of one file, and never more than the slots a second file has left.
TEST_F(LoaderTest, CountLimitIsAParameter) {
  struct Case {
    int32_t firstCount;  // waypoints loaded before, as a first file; 0: none
    int32_t count;
    int32_t limit;  // 0: the default
    bool loads;
    std::string message;  // the refusal's
  };
  const Case cases[] = {
      {0, 511, 0, true, ""},
      {0, 512, 0, false, "Waypoint file use 512 waypoints! 512 per waypoint file is MAX!\n"},
      {0, 511, kMaxWaypointsPerFile, true, ""},
      {0, 580, kMaxSlots, true, ""},
      {0, 1024, kMaxSlots, true, ""},
      {0, 1025, kMaxSlots, false, "Waypoint file use 1025 waypoints! 1024 per waypoint file is MAX!\n"},
      {0, 30, 20, false, "Waypoint file use 30 waypoints! 20 per waypoint file is MAX!\n"},
      {511, 511, 0, true, ""},
      {511, 512, 0, false, "Waypoint file use 512 waypoints! 512 per waypoint file is MAX!\n"},
      {1000, 24, kMaxSlots, true, ""},
      {1000, 25, kMaxSlots, false, "Waypoint file use 25 waypoints! 24 per waypoint file is MAX!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstCount) + " then " + std::to_string(c.count) + " of " + std::to_string(c.limit));
    clearStore(store);
    if (c.firstCount > 0) {
      WptFile first;
      first.waypoints.assign(size_t(c.firstCount), waypoint(0, {0}));
      ASSERT_TRUE(writeBytes(dir_.file("first.wpt"), encodeWpt(first)));
      StdoutCapture quiet;
      ASSERT_TRUE(loadWaypointFile(store, dir_.file("first.wpt").c_str(), false, nullptr, kMaxSlots));
    }
    const bool second = c.firstCount > 0;
    WptFile file;
    file.mapname = "dod_limit";
    // Each waypoint links to the one before it, in the file's own indices.
    for (int32_t i = 0; i < c.count; ++i) file.waypoints.push_back(waypoint(0, {int16_t(i > 0 ? i - 1 : 0)}));
    const std::string path = dir_.file("file.wpt");
    ASSERT_TRUE(writeBytes(path, encodeWpt(file)));
    LoadedFileInfo info{};
    StdoutCapture out;
    const bool loaded = c.limit > 0 ? loadWaypointFile(store, path.c_str(), second, &info, c.limit)
                                    : loadWaypointFile(store, path.c_str(), second, &info);
    EXPECT_EQ(out.finish(), "loading waypoint file: " + path + "\n" + c.message);
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(store.waypointCount, c.firstCount + (c.loads ? c.count : 0));
    if (!c.loads) continue;
    EXPECT_EQ(info.count, c.count);
    EXPECT_STREQ(info.mapname, "dod_limit");
    const int32_t last = store.waypointCount - 1;
    EXPECT_EQ(linksOf(store.pathHeads[last]), (std::vector<int16_t>{int16_t(last - 1)}));
  }
}

// The map name of each file, the second's included, which the store does
// not take over.
TEST_F(LoaderTest, InfoNamesEachFilesMap) {
  WptFile first = sampleFile(7), second = sampleFile(7);
  second.mapname = std::string(40, 'm');
  const std::string a = dir_.file("a.wpt"), b = dir_.file("b.wpt");
  ASSERT_TRUE(writeBytes(a, encodeWpt(first)));
  ASSERT_TRUE(writeBytes(b, encodeWpt(second)));
  LoadedFileInfo info{};
  StdoutCapture out;
  ASSERT_TRUE(loadWaypointFile(store, a.c_str(), false, &info));
  EXPECT_STREQ(info.mapname, "dod_sample");
  ASSERT_TRUE(loadWaypointFile(store, b.c_str(), true, &info));
  EXPECT_STREQ(info.mapname, std::string(31, 'm').c_str());
  EXPECT_STREQ(store.mapname, "dod_sample");
}

TEST_F(LoaderTest, EighthByteOfTheMagicIsIgnored) {
  std::string bytes = encodeWpt(sampleFile(7));
  bytes[7] = 'X';
  bool loaded = false;
  load("x.wpt", bytes, false, &loaded);
  EXPECT_TRUE(loaded);
}

TEST_F(LoaderTest, RefusalsPrintTheirMessageAndChangeNothing) {
  loadOk(sampleFile(7), false);
  std::snprintf(store.description, sizeof store.description, "kept");

  std::string lowercase = encodeWpt(sampleFile(7));
  lowercase[0] = 'w';
  WptFile tooNew = sampleFile(7);
  tooNew.version = 8;
  tooNew.description = "from version 8";
  WptFile negative = sampleFile(7);
  negative.count = -1;
  WptFile tooMany = sampleFile(7);
  tooMany.count = 1000;
  std::string truncated = encodeWpt(sampleFile(7));
  truncated.pop_back();

  struct Case {
    const char* name;
    std::string bytes;  // not written when empty and name is "missing"
    std::string message;
    const char* description;  // what the store's description is afterwards
    LoadRefusal refusal;      // what the caller is told
  };
  const std::string notWpt = " is not a ZARVOK waypoint file!\n";
  const Case cases[] = {
      {"empty.wpt", "", notWpt, "kept", LoadRefusal::kNotWaypointFile},
      {"short.wpt", encodeWpt(sampleFile(7)).substr(0, 51), notWpt, "kept", LoadRefusal::kNotWaypointFile},
      {"lowercase.wpt", lowercase, notWpt, "kept", LoadRefusal::kNotWaypointFile},
      {"toonew.wpt", encodeWpt(tooNew), "Incompatible ZARVOK waypoint file version!\nWaypoints not loaded!\n",
       "from version 8", LoadRefusal::kTooNew},
      {"negative.wpt", encodeWpt(negative), "ERROR: Waypoint file corrupted!\n", "sample description",
       LoadRefusal::kCorrupted},
      {"toomany.wpt", encodeWpt(tooMany),
       "Waypoint file use 1000 waypoints! 512 per waypoint file is MAX!\n", "sample description",
       LoadRefusal::kTooManyWaypoints},
      {"truncated.wpt", truncated, "ERROR: Waypoint file corrupted!\n", "sample description",
       LoadRefusal::kCutShort},
      // Cut in the description: its text is not taken over.
      {"cutdescription.wpt", encodeWpt(sampleFile(7)).substr(0, 300), "ERROR: Waypoint file corrupted!\n", "kept",
       LoadRefusal::kCutShort},
  };
  for (bool second : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (second ? " as second" : " as first"));
      std::snprintf(store.description, sizeof store.description, "kept");
      StoreSnapshot before = snapshotStore(store);
      std::string path = dir_.file(c.name);
      ASSERT_TRUE(writeBytes(path, c.bytes));
      LoadedFileInfo info{};
      StdoutCapture capture;
      EXPECT_FALSE(loadWaypointFile(store, path.c_str(), second, &info));
      const std::string out = capture.finish();
      EXPECT_EQ(info.refusal, c.refusal);
      std::string message = c.message == notWpt ? path + notWpt : c.message;
      EXPECT_EQ(out, "loading waypoint file: " + path + "\n" + message);
      before.description = c.description;
      EXPECT_TRUE(snapshotStore(store) == before);
    }
  }
}

TEST_F(LoaderTest, MissingFileAndPercentInPath) {
  std::string path = dir_.file("100%s_missing.wpt");
  StdoutCapture out;
  LoadedFileInfo info{};
  EXPECT_FALSE(loadWaypointFile(store, path.c_str(), false, &info));
  EXPECT_EQ(out.finish(), "loading waypoint file: " + path + "\ncould not load " + path + "!\n");
  // The caller can say why.
  EXPECT_EQ(info.refusal, LoadRefusal::kCannotOpen);
#ifdef _WIN32
  EXPECT_EQ(info.openError, systemErrorText(ERROR_FILE_NOT_FOUND, kAnsiCodePage));
#else
  EXPECT_EQ(info.openError, "No such file or directory");
#endif
}

TEST_F(LoaderTest, FileCutAtAnyOffsetIsRefusedAndChangesNothing) {
  WptFile full = sampleFile(7);
  full.waypoints[2].paths.assign(70, 1);  // a list that spans several nodes
  const std::string bytes = encodeWpt(full);
  for (bool second : {false, true}) {
    clearStore(store);
    loadOk(sampleFile(7), false);
    StoreSnapshot before = snapshotStore(store);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      bool loaded = true;
      std::string out = load("cut.wpt", bytes.substr(0, cut), second, &loaded);
      ASSERT_FALSE(loaded) << "cut at " << cut;
      const char* expected = cut < kHeaderSize ? "is not a ZARVOK waypoint file!\n" : "ERROR: Waypoint file corrupted!\n";
      ASSERT_NE(out.find(expected), std::string::npos) << "cut at " << cut << ": " << out;
      StoreSnapshot after = snapshotStore(store);
      after.description = before.description;  // a whole description is taken over
      ASSERT_TRUE(after == before) << "cut at " << cut;
    }
    bool loaded = false;
    load("cut.wpt", bytes, second, &loaded);
    EXPECT_TRUE(loaded);
  }
}

// A store that holds no waypoint, as navmeld starts or as a first file
// that changed as it was read leaves it, keeps its map name when a first
// file is refused after its header, as it keeps everything else.
TEST_F(LoaderTest, FirstFileRefusedIntoAStoreWithoutWaypointsKeepsItsMapName) {
  std::snprintf(store.mapname, sizeof store.mapname, "earlier");
  const StoreSnapshot before = snapshotStore(store);
  const std::string bytes = encodeWpt(sampleFile(7));
  for (size_t cut = kHeaderSize; cut < bytes.size(); ++cut) {
    bool loaded = true;
    load("cut.wpt", bytes.substr(0, cut), false, &loaded);
    ASSERT_FALSE(loaded) << "cut at " << cut;
    StoreSnapshot after = snapshotStore(store);
    EXPECT_EQ(after.mapname, "earlier") << "cut at " << cut;
    after.description = before.description;  // a whole description is taken over
    ASSERT_TRUE(after == before) << "cut at " << cut;
  }
}

TEST_F(LoaderTest, AnythingButARegularFileIsRefusedWithoutBlocking) {
  loadOk(sampleFile(7), false);
  std::filesystem::create_directory(dir_.file("folder.wpt"));
  std::vector<std::string> paths = {dir_.file("folder.wpt")};
#ifdef _WIN32
  paths.push_back("NUL");
  paths.push_back("CON");
#else
  // Opening a FIFO that nobody writes to would wait for a writer for good.
  ASSERT_EQ(mkfifo(dir_.file("fifo.wpt").c_str(), 0644), 0);
  paths.push_back(dir_.file("fifo.wpt"));
  paths.push_back("/dev/zero");
  paths.push_back("/dev/urandom");
#endif
  paths.push_back(std::string(kMaxNameLength + 1, 'n'));
  for (const std::string& path : paths) {
    for (bool second : {false, true}) {
      SCOPED_TRACE(path.substr(0, 64));
      StoreSnapshot before = snapshotStore(store);
      StdoutCapture out;
      EXPECT_FALSE(loadWaypointFile(store, path.c_str(), second));
      EXPECT_EQ(out.finish(), "loading waypoint file: " + path + "\ncould not load " + path + "!\n");
      EXPECT_TRUE(snapshotStore(store) == before);
    }
  }
}

TEST_F(LoaderTest, FilePaddedPastTwoAndFourGiBLoadsAsAnyOther) {
  // Bytes after the link section are not read; the size of the file must
  // not decide what the loader makes of it, on any platform.
  const std::string bytes = encodeWpt(sampleFile(7));
  for (uintmax_t size : {uintmax_t(1) << 31, (uintmax_t(1) << 31) + 7, uintmax_t(1) << 32}) {
    SCOPED_TRACE(size);
    clearStore(store);
    loadOk(sampleFile(7), false);
    const StoreSnapshot expected = snapshotStore(store);
    clearStore(store);
    const std::string path = dir_.file("padded.wpt");
    ASSERT_TRUE(writeBytes(path, bytes));
    std::filesystem::resize_file(path, size);  // sparse: no disk space taken
    StdoutCapture out;
    EXPECT_TRUE(loadWaypointFile(store, path.c_str(), false));
    EXPECT_EQ(out.finish(), "loading waypoint file: " + path + "\n");
    EXPECT_TRUE(snapshotStore(store) == expected);
    std::filesystem::remove(path);
  }
}

// A file of 100 waypoints with 100 paths each: 2 500 link nodes.
WptFile manyLinks() {
  WptFile file = sampleFile(7);
  file.waypoints.assign(100, waypoint(0, std::vector<int16_t>(100, 1)));
  return file;
}

TEST_F(LoaderTest, LinksThatDoNotFitFailTheLoadWithOneMessage) {
  // The first file takes 3 nodes of the 1 000; the second needs 2 500.
  setLinkNodeLimit(store.links, 1000);
  loadOk(sampleFile(7), false);
  const StoreSnapshot before = snapshotStore(store);
  bool loaded = true;
  std::string out = load("many.wpt", encodeWpt(manyLinks()), true, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(out, "loading waypoint file: " + dir_.file("many.wpt") + "\nZARVOK - Error allocating memory for path!");
  // Undone whole: its records, links and pair entries are gone...
  StoreSnapshot after = snapshotStore(store);
  after.description = before.description;
  EXPECT_TRUE(after == before);
  // ...and so are the nodes it took: a file of 99 nodes fits again.
  WptFile fits = sampleFile(7);
  fits.waypoints.assign(99, waypoint(0, {1, 2, 0, 1}));
  loadOk(fits, true);
  EXPECT_EQ(store.waypointCount, 3 + 99);

  // A first file that does not fit leaves the store empty.
  LoadedFileInfo info{};
  {
    StdoutCapture capture;
    EXPECT_FALSE(loadWaypointFile(store, dir_.file("many.wpt").c_str(), false, &info));
    out = capture.finish();
  }
  EXPECT_EQ(info.refusal, LoadRefusal::kNoMemory);
  EXPECT_EQ(out, "loading waypoint file: " + dir_.file("many.wpt") + "\nZARVOK - Error allocating memory for path!");
  EXPECT_EQ(store.waypointCount, 0);
  EXPECT_EQ(store.pairCount, 0);
  EXPECT_EQ(store.pairs[0].first, -1);
  EXPECT_EQ(store.pathHeads[0], nullptr);
  setLinkNodeLimit(store.links, 0);
}

// A file that does not fit and is cut short besides is a file cut short:
// the store is left as it was, even for a first file, whose whole reading
// is needed to tell.
TEST_F(LoaderTest, FileThatDoesNotFitAndIsCutShortChangesNothing) {
  setLinkNodeLimit(store.links, 1000);
  loadOk(sampleFile(7), false);
  const StoreSnapshot before = snapshotStore(store);
  const std::string bytes = encodeWpt(manyLinks());
  for (bool second : {true, false}) {
    SCOPED_TRACE(second ? "second" : "first");
    bool loaded = true;
    std::string out = load("cut.wpt", bytes.substr(0, bytes.size() - 1), second, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(out, "loading waypoint file: " + dir_.file("cut.wpt") +
                       "\nZARVOK - Error allocating memory for path!ERROR: Waypoint file corrupted!\n");
    StoreSnapshot after = snapshotStore(store);
    after.description = before.description;
    EXPECT_TRUE(after == before);
  }
  setLinkNodeLimit(store.links, 0);
}

#ifndef _WIN32
// A file that shrinks after its first chunk is read, before its links are:
// it is refused as cut short and its load undone. Its pair entries that did
// not fit are not told of, as none of them are kept. (On Windows nobody can
// shorten a file while it loads: see ChangedFileTest.)
TEST_F(LoaderTest, FileThatShrinksBeforeItsLinksAreReadIsUndone) {
  WptFile first = sampleFile(7);
  first.pairs.assign(48, {0, 1});  // slots 48 and 49 left: one of three entries does not fit
  loadOk(first, false);
  const StoreSnapshot before = snapshotStore(store);

  // Links well beyond the first chunk, so the later reads find it cut.
  WptFile second = sampleFile(7);
  second.pairs = {{0, 1}, {1, 2}, {2, 0}};
  for (WptWaypoint& w : second.waypoints) w.paths.assign(30000, 1);
  const std::string bytes = encodeWpt(second);
  const std::string path = dir_.file("second.wpt");
  ASSERT_TRUE(writeBytes(path, bytes));
  TestReading shrinking;
  shrinking.midway = [&] { std::filesystem::resize_file(path, bytes.size() - 1000); };
  {
    MessagesKept messages;
    EXPECT_FALSE(loadWaypointFile(store, path.c_str(), true, nullptr, kMaxWaypointsPerFile, shrinking));
    EXPECT_EQ(messages.text(), "loading waypoint file: " + path + "\nERROR: Waypoint file corrupted!\n");
  }
  // Its records, links and pair entries are gone.
  StoreSnapshot after = snapshotStore(store);
  after.description = before.description;
  EXPECT_TRUE(after == before);

  // A first file that shrinks leaves the store reset, as navmeld started it.
  store.pairCount = 49;  // so that its pair entries do not all fit either
  ASSERT_TRUE(writeBytes(path, bytes));
  shrinking.midway = [&] { std::filesystem::resize_file(path, bytes.size() - 1000); };
  {
    MessagesKept messages;
    EXPECT_FALSE(loadWaypointFile(store, path.c_str(), false, nullptr, kMaxWaypointsPerFile, shrinking));
    EXPECT_EQ(messages.text(), "loading waypoint file: " + path + "\nERROR: Waypoint file corrupted!\n");
  }
  EXPECT_EQ(store.waypointCount, 0);
  EXPECT_EQ(store.pairCount, 0);
  EXPECT_EQ(store.pairs[0].first, -1);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(store.pathHeads[slot], nullptr);
}
#endif

// Another program writing to the file while it loads: it opens the file
// for writing once the first chunk is read, and changes its last byte, the
// size kept.
class ChangedFileTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    first_ = sampleFile(7);
    first_.pairs.assign(48, {0, 1});  // slots 48 and 49 left: one of three entries does not fit
    second_ = sampleFile(7);
    second_.pairs = {{0, 1}, {1, 2}, {2, 0}};
  }
  // Loads the file as the first or second, opened for writing in the middle
  // of the load, and changed when `change` is set; what the load printed is
  // in *messages, whether the open for writing succeeded in *opened.
  bool loadChanging(bool asSecond, bool change, std::string* messages, bool* opened, StoreSnapshot* before) {
    clearStore(store);
    loadOk(first_, false);
    store.pairCount = 48;
    *before = snapshotStore(store);
    path_ = dir_.file("changed.wpt");
    EXPECT_TRUE(writeBytes(path_, encodeWpt(second_)));
    *opened = false;
    reading_.midway = [this, change, opened] {
      FILE* f = std::fopen(path_.c_str(), "r+b");
      *opened = f != nullptr;
      if (!f) return;
      if (change) {
        std::fseek(f, -2, SEEK_END);
        std::fputc(2, f);  // the last target of the last list
      }
      std::fclose(f);
    };
    MessagesKept kept;
    const bool loaded = loadWaypointFile(store, path_.c_str(), asSecond, &info_, kMaxWaypointsPerFile, reading_);
    *messages = kept.text();
    return loaded;
  }
  std::string loading() const { return "loading waypoint file: " + path_ + "\n"; }
  std::string warning() const { return "WARNING: 1 pair entries of " + path_ + " did not fit and were dropped!\n"; }
  WptFile first_, second_;
  std::string path_;
  TestReading reading_;
  LoadedFileInfo info_{};
};

#ifndef _WIN32
// A file written to while it loads is refused, and its load undone: under a
// lease, which the open for writing breaks, and without one, by its times.
// Its pair entries that did not fit are not told of.
TEST_F(ChangedFileTest, FileChangedWhileItLoadsIsRefused) {
  for (bool leases : {true, false}) {
    reading_.leases = leases;
    for (bool asSecond : {true, false}) {
      SCOPED_TRACE(std::string(leases ? "leased, " : "not leased, ") + (asSecond ? "second" : "first"));
      std::string messages;
      bool opened = false;
      StoreSnapshot before;
      EXPECT_FALSE(loadChanging(asSecond, true, &messages, &opened, &before));
      EXPECT_EQ(info_.refusal, LoadRefusal::kChanged);
      EXPECT_TRUE(opened);
      EXPECT_EQ(messages, loading() + "ERROR: " + path_ + " changed while it was read!\n");
      if (asSecond) {
        StoreSnapshot after = snapshotStore(store);
        after.description = before.description;
        EXPECT_TRUE(after == before);
      } else {
        // As navmeld starts with it.
        EXPECT_EQ(store.waypointCount, 0);
        EXPECT_EQ(store.pairCount, 0);
        EXPECT_EQ(store.pairs[0].first, -1);
        EXPECT_EQ(store.pathHeads[0], nullptr);
      }
    }
  }
}

// A writer that opens the file while it loads and writes nothing keeps its
// size and times: only the broken lease tells of it, and the file is
// refused all the same. Without a lease nothing can tell, and it loads.
TEST_F(ChangedFileTest, OpenForWritingWhileItLoadsIsToldByTheLease) {
  for (bool leases : {true, false}) {
    SCOPED_TRACE(leases ? "leased" : "not leased");
    reading_.leases = leases;
    std::string messages;
    bool opened = false;
    StoreSnapshot before;
    const bool loaded = loadChanging(true, false, &messages, &opened, &before);
    EXPECT_TRUE(opened);
    if (leases && !reading_.leased) GTEST_SKIP() << "no read lease can be had here";
    EXPECT_EQ(loaded, !leases);
    EXPECT_EQ(messages, loading() + (leases ? "ERROR: " + path_ + " changed while it was read!\n" : warning()));
    EXPECT_EQ(readFileBytes(path_), encodeWpt(second_));
  }
}
#else
// Nobody can open the file for writing while it loads: it loads as it was.
TEST_F(ChangedFileTest, FileCannotBeOpenedForWritingWhileItLoads) {
  for (bool asSecond : {true, false}) {
    SCOPED_TRACE(asSecond ? "second" : "first");
    std::string messages;
    bool opened = false;
    StoreSnapshot before;
    EXPECT_TRUE(loadChanging(asSecond, true, &messages, &opened, &before));
    EXPECT_FALSE(opened);
    EXPECT_EQ(messages, loading() + warning());
    EXPECT_EQ(readFileBytes(path_), encodeWpt(second_));
  }
}
#endif

// Another program holds the file open for writing when the load begins, or
// has it mapped writable (its descriptor closed): pages written through a
// mapping move neither the file's size nor its times, so only the system
// can tell. The file is refused before it is read, and nothing changes.
class WriterOfFile {
 public:
  WriterOfFile(const std::string& path, bool mapped) {
#ifdef _WIN32
    file_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE || !mapped) return;
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    view_ = mapping_ ? MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
#else
    fd_ = open(path.c_str(), O_RDWR);
    if (fd_ < 0 || !mapped) return;
    size_ = size_t(lseek(fd_, 0, SEEK_END));
    view_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (view_ == MAP_FAILED) view_ = nullptr;
    close(fd_);
    fd_ = -1;
#endif
  }
  ~WriterOfFile() {
#ifdef _WIN32
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
#else
    if (view_) munmap(view_, size_);
    if (fd_ >= 0) close(fd_);
#endif
  }
  WriterOfFile(const WriterOfFile&) = delete;
  WriterOfFile& operator=(const WriterOfFile&) = delete;
  bool ready() const {
#ifdef _WIN32
    return view_ || file_ != INVALID_HANDLE_VALUE;
#else
    return view_ || fd_ >= 0;
#endif
  }
  // Writes through the mapping, as a program that maps the file does.
  void writeMapped(char byte) {
    if (view_) static_cast<char*>(view_)[0] = byte;
  }

 private:
#ifdef _WIN32
  HANDLE file_ = INVALID_HANDLE_VALUE;
  HANDLE mapping_ = nullptr;
#else
  int fd_ = -1;
  size_t size_ = 0;
#endif
  void* view_ = nullptr;
};

TEST_F(LoaderTest, FileOpenForWritingOrMappedWritableIsRefused) {
  loadOk(sampleFile(7), false);
  const StoreSnapshot before = snapshotStore(store);
  const std::string bytes = encodeWpt(sampleFile(7));
  for (bool mapped : {false, true}) {
    for (bool asSecond : {true, false}) {
      SCOPED_TRACE(std::string(mapped ? "mapped, " : "open, ") + (asSecond ? "second" : "first"));
      const std::string path = dir_.file("written.wpt");
      ASSERT_TRUE(writeBytes(path, bytes));
      WriterOfFile writer(path, mapped);
      ASSERT_TRUE(writer.ready());
      writer.writeMapped('W');  // the file's magic as it was
      StdoutCapture out;
      LoadedFileInfo info{};
      EXPECT_FALSE(loadWaypointFile(store, path.c_str(), asSecond, &info));
      EXPECT_EQ(out.finish(), "loading waypoint file: " + path + "\nERROR: " + path + " changed while it was read!\n");
      EXPECT_EQ(info.refusal, LoadRefusal::kChanged);
      EXPECT_TRUE(snapshotStore(store) == before);
    }
  }
}

#ifndef _WIN32
// A file that the reader neither owns nor may lease (CAP_LEASE): it loads as
// it always did, checked by its size, times and identity alone. Read by a
// user of its own (nobody), which takes root to become.
TEST_F(LoaderTest, FileOfAnotherOwnerLoadsWithoutALease) {
  if (geteuid() != 0) GTEST_SKIP() << "reading as another user takes root";
  const std::string path = dir_.file("owned.wpt");
  ASSERT_TRUE(writeBytes(path, encodeWpt(sampleFile(7))));
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int fd = open(path.c_str(), O_RDONLY);
    // Not the case to test when this user can lease the file after all.
    if (fd < 0 || fcntl(fd, F_SETLEASE, F_RDLCK) == 0 || errno != EACCES) _exit(2);
    close(fd);
    setMessageSink([](const char*, void*) {}, nullptr);
    _exit(loadWaypointFile(store, path.c_str(), false) && store.waypointCount == 3 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not loaded; 2: a lease was had; 3: no user of its own";
}

// A file rewritten while it is loaded, where no lease can be had (a writer
// that holds the file open would be refused at once under one): another
// program switches it between two versions, again and again, with small
// writes at two places far apart (the first target of the middle list and
// the last of the last list). Each load must give one of the two versions,
// or be refused as a file that changed while it was read and change
// nothing; never a target of one version with one of the other.
//
// Between its two writes the file holds neither version, and a load that
// opens it then reads that, rightly; so a load waits until the writes in
// progress are done. And a write already under way when the file is opened
// and stamped cannot be told from one done before: the system stamps the
// file's time of change first, and its bytes follow. So the writer waits
// until the loader has begun to read, which it does once it has stamped the
// file.
struct Rewriter {
  std::string path;
  std::mutex writing;        // held over both writes of a switch
  std::atomic<int> load{0};  // the number of the load under way
  std::atomic<bool> loading{false};
};

void noteTheLoad(const char* text, void* context) {
  auto* rewriter = static_cast<Rewriter*>(context);
  if (std::string(text).rfind("loading waypoint file: ", 0) != 0) return;
  std::lock_guard<std::mutex> lock(rewriter->writing);
  ++rewriter->load;
  rewriter->loading = true;
}

// How far the loader has read the file: the offset of the descriptor of
// this process, other than `own`, that has it open; -1 when there is none.
long loaderOffset(const std::string& path, int own) {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
    const std::string fd = it->path().filename().string();
    std::error_code linkError;
    if (fd == std::to_string(own) || std::filesystem::read_symlink(it->path(), linkError).string() != path) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd);
    std::string field;
    long offset = -1;
    if (info >> field >> offset && field == "pos:") return offset;
  }
  return -1;
}

TEST_F(ChangedFileTest, FileRewrittenWhileItLoadsWithoutALeaseIsNeverMixed) {
  reading_.leases = false;
  loadOk(sampleFile(7), false);
  const StoreSnapshot before = snapshotStore(store);
  // 500 waypoints with 2 000 paths each, all to the file's waypoint 1 but
  // for the two that differ: the version's own target.
  WptFile file = sampleFile(7);
  file.waypoints.assign(500, waypoint(0, std::vector<int16_t>(2000, 1)));
  const std::string bytes = encodeWpt(file);
  Rewriter rewriter;
  rewriter.path = std::filesystem::canonical(dir_.path()).string() + "/rewritten.wpt";
  ASSERT_TRUE(writeBytes(rewriter.path, bytes));
  const long listSize = 2 + 2000 * 2;
  const long last = long(bytes.size()) - 2;
  const long middle = long(bytes.size()) - 250 * listSize + 2;  // after the middle list's count

  std::atomic<bool> done{false};
  std::thread writer([&] {
    FILE* f = std::fopen(rewriter.path.c_str(), "r+b");
    if (!f) return;
    std::mt19937 random(7);
    char target = 1;
    int written = 0;  // the last load written to
    while (!done) {
      const int load = rewriter.load;
      if (!rewriter.loading || load == written || loaderOffset(rewriter.path, fileno(f)) <= 0) {
        std::this_thread::yield();
        continue;
      }
      written = load;
      while (rewriter.loading && rewriter.load == load) {
        target = char(3 - target);
        const char value[2] = {target, 0};
        {
          std::lock_guard<std::mutex> lock(rewriter.writing);
          for (long at : {middle, last}) {
            std::fseek(f, at, SEEK_SET);
            std::fwrite(value, 1, 2, f);
            std::fflush(f);
          }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
      }
    }
    std::fclose(f);
  });
  int mixed = 0, refused = 0, loaded = 0;
  for (int run = 0; run < 100; ++run) {
    setMessageSink(noteTheLoad, &rewriter);
    const bool ok = loadWaypointFile(store, rewriter.path.c_str(), true, nullptr, kMaxWaypointsPerFile, reading_);
    setMessageSink(nullptr, nullptr);
    rewriter.loading = false;
    if (!ok) {
      ++refused;
      StoreSnapshot after = snapshotStore(store);
      after.description = before.description;
      EXPECT_TRUE(after == before);
      continue;
    }
    ++loaded;
    // The two targets, shifted by the 3 waypoints of the first file.
    const int16_t middleTarget = linksOf(store.pathHeads[3 + 250]).front();
    const int16_t lastTarget = linksOf(store.pathHeads[store.waypointCount - 1]).back();
    if (middleTarget != lastTarget) ++mixed;
    clearStore(store);
    loadOk(sampleFile(7), false);
  }
  done = true;
  writer.join();
  EXPECT_EQ(mixed, 0) << "of " << loaded << " loads, " << refused << " refused";
  EXPECT_GT(refused, 0) << "the writer never met a load";
}
#endif

}  // namespace

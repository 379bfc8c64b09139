// Fuzz target for the waypoint loader and the writer of the combined file.
//
// An input holds two waypoint files, split by a prefix:
//   bytes 0-3: n, the length of the first file (uint32, little-endian),
//     cut down to what the input holds after the prefix;
//   the next n bytes: the first file;
//   the rest: the second file (absent when empty).
// An input shorter than four bytes is a first file on its own. An input whose
// length is a multiple of 16 is merged with the link pool capped at a few
// nodes (1 + length / 16 % 32), so that running out of memory is tried too.
//
// Each input is merged as navmeld merges two files: the first is loaded into
// an empty store, the second appended, and the store written out. Besides
// crashes and sanitizer reports, these must hold, or the target aborts:
//   - the store never holds more than 1022 waypoints;
//   - a refused file leaves waypoints, links, pair table and map name as
//     they were (only a whole description may be taken over);
//   - the loader takes a file exactly when a plain reading of its bytes
//     (reference_loader.h) does, and the store then holds what that reading
//     gives; with the pool capped, a file whose links do not fit may be
//     refused as well: a second file then changes nothing, a first file
//     leaves the store empty, and no more links are held than the nodes
//     can hold;
//   - the writer succeeds and leaves no temporary file behind; a plain
//     reading of what it wrote gives the same waypoints, the same links and
//     the same pair table up to its terminator, and so does the loader when
//     the file holds no more than the 511 waypoints a file may hold (a
//     larger one it refuses), and whatever it holds when the loader is
//     allowed the whole store, as a viewer of one file allows it.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "link_pool.h"
#include "reference_loader.h"
#include "store_snapshot.h"
#include "waypoint_file.h"
#include "waypoint_store.h"
#include "waypoint_writer.h"

namespace {

constexpr int32_t kMaxMergedWaypoints = 2 * kMaxWaypointsPerFile;

WaypointStore g_store;  // of every input, emptied before each as navmeld starts with it
std::string g_folder;  // scratch folder for the files of one input
std::string g_firstPath, g_secondPath, g_resultBase, g_resultPath;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "loader_fuzzer: invariant broken: %s\n", what);
  std::abort();
}

void removeScratchFolder() {
  for (const std::string* path : {&g_firstPath, &g_secondPath, &g_resultPath}) unlink(path->c_str());
  rmdir(g_folder.c_str());
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "scratch file can be created");
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  check(std::fclose(f) == 0 && ok, "scratch file can be written");
}

int32_t headerInt(const uint8_t* data, size_t offset) {
  return int32_t(uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 | uint32_t(data[offset + 2]) << 16 |
                 uint32_t(data[offset + 3]) << 24);
}

// What a first file whose links did not all fit leaves: an empty store.
bool isEmptied(const StoreSnapshot& store) {
  for (size_t i = 0; i < store.pairs.size(); ++i)
    if (store.pairs[i] != -1) return false;
  return store.waypointCount == 0 && store.paths.empty() && store.ways.empty() && store.pairCount == 0;
}

void loadAndCheck(const std::string& path, const uint8_t* data, size_t size, bool second, bool capped) {
  writeFile(path, data, size);
  StoreSnapshot expected = snapshotStore(g_store);
  const StoreSnapshot before = expected;
  const bool loads = referenceLoad(data, size, second, &expected, kMaxWaypointsPerFile);
  clearLinkAllocationFailure(g_store);
  const bool loaded = loadWaypointFile(g_store, path.c_str(), second);
  const StoreSnapshot after = snapshotStore(g_store);

  check(g_store.waypointCount >= 0 && g_store.waypointCount <= kMaxMergedWaypoints,
        "waypoint count stays within 0 to 1022");
  check(g_store.pairCount >= 0 && g_store.pairCount <= kMaxPairs, "pair count stays within 0 to 50");
  // With the pool capped, a file that a plain reading takes may be refused
  // for want of link nodes, and for nothing else.
  const bool outOfNodes = capped && loads && !loaded && linkAllocationFailed(g_store);
  check(loaded == loads || outOfNodes, "the loader takes the files that a plain reading takes, and no others");
  if (outOfNodes && !second) {
    check(isEmptied(after), "a first file whose links do not fit leaves the store empty");
    return;
  }
  if (!loaded) {
    StoreSnapshot unchanged = after;
    unchanged.description = before.description;
    check(unchanged == before, "a refused file changes nothing but the description");
    if (outOfNodes) return;
  }
  check(after == expected, "the store holds what a plain reading of the file gives");
}

size_t heldLinks() {
  size_t links = 0;
  for (int i = 0; i < g_store.waypointCount; ++i)
    links += countLinks(g_store.pathHeads[i]) + countLinks(g_store.wayHeads[i]);
  return links;
}

// Only the three files of an input may be in the scratch folder.
bool onlyInputFilesLeft() {
  DIR* dir = opendir(g_folder.c_str());
  if (!dir) return false;
  bool clean = true;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != "first.wpt" && name != "second.wpt" && name != "result.wpt")
      clean = false;
  }
  closedir(dir);
  return clean;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  check(f != nullptr, "the written file can be opened");
  uint8_t buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

void writeAndReload() {
  const StoreSnapshot merged = snapshotStore(g_store);
  check(writeCombinedFile(g_store, g_resultBase.c_str(), true), "the writer succeeds");
  check(onlyInputFilesLeft(), "the writer leaves no temporary file");

  // Read back, the file gives the store as it was, but for the pair table:
  // it is written up to its first terminator, or whole.
  StoreSnapshot expected = merged;
  size_t entries = 0;
  while (entries < size_t(kMaxPairs) && merged.pairs[2 * entries] != -1) ++entries;
  for (size_t i = 2 * entries + 2; i < expected.pairs.size(); ++i) expected.pairs[i] = -1;
  expected.pairCount = int32_t(entries);

  const std::vector<uint8_t> bytes = readFile(g_resultPath);
  StoreSnapshot read;
  check(referenceLoad(bytes.data(), bytes.size(), false, &read, kMaxSlots) && read == expected,
        "the written file holds what the store held");

  // The loader reads it back too, as long as it holds no more than the 511
  // waypoints a file may hold; a larger one it refuses like any other.
  clearStore(g_store);
  const StoreSnapshot empty = snapshotStore(g_store);
  const bool loaded = loadWaypointFile(g_store, g_resultPath.c_str(), false);
  StoreSnapshot reloaded = snapshotStore(g_store);
  if (merged.waypointCount > kMaxWaypointsPerFile) {
    reloaded.description = empty.description;
    check(!loaded && reloaded == empty, "a written file of more than 511 waypoints is refused");
  } else {
    check(loaded && reloaded == expected, "the written file loads back into the same store");
  }
  clearStore(g_store);
  check(loadWaypointFile(g_store, g_resultPath.c_str(), false, nullptr, kMaxSlots) && snapshotStore(g_store) == expected,
        "the written file loads back whole when the loader is allowed the whole store");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader and writer talk a lot; only the fuzzer's own report matters.
  std::fflush(stdout);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    close(null);
  }

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/navmeld-fuzz-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  check(mkdtemp(buffer.data()) != nullptr, "scratch folder can be created");
  g_folder = buffer.data();
  g_firstPath = g_folder + "/first.wpt";
  g_secondPath = g_folder + "/second.wpt";
  g_resultBase = g_folder + "/result";
  g_resultPath = g_resultBase + ".wpt";
  std::atexit(removeScratchFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* first = data;
  size_t firstSize = size;
  const uint8_t* second = nullptr;
  size_t secondSize = 0;
  if (size >= 4) {
    size_t n = size_t(uint32_t(headerInt(data, 0)));
    first = data + 4;
    firstSize = n < size - 4 ? n : size - 4;
    second = first + firstSize;
    secondSize = size - 4 - firstSize;
  }

  const size_t nodeLimit = size % 16 == 0 ? 1 + size / 16 % 32 : 0;
  clearStore(g_store);
  setLinkNodeLimit(g_store.links, nodeLimit);
  loadAndCheck(g_firstPath, first, firstSize, false, nodeLimit != 0);
  if (secondSize > 0) loadAndCheck(g_secondPath, second, secondSize, true, nodeLimit != 0);
  if (nodeLimit != 0) check(heldLinks() <= 4 * nodeLimit, "the capped pool holds no more than its nodes");
  setLinkNodeLimit(g_store.links, 0);  // the written file is read back in full
  writeAndReload();
  clearStore(g_store);
  return 0;
}

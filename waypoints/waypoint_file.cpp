#include "waypoint_file.h"

#include <cstdio>
#include <cstring>

#include "byte_order.h"
#include "input_file.h"
#include "link_pool.h"
#include "messages.h"
#include "waypoint_store.h"

namespace {

const char kCorrupted[] = "ERROR: Waypoint file corrupted!\n";

// A file opened for reading, whose every read is checked against what is
// left. Only regular files are opened: a FIFO or a device would block the
// loader or never end. Sizes and offsets are 64-bit, so a file padded far
// past what the format needs is read like any other.
class InputFile {
 public:
  explicit InputFile(const char* path) : file_(openRegularFile(path, &size_)) {}
  ~InputFile() {
    if (file_) std::fclose(file_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  int64_t position() const { return position_; }
  int64_t left() const { return size_ - position_; }

  bool read(void* into, int64_t n) {
    if (n > left() || std::fread(into, 1, size_t(n), file_) != size_t(n)) return false;
    position_ += n;
    return true;
  }
  // A short skip reads through stdio's buffer instead of seeking: a seek is
  // a system call even when its target is already buffered, and the check
  // of a file with many short lists would make one per list.
  bool skip(int64_t n) {
    if (n > left()) return false;
    if (n <= kShortSkip) {
      char scratch[kShortSkip];
      return read(scratch, n);
    }
    return seek(position_ + n);
  }
  bool seek(int64_t to) {
    if (to > size_ || !seekFile(file_, to)) return false;
    position_ = to;
    return true;
  }
  bool readInt16(int16_t* value) {
    unsigned char bytes[2];
    if (!read(bytes, 2)) return false;
    *value = readLE16s(bytes);
    return true;
  }

 private:
  static constexpr int64_t kShortSkip = 4096;
  int64_t size_ = 0;
  FILE* file_;
  int64_t position_ = 0;
};

// Reads int16 values in large chunks for the link section.
class Int16Stream {
 public:
  explicit Int16Stream(InputFile& file) : file_(file) {}

  // Reads n values, each with `base` added; false when the file ends first.
  bool read(int16_t* values, size_t n, int32_t base) {
    const uint16_t shift = uint16_t(base);
    while (n > 0) {
      if (pos_ == end_ && !refill()) return false;
      size_t take = (end_ - pos_) / 2;
      if (take > n) take = n;
      const unsigned char* p = buffer_ + pos_;
      for (size_t i = 0; i < take; ++i) values[i] = int16_t(uint16_t(readLE16(p + 2 * i) + shift));
      values += take;
      n -= take;
      pos_ += 2 * take;
    }
    return true;
  }

 private:
  bool refill() {
    int64_t chunk = file_.left() < int64_t(sizeof buffer_) ? file_.left() : int64_t(sizeof buffer_);
    chunk &= ~int64_t(1);
    if (chunk == 0 || !file_.read(buffer_, chunk)) return false;
    pos_ = 0;
    end_ = size_t(chunk);
    return true;
  }

  InputFile& file_;
  unsigned char buffer_[1 << 16];
  size_t pos_ = 0;
  size_t end_ = 0;
};

struct FileContents {
  int32_t version;
  int32_t count;
  char mapname[kMapNameSize];
  PairEntry pairs[kMaxPairs];
  int pairEntries;  // entries read, terminator included
  WaypointRecord records[kMaxSlots];
  int64_t linksAt;
};

bool hasWayList(const FileContents& contents, const WaypointRecord& record) {
  return contents.version >= kFirstVersionWithWays && (record.flags & kWayBit);
}

// Reads the pair table, the records and checks that the link section is
// whole, without changing the store.
bool readBody(InputFile& in, FileContents* contents) {
  contents->pairEntries = 0;
  if (contents->version >= kFirstVersionWithPairs) {
    while (contents->pairEntries < kMaxPairs) {
      unsigned char bytes[kPairEntrySize];
      if (!in.read(bytes, sizeof bytes)) return false;
      PairEntry& pair = contents->pairs[contents->pairEntries++];
      pair.first = readLE32s(bytes);
      pair.second = readLE32s(bytes + 4);
      if (pair.first == -1) break;
    }
  }
  for (int i = 0; i < contents->count; ++i) {
    unsigned char bytes[kRecordSize];
    if (!in.read(bytes, sizeof bytes)) return false;
    WaypointRecord& record = contents->records[i];
    record.flags = readLE32(bytes);
    for (int k = 0; k < 3; ++k) record.origin[k] = readLE32(bytes + 4 + 4 * k);
  }
  contents->linksAt = in.position();
  for (int i = 0; i < contents->count; ++i) {
    int lists = hasWayList(*contents, contents->records[i]) ? 2 : 1;
    for (int list = 0; list < lists; ++list) {
      int16_t n;
      if (!in.readInt16(&n)) return false;
      if (n > 0 && !in.skip(2 * int64_t(n))) return false;
    }
  }
  return true;
}

// Places the file's pair entries from slot pairCount on, shifted by base,
// keeping those that fit; returns how many real entries were dropped.
int mergePairTable(const FileContents& contents, int32_t base) {
  int slot = g_store.pairCount;
  int dropped = 0;
  for (int i = 0; i < contents.pairEntries; ++i) {
    PairEntry pair = contents.pairs[i];
    bool terminator = pair.first == -1;
    if (slot >= kMaxPairs) {
      if (!terminator) ++dropped;
      continue;
    }
    if (!terminator) {
      pair.first = int32_t(uint32_t(pair.first) + uint32_t(base));
      pair.second = int32_t(uint32_t(pair.second) + uint32_t(base));
    }
    g_store.pairs[slot] = pair;
    if (terminator) break;
    ++slot;
  }
  g_store.pairCount = slot;
  return dropped;
}

// Reads one list, a count and that many targets, and appends the targets,
// shifted by base, to the slot's path list or way list.
bool readLinkList(Int16Stream& links, int16_t slot, int32_t base, bool way) {
  int16_t n;
  if (!links.read(&n, 1, 0)) return false;
  int16_t batch[4096];
  for (int done = 0; done < n;) {
    int size = n - done < 4096 ? n - done : 4096;
    if (!links.read(batch, size_t(size), base)) return false;
    if (way)
      appendWays(slot, batch, size_t(size));
    else
      appendPaths(slot, batch, size_t(size));
    if (linkAllocationFailed()) return false;
    done += size;
  }
  return true;
}

}  // namespace

bool loadWaypointFile(const char* path, bool second, LoadedFileInfo* info, int32_t maxWaypoints) {
  printMessage("loading waypoint file: %s\n", path);

  // No system opens a longer name, and one cut short by the caller must not
  // open some other file.
  const bool nameFits = std::strlen(path) <= kMaxPathLength;
  InputFile in(nameFits ? path : "");
  if (!in.isOpen()) {
    printMessage("could not load %s!\n", path);
    return false;
  }

  unsigned char bytes[kHeaderSize];
  WaypointHeader header;
  if (!in.read(bytes, kHeaderSize) || !parseWaypointHeader(bytes, &header)) {
    printMessage("%s is not a ZARVOK waypoint file!\n", path);
    return false;
  }

  FileContents contents;
  contents.version = header.version;
  contents.count = header.count;
  std::memcpy(contents.mapname, header.mapname, kMapNameSize);

  // The description is taken over even by a file that the checks below
  // refuse, as long as it is whole.
  bool whole = true;
  if (contents.version >= kFirstVersionWithDescription) {
    char description[kDescriptionSize];
    whole = in.read(description, kDescriptionSize);
    if (whole) {
      description[kDescriptionSize - 1] = '\0';
      std::strcpy(g_store.description, description);
    }
  }
  const int32_t slotsLeft = kMaxSlots - (second ? g_store.waypointCount : 0);
  if (maxWaypoints > slotsLeft) maxWaypoints = slotsLeft;
  if (contents.count > maxWaypoints) {
    // navmeld's own message names 512 for its limit of 511.
    if (maxWaypoints == kMaxWaypointsPerFile)
      printMessage("Waypoint file use %d waypoints! 512 per waypoint file is MAX!\n", contents.count);
    else
      printMessage("Waypoint file use %d waypoints! %d per waypoint file is MAX!\n", contents.count, maxWaypoints);
    return false;
  }
  if (contents.version > kNewestVersion) {
    printMessage("Incompatible ZARVOK waypoint file version!\nWaypoints not loaded!\n");
    return false;
  }
  if (contents.count < 0 || !whole || !readBody(in, &contents)) {
    printMessage("%s", kCorrupted);
    return false;
  }

  // The file is known to be whole: from here on the store changes. Kept to
  // undo a second file whose links cannot all be stored.
  const LinkPoolMark poolMark = markLinkPool();
  PairEntry pairsBefore[kMaxPairs];
  std::memcpy(pairsBefore, g_store.pairs, sizeof pairsBefore);
  const int32_t pairCountBefore = g_store.pairCount;

  if (!second) std::strcpy(g_store.mapname, contents.mapname);
  int32_t base = second ? g_store.waypointCount : 0;
  if (!second) resetStore();

  int dropped = mergePairTable(contents, base);
  if (dropped > 0)
    printMessage("WARNING: %d pair entries of %s did not fit and were dropped!\n", dropped, path);

  for (int i = 0; i < contents.count; ++i) {
    g_store.records[base + i] = contents.records[i];
    ++g_store.waypointCount;
  }

  // Read the links again, now into the store. This fails only when a link
  // node cannot be had (its message is printed once) or when the file
  // changed since it was checked.
  clearLinkAllocationFailure();
  g_store.linksHeld = true;
  Int16Stream stream(in);
  bool linksRead = in.seek(contents.linksAt);
  for (int32_t j = base; linksRead && j < g_store.waypointCount; ++j) {
    int16_t slot = int16_t(j);
    linksRead = readLinkList(stream, slot, base, false) &&
                (!hasWayList(contents, g_store.records[j]) || readLinkList(stream, slot, base, true));
  }
  if (!linksRead) {
    if (!linkAllocationFailed()) printMessage("%s", kCorrupted);
    if (second) {
      // A second file filled slots of its own: dropping them and its pair
      // entries leaves the store as it was before this load.
      dropSlotsFrom(base, poolMark);
      std::memcpy(g_store.pairs, pairsBefore, sizeof pairsBefore);
      g_store.pairCount = pairCountBefore;
    } else {
      // A first file leaves the store empty, its nodes given back.
      resetStore();
      g_store.pairCount = 0;
    }
    return false;
  }
  if (info) {
    info->version = contents.version;
    info->count = contents.count;
    std::memcpy(info->mapname, contents.mapname, kMapNameSize);
  }
  return true;
}

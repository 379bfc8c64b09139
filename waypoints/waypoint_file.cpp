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

// A file opened for reading, whose every read is checked against its size
// when it was opened. Only regular files are opened: a FIFO or a device
// would block the loader or never end. Sizes and offsets are 64-bit, so a
// file padded far past what the format needs is read like any other.
class InputFile {
 public:
  explicit InputFile(const char* path) : file_(openRegularFile(path, &stamp_)) {}
  ~InputFile() {
    if (file_) std::fclose(file_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  int64_t left() const { return stamp_.size - position_; }

  bool read(void* into, int64_t n) {
    if (n > left() || std::fread(into, 1, size_t(n), file_) != size_t(n)) return false;
    position_ += n;
    return true;
  }
  // True while the file is the one that was opened, with the size and times
  // of change it had then: nobody has written to it since.
  bool unchanged() const {
    FileStamp now;
    return stampOpenFile(file_, &now) && now == stamp_;
  }

 private:
  FileStamp stamp_;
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

// The targets of one list, decoded and shifted; a count is at most 32 767.
int16_t g_listTargets[32767];

// Reads the pair table into the store from slot pairCount on, shifted by
// base, keeping what fits; *dropped is how many real entries did not.
bool readPairTable(InputFile& in, int32_t base, int* dropped) {
  int slot = g_store.pairCount;
  *dropped = 0;
  for (int entries = 0; entries < kMaxPairs; ++entries) {
    unsigned char bytes[kPairEntrySize];
    if (!in.read(bytes, sizeof bytes)) return false;
    PairEntry pair{readLE32s(bytes), readLE32s(bytes + 4)};
    bool terminator = pair.first == -1;
    if (slot >= kMaxPairs) {
      if (terminator) break;
      ++*dropped;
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
  return true;
}

// Reads `count` records into the slots from `base` on.
bool readRecords(InputFile& in, int32_t base, int32_t count) {
  unsigned char bytes[kMaxWaypointsPerFile * kRecordSize];
  if (!in.read(bytes, int64_t(count) * kRecordSize)) return false;
  for (int32_t i = 0; i < count; ++i) {
    const unsigned char* p = bytes + i * kRecordSize;
    WaypointRecord& record = g_store.records[base + i];
    record.flags = readLE32(p);
    for (int k = 0; k < 3; ++k) record.origin[k] = readLE32(p + 4 + 4 * k);
  }
  g_store.waypointCount = base + count;
  return true;
}

// Reads one list, a count and that many targets, and appends the targets,
// shifted by base, to the slot's path list or way list. False when the file
// ends first or a link node cannot be had.
bool readLinkList(Int16Stream& links, int16_t slot, int32_t base, bool way) {
  int16_t n;
  if (!links.read(&n, 1, 0)) return false;
  if (n <= 0) return true;
  if (!links.read(g_listTargets, size_t(n), base)) return false;
  if (way)
    appendWays(slot, g_listTargets, size_t(n));
  else
    appendPaths(slot, g_listTargets, size_t(n));
  return !linkAllocationFailed();
}

// Reads the link section into the slots from `base` on.
bool readLinks(InputFile& in, int32_t base, int32_t version) {
  Int16Stream stream(in);
  for (int32_t j = base; j < g_store.waypointCount; ++j) {
    int16_t slot = int16_t(j);
    bool ways = version >= kFirstVersionWithWays && (g_store.records[j].flags & kWayBit);
    if (!readLinkList(stream, slot, base, false) || (ways && !readLinkList(stream, slot, base, true))) return false;
  }
  return true;
}

bool couldNotLoad(const char* shownName) {
  printMessage("could not load %s!\n", shownName);
  return false;
}

}  // namespace

bool refuseNameNotReadWhole(const char* shownName) {
  printMessage("loading waypoint file: %s\n", shownName);
  return couldNotLoad(shownName);
}

bool loadWaypointFile(const char* path, bool second, LoadedFileInfo* info) {
  printMessage("loading waypoint file: %s\n", path);

  // No system opens a longer name.
  InputFile in(std::strlen(path) <= kMaxPathLength ? path : "");
  if (!in.isOpen()) return couldNotLoad(path);

  unsigned char header[kHeaderSize];
  char filetype[8];
  if (in.read(header, kHeaderSize)) {
    std::memcpy(filetype, header, 8);
    filetype[7] = '\0';  // the eighth byte is not checked
  } else {
    filetype[0] = '\0';
  }
  if (std::strcmp(filetype, "WPTFILE") != 0) {
    printMessage("%s is not a ZARVOK waypoint file!\n", path);
    return false;
  }
  const int32_t version = readLE32s(header + 8);
  const int32_t count = readLE32s(header + 16);

  // The description is taken over even by a file that the checks below
  // refuse, as long as it is whole.
  bool whole = true;
  if (version >= kFirstVersionWithDescription) {
    char description[kDescriptionSize];
    whole = in.read(description, kDescriptionSize);
    if (whole) {
      description[kDescriptionSize - 1] = '\0';
      std::strcpy(g_store.description, description);
    }
  }
  if (count > kMaxWaypointsPerFile) {
    printMessage("Waypoint file use %d waypoints! 512 per waypoint file is MAX!\n", count);
    return false;
  }
  if (version > kNewestVersion) {
    printMessage("Incompatible ZARVOK waypoint file version!\nWaypoints not loaded!\n");
    return false;
  }
  if (count < 0 || !whole) {
    printMessage("%s", kCorrupted);
    return false;
  }

  // One pass: the store is filled as the file is read and checked, and a
  // file that turns out bad is undone. Each byte is read once, so what is
  // stored is what was checked.
  const int32_t base = second ? g_store.waypointCount : 0;
  LoadCheckpoint checkpoint;
  beginLoad(second, &checkpoint);
  if (!second) {
    std::memcpy(g_store.mapname, header + 20, kMapNameSize);
    g_store.mapname[kMapNameSize - 1] = '\0';
  }
  clearLinkAllocationFailure();
  int dropped = 0;
  bool read = version < kFirstVersionWithPairs || readPairTable(in, base, &dropped);
  if (read && dropped > 0)
    printMessage("WARNING: %d pair entries of %s did not fit and were dropped!\n", dropped, path);
  read = read && readRecords(in, base, count) && readLinks(in, base, version);

  // A file written to while it was read may hold a mixture of what it held
  // before and after; it is refused, like one that ends too soon.
  const bool unchanged = in.unchanged();
  if (read && unchanged) {
    finishLoad(checkpoint);
    if (info) *info = LoadedFileInfo{version, count};
    return true;
  }
  const bool outOfMemory = linkAllocationFailed();  // its message is printed
  if (!read && !outOfMemory)
    printMessage("%s", kCorrupted);
  else if (read)
    printMessage("ERROR: %s changed while it was read!\n", path);
  // A first file that could not be read as it was opened, or not stored,
  // leaves the store empty, as navmeld starts with it; any other refusal
  // leaves the store as it was.
  if (!second && (outOfMemory || !unchanged))
    emptyStoreAfterLoad(checkpoint);
  else
    undoLoad(checkpoint);
  return false;
}

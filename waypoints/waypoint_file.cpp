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

// A file opened for reading, read in chunks of up to 64 KiB into one buffer:
// a typical file takes one read, and no read goes past the size the file
// had when it was opened. Only regular files are opened: a FIFO or a device
// would block the loader or never end. Sizes and offsets are 64-bit, so a
// file padded far past what the format needs is read like any other.
class InputFile {
 public:
  // Why a file did not open is in *error.
  InputFile(FileReading& reading, const char* path, std::string* error)
      : reading_(reading), file_(reading.open(path, &stamp_, &beingWritten_, error)) {
    if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);  // the chunks are the only buffer
  }
  ~InputFile() {
    if (file_) std::fclose(file_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  // Not opened, as another program has it open for writing.
  bool beingWritten() const { return beingWritten_; }

  // Reads n bytes; false when the file ends first.
  bool read(void* into, size_t n) {
    unsigned char* out = static_cast<unsigned char*>(into);
    while (n > 0) {
      if (pos_ == end_ && !refill()) return false;
      size_t take = end_ - pos_ < n ? end_ - pos_ : n;
      std::memcpy(out, g_buffer + pos_, take);
      out += take;
      n -= take;
      pos_ += take;
    }
    return true;
  }

  // Reads n int16 values, each with `shift` added; false when the file ends
  // first.
  bool readInt16s(int16_t* values, size_t n, uint16_t shift) {
    while (n > 0) {
      if (end_ - pos_ < 2 && !refill()) return false;
      size_t take = (end_ - pos_) / 2 < n ? (end_ - pos_) / 2 : n;
      const unsigned char* p = g_buffer + pos_;
      for (size_t i = 0; i < take; ++i) values[i] = int16_t(uint16_t(readLE16(p + 2 * i) + shift));
      values += take;
      n -= take;
      pos_ += 2 * take;
    }
    return true;
  }

  // True while nobody is seen to have written to the file since it was
  // opened (input_file.h).
  bool unchanged() const { return reading_.unchanged(file_, stamp_); }
  const FileStamp& stamp() const { return stamp_; }

 private:
  // Keeps the bytes not read yet (at most one) and reads more behind them.
  bool refill() {
    size_t kept = end_ - pos_;
    std::memmove(g_buffer, g_buffer + pos_, kept);
    int64_t left = stamp_.size - readFromFile_;
    size_t chunk = sizeof g_buffer - kept;
    if (left < int64_t(chunk)) chunk = size_t(left);
    pos_ = 0;
    end_ = kept;
    if (chunk == 0 || reading_.read(g_buffer + kept, chunk, file_) != chunk) return false;
    readFromFile_ += int64_t(chunk);
    end_ += chunk;
    return true;
  }

  // One buffer for every file: one is read at a time, and a buffer in the
  // program's data costs no page until it is used.
  static unsigned char g_buffer[1 << 16];
  FileReading& reading_;
  FileStamp stamp_;
  bool beingWritten_ = false;
  FILE* file_;
  int64_t readFromFile_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
};

unsigned char InputFile::g_buffer[1 << 16];

// The targets of one list, decoded and shifted; a count is at most 32 767.
int16_t g_listTargets[32767];

// Reads the pair table into the store from slot pairCount on, shifted by
// base, keeping what fits; *dropped is how many real entries did not.
bool readPairTable(WaypointStore& store, InputFile& in, int32_t base, int* dropped) {
  int slot = store.pairCount;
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
    store.pairs[slot] = pair;
    if (terminator) break;
    ++slot;
  }
  store.pairCount = slot;
  return true;
}

// Reads `count` records into the slots from `base` on.
bool readRecords(WaypointStore& store, InputFile& in, int32_t base, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    unsigned char bytes[kRecordSize];
    if (!in.read(bytes, sizeof bytes)) return false;
    WaypointRecord& record = store.records[base + i];
    record.flags = readLE32(bytes);
    for (int k = 0; k < 3; ++k) record.origin[k] = readLE32(bytes + 4 + 4 * k);
  }
  store.waypointCount = base + count;
  return true;
}

// Reads one list, a count and that many targets; while `keep` is set, the
// targets, shifted by base, are appended to the slot's path list or way
// list. False when the file ends first.
bool readLinkList(WaypointStore& store, InputFile& in, int16_t slot, int32_t base, bool way, bool keep) {
  int16_t n;
  if (!in.readInt16s(&n, 1, 0)) return false;
  if (n <= 0) return true;
  if (!in.readInt16s(g_listTargets, size_t(n), uint16_t(base))) return false;
  if (!keep) return true;
  if (way)
    appendWays(store, slot, g_listTargets, size_t(n));
  else
    appendPaths(store, slot, g_listTargets, size_t(n));
  return true;
}

// How the reading of a link section ended.
enum class LinksRead { kWhole, kCutShort, kNoMemory };

// Reads the link section into the slots from `base` on. Once a link node
// cannot be had, the rest is read without being stored, so that a file cut
// short is told from a whole one that does not fit.
LinksRead readLinks(WaypointStore& store, InputFile& in, int32_t base, int32_t version) {
  bool keep = true;
  for (int32_t j = base; j < store.waypointCount; ++j) {
    int16_t slot = int16_t(j);
    bool ways = version >= kFirstVersionWithWays && (store.records[j].flags & kWayBit);
    if (!readLinkList(store, in, slot, base, false, keep)) return LinksRead::kCutShort;
    keep = keep && !linkAllocationFailed(store);
    if (ways && !readLinkList(store, in, slot, base, true, keep)) return LinksRead::kCutShort;
    keep = keep && !linkAllocationFailed(store);
  }
  return keep ? LinksRead::kWhole : LinksRead::kNoMemory;
}

bool couldNotLoad(const char* shownName) {
  printMessage("could not load %s!\n", shownName);
  return false;
}

// Says why a file was refused, when the caller asked; returns false.
bool refused(LoadedFileInfo* info, LoadRefusal refusal) {
  if (info) info->refusal = refusal;
  return false;
}

// A file that something writes to may hold a mixture of what it held before
// and after.
void changedWhileRead(const char* path) { printMessage("ERROR: %s changed while it was read!\n", path); }

}  // namespace

bool refuseNameNotReadWhole(const char* shownName) {
  printMessage("loading waypoint file: %s\n", shownName);
  return couldNotLoad(shownName);
}

bool loadWaypointFile(WaypointStore& store, const char* path, bool second, LoadedFileInfo* info,
                      int32_t maxWaypoints, FileReading& reading) {
  printMessage("loading waypoint file: %s\n", path);
  if (info) {
    info->version = info->count = 0;
    info->refusal = LoadRefusal::kNone;
    info->openError.clear();
    info->stamp = FileStamp();
  }

  // No system opens a longer name.
  const bool nameFits = std::strlen(path) <= kMaxNameLength;
  std::string openError;
  InputFile in(reading, nameFits ? path : "", &openError);
  if (in.beingWritten()) {
    changedWhileRead(path);
    return refused(info, LoadRefusal::kChanged);
  }
  if (!in.isOpen()) {
    if (info) info->openError = nameFits ? openError : "the name is too long";
    couldNotLoad(path);
    return refused(info, LoadRefusal::kCannotOpen);
  }

  if (info) info->stamp = in.stamp();

  unsigned char bytes[kHeaderSize];
  WaypointHeader header;
  if (!in.read(bytes, kHeaderSize) || !parseWaypointHeader(bytes, &header)) {
    printMessage("%s is not a ZARVOK waypoint file!\n", path);
    return refused(info, LoadRefusal::kNotWaypointFile);
  }
  const int32_t version = header.version;
  const int32_t count = header.count;
  if (info) {
    info->version = version;
    info->count = count;
  }

  // The description is taken over even by a file that the checks below
  // refuse, as long as it is whole.
  bool whole = true;
  if (version >= kFirstVersionWithDescription) {
    char description[kDescriptionSize];
    whole = in.read(description, kDescriptionSize);
    if (whole) {
      description[kDescriptionSize - 1] = '\0';
      std::strcpy(store.description, description);
    }
  }
  const int32_t slotsLeft = kMaxSlots - (second ? store.waypointCount : 0);
  if (maxWaypoints > slotsLeft) maxWaypoints = slotsLeft;
  if (count > maxWaypoints) {
    // navmeld's own message names 512 for its limit of 511.
    if (maxWaypoints == kMaxWaypointsPerFile)
      printMessage("Waypoint file use %d waypoints! 512 per waypoint file is MAX!\n", count);
    else
      printMessage("Waypoint file use %d waypoints! %d per waypoint file is MAX!\n", count, maxWaypoints);
    return refused(info, LoadRefusal::kTooManyWaypoints);
  }
  if (version > kNewestVersion) {
    printMessage("Incompatible ZARVOK waypoint file version!\nWaypoints not loaded!\n");
    return refused(info, LoadRefusal::kTooNew);
  }
  if (count < 0 || !whole) {
    printMessage("%s", kCorrupted);
    return refused(info, count < 0 ? LoadRefusal::kCorrupted : LoadRefusal::kCutShort);
  }

  // One pass: the store is filled as the file is read and checked, and a
  // file that turns out bad is undone. Each byte is read once, so what is
  // stored is what was checked.
  const int32_t base = second ? store.waypointCount : 0;
  LoadCheckpoint checkpoint;
  if (!beginLoad(store, second, &checkpoint)) {
    printMessage("ZARVOK - Error allocating memory for path!");
    return refused(info, LoadRefusal::kNoMemory);
  }
  if (!second) std::memcpy(store.mapname, header.mapname, kMapNameSize);
  clearLinkAllocationFailure(store);
  int dropped = 0;
  bool bodyRead = version < kFirstVersionWithPairs || readPairTable(store, in, base, &dropped);
  bodyRead = bodyRead && readRecords(store, in, base, count);
  const LinksRead links = bodyRead ? readLinks(store, in, base, version) : LinksRead::kCutShort;

  // A file written to while it was read is refused, like one that ends too
  // soon.
  const bool unchanged = in.unchanged();
  if (links == LinksRead::kWhole && unchanged) {
    // Told of a file that is kept only: a refused one has no entries left.
    if (dropped > 0) printMessage("WARNING: %d pair entries of %s did not fit and were dropped!\n", dropped, path);
    finishLoad(store, checkpoint);
    if (info) std::memcpy(info->mapname, header.mapname, kMapNameSize);
    return true;
  }
  const LoadRefusal refusal = links == LinksRead::kNoMemory   ? LoadRefusal::kNoMemory  // its message is printed
                             : links == LinksRead::kCutShort ? LoadRefusal::kCutShort
                                                             : LoadRefusal::kChanged;
  if (refusal == LoadRefusal::kCutShort)
    printMessage("%s", kCorrupted);
  else if (refusal == LoadRefusal::kChanged)
    changedWhileRead(path);
  // A first file that could not be read as it was opened, or that is whole
  // but not stored, leaves the store empty, as navmeld starts with it; any
  // other refusal leaves the store as it was.
  if (!second && (!unchanged || refusal == LoadRefusal::kNoMemory))
    emptyStoreAfterLoad(store, checkpoint);
  else
    undoLoad(store, checkpoint);
  return refused(info, refusal);
}

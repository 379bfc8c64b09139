#include "waypoint_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "byte_order.h"
#include "link_warnings.h"
#include "messages.h"
#include "output_file.h"
#include "waypoint_file.h"
#include "waypoint_store.h"

namespace {

// Collects output in a large buffer so that millions of two-byte entries do
// not each cost a library call; remembers whether any write failed. The
// buffer is in the program's data, where it costs no page until it is
// used: on the stack, the compiler's stack clash probes would touch all of
// it at once.
class OutputBuffer {
 public:
  explicit OutputBuffer(FILE* file) : file_(file) {}
  void put(const void* bytes, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (n > 0) {
      if (used_ == sizeof buffer_) flush();
      size_t room = sizeof buffer_ - used_;
      size_t chunk = n < room ? n : room;
      std::memcpy(buffer_ + used_, p, chunk);
      used_ += chunk;
      p += chunk;
      n -= chunk;
    }
  }
  void putInt16(int16_t value) {
    writeLE16(reserve(2), uint16_t(value));
    used_ += 2;
  }
  // Room for n more bytes (at most a few); the caller fills some of them and
  // then passes how many to commit().
  unsigned char* reserve(size_t n) {
    if (used_ + n > sizeof buffer_) flush();
    return buffer_ + used_;
  }
  void commit(size_t n) { used_ += n; }
  void putInt32(uint32_t value) {
    unsigned char bytes[4];
    writeLE32(bytes, value);
    put(bytes, 4);
  }
  void flush() {
    if (used_ > 0 && std::fwrite(buffer_, 1, used_, file_) != used_) failed_ = true;
    used_ = 0;
  }
  bool failed() const { return failed_; }

 private:
  FILE* file_;
  static unsigned char buffer_[1 << 16];
  size_t used_ = 0;
  bool failed_ = false;
};

// Writes a list: n, the number of its non-empty entries, then those entries.
// Only the last node of a chain can have empty entries; the others are
// written whole.
void putLinkList(OutputBuffer& out, const LinkNode* node, int16_t n) {
  out.putInt16(n);
  for (; node && node->next; node = node->next) {
    unsigned char* p = out.reserve(sizeof node->entries);
    for (int k = 0; k < 4; ++k) writeLE16(p + 2 * k, uint16_t(node->entries[k]));
    out.commit(sizeof node->entries);
  }
  if (!node) return;
  unsigned char* p = out.reserve(sizeof node->entries);
  size_t used = 0;
  for (int16_t entry : node->entries) {
    writeLE16(p + used, uint16_t(entry));
    used += entry != -1 ? 2 : 0;  // an empty entry is overwritten by the next
  }
  out.commit(used);
}

void writeStore(const WaypointStore& store, OutputBuffer& out) {
  const int32_t count = store.waypointCount;

  WaypointHeader header = {kNewestVersion, count, {}};
  std::memcpy(header.mapname, store.mapname, sizeof header.mapname);
  unsigned char bytes[kHeaderSize];
  encodeWaypointHeader(header, bytes);
  out.put(bytes, sizeof bytes);

  char description[kDescriptionSize] = {};
  std::memcpy(description, store.description, strnlen(store.description, kDescriptionSize - 1));
  out.put(description, sizeof description);

  for (const PairEntry& pair : store.pairs) {
    out.putInt32(uint32_t(pair.first));
    out.putInt32(uint32_t(pair.second));
    if (pair.first == -1) break;
  }

  for (int32_t i = 0; i < count; ++i) {
    const WaypointRecord& record = store.records[i];
    out.putInt32(record.flags);
    for (uint32_t word : record.origin) out.putInt32(word);
  }

  PathCensus census;
  takePathCensus(store, &census);

  for (int32_t i = 0; i < count; ++i) {
    const uint32_t flags = store.records[i].flags;
    putLinkList(out, store.pathHeads[i], census.pathCount[i]);
    unsigned warnings = linkWarnings(store, census, i);
    for (unsigned warning : {kNoPathsWarning, kNotReachedWarning})
      if (warnings & warning) printMessage("%s", linkWarningText(i, warning).c_str());
    if (flags & kWayBit) putLinkList(out, store.wayHeads[i], int16_t(store.wayLinks[i]));
  }
  out.flush();
}

unsigned char OutputBuffer::buffer_[1 << 16];

}  // namespace

bool writeCombinedFile(const WaypointStore& store, const char* name, bool appendExtension) {
  std::string fileName = name;
  if (appendExtension) fileName += ".wpt";

  bool created = false;
  std::string error;
  const WriteOutcome outcome = writeFileReplacing(
      fileName,
      [&](FILE* file) {
        created = true;
        printMessage("Saving %s\n", fileName.c_str());
        std::setvbuf(file, nullptr, _IONBF, 0);  // the output buffer is the only one
        OutputBuffer out(file);
        writeStore(store, out);
        return !out.failed();
      },
      &error);
  if (outcome == WriteOutcome::kNotWritten) {
    printMessage(created ? "ERROR: Could not write %s!\n" : "ERROR: Could not create %s!\n", fileName.c_str());
    printMessage("(%s)\n", error.c_str());
    return false;
  }
  if (outcome == WriteOutcome::kWrittenNotFlushed)
    printMessage("%s\n", notFlushedWarning(fileName, error).c_str());
  printMessage("Done!\n");
  return true;
}

std::string combinedDescription(const WaypointStore& store) {
  char description[kDescriptionSize];
  std::snprintf(description, sizeof description, "Combined waypoints for\n\n%s\n", store.mapname);
  return description;
}

void setCombinedDescription(WaypointStore& store) {
  const std::string description = combinedDescription(store);
  std::memcpy(store.description, description.c_str(), description.size() + 1);
}

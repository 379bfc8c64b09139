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
// not each cost a library call; remembers whether any write failed.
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
  unsigned char buffer_[1 << 16];
  size_t used_ = 0;
  bool failed_ = false;
};

// Writes a list: n, the number of its non-empty entries, then those entries.
void putLinkList(OutputBuffer& out, const LinkNode* head, int16_t n) {
  out.putInt16(n);
  for (const LinkNode* node = head; node; node = node->next) {
    unsigned char* p = out.reserve(sizeof node->entries);
    const int16_t* e = node->entries;
    if (e[0] != -1 && e[1] != -1 && e[2] != -1 && e[3] != -1) {  // the usual, full node
      for (int k = 0; k < 4; ++k) writeLE16(p + 2 * k, uint16_t(e[k]));
      out.commit(8);
      continue;
    }
    size_t used = 0;
    for (int k = 0; k < 4; ++k) {
      writeLE16(p + used, uint16_t(e[k]));
      used += e[k] != -1 ? 2 : 0;  // an empty entry is overwritten by the next
    }
    out.commit(used);
  }
}

void writeStore(OutputBuffer& out) {
  const int32_t count = g_store.waypointCount;

  WaypointHeader header = {kNewestVersion, count, {}};
  std::memcpy(header.mapname, g_store.mapname, sizeof header.mapname);
  unsigned char bytes[kHeaderSize];
  encodeWaypointHeader(header, bytes);
  out.put(bytes, sizeof bytes);

  char description[kDescriptionSize] = {};
  std::memcpy(description, g_store.description, strnlen(g_store.description, kDescriptionSize - 1));
  out.put(description, sizeof description);

  for (const PairEntry& pair : g_store.pairs) {
    out.putInt32(uint32_t(pair.first));
    out.putInt32(uint32_t(pair.second));
    if (pair.first == -1) break;
  }

  for (int32_t i = 0; i < count; ++i) {
    const WaypointRecord& record = g_store.records[i];
    out.putInt32(record.flags);
    for (uint32_t word : record.origin) out.putInt32(word);
  }

  PathCensus census;
  takePathCensus(&census);

  for (int32_t i = 0; i < count; ++i) {
    const uint32_t flags = g_store.records[i].flags;
    putLinkList(out, g_store.pathHeads[i], census.pathCount[i]);
    unsigned warnings = linkWarnings(census, i);
    for (unsigned warning : {kNoPathsWarning, kNotReachedWarning})
      if (warnings & warning) printMessage("%s", linkWarningText(i, warning).c_str());
    if (flags & kWayBit) {
      const LinkNode* ways = g_store.wayHeads[i];
      putLinkList(out, ways, int16_t(countLinks(ways)));
    }
  }
  out.flush();
}

}  // namespace

bool writeCombinedFile(const char* name, bool appendExtension) {
  std::string fileName = name;
  if (appendExtension) fileName += ".wpt";

  std::string tempName;
  FILE* file = createFileBeside(fileName, &tempName);
  if (!file) {
    printMessage("ERROR: Could not create %s!\n", fileName.c_str());
    return false;
  }
  printMessage("Saving %s\n", fileName.c_str());

  OutputBuffer out(file);
  writeStore(out);
  bool written = !out.failed();
  // Flushed before the close: msvcrt's fclose does not always tell when the
  // write of the last bytes it held failed.
  if (std::fflush(file) != 0) written = false;
  if (std::fclose(file) != 0) written = false;
  if (written) written = replaceFile(tempName, fileName);
  if (!written) {
    removeTempFile(tempName);
    printMessage("ERROR: Could not write %s!\n", fileName.c_str());
    return false;
  }
  printMessage("Done!\n");
  return true;
}

/*
 * Parses the whole file into a Parsed value first and only then changes the rest of the snapshot,
 * so that a refusal can alter nothing but the description. Applying it shifts pair values and
 * links by the number of waypoints already held, which makes a second file's indices point at its
 * own waypoints in the merged store. Way links are filtered only once the records of both files
 * are in place, since the test needs the flags at both ends.
 */
#include "reference_loader.h"

#include <cstring>
#include <string>
#include <vector>

#include "waypoint_file.h"
#include "waypoint_store.h"

namespace {

// Reads little-endian integers front to back; any read past the end fails.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;

  // While pos stays within size, the subtraction cannot wrap, whereas pos + n could overflow.
  bool has(size_t n) const { return size - pos >= n; }
  bool u32(uint32_t* v) {
    if (!has(4)) return false;
    *v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
         uint32_t(data[pos + 3]) << 24;
    pos += 4;
    return true;
  }
  bool i32(int32_t* v) {
    uint32_t u;
    if (!u32(&u)) return false;
    *v = int32_t(u);
    return true;
  }
  bool i16(int16_t* v) {
    if (!has(2)) return false;
    *v = int16_t(uint16_t(data[pos] | data[pos + 1] << 8));
    pos += 2;
    return true;
  }
  // NUL-terminated text in a field of `field` bytes, at most field - 1 long.
  std::string text(size_t field) {
    size_t n = 0;
    while (n + 1 < field && data[pos + n] != 0) ++n;
    std::string s(reinterpret_cast<const char*>(data + pos), n);
    pos += field;
    return s;
  }
};

struct Parsed {
  int32_t version = 0, count = 0;
  std::string mapname;
  std::vector<int32_t> pairs;  // first and second of each entry read, terminator included
  std::vector<uint32_t> records;
  std::vector<std::vector<int16_t>> paths, ways;  // as in the file, unshifted
};

// A zero or negative count gives an empty list, and the count alone is consumed: -3 takes two
// bytes.
bool readList(Reader& in, std::vector<int16_t>* list) {
  int16_t n;
  if (!in.i16(&n)) return false;
  for (int k = 0; k < n; ++k) {
    int16_t v;
    if (!in.i16(&v)) return false;
    list->push_back(v);
  }
  return true;
}

// Everything after the description; false when the file ends early.
bool readBody(Reader& in, Parsed* f) {
  if (f->version >= kFirstVersionWithPairs) {
    for (int i = 0; i < kMaxPairs; ++i) {
      int32_t first, second;
      if (!in.i32(&first) || !in.i32(&second)) return false;
      f->pairs.push_back(first);
      f->pairs.push_back(second);
      // The terminator's second value is read before stopping, so that the next read starts at the
      // first record; a full table may have no terminator and ends by count.
      if (first == -1) break;
    }
  }
  for (int32_t i = 0; i < f->count; ++i) {
    for (int k = 0; k < 4; ++k) {
      uint32_t word;
      if (!in.u32(&word)) return false;
      f->records.push_back(word);
    }
  }
  f->paths.resize(size_t(f->count));
  f->ways.resize(size_t(f->count));
  for (int32_t i = 0; i < f->count; ++i) {
    if (!readList(in, &f->paths[size_t(i)])) return false;
    bool way = f->version >= kFirstVersionWithWays && (f->records[4 * size_t(i)] & kWayBit);
    if (way && !readList(in, &f->ways[size_t(i)])) return false;
  }
  return true;
}

}  // namespace

bool referenceLoad(const uint8_t* data, size_t size, bool second, StoreSnapshot* store, int32_t maxCount) {
  Reader in{data, size};
  if (size < size_t(kHeaderSize) || std::memcmp(data, "WPTFILE", 7) != 0) return false;
  Parsed f;
  in.pos = 8;
  uint32_t flags;
  in.i32(&f.version);
  in.u32(&flags);
  in.i32(&f.count);
  f.mapname = in.text(kMapNameSize);

  if (f.version >= kFirstVersionWithDescription) {
    if (!in.has(kDescriptionSize)) return false;
    store->description = in.text(kDescriptionSize);
  }
  // Tested after the description is taken over, which a refused file may therefore replace, and
  // before readBody, whose resize needs a count that is not negative.
  if (f.count > maxCount || f.version > kNewestVersion || f.count < 0) return false;
  if (!readBody(in, &f)) return false;

  if (!second) {
    store->mapname = f.mapname;
    store->waypointCount = 0;
    store->records.clear();
    store->paths.clear();
    store->ways.clear();
    store->pairs.assign(2 * kMaxPairs, -1);
  }
  const int32_t base = store->waypointCount;
  auto shifted = [&](int32_t v) { return int32_t(uint32_t(v) + uint32_t(base)); };

  // Entries go from slot pairCount on, as many as fit; the terminator is
  // stored unshifted.
  int32_t slot = store->pairCount;
  for (size_t i = 0; i < f.pairs.size(); i += 2) {
    // Judged before the shift: with base 5, a pair (-6, -6) is stored as (-1, -1) but still fills
    // a slot.
    bool terminator = f.pairs[i] == -1;
    if (slot >= kMaxPairs) continue;
    store->pairs[2 * size_t(slot)] = terminator ? -1 : shifted(f.pairs[i]);
    store->pairs[2 * size_t(slot) + 1] = terminator ? f.pairs[i + 1] : shifted(f.pairs[i + 1]);
    if (terminator) break;
    // The terminator does not advance the slot, so the next file's first entry overwrites it.
    ++slot;
  }
  if (f.version >= kFirstVersionWithPairs) store->pairCount = slot;

  store->records.insert(store->records.end(), f.records.begin(), f.records.end());
  store->waypointCount += f.count;
  auto wayBit = [&](int32_t i) {
    return i >= 0 && i < store->waypointCount && (store->records[4 * size_t(i)] & kWayBit);
  };
  for (int32_t i = 0; i < f.count; ++i) {
    const int32_t j = base + i;
    std::vector<int16_t> paths, ways;
    for (int16_t v : f.paths[size_t(i)]) {
      // The sum wraps to 16 bits: with base 5, -1 becomes 4 and stays, -6 becomes -1 and is
      // dropped, and 32767 becomes -32764, which stays as a path but as a way fails the range test
      // in wayBit.
      int16_t target = int16_t(uint16_t(shifted(v)));
      if (target != -1) paths.push_back(target);  // -1 reads as an empty entry
    }
    for (int16_t v : f.ways[size_t(i)]) {
      int16_t target = int16_t(uint16_t(shifted(v)));
      if (wayBit(j) && wayBit(target)) ways.push_back(target);
    }
    store->paths.push_back(paths);
    store->ways.push_back(ways);
  }
  return true;
}

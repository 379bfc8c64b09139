/*
 * Turns a WptFile into the bytes of a waypoint file, little-endian whatever the machine. The put
 * functions append to a string; the encodeWpt that takes a sink lays out header, waypoints and
 * lists with them, while the other encodeWpt and writeWptFile just choose where its pieces go.
 * Nothing is checked against the format, so false counts, stray links and odd versions come out as
 * given.
 */
#include "wpt_builder.h"

#include <cstdio>
#include <cstring>

namespace {

void put32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((v >> shift) & 0xff));
}
void put16(std::string& out, int16_t v) {
  uint16_t u = uint16_t(v);
  out.push_back(char(u & 0xff));
  out.push_back(char(u >> 8));
}
// Text of the full size or more gets no closing zero: 32 letters fill the map name.
void putFixedText(std::string& out, const std::string& text, size_t size) {
  std::string field = text.substr(0, size);
  field.resize(size, '\0');
  out += field;
}
// A set count replaces the number alone: {1, 2} with count 5 gives 5, 1, 2.
void putList(std::string& out, const std::vector<int16_t>& list, std::optional<int16_t> count) {
  put16(out, count ? *count : int16_t(list.size()));
  for (int16_t v : list) put16(out, v);
}

}  // namespace

uint32_t wptFloatBits(float f) {
  static_assert(sizeof(uint32_t) == sizeof(float), "float is 32 bits");
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

WptFile twoWaypointMap(const std::string& mapname) {
  WptFile file;
  file.mapname = mapname;
  file.waypoints.resize(2);
  file.waypoints[0].paths = {1};
  file.waypoints[1].paths = {0};
  return file;
}

WptWaypoint waypointAt(float x, float y, std::vector<int16_t> paths, uint32_t flags, std::vector<int16_t> ways,
                       float z) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = wptFloatBits(x);
  w.origin[1] = wptFloatBits(y);
  w.origin[2] = wptFloatBits(z);
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

void encodeWpt(const WptFile& file, const WptSink& sink) {
  const size_t kPiece = 1 << 20;
  std::string out;
  // Length 8 takes in the literal's closing zero after its seven letters.
  out.append("WPTFILE", 8);
  put32(out, uint32_t(file.version));
  put32(out, file.headerFlags);
  put32(out, uint32_t(file.count ? *file.count : int32_t(file.waypoints.size())));
  putFixedText(out, file.mapname, 32);
  if (file.version >= 5) putFixedText(out, file.description, 256);
  if (file.version >= 7) {
    for (const auto& pair : file.pairs) {
      put32(out, uint32_t(pair.first));
      put32(out, uint32_t(pair.second));
    }
    if (file.pairTerminator) {
      put32(out, 0xffffffffu);
      put32(out, uint32_t(file.terminatorSecond));
    }
  }
  // Flags and origins come first, 16 bytes a waypoint; the lists follow in a second pass.
  for (const WptWaypoint& w : file.waypoints) {
    put32(out, w.flags);
    for (uint32_t word : w.origin) put32(out, word);
  }
  for (const WptWaypoint& w : file.waypoints) {
    putList(out, w.paths, w.pathCount);
    if (file.version >= 6 && (w.flags & kWptWayBit)) putList(out, w.ways, w.wayCount);
    // Tested after a waypoint's lists, so a piece can exceed kPiece, and the first holds all the
    // flags and origins.
    if (out.size() >= kPiece) {
      sink(out);
      out.clear();
    }
  }
  if (!out.empty()) sink(out);
}

std::string encodeWpt(const WptFile& file) {
  std::string bytes;
  encodeWpt(file, [&](const std::string& piece) { bytes += piece; });
  return bytes;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a failed write, and its own failure counts, as buffered bytes may be
  // written only then.
  return std::fclose(f) == 0 && ok;
}

bool writeWptFile(const std::string& path, const WptFile& file) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  encodeWpt(file, [&](const std::string& piece) {
    // After one short write later pieces are dropped, though the encoding runs to its end.
    ok = ok && std::fwrite(piece.data(), 1, piece.size(), f) == piece.size();
  });
  return std::fclose(f) == 0 && ok;
}

// The 52-byte header that starts every waypoint file: the magic "WPTFILE"
// and a NUL, the version, flags (written as 0, never read), the waypoint
// count and the map name, all integers little-endian. The loader and the
// writer use it.
#pragma once

#include <cstdint>

constexpr int kHeaderSize = 52;
constexpr int kMapNameSize = 32;  // 31 characters and a NUL

struct WaypointHeader {
  int32_t version;
  int32_t count;
  char mapname[kMapNameSize];  // always NUL-terminated
};

// Decodes a header. False when its first seven bytes do not spell
// "WPTFILE"; the eighth byte is not checked. A map name that fills its
// whole field loses its last byte to the NUL.
bool parseWaypointHeader(const unsigned char bytes[kHeaderSize], WaypointHeader* header);

// Encodes a header with flags 0; the map name is cut to 31 characters.
void encodeWaypointHeader(const WaypointHeader& header, unsigned char bytes[kHeaderSize]);

// The 52-byte header that starts every waypoint file: the magic "WPTFILE"
// and a NUL, the version, flags (written as 0, never read), the waypoint
// count and the map name, all integers little-endian. The loader and the
// writer use it, and so does meldpanel, which reads the map names of the
// files a user chooses.
#pragma once

#include <cstdint>
#include <cstdio>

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

// Reads the header at the start of `file` (binary). False when the file is
// shorter than a header or is no waypoint file.
bool readWaypointHeader(FILE* file, WaypointHeader* header);

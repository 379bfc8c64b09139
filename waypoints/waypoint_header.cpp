/*
 * Converts between the 52 raw header bytes and a WaypointHeader, with both directions sharing one
 * set of offsets so that they agree on the layout.
 */
#include "waypoint_header.h"

#include <cstring>

#include "byte_order.h"

namespace {

const char kMagic[] = "WPTFILE";
const int kVersionAt = 8, kCountAt = 16, kMapNameAt = 20;

}  // namespace

bool parseWaypointHeader(const unsigned char bytes[kHeaderSize], WaypointHeader* header) {
  if (std::memcmp(bytes, kMagic, 7) != 0) return false;
  header->version = readLE32s(bytes + kVersionAt);
  header->count = readLE32s(bytes + kCountAt);
  std::memcpy(header->mapname, bytes + kMapNameAt, kMapNameSize);
  header->mapname[kMapNameSize - 1] = '\0';
  return true;
}

void encodeWaypointHeader(const WaypointHeader& header, unsigned char bytes[kHeaderSize]) {
  // Bytes 12 to 15 and the unused tail of the map name are not written below, so their zeros come
  // from here.
  std::memset(bytes, 0, kHeaderSize);
  std::memcpy(bytes, kMagic, sizeof kMagic);
  writeLE32(bytes + kVersionAt, uint32_t(header.version));
  writeLE32(bytes + kCountAt, uint32_t(header.count));
  std::memcpy(bytes + kMapNameAt, header.mapname, strnlen(header.mapname, kMapNameSize - 1));
}

// Writes the bundled example pair: the Axis and the Allies waypoint files of
// a small made-up map, dod_harbor, into the folder named on the command line.
//
// Each side has a few dozen waypoints on a grid: paths to the grid
// neighbours, a chain of way waypoints with way links, a few exempt
// waypoints (some of them without links), a dead-end waypoint that warns,
// and a pair table.
#include <cstdio>
#include <string>

#include "wpt_builder.h"

namespace {

constexpr uint32_t kCampBit = 0x00004000u;  // one of the exempt bits

WptFile makeSide(float baseX, uint32_t teamFlag, const char* description) {
  const int columns = 6, rows = 5;  // 30 grid waypoints
  WptFile file;
  file.version = 7;
  file.mapname = "dod_harbor";
  file.description = description;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      WptWaypoint w;
      w.flags = teamFlag;
      w.origin[0] = wptFloatBits(baseX + 160.0f * float(c));
      w.origin[1] = wptFloatBits(-800.0f + 160.0f * float(r));
      w.origin[2] = wptFloatBits(36.0f);
      int i = r * columns + c;
      if (c > 0) w.paths.push_back(int16_t(i - 1));
      if (c + 1 < columns) w.paths.push_back(int16_t(i + 1));
      if (r > 0) w.paths.push_back(int16_t(i - columns));
      if (r + 1 < rows) w.paths.push_back(int16_t(i + columns));
      file.waypoints.push_back(w);
    }
  }
  // The middle row is a way: each of its waypoints links to the next one.
  for (int c = 0; c < columns; ++c) file.waypoints[2 * columns + c].flags |= kWptWayBit;
  for (int c = 0; c + 1 < columns; ++c)
    file.waypoints[2 * columns + c].ways.push_back(int16_t(2 * columns + c + 1));

  // Two camping spots, exempt from the link warnings, one of them unlinked.
  WptWaypoint camp;
  camp.flags = teamFlag | kCampBit;
  camp.origin[0] = wptFloatBits(baseX - 200.0f);
  camp.origin[2] = wptFloatBits(48.0f);
  file.waypoints.push_back(camp);
  camp.paths.push_back(0);
  camp.origin[1] = wptFloatBits(120.0f);
  file.waypoints.push_back(camp);

  // A lookout that paths lead to but that leads nowhere: the writer warns.
  WptWaypoint lookout;
  lookout.flags = teamFlag;
  lookout.origin[0] = wptFloatBits(baseX + 1000.0f);
  lookout.origin[2] = wptFloatBits(96.0f);
  file.waypoints.push_back(lookout);
  file.waypoints[columns - 1].paths.push_back(int16_t(file.waypoints.size() - 1));

  file.pairs = {{0, 29}, {5, 24}, {12, 17}};
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_examples FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  WptFile axis = makeSide(-1200.0f, 0x00000001u, "dod_harbor, Axis side");
  WptFile allies = makeSide(400.0f, 0x00000002u, "dod_harbor, Allies side");
  if (!writeBytes(folder + "/dod_harbor_axis.wpt", encodeWpt(axis)) ||
      !writeBytes(folder + "/dod_harbor_allies.wpt", encodeWpt(allies))) {
    std::fprintf(stderr, "make_examples: could not write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}

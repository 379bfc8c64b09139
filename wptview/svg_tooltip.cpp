/*
 * Builds a waypoint's tooltip line by line from the merged view, adding the lines for strays, ways
 * and warnings only where the waypoint has them, and escapes the finished text for XML once at the
 * end.
 */
#include "svg_tooltip.h"

#include <cstdio>

#include "link_warnings.h"
#include "svg_out.h"
#include "waypoint_report.h"

std::string tooltip(const MergeView& view, size_t i) {
  const WaypointView& w = view.waypoints[i];
  const SourceFile& source = view.sources[size_t(w.source)];
  // Ten characters and the terminating null fit in these 16 bytes.
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%08x", unsigned(w.flags));
  std::string t = "Waypoint " + std::to_string(i);
  // With source.first at 40, waypoint 42 is its file's waypoint 2: files count from 1, waypoints
  // from 0.
  if (view.sources.size() > 1)
    t += " (file " + std::to_string(w.source + 1) + ", its waypoint " + std::to_string(int32_t(i) - source.first) + ")";
  t += "\nx " + floatText(w.origin[0]) + ", y " + floatText(w.origin[1]) + ", z " + floatText(w.origin[2]);
  if (w.placement == Placement::kNotFinite) t += "\nnot drawn to scale: x or y is not finite";
  if (w.placement == Placement::kFarOff) t += "\nnot drawn to scale: far off the rest of the map";
  t += std::string("\nflags ") + flags;
  if (hasWayBit(w)) t += ", way bit";
  if (isExempt(w)) t += ", exempt from the warnings";
  t += "\npaths to (" + std::to_string(w.pathEntries) + "): " + indexRanges(w.paths);
  // The list of strays can be shorter than their count; the dots then show that some are left out.
  if (w.strayEntries > 0)
    t += "\n  " + std::to_string(w.strayEntries) + " naming no waypoint: " + indexList(w.strays) +
         (w.strayEntries > w.strays.size() ? " ..." : "");
  if (hasWayBit(w)) t += "\nways to (" + std::to_string(w.wayEntries) + "): " + indexRanges(w.ways);
  t += "\nreached from: " + indexRanges(w.reachedFrom);
  for (unsigned warning : {kNoPathsWarning, kNotReachedWarning}) {
    if (!(w.warnings & warning)) continue;
    std::string text = linkWarningText(int32_t(i), warning);
    t += "\n" + text.substr(0, text.size() - 1);
  }
  return xmlEscaped(t);
}


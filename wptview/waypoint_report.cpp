/*
 * Turns a MergeView into the report's text, reading nothing but the view and appending to one
 * string from top to bottom. The files come first, then the merged data with its pairs and counts,
 * then the warnings, the waypoints and the totals of each file. Formatted lines go through
 * addLine, which ends each with a newline; list and number texts are built by small helpers that
 * return strings. Waypoints and files are counted from 0 in the view, but files are printed from
 * 1.
 */
#include "waypoint_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "link_warnings.h"
#include "printable_text.h"

namespace {

// MinGW-w64's C++ builds use its own C99 printf (not msvcrt's), which
// knows %zu.
void addLine(std::string* out, const char* format, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 2, 3)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

void addLine(std::string* out, const char* format, ...) {
  // Measuring the text uses up `args`, so the second pass needs a copy taken before the first.
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  size_t at = out->size();
  // One byte more than the text, for the NUL that vsnprintf writes; the newline then takes its
  // place. With "ab" in `out` and "xyz" to add, the size goes from 2 to 6, and byte 5 is first
  // NUL, then the newline.
  out->resize(at + size_t(length) + 1);
  std::vsnprintf(&(*out)[at], size_t(length) + 1, format, again);
  va_end(again);
  (*out)[at + size_t(length)] = '\n';
}

std::string flagsText(uint32_t flags) {
  char text[64];
  std::snprintf(text, sizeof text, "0x%08x", unsigned(flags));
  std::string out = text;
  if (flags & kWayBit) out += " way";
  if (flags & kExemptBits) out += " exempt";
  return out;
}

// The waypoints chosen by `pick`: "none", or their number and indices.
template <typename Pick>
std::string chosenWaypoints(const MergeView& view, Pick pick) {
  // Filled in index order, so the printed list ascends.
  std::vector<int16_t> chosen;
  for (size_t i = 0; i < view.waypoints.size(); ++i)
    if (pick(view.waypoints[i])) chosen.push_back(int16_t(i));
  if (chosen.empty()) return "none";
  return std::to_string(chosen.size()) + (chosen.size() == 1 ? " waypoint: " : " waypoints: ") + indexList(chosen);
}

std::string waypointLine(const MergeView& view, size_t i) {
  const WaypointView& w = view.waypoints[i];
  std::string line = "waypoint " + std::to_string(i) + ":";
  // With a single file the merged index is also the index in the file, so both are left out. In a
  // merge the file's first index is taken off: waypoint 4 of a file that starts at 3 is its index
  // 1.
  if (view.sources.size() > 1)
    line += " file " + std::to_string(w.source + 1) + " index " +
            std::to_string(int32_t(i) - view.sources[size_t(w.source)].first) + ",";
  line += " x " + floatText(w.origin[0]) + " y " + floatText(w.origin[1]) + " z " + floatText(w.origin[2]);
  line += ", flags " + flagsText(w.flags);
  line += ", paths (" + std::to_string(w.pathEntries) + "): " + indexList(w.paths);
  // The number before "paths" counts these entries too, while `paths` lists only real waypoints.
  // `strays` can hold fewer entries than were counted, and " ..." then tells that some are not
  // listed.
  if (w.strayEntries > 0)
    line += " and " + std::to_string(w.strayEntries) + " naming no waypoint: " + indexList(w.strays) +
            (w.strayEntries > w.strays.size() ? " ..." : "");
  // Decided by the bit, not by the list: a waypoint with the bit and no ways still shows "ways
  // (0): none".
  if (hasWayBit(w)) line += ", ways (" + std::to_string(w.wayEntries) + "): " + indexList(w.ways);
  line += ", reached from (" + std::to_string(w.reachedFrom.size()) + "): " + indexList(w.reachedFrom);
  return line;
}

}  // namespace

std::string floatText(float value) {
  // Tested before anything looks at the sign: C libraries differ in how they print a NaN, and some
  // write "-nan".
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char text[32];
  // Six significant digits at most, so 1234567 reads 1.23457e+06; the longest such text is far
  // shorter than the buffer.
  std::snprintf(text, sizeof text, "%g", double(value));
  return text;
}

// Keeps the order and any duplicates of the list as given.
std::string indexList(const std::vector<int16_t>& indices) {
  if (indices.empty()) return "none";
  std::string out;
  for (int16_t i : indices) {
    if (!out.empty()) out += ' ';
    out += std::to_string(i);
  }
  return out;
}

std::string indexRanges(const std::vector<int16_t>& indices) {
  if (indices.empty()) return "none";
  std::string out;
  // No step here: the body sets `k` to the first index not yet written.
  for (size_t k = 0; k < indices.size();) {
    size_t end = k + 1;  // the run is indices[k] to indices[end - 1]
    while (end < indices.size() && indices[end] == indices[end - 1] + 1) ++end;
    if (!out.empty()) out += ' ';
    if (end - k >= 3) {
      out += std::to_string(indices[k]) + "-" + std::to_string(indices[end - 1]);
    } else {
      // A run of two is written one index at a time; the next pass measures what is left of it.
      // For 1 2 4 5 6 7 the first run ends before 4, so 1 and 2 are written singly, then 4-7.
      end = k + 1;
      out += std::to_string(indices[k]);
    }
    k = end;
  }
  return out;
}

std::string reportText(const MergeView& view) {
  std::string out;
  const size_t count = view.waypoints.size();
  for (size_t k = 0; k < view.sources.size(); ++k) {
    const SourceFile& source = view.sources[k];
    addLine(&out, "file %zu: %s", k + 1, printablePath(source.path).c_str());
    addLine(&out, "  version: %d", source.version);
    addLine(&out, "  map name: %s", printableText(source.mapname).c_str());
    if (source.version >= 5)
      addLine(&out, "  description: %s", printableText(source.description).c_str());
    else
      addLine(&out, "  description: none (version %d has none)", source.version);
    // An empty file has no last index: first + count - 1 would lie before its first.
    if (source.count > 0)
      addLine(&out, "  waypoints: %d, indices %d to %d", source.count, source.first, source.first + source.count - 1);
    else
      addLine(&out, "  waypoints: 0");
  }
  if (view.sources.size() > 1) addLine(&out, "merge: as navmeld would write it (version 7), nothing written");
  for (const std::string& line : view.loaderMessages) addLine(&out, "loader: %s", printableText(line).c_str());
  addLine(&out, "map name: %s", printableText(view.mapname).c_str());
  for (const std::string& note : view.notes) addLine(&out, "note: %s", note.c_str());
  addLine(&out, "description: %s", printableText(view.description).c_str());
  addLine(&out, "waypoints: %zu", count);
  addLine(&out, "path links: %zu", view.pathEntries);
  addLine(&out, "way links: %zu", view.wayEntries);
  addLine(&out, "pair entries: %zu", view.pairs.size());
  for (size_t k = 0; k < view.pairs.size(); ++k) {
    const PairEntry& pair = view.pairs[k];
    // Both ends must lie in 0 to count - 1. A pair that fails this is only marked; it keeps its
    // line and its number.
    bool named = pair.first >= 0 && size_t(pair.first) < count && pair.second >= 0 && size_t(pair.second) < count;
    addLine(&out, "pair %zu: %d %d%s", k, pair.first, pair.second, named ? "" : " (names no waypoint)");
  }
  addLine(&out, "way bit: %s", chosenWaypoints(view, hasWayBit).c_str());
  addLine(&out, "exempt: %s", chosenWaypoints(view, isExempt).c_str());
  addLine(&out, "not finite, left out of the picture's scale: %s",
          chosenWaypoints(view, [](const WaypointView& w) { return w.placement == Placement::kNotFinite; }).c_str());
  addLine(&out, "far off, left out of the picture's scale: %s",
          chosenWaypoints(view, [](const WaypointView& w) { return w.placement == Placement::kFarOff; }).c_str());
  addLine(&out, "warnings: %zu", view.warningCount);
  // navmeld's lines as it prints them, each followed by the file to edit
  // and the waypoint's index there.
  std::vector<size_t> noPaths(view.sources.size(), 0), notReached(view.sources.size(), 0);
  // The order is part of the output: by waypoint, and for one waypoint "no paths" before "not
  // reached". Swapping the loops would group the warnings by kind instead.
  for (size_t i = 0; i < count; ++i) {
    const WaypointView& w = view.waypoints[i];
    for (unsigned warning : {kNoPathsWarning, kNotReachedWarning}) {
      if (!(w.warnings & warning)) continue;
      // This text brings its own newline, so it is appended as it is; addLine would leave a blank
      // line between it and its file.
      out += linkWarningText(int32_t(i), warning);
      addLine(&out, "  file %d, waypoint %d", w.source + 1, int32_t(i) - view.sources[size_t(w.source)].first);
      // The choice yields one of the two vectors itself, not a copy, so the count stays. A "not
      // reached" warning in the second file raises notReached[1].
      ++(warning == kNoPathsWarning ? noPaths : notReached)[size_t(w.source)];
    }
  }
  for (size_t i = 0; i < count; ++i) out += waypointLine(view, i) + "\n";
  // Printed last because the counts are complete only after the warnings loop; a file without
  // warnings still gets its line of zeros.
  for (size_t k = 0; k < view.sources.size(); ++k)
    addLine(&out, "warnings in file %zu: %zu (has got no paths: %zu, no paths leading to it: %zu)", k + 1,
            noPaths[k] + notReached[k], noPaths[k], notReached[k]);
  return out;
}

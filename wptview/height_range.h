// The heights that wptview's picture draws: one floor of a map, given with
// -z MIN:MAX.
#pragma once

#include <limits>
#include <string>

// The waypoints that a picture draws: every one, or those whose height
// (origin z) lies from `low` to `high`, both included, and the links
// between them.
struct HeightRange {
  bool limited = false;
  float low = -std::numeric_limits<float>::infinity();
  float high = std::numeric_limits<float>::infinity();
};

// The range as the picture names it: "z 0 to 200", "z 150 and up" or
// "z up to 100".
std::string heightRangeText(const HeightRange& heights);


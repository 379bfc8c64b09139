/*
 * Words a height range for the picture, testing each end for infinity before a range with two
 * bounds is written.
 */
#include "height_range.h"

#include <cmath>

#include "waypoint_report.h"

std::string heightRangeText(const HeightRange& heights) {
  if (!heights.limited) return "every height";
  if (std::isinf(heights.low)) return "z up to " + floatText(heights.high);
  if (std::isinf(heights.high)) return "z " + floatText(heights.low) + " and up";
  return "z " + floatText(heights.low) + " to " + floatText(heights.high);
}

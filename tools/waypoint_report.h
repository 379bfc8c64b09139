// The plain-text report of wptview, for people and for grep: the files and
// their versions, map name, description, counts, the waypoints with the way
// bit and with an exempt bit, the warnings as navmeld prints them and in its
// order, then one line per waypoint with its position, flags and links.
#pragma once

#include <string>

#include "merge_view.h"

std::string reportText(const MergeView& view);

// A float as the report and the picture show it: "%g", and "nan", "inf" or
// "-inf" alike on every platform.
std::string floatText(float value);

// The waypoints of a list as text: "none", or the indices separated by
// blanks.
std::string indexList(const std::vector<int16_t>& indices);

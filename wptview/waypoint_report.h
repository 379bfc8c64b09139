// The plain-text report of wptview, for people and for grep: the files with
// their versions and map names, the merge's map name, the notes, the
// description, counts, the waypoints with the way bit and with an exempt
// bit, the warnings as navmeld prints them and in its order (each followed
// by its file and its index there), then one line per waypoint with its
// position, flags and links, and each file's count of warnings.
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

// The same for an ascending list of distinct indices, shorter: a run of
// three or more that follow each other is written FIRST-LAST ("0-510 512").
std::string indexRanges(const std::vector<int16_t>& indices);

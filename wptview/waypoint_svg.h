// The picture of wptview: one standalone SVG file with a top view of the
// waypoints (origin x to the right, y up), each labelled with its index
// where there is room and carrying a tooltip (<title>) with its index,
// position, flags and link targets; path links as lines, with an arrowhead
// where a link runs one way only; way links dashed; pair entries dotted;
// warnings as rings; exempt waypoints hollow; a title with the notes and a
// legend with a scale bar; axis ticks in map units along the map's left and
// bottom edges. Each distinct link is drawn once, and the links of one kind
// and file are a few <path> elements; a map with more links than a renderer
// draws in good time gets them thinned, and says so. Each file's links and
// waypoints are groups with ids ("file1-links", "file1-waypoints").
// Waypoints that cannot be drawn to scale stand in a row below the map. A
// height range draws one floor. Every text fits in the picture's width.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "height_range.h"
#include "merge_view.h"

// Writes the picture; false when a write failed.
bool writeSvg(FILE* file, const MergeView& view, const HeightRange& heights = HeightRange());

// A picture that says why there is no picture of the files: the heading,
// then the lines of the message (bytes of any kind).
bool writeMessageSvg(FILE* file, const std::string& heading, const std::vector<std::string>& lines);

// The picture of wptview: one standalone SVG file with a top view of the
// waypoints (origin x to the right, y up), each labelled with its index and
// carrying a tooltip (<title>) with its index, position, flags and link
// targets; path links as lines, with an arrowhead where a link runs one way
// only; way links dashed; pair entries dotted; warnings as rings; exempt
// waypoints hollow; a title and a legend. Each distinct link is drawn once.
// Waypoints that cannot be drawn to scale stand in a row below the map.
#pragma once

#include <cstdio>
#include <string>

#include "merge_view.h"

// Writes the picture; false when a write failed.
bool writeSvg(FILE* file, const MergeView& view);

// `text` with the characters that XML gives a meaning escaped.
std::string xmlEscaped(const std::string& text);

// The legend of wptview's picture, right of the map: the map's name, the
// files, the counts, a key of the symbols and a scale bar.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "height_range.h"
#include "merge_view.h"
#include "svg_layout.h"
#include "svg_out.h"

struct LegendLine {
  std::string text;  // printable, not yet escaped
  int swatch;        // the file whose colour stands in front of the line, or -1
};

struct Counts {
  size_t drawn = 0;  // waypoints
  size_t pathLines = 0, wayLines = 0;         // distinct links between drawn waypoints
  size_t pathsDrawn = 0, waysDrawn = 0;       // of those, the ones drawn
  size_t labelsLeftOut = 0;
};

// The legend's lines of text; the key of symbols and the scale follow them.
std::vector<LegendLine> legendLines(const MergeView& view, const HeightRange& heights, const Counts& counts);

// The legend's width: as wide as its lines, within bounds.
double legendWidthFor(const std::vector<LegendLine>& lines);

// The legend's height, from the frame's top.
double legendHeight(const std::vector<LegendLine>& lines);

// Draws the legend right of the map's frame.
void drawLegend(SvgOut& out, const std::vector<LegendLine>& lines, const Layout& layout, double legendWidth);

// Where wptview's picture puts things: the map's scale, its frame and the
// ticks of its axes, each waypoint's centre, and the row below the map of
// the waypoints that cannot be drawn to scale.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "merge_view.h"
#include "svg_style.h"

constexpr double kMinMapSide = 240;

// The map's scale: every waypoint that can be drawn to scale counts, the
// drawn ones or not, so that the pictures of two height ranges match.
struct MapScale {
  bool any = false;  // a waypoint to scale
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double scale = 1;                              // pixels per map unit
  double width = kMinMapSide, height = kMinMapSide;  // of the map's frame, its margins included
};

MapScale scaleOf(const MergeView& view);

// Map units between two ticks of an axis, or the length of the scale bar:
// 1, 2 or 5 times a power of ten, the smallest that is at least `pixels`
// long; 0 where the map's numbers are too large or too fine for ticks to
// tell apart.
double niceStep(const MapScale& map, double pixels);

// A multiple of `step` as the axes write it: as many decimals as the step
// needs.
std::string unitsText(double value, double step);

struct Tick {
  double at;  // pixels along the axis from the frame's edge
  std::string text;
};

struct Layout {
  MapScale map;
  std::vector<double> x, y;  // centre of each waypoint in the picture
  double mapLeft = kMargin, mapTop = 0;  // the frame's corner
  double left = 0, top = 0;              // where minX and maxY lie
  std::vector<Tick> xTicks, yTicks;
  double stripTop = 0;  // top of the row of waypoints not drawn to scale
  size_t unplaced = 0;  // drawn waypoints in that row
  double bottom = 0;    // of the map, its ticks' labels and that row
};

// The frame's corner is (mapLeft, mapTop); the map stands in its middle,
// and the waypoints not drawn to scale in rows below it.
Layout layOut(const MergeView& view, const std::vector<bool>& drawn, const MapScale& map, double mapLeft,
              double mapTop);

// The width left of the frame for the y axis's labels.
double yLabelsWidth(const MapScale& map);

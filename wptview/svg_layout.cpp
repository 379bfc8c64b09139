#include "svg_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kMapSize = 1000;  // the longer side of the map, in pixels
// The axes: ticks at least this far apart, none this near a corner of the
// frame.
constexpr double kTickSpacing = 100, kTickInset = 12;

// The map units at the frame's left and top edges.
double frameLeftUnits(const MapScale& map) {
  return map.minX - (map.width - (map.maxX - map.minX) * map.scale) / 2 / map.scale;
}
double frameTopUnits(const MapScale& map) {
  return map.maxY + (map.height - (map.maxY - map.minY) * map.scale) / 2 / map.scale;
}

// The ticks of one axis of the frame: `pixels` long, map unit `first` at
// its start and units growing by `direction` (1 or -1) per pixel ×
// 1/scale. None near the frame's ends, where the other axis's labels are.
std::vector<Tick> axisTicks(const MapScale& map, double first, double direction, double pixels) {
  std::vector<Tick> ticks;
  const double step = niceStep(map, kTickSpacing);
  if (step == 0) return ticks;
  const double last = first + direction * pixels / map.scale;
  const double low = std::min(first, last), high = std::max(first, last);
  for (double k = std::ceil(low / step); k * step <= high; ++k) {
    const double at = (k * step - first) * direction * map.scale;
    if (at >= kTickInset && at <= pixels - kTickInset) ticks.push_back({at, unitsText(k * step, step)});
  }
  return ticks;
}

}  // namespace

MapScale scaleOf(const MergeView& view) {
  MapScale map;
  for (const WaypointView& w : view.waypoints) {
    if (w.placement != Placement::kPlaced) continue;
    const double x = w.origin[0], y = w.origin[1];
    if (!map.any) {
      map.minX = map.maxX = x;
      map.minY = map.maxY = y;
      map.any = true;
    }
    map.minX = std::min(map.minX, x);
    map.maxX = std::max(map.maxX, x);
    map.minY = std::min(map.minY, y);
    map.maxY = std::max(map.maxY, y);
  }
  const double extent = std::max(map.maxX - map.minX, map.maxY - map.minY);
  map.scale = extent > 0 ? kMapSize / extent : 1;
  map.width = std::max((map.maxX - map.minX) * map.scale, kMinMapSide) + 2 * kMargin;
  map.height = std::max((map.maxY - map.minY) * map.scale, kMinMapSide) + 2 * kMargin;
  return map;
}

// Map units between two ticks of an axis, or the length of the scale bar:
// 1, 2 or 5 times a power of ten, the smallest that is at least `pixels`
// long; 0 where the map's numbers are too large or too fine for ticks to
// tell apart.
double niceStep(const MapScale& map, double pixels) {
  const double units = pixels / map.scale;
  const double magnitude = std::max({std::fabs(map.minX), std::fabs(map.maxX), std::fabs(map.minY),
                                     std::fabs(map.maxY), units});
  if (!map.any || !std::isfinite(units) || units < 1e-6 || magnitude > 1e9 || units < magnitude * 1e-6) return 0;
  double step = std::pow(10.0, std::floor(std::log10(units)));
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (step * factor >= units * (1 - 1e-9)) return step * factor;
  }
  return step * 10;
}

// A multiple of `step` as the axes write it: as many decimals as the step
// needs.
std::string unitsText(double value, double step) {
  const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
  if (std::fabs(value) < step / 2) value = 0;  // no "-0"
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The frame's corner is (mapLeft, mapTop); the map stands in its middle,
// and the waypoints not drawn to scale in rows below it.
Layout layOut(const MergeView& view, const std::vector<bool>& drawn, const MapScale& map, double mapLeft,
              double mapTop) {
  Layout layout;
  layout.map = map;
  layout.mapLeft = mapLeft;
  layout.mapTop = mapTop;
  const size_t count = view.waypoints.size();
  layout.x.assign(count, 0);
  layout.y.assign(count, 0);
  layout.left = mapLeft + (map.width - (map.maxX - map.minX) * map.scale) / 2;
  layout.top = mapTop + (map.height - (map.maxY - map.minY) * map.scale) / 2;
  layout.xTicks = axisTicks(map, frameLeftUnits(map), 1, map.width);
  layout.yTicks = axisTicks(map, frameTopUnits(map), -1, map.height);

  layout.stripTop = mapTop + map.height;
  const size_t columns = std::max<size_t>(1, size_t((map.width - kStripStep) / kStripStep));
  for (size_t i = 0; i < count; ++i) {
    const WaypointView& w = view.waypoints[i];
    if (w.placement == Placement::kPlaced) {
      layout.x[i] = layout.left + (double(w.origin[0]) - map.minX) * map.scale;
      layout.y[i] = layout.top + (map.maxY - double(w.origin[1])) * map.scale;
    } else if (drawn[i]) {
      size_t k = layout.unplaced++;
      layout.x[i] = mapLeft + kStripStep + double(k % columns) * kStripStep;
      layout.y[i] = layout.stripTop + 2 * kStripStep + double(k / columns) * kStripStep;
    }
  }
  layout.bottom = layout.stripTop + (layout.xTicks.empty() ? 0 : kTickLabelBelow + 6);
  if (layout.unplaced > 0)
    layout.bottom = layout.stripTop + 2 * kStripStep + double((layout.unplaced - 1) / columns + 1) * kStripStep;
  return layout;
}

// The width left of the frame for the y axis's labels.
double yLabelsWidth(const MapScale& map) {
  double widest = 0;
  for (const Tick& tick : axisTicks(map, frameTopUnits(map), -1, map.height))
    widest = std::max(widest, textWidth(tick.text, kTickStyle));
  return widest;
}


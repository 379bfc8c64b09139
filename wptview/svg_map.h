// The map of wptview's picture as SVG: its frame with the axes' ticks, the
// heading of the row of waypoints not drawn to scale, and each waypoint with
// its rings, label and tooltip.
#pragma once

#include <cstddef>

#include "label_placement.h"
#include "merge_view.h"
#include "svg_layout.h"
#include "svg_out.h"

// The frame of the map: its background, a faint line across it at each
// tick, and the ticks with their map units along the bottom and the left.
void drawFrame(SvgOut& out, const Layout& layout);

// The heading of the row below the map, where it has waypoints.
void drawUnplacedHeading(SvgOut& out, const Layout& layout);

// The waypoint i, labelled in `label` where it has one.
void drawWaypoint(SvgOut& out, const MergeView& view, const Layout& layout, size_t i, const Box* label);

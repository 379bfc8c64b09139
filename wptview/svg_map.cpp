/*
 * Writes the map's frame with its grid and axes, the heading of the waypoints not drawn to scale,
 * and each waypoint's symbol, all at positions that the Layout already holds. SVG paints later
 * elements over earlier ones and the frame's background is filled, so drawFrame has to come before
 * whatever should show on the map. drawWaypoint writes one waypoint per call, as a group with its
 * tooltip, rings, circle and label.
 */
#include "svg_map.h"

#include "link_warnings.h"
#include "svg_style.h"
#include "svg_tooltip.h"

// The frame of the map: its background, a faint line across it at each
// tick, and the ticks with their map units along the bottom and the left.
void drawFrame(SvgOut& out, const Layout& layout) {
  const double left = layout.mapLeft, top = layout.mapTop, right = left + layout.map.width,
               bottom = top + layout.map.height;
  out << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << layout.map.width << "\" height=\""
      << layout.map.height << "\" fill=\"#f4f4f0\" stroke=\"#c0c0c0\"/>\n";
  // Without ticks the plain frame is enough, and no empty grid or axes groups are written.
  if (layout.xTicks.empty() && layout.yTicks.empty()) return;
  out << "<g id=\"grid\" stroke=\"#e0e0d8\" stroke-width=\"1\">\n<path d=\"";
  // Each tick is a separate move and line within one path, so the whole grid is a single element.
  for (const Tick& tick : layout.xTicks) out << "M" << (left + tick.at) << " " << top << "V" << bottom;
  for (const Tick& tick : layout.yTicks) out << "M" << left << " " << (top + tick.at) << "H" << right;
  out << "\"/>\n</g>\n<g id=\"axes\" font-size=\"" << kTickStyle.size << "\" fill=\"#505050\">\n<path d=\"";
  // Lower-case v and h are relative: the ticks run outwards from the frame, down from its bottom
  // edge and, with the negative length, left from its left edge.
  for (const Tick& tick : layout.xTicks) out << "M" << (left + tick.at) << " " << bottom << "v" << kTickLength;
  for (const Tick& tick : layout.yTicks) out << "M" << left << " " << (top + tick.at) << "h" << -kTickLength;
  out << "\" stroke=\"#808080\"/>\n";
  for (const Tick& tick : layout.xTicks)
    out << "<text class=\"x-tick\" x=\"" << (left + tick.at) << "\" y=\"" << (bottom + kTickLabelBelow)
        << "\" text-anchor=\"middle\">" << tick.text << "</text>\n";
  // These labels end 3 pixels short of the tick and grow to the left, into the room that
  // yLabelsWidth measures; the 3.5 lowers the baseline so that the digits are centred on the tick.
  for (const Tick& tick : layout.yTicks)
    out << "<text class=\"y-tick\" x=\"" << (left - kTickLength - 3) << "\" y=\"" << (top + tick.at + 3.5)
        << "\" text-anchor=\"end\">" << tick.text << "</text>\n";
  out << "</g>\n";
}

void drawUnplacedHeading(SvgOut& out, const Layout& layout) {
  // One step below the strip's top, and so one step above the first row, which layOut puts at two
  // steps.
  if (layout.unplaced > 0)
    out << "<text x=\"" << layout.mapLeft << "\" y=\"" << (layout.stripTop + kStripStep) << "\" font-size=\"12\">"
        << "Not drawn to scale (position not finite or far off the rest):</text>\n";
}

// `label` is the box found for the index, or null when there is none.
void drawWaypoint(SvgOut& out, const MergeView& view, const Layout& layout, size_t i, const Box* label) {
  const WaypointView& w = view.waypoints[i];
  const double x = layout.x[i], y = layout.y[i];
  // The id counts waypoints from 0, but the class counts files from 1, as the legend does.
  out << "<g id=\"wp" << i << "\" class=\"waypoint file" << (w.source + 1) << (isExempt(w) ? " exempt" : "")
      << (w.warnings & kNoPathsWarning ? " no-paths" : "") << (w.warnings & kNotReachedWarning ? " not-reached" : "")
      << "\">";
  // Viewers show a group's title as its tooltip. The text is written as it comes, so tooltip() has
  // to return it escaped.
  out << "<title>" << tooltip(view, i) << "</title>\n";
  // An exempt waypoint gets no warning, but a map maker looking for dead
  // ends and unreachable spots still wants to see them: grey rings.
  const bool exempt = isExempt(w);
  // With no warnings to go by, an exempt waypoint is judged by its links themselves: no path
  // entries of its own, or no waypoint that reaches it.
  const bool noPaths = exempt ? w.pathEntries == 0 : (w.warnings & kNoPathsWarning) != 0;
  const bool notReached = exempt ? w.reachedFrom.empty() : (w.warnings & kNotReachedWarning) != 0;
  if (noPaths)
    out << "<circle class=\"ring-no-paths" << (exempt ? "-exempt" : "") << "\" cx=\"" << x << "\" cy=\"" << y
        << "\" r=\"" << (kRadius + 4) << "\" fill=\"none\" stroke=\"" << (exempt ? kExemptRingColour : kNoPathsColour)
        << "\" stroke-width=\"2.5\"/>";
  // This ring is 4 pixels wider than the other, so a waypoint with both shows them side by side.
  if (notReached)
    out << "<circle class=\"ring-not-reached" << (exempt ? "-exempt" : "") << "\" cx=\"" << x << "\" cy=\"" << y
        << "\" r=\"" << (kRadius + 8) << "\" fill=\"none\" stroke=\""
        << (exempt ? kExemptRingColour : kNotReachedColour) << "\" stroke-width=\"2.5\" stroke-dasharray=\"4 3\"/>";
  // Drawn after the rings, with a white middle and the file's colour as a thick stroke, so the
  // file can still be told.
  if (isExempt(w))
    out << "<circle class=\"hollow\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << kRadius
        << "\" fill=\"#ffffff\" stroke=\"" << kFileColour[w.source] << "\" stroke-width=\"4\"/><circle cx=\"" << x
        << "\" cy=\"" << y << "\" r=\"" << (kRadius + 2) << "\" fill=\"none\" stroke=\"#303030\" stroke-width=\"1\"/>";
  else
    out << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << kRadius << "\" fill=\"" << kFileColour[w.source]
        << "\" stroke=\"#303030\" stroke-width=\"1\"/>";
  // Where no spot was free the label is left out; the tooltip names the index.
  if (label) out << "<text x=\"" << label->left << "\" y=\"" << label->bottom << "\">" << i << "</text>";
  out << "</g>\n";
  // Flushed only once the group is closed, which keeps the buffer small on maps with many
  // waypoints.
  out.flushIfFull();
}


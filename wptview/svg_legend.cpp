/*
 * Turns the merged map's names, files and counts into lines of text, then writes them as SVG with
 * a key of sample symbols and a scale bar. legendLines builds the list that legendWidthFor,
 * legendHeight and drawLegend all take, so the three have to be given the same list for the room
 * to match what is drawn. In that list the first line is the bold title, four leading blanks mean
 * an indented line, and a swatch of 0 or more asks for a file's colour. While drawing, one y
 * position is handed down by pointer from the text to the key, and the scale bar goes where it
 * ends up.
 */
#include "svg_legend.h"

#include <algorithm>
#include <cstdio>

#include "printable_text.h"
#include "svg_style.h"
#include "text_metrics.h"

namespace {

// The least and the greatest width of the legend; a line too wide for the greatest is cut to fit
// when it is drawn.
constexpr double kLegendWidth = 390, kMaxLegendWidth = 560;
constexpr double kLegendGap = 30;  // from the frame to the legend's text
constexpr double kLegendIndent = 14;  // of a line that begins with blanks
constexpr double kLegendLine = 20;
const TextStyle kLegendStyle{13, false}, kLegendTitleStyle{13, true};
constexpr double kScaleBarLength = 80;  // at least, in pixels

constexpr size_t kLegendChars = 44;  // characters of a description that the legend shows

// The first kLegendChars bytes of a text, and "..." when there is more.
std::string shortened(const std::string& text) {
  // A text of 44 bytes stays whole; one of 45 becomes its first 44 and three dots, 47 in all.
  return text.size() <= kLegendChars ? text : text.substr(0, kLegendChars) + "...";
}

// With 12 entries, 8 lines and 5 drawn, "path links" gives "path links: 12 (5 of 8 lines drawn)";
// with all 8 drawn it gives "path links: 12 (8 lines)".
std::string linesText(const char* kind, size_t entries, size_t lines, size_t drawn) {
  std::string text = std::string(kind) + ": " + std::to_string(entries) + " (";
  if (drawn < lines) text += std::to_string(drawn) + " of ";
  text += std::to_string(lines) + " lines" + (drawn < lines ? " drawn)" : ")");
  return text;
}

// The nine rows that drawKey writes plus one for the scale bar. legendHeight reserves room by this
// number, so a row added to the key has to be counted here too.
constexpr int kKeyLines = 10;  // the key of symbols and the scale bar

// The legend's lines of text, from `*y` down, within `textRoom`.
void drawLegendText(SvgOut& out, const std::vector<LegendLine>& lines, double left, double textRoom, double* y) {
  // The loop itself moves `*y`, so the caller gets it back one line below the last text.
  for (size_t k = 0; k < lines.size(); ++k, *y += kLegendLine) {
    const TextStyle& style = k == 0 ? kLegendTitleStyle : kLegendStyle;
    // A renderer drops the blanks in front of a line: they become room.
    const bool indented = lines[k].text.compare(0, 4, "    ") == 0;
    const double x = left + (indented ? kLegendIndent : 0);
    // The text is fitted before it is escaped: an entity such as &amp; then counts as the one
    // character it shows, and is never cut in two. The indent comes off the room as well, so an
    // indented line ends at the same right edge.
    out << "<text x=\"" << x << "\" y=\"" << *y << "\"" << (k == 0 ? " font-weight=\"bold\"" : "") << ">"
        << xmlEscaped(fitLines(lines[k].text, style, textRoom - (indented ? kLegendIndent : 0), 1)[0])
        << "</text>\n";
    // The swatch lies in the gap between the frame and the text, raised 4 pixels from the baseline
    // to stand level with the letters.
    if (lines[k].swatch >= 0)
      out << "<circle cx=\"" << (left - 14) << "\" cy=\"" << (*y - 4) << "\" r=\"" << kRadius << "\" fill=\""
          << kFileColour[lines[k].swatch] << "\" stroke=\"#303030\"/>\n";
  }
}

// The key of the symbols, from `*y` down: a sample of each and its meaning.
void drawKey(SvgOut& out, const Layout& layout, double left, double* at) {
  // A reference to the caller's position, which the lambdas below share: a symbol is built as an
  // argument, before key() runs, so it and its text use the same y, and only then does key() move
  // down.
  double& y = *at;
  const double sx = left, ex = left + 50, tx = left + 62;
  auto key = [&](const std::string& symbol, const std::string& text) {
    // The text is written unescaped, so the meanings passed in must hold no markup characters. A
    // row takes 1.3 lines, 26 pixels, which leaves room for the rings.
    out << symbol << "<text x=\"" << tx << "\" y=\"" << (y + 4) << "\">" << text << "</text>\n";
    y += kLegendLine * 1.3;
  };
  // This helper and the next two format into 256 bytes, and snprintf cuts off what goes beyond,
  // the closing "/>" first; a much longer style needs a larger buffer.
  auto lineAt = [&](double x2, const std::string& style) {
    char text[256];
    std::snprintf(text, sizeof text, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" %s/>", sx, y, x2, y,
                  style.c_str());
    return std::string(text);
  };
  auto arrowheadAt = [&](double tip, const char* colour) {
    char text[256];
    std::snprintf(text, sizeof text, "<path d=\"M%.1f %.1f %.1f %.1f %.1f %.1fZ\" fill=\"%s\"/>", tip - kArrowLength,
                  y - kArrowWidth / 2, tip, y, tip - kArrowLength, y + kArrowWidth / 2, colour);
    return std::string(text);
  };
  // Centred in the 50 pixel sample, so circles joined into one symbol are concentric and the later
  // one paints over the earlier.
  auto circleAt = [&](double r, const std::string& style) {
    char text[256];
    std::snprintf(text, sizeof text, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" %s/>", sx + 25, y, r, style.c_str());
    return std::string(text);
  };
  const std::string pathStyle = std::string("stroke=\"") + kPathColour + "\" stroke-width=\"1.2\"";
  key(lineAt(ex, pathStyle), "path, both ways");
  key(lineAt(ex, pathStyle) + arrowheadAt(ex, kPathColour), "path, one way only");
  key(lineAt(ex, std::string("stroke=\"") + kWayColour + "\" stroke-width=\"1.5\" stroke-dasharray=\"7 4\""),
      "way link (arrowhead: one way only)");
  key(lineAt(ex, std::string("stroke=\"") + kPairColour +
                     "\" stroke-width=\"2\" stroke-dasharray=\"0.1 5\" stroke-linecap=\"round\""),
      "pair entry");
  // The radii and strokes of these samples repeat the ones in drawWaypoint; a change to a ring
  // there has to be made here too.
  key(circleAt(kRadius + 4, std::string("fill=\"none\" stroke=\"") + kNoPathsColour + "\" stroke-width=\"2.5\"") +
          circleAt(kRadius, "fill=\"#ff8080\" stroke=\"#303030\""),
      "ring: has got no paths");
  key(circleAt(kRadius + 8, std::string("fill=\"none\" stroke=\"") + kNotReachedColour +
                                "\" stroke-width=\"2.5\" stroke-dasharray=\"4 3\"") +
          circleAt(kRadius, "fill=\"#ff8080\" stroke=\"#303030\""),
      "dashed ring: no path leads to it");
  // The 4 pixel stroke reaches 2 pixels beyond kRadius, just where the thin dark outline runs.
  key(circleAt(kRadius, "fill=\"#ffffff\" stroke=\"#ff8080\" stroke-width=\"4\"") +
          circleAt(kRadius + 2, "fill=\"none\" stroke=\"#303030\" stroke-width=\"1\""),
      "hollow: exempt, gets no warnings");
  key(circleAt(kRadius + 8, std::string("fill=\"none\" stroke=\"") + kExemptRingColour +
                                "\" stroke-width=\"2.5\" stroke-dasharray=\"4 3\"") +
          circleAt(kRadius, "fill=\"#ffffff\" stroke=\"#ff8080\" stroke-width=\"4\""),
      "grey rings: the same on an exempt one");
  // One of the two rows is written in either case, so the key's height does not depend on the map.
  if (layout.unplaced > 0)
    key("", std::to_string(layout.unplaced) + " not drawn to scale: below the map");
  else
    key("", "every waypoint drawn to scale");
}

// The scale bar: a length in map units, at the map's scale, with its ends
// and middle marked.
void drawScaleBar(SvgOut& out, const MapScale& map, double sx, double y) {
  // At 0.25 pixels per unit, 80 pixels are 320 units; the next step up is 500, so the bar is 125
  // pixels long. A step of 0 means that no sensible length exists, and the bar is left out.
  const double units = niceStep(map, kScaleBarLength);
  if (units > 0) {
    const double length = units * map.scale;
    char bar[512];
    // The bar itself, then the marks across it: 10 pixels high at the left end, 6 in the middle,
    // 10 at the right end.
    std::snprintf(bar, sizeof bar,
                  "<g id=\"scale-bar\" stroke=\"#303030\" stroke-width=\"1.5\"><line x1=\"%.1f\" y1=\"%.1f\" "
                  "x2=\"%.1f\" y2=\"%.1f\"/><line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/><line x1=\"%.1f\" "
                  "y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/><line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/></g>",
                  sx, y, sx + length, y, sx, y - 5, sx, y + 5, sx + length / 2, y - 3, sx + length / 2, y + 3,
                  sx + length, y - 5, sx + length, y + 5);
    out << bar << "<text class=\"scale\" x=\"" << (sx + length + 10) << "\" y=\"" << (y + 4) << "\">"
        << unitsText(units, units) << " map units</text>\n";
  }
}

}  // namespace

// The legend's lines of text; the key of symbols and the scale follow them.
std::vector<LegendLine> legendLines(const MergeView& view, const HeightRange& heights, const Counts& counts) {
  std::vector<LegendLine> lines;
  lines.push_back({"Map: " + printableText(view.mapname), -1});
  for (size_t k = 0; k < view.sources.size(); ++k) {
    const SourceFile& s = view.sources[k];
    // The text counts files from 1, while the swatch is the index from 0 into kFileColour.
    lines.push_back({"file " + std::to_string(k + 1) + ": " + printablePath(s.path), int(k)});
    lines.push_back(
        {"    " + (s.version >= 5 ? "description: " + printableText(shortened(s.description)) : "no description"),
         -1});
    // The range includes both ends: 5 waypoints from 10 on read "10 to 14". An empty file has no
    // last waypoint, so its range is left out.
    lines.push_back({"    " + std::to_string(s.count) + " waypoints" +
                         (s.count > 0 ? ", " + std::to_string(s.first) + " to " + std::to_string(s.first + s.count - 1)
                                      : ""),
                     -1});
  }
  lines.push_back({"waypoints: " + std::to_string(view.waypoints.size()), -1});
  if (heights.limited)
    lines.push_back({"    drawn: " + std::to_string(counts.drawn) + ", " + heightRangeText(heights), -1});
  // The entries are the map's own number, while the lines count distinct links between drawn
  // waypoints, so the two can differ even when nothing was thinned.
  lines.push_back({linesText("path links", view.pathEntries, counts.pathLines, counts.pathsDrawn), -1});
  lines.push_back({linesText("way links", view.wayEntries, counts.wayLines, counts.waysDrawn), -1});
  lines.push_back({"pair entries: " + std::to_string(view.pairs.size()), -1});
  lines.push_back({"warnings: " + std::to_string(view.warningCount), -1});
  if (counts.labelsLeftOut > 0)
    lines.push_back({"labels: " + std::to_string(counts.labelsLeftOut) + " left out for room (see the tooltips)", -1});
  else
    lines.push_back({"labels: every one shown", -1});
  return lines;
}

double legendWidthFor(const std::vector<LegendLine>& lines) {
  double widest = 0;
  for (size_t k = 0; k < lines.size(); ++k)
    widest = std::max(widest, textWidth(lines[k].text, k == 0 ? kLegendTitleStyle : kLegendStyle));
  // The gap and margin added here are the ones drawLegend takes off again, so between the bounds
  // the widest line just fits. The upper bound is applied last and wins.
  return std::min(std::max(kLegendWidth, kLegendGap + widest + kSideMargin), kMaxLegendWidth);
}

double legendHeight(const std::vector<LegendLine>& lines) {
  // For 12 lines this is 20 * (12 + 13 + 1) = 520 pixels. drawLegend starts 20 down, is at 260
  // after the text, at 270 after the half line of space and at 504 after nine key rows, so the
  // scale bar's marks end at 509.
  return kLegendLine * (double(lines.size()) + 1.3 * kKeyLines + 1);
}

// The text has to be drawn before the key and the key before the bar, since each starts where the
// one before left y.
void drawLegend(SvgOut& out, const std::vector<LegendLine>& lines, const Layout& layout, double legendWidth) {
  const double left = layout.mapLeft + layout.map.width + kLegendGap;
  double y = layout.mapTop + kLegendLine;
  out << "<g id=\"legend\" font-size=\"13\">\n";
  drawLegendText(out, lines, left, legendWidth - kLegendGap - kSideMargin, &y);
  y += kLegendLine / 2;
  drawKey(out, layout, left, &y);
  drawScaleBar(out, layout.map, left, y);
  out << "</g>\n";
}

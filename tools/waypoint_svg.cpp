/*
 * Draws a loaded MergeView as one SVG document. writeSvg first works out how much room the legend
 * needs, then layOut fixes the centre of each waypoint and the size of the picture, and the draw
 * functions turn those centres into elements. SVG paints in document order, so pairs, ways, paths,
 * waypoints and legend are written from the bottom layer to the top. All output goes through one
 * SvgOut, which remembers a failed write until finish reports it. Text taken from the waypoint
 * files must be made printable and escaped before it reaches the stream.
 */
#include "waypoint_svg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "link_warnings.h"
#include "printable_text.h"
#include "waypoint_report.h"

namespace {

// The two sides' colours, as meldpanel's Axis and Allies options show them.
const char* const kFileColour[2] = {"#ff8080", "#80ff80"};
const char kPathColour[] = "#505050";
const char kWayColour[] = "#2060d0";
const char kPairColour[] = "#a030b0";
const char kNoPathsColour[] = "#d00000";
const char kNotReachedColour[] = "#ff8c00";
const char kExemptRingColour[] = "#a0a0a0";

constexpr double kMapSize = 1000;  // the longer side of the map, in pixels
// Least width and height of the drawn area before margins, so that a map that is one line or one
// point still gets a usable frame.
constexpr double kMinMapSide = 240;
constexpr double kMargin = 40;
constexpr double kTitleHeight = 50;
constexpr double kLegendWidth = 390;
// Other sizes hang on this: one-way lines stop 1 pixel outside it, and the warning rings lie 4 and
// 8 pixels outside it.
constexpr double kRadius = 6;
constexpr double kStripStep = 36;  // spacing of the waypoints below the map
constexpr double kLegendLine = 20;

// Collects the document in a buffer and writes it out in large pieces.
class SvgOut {
 public:
  // The 64 KiB beyond the flush threshold take what is appended between two flushIfFull calls, so
  // the buffer seldom has to grow.
  explicit SvgOut(FILE* file) : file_(file) { buffer_.reserve(kFlushAt + (1u << 16)); }
  SvgOut& operator<<(const char* text) {
    buffer_ += text;
    return *this;
  }
  SvgOut& operator<<(const std::string& text) {
    buffer_ += text;
    return *this;
  }
  // Needed beside the int and double versions: without it a size_t would convert equally well to
  // either and the call would be ambiguous.
  SvgOut& operator<<(size_t n) {
    buffer_ += std::to_string(n);
    return *this;
  }
  SvgOut& operator<<(int n) {
    buffer_ += std::to_string(n);
    return *this;
  }
  // A coordinate, to a tenth of a pixel.
  SvgOut& operator<<(double value) {
    // Integer arithmetic keeps the decimal sign a point whatever the locale. 12.34 becomes 123
    // tenths and prints as "12.3", 40 prints as "40" without a fraction, and -0.04 rounds to 0 and
    // gets no minus sign.
    long long tenths = std::llround(value * 10);
    if (tenths < 0) {
      buffer_ += '-';
      tenths = -tenths;
    }
    buffer_ += std::to_string(tenths / 10);
    if (tenths % 10) {
      buffer_ += '.';
      buffer_ += char('0' + tenths % 10);
    }
    return *this;
  }
  void flushIfFull() {
    if (buffer_.size() >= kFlushAt) flush();
  }
  // The C library's own buffer is flushed here too: msvcrt's fclose does not
  // always tell when its last write failed.
  bool finish() {
    // Has to be the last call: nothing else writes out a remainder smaller than the threshold. The
    // file stays open for the caller to close.
    flush();
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
  }

 private:
  void flush() {
    // A failure is only noted and the buffer is emptied all the same, so drawing runs on with
    // bounded memory and the callers need no checks of their own.
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  static constexpr size_t kFlushAt = 1u << 20;
  FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

// Positions and sizes in pixels, filled by layOut. x and y run parallel to view.waypoints, so the
// same index serves both.
struct Layout {
  std::vector<double> x, y;  // centre of each waypoint in the picture
  double mapLeft = kMargin, mapTop = kTitleHeight, mapWidth = kMinMapSide, mapHeight = kMinMapSide;
  double stripTop = 0;  // top of the row of waypoints not drawn to scale
  size_t unplaced = 0;
  double width = 0, height = 0;
};

// Works in two passes: the first finds the bounding box of the placed waypoints, the second turns
// each origin into a position. The legend's size comes in as an argument because it widens the
// picture and may also set its height.
Layout layOut(const MergeView& view, double legendWidth, double legendHeight) {
  Layout layout;
  const size_t count = view.waypoints.size();
  layout.x.assign(count, 0);
  layout.y.assign(count, 0);
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool any = false;
  for (const WaypointView& w : view.waypoints) {
    // One far or non-finite position would squeeze all the others into a dot or spoil the bounds,
    // so such waypoints have no say in the scale.
    if (w.placement != Placement::kPlaced) continue;
    double x = w.origin[0], y = w.origin[1];
    // The first placed waypoint seeds the box. Starting from the zeros above would pull the point
    // 0,0 into a map that lies, say, between 500 and 600.
    if (!any) {
      minX = maxX = x;
      minY = maxY = y;
      any = true;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  const double extent = std::max(maxX - minX, maxY - minY);
  // One scale for both axes keeps the map's shape. The extent is 0 with no placed waypoint, a
  // single one or several on one spot, and the scale of 1 then avoids a division by zero.
  const double scale = extent > 0 ? kMapSize / extent : 1;
  // A map of 2000 by 100 units gets scale 0.5 and measures 1000 by 50 pixels. The height is raised
  // to 240, so the frame becomes 1080 by 320, and the map's top edge lies at 50 + (320 - 50) / 2 =
  // 185.
  layout.mapWidth = std::max((maxX - minX) * scale, kMinMapSide) + 2 * kMargin;
  layout.mapHeight = std::max((maxY - minY) * scale, kMinMapSide) + 2 * kMargin;
  // A map narrower than the minimum stands in the middle.
  const double left = layout.mapLeft + (layout.mapWidth - (maxX - minX) * scale) / 2;
  const double top = layout.mapTop + (layout.mapHeight - (maxY - minY) * scale) / 2;

  layout.stripTop = layout.mapTop + layout.mapHeight;
  // A frame 1080 wide holds (1080 - 36) / 36 = 29 columns.
  const size_t columns = std::max<size_t>(1, size_t((layout.mapWidth - kStripStep) / kStripStep));
  for (size_t i = 0; i < count; ++i) {
    const WaypointView& w = view.waypoints[i];
    if (w.placement == Placement::kPlaced) {
      layout.x[i] = left + (double(w.origin[0]) - minX) * scale;
      // SVG's y grows downwards, so the largest origin y is placed at the top.
      layout.y[i] = top + (maxY - double(w.origin[1])) * scale;
    } else {
      // The running count doubles as the slot number in the strip. Slots are therefore filled in
      // index order, and after the loop the count is the total that writeSvg and the legend use.
      size_t k = layout.unplaced++;
      layout.x[i] = layout.mapLeft + kStripStep + double(k % columns) * kStripStep;
      // The first row stands two steps below the map because the caption written by writeSvg takes
      // the first step.
      layout.y[i] = layout.stripTop + 2 * kStripStep + double(k / columns) * kStripStep;
    }
  }
  double bottom = layout.stripTop;
  // Rounds the number of rows up: with 29 columns, 29 waypoints need one row and 30 need two. The
  // test for 0 matters, since 0 - 1 would wrap around in size_t.
  if (layout.unplaced > 0) bottom += 2 * kStripStep + double((layout.unplaced - 1) / columns + 1) * kStripStep;
  layout.width = layout.mapLeft + layout.mapWidth + legendWidth;
  layout.height = std::max(bottom, layout.mapTop + legendHeight) + kMargin / 2;
  return layout;
}

// Both steps are needed: XML 1.0 cannot carry a byte such as 0x01 even when escaped, and printable
// text may still hold markup characters.
std::string textOf(const std::string& bytes) { return xmlEscaped(printableText(bytes)); }

// Counted in the raw bytes, before printableText. The shown text can be longer, as a byte such as
// 0xff takes four characters there, so writeSvg measures the width after that step.
constexpr size_t kLegendChars = 44;  // characters of a description that the legend shows

// The first kLegendChars bytes of a text, and "..." when there is more.
std::string shortened(const std::string& text) {
  return text.size() <= kLegendChars ? text : text.substr(0, kLegendChars) + "...";
}

// Builds plain text and escapes it once at the end. Pieces added here must not be escaped already,
// or the reader would see the entities.
std::string tooltip(const MergeView& view, size_t i) {
  const WaypointView& w = view.waypoints[i];
  const SourceFile& source = view.sources[size_t(w.source)];
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%08x", unsigned(w.flags));
  std::string t = "Waypoint " + std::to_string(i);
  // With a single file both numbers would be the same. With two, an index of 12 in a file whose
  // first waypoint is 10 is that file's own waypoint 2.
  if (view.sources.size() > 1)
    t += " (file " + std::to_string(w.source + 1) + ", its waypoint " + std::to_string(int32_t(i) - source.first) + ")";
  t += "\nx " + floatText(w.origin[0]) + ", y " + floatText(w.origin[1]) + ", z " + floatText(w.origin[2]);
  if (w.placement == Placement::kNotFinite) t += "\nnot drawn to scale: x or y is not finite";
  if (w.placement == Placement::kFarOff) t += "\nnot drawn to scale: far off the rest of the map";
  t += std::string("\nflags ") + flags;
  if (hasWayBit(w)) t += ", way bit";
  if (isExempt(w)) t += ", exempt from the warnings";
  t += "\npaths to (" + std::to_string(w.pathEntries) + "): " + indexList(w.paths);
  // The count can exceed the number of strays that the list holds; the dots then tell that the
  // list is not complete.
  if (w.strayEntries > 0)
    t += "\n  " + std::to_string(w.strayEntries) + " naming no waypoint: " + indexList(w.strays) +
         (w.strayEntries > w.strays.size() ? " ..." : "");
  if (hasWayBit(w)) t += "\nways to (" + std::to_string(w.wayEntries) + "): " + indexList(w.ways);
  t += "\nreached from: " + indexList(w.reachedFrom);
  for (unsigned warning : {kNoPathsWarning, kNotReachedWarning}) {
    if (!(w.warnings & warning)) continue;
    std::string text = linkWarningText(int32_t(i), warning);
    t += "\n" + text.substr(0, text.size() - 1);
  }
  return xmlEscaped(t);
}

// One line per distinct link of the lists in `targets`: once for a link that
// runs both ways, with an arrowhead towards the target for one that does not.
// Returns the number of lines.
size_t drawLinks(SvgOut& out, const MergeView& view, const Layout& layout, bool ways) {
  const size_t count = view.waypoints.size();
  const char* prefix = ways ? "w" : "p";
  const char* marker = ways ? " marker-end=\"url(#way-arrow)\"" : " marker-end=\"url(#path-arrow)\"";
  // One bit for each ordered pair, so 1000 waypoints take 125,000 bytes. The targets must lie in 0
  // to count - 1, as they index this table unchecked; entries naming no waypoint belong in the
  // separate strays list.
  std::vector<bool> linked(count * count, false);  // linked[from * count + to]
  auto listOf = [&](size_t i) -> const std::vector<int16_t>& {
    return ways ? view.waypoints[i].ways : view.waypoints[i].paths;
  };
  // The table must be complete before anything is drawn, because the test for a link back looks at
  // the lists of later waypoints too.
  for (size_t i = 0; i < count; ++i)
    for (int16_t t : listOf(i)) linked[i * count + size_t(t)] = true;
  size_t lines = 0;
  for (size_t i = 0; i < count; ++i) {
    // Repeated targets are not filtered here. Each list must name a target once, or the picture
    // would get two lines with the same id.
    for (int16_t target : listOf(i)) {
      const size_t t = size_t(target);
      if (t == i) continue;  // a link to itself has no length to draw
      const bool both = linked[t * count + i];
      // With links 0 to 1 and 1 to 0, waypoint 0 draws the line p0-1 and waypoint 1 skips its own.
      // A link from 2 to 0 alone is still drawn, as p2-0.
      if (both && t < i) continue;  // drawn from the lower end
      double x2 = layout.x[t], y2 = layout.y[t];
      if (!both) {
        // The arrowhead ends at the target's edge.
        double dx = x2 - layout.x[i], dy = y2 - layout.y[i];
        double length = std::sqrt(dx * dx + dy * dy);
        // Closer than two radii the circles touch or overlap and the line keeps its full length,
        // which also avoids dividing by a length of 0. Otherwise a line from x 0 to x 100 ends at
        // 93, where the marker puts its tip.
        if (length > 2 * kRadius) {
          x2 -= dx / length * (kRadius + 1);
          y2 -= dy / length * (kRadius + 1);
        }
      }
      out << "<line id=\"" << prefix << i << "-" << t << "\" x1=\"" << layout.x[i] << "\" y1=\"" << layout.y[i]
          << "\" x2=\"" << x2 << "\" y2=\"" << y2 << "\"" << (both ? "" : marker) << "/>\n";
      ++lines;
      out.flushIfFull();
    }
  }
  return lines;
}

// Takes a pair as unordered by sorting its ends, so 0,2 and 2,0 give the one line r0-2.
void drawPairs(SvgOut& out, const MergeView& view, const Layout& layout) {
  const int32_t count = int32_t(view.waypoints.size());
  std::set<std::pair<int32_t, int32_t>> drawn;
  for (const PairEntry& pair : view.pairs) {
    int32_t a = std::min(pair.first, pair.second), b = std::max(pair.first, pair.second);
    // As a is the smaller end, these two bounds check both ends. The insertion comes last, so only
    // pairs that can be drawn enter the set, and the range check protects the layout lookups
    // below.
    if (a < 0 || b >= count || a == b || !drawn.insert({a, b}).second) continue;
    out << "<line id=\"r" << int(a) << "-" << int(b) << "\" x1=\"" << layout.x[size_t(a)] << "\" y1=\""
        << layout.y[size_t(a)] << "\" x2=\"" << layout.x[size_t(b)] << "\" y2=\"" << layout.y[size_t(b)] << "\"/>\n";
  }
}

// Puts everything about one waypoint in one group, with the title inside it, so that a viewer
// shows the tooltip over the rings and the number as well as over the dot.
void drawWaypoint(SvgOut& out, const MergeView& view, const Layout& layout, size_t i) {
  const WaypointView& w = view.waypoints[i];
  const double x = layout.x[i], y = layout.y[i];
  out << "<g id=\"wp" << i << "\" class=\"waypoint file" << (w.source + 1) << (isExempt(w) ? " exempt" : "")
      << (w.warnings & kNoPathsWarning ? " no-paths" : "") << (w.warnings & kNotReachedWarning ? " not-reached" : "")
      << "\">";
  out << "<title>" << tooltip(view, i) << "</title>\n";
  // An exempt waypoint gets no warning, but a map maker looking for dead
  // ends and unreachable spots still wants to see them: grey rings.
  const bool exempt = isExempt(w);
  // The group's class follows the warnings alone. The grey ring of an exempt waypoint is therefore
  // found by the "-exempt" ending of the ring's own class, not by the group's.
  const bool noPaths = exempt ? w.pathEntries == 0 : (w.warnings & kNoPathsWarning) != 0;
  const bool notReached = exempt ? w.reachedFrom.empty() : (w.warnings & kNotReachedWarning) != 0;
  if (noPaths)
    out << "<circle class=\"ring-no-paths" << (exempt ? "-exempt" : "") << "\" cx=\"" << x << "\" cy=\"" << y
        << "\" r=\"" << (kRadius + 4) << "\" fill=\"none\" stroke=\"" << (exempt ? kExemptRingColour : kNoPathsColour)
        << "\" stroke-width=\"2.5\"/>";
  // At radii 10 and 14 with strokes of 2.5, the two rings leave a gap between them, so a waypoint
  // with both shows both.
  if (notReached)
    out << "<circle class=\"ring-not-reached" << (exempt ? "-exempt" : "") << "\" cx=\"" << x << "\" cy=\"" << y
        << "\" r=\"" << (kRadius + 8) << "\" fill=\"none\" stroke=\""
        << (exempt ? kExemptRingColour : kNotReachedColour) << "\" stroke-width=\"2.5\" stroke-dasharray=\"4 3\"/>";
  // A stroke 4 wide on radius 6 covers 4 to 8 pixels from the centre, leaving a white middle, and
  // the thin dark outline at 8 closes it. The file's colour thus stays visible. kFileColour has
  // two entries, so the source must be 0 or 1.
  if (isExempt(w))
    out << "<circle class=\"hollow\" cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << kRadius
        << "\" fill=\"#ffffff\" stroke=\"" << kFileColour[w.source] << "\" stroke-width=\"4\"/><circle cx=\"" << x
        << "\" cy=\"" << y << "\" r=\"" << (kRadius + 2) << "\" fill=\"none\" stroke=\"#303030\" stroke-width=\"1\"/>";
  else
    out << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << kRadius << "\" fill=\"" << kFileColour[w.source]
        << "\" stroke=\"#303030\" stroke-width=\"1\"/>";
  out << "<text x=\"" << (x + kRadius + 2) << "\" y=\"" << (y - kRadius - 1) << "\">" << i << "</text></g>\n";
  out.flushIfFull();
}

// The text is written into the document as it stands, so whoever fills a line must escape it.
struct LegendLine {
  std::string text;
  int swatch;  // the file whose colour stands in front of the line, or -1
};

// The legend's lines of text; the key of symbols follows them.
std::vector<LegendLine> legendLines(const MergeView& view, size_t pathLines, size_t wayLines) {
  // Makes one line for the map, three for each file and five totals. writeSvg reserves height for
  // 6 + 3 * files lines, so a line added here must be counted there.
  std::vector<LegendLine> lines;
  lines.push_back({"Map: " + textOf(view.mapname), -1});
  for (size_t k = 0; k < view.sources.size(); ++k) {
    const SourceFile& s = view.sources[k];
    lines.push_back({"file " + std::to_string(k + 1) + ": " + xmlEscaped(printablePath(s.path)), int(k)});
    lines.push_back({"    " + (s.version >= 5 ? "description: " + textOf(shortened(s.description)) : "no description"), -1});
    // The range is left out for an empty file, whose last index would come before its first. A
    // file with first 10 and count 5 shows 10 to 14.
    lines.push_back({"    " + std::to_string(s.count) + " waypoints" +
                         (s.count > 0 ? ", " + std::to_string(s.first) + " to " + std::to_string(s.first + s.count - 1)
                                      : ""),
                     -1});
  }
  lines.push_back({"waypoints: " + std::to_string(view.waypoints.size()), -1});
  // Entries and lines may differ: a link that runs both ways is two entries but one line, and a
  // link to itself draws none.
  lines.push_back({"path links: " + std::to_string(view.pathEntries) + " (" + std::to_string(pathLines) + " lines)", -1});
  lines.push_back({"way links: " + std::to_string(view.wayEntries) + " (" + std::to_string(wayLines) + " lines)", -1});
  lines.push_back({"pair entries: " + std::to_string(view.pairs.size()), -1});
  lines.push_back({"warnings: " + std::to_string(view.warningCount), -1});
  return lines;
}

// Must equal the number of rows that drawLegend writes through key, as writeSvg derives the
// legend's height from it.
constexpr int kKeyLines = 9;

void drawLegend(SvgOut& out, const std::vector<LegendLine>& lines, const Layout& layout, size_t unplaced) {
  const double left = layout.mapLeft + layout.mapWidth + 30;
  double y = layout.mapTop + kLegendLine;
  out << "<g id=\"legend\" font-size=\"13\">\n";
  for (size_t k = 0; k < lines.size(); ++k, y += kLegendLine) {
    out << "<text x=\"" << left << "\" y=\"" << y << "\"" << (k == 0 ? " font-weight=\"bold\"" : "") << ">"
        << lines[k].text << "</text>\n";
    if (lines[k].swatch >= 0)
      out << "<circle cx=\"" << (left - 14) << "\" cy=\"" << (y - 4) << "\" r=\"" << kRadius << "\" fill=\""
          << kFileColour[lines[k].swatch] << "\" stroke=\"#303030\"/>\n";
  }
  y += kLegendLine / 2;
  const double sx = left, ex = left + 50, tx = left + 62;
  // Draws a row at the current y and then moves y down by 26 pixels. The symbol is an argument, so
  // lineAt and circleAt have already built it with the y of this row.
  auto key = [&](const std::string& symbol, const char* text) {
    out << symbol << "<text x=\"" << tx << "\" y=\"" << (y + 4) << "\">" << text << "</text>\n";
    y += kLegendLine * 1.3;
  };
  auto lineAt = [&](double x2, const std::string& style) {
    // A style has to leave room for the coordinates: snprintf cuts at 255 characters, and a cut
    // element would break the document's XML.
    char text[256];
    std::snprintf(text, sizeof text, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" %s/>", sx, y, x2, y,
                  style.c_str());
    return std::string(text);
  };
  auto circleAt = [&](double r, const std::string& style) {
    char text[256];
    std::snprintf(text, sizeof text, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" %s/>", sx + 25, y, r, style.c_str());
    return std::string(text);
  };
  const std::string pathStyle = std::string("stroke=\"") + kPathColour + "\" stroke-width=\"1.2\"";
  key(lineAt(ex, pathStyle), "path, both ways");
  key(lineAt(ex, pathStyle + " marker-end=\"url(#path-arrow)\""), "path, one way only");
  key(lineAt(ex, std::string("stroke=\"") + kWayColour + "\" stroke-width=\"1.5\" stroke-dasharray=\"7 4\""),
      "way link (arrowhead: one way only)");
  key(lineAt(ex, std::string("stroke=\"") + kPairColour +
                     "\" stroke-width=\"2\" stroke-dasharray=\"0.1 5\" stroke-linecap=\"round\""),
      "pair entry");
  key(circleAt(kRadius + 4, std::string("fill=\"none\" stroke=\"") + kNoPathsColour + "\" stroke-width=\"2.5\"") +
          circleAt(kRadius, "fill=\"#ff8080\" stroke=\"#303030\""),
      "ring: has got no paths");
  key(circleAt(kRadius + 8, std::string("fill=\"none\" stroke=\"") + kNotReachedColour +
                                "\" stroke-width=\"2.5\" stroke-dasharray=\"4 3\"") +
          circleAt(kRadius, "fill=\"#ff8080\" stroke=\"#303030\""),
      "dashed ring: no path leads to it");
  key(circleAt(kRadius, "fill=\"#ffffff\" stroke=\"#ff8080\" stroke-width=\"4\"") +
          circleAt(kRadius + 2, "fill=\"none\" stroke=\"#303030\" stroke-width=\"1\""),
      "hollow: exempt, gets no warnings");
  key(circleAt(kRadius + 8, std::string("fill=\"none\" stroke=\"") + kExemptRingColour +
                                "\" stroke-width=\"2.5\" stroke-dasharray=\"4 3\"") +
          circleAt(kRadius, "fill=\"#ffffff\" stroke=\"#ff8080\" stroke-width=\"4\""),
      "grey rings: the same on an exempt one");
  // One of the two texts is written in either case, which keeps the number of rows fixed.
  if (unplaced > 0)
    key("", (std::to_string(unplaced) + " not drawn to scale: below the map").c_str());
  else
    key("", "every waypoint drawn to scale");
  out << "</g>\n";
}

}  // namespace

// Goes through the input once, so the ampersands it adds are not escaped again, but an entity
// already in the input is. The apostrophe stays as it is, so the result suits element text and
// double-quoted attributes only. Control and non-ASCII bytes pass through unchanged.
std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool writeSvg(FILE* file, const MergeView& view) {
  SvgOut out(file);
  const size_t count = view.waypoints.size();
  // The number of lines is known only once they are drawn; the legend, which
  // names it, is drawn last, on top.
  const double legendHeight = kLegendLine * (double(6 + 3 * view.sources.size()) + 1.3 * kKeyLines + 1);
  // Wide enough for the longest text of the legend, at about 7.5 pixels a
  // character of its font.
  size_t longest = printableText(view.mapname).size() + 5;
  // The added 8 and 17 are the lengths of "file 1: " and of the indented "description: ". The
  // lengths are taken before XML escaping, because an entity shows as a single character.
  for (const SourceFile& source : view.sources) {
    longest = std::max(longest, printablePath(source.path).size() + 8);
    longest = std::max(longest, printableText(shortened(source.description)).size() + 17);
  }
  // The fixed width is just enough for 44 characters, as 60 + 7.5 * 44 = 390. A line of 60
  // characters widens the legend to 510.
  const double legendWidth = std::max(kLegendWidth, 60 + 7.5 * double(longest));
  // For one file the height passed is 20 * (6 + 3 + 11.7 + 1) = 434 pixels, and the picture grows
  // to it when the map and strip are shorter.
  Layout layout = layOut(view, legendWidth, legendHeight);

  std::string title = textOf(view.mapname);
  std::string files;
  for (const SourceFile& s : view.sources) files += (files.empty() ? "" : " + ") + xmlEscaped(printablePath(s.path));
  // refX 10 puts the tip of an arrowhead on the end of its line, which is why drawLinks shortens
  // one-way lines. userSpaceOnUse keeps both arrowheads 10 pixels long although the strokes differ
  // in width. The marker ids are repeated in drawLinks and drawLegend and must agree.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << layout.width << "\" height=\"" << layout.height
      << "\" viewBox=\"0 0 " << layout.width << " " << layout.height
      << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"10\">\n"
      << "<title>" << title << ": " << files << "</title>\n"
      << "<defs>\n"
      << "<marker id=\"path-arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"10\" "
         "markerHeight=\"10\" markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0 0L10 5L0 10z\" fill=\""
      << kPathColour << "\"/></marker>\n"
      << "<marker id=\"way-arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"10\" "
         "markerHeight=\"10\" markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0 0L10 5L0 10z\" fill=\""
      << kWayColour << "\"/></marker>\n"
      << "</defs>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
      << "<rect x=\"" << layout.mapLeft << "\" y=\"" << layout.mapTop << "\" width=\"" << layout.mapWidth
      << "\" height=\"" << layout.mapHeight << "\" fill=\"#f4f4f0\" stroke=\"#c0c0c0\"/>\n"
      << "<text x=\"" << layout.mapLeft << "\" y=\"32\" font-size=\"18\" font-weight=\"bold\">" << title << "</text>\n"
      << "<text x=\"" << (layout.mapLeft + layout.mapWidth) << "\" y=\"32\" font-size=\"12\" text-anchor=\"end\">"
      << files << "</text>\n";
  if (layout.unplaced > 0)
    out << "<text x=\"" << layout.mapLeft << "\" y=\"" << (layout.stripTop + kStripStep) << "\" font-size=\"12\">"
        << "Not drawn to scale (position not finite or far off the rest):</text>\n";

  // The stroke stands on the group and the lines inherit it. Dashes of 0.1 with round caps come
  // out as dots. drawLegend repeats these styles for its samples, so a change here needs one
  // there.
  out << "<g id=\"pairs\" stroke=\"" << kPairColour
      << "\" stroke-width=\"2\" stroke-dasharray=\"0.1 5\" stroke-linecap=\"round\">\n";
  drawPairs(out, view, layout);
  out << "</g>\n<g id=\"ways\" stroke=\"" << kWayColour << "\" stroke-width=\"1.5\" stroke-dasharray=\"7 4\">\n";
  size_t wayLines = drawLinks(out, view, layout, true);
  out << "</g>\n<g id=\"paths\" stroke=\"" << kPathColour << "\" stroke-width=\"1.2\">\n";
  size_t pathLines = drawLinks(out, view, layout, false);
  out << "</g>\n<g id=\"waypoints\">\n";
  for (size_t i = 0; i < count; ++i) drawWaypoint(out, view, layout, i);
  out << "</g>\n";
  drawLegend(out, legendLines(view, pathLines, wayLines), layout, layout.unplaced);
  out << "</svg>\n";
  return out.finish();
}

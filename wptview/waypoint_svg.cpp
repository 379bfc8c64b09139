#include "waypoint_svg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "label_placement.h"
#include "link_runs.h"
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
const char kNoteColour[] = "#b00000";

constexpr double kMapSize = 1000;  // the longer side of the map, in pixels
constexpr double kMinMapSide = 240;
constexpr double kMargin = 40;
constexpr double kTitleHeight = 50;
constexpr double kLegendWidth = 390;
constexpr double kRadius = 6;
constexpr double kStripStep = 36;  // spacing of the waypoints below the map
constexpr double kLegendLine = 20;
constexpr double kTitleLine = 18;  // a note or the height range under the title
constexpr double kArrowLength = 10, kArrowWidth = 10;
// A label's index in the 10-pixel font: the digits' width and height.
constexpr double kDigitWidth = 6.4, kLabelHeight = 8;

// Collects the document in a buffer and writes it out in large pieces.
class SvgOut {
 public:
  explicit SvgOut(FILE* file) : file_(file) { buffer_.reserve(kFlushAt + (1u << 16)); }
  SvgOut& operator<<(const char* text) {
    buffer_ += text;
    return *this;
  }
  SvgOut& operator<<(const std::string& text) {
    buffer_ += text;
    return *this;
  }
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
  // A coordinate to a whole pixel, for the links, of which a map can have
  // half a million: a tenth of a pixel more would not show.
  SvgOut& pixel(double value) {
    buffer_ += std::to_string(std::llround(value));
    return *this;
  }
  void flushIfFull() {
    if (buffer_.size() >= kFlushAt) flush();
  }
  // The C library's own buffer is flushed here too: msvcrt's fclose does not
  // always tell when its last write failed.
  bool finish() {
    flush();
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
  }

 private:
  void flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    buffer_.clear();
  }
  static constexpr size_t kFlushAt = 1u << 20;
  FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

struct Layout {
  std::vector<double> x, y;  // centre of each waypoint in the picture
  double mapLeft = kMargin, mapTop = kTitleHeight, mapWidth = kMinMapSide, mapHeight = kMinMapSide;
  double stripTop = 0;  // top of the row of waypoints not drawn to scale
  size_t unplaced = 0;  // drawn waypoints in that row
  double bottom = 0;    // of the map and that row
};

// The map's scale comes from every waypoint that can be drawn to scale, the
// drawn ones or not, so that the pictures of two height ranges match.
Layout layOut(const MergeView& view, const std::vector<bool>& drawn, double titleLines) {
  Layout layout;
  if (titleLines > 0) layout.mapTop += titleLines * kTitleLine + 8;
  const size_t count = view.waypoints.size();
  layout.x.assign(count, 0);
  layout.y.assign(count, 0);
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool any = false;
  for (const WaypointView& w : view.waypoints) {
    if (w.placement != Placement::kPlaced) continue;
    double x = w.origin[0], y = w.origin[1];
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
  const double scale = extent > 0 ? kMapSize / extent : 1;
  layout.mapWidth = std::max((maxX - minX) * scale, kMinMapSide) + 2 * kMargin;
  layout.mapHeight = std::max((maxY - minY) * scale, kMinMapSide) + 2 * kMargin;
  // A map narrower than the minimum stands in the middle.
  const double left = layout.mapLeft + (layout.mapWidth - (maxX - minX) * scale) / 2;
  const double top = layout.mapTop + (layout.mapHeight - (maxY - minY) * scale) / 2;

  layout.stripTop = layout.mapTop + layout.mapHeight;
  const size_t columns = std::max<size_t>(1, size_t((layout.mapWidth - kStripStep) / kStripStep));
  for (size_t i = 0; i < count; ++i) {
    const WaypointView& w = view.waypoints[i];
    if (w.placement == Placement::kPlaced) {
      layout.x[i] = left + (double(w.origin[0]) - minX) * scale;
      layout.y[i] = top + (maxY - double(w.origin[1])) * scale;
    } else if (drawn[i]) {
      size_t k = layout.unplaced++;
      layout.x[i] = layout.mapLeft + kStripStep + double(k % columns) * kStripStep;
      layout.y[i] = layout.stripTop + 2 * kStripStep + double(k / columns) * kStripStep;
    }
  }
  layout.bottom = layout.stripTop;
  if (layout.unplaced > 0) layout.bottom += 2 * kStripStep + double((layout.unplaced - 1) / columns + 1) * kStripStep;
  return layout;
}

std::string textOf(const std::string& bytes) { return xmlEscaped(printableText(bytes)); }

constexpr size_t kLegendChars = 44;  // characters of a description that the legend shows

// The first kLegendChars bytes of a text, and "..." when there is more.
std::string shortened(const std::string& text) {
  return text.size() <= kLegendChars ? text : text.substr(0, kLegendChars) + "...";
}

std::string tooltip(const MergeView& view, size_t i) {
  const WaypointView& w = view.waypoints[i];
  const SourceFile& source = view.sources[size_t(w.source)];
  char flags[16];
  std::snprintf(flags, sizeof flags, "0x%08x", unsigned(w.flags));
  std::string t = "Waypoint " + std::to_string(i);
  if (view.sources.size() > 1)
    t += " (file " + std::to_string(w.source + 1) + ", its waypoint " + std::to_string(int32_t(i) - source.first) + ")";
  t += "\nx " + floatText(w.origin[0]) + ", y " + floatText(w.origin[1]) + ", z " + floatText(w.origin[2]);
  if (w.placement == Placement::kNotFinite) t += "\nnot drawn to scale: x or y is not finite";
  if (w.placement == Placement::kFarOff) t += "\nnot drawn to scale: far off the rest of the map";
  t += std::string("\nflags ") + flags;
  if (hasWayBit(w)) t += ", way bit";
  if (isExempt(w)) t += ", exempt from the warnings";
  t += "\npaths to (" + std::to_string(w.pathEntries) + "): " + indexRanges(w.paths);
  if (w.strayEntries > 0)
    t += "\n  " + std::to_string(w.strayEntries) + " naming no waypoint: " + indexList(w.strays) +
         (w.strayEntries > w.strays.size() ? " ..." : "");
  if (hasWayBit(w)) t += "\nways to (" + std::to_string(w.wayEntries) + "): " + indexRanges(w.ways);
  t += "\nreached from: " + indexRanges(w.reachedFrom);
  for (unsigned warning : {kNoPathsWarning, kNotReachedWarning}) {
    if (!(w.warnings & warning)) continue;
    std::string text = linkWarningText(int32_t(i), warning);
    t += "\n" + text.substr(0, text.size() - 1);
  }
  return xmlEscaped(t);
}

// The links of one kind that one file's group draws: each distinct link
// between two drawn waypoints once, a link that runs both ways once for
// both, from its lower end; a link belongs to the file of the waypoint it
// is drawn from.
struct FileLinks {
  std::vector<Link> bothWays, oneWay;
};

std::vector<FileLinks> collectLinks(const MergeView& view, const std::vector<bool>& drawn, bool ways) {
  const size_t count = view.waypoints.size();
  std::vector<bool> linked(count * count, false);  // linked[from * count + to]
  auto listOf = [&](size_t i) -> const std::vector<int16_t>& {
    return ways ? view.waypoints[i].ways : view.waypoints[i].paths;
  };
  for (size_t i = 0; i < count; ++i)
    for (int16_t t : listOf(i)) linked[i * count + size_t(t)] = true;
  std::vector<FileLinks> files(view.sources.size());
  for (size_t i = 0; i < count; ++i) {
    if (!drawn[i]) continue;
    FileLinks& file = files[size_t(view.waypoints[i].source)];
    for (int16_t target : listOf(i)) {
      const size_t t = size_t(target);
      if (t == i || !drawn[t]) continue;  // a link to itself has no length to draw
      const bool both = linked[t * count + i];
      if (both && t < i) continue;  // drawn from the lower end
      (both ? file.bothWays : file.oneWay).push_back({int32_t(i), int32_t(t)});
    }
  }
  return files;
}

// The distinct pair entries between two drawn waypoints, each in the group
// of the file whose table holds it.
std::vector<std::vector<Link>> collectPairs(const MergeView& view, const std::vector<bool>& drawn) {
  const int32_t count = int32_t(view.waypoints.size());
  std::set<std::pair<int32_t, int32_t>> seen;
  std::vector<std::vector<Link>> files(view.sources.size());
  for (size_t k = 0; k < view.pairs.size(); ++k) {
    const PairEntry& pair = view.pairs[k];
    int32_t a = std::min(pair.first, pair.second), b = std::max(pair.first, pair.second);
    if (a < 0 || b >= count || a == b || !drawn[size_t(a)] || !drawn[size_t(b)] || !seen.insert({a, b}).second)
      continue;
    files[size_t(pairSource(view, k))].push_back({a, b});
  }
  return files;
}

// A group of <path> elements, each of up to kLinksPerPath links joined into
// runs, each run a polyline through the waypoints' centres; nothing when
// there are no links. Far fewer elements than links keep a renderer's memory
// small, and the cap keeps each one quick to fill: a renderer fills one
// element's outline as a whole, and half a million crossing lines in one
// element take it many minutes.
constexpr size_t kLinksPerPath = 100;

void drawRuns(SvgOut& out, const Layout& layout, const std::vector<Link>& links, bool directed, const std::string& id,
              const std::string& attributes) {
  if (links.empty()) return;
  out << "<g id=\"" << id << "\" " << attributes << ">\n<path d=\"";
  size_t inPath = 0;
  auto point = [&](int32_t p) {
    out.pixel(layout.x[size_t(p)]) << " ";
    out.pixel(layout.y[size_t(p)]);
  };
  for (const std::vector<int32_t>& run : joinLinks(layout.x.size(), links, directed)) {
    for (size_t k = 1; k < run.size(); ++k) {
      if (inPath == kLinksPerPath) {
        out << "\"/>\n<path d=\"";
        inPath = 0;
      }
      // A run starts, or goes on in the next element from where it stopped.
      if (k == 1 || inPath == 0) {
        out << "M";
        point(run[k - 1]);
      }
      out << " ";
      point(run[k]);
      ++inPath;
    }
    out.flushIfFull();
  }
  out << "\"/>\n</g>\n";
}

// One filled triangle per link that runs one way only, its tip at the
// target's edge (at its centre where the two are too close), in a group of
// <path> elements of up to kLinksPerPath triangles.
void drawArrowheads(SvgOut& out, const Layout& layout, const std::vector<Link>& links, const std::string& id,
                    const char* colour) {
  if (links.empty()) return;
  out << "<g id=\"" << id << "\" class=\"arrowheads\" fill=\"" << colour << "\">\n<path d=\"";
  size_t inPath = 0;
  for (const Link& link : links) {
    const size_t from = size_t(link.from), to = size_t(link.to);
    double tipX = layout.x[to], tipY = layout.y[to];
    const double dx = tipX - layout.x[from], dy = tipY - layout.y[from];
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) continue;
    if (inPath == kLinksPerPath) {
      out << "\"/>\n<path d=\"";
      inPath = 0;
    }
    const double ux = dx / length, uy = dy / length;
    if (length > 2 * kRadius) {
      tipX -= ux * (kRadius + 1);
      tipY -= uy * (kRadius + 1);
    }
    const double baseX = tipX - ux * kArrowLength, baseY = tipY - uy * kArrowLength;
    const double sideX = -uy * kArrowWidth / 2, sideY = ux * kArrowWidth / 2;
    out << "M" << (baseX + sideX) << " " << (baseY + sideY) << " " << tipX << " " << tipY << " " << (baseX - sideX)
        << " " << (baseY - sideY) << "Z";
    ++inPath;
    out.flushIfFull();
  }
  out << "\"/>\n</g>\n";
}

void drawWaypoint(SvgOut& out, const MergeView& view, const Layout& layout, size_t i, const Box* label) {
  const WaypointView& w = view.waypoints[i];
  const double x = layout.x[i], y = layout.y[i];
  out << "<g id=\"wp" << i << "\" class=\"waypoint file" << (w.source + 1) << (isExempt(w) ? " exempt" : "")
      << (w.warnings & kNoPathsWarning ? " no-paths" : "") << (w.warnings & kNotReachedWarning ? " not-reached" : "")
      << "\">";
  out << "<title>" << tooltip(view, i) << "</title>\n";
  // An exempt waypoint gets no warning, but a map maker looking for dead
  // ends and unreachable spots still wants to see them: grey rings.
  const bool exempt = isExempt(w);
  const bool noPaths = exempt ? w.pathEntries == 0 : (w.warnings & kNoPathsWarning) != 0;
  const bool notReached = exempt ? w.reachedFrom.empty() : (w.warnings & kNotReachedWarning) != 0;
  if (noPaths)
    out << "<circle class=\"ring-no-paths" << (exempt ? "-exempt" : "") << "\" cx=\"" << x << "\" cy=\"" << y
        << "\" r=\"" << (kRadius + 4) << "\" fill=\"none\" stroke=\"" << (exempt ? kExemptRingColour : kNoPathsColour)
        << "\" stroke-width=\"2.5\"/>";
  if (notReached)
    out << "<circle class=\"ring-not-reached" << (exempt ? "-exempt" : "") << "\" cx=\"" << x << "\" cy=\"" << y
        << "\" r=\"" << (kRadius + 8) << "\" fill=\"none\" stroke=\""
        << (exempt ? kExemptRingColour : kNotReachedColour) << "\" stroke-width=\"2.5\" stroke-dasharray=\"4 3\"/>";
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
  out.flushIfFull();
}

struct LegendLine {
  std::string text;
  int swatch;  // the file whose colour stands in front of the line, or -1
};

struct Counts {
  size_t drawn = 0;  // waypoints
  size_t pathLines = 0, wayLines = 0;
  size_t labelsLeftOut = 0;
};

// The legend's lines of text; the key of symbols follows them.
std::vector<LegendLine> legendLines(const MergeView& view, const HeightRange& heights, const Counts& counts) {
  std::vector<LegendLine> lines;
  lines.push_back({"Map: " + textOf(view.mapname), -1});
  for (size_t k = 0; k < view.sources.size(); ++k) {
    const SourceFile& s = view.sources[k];
    lines.push_back({"file " + std::to_string(k + 1) + ": " + xmlEscaped(printablePath(s.path)), int(k)});
    lines.push_back({"    " + (s.version >= 5 ? "description: " + textOf(shortened(s.description)) : "no description"), -1});
    lines.push_back({"    " + std::to_string(s.count) + " waypoints" +
                         (s.count > 0 ? ", " + std::to_string(s.first) + " to " + std::to_string(s.first + s.count - 1)
                                      : ""),
                     -1});
  }
  lines.push_back({"waypoints: " + std::to_string(view.waypoints.size()), -1});
  if (heights.limited)
    lines.push_back({"    drawn: " + std::to_string(counts.drawn) + ", " + xmlEscaped(heightRangeText(heights)), -1});
  lines.push_back(
      {"path links: " + std::to_string(view.pathEntries) + " (" + std::to_string(counts.pathLines) + " lines)", -1});
  lines.push_back(
      {"way links: " + std::to_string(view.wayEntries) + " (" + std::to_string(counts.wayLines) + " lines)", -1});
  lines.push_back({"pair entries: " + std::to_string(view.pairs.size()), -1});
  lines.push_back({"warnings: " + std::to_string(view.warningCount), -1});
  if (counts.labelsLeftOut > 0)
    lines.push_back({"labels: " + std::to_string(counts.labelsLeftOut) + " left out for room (see the tooltips)", -1});
  else
    lines.push_back({"labels: every one shown", -1});
  return lines;
}

constexpr int kKeyLines = 9;

void drawLegend(SvgOut& out, const std::vector<LegendLine>& lines, const Layout& layout) {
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
  auto key = [&](const std::string& symbol, const char* text) {
    out << symbol << "<text x=\"" << tx << "\" y=\"" << (y + 4) << "\">" << text << "</text>\n";
    y += kLegendLine * 1.3;
  };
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
  if (layout.unplaced > 0)
    key("", (std::to_string(layout.unplaced) + " not drawn to scale: below the map").c_str());
  else
    key("", "every waypoint drawn to scale");
  out << "</g>\n";
}

// One file's links of each kind, each kind one <path>, or two and their
// arrowheads for path and way links.
void drawFileLinks(SvgOut& out, const Layout& layout, size_t k, const std::vector<Link>& pairs,
                   const FileLinks& ways, const FileLinks& paths) {
  const std::string id = "file" + std::to_string(k + 1);
  const std::string wayStyle = std::string("fill=\"none\" stroke=\"") + kWayColour +
                               "\" stroke-width=\"1.5\" stroke-dasharray=\"7 4\"";
  const std::string pathStyle = std::string("fill=\"none\" stroke=\"") + kPathColour + "\" stroke-width=\"1.2\"";
  out << "<g id=\"" << id << "-links\" stroke-linejoin=\"round\">\n";
  drawRuns(out, layout, pairs, false, id + "-pairs",
           std::string("class=\"pairs\" fill=\"none\" stroke=\"") + kPairColour +
               "\" stroke-width=\"2\" stroke-dasharray=\"0.1 5\" stroke-linecap=\"round\"");
  drawRuns(out, layout, ways.bothWays, false, id + "-ways", "class=\"ways\" " + wayStyle);
  drawRuns(out, layout, ways.oneWay, true, id + "-ways-one-way", "class=\"ways one-way\" " + wayStyle);
  drawArrowheads(out, layout, ways.oneWay, id + "-way-arrowheads", kWayColour);
  drawRuns(out, layout, paths.bothWays, false, id + "-paths", "class=\"paths\" " + pathStyle);
  drawRuns(out, layout, paths.oneWay, true, id + "-paths-one-way", "class=\"paths one-way\" " + pathStyle);
  drawArrowheads(out, layout, paths.oneWay, id + "-path-arrowheads", kPathColour);
  out << "</g>\n";
}

size_t linkCount(const std::vector<FileLinks>& files) {
  size_t n = 0;
  for (const FileLinks& f : files) n += f.bothWays.size() + f.oneWay.size();
  return n;
}

}  // namespace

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

std::string heightRangeText(const HeightRange& heights) {
  if (!heights.limited) return "every height";
  if (std::isinf(heights.low)) return "z up to " + floatText(heights.high);
  if (std::isinf(heights.high)) return "z " + floatText(heights.low) + " and up";
  return "z " + floatText(heights.low) + " to " + floatText(heights.high);
}

bool writeSvg(FILE* file, const MergeView& view, const HeightRange& heights) {
  SvgOut out(file);
  const size_t count = view.waypoints.size();
  Counts counts;
  std::vector<bool> drawn(count, true);
  for (size_t i = 0; i < count; ++i) {
    const float z = view.waypoints[i].origin[2];
    drawn[i] = !heights.limited || (z >= heights.low && z <= heights.high);
    counts.drawn += drawn[i] ? 1 : 0;
  }

  // Under the title: the notes, then the height range drawn.
  std::vector<std::pair<std::string, const char*>> titleLines;  // text and colour
  for (const std::string& note : view.notes) titleLines.push_back({"Note: " + xmlEscaped(note), kNoteColour});
  if (heights.limited)
    titleLines.push_back({"Only " + xmlEscaped(heightRangeText(heights)) + ": " + std::to_string(counts.drawn) +
                              " of " + std::to_string(count) + " waypoints, and the links between them",
                          "#303030"});
  const Layout layout = layOut(view, drawn, double(titleLines.size()));

  std::vector<size_t> labelled;  // the drawn waypoints, in the order of the label requests
  std::vector<LabelRequest> requests;
  for (size_t i = 0; i < count; ++i) {
    if (!drawn[i]) continue;
    labelled.push_back(i);
    requests.push_back({layout.x[i], layout.y[i], kDigitWidth * double(std::to_string(i).size())});
  }
  const PlacedLabels labels = placeLabels(requests, kLabelHeight, kRadius + 1);
  std::vector<const Box*> labelOf(count, nullptr);
  for (size_t k = 0; k < labelled.size(); ++k)
    if (labels.placed[k]) labelOf[labelled[k]] = &labels.boxes[k];
  counts.labelsLeftOut = labels.leftOut;

  const std::vector<FileLinks> paths = collectLinks(view, drawn, false), ways = collectLinks(view, drawn, true);
  const std::vector<std::vector<Link>> pairs = collectPairs(view, drawn);
  counts.pathLines = linkCount(paths);
  counts.wayLines = linkCount(ways);

  const std::vector<LegendLine> legend = legendLines(view, heights, counts);
  // Wide enough for the longest text of the legend, at about 7.5 pixels a
  // character of its font.
  size_t longest = 0;
  for (const LegendLine& line : legend) longest = std::max(longest, line.text.size());
  const double legendWidth = std::max(kLegendWidth, 60 + 7.5 * double(longest));
  const double legendHeight = kLegendLine * (double(legend.size()) + 1.3 * kKeyLines + 1);
  const double width = layout.mapLeft + layout.mapWidth + legendWidth;
  const double height = std::max(layout.bottom, layout.mapTop + legendHeight) + kMargin / 2;

  std::string title = textOf(view.mapname);
  std::string files;
  for (const SourceFile& s : view.sources) files += (files.empty() ? "" : " + ") + xmlEscaped(printablePath(s.path));
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height
      << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"10\">\n"
      << "<title>" << title << ": " << files << (heights.limited ? ", " + xmlEscaped(heightRangeText(heights)) : "")
      << "</title>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
      << "<rect x=\"" << layout.mapLeft << "\" y=\"" << layout.mapTop << "\" width=\"" << layout.mapWidth
      << "\" height=\"" << layout.mapHeight << "\" fill=\"#f4f4f0\" stroke=\"#c0c0c0\"/>\n"
      << "<text x=\"" << layout.mapLeft << "\" y=\"32\" font-size=\"18\" font-weight=\"bold\">" << title << "</text>\n"
      << "<text x=\"" << (layout.mapLeft + layout.mapWidth) << "\" y=\"32\" font-size=\"12\" text-anchor=\"end\">"
      << files << "</text>\n";
  for (size_t k = 0; k < titleLines.size(); ++k)
    out << "<text class=\"" << (titleLines[k].second == kNoteColour ? "note" : "height-range") << "\" x=\""
        << layout.mapLeft << "\" y=\"" << (kTitleHeight + kTitleLine * double(k) + 4) << "\" font-size=\"13\" fill=\""
        << titleLines[k].second << "\">" << titleLines[k].first << "</text>\n";
  if (layout.unplaced > 0)
    out << "<text x=\"" << layout.mapLeft << "\" y=\"" << (layout.stripTop + kStripStep) << "\" font-size=\"12\">"
        << "Not drawn to scale (position not finite or far off the rest):</text>\n";

  // Every link under every waypoint; each file's links and each file's
  // waypoints a group of their own, which a viewer or a stylesheet can hide.
  out << "<g id=\"links\">\n";
  for (size_t k = 0; k < view.sources.size(); ++k) drawFileLinks(out, layout, k, pairs[k], ways[k], paths[k]);
  out << "</g>\n<g id=\"waypoints\">\n";
  for (size_t k = 0; k < view.sources.size(); ++k) {
    const SourceFile& source = view.sources[k];
    out << "<g id=\"file" << (k + 1) << "-waypoints\">\n";
    for (size_t i = size_t(source.first); i < size_t(source.first + source.count); ++i)
      if (drawn[i]) drawWaypoint(out, view, layout, i, labelOf[i]);
    out << "</g>\n";
  }
  out << "</g>\n";
  drawLegend(out, legend, layout);
  out << "</svg>\n";
  return out.finish();
}

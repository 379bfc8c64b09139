#include "waypoint_svg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "label_placement.h"
#include "link_runs.h"
#include "link_thinning.h"
#include "link_warnings.h"
#include "printable_text.h"
#include "text_metrics.h"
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
constexpr double kMargin = 40;      // around the map inside its frame, and left of the frame
constexpr double kSideMargin = 20;  // the least room left of and right of any text
constexpr double kLegendWidth = 390, kMaxLegendWidth = 560;
constexpr double kLegendGap = 30;  // from the frame to the legend's text
constexpr double kLegendIndent = 14;  // of a line that begins with blanks
constexpr double kRadius = 6;
constexpr double kStripStep = 36;  // spacing of the waypoints below the map
constexpr double kLegendLine = 20;
constexpr double kArrowLength = 10, kArrowWidth = 10;
// A label's index in the 10-pixel font: the digits' width and height.
constexpr double kDigitWidth = 6.4, kLabelHeight = 8;
// Above the map: the title's first baseline, the least room between the
// title and the files' names beside it, and the room below the last line.
constexpr double kTitleBaseline = 32, kTitleGap = 24, kHeaderGap = 20;
const TextStyle kTitleStyle{18, true}, kSubtitleStyle{12, false}, kNoteStyle{13, false};
const TextStyle kLegendStyle{13, false}, kLegendTitleStyle{13, true}, kTickStyle{10, false};
// The axes: ticks at least this far apart, none this near a corner of the
// frame; their length, and the baseline of the x axis's labels below it.
constexpr double kTickSpacing = 100, kTickInset = 12, kTickLength = 5, kTickLabelBelow = 16;
constexpr double kScaleBarLength = 80;  // at least, in pixels
// The most lines (distinct links) a picture draws: a map with more gets
// them thinned (link_thinning.h). Measured with rsvg-convert, 20 000 lines
// across the whole map take some 6 s to render, 50 000 some 17 s; the
// densest maps real map makers make hold a few thousand.
constexpr size_t kMaxLinesDrawn = 20000;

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

// The map's scale: every waypoint that can be drawn to scale counts, the
// drawn ones or not, so that the pictures of two height ranges match.
struct MapScale {
  bool any = false;  // a waypoint to scale
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double scale = 1;                              // pixels per map unit
  double width = kMinMapSide, height = kMinMapSide;  // of the map's frame, its margins included
};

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

// The map units at the frame's left and top edges.
double frameLeftUnits(const MapScale& map) {
  return map.minX - (map.width - (map.maxX - map.minX) * map.scale) / 2 / map.scale;
}
double frameTopUnits(const MapScale& map) {
  return map.maxY + (map.height - (map.maxY - map.minY) * map.scale) / 2 / map.scale;
}

struct Tick {
  double at;  // pixels along the axis from the frame's edge
  std::string text;
};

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
  std::string text;  // printable, not yet escaped
  int swatch;        // the file whose colour stands in front of the line, or -1
};

struct Counts {
  size_t drawn = 0;  // waypoints
  size_t pathLines = 0, wayLines = 0;         // distinct links between drawn waypoints
  size_t pathsDrawn = 0, waysDrawn = 0;       // of those, the ones drawn
  size_t labelsLeftOut = 0;
};

std::string linesText(const char* kind, size_t entries, size_t lines, size_t drawn) {
  std::string text = std::string(kind) + ": " + std::to_string(entries) + " (";
  if (drawn < lines) text += std::to_string(drawn) + " of ";
  text += std::to_string(lines) + " lines" + (drawn < lines ? " drawn)" : ")");
  return text;
}

// The legend's lines of text; the key of symbols and the scale follow them.
std::vector<LegendLine> legendLines(const MergeView& view, const HeightRange& heights, const Counts& counts) {
  std::vector<LegendLine> lines;
  lines.push_back({"Map: " + printableText(view.mapname), -1});
  for (size_t k = 0; k < view.sources.size(); ++k) {
    const SourceFile& s = view.sources[k];
    lines.push_back({"file " + std::to_string(k + 1) + ": " + printablePath(s.path), int(k)});
    lines.push_back(
        {"    " + (s.version >= 5 ? "description: " + printableText(shortened(s.description)) : "no description"),
         -1});
    lines.push_back({"    " + std::to_string(s.count) + " waypoints" +
                         (s.count > 0 ? ", " + std::to_string(s.first) + " to " + std::to_string(s.first + s.count - 1)
                                      : ""),
                     -1});
  }
  lines.push_back({"waypoints: " + std::to_string(view.waypoints.size()), -1});
  if (heights.limited)
    lines.push_back({"    drawn: " + std::to_string(counts.drawn) + ", " + heightRangeText(heights), -1});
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

constexpr int kKeyLines = 10;  // the key of symbols and the scale bar

double legendWidthFor(const std::vector<LegendLine>& lines) {
  double widest = 0;
  for (size_t k = 0; k < lines.size(); ++k)
    widest = std::max(widest, textWidth(lines[k].text, k == 0 ? kLegendTitleStyle : kLegendStyle));
  return std::min(std::max(kLegendWidth, kLegendGap + widest + kSideMargin), kMaxLegendWidth);
}

void drawLegend(SvgOut& out, const std::vector<LegendLine>& lines, const Layout& layout, double legendWidth) {
  const double left = layout.mapLeft + layout.map.width + kLegendGap;
  const double textRoom = legendWidth - kLegendGap - kSideMargin;
  double y = layout.mapTop + kLegendLine;
  out << "<g id=\"legend\" font-size=\"13\">\n";
  for (size_t k = 0; k < lines.size(); ++k, y += kLegendLine) {
    const TextStyle& style = k == 0 ? kLegendTitleStyle : kLegendStyle;
    // A renderer drops the blanks in front of a line: they become room.
    const bool indented = lines[k].text.compare(0, 4, "    ") == 0;
    const double x = left + (indented ? kLegendIndent : 0);
    out << "<text x=\"" << x << "\" y=\"" << y << "\"" << (k == 0 ? " font-weight=\"bold\"" : "") << ">"
        << xmlEscaped(fitLines(lines[k].text, style, textRoom - (indented ? kLegendIndent : 0), 1)[0])
        << "</text>\n";
    if (lines[k].swatch >= 0)
      out << "<circle cx=\"" << (left - 14) << "\" cy=\"" << (y - 4) << "\" r=\"" << kRadius << "\" fill=\""
          << kFileColour[lines[k].swatch] << "\" stroke=\"#303030\"/>\n";
  }
  y += kLegendLine / 2;
  const double sx = left, ex = left + 50, tx = left + 62;
  auto key = [&](const std::string& symbol, const std::string& text) {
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
    key("", std::to_string(layout.unplaced) + " not drawn to scale: below the map");
  else
    key("", "every waypoint drawn to scale");
  // The scale bar: a length in map units, at the map's scale, with its ends
  // and middle marked.
  const double units = niceStep(layout.map, kScaleBarLength);
  if (units > 0) {
    const double length = units * layout.map.scale;
    char bar[512];
    std::snprintf(bar, sizeof bar,
                  "<g id=\"scale-bar\" stroke=\"#303030\" stroke-width=\"1.5\"><line x1=\"%.1f\" y1=\"%.1f\" "
                  "x2=\"%.1f\" y2=\"%.1f\"/><line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/><line x1=\"%.1f\" "
                  "y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/><line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/></g>",
                  sx, y, sx + length, y, sx, y - 5, sx, y + 5, sx + length / 2, y - 3, sx + length / 2, y + 3,
                  sx + length, y - 5, sx + length, y + 5);
    out << bar << "<text class=\"scale\" x=\"" << (sx + length + 10) << "\" y=\"" << (y + 4) << "\">"
        << unitsText(units, units) << " map units</text>\n";
  }
  out << "</g>\n";
}

// A line of text above the map.
struct HeaderLine {
  std::string text;  // printable, not yet escaped
  TextStyle style;
  const char* colour;
  const char* role;  // its class in the picture, or null
  bool alignedRight = false;
  double baseline = 0;
};

struct Note {
  std::string text;  // printable
  const char* colour;
  const char* role;  // its class in the picture
};

// The lines above the map, each within `left` to `right`: the title (the
// map's name) and the files' names beside it where both fit, else under
// it; then the notes, one below the other. Returns the baseline of the last.
double placeHeader(std::vector<HeaderLine>* header, const std::string& title, const std::string& files,
                   const std::vector<Note>& notes, double left, double right) {
  const double room = right - left;
  // From one baseline to the next: the last line's descent, this one's
  // height.
  double y = kTitleBaseline, previous = 0;
  auto below = [&](const TextStyle& style) {
    if (previous > 0) y += 0.25 * previous + 1.1 * style.size;
    previous = style.size;
  };
  for (const std::string& line : fitLines(title, kTitleStyle, room, 2)) {
    below(kTitleStyle);
    header->push_back({line, kTitleStyle, "#000000", "title", false, y});
  }
  // A title that takes two lines is wider than the room alone.
  const bool beside = textWidth(title, kTitleStyle) + kTitleGap + textWidth(files, kSubtitleStyle) <= room;
  if (beside && !files.empty()) {
    header->push_back({files, kSubtitleStyle, "#000000", "files", true, y});
  } else if (!files.empty()) {
    for (const std::string& line : fitLines(files, kSubtitleStyle, room, 3)) {
      below(kSubtitleStyle);
      header->push_back({line, kSubtitleStyle, "#000000", "files", false, y});
    }
  }
  for (const Note& note : notes) {
    for (const std::string& line : fitLines(note.text, kNoteStyle, room, 3)) {
      below(kNoteStyle);
      header->push_back({line, kNoteStyle, note.colour, note.role, false, y});
    }
  }
  return y;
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

// Keeps at most kMaxLinesDrawn of the path and way lines of every file,
// chosen together (link_thinning.h).
void thinLines(const Layout& layout, std::vector<FileLinks>* paths, std::vector<FileLinks>* ways) {
  std::vector<std::vector<Link>*> lists;
  for (std::vector<FileLinks>* kind : {paths, ways})
    for (FileLinks& file : *kind) lists.insert(lists.end(), {&file.bothWays, &file.oneWay});
  std::vector<Link> all;
  std::vector<double> lengths;
  for (const std::vector<Link>* list : lists) {
    for (const Link& link : *list) {
      all.push_back(link);
      lengths.push_back(std::hypot(layout.x[size_t(link.to)] - layout.x[size_t(link.from)],
                                   layout.y[size_t(link.to)] - layout.y[size_t(link.from)]));
    }
  }
  const std::vector<bool> kept = thinLinks(layout.x.size(), all, lengths, kMaxLinesDrawn);
  size_t k = 0;
  for (std::vector<Link>* list : lists) {
    std::vector<Link> keep;
    for (const Link& link : *list)
      if (kept[k++]) keep.push_back(link);
    list->swap(keep);
  }
}

// The document's start: the picture's size, its fonts, its title (already
// escaped) and the white ground under all of it.
void writeSvgStart(SvgOut& out, double width, double height, const std::string& escapedTitle) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height
      << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"10\">\n"
      << "<title>" << escapedTitle << "</title>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

void writeHeader(SvgOut& out, const std::vector<HeaderLine>& header, double left, double right) {
  for (const HeaderLine& line : header) {
    out << "<text";
    if (line.role) out << " class=\"" << line.role << "\"";
    out << " x=\"" << (line.alignedRight ? right : left) << "\" y=\"" << line.baseline << "\" font-size=\""
        << line.style.size << "\"" << (line.style.bold ? " font-weight=\"bold\"" : "")
        << (line.alignedRight ? " text-anchor=\"end\"" : "") << " fill=\"" << line.colour << "\">"
        << xmlEscaped(line.text) << "</text>\n";
  }
}

// The frame of the map: its background, a faint line across it at each
// tick, and the ticks with their map units along the bottom and the left.
void drawFrame(SvgOut& out, const Layout& layout) {
  const double left = layout.mapLeft, top = layout.mapTop, right = left + layout.map.width,
               bottom = top + layout.map.height;
  out << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << layout.map.width << "\" height=\""
      << layout.map.height << "\" fill=\"#f4f4f0\" stroke=\"#c0c0c0\"/>\n";
  if (layout.xTicks.empty() && layout.yTicks.empty()) return;
  out << "<g id=\"grid\" stroke=\"#e0e0d8\" stroke-width=\"1\">\n<path d=\"";
  for (const Tick& tick : layout.xTicks) out << "M" << (left + tick.at) << " " << top << "V" << bottom;
  for (const Tick& tick : layout.yTicks) out << "M" << left << " " << (top + tick.at) << "H" << right;
  out << "\"/>\n</g>\n<g id=\"axes\" font-size=\"" << kTickStyle.size << "\" fill=\"#505050\">\n<path d=\"";
  for (const Tick& tick : layout.xTicks) out << "M" << (left + tick.at) << " " << bottom << "v" << kTickLength;
  for (const Tick& tick : layout.yTicks) out << "M" << left << " " << (top + tick.at) << "h" << -kTickLength;
  out << "\" stroke=\"#808080\"/>\n";
  for (const Tick& tick : layout.xTicks)
    out << "<text class=\"x-tick\" x=\"" << (left + tick.at) << "\" y=\"" << (bottom + kTickLabelBelow)
        << "\" text-anchor=\"middle\">" << tick.text << "</text>\n";
  for (const Tick& tick : layout.yTicks)
    out << "<text class=\"y-tick\" x=\"" << (left - kTickLength - 3) << "\" y=\"" << (top + tick.at + 3.5)
        << "\" text-anchor=\"end\">" << tick.text << "</text>\n";
  out << "</g>\n";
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
  std::vector<FileLinks> paths = collectLinks(view, drawn, false), ways = collectLinks(view, drawn, true);
  const std::vector<std::vector<Link>> pairs = collectPairs(view, drawn);
  counts.pathLines = linkCount(paths);
  counts.wayLines = linkCount(ways);
  const MapScale map = scaleOf(view);
  // Which links are drawn depends on their lengths alone, not on where the
  // map stands in the picture.
  const bool thinned = counts.pathLines + counts.wayLines > kMaxLinesDrawn;
  if (thinned) thinLines(layOut(view, drawn, map, 0, 0), &paths, &ways);
  counts.pathsDrawn = linkCount(paths);
  counts.waysDrawn = linkCount(ways);

  // The picture's width: the map's frame with the y axis's labels left of
  // it, and the legend, as wide as its lines within bounds. The labels are
  // placed later: room is made for the most that can be left out.
  const double mapLeft = std::max(kMargin, yLabelsWidth(map) + kTickLength + 3 + kSideMargin);
  Counts widest = counts;
  widest.labelsLeftOut = counts.drawn;
  const double legendWidth = legendWidthFor(legendLines(view, heights, widest));
  const double width = mapLeft + map.width + legendWidth;

  // Under the title: the notes, the height range drawn, the thinning.
  std::vector<Note> notes;
  for (const std::string& note : view.notes) notes.push_back({"Note: " + note, kNoteColour, "note"});
  if (heights.limited)
    notes.push_back({"Only " + heightRangeText(heights) + ": " + std::to_string(counts.drawn) + " of " +
                         std::to_string(count) + " waypoints, and the links between them",
                     "#303030", "height-range"});
  if (thinned)
    notes.push_back({"Too many links to draw them all: " + std::to_string(counts.pathsDrawn + counts.waysDrawn) +
                         " of " + std::to_string(counts.pathLines + counts.wayLines) +
                         " lines drawn, each waypoint's shortest first; the tooltips and the report name every link",
                     "#303030", "thinned"});
  std::string files;
  for (const SourceFile& s : view.sources) files += (files.empty() ? "" : " + ") + printablePath(s.path);
  std::vector<HeaderLine> header;
  const double headerBottom = placeHeader(&header, printableText(view.mapname), files, notes, mapLeft,
                                          width - kSideMargin);
  const Layout layout = layOut(view, drawn, map, mapLeft, headerBottom + kHeaderGap);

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

  const std::vector<LegendLine> legend = legendLines(view, heights, counts);
  const double legendHeight = kLegendLine * (double(legend.size()) + 1.3 * kKeyLines + 1);
  const double height = std::max(layout.bottom, layout.mapTop + legendHeight) + kMargin / 2;

  const std::string title = xmlEscaped(printableText(view.mapname));
  const std::string range = heights.limited ? ", " + xmlEscaped(heightRangeText(heights)) : std::string();
  writeSvgStart(out, width, height, title + ": " + xmlEscaped(files) + range);
  writeHeader(out, header, mapLeft, width - kSideMargin);
  drawFrame(out, layout);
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
  drawLegend(out, legend, layout, legendWidth);
  out << "</svg>\n";
  return out.finish();
}

bool writeMessageSvg(FILE* file, const std::string& heading, const std::vector<std::string>& lines) {
  SvgOut out(file);
  constexpr double kWidth = 760;
  std::vector<Note> notes;
  for (const std::string& line : lines) notes.push_back({printablePath(line), kNoteColour, "message"});
  std::vector<HeaderLine> header;
  const double bottom = placeHeader(&header, heading, "", notes, kMargin, kWidth - kMargin);
  const double height = bottom + kMargin;
  writeSvgStart(out, kWidth, height, xmlEscaped(heading));
  writeHeader(out, header, kMargin, kWidth - kMargin);
  out << "</svg>\n";
  return out.finish();
}

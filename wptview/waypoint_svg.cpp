#include "waypoint_svg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "label_placement.h"
#include "printable_text.h"
#include "svg_header.h"
#include "svg_layout.h"
#include "svg_legend.h"
#include "svg_link_choice.h"
#include "svg_links.h"
#include "svg_map.h"
#include "svg_out.h"
#include "svg_style.h"
#include "waypoint_report.h"

namespace {

const char kNoteColour[] = "#b00000";
// A label's index in the 10-pixel font: the digits' width and height.
constexpr double kDigitWidth = 6.4, kLabelHeight = 8;
constexpr double kHeaderGap = 20;  // below the last line above the map

// Whether each waypoint is drawn: every one, or those of the height range.
std::vector<bool> drawnWaypoints(const MergeView& view, const HeightRange& heights, Counts* counts) {
  const size_t count = view.waypoints.size();
  std::vector<bool> drawn(count, true);
  for (size_t i = 0; i < count; ++i) {
    const float z = view.waypoints[i].origin[2];
    drawn[i] = !heights.limited || (z >= heights.low && z <= heights.high);
    counts->drawn += drawn[i] ? 1 : 0;
  }
  return drawn;
}

// Under the title: the notes, the height range drawn, the thinning.
std::vector<Note> headerNotes(const MergeView& view, const HeightRange& heights, const Counts& counts, bool thinned) {
  std::vector<Note> notes;
  for (const std::string& note : view.notes) notes.push_back({"Note: " + note, kNoteColour, "note"});
  if (heights.limited)
    notes.push_back({"Only " + heightRangeText(heights) + ": " + std::to_string(counts.drawn) + " of " +
                         std::to_string(view.waypoints.size()) + " waypoints, and the links between them",
                     "#303030", "height-range"});
  if (thinned)
    notes.push_back({"Too many links to draw them all: " + std::to_string(counts.pathsDrawn + counts.waysDrawn) +
                         " of " + std::to_string(counts.pathLines + counts.wayLines) +
                         " lines drawn, each waypoint's shortest first; the tooltips and the report name every link",
                     "#303030", "thinned"});
  return notes;
}

// Each drawn waypoint's label, where there is room for it among the others
// (label_placement.h), in *labels; null for one left out.
std::vector<const Box*> placeIndexLabels(const Layout& layout, const std::vector<bool>& drawn, PlacedLabels* labels,
                                         Counts* counts) {
  const size_t count = drawn.size();
  std::vector<size_t> labelled;  // the drawn waypoints, in the order of the label requests
  std::vector<LabelRequest> requests;
  for (size_t i = 0; i < count; ++i) {
    if (!drawn[i]) continue;
    labelled.push_back(i);
    requests.push_back({layout.x[i], layout.y[i], kDigitWidth * double(std::to_string(i).size())});
  }
  *labels = placeLabels(requests, kLabelHeight, kRadius + 1);
  std::vector<const Box*> labelOf(count, nullptr);
  for (size_t k = 0; k < labelled.size(); ++k)
    if (labels->placed[k]) labelOf[labelled[k]] = &labels->boxes[k];
  counts->labelsLeftOut = labels->leftOut;
  return labelOf;
}

// Every link under every waypoint; each file's links and each file's
// waypoints a group of their own, which a viewer or a stylesheet can hide.
void drawFiles(SvgOut& out, const MergeView& view, const Layout& layout, const std::vector<bool>& drawn,
               const std::vector<std::vector<Link>>& pairs, const std::vector<FileLinks>& ways,
               const std::vector<FileLinks>& paths, const std::vector<const Box*>& labelOf) {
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
}

}  // namespace

bool writeSvg(FILE* file, const MergeView& view, const HeightRange& heights) {
  SvgOut out(file);
  Counts counts;
  const std::vector<bool> drawn = drawnWaypoints(view, heights, &counts);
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

  std::string files;
  for (const SourceFile& s : view.sources) files += (files.empty() ? "" : " + ") + printablePath(s.path);
  std::vector<HeaderLine> header;
  const double headerBottom = placeHeader(&header, printableText(view.mapname), files,
                                          headerNotes(view, heights, counts, thinned), mapLeft, width - kSideMargin);
  const Layout layout = layOut(view, drawn, map, mapLeft, headerBottom + kHeaderGap);
  PlacedLabels labels;
  const std::vector<const Box*> labelOf = placeIndexLabels(layout, drawn, &labels, &counts);

  const std::vector<LegendLine> legend = legendLines(view, heights, counts);
  const double height = std::max(layout.bottom, layout.mapTop + legendHeight(legend)) + kMargin / 2;

  const std::string title = xmlEscaped(printableText(view.mapname));
  const std::string range = heights.limited ? ", " + xmlEscaped(heightRangeText(heights)) : std::string();
  writeSvgStart(out, width, height, title + ": " + xmlEscaped(files) + range);
  writeHeader(out, header, mapLeft, width - kSideMargin);
  drawFrame(out, layout);
  drawUnplacedHeading(out, layout);
  drawFiles(out, view, layout, drawn, pairs, ways, paths, labelOf);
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

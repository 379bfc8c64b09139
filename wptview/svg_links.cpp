#include "svg_links.h"

#include <cmath>
#include <string>

namespace {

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

}  // namespace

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


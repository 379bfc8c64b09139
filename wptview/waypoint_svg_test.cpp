#include "waypoint_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "svg_out.h"
#include "test_support.h"
#include "text_metrics.h"
#include "view_test.h"
#include "waypoint_report.h"
#include "wpt_builder.h"

namespace {

WptWaypoint at(uint32_t x, uint32_t y, std::vector<int16_t> paths, uint32_t flags = 0, std::vector<int16_t> ways = {}) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = x;
  w.origin[1] = y;
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The text of the group with that id, up to its first inner group's end.
std::string group(const std::string& svg, const std::string& id) {
  size_t start = svg.find("<g id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  return svg.substr(start, svg.find("</g>", start) - start);
}

// The texts of the picture's <text> elements of class `cls`, in order,
// joined by blanks: a text that the picture wraps, read whole.
std::string linesOfClass(const std::string& svg, const std::string& cls) {
  std::string lines;
  const std::string key = "<text class=\"" + cls + "\"";
  for (size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1)) {
    const size_t start = svg.find('>', at) + 1;
    if (!lines.empty()) lines += ' ';
    lines += svg.substr(start, svg.find("</text>", start) - start);
  }
  return lines;
}

// The value of each attribute `name` in `text`, in order.
std::vector<std::string> attributes(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  const std::string key = " " + name + "=\"";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t start = at + key.size();
    values.push_back(text.substr(start, text.find('"', start) - start));
  }
  return values;
}

double attribute(const std::string& text, const std::string& name) {
  std::vector<std::string> values = attributes(text, name);
  return values.empty() ? -1e9 : std::atof(values[0].c_str());
}

struct Centre {
  int index;
  double x, y;
};

// Each drawn waypoint's centre, from its dot (the group's last circle).
std::vector<Centre> centres(const std::string& svg) {
  std::vector<Centre> out;
  for (size_t at = svg.find("<g id=\"wp"); at != std::string::npos; at = svg.find("<g id=\"wp", at + 1)) {
    const std::string g = svg.substr(at, svg.find("</g>", at) - at);
    const std::string dot = g.substr(g.rfind("<circle"));
    out.push_back({std::atoi(g.c_str() + 9), attribute(dot, "cx"), attribute(dot, "cy")});
  }
  return out;
}

// The waypoint whose centre is within a pixel of (x, y), or -1.
int waypointAtPoint(const std::vector<Centre>& all, double x, double y) {
  for (const Centre& c : all)
    if (std::fabs(c.x - x) <= 1 && std::fabs(c.y - y) <= 1) return c.index;
  return -1;
}

using LinkSet = std::multiset<std::pair<int, int>>;

// The links that the <path> elements of a group draw, read from their
// polylines: each step from one waypoint's centre to the next, as (from,
// to), or lower end first when `directed` is false.
LinkSet linksIn(const std::string& svg, const std::string& id, bool directed) {
  const std::vector<Centre> all = centres(svg);
  LinkSet links;
  for (const std::string& d : attributes(group(svg, id), "d")) {
    int previous = -1;
    const char* p = d.c_str();
    while (*p) {
      if (*p == 'M') {
        previous = -1;
        ++p;
        continue;
      }
      char* end;
      const double x = std::strtod(p, &end);
      const double y = std::strtod(end, &end);
      EXPECT_NE(end, p) << d;
      if (end == p) break;
      p = end;
      while (*p == ' ') ++p;
      const int here = waypointAtPoint(all, x, y);
      EXPECT_GE(here, 0) << "a run passes " << x << " " << y << ", where no waypoint is";
      if (previous >= 0)
        links.insert(directed ? std::make_pair(previous, here)
                              : std::make_pair(std::min(previous, here), std::max(previous, here)));
      previous = here;
    }
  }
  return links;
}

class SvgTest : public ViewTest {
 protected:
  // The picture of the files, loaded as wptview loads them.
  std::string pictureOf(const std::vector<std::string>& paths, const HeightRange& heights = HeightRange()) {
    MergeView view;
    std::string refused;
    std::vector<std::string> error;
    EXPECT_TRUE(loadMergeView(paths, &view, &refused, &error));
    std::string svg = dir_.file("f.svg");
    FILE* out = std::fopen(svg.c_str(), "wb");
    EXPECT_TRUE(out && writeSvg(out, view, heights));
    if (out) std::fclose(out);
    return readFileBytes(svg);
  }
  // The picture of the file, loaded alone.
  std::string picture(const WptFile& file, const std::string& name = "f.wpt") { return pictureOf({put(name, file)}); }
};

TEST(XmlEscapedTest, EscapesMarkup) {
  EXPECT_EQ(xmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c'");
  EXPECT_EQ(xmlEscaped("&amp;"), "&amp;amp;");
}

// A line of the picture's text, as the picture's metrics measure it.
struct TextBox {
  std::string text, role;
  double left, top, right, bottom;  // y grows downwards
};

std::string xmlUnescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& entity : entities)
    for (size_t at = text.find(entity.first); at != std::string::npos; at = text.find(entity.first, at + 1))
      text.replace(at, std::strlen(entity.first), entity.second);
  return text;
}

// Every <text> of the picture, its font's size from the element or from the
// group it stands in (the legend's 13, else the picture's 10), its box from
// its anchor: a descent of a quarter and a height of the whole size.
std::vector<TextBox> textBoxes(const std::string& svg) {
  std::vector<TextBox> boxes;
  const size_t legend = svg.find("<g id=\"legend\""), legendEnd = svg.find("</svg>");
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const size_t open = svg.find('>', at), close = svg.find("</text>", at);
    const std::string tag = svg.substr(at, open - at);
    const std::vector<std::string> sizes = attributes(tag, "font-size"), anchors = attributes(tag, "text-anchor"),
                                   roles = attributes(tag, "class");
    const double size = !sizes.empty() ? std::atof(sizes[0].c_str()) : at > legend && at < legendEnd ? 13 : 10;
    const TextStyle style{size, tag.find("font-weight=\"bold\"") != std::string::npos};
    const std::string text = xmlUnescaped(svg.substr(open + 1, close - open - 1));
    const double width = textWidth(text, style), x = attribute(tag, "x"), y = attribute(tag, "y");
    const std::string anchor = anchors.empty() ? "start" : anchors[0];
    const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
    boxes.push_back({text, roles.empty() ? "" : roles[0], left, y - size, left + width, y + size / 4});
  }
  return boxes;
}

TEST_F(SvgTest, MapNameAndPathAreXmlTextWhateverTheirBytes) {
  WptFile file;
  file.mapname = "a<b&c\xff\x01]]>";
  file.description = "d<e&f\xfe\n\"g\"";
  file.waypoints = {at(0, 0, {0})};
  std::string svg = picture(file, "x&y.wpt");
  EXPECT_NE(svg.find("a&lt;b&amp;c\\xff\\x01]]&gt;"), std::string::npos);
  EXPECT_NE(svg.find("description: d&lt;e&amp;f\\xfe\\n&quot;g&quot;<"), std::string::npos);
  EXPECT_EQ(svg.find("\xfe"), std::string::npos);
  EXPECT_EQ(svg.find("a<b"), std::string::npos);
  EXPECT_EQ(svg.find("\xff"), std::string::npos);
  EXPECT_EQ(svg.find('\x01'), std::string::npos);
  EXPECT_NE(svg.find("x&amp;y.wpt"), std::string::npos);
  EXPECT_EQ(svg.find("x&y"), std::string::npos);
}

TEST_F(SvgTest, EachDistinctLinkIsDrawnOnce) {
  WptFile file;
  file.waypoints = {
      at(0, 0, {1, 1, 1, 1, 1, 2, 2, 2, 2, 0}, kWptWayBit, {1, 1, 1}),  // 0-1 both ways, 0-2 one way
      at(0x42c80000u, 0, {0, 0, 0, 1}, kWptWayBit),                     // x 100
      at(0, 0x42c80000u, {}),                                           // y 100
  };
  file.pairs = {{0, 2}, {2, 0}, {1, 1}, {0, 700}};
  std::string svg = picture(file);
  EXPECT_EQ(linksIn(svg, "file1-paths", false), (LinkSet{{0, 1}}));
  EXPECT_EQ(linksIn(svg, "file1-paths-one-way", true), (LinkSet{{0, 2}}));
  EXPECT_EQ(linksIn(svg, "file1-ways", false), LinkSet{});
  EXPECT_EQ(linksIn(svg, "file1-ways-one-way", true), (LinkSet{{0, 1}}));
  // One pair, given in both orders; the others draw nothing.
  EXPECT_EQ(linksIn(svg, "file1-pairs", false), (LinkSet{{0, 2}}));
  // One arrowhead for each link that runs one way only.
  EXPECT_EQ(occurrences(group(svg, "file1-path-arrowheads"), "Z"), 1u);
  EXPECT_EQ(occurrences(group(svg, "file1-way-arrowheads"), "Z"), 1u);
  EXPECT_EQ(occurrences(svg.substr(0, svg.find("<g id=\"legend\"")), "<line"), 0u);
}

// A map with thousands of links is a few <path> elements, not one element
// per link, and each link is in them once.
TEST_F(SvgTest, ManyLinksAreFewElements) {
  WptFile first, second;
  const int count = 60;
  std::vector<int16_t> all;
  for (int t = 0; t < count; ++t) all.push_back(int16_t(t));
  for (int i = 0; i < count; ++i) {
    const double angle = 6.2832 * i / count;
    first.waypoints.push_back(
        waypointAt(float(1000 * std::cos(angle)), float(1000 * std::sin(angle)), all, kWptWayBit, all));
  }
  for (int i = 0; i < 40; ++i) {
    std::vector<int16_t> ahead;  // one way only: to the next five
    for (int k = 1; k <= 5; ++k) ahead.push_back(int16_t((i + k) % 40));
    second.waypoints.push_back(waypointAt(float(3000 + 20 * i), float(40 * (i % 7)), ahead));
  }
  std::string svg = pictureOf({put("a.wpt", first), put("b.wpt", second)});
  LinkSet complete, forward;
  for (int a = 0; a < count; ++a)
    for (int b = a + 1; b < count; ++b) complete.insert({a, b});
  for (int i = 0; i < 40; ++i)
    for (int k = 1; k <= 5; ++k) forward.insert({count + i, count + (i + k) % 40});
  EXPECT_EQ(linksIn(svg, "file1-paths", false), complete);
  EXPECT_EQ(linksIn(svg, "file1-ways", false), complete);
  EXPECT_EQ(linksIn(svg, "file2-paths-one-way", true), forward);
  EXPECT_EQ(occurrences(group(svg, "file2-path-arrowheads"), "Z"), forward.size());

  const size_t start = svg.find("<g id=\"links\""), end = svg.find("<g id=\"waypoints\"");
  ASSERT_LT(start, end);
  const std::string links = svg.substr(start, end - start);
  const size_t drawn = 2 * complete.size() + forward.size();  // 3740 links
  EXPECT_EQ(occurrences(links, "<line"), 0u);
  EXPECT_LE(occurrences(links, "<path"), drawn / 50);
  // Where runs join, each end is written once: under 12 bytes a link.
  EXPECT_LT(links.size(), 12 * drawn);
}

// Each file's links and waypoints are groups of their own.
TEST_F(SvgTest, EachFileIsAGroupOfItsOwn) {
  WptFile first, second;
  first.waypoints = {waypointAt(0, 0, {1}), waypointAt(100, 0, {0, 2}), waypointAt(100, 100, {})};
  first.pairs = {{0, 2}};
  second.waypoints = {waypointAt(0, 100, {1}), waypointAt(50, 150, {0})};
  second.pairs = {{0, 1}};
  std::string svg = pictureOf({put("a.wpt", first), put("b.wpt", second)});
  EXPECT_EQ(linksIn(svg, "file1-paths", false), (LinkSet{{0, 1}}));
  EXPECT_EQ(linksIn(svg, "file1-paths-one-way", true), (LinkSet{{1, 2}}));
  EXPECT_EQ(linksIn(svg, "file1-pairs", false), (LinkSet{{0, 2}}));
  EXPECT_EQ(linksIn(svg, "file2-paths", false), (LinkSet{{3, 4}}));
  EXPECT_EQ(linksIn(svg, "file2-pairs", false), (LinkSet{{3, 4}}));
  EXPECT_EQ(group(svg, "file2-paths-one-way"), "");
  auto waypointsOf = [&](const std::string& id) {
    const size_t start = svg.find("<g id=\"" + id + "\"");
    const std::string g = svg.substr(start, svg.find("\n</g>\n", start) - start);
    std::set<int> found;
    for (const Centre& c : centres(g)) found.insert(c.index);
    return found;
  };
  EXPECT_EQ(waypointsOf("file1-waypoints"), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(waypointsOf("file2-waypoints"), (std::set<int>{3, 4}));
  // Every link lies under every waypoint.
  EXPECT_LT(svg.find("<g id=\"file2-links\""), svg.find("<g id=\"file1-waypoints\""));
}

// Labels of a crowded map: none overlaps another or a waypoint other than
// its own; where there is no room, the label is left out and the tooltip
// stays.
TEST_F(SvgTest, CrowdedLabelsDoNotOverlap) {
  WptFile file;
  // 72 columns across the map's 1000 pixels, 14 pixels apart: less than a
  // label of three digits is wide. And a clump.
  for (int i = 0; i < 432; ++i) file.waypoints.push_back(waypointAt(float(i % 72), float(i / 72), {}));
  for (int i = 0; i < 20; ++i)
    file.waypoints.push_back(waypointAt(30.0f + 0.1f * float(i % 4), 20.0f + 0.2f * float(i / 4), {}));
  const std::string svg = picture(file);
  struct Label {
    int index;
    double left, top, right, bottom;
  };
  // The digits of the picture's font at 10 pixels: 6.36 pixels wide and
  // 7.3 above the baseline.
  std::vector<Label> labels;
  std::vector<Centre> all = centres(svg);
  ASSERT_EQ(all.size(), file.waypoints.size());
  for (size_t at = svg.find("<g id=\"wp"); at != std::string::npos; at = svg.find("<g id=\"wp", at + 1)) {
    const std::string g = svg.substr(at, svg.find("</g>", at) - at);
    const int index = std::atoi(g.c_str() + 9);
    EXPECT_NE(g.find("<title>Waypoint " + std::to_string(index) + "\n"), std::string::npos) << index;
    const size_t text = g.find("<text");
    if (text == std::string::npos) continue;
    const std::string label = g.substr(text);
    const size_t open = label.find('>') + 1;
    EXPECT_EQ(label.substr(open, label.find("</text>") - open), std::to_string(index));
    const double x = attribute(label, "x"), y = attribute(label, "y");
    labels.push_back({index, x, y - 7.3, x + 6.36 * double(std::to_string(index).size()), y});
  }
  EXPECT_GT(labels.size(), 60u);
  EXPECT_LT(labels.size(), all.size() - 100);
  EXPECT_NE(svg.find("labels: " + std::to_string(all.size() - labels.size()) + " left out for room"),
            std::string::npos);
  for (size_t a = 0; a < labels.size(); ++a) {
    const Label& l = labels[a];
    for (size_t b = a + 1; b < labels.size(); ++b) {
      const Label& m = labels[b];
      EXPECT_FALSE(l.left < m.right && m.left < l.right && l.top < m.bottom && m.top < l.bottom)
          << "labels " << l.index << " and " << m.index;
    }
    // Clear of every other waypoint's dot (radius 6, and its outline).
    for (const Centre& c : all) {
      if (c.index == l.index) continue;
      const double nearestX = std::max(l.left, std::min(c.x, l.right));
      const double nearestY = std::max(l.top, std::min(c.y, l.bottom));
      EXPECT_GT(std::hypot(nearestX - c.x, nearestY - c.y), 6.5) << "label " << l.index << " on waypoint " << c.index;
    }
  }
}

// Two floors of a map, one above the other, with stairs between them: a
// height range draws one floor and the links within it, each waypoint where
// any other range's picture puts it.
TEST_F(SvgTest, HeightRangeDrawsOneFloor) {
  WptFile file;
  const float corners[4][2] = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
  for (int floor = 0; floor < 2; ++floor) {
    for (int k = 0; k < 4; ++k) {
      const int i = 4 * floor + k;
      std::vector<int16_t> paths = {int16_t(4 * floor + (k + 1) % 4), int16_t(4 * floor + (k + 3) % 4)};
      if (i == 3) paths.push_back(4);  // the stairs, both ways
      if (i == 4) paths.push_back(3);
      if (i == 2) paths.push_back(6);  // a drop, one way
      // The upper floor a little aside, so that a test can tell the two apart.
      file.waypoints.push_back(
          waypointAt(corners[k][0] + 30.0f * float(floor), corners[k][1], paths, 0, {}, floor == 0 ? 0.0f : 300.0f));
    }
  }
  file.pairs = {{0, 2}, {0, 5}};
  const std::string path = put("floors.wpt", file);
  auto range = [](float low, float high) {
    HeightRange r;
    r.limited = true;
    r.low = low;
    r.high = high;
    return r;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const LinkSet floor1 = {{0, 1}, {1, 2}, {2, 3}, {0, 3}}, floor2 = {{4, 5}, {5, 6}, {6, 7}, {4, 7}};
  LinkSet both = floor1;
  both.insert(floor2.begin(), floor2.end());
  both.insert({3, 4});
  struct Case {
    HeightRange heights;
    std::set<int> drawn;
    LinkSet bothWays, oneWay, pairs;
    std::string shown;  // what the line under the title says
  };
  const Case cases[] = {
      {HeightRange(), {0, 1, 2, 3, 4, 5, 6, 7}, both, {{2, 6}}, {{0, 2}, {0, 5}}, ""},
      {range(-50, 50), {0, 1, 2, 3}, floor1, {}, {{0, 2}},
       "Only z -50 to 50: 4 of 8 waypoints, and the links between them"},
      {range(200, inf), {4, 5, 6, 7}, floor2, {}, {}, "Only z 200 and up: 4 of 8 waypoints"},
      {range(-inf, 300), {0, 1, 2, 3, 4, 5, 6, 7}, both, {{2, 6}}, {{0, 2}, {0, 5}},
       "Only z up to 300: 8 of 8 waypoints"},
      {range(0, 0), {0, 1, 2, 3}, floor1, {}, {{0, 2}}, "Only z 0 to 0: 4 of 8"},
      {range(1000, 2000), {}, {}, {}, {}, "Only z 1000 to 2000: 0 of 8"},
  };
  std::vector<Centre> everyRange;  // where pictures of a range put each waypoint
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string svg = pictureOf({path}, c.heights);
    const std::vector<Centre> drawn = centres(svg);
    std::set<int> indices;
    for (const Centre& centre : drawn) indices.insert(centre.index);
    EXPECT_EQ(indices, c.drawn);
    EXPECT_EQ(linksIn(svg, "file1-paths", false), c.bothWays);
    EXPECT_EQ(linksIn(svg, "file1-paths-one-way", true), c.oneWay);
    EXPECT_EQ(linksIn(svg, "file1-pairs", false), c.pairs);
    const size_t at = svg.find("class=\"height-range\"");
    if (c.shown.empty()) {
      EXPECT_EQ(at, std::string::npos);
    } else {
      ASSERT_NE(at, std::string::npos);
      EXPECT_NE(svg.substr(at, svg.find("</text>", at) - at).find(c.shown), std::string::npos);
    }
    if (!c.heights.limited) continue;
    if (everyRange.empty()) everyRange.resize(8, Centre{-1, 0, 0});
    for (const Centre& centre : drawn) {
      Centre& seen = everyRange[size_t(centre.index)];
      if (seen.index < 0) seen = centre;
      EXPECT_DOUBLE_EQ(centre.x, seen.x) << centre.index;
      EXPECT_DOUBLE_EQ(centre.y, seen.y) << centre.index;
    }
  }
}

// The notes stand under the title, in the picture as in the report.
TEST_F(SvgTest, NotesStandUnderTheTitle) {
  WptFile forest, anzio;
  forest.mapname = "dod_forest";
  anzio.mapname = "dod_anzio";
  forest.waypoints = anzio.waypoints = {waypointAt(0, 0, {0})};
  const std::string forestPath = put("forest_axis.wpt", forest);
  std::string svg = pictureOf({forestPath, put("anzio_allies.wpt", anzio)});
  // One note, on as many lines as the picture's width takes: the width
  // follows the files' names, and so the length of the test's folder.
  EXPECT_EQ(linesOfClass(svg, "note"),
            "Note: the files name different maps: dod_forest and dod_anzio; navmeld names the result after the first");
  // The map starts below the note's last line.
  const double noteY = attribute(svg.substr(svg.rfind("class=\"note\"")), "y");
  const size_t map = svg.find("fill=\"#f4f4f0\"");
  EXPECT_GT(attribute(svg.substr(svg.rfind("<rect", map)), "y"), noteY);
  svg = pictureOf({forestPath, put("forest_allies.wpt", forest)});
  EXPECT_EQ(occurrences(svg, "class=\"note\""), 0u);
}


// The title, the files' names and the notes stand in the picture's whole
// width, whatever the map's aspect: a tall and narrow map, a wide and flat
// one, and names far longer than a line. No text runs off an edge, and no
// two lines above the map cover each other.
TEST_F(SvgTest, TextFitsThePictureWhateverTheMapsAspect) {
  auto scatter = [](double halfWidth, double halfHeight) {
    WptFile file;
    for (int i = 0; i < 40; ++i)
      file.waypoints.push_back(waypointAt(float(halfWidth * std::sin(i * 1.7)), float(halfHeight * std::cos(i * 0.9)),
                                          {int16_t((i + 1) % 40)}));
    return file;
  };
  struct Case {
    std::string mapname, first, second;
    double halfWidth, halfHeight;
    std::string otherMap;  // the second file's map name: a note when it differs
  };
  const std::string longName = std::string(180, 'n') + "_allies.wpt";
  const Case cases[] = {
      {"dod_long_corridor_final", "dod_long_corridor_final_axis.wpt", "dod_long_corridor_final_allies.wpt", 300,
       2500, "dod_long_corridor_final"},
      {"dod_wide_open_plains", "dod_wide_open_plains_axis.wpt", "dod_wide_open_plains_allies.wpt", 4000, 150,
       "dod_wide_open_plains"},
      {std::string(31, '\x01'), "a b c d e f g h i j k l m n o p q r s t u v w x y z a b c d e f g h i j k l.wpt",
       longName, 300, 2500, "another map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    WptFile first = scatter(c.halfWidth, c.halfHeight), second = scatter(c.halfWidth, c.halfHeight);
    first.mapname = c.mapname;
    second.mapname = c.otherMap;
    const std::string svg = pictureOf({put(c.first, first), put(c.second, second)});
    const double width = attribute(svg, "width");
    const double mapTop = attribute(svg.substr(svg.rfind("<rect", svg.find("fill=\"#f4f4f0\""))), "y");
    std::vector<TextBox> header;
    for (const TextBox& box : textBoxes(svg)) {
      EXPECT_GE(box.left, 0) << box.text;
      EXPECT_LE(box.right, width) << box.text;
      if (box.bottom < mapTop) header.push_back(box);
    }
    ASSERT_GE(header.size(), 2u);
    EXPECT_EQ(header[0].role, "title");
    EXPECT_NE(std::find_if(header.begin(), header.end(), [](const TextBox& b) { return b.role == "files"; }),
              header.end());
    for (size_t a = 0; a < header.size(); ++a)
      for (size_t b = a + 1; b < header.size(); ++b)
        EXPECT_FALSE(header[a].left < header[b].right && header[b].left < header[a].right &&
                     header[a].top < header[b].bottom && header[b].top < header[a].bottom)
            << header[a].text << " | " << header[b].text;
  }
}

// The files' names stand beside the title, on its baseline and ending at
// the right edge, where both fit on one line; else under it: beside a
// title that fits alone but not with them, and under a title that takes
// two lines.
TEST_F(SvgTest, TheFilesStandBesideTheTitleWhereBothFit) {
  struct Case {
    std::string mapname, file;
    bool beside;
  };
  const Case cases[] = {
      {"dod_a", "a.wpt", true},
      {std::string(31, 'W'), std::string(150, 'f') + ".wpt", false},
      {std::string(31, '\x01'), "a.wpt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WptFile file;
    file.mapname = c.mapname;
    file.waypoints = {at(0, 0, {1}), at(0, 100, {0})};  // a narrow map: the least width
    const std::string svg = picture(file, c.file);
    std::vector<TextBox> title, files;
    std::string filesText;
    for (const TextBox& box : textBoxes(svg)) {
      if (box.role == "title") title.push_back(box);
      if (box.role == "files") files.push_back(box);
      if (box.role == "files") filesText += box.text;
    }
    ASSERT_FALSE(title.empty());
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(title.size(), c.mapname[0] == '\x01' ? 2u : 1u);
    EXPECT_NE(filesText.find(c.file), std::string::npos) << filesText;
    // The first baseline of each.
    auto baseline = [&](const std::string& role) {
      return attribute(svg.substr(svg.find("<text class=\"" + role + "\"")), "y");
    };
    if (c.beside) {
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(baseline("files"), baseline("title"));
      EXPECT_DOUBLE_EQ(files[0].right, attribute(svg, "width") - 20);
    } else {
      EXPECT_GT(files[0].top, title.back().bottom);
      EXPECT_DOUBLE_EQ(files[0].left, title[0].left);
    }
  }
}

// A map with more distinct links than a picture draws: each waypoint keeps
// its nearest, the legend and the title area say how many of how many are
// drawn, and the tooltips and the report still name every link. One fewer
// waypoint, and every link is drawn.
TEST_F(SvgTest, ADenseMapIsThinnedAndSaysSo) {
  struct Case {
    int count;             // waypoints, each linked to every other
    size_t drawn;          // lines drawn
  };
  for (const Case& c : {Case{200, 19900}, Case{201, 20000}}) {
    SCOPED_TRACE(c.count);
    WptFile file;
    std::vector<int16_t> all;
    for (int t = 0; t < c.count; ++t) all.push_back(int16_t(t));
    for (int i = 0; i < c.count; ++i)
      file.waypoints.push_back(waypointAt(float(1000 * std::sin(i * 2.3)), float(1000 * std::cos(i * 1.1)), all));
    MergeView view;
    std::string refused;
    std::vector<std::string> error;
    ASSERT_TRUE(loadMergeView({put("dense.wpt", file)}, &view, &refused, &error));
    const std::string svg = pictureOf({dir_.file("dense.wpt")});
    const size_t lines = size_t(c.count) * size_t(c.count - 1) / 2;
    const LinkSet drawn = linksIn(svg, "file1-paths", false);
    EXPECT_EQ(drawn.size(), c.drawn);
    const std::string total = std::to_string(c.count * c.count);
    if (c.drawn < lines) {
      EXPECT_NE(svg.find(">path links: " + total + " (" + std::to_string(c.drawn) + " of " + std::to_string(lines) +
                         " lines drawn)<"),
                std::string::npos);
      EXPECT_NE(svg.find(std::to_string(c.drawn) + " of " + std::to_string(lines) + " lines drawn, each waypoint's"),
                std::string::npos);
    } else {
      EXPECT_NE(svg.find(">path links: " + total + " (" + std::to_string(lines) + " lines)<"), std::string::npos);
      EXPECT_EQ(svg.find("class=\"thinned\""), std::string::npos);
    }
    // Each waypoint's nearest one is linked to it.
    const std::vector<Centre> all_ = centres(svg);
    for (const Centre& a : all_) {
      int nearest = -1;
      double best = 1e300;
      for (const Centre& b : all_) {
        const double d = std::hypot(a.x - b.x, a.y - b.y);
        if (b.index != a.index && d < best) best = d, nearest = b.index;
      }
      EXPECT_EQ(drawn.count({std::min(a.index, nearest), std::max(a.index, nearest)}), 1u) << a.index;
    }
    // Every link in the tooltips and the report.
    EXPECT_NE(svg.find("paths to (" + std::to_string(c.count) + "): 0-" + std::to_string(c.count - 1) + "\n"),
              std::string::npos);
    const std::string report = reportText(view);
    std::string every;
    for (int t = 0; t < c.count; ++t) every += (t ? " " : "") + std::to_string(t);
    EXPECT_NE(report.find("waypoint 7: x "), std::string::npos);
    EXPECT_NE(report.find(", paths (" + std::to_string(c.count) + "): " + every + ","), std::string::npos);
    EXPECT_NE(report.find("path links: " + total + "\n"), std::string::npos);
  }
}

// Ticks along the bottom and the left edge stand where their map units lie
// (a waypoint at x 500 stands under the tick "500"); the scale bar is as
// long as its map units are on the map.
TEST_F(SvgTest, TheMapCarriesAScale) {
  WptFile file;
  file.waypoints = {waypointAt(0, 0, {1}), waypointAt(1000, 0, {0}), waypointAt(500, 400, {}),
                    waypointAt(100, 400, {})};
  const std::string svg = picture(file);
  const std::vector<Centre> all = centres(svg);
  ASSERT_EQ(all.size(), 4u);
  // Each tick's text and the position of its label, along its axis.
  auto ticks = [&](const std::string& axis, const std::string& along) {
    std::map<std::string, double> found;
    const std::string role = "class=\"" + axis + "-tick\"";
    for (size_t at = svg.find(role); at != std::string::npos; at = svg.find(role, at + 1)) {
      const size_t open = svg.find('>', at);
      found[svg.substr(open + 1, svg.find('<', at) - open - 1)] = attribute(svg.substr(at), along);
    }
    return found;
  };
  std::map<std::string, double> xTicks = ticks("x", "x"), yTicks = ticks("y", "y");
  // 1000 units to 1000 pixels: a tick each 100 units.
  for (const char* x : {"0", "100", "500", "1000"}) EXPECT_EQ(xTicks.count(x), 1u) << x;
  for (const char* y : {"0", "100", "400"}) EXPECT_EQ(yTicks.count(y), 1u) << y;
  EXPECT_NEAR(xTicks["500"], all[2].x, 0.1);
  EXPECT_NEAR(xTicks["0"], all[0].x, 0.1);
  EXPECT_NEAR(yTicks["400"] - 3.5, all[2].y, 0.1);  // the label's baseline is 3.5 below the tick
  EXPECT_NEAR(yTicks["0"] - 3.5, all[0].y, 0.1);
  const std::string bar = group(svg, "scale-bar");
  const std::vector<std::string> x1 = attributes(bar, "x1"), x2 = attributes(bar, "x2");
  ASSERT_FALSE(x1.empty());
  const size_t label = svg.find("class=\"scale\"");
  ASSERT_NE(label, std::string::npos);
  const size_t open = svg.find('>', label);
  const double units = std::atof(svg.substr(open + 1, svg.find(" map units<", label) - open - 1).c_str());
  const double pixelsPerUnit = (all[1].x - all[0].x) / 1000;
  EXPECT_NEAR(std::atof(x2[0].c_str()) - std::atof(x1[0].c_str()), units * pixelsPerUnit, 0.1);
  // The coordinates of each waypoint are in its tooltip.
  EXPECT_NE(svg.find("<title>Waypoint 2\nx 500, y 400, z 16\n"), std::string::npos);
}

}  // namespace

/*
 * Checks the picture by its text. A WptFile built in memory is encoded, written to a temporary
 * directory, loaded with loadMergeView and drawn with writeSvg, so the loader's handling of links
 * takes part in the result. The tests then look for, or count, pieces of markup in the file read
 * back. They depend on the exact ids and attribute order that the drawing code writes.
 */
#include "waypoint_svg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "wpt_builder.h"

namespace {

// x and y are the bit patterns of 32-bit floats, not numbers: 0x42c80000 stands for 100.
WptWaypoint at(uint32_t x, uint32_t y, std::vector<int16_t> paths, uint32_t flags = 0, std::vector<int16_t> ways = {}) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = x;
  w.origin[1] = y;
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

// Moves on by one character after a match, so overlapping matches count too.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The text of the group with that id.
std::string group(const std::string& svg, const std::string& id) {
  // Cuts at the first closing tag, so it suits groups without groups inside, such as "paths" and
  // "ways". A missing id gives an empty text, in which nothing is counted.
  size_t start = svg.find("<g id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  return svg.substr(start, svg.find("</g>", start) - start);
}

class SvgTest : public ::testing::Test {
 protected:
  void TearDown() override { clearStore(); }
  // The picture of the file, loaded alone.
  std::string picture(const WptFile& file, const std::string& name = "f.wpt") {
    // EXPECT is used throughout because the ASSERT macros need a function that returns void.
    std::string path = dir_.file(name);
    EXPECT_TRUE(writeBytes(path, encodeWpt(file)));
    MergeView view;
    std::string refused;
    std::vector<std::string> error;
    EXPECT_TRUE(loadMergeView({path}, &view, &refused, &error));
    std::string svg = dir_.file("f.svg");
    FILE* out = std::fopen(svg.c_str(), "wb");
    EXPECT_TRUE(out && writeSvg(out, view));
    if (out) std::fclose(out);
    return readFileBytes(svg);
  }
  TempDir dir_;
};

TEST(XmlEscapedTest, EscapesMarkup) {
  EXPECT_EQ(xmlEscaped("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c'");
  EXPECT_EQ(xmlEscaped("&amp;"), "&amp;amp;");
}

TEST_F(SvgTest, MapNameAndPathAreXmlTextWhateverTheirBytes) {
  WptFile file;
  file.mapname = "a<b&c\xff\x01]]>";
  file.description = "d<e&f\xfe\n\"g\"";
  file.waypoints = {at(0, 0, {0})};
  std::string svg = picture(file, "x&y.wpt");
  EXPECT_NE(svg.find("a&lt;b&amp;c\\xff\\x01]]&gt;"), std::string::npos);
  // The "<" at the end shows that the description runs up to the closing tag and was not
  // shortened.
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
  // Only 0,2 can be drawn: 2,0 repeats it, 1,1 has no length and 700 names no waypoint.
  file.pairs = {{0, 2}, {2, 0}, {1, 1}, {0, 700}};
  std::string svg = picture(file);
  // The lines are p0-1 and p0-2; the links 0 to 0 and 1 to 1 draw nothing. The legend's sample
  // lines have no id and so do not count.
  EXPECT_EQ(occurrences(svg, "<line id=\"p"), 2u);
  EXPECT_EQ(occurrences(svg, "<line id=\"p0-1\""), 1u);
  EXPECT_EQ(occurrences(svg, "<line id=\"p0-2\""), 1u);
  EXPECT_EQ(occurrences(svg, "<line id=\"w"), 1u);
  EXPECT_EQ(occurrences(svg, "<line id=\"w0-1\""), 1u);
  EXPECT_EQ(occurrences(svg, "<line id=\"r"), 1u);  // one pair, both orders; the others draw nothing
  // Counted inside the group because the legend's sample of a one-way path uses the same marker.
  EXPECT_EQ(occurrences(group(svg, "paths"), "marker-end=\"url(#path-arrow)\""), 1u);
  EXPECT_EQ(occurrences(group(svg, "ways"), "marker-end=\"url(#way-arrow)\""), 1u);
}

}  // namespace

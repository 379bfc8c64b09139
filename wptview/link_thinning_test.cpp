#include "link_thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Point {
  double x, y;
};

// Every link between the points, and the length of each.
void allLinks(const std::vector<Point>& points, std::vector<Link>* links, std::vector<double>* lengths) {
  for (size_t a = 0; a < points.size(); ++a) {
    for (size_t b = a + 1; b < points.size(); ++b) {
      links->push_back({int32_t(a), int32_t(b)});
      lengths->push_back(std::hypot(points[a].x - points[b].x, points[a].y - points[b].y));
    }
  }
}

size_t keptCount(const std::vector<bool>& kept) {
  size_t n = 0;
  for (bool k : kept) n += k ? 1 : 0;
  return n;
}

TEST(LinkThinningTest, NoMoreThanTheLimitLeavesEveryLink) {
  const std::vector<Link> links = {{0, 1}, {1, 2}, {0, 2}};
  EXPECT_EQ(thinLinks(3, links, {1, 2, 3}, 3), std::vector<bool>(3, true));
  EXPECT_EQ(thinLinks(3, links, {1, 2, 3}, 100), std::vector<bool>(3, true));
  EXPECT_EQ(thinLinks(0, {}, {}, 0), std::vector<bool>{});
}

// A tight cluster and a few points far off, every point linked to every
// other: each point keeps its shortest link, the far ones too, before any
// point gets a second; then the shorter links of the next round go first.
TEST(LinkThinningTest, EachPointKeepsItsShortestLinksFirst) {
  std::vector<Point> points;
  for (int i = 0; i < 20; ++i) points.push_back({double(i % 5), double(i / 5)});
  for (int i = 0; i < 4; ++i) points.push_back({1000.0 + 300 * i, 5000.0 - 200 * i * i});
  std::vector<Link> links;
  std::vector<double> lengths;
  allLinks(points, &links, &lengths);
  // 24 points have at most 24 shortest links.
  for (size_t limit : {size_t(24), size_t(30), size_t(100)}) {
    SCOPED_TRACE(limit);
    const std::vector<bool> kept = thinLinks(points.size(), links, lengths, limit);
    EXPECT_EQ(keptCount(kept), limit);
    // Each point's shortest link: the rounds start with it.
    for (size_t p = 0; p < points.size(); ++p) {
      size_t shortest = links.size();
      for (size_t k = 0; k < links.size(); ++k)
        if ((size_t(links[k].from) == p || size_t(links[k].to) == p) &&
            (shortest == links.size() || lengths[k] < lengths[shortest]))
          shortest = k;
      EXPECT_TRUE(kept[shortest]) << "point " << p;
    }
  }
  // The longest link of all, between two far points, is not among the first.
  size_t longest = 0;
  for (size_t k = 0; k < links.size(); ++k)
    if (lengths[k] > lengths[longest]) longest = k;
  EXPECT_FALSE(thinLinks(points.size(), links, lengths, 100)[longest]);
}

// Where the limit falls inside a round, the shortest links of that round
// are the ones kept. Three pairs of points, each pair's own link the
// shortest at both its ends (round 0), and three longer links between the
// pairs (round 1); each round's links listed longest first, so that keeping
// them in the order given keeps the wrong ones.
TEST(LinkThinningTest, TheLimitInsideARoundKeepsItsShortestLinks) {
  const std::vector<Link> links = {{4, 5}, {2, 3}, {0, 1}, {4, 0}, {1, 3}, {0, 2}};
  const std::vector<double> lengths = {3, 2, 1, 12, 11, 10};
  struct Case {
    size_t limit;
    std::vector<bool> kept;
  };
  const Case cases[] = {
      {1, {false, false, true, false, false, false}},
      {2, {false, true, true, false, false, false}},
      {3, {true, true, true, false, false, false}},
      {4, {true, true, true, false, false, true}},
      {5, {true, true, true, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(thinLinks(6, links, lengths, c.limit), c.kept);
  }
}

// The same links give the same choice, ties included.
TEST(LinkThinningTest, TiesAreBrokenTheSameWayEachTime) {
  std::vector<Point> points;
  for (int i = 0; i < 30; ++i) points.push_back({double(i % 6), double(i / 6)});  // many equal lengths
  std::vector<Link> links;
  std::vector<double> lengths;
  allLinks(points, &links, &lengths);
  const std::vector<bool> first = thinLinks(points.size(), links, lengths, 50);
  EXPECT_EQ(keptCount(first), 50u);
  EXPECT_EQ(thinLinks(points.size(), links, lengths, 50), first);
}

}  // namespace

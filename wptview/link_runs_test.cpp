#include "link_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// The steps of the runs, each as (from, to), or with the lower end first
// when the runs are undirected; sorted.
Pairs steps(const std::vector<std::vector<int32_t>>& runs, bool directed) {
  Pairs out;
  for (const std::vector<int32_t>& run : runs) {
    EXPECT_GE(run.size(), 2u);
    for (size_t k = 1; k < run.size(); ++k) {
      int32_t a = run[k - 1], b = run[k];
      if (!directed && b < a) std::swap(a, b);
      out.push_back({a, b});
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

Pairs asPairs(const std::vector<Link>& links, bool directed) {
  Pairs out;
  for (const Link& l : links) {
    int32_t a = l.from, b = l.to;
    if (!directed && b < a) std::swap(a, b);
    out.push_back({a, b});
  }
  std::sort(out.begin(), out.end());
  return out;
}

size_t pointsWritten(const std::vector<std::vector<int32_t>>& runs) {
  size_t n = 0;
  for (const std::vector<int32_t>& run : runs) n += run.size();
  return n;
}

TEST(JoinLinksTest, EveryLinkOnceAndEndsShared) {
  struct Case {
    const char* name;
    size_t points;
    std::vector<Link> links;
    bool directed;
    size_t maxRuns;
  };
  std::vector<Link> complete;  // every pair of 9 points: each point has 8 links
  for (int32_t a = 0; a < 9; ++a)
    for (int32_t b = a + 1; b < 9; ++b) complete.push_back({a, b});
  const Case cases[] = {
      {"chain given out of order", 5, {{2, 3}, {0, 1}, {3, 4}, {1, 2}}, false, 1},
      {"chain given backwards", 4, {{3, 2}, {2, 1}, {1, 0}}, false, 1},
      {"directed cycle", 3, {{1, 2}, {0, 1}, {2, 0}}, true, 1},
      // Directed runs never go against a link: two links into point 1.
      {"directed, meeting", 3, {{0, 1}, {2, 1}}, true, 2},
      {"star", 5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}, false, 4},
      {"complete", 9, complete, false, 5},
      {"none", 3, {}, false, 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::vector<int32_t>> runs = joinLinks(c.points, c.links, c.directed);
    EXPECT_EQ(steps(runs, c.directed), asPairs(c.links, c.directed)) << c.name;
    EXPECT_LE(runs.size(), c.maxRuns) << c.name;
    EXPECT_EQ(runs.empty(), c.links.empty()) << c.name;
    EXPECT_EQ(pointsWritten(runs), c.links.size() + runs.size()) << c.name;
  }
}

// Links that run both ways as two directed links, and links given twice:
// each is a step of its own.
TEST(JoinLinksTest, RepeatedLinksAreEachDrawn) {
  const std::vector<Link> links = {{0, 1}, {1, 0}, {0, 1}, {2, 3}};
  for (bool directed : {false, true}) {
    const std::vector<std::vector<int32_t>> runs = joinLinks(4, links, directed);
    EXPECT_EQ(steps(runs, directed), asPairs(links, directed)) << directed;
  }
}

// A many-link graph like a map's: a grid with its neighbours and some long
// links. The runs are far fewer than the links.
TEST(JoinLinksTest, AGridJoinsIntoFewRuns) {
  const int32_t side = 30;
  std::vector<Link> links;
  for (int32_t p = 0; p < side * side; ++p) {
    if (p % side + 1 < side) links.push_back({p, p + 1});
    if (p + side < side * side) links.push_back({p, p + side});
    if (p % 37 == 0) links.push_back({p, (p * 7 + 11) % (side * side)});
  }
  const std::vector<std::vector<int32_t>> runs = joinLinks(size_t(side * side), links, false);
  EXPECT_EQ(steps(runs, false), asPairs(links, false));
  EXPECT_LT(runs.size(), links.size() / 4);
}

}  // namespace

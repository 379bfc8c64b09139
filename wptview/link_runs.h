// Joins the links of a picture into runs, so that a run of links that meet
// end to end is one polyline and each shared end is written once: what keeps
// the picture of a map with half a million links small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct Link {
  int32_t from = 0, to = 0;
};

// The links at each point, in one array: the indexes of those at point p
// in `at`, from start[p] to start[p + 1], in the order of `links`. A
// directed link is at its `from` only, an undirected one at both ends.
struct LinksAtPoints {
  std::vector<size_t> start, at;
};
LinksAtPoints linksAtPoints(size_t points, const std::vector<Link>& links, bool directed);

// Each link exactly once, as the step between two neighbours of one run (a
// list of points). A directed run follows each link from `from` to `to`; an
// undirected one either way. From each point in turn, unused links are
// followed until the run's end has none left.
std::vector<std::vector<int32_t>> joinLinks(size_t points, const std::vector<Link>& links, bool directed);

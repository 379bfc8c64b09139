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

// Each link exactly once, as the step between two neighbours of one run (a
// list of points). A directed run follows each link from `from` to `to`; an
// undirected one either way. From each point in turn, unused links are
// followed until the run's end has none left.
std::vector<std::vector<int32_t>> joinLinks(size_t points, const std::vector<Link>& links, bool directed);

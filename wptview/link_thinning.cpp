#include "link_thinning.h"

#include <algorithm>
#include <cstdint>

std::vector<bool> thinLinks(size_t points, const std::vector<Link>& links, const std::vector<double>& lengths,
                            size_t limit) {
  const size_t count = links.size();
  if (count <= limit) return std::vector<bool>(count, true);
  // A link's round: the lower of its places in its two ends' lists of
  // links, each list shortest first (the index breaks ties, so that every
  // run draws the same).
  auto shorter = [&](size_t a, size_t b) { return lengths[a] < lengths[b] || (lengths[a] == lengths[b] && a < b); };
  LinksAtPoints table = linksAtPoints(points, links, false);
  const std::vector<size_t>& start = table.start;
  std::vector<size_t>& at = table.at;
  std::vector<uint32_t> round(count, UINT32_MAX);
  for (size_t p = 0; p < points; ++p) {
    std::sort(at.begin() + long(start[p]), at.begin() + long(start[p + 1]), shorter);
    for (size_t k = start[p]; k < start[p + 1]; ++k) round[at[k]] = std::min(round[at[k]], uint32_t(k - start[p]));
  }
  std::vector<size_t> order(count);
  for (size_t k = 0; k < count; ++k) order[k] = k;
  std::nth_element(order.begin(), order.begin() + long(limit), order.end(), [&](size_t a, size_t b) {
    return round[a] < round[b] || (round[a] == round[b] && shorter(a, b));
  });
  std::vector<bool> kept(count, false);
  for (size_t k = 0; k < limit; ++k) kept[order[k]] = true;
  return kept;
}

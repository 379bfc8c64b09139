/*
 * Groups the links by point with a counting sort, then walks that table greedily, taking unused
 * links from one point to the next until the walk is stuck.
 */
#include "link_runs.h"

LinksAtPoints linksAtPoints(size_t points, const std::vector<Link>& links, bool directed) {
  LinksAtPoints table;
  std::vector<size_t>& start = table.start;
  start.assign(points + 1, 0);
  for (const Link& link : links) {
    ++start[size_t(link.from) + 1];
    if (!directed) ++start[size_t(link.to) + 1];
  }
  // The counts were stored one slot up, so the running sum turns start[p] into p's first slot.
  // Undirected links 0-1 and 1-2 over three points count as 0,1,2,1 and become 0,1,3,4.
  for (size_t p = 0; p < points; ++p) start[p + 1] += start[p];
  table.at.resize(links.size() * (directed ? 1 : 2));
  std::vector<size_t> fill(start.begin(), start.end() - 1);
  for (size_t k = 0; k < links.size(); ++k) {
    table.at[fill[size_t(links[k].from)]++] = k;
    if (!directed) table.at[fill[size_t(links[k].to)]++] = k;
  }
  return table;
}

std::vector<std::vector<int32_t>> joinLinks(size_t points, const std::vector<Link>& links, bool directed) {
  const LinksAtPoints table = linksAtPoints(points, links, directed);
  const std::vector<size_t>& start = table.start;
  const std::vector<size_t>& at = table.at;
  std::vector<bool> used(links.size(), false);
  std::vector<size_t> next(start.begin(), start.end() - 1);  // the first link at p that may be unused
  // next[p] only moves forward, which holds because a used link never becomes unused; all the
  // walks together therefore skip each table entry at most once.
  auto unusedAt = [&](size_t p, size_t* link) {
    while (next[p] < start[p + 1] && used[at[next[p]]]) ++next[p];
    if (next[p] == start[p + 1]) return false;
    *link = at[next[p]];
    return true;
  };
  std::vector<std::vector<int32_t>> runs;
  for (size_t p = 0; p < points; ++p) {
    size_t link;
    while (unusedAt(p, &link)) {
      std::vector<int32_t> run{int32_t(p)};
      size_t end = p;
      while (unusedAt(end, &link)) {
        used[link] = true;
        const Link& l = links[link];
        end = size_t(size_t(l.from) == end ? l.to : l.from);
        run.push_back(int32_t(end));
      }
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

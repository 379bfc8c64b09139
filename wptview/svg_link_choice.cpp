/*
 * Sorts the map's links into lists per file and cuts the lists down when there are too many lines
 * to draw. collectLinks is run once for paths and once for ways, and thinLines then takes both
 * results together and shortens them in place, so a linkCount taken before it and one taken after
 * can differ. Pair entries go through collectPairs and are neither counted nor thinned here.
 * `drawn` needs an entry for every waypoint of the view.
 */
#include "svg_link_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "link_thinning.h"

std::vector<FileLinks> collectLinks(const MergeView& view, const std::vector<bool>& drawn, bool ways) {
  const size_t count = view.waypoints.size();
  std::vector<bool> linked(count * count, false);  // linked[from * count + to]
  auto listOf = [&](size_t i) -> const std::vector<int16_t>& {
    return ways ? view.waypoints[i].ways : view.waypoints[i].paths;
  };
  // All links are marked first, as whether a link runs both ways depends on the other waypoint's
  // list. Targets are used as indices directly, so each must be a waypoint of the view.
  for (size_t i = 0; i < count; ++i)
    for (int16_t t : listOf(i)) linked[i * count + size_t(t)] = true;
  std::vector<FileLinks> files(view.sources.size());
  for (size_t i = 0; i < count; ++i) {
    if (!drawn[i]) continue;
    FileLinks& file = files[size_t(view.waypoints[i].source)];
    for (int16_t target : listOf(i)) {
      const size_t t = size_t(target);
      if (t == i || !drawn[t]) continue;  // a link to itself has no length to draw
      const bool both = linked[t * count + i];
      // With links 3 to 7 and 7 to 3, waypoint 3 adds the line and waypoint 7 skips it. Nothing is
      // lost, as both ends are known to be drawn by now.
      if (both && t < i) continue;  // drawn from the lower end
      (both ? file.bothWays : file.oneWay).push_back({int32_t(i), int32_t(t)});
    }
  }
  return files;
}

// The distinct pair entries between two drawn waypoints, each in the group
// of the file whose table holds it.
std::vector<std::vector<Link>> collectPairs(const MergeView& view, const std::vector<bool>& drawn) {
  const int32_t count = int32_t(view.waypoints.size());
  std::set<std::pair<int32_t, int32_t>> seen;
  std::vector<std::vector<Link>> files(view.sources.size());
  for (size_t k = 0; k < view.pairs.size(); ++k) {
    const PairEntry& pair = view.pairs[k];
    int32_t a = std::min(pair.first, pair.second), b = std::max(pair.first, pair.second);
    // The order of the tests matters: the range is checked before `drawn` is indexed, and only an
    // entry that passes everything else is put in `seen`. As the ends are sorted, 5-2 and 2-5 are
    // one pair, and the first entry decides the file.
    if (a < 0 || b >= count || a == b || !drawn[size_t(a)] || !drawn[size_t(b)] || !seen.insert({a, b}).second)
      continue;
    files[size_t(pairSource(view, k))].push_back({a, b});
  }
  return files;
}

size_t linkCount(const std::vector<FileLinks>& files) {
  size_t n = 0;
  for (const FileLinks& f : files) n += f.bothWays.size() + f.oneWay.size();
  return n;
}

// Keeps at most kMaxLinesDrawn of the path and way lines of every file,
// chosen together (link_thinning.h).
void thinLines(const Layout& layout, std::vector<FileLinks>* paths, std::vector<FileLinks>* ways) {
  std::vector<std::vector<Link>*> lists;
  for (std::vector<FileLinks>* kind : {paths, ways})
    for (FileLinks& file : *kind) lists.insert(lists.end(), {&file.bothWays, &file.oneWay});
  std::vector<Link> all;
  std::vector<double> lengths;
  for (const std::vector<Link>* list : lists) {
    for (const Link& link : *list) {
      all.push_back(link);
      lengths.push_back(std::hypot(layout.x[size_t(link.to)] - layout.x[size_t(link.from)],
                                   layout.y[size_t(link.to)] - layout.y[size_t(link.from)]));
    }
  }
  // One answer per link, in the order of `all`. The loop below walks the same lists in the same
  // order, so a single running k matches each answer to its link.
  const std::vector<bool> kept = thinLinks(layout.x.size(), all, lengths, kMaxLinesDrawn);
  size_t k = 0;
  for (std::vector<Link>* list : lists) {
    std::vector<Link> keep;
    for (const Link& link : *list)
      if (kept[k++]) keep.push_back(link);
    list->swap(keep);
  }
}


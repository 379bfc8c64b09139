// Which links wptview's picture draws: each distinct link between two drawn
// waypoints once, in the group of its file and kind, the pair entries too;
// and, for a map with more than a renderer draws in good time, the ones
// kept (link_thinning.h).
#pragma once

#include <cstddef>
#include <vector>

#include "link_runs.h"
#include "merge_view.h"
#include "svg_layout.h"

// The most lines (distinct links) a picture draws: a map with more gets
// them thinned (link_thinning.h). Measured with rsvg-convert, 20 000 lines
// across the whole map take some 6 s to render, 50 000 some 17 s; the
// densest maps real map makers make hold a few thousand.
constexpr size_t kMaxLinesDrawn = 20000;

// The links of one kind that one file's group draws: each distinct link
// between two drawn waypoints once, a link that runs both ways once for
// both, from its lower end; a link belongs to the file of the waypoint it
// is drawn from.
struct FileLinks {
  std::vector<Link> bothWays, oneWay;
};

// Each file's way links (`ways`), or its path links.
std::vector<FileLinks> collectLinks(const MergeView& view, const std::vector<bool>& drawn, bool ways);

// The distinct pair entries between two drawn waypoints, each in the group
// of the file whose table holds it.
std::vector<std::vector<Link>> collectPairs(const MergeView& view, const std::vector<bool>& drawn);

// The lines of every file's links.
size_t linkCount(const std::vector<FileLinks>& files);

// Keeps at most kMaxLinesDrawn of the path and way lines of every file,
// chosen together (link_thinning.h).
void thinLines(const Layout& layout, std::vector<FileLinks>* paths, std::vector<FileLinks>* ways);

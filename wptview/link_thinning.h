// Chooses the links that a picture draws when it has more than a renderer
// can draw in good time: in rounds, each point's shortest link that is not
// yet kept, the shorter ones of a round first, until the limit is reached.
// So every point keeps its nearest links, a point whose links are all long
// keeps its shortest ones, and the long lines that would cross the whole
// map (and cost a renderer the most) go first.
#pragma once

#include <cstddef>
#include <vector>

#include "link_runs.h"

// Whether each of `links` (between `points` points, never from a point to
// itself) is kept, of `lengths` each: all of them when there are no more
// than `limit`, else exactly `limit`.
std::vector<bool> thinLinks(size_t points, const std::vector<Link>& links, const std::vector<double>& lengths,
                            size_t limit);

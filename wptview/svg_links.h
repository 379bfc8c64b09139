// The links of wptview's picture as SVG: runs of links as polylines in a
// few <path> elements, arrowheads for the links that run one way only, and
// one file's groups of them.
#pragma once

#include <cstddef>
#include <vector>

#include "link_runs.h"
#include "svg_layout.h"
#include "svg_link_choice.h"
#include "svg_out.h"

// One file's links of each kind, each kind one <path>, or two and their
// arrowheads for path and way links.
void drawFileLinks(SvgOut& out, const Layout& layout, size_t k, const std::vector<Link>& pairs,
                   const FileLinks& ways, const FileLinks& paths);

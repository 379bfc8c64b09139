// The tooltip of a waypoint in wptview's picture: its index, file, position,
// flags, links and warnings, escaped for XML.
#pragma once

#include <cstddef>
#include <string>

#include "merge_view.h"

std::string tooltip(const MergeView& view, size_t i);

// What the parts of wptview's picture share of its look: the files' and the
// links' colours, the sizes of the waypoints and arrowheads, the margins,
// and the axes' ticks.
#pragma once

#include "text_metrics.h"

// The two sides' colours, as meldpanel's Axis and Allies options show them.
const char* const kFileColour[2] = {"#ff8080", "#80ff80"};
const char kPathColour[] = "#505050";
const char kWayColour[] = "#2060d0";
const char kPairColour[] = "#a030b0";
const char kNoPathsColour[] = "#d00000";
const char kNotReachedColour[] = "#ff8c00";
const char kExemptRingColour[] = "#a0a0a0";

constexpr double kMargin = 40;      // around the map inside its frame, and left of the frame
constexpr double kSideMargin = 20;  // the least room left of and right of any text
constexpr double kRadius = 6;
constexpr double kStripStep = 36;  // spacing of the waypoints below the map
constexpr double kArrowLength = 10, kArrowWidth = 10;
const TextStyle kTickStyle{10, false};
// The axes' ticks: their length, and the baseline of the x axis's labels
// below it.
constexpr double kTickLength = 5, kTickLabelBelow = 16;

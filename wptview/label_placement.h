// Places the labels of a picture's points so that they stay legible: each
// label goes to the first of a few spots around its point where it overlaps
// no other point and comes no nearer than a small gap to a label placed
// before, and is left out where none is free.
#pragma once

#include <cstddef>
#include <vector>

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;  // y grows downwards
};

// True when the two boxes share more than an edge.
bool overlaps(const Box& a, const Box& b);

struct LabelRequest {
  double x = 0, y = 0;  // the centre of the labelled point
  double width = 0;     // of the label's text
};

// The labels' boxes, in the order of the requests, and for each whether it
// was placed. Each point covers a square of pointRadius about its centre;
// the spots keep that clear of its own label.
struct PlacedLabels {
  std::vector<Box> boxes;
  std::vector<bool> placed;
  size_t leftOut = 0;
};

PlacedLabels placeLabels(const std::vector<LabelRequest>& requests, double labelHeight, double pointRadius);

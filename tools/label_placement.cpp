#include "label_placement.h"

namespace {

// The spots around a point, the first the one a label has when nothing is
// in its way: above right, then the other corners, the sides, above and
// below. A label keeps a pixel of room from its point's square at the side.
Box spot(int k, const LabelRequest& r, double height, double radius) {
  const double nx = radius + 1, ny = radius;  // from the centre to the label's nearest edges
  const double w = r.width, h = height;
  switch (k) {
    case 0: return {r.x + nx, r.y - ny - h, r.x + nx + w, r.y - ny};
    case 1: return {r.x + nx, r.y + ny, r.x + nx + w, r.y + ny + h};
    case 2: return {r.x - nx - w, r.y - ny - h, r.x - nx, r.y - ny};
    case 3: return {r.x - nx - w, r.y + ny, r.x - nx, r.y + ny + h};
    case 4: return {r.x + nx, r.y - h / 2, r.x + nx + w, r.y + h / 2};
    case 5: return {r.x - nx - w, r.y - h / 2, r.x - nx, r.y + h / 2};
    case 6: return {r.x - w / 2, r.y - ny - h, r.x + w / 2, r.y - ny};
    default: return {r.x - w / 2, r.y + ny, r.x + w / 2, r.y + ny + h};
  }
}
constexpr int kSpots = 8;

// Labels keep this far apart on each side, so that two indices side by side
// do not read as one number.
constexpr double kLabelGap = 2;

Box grown(const Box& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

}  // namespace

bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PlacedLabels placeLabels(const std::vector<LabelRequest>& requests, double labelHeight, double pointRadius) {
  const size_t count = requests.size();
  std::vector<Box> points(count);
  for (size_t i = 0; i < count; ++i) {
    const LabelRequest& r = requests[i];
    points[i] = {r.x - pointRadius, r.y - pointRadius, r.x + pointRadius, r.y + pointRadius};
  }
  PlacedLabels out;
  out.boxes.assign(count, Box());
  out.placed.assign(count, false);
  // A plain search: even the densest map the format allows has 1022 points,
  // and most labels take their first spot.
  std::vector<size_t> taken;  // the labels placed so far
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < kSpots && !out.placed[i]; ++k) {
      const Box box = spot(k, requests[i], labelHeight, pointRadius);
      bool free = true;
      for (size_t j = 0; j < count && free; ++j) free = j == i || !overlaps(box, points[j]);
      const Box apart = grown(box, kLabelGap);
      for (size_t j = 0; j < taken.size() && free; ++j) free = !overlaps(apart, out.boxes[taken[j]]);
      if (!free) continue;
      out.boxes[i] = box;
      out.placed[i] = true;
      taken.push_back(i);
    }
    if (!out.placed[i]) ++out.leftOut;
  }
  return out;
}

#include "label_placement.h"

#include <algorithm>
#include <cmath>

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

// Boxes kept in the cells of a grid that they touch, so that a search looks
// only at the boxes near it: a dense map has a thousand points that all
// fail their spots. A box beyond the grid's edge is kept in the edge's cells.
class BoxGrid {
 public:
  BoxGrid(double left, double top, double right, double bottom)
      : left_(left), top_(top), columns_(cellsFor(right - left)), rows_(cellsFor(bottom - top)),
        cells_(columns_ * rows_) {}

  void add(const Box& box) {
    forCells(box, [&](std::vector<Box>& cell) {
      cell.push_back(box);
      return true;
    });
  }
  bool overlapsAny(const Box& box) {
    bool found = false;
    forCells(box, [&](std::vector<Box>& cell) {
      for (const Box& other : cell)
        if (overlaps(box, other)) found = true;
      return !found;
    });
    return found;
  }

 private:
  static constexpr double kCell = 32;
  static size_t cellsFor(double length) { return size_t(std::max(0.0, length) / kCell) + 1; }
  size_t index(double at, double start, size_t count) const {
    const double k = std::floor((at - start) / kCell);
    return k < 0 ? 0 : std::min(size_t(k), count - 1);
  }
  template <typename Visit>
  void forCells(const Box& box, Visit visit) {
    const size_t c0 = index(box.left, left_, columns_), c1 = index(box.right, left_, columns_);
    const size_t r0 = index(box.top, top_, rows_), r1 = index(box.bottom, top_, rows_);
    for (size_t r = r0; r <= r1; ++r)
      for (size_t c = c0; c <= c1; ++c)
        if (!visit(cells_[r * columns_ + c])) return;
  }

  double left_, top_;
  size_t columns_, rows_;
  std::vector<std::vector<Box>> cells_;
};

}  // namespace

bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

PlacedLabels placeLabels(const std::vector<LabelRequest>& requests, double labelHeight, double pointRadius) {
  const size_t count = requests.size();
  PlacedLabels out;
  out.boxes.assign(count, Box());
  out.placed.assign(count, false);
  if (count == 0) return out;
  double left = requests[0].x, top = requests[0].y, right = left, bottom = top;
  for (const LabelRequest& r : requests) {
    left = std::min(left, r.x);
    right = std::max(right, r.x);
    top = std::min(top, r.y);
    bottom = std::max(bottom, r.y);
  }
  BoxGrid points(left, top, right, bottom), labels(left, top, right, bottom);
  // No spot of a point overlaps its own square, so every square is an
  // obstacle to every label.
  for (const LabelRequest& r : requests)
    points.add({r.x - pointRadius, r.y - pointRadius, r.x + pointRadius, r.y + pointRadius});
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < kSpots && !out.placed[i]; ++k) {
      const Box box = spot(k, requests[i], labelHeight, pointRadius);
      if (points.overlapsAny(box) || labels.overlapsAny(grown(box, kLabelGap))) continue;
      out.boxes[i] = box;
      out.placed[i] = true;
      labels.add(box);
    }
    if (!out.placed[i]) ++out.leftOut;
  }
  return out;
}

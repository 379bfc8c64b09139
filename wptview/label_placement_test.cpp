#include "label_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double kHeight = 8, kRadius = 7;
// How far apart two labels stay, so that "12" beside "13" does not read as
// "1213".
constexpr double kGap = 2;

Box pointSquare(const LabelRequest& r) { return {r.x - kRadius, r.y - kRadius, r.x + kRadius, r.y + kRadius}; }
Box grown(const Box& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

// No two placed labels come nearer than the gap, and no label covers a
// point, its own or another's.
void expectLegible(const std::vector<LabelRequest>& requests, const PlacedLabels& labels) {
  ASSERT_EQ(labels.boxes.size(), requests.size());
  ASSERT_EQ(labels.placed.size(), requests.size());
  size_t leftOut = 0;
  for (size_t i = 0; i < requests.size(); ++i) {
    if (!labels.placed[i]) {
      ++leftOut;
      continue;
    }
    const Box& box = labels.boxes[i];
    EXPECT_NEAR(box.right - box.left, requests[i].width, 1e-9) << i;
    EXPECT_NEAR(box.bottom - box.top, kHeight, 1e-9) << i;
    for (size_t j = 0; j < requests.size(); ++j) {
      EXPECT_FALSE(overlaps(box, pointSquare(requests[j]))) << "label " << i << " covers point " << j;
      if (j != i && labels.placed[j]) {
        EXPECT_FALSE(overlaps(grown(box, kGap), labels.boxes[j])) << "labels " << i << " and " << j;
      }
    }
    // Beside its own point, not somewhere else.
    EXPECT_LT(box.left, requests[i].x + kRadius + 2) << i;
    EXPECT_GT(box.right, requests[i].x - kRadius - 2) << i;
    EXPECT_LT(box.top, requests[i].y + kRadius + 2) << i;
    EXPECT_GT(box.bottom, requests[i].y - kRadius - 2) << i;
  }
  EXPECT_EQ(labels.leftOut, leftOut);
}

TEST(OverlapsTest, SharedEdgesDoNotCount) {
  const Box a{0, 0, 10, 10};
  struct Case {
    Box b;
    bool overlap;
  };
  const Case cases[] = {
      {{5, 5, 15, 15}, true},  {{10, 0, 20, 10}, false}, {{0, 10, 10, 20}, false},
      {{2, 2, 3, 3}, true},    {{-5, 4, 0, 6}, false},    {{9.9, 9.9, 20, 20}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlaps(a, c.b), c.overlap) << c.b.left << " " << c.b.top;
    EXPECT_EQ(overlaps(c.b, a), c.overlap);
  }
}

// Far apart, every label stands above right of its point, as it always has.
TEST(PlaceLabelsTest, SparsePointsKeepTheFirstSpot) {
  std::vector<LabelRequest> requests;
  for (int k = 0; k < 12; ++k) requests.push_back({100.0 * (k % 4), 100.0 * (k / 4), 6.4 * (k < 10 ? 1 : 2)});
  PlacedLabels labels = placeLabels(requests, kHeight, kRadius);
  expectLegible(requests, labels);
  EXPECT_EQ(labels.leftOut, 0u);
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_DOUBLE_EQ(labels.boxes[i].left, requests[i].x + kRadius + 1);
    EXPECT_DOUBLE_EQ(labels.boxes[i].bottom, requests[i].y - kRadius);
  }
}

// Two points at the right of another, above and below, where its label
// would stand: the label moves to the left.
TEST(PlaceLabelsTest, ALabelInTheWayOfAPointMoves) {
  const std::vector<LabelRequest> requests = {{100, 100, 19.2}, {118, 90, 6.4}, {118, 110, 6.4}};
  PlacedLabels labels = placeLabels(requests, kHeight, kRadius);
  expectLegible(requests, labels);
  ASSERT_TRUE(labels.placed[0]);
  EXPECT_LT(labels.boxes[0].right, 100);  // to the left, since the right has the neighbours
}

// Two points side by side, the second's label where it would stand a pixel
// from the first's: it moves, and both keep the gap.
TEST(PlaceLabelsTest, LabelsSideBySideKeepAGap) {
  const std::vector<LabelRequest> requests = {{100, 100, 12.8}, {113.8, 100, 12.8}};
  PlacedLabels labels = placeLabels(requests, kHeight, kRadius);
  expectLegible(requests, labels);
  ASSERT_TRUE(labels.placed[0]);
  EXPECT_DOUBLE_EQ(labels.boxes[0].left, 100 + kRadius + 1);  // the first spot
  ASSERT_TRUE(labels.placed[1]);
  EXPECT_NE(labels.boxes[1].bottom, labels.boxes[0].bottom) << "it stands level with the first label, a pixel from it";
}

// A crowded map: points closer than their labels are wide, in a grid with
// gaps and in clumps. Labels go where they fit, the rest are left out.
TEST(PlaceLabelsTest, CrowdedPointsGetOnlyLabelsThatFit) {
  std::vector<LabelRequest> requests;
  for (int k = 0; k < 400; ++k) {
    const double x = 16.0 * (k % 20) + (k % 7 == 0 ? 5 : 0), y = 15.0 * (k / 20);
    requests.push_back({x, y, 6.4 * double(std::to_string(k).size())});
  }
  for (int k = 0; k < 30; ++k) requests.push_back({500 + 3.0 * (k % 5), 40 + 4.0 * (k / 5), 12.8});
  PlacedLabels labels = placeLabels(requests, kHeight, kRadius);
  expectLegible(requests, labels);
  EXPECT_GT(labels.leftOut, 100u);
  EXPECT_LT(labels.leftOut, requests.size() - 40);
  // Some labels of the grid took another spot than the first.
  size_t moved = 0;
  for (size_t i = 0; i < requests.size(); ++i)
    if (labels.placed[i] && labels.boxes[i].left != requests[i].x + kRadius + 1) ++moved;
  EXPECT_GT(moved, 10u);
}

}  // namespace

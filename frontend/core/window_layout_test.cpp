// Tests of where the controls of meldpanel's window stand as it grows.
#include <gtest/gtest.h>

#include "window_layout.h"

namespace {

bool inside(const TwipRect& inner, const TwipRect& outer) {
  return inner.left >= 0 && inner.top >= 0 && inner.right() <= outer.width && inner.bottom() <= outer.height;
}

bool apart(const TwipRect& a, const TwipRect& b) {
  return a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top || b.bottom() <= a.top;
}

// At the least size the places are the window's classic ones.
TEST(WindowLayoutTest, OpensAtTheClassicPlaces) {
  for (const auto& size : {std::make_pair(kClientWidth, kClientHeight), std::make_pair(100, 100)}) {
    const WindowLayout layout = layoutWindow(size.first, size.second, 7);
    const struct {
      TwipRect place;
      int left, top, width, height;
    } cases[] = {
        {layout.setupFrame, 120, 120, 5295, 2175}, {layout.statusFrame, 120, 2400, 5295, 2295},
        {layout.files, 1320, 240, 3735, 1230},     {layout.axis, 240, 720, 975, 255},
        {layout.picture, 1320, 1560, 975, 375},
        {layout.allies, 240, 1080, 975, 255},      {layout.combine, 240, 1560, 975, 375},
        {layout.label(0), 240, 360, 4815, 255},    {layout.label(6), 240, 1800, 4815, 255},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(c.place.left, c.left);
      EXPECT_EQ(c.place.top, c.top);
      EXPECT_EQ(c.place.width, c.width);
      EXPECT_EQ(c.place.height, c.height);
    }
  }
}

// Larger, the list and the panel's labels grow, the options and the
// buttons stay, and nothing leaves its frame or covers another control.
TEST(WindowLayoutTest, TheListAndThePanelTakeTheRoomGained) {
  const WindowLayout least = layoutWindow(kClientWidth, kClientHeight, 7);
  const struct {
    int width, height;
  } sizes[] = {{kClientWidth + 3000, kClientHeight}, {kClientWidth, kClientHeight + 4001},
               {kClientWidth * 4, kClientHeight * 3}};
  for (const auto& size : sizes) {
    const WindowLayout layout = layoutWindow(size.width, size.height, 7);
    const int wider = size.width - kClientWidth, taller = size.height - kClientHeight;
    EXPECT_EQ(layout.files.width, least.files.width + wider);
    EXPECT_EQ(layout.label(0).width, least.label(0).width + wider);
    // Half the height each, the panel's half shared among its labels.
    EXPECT_EQ(layout.files.height, least.files.height + taller / 2);
    EXPECT_EQ(layout.statusFrame.height, least.statusFrame.height + taller - taller / 2);
    EXPECT_GE(layout.label(0).height, least.label(0).height + (taller - taller / 2) / 7);
    EXPECT_EQ(layout.statusFrame.bottom() + 165, size.height);
    EXPECT_EQ(layout.statusFrame.right() + 135, size.width);
    for (const TwipRect* same : {&layout.folder, &layout.axis, &layout.allies, &layout.combine})
      EXPECT_TRUE(inside(*same, layout.setupFrame));
    EXPECT_EQ(layout.combine.top, least.combine.top);
    // Picture stays below the list, at its left end.
    EXPECT_TRUE(inside(layout.picture, layout.setupFrame));
    EXPECT_EQ(layout.picture.top - layout.files.bottom(), least.picture.top - least.files.bottom());
    EXPECT_EQ(layout.picture.left, layout.files.left);
    EXPECT_EQ(layout.axis.top, least.axis.top);
    EXPECT_TRUE(inside(layout.files, layout.setupFrame));
    EXPECT_TRUE(apart(layout.setupFrame, layout.statusFrame));
    EXPECT_TRUE(inside(layout.label(6), layout.statusFrame));
    for (int k = 0; k + 1 < 7; ++k) EXPECT_GE(layout.label(k + 1).top, layout.label(k).bottom() - 15);
    for (const TwipRect* control : {&layout.folder, &layout.axis, &layout.allies, &layout.combine, &layout.picture})
      EXPECT_TRUE(apart(*control, layout.files));
    EXPECT_TRUE(apart(layout.picture, layout.combine));
  }
}

}  // namespace

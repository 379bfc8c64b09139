// Tests of where a console window goes on the screen.
#include <gtest/gtest.h>

#include "console_placement.h"

namespace {

TEST(ConsolePlacementTest, BesideTheMainWindowWhereThereIsRoom) {
  const ConsoleLayout layout = {656, 448, 176, 148, 24};
  const struct {
    const char* what;
    ScreenRect area, main;
    int index;
    ScreenRect place;
  } cases[] = {
      {"right of it", {0, 0, 1920, 1040}, {100, 100, 386, 363}, 0, {486, 0, 656, 448}},
      {"the next a step on", {0, 0, 1920, 1040}, {100, 100, 386, 363}, 1, {510, 24, 656, 448}},
      // Two steps less than the room, so that the next console does not
      // sit exactly on it.
      {"below it, when the right is narrow", {0, 0, 1024, 768}, {0, 0, 600, 300}, 0, {0, 300, 656, 420}},
      {"left of it", {0, 0, 1024, 768}, {600, 0, 424, 768}, 0, {0, 0, 552, 448}},
      {"above it", {0, 0, 1024, 768}, {0, 400, 1024, 368}, 0, {0, 0, 656, 352}},
      {"shrunk into the room beside it", {0, 0, 800, 600}, {0, 0, 386, 363}, 0, {386, 0, 366, 448}},
      {"a free area that starts off the origin", {50, 30, 1870, 1000}, {50, 30, 386, 363}, 0, {436, 30, 656, 448}},
      {"no room anywhere: the corner", {0, 0, 400, 300}, {0, 0, 386, 290}, 0, {0, 0, 352, 252}},
      {"no room, the next a step on", {0, 0, 400, 300}, {0, 0, 386, 290}, 1, {24, 24, 352, 252}},
      // 25 steps down reach the room's bottom: down starts over, right goes on.
      {"starting over at the bottom of the room", {0, 0, 1920, 1040}, {100, 100, 386, 363}, 25, {1086, 0, 656, 448}},
  };
  for (const auto& c : cases) {
    const ScreenRect place = placeConsole(c.area, c.main, {{0, 0, 0, 0}}, layout, c.index);
    EXPECT_EQ(place, c.place) << c.what << ": " << place.left << "," << place.top << " " << place.width << "x"
                              << place.height;
    EXPECT_GE(place.left, c.area.left) << c.what;
    EXPECT_GE(place.top, c.area.top) << c.what;
    EXPECT_LE(place.right(), c.area.right()) << c.what;
    EXPECT_LE(place.bottom(), c.area.bottom()) << c.what;
  }
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

// Where no side of the main window has room, the console goes where it
// covers neither its list nor its status panel, over the rest of the main
// window.
TEST(ConsolePlacementTest, NeverOverTheListOrTheStatusPanel) {
  const struct {
    const char* what;
    ScreenRect area, main, list, panel;
    ConsoleLayout layout;
    ScreenRect place;
  } cases[] = {
      // Qt at twice the scale on 1280 x 800, in its pixels: the main window
      // in the middle leaves 127 pixels on either side; right of the list
      // 168, too few: left of the list, above the panel, over the options.
      {"at 2x on 1280 x 800: left of the list, above the panel", {0, 0, 640, 400}, {127, 14, 386, 372},
       {223, 78, 249, 110}, {135, 214, 353, 153}, {656, 448, 176, 148, 24}, {0, 0, 176, 166}},
      // Win32 at 192 dpi on 1024 x 768: no side of the window has room.
      {"at 192 dpi on 1024 x 768: right of the list, above the panel", {0, 0, 1024, 738}, {0, 0, 756, 694},
       {192, 83, 498, 220}, {16, 355, 706, 306}, {1280, 800, 320, 200, 46}, {690, 0, 320, 263}},
      {"right of both", {0, 0, 800, 600}, {0, 0, 700, 600}, {100, 50, 250, 200}, {0, 300, 400, 250},
       {656, 448, 176, 148, 24}, {400, 0, 352, 448}},
      // Beside the main window still comes first.
      {"beside the main window", {0, 0, 1920, 1040}, {100, 100, 386, 363}, {196, 140, 249, 110},
       {108, 260, 353, 153}, {656, 448, 176, 148, 24}, {486, 0, 656, 448}},
  };
  for (const auto& c : cases) {
    const ScreenRect place = placeConsole(c.area, c.main, {c.list, c.panel}, c.layout, 0);
    EXPECT_EQ(place, c.place) << c.what << ": " << place.left << "," << place.top << " " << place.width << "x"
                              << place.height;
    EXPECT_FALSE(overlap(place, c.list)) << c.what;
    EXPECT_FALSE(overlap(place, c.panel)) << c.what;
    EXPECT_GE(place.width, c.layout.minimumWidth) << c.what;
    EXPECT_GE(place.height, c.layout.minimumHeight) << c.what;
  }
  // The status panel alone kept: the console may cover the list, never the
  // panel.
  const ScreenRect panel = {135, 214, 353, 153};
  const ScreenRect place = placeConsole({0, 0, 640, 400}, {127, 14, 386, 372}, {panel}, {656, 448, 176, 148, 24}, 0);
  EXPECT_EQ(place, (ScreenRect{0, 0, 592, 166}));
  EXPECT_FALSE(overlap(place, panel));
}

}  // namespace

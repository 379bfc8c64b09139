#include "console_placement.h"

#include <algorithm>

namespace {

// The parts of the free area beside the main window, in the order they are
// tried: right, below, left, above.
void roomsBeside(const ScreenRect& area, const ScreenRect& main, ScreenRect rooms[4]) {
  const int right = std::max(main.right(), area.left), bottom = std::max(main.bottom(), area.top);
  const int left = std::min(main.left, area.right()), top = std::min(main.top, area.bottom());
  rooms[0] = {right, area.top, area.right() - right, area.height};
  rooms[1] = {area.left, bottom, area.width, area.bottom() - bottom};
  rooms[2] = {area.left, area.top, left - area.left, area.height};
  rooms[3] = {area.left, area.top, area.width, top - area.top};
}

bool holds(const ScreenRect& room, int width, int height) { return room.width >= width && room.height >= height; }

// The console's size in `room`: what it wants, less room for two steps so
// that the next console does not sit on it, never below the minimum unless
// the room itself is smaller.
ScreenRect sizedIn(const ScreenRect& room, const ConsoleLayout& layout) {
  auto fit = [&](int wanted, int minimum, int space) {
    return std::min(space, std::max(std::min(wanted, space - 2 * layout.step), minimum));
  };
  return {room.left, room.top, fit(layout.width, layout.minimumWidth, room.width),
          fit(layout.height, layout.minimumHeight, room.height)};
}

}  // namespace

ScreenRect placeConsole(const ScreenRect& freeArea, const ScreenRect& mainWindow, const ConsoleLayout& layout,
                        int index) {
  ScreenRect rooms[4];
  roomsBeside(freeArea, mainWindow, rooms);
  // The first side where the console fits whole, else the first where it
  // fits at its minimum, else the whole free area.
  const ScreenRect* room = nullptr;
  for (const ScreenRect& r : rooms)
    if (!room && holds(r, layout.width, layout.height)) room = &r;
  for (const ScreenRect& r : rooms)
    if (!room && holds(r, layout.minimumWidth, layout.minimumHeight)) room = &r;
  ScreenRect place = sizedIn(room ? *room : freeArea, layout);
  const ScreenRect& within = room ? *room : freeArea;
  const int step = std::max(layout.step, 1);
  const int stepsX = std::max(within.width - place.width, 0) / step + 1;
  const int stepsY = std::max(within.height - place.height, 0) / step + 1;
  place.left += index % stepsX * step;
  place.top += index % stepsY * step;
  return place;
}

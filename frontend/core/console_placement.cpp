#include "console_placement.h"

#include <algorithm>

namespace {

// The parts of the free area beside a window (or a part of it), in the
// order they are tried: right, below, left, above.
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

// The first of the four rooms where the console fits whole, else the first
// where it fits at its minimum; null when none has room.
const ScreenRect* roomFor(const ScreenRect rooms[4], const ConsoleLayout& layout) {
  for (int k = 0; k < 4; ++k)
    if (holds(rooms[k], layout.width, layout.height)) return &rooms[k];
  for (int k = 0; k < 4; ++k)
    if (holds(rooms[k], layout.minimumWidth, layout.minimumHeight)) return &rooms[k];
  return nullptr;
}

}  // namespace

ScreenRect placeConsole(const ScreenRect& freeArea, const ScreenRect& mainWindow, const ScreenRect& keepVisible,
                        const ConsoleLayout& layout, int index) {
  ScreenRect besideMain[4], besideKept[4];
  roomsBeside(freeArea, mainWindow, besideMain);
  const ScreenRect* room = roomFor(besideMain, layout);
  if (!room && keepVisible.width > 0) {
    roomsBeside(freeArea, keepVisible, besideKept);
    room = roomFor(besideKept, layout);
  }
  const ScreenRect& within = room ? *room : freeArea;
  ScreenRect place = sizedIn(within, layout);
  const int step = std::max(layout.step, 1);
  const int stepsX = std::max(within.width - place.width, 0) / step + 1;
  const int stepsY = std::max(within.height - place.height, 0) / step + 1;
  place.left += index % stepsX * step;
  place.top += index % stepsY * step;
  return place;
}

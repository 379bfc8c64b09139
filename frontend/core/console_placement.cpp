#include "console_placement.h"

#include <algorithm>
#include <vector>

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

// The first of the rooms where the console fits whole, else the first
// where it fits at its minimum; null when none has room.
const ScreenRect* roomFor(const ScreenRect* rooms, size_t count, const ConsoleLayout& layout) {
  for (size_t k = 0; k < count; ++k)
    if (holds(rooms[k], layout.width, layout.height)) return &rooms[k];
  for (size_t k = 0; k < count; ++k)
    if (holds(rooms[k], layout.minimumWidth, layout.minimumHeight)) return &rooms[k];
  return nullptr;
}

ScreenRect intersection(const ScreenRect& a, const ScreenRect& b) {
  const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  return {left, top, std::max(std::min(a.right(), b.right()) - left, 0),
          std::max(std::min(a.bottom(), b.bottom()) - top, 0)};
}

// The parts of the free area beside every one of `kept` at once: for each
// choice of a side of each (right, below, left, above, in that order, the
// first one's side changing slowest), the room that choice leaves. Left of
// one part and above another, say.
std::vector<ScreenRect> roomsBesideAll(const ScreenRect& area, const std::vector<ScreenRect>& kept) {
  std::vector<ScreenRect> rooms = {area};
  for (const ScreenRect& part : kept) {
    if (part.width <= 0) continue;
    ScreenRect sides[4];
    roomsBeside(area, part, sides);
    std::vector<ScreenRect> narrower;
    for (const ScreenRect& room : rooms)
      for (const ScreenRect& side : sides) {
        const ScreenRect both = intersection(room, side);
        if (both.width > 0 && both.height > 0) narrower.push_back(both);
      }
    rooms = std::move(narrower);
  }
  return rooms;
}

}  // namespace

ScreenRect placeConsole(const ScreenRect& freeArea, const ScreenRect& mainWindow,
                        const std::vector<ScreenRect>& keepVisible, const ConsoleLayout& layout, int index) {
  ScreenRect besideMain[4];
  roomsBeside(freeArea, mainWindow, besideMain);
  const ScreenRect* room = roomFor(besideMain, 4, layout);
  std::vector<ScreenRect> besideKept;
  bool anyKept = false;
  for (const ScreenRect& part : keepVisible) anyKept = anyKept || part.width > 0;
  if (!room && anyKept) {
    besideKept = roomsBesideAll(freeArea, keepVisible);
    room = roomFor(besideKept.data(), besideKept.size(), layout);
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

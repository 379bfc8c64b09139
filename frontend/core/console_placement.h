// Where meldpanel puts a console window on the screen: both windows (Qt and
// Win32) measure the screen's free area and the main window, and move their
// console to what this says.
#pragma once

#include <vector>

// A rectangle in screen pixels; a window's includes its frame.
struct ScreenRect {
  int left, top, width, height;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
  bool operator==(const ScreenRect& other) const {
    return left == other.left && top == other.top && width == other.width && height == other.height;
  }
};

struct ConsoleLayout {
  int width, height;                // the size a console wants, frame included
  int minimumWidth, minimumHeight;  // the least it is shrunk to
  int step;                         // how far each later console moves down and right
};

// The place of the `index`-th console (0 for the first) of a run. It goes
// beside the main window where the free area has room for it (right of it
// first, then below, left, above), so that it covers nothing of the main
// window, shrunk to that room down to its minimum size. Where no side has
// room, it goes where it covers none of `keepVisible`, the parts of the
// main window that must stay in sight (its list and its status panel):
// beside each of them at once, over the rest of the main window. Only when
// neither has room does it go to the free area's top-left corner. It is
// never larger than its room, and each later console is a step further
// down and right, starting over at the corner where the next would leave
// the room. A part with no width is left out.
ScreenRect placeConsole(const ScreenRect& freeArea, const ScreenRect& mainWindow,
                        const std::vector<ScreenRect>& keepVisible, const ConsoleLayout& layout, int index);

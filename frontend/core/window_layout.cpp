#include "window_layout.h"

#include <algorithm>

WindowLayout layoutWindow(int width, int height, int labels) {
  const int wider = std::max(width - kClientWidth, 0), taller = std::max(height - kClientHeight, 0);
  const int listTaller = taller / 2, panelTaller = taller - listTaller;
  WindowLayout layout;
  layout.setupFrame = {120, 120, 5295 + wider, 2175 + listTaller};
  layout.statusFrame = {120, 2400 + listTaller, 5295 + wider, 2295 + panelTaller};
  // The list's lower part is the Picture button's room.
  layout.files = {1320, 240, 3735 + wider, 1230 + listTaller};
  layout.picture = {1320, 1560 + listTaller, 975, 375};
  layout.folder = {240, 240, 975, 375};  // level with the list's top
  layout.axis = {240, 720, 975, 255};
  layout.allies = {240, 1080, 975, 255};
  layout.combine = {240, 1560, 975, 375};
  layout.labelLeft = 240;
  layout.labelTop = 360;
  layout.labelWidth = 4815 + wider;
  layout.labelPitch = 240 + panelTaller / std::max(labels, 1);
  return layout;
}

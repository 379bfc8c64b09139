// What the screen shows, read back: for the screenshot of the window and
// for its tests, which look at what a control painted.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The pixels of `rect` (in screen coordinates) as the screen shows them,
// row by row from the top, each 0xRRGGBB.
std::vector<uint32_t> screenPixels(const RECT& rect);

/*
 * Copies a screen rectangle into a memory bitmap whose pixels the program can read directly; an
 * empty rectangle, or a bitmap that cannot be created, gives an empty vector.
 */
#include "screen_pixels_win32.h"

std::vector<uint32_t> screenPixels(const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    // GDI may batch the copy, so it is flushed before `bits` is read directly.
    GdiFlush();
    // Each pixel of a 32-bit DIB is B, G, R and one byte unused: 0x00RRGGBB.
    const auto* words = static_cast<const uint32_t*>(bits);
    pixels.assign(words, words + size_t(width) * size_t(height));
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    // A bitmap still selected into a device context cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

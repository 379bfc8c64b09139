// Renders meldpanel's window on Windows, frame and title bar included, into
// a PNG file (run it in a folder of waypoint files, on a display):
//   meldpanel_screenshot [--merged] OUTPUT.png [WIDTHxHEIGHT]
// as it looks right after start, or with --merged after the first Axis and
// the first Allies file of the folder were chosen and merged by navmeld.exe
// (found beside it), once its outcome shows; at the size it opens at, or
// with its client area made as large as WIDTH x HEIGHT pixels.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "main_window_win32.h"
#include "message_loop_win32.h"
#include "screenshot_arguments.h"
#include "screen_pixels_win32.h"

namespace {

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

void put32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char(v >> shift & 0xFF));
}

void chunk(std::string* png, const char* type, const std::string& data) {
  put32(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  *png += body;
  put32(png, crc32(body));
}

// An RGB PNG of `rows` (each a filter byte 0 and width x RGB), its image
// data a zlib stream of stored blocks: large, but needs no compressor.
std::string encodePng(int width, int height, const std::string& rows) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(&header, uint32_t(width));
  put32(&header, uint32_t(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  chunk(&png, "IHDR", header);
  std::string z = "\x78\x01";
  for (size_t at = 0; at < rows.size() || at == 0; at += 65535) {
    size_t n = rows.size() - at < 65535 ? rows.size() - at : 65535;
    z.push_back(at + n >= rows.size() ? 1 : 0);
    z.push_back(char(n & 0xFF));
    z.push_back(char(n >> 8));
    z.push_back(char(~n & 0xFF));
    z.push_back(char(~n >> 8 & 0xFF));
    z.append(rows, at, n);
    if (rows.empty()) break;
  }
  uint32_t a = 1, b = 0;
  for (unsigned char c : rows) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(&z, b << 16 | a);
  chunk(&png, "IDAT", z);
  chunk(&png, "IEND", "");
  return png;
}

// What the screen shows of `rect`, as PNG rows.
std::string grabRows(const RECT& rect) {
  const int width = rect.right - rect.left;
  const std::vector<uint32_t> pixels = screenPixels(rect);
  std::string rows;
  for (size_t at = 0; at < pixels.size(); ++at) {
    if (at % size_t(width) == 0) rows.push_back(0);
    rows += {char(pixels[at] >> 16 & 0xFF), char(pixels[at] >> 8 & 0xFF), char(pixels[at] & 0xFF)};
  }
  return rows;
}

// Chooses the list's first entry, as a double-click on it does.
void chooseFirstEntry(HWND window) {
  HWND list = GetDlgItem(window, kFilFiles);
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(kFilFiles, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
}

// True once a status line says how the merge went.
bool outcomeShows(HWND window) {
  for (int k = 0; k < 7; ++k) {
    wchar_t text[8] = {};
    GetWindowTextW(GetDlgItem(window, kLblLabel1 + k), text, 8);
    if (std::wcsncmp(text, L"Done", 4) == 0 || std::wcsncmp(text, L"Failed", 6) == 0) return true;
  }
  return false;
}

bool merge(HWND window) {
  chooseFirstEntry(window);
  SendMessageW(GetDlgItem(window, kOptAllies), BM_CLICK, 0, 0);
  chooseFirstEntry(window);
  SendMessageW(GetDlgItem(window, kCmdCombine), BM_CLICK, 0, 0);
  for (int waited = 0; waited < 60000 && !outcomeShows(window); waited += 100) runMessagesFor(100);
  SetForegroundWindow(window);
  runMessagesFor(1000);  // painted, and the display has it
  return outcomeShows(window);
}

}  // namespace

int main(int argc, char* argv[]) {
  ScreenshotArguments arguments;
  if (!parseScreenshotArguments(argc, argv, &arguments)) return 2;
  const bool merged = arguments.merged;
  const int width = arguments.width, height = arguments.height;
  const char* output = arguments.output;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND window = registerMeldpanelClasses(instance) ? createMainWindow(instance, SW_SHOWNORMAL) : nullptr;
  if (!window) {
    std::fprintf(stderr, "meldpanel_screenshot: cannot open the window\n");
    return 1;
  }
  if (width > 0 && height > 0) {
    RECT frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  SetForegroundWindow(window);
  runMessagesFor(1500);  // shown, painted, and the display has it
  if (merged && !merge(window)) {
    std::fprintf(stderr, "meldpanel_screenshot: no outcome of navmeld showed\n");
    return 1;
  }
  RECT rect;
  GetWindowRect(window, &rect);
  std::string png = encodePng(rect.right - rect.left, rect.bottom - rect.top, grabRows(rect));
  FILE* f = std::fopen(output, "wb");
  bool written = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
  if (f && std::fclose(f) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "meldpanel_screenshot: cannot write %s\n", output);
    return 1;
  }
  DestroyWindow(window);
  return 0;
}

#include "console_window_win32.h"

#include <algorithm>
#include <string>
#include <vector>

#include "accessibility_win32.h"
#include "console_placement.h"
#include "console_core.h"
#include "message_loop_win32.h"
#include "wide_text_win32.h"

const wchar_t kConsoleWindowClass[] = L"meldpanel console";

namespace {

// Sent by the message loop while the console's wait handle is signalled,
// and posted to show a message once the handler that made it has ended.
const UINT kConsoleReadableMessage = WM_APP + 10;
const UINT kShowMessageMessage = WM_APP + 11;

// What screen readers call the text.
const wchar_t kOutputName[] = L"navmeld's output";

// Keeps the end of the text in sight.
void scrollToEnd(HWND text) { SendMessageW(text, WM_VSCROLL, SB_BOTTOM, 0); }
// Looks for the program's end once its console has closed.
const UINT_PTR kEndCheckTimer = 1;

class Win32ConsoleView : public ConsoleView {
 public:
  Win32ConsoleView(HWND* window, HWND* text, std::vector<std::string>* messages)
      : window_(window), text_(text), messages_(messages) {}

  void appendText(const std::string& text) override {
    // The edit control ends its lines with "\r\n".
    std::string lines;
    for (char c : text) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    const std::wstring wide = toWide(lines);
    int end = GetWindowTextLengthW(*text_);
    SendMessageW(*text_, EM_SETSEL, WPARAM(end), LPARAM(end));
    SendMessageW(*text_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
    scrollToEnd(*text_);
  }

  void restoreAndRaise() override {
    ShowWindow(*window_, SW_RESTORE);
    SetForegroundWindow(*window_);
    scrollToEnd(*text_);
  }

  void restore() override {
    // Some systems activate a minimized window that is restored all the
    // same: the window that was active gets the activation back.
    HWND active = GetForegroundWindow();
    ShowWindow(*window_, SW_SHOWNOACTIVATE);
    if (active && active != *window_ && GetForegroundWindow() != active) SetForegroundWindow(active);
    scrollToEnd(*text_);
  }

  void showMessage(const std::string& message) override {
    messages_->push_back(message);
    PostMessageW(*window_, kShowMessageMessage, 0, 0);
  }

 private:
  HWND* window_;
  HWND* text_;
  std::vector<std::string>* messages_;
};

struct ConsoleWindow {
  HWND window = nullptr;
  HWND text = nullptr;
  HFONT font = nullptr;
  HBRUSH background = nullptr;
  std::unique_ptr<ConsoleCore> core;
  std::vector<std::string> messages;  // waiting to be shown
  Win32ConsoleView view{&window, &text, &messages};
  bool waiting = false;
};

std::vector<HWND> consoles;

void stopWaiting(ConsoleWindow* c) {
  if (!c->waiting) return;
  removeWait(reinterpret_cast<HANDLE>(c->core->waitHandle()));
  c->waiting = false;
}

LRESULT CALLBACK consoleWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* c = reinterpret_cast<ConsoleWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      c = static_cast<ConsoleWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      c->window = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
      break;
    case WM_CREATE:
      c->background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
      // The text's label, which shows nothing: screen readers name a text
      // after the label before it, or by a name of its own.
      CreateWindowExW(0, L"STATIC", kOutputName, WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0, window, nullptr, nullptr,
                      nullptr);
      // Without a horizontal scroll the control wraps long lines, so the
      // end of a long message (the name of the file that failed) shows.
      c->text = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                                0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kConsoleText)),
                                nullptr, nullptr);
      SendMessageW(c->text, EM_SETLIMITTEXT, 0, 0);  // as much as the program prints
      setAccessibleName(c->text, kOutputName);
      c->font = CreateFontW(-MulDiv(10, systemDpi(), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                            L"Courier New");
      SendMessageW(c->text, WM_SETFONT, reinterpret_cast<WPARAM>(c->font), FALSE);
      return 0;
    case WM_SIZE:
      // Text added while minimized was laid out for no room at all.
      MoveWindow(c->text, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      scrollToEnd(c->text);
      return 0;
    case kShowMessageMessage:
      if (!c->messages.empty()) {
        const std::wstring text = toWide(c->messages.front());
        c->messages.erase(c->messages.begin());
        // Owned by the console, so it stays above it.
        MessageBoxW(window, text.c_str(), toWide(c->core->title()).c_str(), MB_OK | MB_ICONERROR);
      }
      return 0;
    case WM_CTLCOLORSTATIC:  // a read-only edit control asks as a static one
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(c->background);
    case kConsoleReadableMessage:
      switch (c->core->consoleReadable()) {
        case ConsoleCore::State::Running:
          break;
        case ConsoleCore::State::Closed:
          stopWaiting(c);
          SetTimer(window, kEndCheckTimer, 20, nullptr);
          break;
        case ConsoleCore::State::Ended:
          stopWaiting(c);
          break;
      }
      return 0;
    case WM_TIMER:
      if (wParam == kEndCheckTimer && c->core->checkEnd()) KillTimer(window, kEndCheckTimer);
      return 0;
    case WM_DESTROY:
      KillTimer(window, kEndCheckTimer);
      if (c) {
        stopWaiting(c);
        c->core.reset();  // ends the session, and a program still on it
        DeleteObject(c->font);
        DeleteObject(c->background);
      }
      consoles.erase(std::remove(consoles.begin(), consoles.end(), window), consoles.end());
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete c;
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int systemDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

bool registerConsoleWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = consoleWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kConsoleWindowClass;
  return RegisterClassExW(&windowClass) != 0;
}

HWND openConsoleWindow(std::unique_ptr<ConsoleCore> console, int index, HWND mainWindow,
                       const std::vector<RECT>& keepVisible) {
  RECT area;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT main = {};
  if (mainWindow) GetWindowRect(mainWindow, &main);
  // A step of one title bar for each console; 640 x 400 pixels at 96 dpi,
  // and no less than a quarter of that.
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  const int dpi = systemDpi();
  const ConsoleLayout layout = {MulDiv(640, dpi, 96), MulDiv(400, dpi, 96), MulDiv(160, dpi, 96),
                                MulDiv(100, dpi, 96), step};
  std::vector<ScreenRect> kept;
  for (const RECT& part : keepVisible)
    kept.push_back({part.left, part.top, part.right - part.left, part.bottom - part.top});
  const ScreenRect place = placeConsole({area.left, area.top, area.right - area.left, area.bottom - area.top},
                                        {main.left, main.top, main.right - main.left, main.bottom - main.top}, kept,
                                        layout, index);

  auto* c = new ConsoleWindow;
  c->core = std::move(console);
  HWND window = CreateWindowExW(WS_EX_APPWINDOW, kConsoleWindowClass, toWide(c->core->title()).c_str(),
                                WS_OVERLAPPEDWINDOW, place.left, place.top, place.width, place.height, nullptr,
                                nullptr, GetModuleHandleW(nullptr), c);
  if (!window) return nullptr;  // its WM_NCDESTROY, if any came, freed c
  consoles.push_back(window);
  c->core->attach(&c->view);
  c->view.appendText(c->core->transcript());
  addWait(reinterpret_cast<HANDLE>(c->core->waitHandle()), window, kConsoleReadableMessage);
  c->waiting = true;
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  return window;
}

void closeConsoleWindows() {
  std::vector<HWND> open = consoles;
  for (HWND window : open) DestroyWindow(window);
}

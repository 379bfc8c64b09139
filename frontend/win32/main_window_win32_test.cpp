// Tests of meldpanel.exe's window on Windows: the program (expected beside
// this test program, with navmeld.exe) runs in a folder of waypoint files,
// and the tests drive it as a user does, by mouse clicks and key presses
// sent as input (SendInput) at its controls' places on the screen; they
// read back what its controls show.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console_window_win32.h"
#include "main_window_win32.h"
#include "name_rules.h"
#include "screen_pixels_win32.h"
#include "test_support.h"
#include "wait_win32.h"
#include "windows_of_win32.h"
#include "wide_text_win32.h"
#include "wpt_builder.h"

namespace {

// The text of a window of another process, as UTF-8 (asked of the window
// itself, as GetWindowText does not for other processes).
std::string textOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return "<no answer>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  return fromWide(text.data(), copied);
}

// The texts of `window`'s child windows, one line each.
std::string childTexts(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  std::string texts;
  for (HWND child : children) texts += textOf(child) + "\n";
  return texts;
}

POINT centreOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void sendInputs(std::vector<INPUT> inputs) {
  ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  Sleep(50);
}

// Moves the pointer to `point` and clicks the left button there (twice
// for a double-click, not at all to only move the pointer).
void click(POINT point, int clicks = 1) {
  INPUT move = {};
  move.type = INPUT_MOUSE;
  move.mi.dx = LONG(MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1));
  move.mi.dy = LONG(MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1));
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  std::vector<INPUT> inputs = {move};
  for (int i = 0; i < clicks; ++i) {
    INPUT button = move;
    button.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(button);
    button.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(button);
  }
  sendInputs(inputs);
}

// Turns the mouse wheel by `notches` at `point`, away from the user (up)
// when positive.
void wheel(POINT point, int notches) {
  click(point, 0);
  INPUT turn = {};
  turn.type = INPUT_MOUSE;
  turn.mi.mouseData = DWORD(notches * WHEEL_DELTA);
  turn.mi.dwFlags = MOUSEEVENTF_WHEEL;
  sendInputs({turn});
}

// A key press and release; with Shift held when `shift`, or `modifier`.
void press(WORD key, bool shift = false, WORD modifier = 0) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD k, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = k;
    input.ki.wScan = WORD(MapVirtualKeyA(k, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  if (shift) modifier = VK_SHIFT;
  if (modifier) add(modifier, false);
  add(key, false);
  add(key, true);
  if (modifier) add(modifier, true);
  sendInputs(inputs);
}

// An underlined letter's keys: Alt and the letter.
void pressWithAlt(WORD key) { press(key, false, VK_MENU); }

// Brings `window` to the front and presses `key` there.
void pressIn(HWND window, WORD key) {
  SetForegroundWindow(window);
  press(key);
}

// What a screen reader gets of a window of another process through oleacc
// (MSAA), as far as it says.
struct Accessible {
  std::string name, keys;
  long role = 0, state = 0;
};

std::string textOfBstr(BSTR text) {
  std::string utf8 = text ? fromWide(text, SysStringLen(text)) : std::string();
  SysFreeString(text);
  return utf8;
}

Accessible readAccessible(IAccessible* object, VARIANT child) {
  Accessible read;
  BSTR text = nullptr;
  if (object->get_accName(child, &text) == S_OK) read.name = textOfBstr(text);
  text = nullptr;
  if (object->get_accKeyboardShortcut(child, &text) == S_OK) read.keys = textOfBstr(text);
  VARIANT value;
  VariantInit(&value);
  if (object->get_accRole(child, &value) == S_OK && value.vt == VT_I4) read.role = value.lVal;
  VariantInit(&value);
  if (object->get_accState(child, &value) == S_OK && value.vt == VT_I4) read.state = value.lVal;
  return read;
}

Accessible accessibleOf(HWND window) {
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&object))))
    return Accessible();
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  Accessible read = readAccessible(object, self);
  object->Release();
  return read;
}

// The names of the live regions of a process whose change a screen reader
// is told of, in order, read as each change is heard.
class LiveRegionListener {
 public:
  explicit LiveRegionListener(DWORD process) {
    heard_ = &heard;
    hook_ = SetWinEventHook(EVENT_OBJECT_LIVEREGIONCHANGED, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, &changed, process,
                            0, WINEVENT_OUTOFCONTEXT);
  }
  ~LiveRegionListener() {
    if (hook_) UnhookWinEvent(hook_);
    heard_ = nullptr;
  }
  LiveRegionListener(const LiveRegionListener&) = delete;
  LiveRegionListener& operator=(const LiveRegionListener&) = delete;
  bool listening() const { return hook_ != nullptr; }
  std::vector<std::string> heard;

 private:
  static void CALLBACK changed(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    IAccessible* region = nullptr;
    VARIANT id;
    if (!heard_ || FAILED(AccessibleObjectFromEvent(window, object, child, &region, &id))) return;
    heard_->push_back(readAccessible(region, id).name);
    region->Release();
  }
  static inline std::vector<std::string>* heard_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
};

// Files by UTF-8 names of any language.
bool writeFileW(const std::string& path, const std::string& bytes) {
  FILE* f = _wfopen(toWide(path).c_str(), L"wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

std::string readFileW(const std::string& path) {
  std::string bytes;
  if (FILE* f = _wfopen(toWide(path).c_str(), L"rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// A status line as its label shows it: whole, or with "…" in place of the
// middle of the names it holds where it was too long for the label.
bool showsLine(const std::string& shown, const std::string& whole) {
  if (shown == whole) return true;
  const size_t first = shown.find(kEllipsis), last = shown.rfind(kEllipsis);
  if (first == std::string::npos) return false;
  const std::string head = shown.substr(0, first), tail = shown.substr(last + std::strlen(kEllipsis));
  return whole.size() > head.size() + tail.size() && whole.compare(0, head.size(), head) == 0 &&
         whole.compare(whole.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether `shown`, what a label shows of the line `whole`, holds only whole
// words of it, but for names shortened in their middle ("dod_a…lies.wpt":
// the start of a word, "…", the end of a word) and one "…" at its end after
// a whole word.
bool keepsItsWords(const std::string& shown, const std::string& whole) {
  auto split = [](const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t blank; (blank = text.find(' ', start)) != std::string::npos; start = blank + 1)
      words.push_back(text.substr(start, blank - start));
    words.push_back(text.substr(start));
    return words;
  };
  const std::vector<std::string> words = split(whole);
  auto isWord = [&](const std::string& word) { return std::find(words.begin(), words.end(), word) != words.end(); };
  for (const std::string& token : split(shown)) {
    const size_t first = token.find(kEllipsis), last = token.rfind(kEllipsis);
    if (first == std::string::npos) {
      if (!isWord(token)) return false;
      continue;
    }
    const std::string head = token.substr(0, first), tail = token.substr(last + std::strlen(kEllipsis));
    if (tail.empty()) {
      if (!head.empty() && !isWord(head)) return false;
      continue;
    }
    bool starts = false, ends = false;
    for (const std::string& word : words) {
      starts = starts || word.compare(0, head.size(), head) == 0;
      ends = ends || (word.size() >= tail.size() && word.compare(word.size() - tail.size(), tail.size(), tail) == 0);
    }
    if (!starts || !ends) return false;
  }
  return true;
}

// The place of `control` in the client area of `window`.
RECT placeIn(HWND window, HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Resizes `window` of another process as a user drags its border, to a
// client area of `width` x `height` pixels (or its least).
void resizeClient(HWND window, int width, int height) {
  RECT outer, client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  SetWindowPos(window, nullptr, 0, 0, width + (outer.right - outer.left) - client.right,
               height + (outer.bottom - outer.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Whether `text` fits the label `label` of another process, measured in the
// font meldpanel gives its labels: the system's message font.
bool fitsLabel(HWND label, const std::string& text) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return false;
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const std::wstring wide = toWide(text);
  SIZE size = {};
  GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  RECT client;
  GetClientRect(label, &client);
  return size.cx > 0 && size.cx <= client.right;
}

// What the screen shows of the client area of `window`, pixel by pixel.
std::vector<uint32_t> shownPixels(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return screenPixels(client);
}

// How the screen shows the rows of the list `list`, top to bottom, as far
// as whole rows fit: 'S' for a selected entry (mostly in the selection's
// colour), 'E' for an entry (its text on the list's colour), ' ' for an
// empty row.
std::string paintedRows(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  const std::vector<uint32_t> pixels = shownPixels(list);
  const int width = client.right, height = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  if (height <= 0 || pixels.size() != size_t(width) * size_t(client.bottom)) return "<not on the screen>";
  auto rgb = [](COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); };
  const uint32_t selection = rgb(GetSysColor(COLOR_HIGHLIGHT)), background = rgb(GetSysColor(COLOR_WINDOW));
  std::string rows;
  for (int top = 0; top + height <= client.bottom; top += height) {
    size_t selected = 0, other = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = pixels[size_t(y) * size_t(width) + size_t(x)];
        selected += pixel == selection;
        other += pixel != selection && pixel != background;
      }
    rows += selected * 2 > size_t(width) * size_t(height) ? 'S' : other > 0 ? 'E' : ' ';
  }
  return rows;
}

// Whether `rows` (paintedRows) begins with `entries`, all the rest empty.
bool rowsAre(const std::string& rows, const std::string& entries) {
  return rows.size() > entries.size() && rows.compare(0, entries.size(), entries) == 0 &&
         rows.find_first_not_of(' ', entries.size()) == std::string::npos;
}

// meldpanel.exe started in a scratch folder that holds a pair of good
// waypoint files and a few files that the lists must leave out.
class MeldpanelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(writeBytes(work_.file("k_axis.wpt"), encodeWpt(twoWaypointMap("dod_k"))));
    ASSERT_TRUE(writeBytes(work_.file("k_allies.wpt"), encodeWpt(twoWaypointMap("dod_k"))));
    ASSERT_TRUE(writeBytes(work_.file("notes_axis.txt"), "not a waypoint file"));
    ASSERT_TRUE(CreateDirectoryA(work_.file("old_axis.wpt").c_str(), nullptr));
  }

  void TearDown() override { stop(); }

  // Closes the window, which ends meldpanel.
  void stop() {
    if (!process_.hProcess) return;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (!waitFor([&] { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }, 10000)) {
      ADD_FAILURE() << "meldpanel did not end when its window was closed";
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, INFINITE);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
    window_ = nullptr;
  }

  // Sets the DPI that Wine programs started from now on take as the
  // system's, as the display settings do; 0 puts back the one before.
  void setSystemDpi(DWORD dpi) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    if (dpi) {
      DWORD size = sizeof savedDpi_;
      hadDpi_ = RegQueryValueExA(key, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&savedDpi_), &size) ==
                ERROR_SUCCESS;
      RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    } else if (hadDpi_) {
      RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&savedDpi_), sizeof savedDpi_);
    } else {
      RegDeleteValueA(key, "LogPixels");
    }
    RegCloseKey(key);
  }

  // Chooses the pair by double-clicks, as a user does.
  void chooseThePairByClicks() {
    click(entryPoint("k_axis.wpt"), 2);
    ASSERT_TRUE(waitFor([&] { return labelShows("AXIS waypoint file = k_axis.wpt"); })) << label(3);
    click(centreOf(control(kOptAllies)));
    ASSERT_TRUE(waitFor([&] { return checked(kOptAllies); }));
    click(entryPoint("k_allies.wpt"), 2);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(control(kCmdCombine)) != FALSE; })) << label(5);
  }

  void start() { startIn(work_.path()); }

  // meldpanel.exe (of `programFolder`, by default beside this test) started
  // in `folder`, with `argument` on its command line when not empty; all
  // UTF-8.
  void startIn(const std::string& folder, const std::string& argument = std::string(),
               const std::string& programFolder = testProgramFolder()) {
    const std::wstring program = toWide(programFolder + "\\meldpanel.exe");
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!argument.empty()) commandLine += L" \"" + toWide(argument) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               toWide(folder).c_str(), &startup, &process_))
        << GetLastError();
    WaitForInputIdle(process_.hProcess, kPatienceMs);
    ASSERT_TRUE(waitFor([&] { return (window_ = findWindowOf(process_.dwProcessId, kMainWindowClass)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(window_) && label(2).find("*axis*.wpt") != std::string::npos; }));
    SetForegroundWindow(window_);
    Sleep(200);
  }

  HWND control(int id) const { return GetDlgItem(window_, id); }
  // The dialog of meldpanel (a message box, a question, the folder
  // chooser) once one shows; null when none came in time. A dialog is
  // listed as soon as it is made, and shown once its controls hold their
  // texts.
  HWND dialog() const {
    HWND found = nullptr;
    waitFor([&] {
      found = findWindowOf(process_.dwProcessId, L"#32770");
      return found != nullptr && IsWindowVisible(found);
    });
    return found;
  }
  // True once no dialog of meldpanel shows.
  bool noDialog() const { return waitFor([&] { return findWindowOf(process_.dwProcessId, L"#32770") == nullptr; }); }
  // Presses each key of `steps` in turn (with Shift held when its `shift`
  // says so), each expected to leave the focus on its control.
  struct KeyStep {
    WORD key;
    bool shift;
    int focused;
  };
  void walk(const std::vector<KeyStep>& steps) const {
    for (size_t i = 0; i < steps.size(); ++i) {
      press(steps[i].key, steps[i].shift);
      EXPECT_EQ(focus(), control(steps[i].focused)) << "step " << i;
    }
  }
  std::string label(int k) const { return textOf(control(kLblLabel1 + k)); }
  std::vector<std::string> labels() const {
    std::vector<std::string> lines;
    for (int k = 0; k < 7; ++k) lines.push_back(label(k));
    return lines;
  }
  bool labelShows(const std::string& text) const {
    for (const std::string& line : labels())
      if (line == text) return true;
    return false;
  }
  HWND focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(process_.dwThreadId, &info) ? info.hwndFocus : nullptr;
  }
  bool checked(int id) const { return SendMessageA(control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  // The list's entries, top to bottom, as UTF-8.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    HWND list = control(kFilFiles);
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t wide[MAX_PATH] = {};
      if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(MAX_PATH) &&
          SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(wide)) != LB_ERR)
        names.push_back(fromWide(wide, wcslen(wide)));
    }
    return names;
  }

  // The screen point of the middle of the list entry `name`.
  POINT entryPoint(const std::string& name) const {
    HWND list = control(kFilFiles);
    const std::wstring wide = toWide(name);
    LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(wide.c_str()));
    EXPECT_NE(index, LB_ERR) << name;
    RECT item = {};
    SendMessageA(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    POINT point = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &point);
    return point;
  }

  HWND console() const { return findWindowOf(process_.dwProcessId, kConsoleWindowClass); }

  // What a merge of the pair leaves in the folder and in both windows.
  void expectMergeOfThePair() {
    const std::string done = "Done: dod_kcombined.wpt written";
    ASSERT_TRUE(waitFor([&] { return labelShows(done); })) << ::testing::PrintToString(labels());
    EXPECT_EQ(label(5), done);
    EXPECT_EQ(readFileBytes(work_.file("input.txt")), "k_axis.wpt\r\nk_allies.wpt\r\n \r\n");
    EXPECT_EQ(readFileBytes(work_.file("runme.bat")), "navmeld.exe < input.txt\r\n");
    EXPECT_EQ(readFileBytes(work_.file("dod_kcombined.wpt")), mergedPair());

    HWND consoleWindow = console();
    ASSERT_NE(consoleWindow, nullptr);
    EXPECT_EQ(textOf(consoleWindow), "navmeld: k_axis.wpt + k_allies.wpt");
    EXPECT_TRUE(IsIconic(consoleWindow)) << "a merge that worked leaves its console minimized";
    EXPECT_EQ(textOf(GetDlgItem(consoleWindow, kConsoleText)),
              "Please enter the name of the first .wpt file to combine:loading waypoint file: k_axis.wpt\r\n"
              "Please enter the name of the second .wpt file to combine:loading waypoint file: k_allies.wpt\r\n"
              "Saving dod_kcombined.wpt\r\n"
              "Done!\r\n"
              "Press any key to exit\r\n"
              "\r\n"
              "[The program has ended, exit status 0.]\r\n");
  }

  // The bytes navmeld.exe writes for the pair when run on its own.
  std::string mergedPair() {
    TempDir alone;
    for (const char* name : {"k_axis.wpt", "k_allies.wpt"})
      CopyFileA(work_.file(name).c_str(), alone.file(name).c_str(), FALSE);
    EXPECT_TRUE(writeBytes(alone.file("names.txt"), "k_axis.wpt\r\nk_allies.wpt\r\n"));
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE input = CreateFileA(alone.file("names.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, &inheritable,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = startup.hStdError = nul;
    std::string program = testProgramFolder() + "\\navmeld.exe";
    std::string commandLine = "\"" + program + "\"";
    PROCESS_INFORMATION run = {};
    // Without a console navmeld does not wait for a key.
    if (CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                       alone.path().c_str(), &startup, &run)) {
      WaitForSingleObject(run.hProcess, kPatienceMs);
      CloseHandle(run.hThread);
      CloseHandle(run.hProcess);
    }
    CloseHandle(input);
    CloseHandle(nul);
    bool ok = false;
    std::string bytes = readFileBytes(alone.file("dod_kcombined.wpt"), &ok);
    EXPECT_TRUE(ok) << "navmeld.exe alone wrote no result";
    return bytes;
  }

  TempDir work_;
  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
  DWORD savedDpi_ = 0;
  bool hadDpi_ = false;
};

TEST_F(MeldpanelWindow, IsLaidOutInTwipsAtTheSystemDpi) {
  start();
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  auto px = [&](int twips) { return MulDiv(twips, dpi, 1440); };

  EXPECT_EQ(textOf(window_), "navmeld GUI v1.0");
  LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_THICKFRAME) << "the border can be dragged";
  RECT client;
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, px(5550));
  EXPECT_EQ(client.bottom, px(4860));

  const struct {
    int id;
    const char* caption;           // '&' before the underlined letter
    int left, top, width, height;  // twips, in the client area
  } controls[] = {
      {kFrmSetup1, "Setup", 120, 120, 5295, 2175},
      {kFrmStatus, "Status", 120, 2400, 5295, 2295},
      {kOptAxis, "&Axis", 120 + 240, 120 + 720, 975, 255},
      {kOptAllies, "A&llies", 120 + 240, 120 + 1080, 975, 255},
      {kCmdCombine, "&Combine", 120 + 240, 120 + 1560, 975, 375},
      {kCmdFolder, "&Folder...", 120 + 240, 120 + 240, 975, 375},
      {kFilFiles, nullptr, 120 + 1320, 120 + 240, 3735, 1230},
      {kCmdPicture, "&Picture", 120 + 1320, 120 + 1560, 975, 375},
      {kLblLabel1 + 0, nullptr, 120 + 240, 2400 + 360, 4815, 255},
      {kLblLabel1 + 6, "", 120 + 240, 2400 + 360 + 6 * 240, 4815, 255},
  };
  for (const auto& c : controls) {
    HWND child = control(c.id);
    ASSERT_NE(child, nullptr) << c.id;
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, px(c.left)) << c.id;
    EXPECT_EQ(rect.top, px(c.top)) << c.id;
    EXPECT_EQ(rect.right - rect.left, px(c.width)) << c.id;
    EXPECT_EQ(rect.bottom - rect.top, px(c.height)) << c.id;
    if (c.caption) {
      EXPECT_EQ(textOf(child), c.caption) << c.id;
    }
  }
  // The Folder and Picture buttons overlap no other control.
  for (int button : {int(kCmdFolder), int(kCmdPicture)}) {
    RECT placed;
    GetWindowRect(control(button), &placed);
    for (int id : {int(kFilFiles), int(kOptAxis), int(kOptAllies), int(kCmdCombine), int(kCmdFolder),
                   int(kCmdPicture), kLblLabel1 + 0}) {
      RECT other, both;
      GetWindowRect(control(id), &other);
      if (id != button) {
        EXPECT_FALSE(IntersectRect(&both, &placed, &other)) << button << " " << id;
      }
    }
  }
  // Right after start: Axis selected, its files listed, Combine disabled.
  EXPECT_TRUE(checked(kOptAxis));
  EXPECT_FALSE(checked(kOptAllies));
  EXPECT_FALSE(IsWindowEnabled(control(kCmdCombine)));
  EXPECT_FALSE(IsWindowEnabled(control(kCmdPicture)));  // nothing to show yet
  EXPECT_EQ(entries(), std::vector<std::string>{"k_axis.wpt"});
  EXPECT_EQ(label(2), "File name must be *axis*.wpt");
  EXPECT_EQ(focus(), control(kFilFiles));
}

TEST_F(MeldpanelWindow, IsScaledWithTheSystemDpi) {
  setSystemDpi(144);
  start();
  setSystemDpi(0);
  // 5550 x 4860 twips at 144 dpi; the list at (120 + 1320, 120 + 240).
  RECT client;
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 555);
  EXPECT_EQ(client.bottom, 486);
  RECT list;
  GetWindowRect(control(kFilFiles), &list);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&list), 2);
  EXPECT_EQ(list.left, 144);
  EXPECT_EQ(list.top, 36);
  EXPECT_EQ(list.right - list.left, 374);  // 373.5, rounded
}

// Made larger, at 96 and at 192 dpi, the list and the status panel take the
// room, the options and the buttons stay where they are, and no status line
// loses a word; it is never made smaller than it opens.
TEST_F(MeldpanelWindow, GrowsWithItsListAndPanelAndNoLineLosesAWord) {
  const std::string folder = work_.file("harbor_maps_of_the_second_campaign");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  char fullPath[MAX_PATH];
  ASSERT_GT(GetFullPathNameA(folder.c_str(), MAX_PATH, fullPath, nullptr), 0u);
  const std::string banner = std::string("navmeld merges the .wpt files of ") + fullPath;
  const std::string longName = "dod_kalt_big_harbor_remake_of_the_old_final_version_1_axis.wpt";
  ASSERT_TRUE(writeBytes(std::string(fullPath) + "\\" + longName, encodeWpt(twoWaypointMap("dod_k"))));
  const std::string chosen = "AXIS waypoint file = " + longName;
  // At 192 dpi the least window nearly fills the test's screen of 1024 x 768.
  const struct {
    DWORD dpi;
    int wider, taller, pitch;  // twips; the labels' pitch when grown
  } cases[] = {{96, 3000, 4200, 240 + 2100 / 7}, {192, 1800, 420, 240 + 210 / 7}};
  for (const auto& c : cases) {
    const DWORD dpi = c.dpi;
    SCOPED_TRACE(dpi);
    setSystemDpi(dpi);
    startIn(fullPath);
    setSystemDpi(0);
    auto px = [&](int twips) { return MulDiv(twips, int(dpi), 1440); };
    click(entryPoint(longName), 2);
    ASSERT_TRUE(waitFor([&] { return showsLine(label(3), chosen); })) << label(3);
    EXPECT_NE(label(1), banner) << "the banner fits at the least size: the test shows nothing";
    for (int k : {1, 3}) EXPECT_TRUE(keepsItsWords(label(k), k == 1 ? banner : chosen)) << label(k);
    const size_t shownAtLeast = label(1).size();
    const int fixed[] = {kOptAxis, kOptAllies, kCmdCombine, kCmdFolder};
    RECT fixedAt[4];
    for (int k = 0; k < 4; ++k) fixedAt[k] = placeIn(window_, control(fixed[k]));

    // The list gains half the height, the panel the other half, shared
    // among its seven labels.
    resizeClient(window_, px(5550 + c.wider), px(4860 + c.taller));
    ASSERT_TRUE(waitFor([&] {
      RECT client;
      GetClientRect(window_, &client);
      return client.right == px(5550 + c.wider) && client.bottom == px(4860 + c.taller);
    }));
    const int listTaller = c.taller / 2, panelTaller = c.taller - listTaller;
    const struct {
      int id;
      int left, top, width, height;  // twips, in the client area
    } grown[] = {
        {kFrmSetup1, 120, 120, 5295 + c.wider, 2175 + listTaller},
        {kFilFiles, 120 + 1320, 120 + 240, 3735 + c.wider, 1230 + listTaller},
        // Below the list, which it follows down.
        {kCmdPicture, 120 + 1320, 120 + 1560 + listTaller, 975, 375},
        {kFrmStatus, 120, 2400 + listTaller, 5295 + c.wider, 2295 + panelTaller},
        {kLblLabel1 + 0, 120 + 240, 2400 + listTaller + 360, 4815 + c.wider, c.pitch + 15},
        {kLblLabel1 + 6, 120 + 240, 2400 + listTaller + 360 + 6 * c.pitch, 4815 + c.wider, c.pitch + 15},
    };
    for (const auto& g : grown) {
      const RECT rect = placeIn(window_, control(g.id));
      EXPECT_EQ(rect.left, px(g.left)) << g.id;
      EXPECT_EQ(rect.top, px(g.top)) << g.id;
      EXPECT_EQ(rect.right - rect.left, px(g.left + g.width) - px(g.left)) << g.id;
      EXPECT_EQ(rect.bottom - rect.top, px(g.top + g.height) - px(g.top)) << g.id;
    }
    for (int k = 0; k < 4; ++k) {
      const RECT rect = placeIn(window_, control(fixed[k]));
      EXPECT_TRUE(EqualRect(&rect, &fixedAt[k])) << fixed[k];
    }
    if (c.taller >= 4200) {
      // Room for both lines whole, the banner wrapped if need be.
      EXPECT_TRUE(waitFor([&] { return label(1) == banner && label(3) == chosen; })) << label(1) << "\n" << label(3);
    } else {
      EXPECT_TRUE(waitFor([&] { return label(1).size() > shownAtLeast; })) << label(1);
    }
    for (int k : {1, 3}) EXPECT_TRUE(keepsItsWords(label(k), k == 1 ? banner : chosen)) << label(k);

    // Dragged smaller than it opens, it stays at its least, and the lines
    // are shortened again.
    resizeClient(window_, px(1000), px(1000));
    ASSERT_TRUE(waitFor([&] {
      RECT client;
      GetClientRect(window_, &client);
      return client.right == px(5550) && client.bottom == px(4860);
    }));
    const RECT list = placeIn(window_, control(kFilFiles));
    EXPECT_EQ(list.right - list.left, px(120 + 1320 + 3735) - px(120 + 1320));
    EXPECT_TRUE(waitFor([&] { return label(3) != chosen; }));
    for (int k : {1, 3}) EXPECT_TRUE(keepsItsWords(label(k), k == 1 ? banner : chosen)) << label(k);
    stop();
  }
}

// Two long names that differ near their end look different in the list:
// its entries keep both ends of a name around "…" while the list is not
// scrolled sideways, and the list scrolls sideways to show the whole.
TEST_F(MeldpanelWindow, LongNamesKeepBothEndsInTheList) {
  const std::string stem = "dod_kalt_big_harbor_remake_of_the_old_final_version_";
  for (const char* end : {"1_axis.wpt", "2_axis.wpt"})
    ASSERT_TRUE(writeBytes(work_.file(stem + end), encodeWpt(twoWaypointMap("dod_k"))));
  for (DWORD dpi : {96u, 192u}) {
    SCOPED_TRACE(dpi);
    setSystemDpi(dpi);
    start();
    setSystemDpi(0);
    HWND list = control(kFilFiles);
    ASSERT_EQ(entries(), (std::vector<std::string>{stem + "1_axis.wpt", stem + "2_axis.wpt", "k_axis.wpt"}));
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL);
    RECT client;
    GetClientRect(list, &client);
    EXPECT_GT(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), client.right);
    // The inside of the first two rows as the screen shows them, without
    // their edges, where the focus frame may be.
    auto rowsDiffer = [&] {
      const std::vector<uint32_t> pixels = shownPixels(list);
      const int height = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
      if (height < 4 || pixels.size() != size_t(client.right) * size_t(client.bottom)) return false;
      for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < client.right; ++x)
          if (pixels[size_t(y) * size_t(client.right) + size_t(x)] !=
              pixels[size_t(y + height) * size_t(client.right) + size_t(x)])
            return true;
      return false;
    };
    EXPECT_TRUE(waitFor(rowsDiffer)) << "the two names look the same";
    // Resting the mouse on a shortened entry shows its whole name; on an
    // entry shown whole, no tooltip shows.
    auto entryTip = [&](int row) {
      RECT item = {};
      SendMessageW(list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&item));
      POINT point = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
      ClientToScreen(list, &point);
      click(centreOf(control(kFrmSetup1)), 0);
      click(point, 0);
      HWND tip = nullptr;
      waitFor([&] {
        tip = findWindowOf(process_.dwProcessId, L"tooltips_class32");
        return tip && IsWindowVisible(tip) && !textOf(tip).empty();
      }, 3000);
      return tip && IsWindowVisible(tip) ? textOf(tip) : std::string();
    };
    EXPECT_EQ(entryTip(1), stem + "2_axis.wpt");
    EXPECT_EQ(entryTip(0), stem + "1_axis.wpt");
    EXPECT_EQ(entryTip(2), "");
    const std::vector<uint32_t> unscrolled = shownPixels(list);
    SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
    EXPECT_TRUE(waitFor([&] { return shownPixels(list) != unscrolled; })) << "the list does not scroll sideways";
    EXPECT_TRUE(waitFor(rowsDiffer)) << "scrolled to their end, the two names look the same";
    stop();
  }
}

TEST_F(MeldpanelWindow, TabGoesThroughTheListTheSelectedOptionAndCombine) {
  start();
  ASSERT_EQ(focus(), control(kFilFiles));
  // Combine is disabled and Allies not selected: the list, Axis and the
  // Folder button, which comes after all the others.
  // An arrow key then selects the other option, as in an option group.
  walk({{VK_TAB, false, kOptAxis},
        {VK_TAB, false, kCmdFolder},
        {VK_TAB, false, kFilFiles},
        {VK_TAB, true, kCmdFolder},
        {VK_TAB, true, kOptAxis},
        {VK_DOWN, false, kOptAllies}});
  EXPECT_TRUE(checked(kOptAllies));
  EXPECT_FALSE(checked(kOptAxis));
  EXPECT_EQ(label(3), "File name must be *allies*.wpt");
  EXPECT_EQ(entries(), std::vector<std::string>{"k_allies.wpt"});
  // Now Allies is the tab stop, in its place before Combine.
  walk({{VK_TAB, false, kCmdFolder}, {VK_TAB, false, kFilFiles}, {VK_TAB, false, kOptAllies}});
}

TEST_F(MeldpanelWindow, TabOrderWithCombineEnabledAndEnterOnCombine) {
  start();
  chooseThePairByClicks();
  click(centreOf(control(kOptAxis)));
  ASSERT_TRUE(waitFor([&] { return checked(kOptAxis); }));
  ASSERT_TRUE(IsWindowEnabled(control(kCmdCombine)));
  // The order the window's own dialog keys follow, from the list round to
  // it: Combine before Axis, and the Folder button after all of them.
  std::vector<HWND> order;
  HWND at = control(kFilFiles);
  for (int k = 0; k < 5; ++k) order.push_back(at = GetNextDlgTabItem(window_, at, FALSE));
  EXPECT_EQ(order, (std::vector<HWND>{control(kCmdCombine), control(kOptAxis), control(kCmdFolder),
                                      control(kFilFiles), control(kCmdCombine)}));
  // Enter with the focus on Combine does not press it: it is no default
  // button.
  ASSERT_EQ(focus(), control(kOptAxis));
  press(VK_TAB, true);
  ASSERT_EQ(focus(), control(kCmdCombine));
  press(VK_RETURN);
  Sleep(500);
  EXPECT_FALSE(fileExists(work_.file("input.txt")));
  EXPECT_EQ(console(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(control(kCmdCombine)));
}

TEST_F(MeldpanelWindow, MergeStartedByClicks) {
  start();
  chooseThePairByClicks();
  EXPECT_EQ(labels(), (std::vector<std::string>{
                          label(0), label(1), "File name must be *axis*.wpt", "AXIS waypoint file = k_axis.wpt",
                          "File name must be *allies*.wpt", "ALLIES waypoint file = k_allies.wpt", ""}));
  click(centreOf(control(kCmdCombine)));
  expectMergeOfThePair();
  EXPECT_FALSE(IsWindowEnabled(control(kCmdCombine)));
  // The console, once restored, covers nothing of the main window: the
  // screen has room beside it.
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  ASSERT_TRUE(GetWindowPlacement(console(), &placement));
  RECT main, both;
  GetWindowRect(window_, &main);
  EXPECT_FALSE(IntersectRect(&both, &placement.rcNormalPosition, &main));
  // Back on the Axis side, its chosen file is the selected entry.
  click(centreOf(control(kOptAxis)));
  ASSERT_TRUE(waitFor([&] { return checked(kOptAxis); }));
  EXPECT_EQ(SendMessageW(control(kFilFiles), LB_GETCURSEL, 0, 0), 0);
}

// The visible child windows of `window` of the class `className`.
std::vector<HWND> childrenOf(HWND window, const wchar_t* className) {
  FoundWindows found = {0, className, {}};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<FoundWindows*>(data);
        wchar_t name[64];
        if (IsWindowVisible(child) && GetClassNameW(child, name, 64) && lstrcmpiW(name, f->className) == 0)
          f->windows.push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

TEST_F(MeldpanelWindow, FolderButtonShowsAnotherFolder) {
  TempDir other;
  ASSERT_TRUE(writeBytes(other.file("o_allies.wpt"), encodeWpt(twoWaypointMap("dod_o"))));
  start();
  chooseThePairByClicks();  // the Allies side stays selected
  // The system's folder chooser; its name field takes a path, as a user
  // types one.
  click(centreOf(control(kCmdFolder)));
  HWND chooser = dialog();
  ASSERT_NE(chooser, nullptr);
  // Its controls come a moment after the dialog itself.
  std::vector<HWND> edits;
  ASSERT_TRUE(waitFor([&] { return !(edits = childrenOf(chooser, L"Edit")).empty(); })) << childTexts(chooser);
  Sleep(300);
  const std::wstring path = toWide(other.path());
  SendMessageW(edits.front(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  SetForegroundWindow(chooser);
  SetFocus(edits.front());
  press(VK_RETURN);
  ASSERT_TRUE(noDialog());
  ASSERT_TRUE(waitFor([&] { return entries() == std::vector<std::string>{"o_allies.wpt"}; }))
      << ::testing::PrintToString(entries()) << ::testing::PrintToString(labels());
  EXPECT_TRUE(labelShows("Choices cleared: choose both files anew"))
      << ::testing::PrintToString(labels());
  EXPECT_FALSE(IsWindowEnabled(control(kCmdCombine)));
  // The list follows the new folder.
  ASSERT_TRUE(writeBytes(other.file("p_allies.wpt"), encodeWpt(twoWaypointMap("dod_o"))));
  EXPECT_TRUE(waitFor([&] { return entries() == std::vector<std::string>{"o_allies.wpt", "p_allies.wpt"}; }))
      << ::testing::PrintToString(entries());

  // Ctrl+O opens it too; cancelled, it changes nothing.
  SetForegroundWindow(window_);
  press('O', false, VK_CONTROL);
  ASSERT_NE(chooser = dialog(), nullptr);
  Sleep(300);
  pressIn(chooser, VK_ESCAPE);
  ASSERT_TRUE(noDialog());
  EXPECT_EQ(entries(), (std::vector<std::string>{"o_allies.wpt", "p_allies.wpt"}));
}

TEST_F(MeldpanelWindow, EnterRightAfterStartChoosesTheEntryWithTheFocusFrame) {
  ASSERT_TRUE(writeBytes(work_.file("l_axis.wpt"), encodeWpt(twoWaypointMap("dod_k"))));
  start();
  ASSERT_EQ(SendMessageW(control(kFilFiles), LB_GETCURSEL, 0, 0), LB_ERR) << "nothing selected yet";
  press(VK_RETURN);
  EXPECT_TRUE(waitFor([&] { return label(3) == "AXIS waypoint file = k_axis.wpt"; })) << label(3);
}

TEST_F(MeldpanelWindow, FoldersAndFilesNamedInAnyLanguage) {
  const struct {
    const char* name;
    bool inCodePage;  // 1252, as the tests' Wine has it
  } cases[] = {
      {"Jos\xC3\xA9", true},
      {"\xC5\xA0\xC3\xA1rka", true},
      {"Stra\xC3\x9F" "e", true},
      {"\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0", false},
      {"\xE6\x97\xA5\xE6\x9C\xAC", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The waypoint files in a folder of that name, and the programs in a
    // folder of it too, as when a zip is unpacked there.
    const std::string folder = work_.path() + "\\" + c.name;
    const std::string programs = folder + "\\" + c.name + " programs";
    ASSERT_TRUE(CreateDirectoryW(toWide(folder).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(toWide(programs).c_str(), nullptr));
    for (const char* program : {"\\meldpanel.exe", "\\navmeld.exe"})
      ASSERT_TRUE(CopyFileW(toWide(testProgramFolder() + program).c_str(), toWide(programs + program).c_str(), TRUE));
    const std::string axis = std::string(c.name) + "_axis.wpt", allies = std::string(c.name) + "_allies.wpt";
    for (const std::string& name : {axis, allies, std::string("k_axis.wpt"), std::string("k_allies.wpt")})
      ASSERT_TRUE(writeFileW(folder + "\\" + name, encodeWpt(twoWaypointMap("dod_k"))));

    startIn(folder, "", programs);
    // The banner ends with the folder's name; the list shows its files.
    EXPECT_EQ(label(1).substr(label(1).size() - std::string(c.name).size()), c.name) << label(1);
    std::vector<std::string> listed = entries();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = {"k_axis.wpt", axis};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    click(entryPoint(axis), 2);
    if (c.inCodePage) {
      ASSERT_TRUE(waitFor([&] { return label(3) == "AXIS waypoint file = " + axis; })) << label(3);
      click(centreOf(control(kOptAllies)));
      ASSERT_TRUE(waitFor([&] { return checked(kOptAllies); }));
      click(entryPoint(allies), 2);
    } else {
      // navmeld reads names in the code page: this one cannot reach it.
      ASSERT_TRUE(waitFor([&] {
        return showsLine(label(3), "Not chosen, outside the code page: \"" + axis + "\"");
      })) << label(3);
      EXPECT_EQ(label(4), "");
      click(entryPoint("k_axis.wpt"), 2);
      click(centreOf(control(kOptAllies)));
      ASSERT_TRUE(waitFor([&] { return checked(kOptAllies); }));
      click(entryPoint("k_allies.wpt"), 2);
    }
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(control(kCmdCombine)) != FALSE; })) << label(5);
    click(centreOf(control(kCmdCombine)));
    ASSERT_TRUE(waitFor([&] { return labelShows("Done: dod_kcombined.wpt written"); }))
        << ::testing::PrintToString(labels());
    // input.txt holds the names in the code page, as navmeld opens them.
    std::string names;
    if (c.inCodePage) {
      for (const std::string& name : {axis, allies}) {
        char bytes[64] = {};
        const std::wstring wide = toWide(name);
        WideCharToMultiByte(1252, 0, wide.c_str(), int(wide.size()), bytes, sizeof bytes, nullptr, nullptr);
        names += std::string(bytes) + "\r\n";
      }
    } else {
      names = "k_axis.wpt\r\nk_allies.wpt\r\n";
    }
    EXPECT_EQ(readFileW(folder + "\\input.txt"), names + " \r\n");
    EXPECT_FALSE(readFileW(folder + "\\dod_kcombined.wpt").empty());
    stop();
  }
}

TEST_F(MeldpanelWindow, StartedOnAFileOpensItsFolderWithTheFileChosen) {
  TempDir elsewhere;
  startIn(elsewhere.path(), work_.path() + "\\k_allies.wpt");
  EXPECT_TRUE(checked(kOptAllies));
  EXPECT_TRUE(labelShows("ALLIES waypoint file = k_allies.wpt")) << ::testing::PrintToString(labels());
  EXPECT_EQ(entries(), std::vector<std::string>{"k_allies.wpt"});
  EXPECT_EQ(SendMessageW(control(kFilFiles), LB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(control(kCmdCombine)));
  stop();

  // A name that is neither a folder nor a .wpt file: a message, and the
  // folder it was started in.
  startIn(work_.path(), elsewhere.path() + "\\nothing here");
  HWND box = dialog();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(childTexts(box).find("there is no such folder or file"), std::string::npos) << childTexts(box);
  EXPECT_EQ(entries(), std::vector<std::string>{"k_axis.wpt"});
  pressIn(box, VK_RETURN);
}

// meldpanel.exe run with its standard output and error in files.
struct CommandRun {
  DWORD exitCode = DWORD(-1);
  std::string output, errors;
};
CommandRun runMeldpanel(const std::string& arguments) {
  CommandRun run;
  TempDir scratch;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  const std::string outPath = scratch.path() + "\\out.txt", errPath = scratch.path() + "\\err.txt";
  HANDLE out = CreateFileW(toWide(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0,
                           nullptr);
  HANDLE err = CreateFileW(toWide(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS, 0,
                           nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out;
  startup.hStdError = err;
  const std::wstring program = toWide(testProgramFolder() + "\\meldpanel.exe");
  std::wstring commandLine = L"\"" + program + L"\" " + toWide(arguments);
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    if (WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 9);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out);
  CloseHandle(err);
  run.output = readFileBytes(outPath);
  run.errors = readFileBytes(errPath);
  return run;
}

TEST(MeldpanelCommandLine, HelpAndVersionPrintWithoutAWindow) {
  const CommandRun help = runMeldpanel("--help");
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_EQ(help.output.rfind("Usage: meldpanel [FOLDER | FILE.wpt]\n", 0), 0u) << help.output;
  const CommandRun version = runMeldpanel("--version");
  EXPECT_EQ(version.exitCode, 0u);
  // The project's version, then the line that names the licence.
  EXPECT_EQ(version.output.rfind("meldpanel " CMAKE_PROJECT_VERSION "\n", 0), 0u) << version.output;
  EXPECT_NE(version.output.find("\nCopyright (c) "), std::string::npos) << version.output;
  EXPECT_NE(version.output.find("MIT License"), std::string::npos) << version.output;
  const CommandRun wrong = runMeldpanel("--bogus");
  EXPECT_EQ(wrong.exitCode, 2u);
  EXPECT_EQ(wrong.output, "");
  EXPECT_EQ(wrong.errors,
            "meldpanel: unknown option '--bogus'\nUsage: meldpanel [FOLDER | FILE.wpt]\n"
            "Try 'meldpanel --help' for more information.\n");
  EXPECT_EQ(runMeldpanel("-h").output, help.output);
}

TEST_F(MeldpanelWindow, MergeStartedByKeysAlone) {
  start();
  ASSERT_EQ(focus(), control(kFilFiles));
  press(VK_DOWN);  // selects the first entry
  press(VK_RETURN);
  ASSERT_TRUE(waitFor([&] { return label(3) == "AXIS waypoint file = k_axis.wpt"; })) << label(3);
  press(VK_TAB);
  press(VK_DOWN);  // to Allies, selecting it
  ASSERT_TRUE(waitFor([&] { return checked(kOptAllies); }));
  press(VK_TAB, true);
  ASSERT_EQ(focus(), control(kFilFiles));
  press(VK_DOWN);
  press(VK_RETURN);
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(control(kCmdCombine)) != FALSE; })) << label(5);
  press(VK_TAB);
  press(VK_TAB);
  ASSERT_EQ(focus(), control(kCmdCombine));
  press(VK_SPACE);
  expectMergeOfThePair();
  // The disabled Combine gave the focus on, so the keyboard still works.
  EXPECT_NE(focus(), control(kCmdCombine));
  EXPECT_NE(focus(), nullptr);
}

// A screen reader reads each control by its name, the buttons and options
// with their underlined letters, the list by its side, and the console's
// text by its label; a merge by the underlined letters alone is told step
// by step, the outcome too, and ends with the focus on the list. (Wine's
// oleacc gives every control but a text the role of a client object, and
// reads no annotation: the status lines' names of their own are not read.)
TEST_F(MeldpanelWindow, ScreenReadersReadEachControlAndHearEachStep) {
  start();
  ASSERT_EQ(focus(), control(kFilFiles));
  EXPECT_EQ(accessibleOf(window_).name, "navmeld GUI v1.0");
  const struct {
    int id;
    const char* name;
    const char* keys;
  } controls[] = {
      {kFrmSetup1, "Setup", ""},        {kFilFiles, "Axis waypoint files", ""}, {kOptAxis, "Axis", "Alt+A"},
      {kOptAllies, "Allies", "Alt+l"},  {kCmdCombine, "Combine", "Alt+C"},      {kCmdFolder, "Folder...", "Alt+F"},
      {kFrmStatus, "Status", ""},
  };
  for (const auto& c : controls) {
    const Accessible read = accessibleOf(control(c.id));
    EXPECT_EQ(read.name, c.name) << c.id;
    EXPECT_EQ(read.keys, c.keys) << c.id;
  }

  LiveRegionListener told(process_.dwProcessId);
  ASSERT_TRUE(told.listening());
  press(VK_RETURN);
  ASSERT_TRUE(waitFor([&] { return told.heard.size() == 1; }));
  pressWithAlt('L');
  ASSERT_TRUE(waitFor([&] { return checked(kOptAllies) && told.heard.size() == 2; }));
  EXPECT_EQ(accessibleOf(control(kFilFiles)).name, "Allies waypoint files");
  press(VK_TAB, true);
  ASSERT_EQ(focus(), control(kFilFiles));
  press(VK_RETURN);
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(control(kCmdCombine)) != FALSE && told.heard.size() == 3; }))
      << label(5);
  pressWithAlt('C');
  expectMergeOfThePair();
  ASSERT_TRUE(waitFor([&] { return told.heard.size() == 5; })) << ::testing::PrintToString(told.heard);
  EXPECT_EQ(told.heard, (std::vector<std::string>{
                            "AXIS waypoint file = k_axis.wpt", "File name must be *allies*.wpt",
                            "ALLIES waypoint file = k_allies.wpt",
                            "Running...\nI hope this worked!\nTo combine again, double-click a file",
                            "Done: dod_kcombined.wpt written"}));
  EXPECT_EQ(focus(), control(kFilFiles));

  const Accessible console = accessibleOf(this->console());
  EXPECT_EQ(console.name, "navmeld: k_axis.wpt + k_allies.wpt");
  const Accessible text = accessibleOf(GetDlgItem(this->console(), kConsoleText));
  EXPECT_EQ(text.name, "navmeld's output");
  EXPECT_EQ(text.role, ROLE_SYSTEM_TEXT);
  EXPECT_TRUE(text.state & STATE_SYSTEM_READONLY);
}

// navmeld fails though both files passed the check: its result cannot be
// written (a folder stands at the name). The outcome line says so, the
// console comes to the front with its last line in sight, and a message
// owned by the console, so above it, says what was written. At 192 dpi, as
// at 96, the console leaves the main window's status panel in sight.
// A merge whose result has waypoints without paths: the outcome line counts
// navmeld's warnings and the next line names them; the console comes back
// from minimized with the keyboard left on the list; Picture is enabled.
TEST_F(MeldpanelWindow, MergeWithWarningsSaysSoAndOffersThePicture) {
  WptFile lonely = twoWaypointMap("dod_k");
  lonely.waypoints.resize(3);  // the third, 4 in the result, has no path, and none leads to it
  ASSERT_TRUE(writeBytes(work_.file("k_allies.wpt"), encodeWpt(lonely)));
  start();
  EXPECT_FALSE(IsWindowEnabled(control(kCmdPicture)));
  chooseThePairByClicks();
  click(centreOf(control(kCmdCombine)));
  ASSERT_TRUE(waitFor([&] { return label(5) == "No path leads to waypoint 4"; }))
      << ::testing::PrintToString(labels());
  EXPECT_EQ(label(3), "Done: dod_kcombined.wpt written, 2 warnings");
  EXPECT_EQ(label(4), "Waypoint 4 has no paths");
  HWND consoleWindow = console();
  ASSERT_NE(consoleWindow, nullptr);
  EXPECT_TRUE(waitFor([&] { return !IsIconic(consoleWindow); })) << "warnings bring the console back";
  EXPECT_NE(textOf(GetDlgItem(consoleWindow, kConsoleText)).find("WARNING: Waypoint 4 has got no paths!"),
            std::string::npos);
  EXPECT_TRUE(IsWindowEnabled(control(kCmdPicture)));
  EXPECT_EQ(textOf(control(kCmdPicture)), "&Picture");
  // The warnings take the keyboard from no one.
  EXPECT_EQ(focus(), control(kFilFiles));
}

TEST_F(MeldpanelWindow, FailedMergeSaysSoAboveItsRaisedConsole) {
  for (DWORD dpi : {96u, 192u}) {
    SCOPED_TRACE(dpi);
    // Sorted before k_axis.wpt, so the first entry; a name too long for one
    // line of the console.
    const std::string bad = "bad_" + std::string(120, 'x') + "_axis.wpt";
    ASSERT_TRUE(writeBytes(work_.file(bad), encodeWpt(twoWaypointMap("dod_k"))));
    ASSERT_TRUE(CreateDirectoryA(work_.file("dod_kcombined.wpt").c_str(), nullptr));
    setSystemDpi(dpi);
    start();
    setSystemDpi(0);
    click(entryPoint(bad), 2);
    ASSERT_TRUE(waitFor([&] { return showsLine(label(3), "AXIS waypoint file = " + bad); })) << label(3);
    click(centreOf(control(kOptAllies)));
    click(entryPoint("k_allies.wpt"), 2);
    ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(control(kCmdCombine)) != FALSE; })) << label(5);
    click(centreOf(control(kCmdCombine)));
    // navmeld's own reason, never the exit status alone.
    const std::string cause = "could not write dod_kcombined.wpt (";
    ASSERT_TRUE(waitFor([&] { return label(5).rfind("Failed: " + cause, 0) == 0; }))
        << ::testing::PrintToString(labels());
    EXPECT_EQ(label(5).find("exit status"), std::string::npos) << label(5);
    HWND consoleWindow = console();
    ASSERT_NE(consoleWindow, nullptr);
    EXPECT_TRUE(waitFor([&] { return !IsIconic(consoleWindow); })) << "the console of a failed merge is restored";
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (HWND found : findWindowsOf(process_.dwProcessId, L"#32770"))
        if (GetWindow(found, GW_OWNER) == consoleWindow && IsWindowVisible(found)) box = found;
      return box != nullptr;
    }));
    EXPECT_NE(childTexts(box).find("navmeld failed on " + bad + " + k_allies.wpt (exit status 1): it " + cause),
              std::string::npos)
        << childTexts(box);
    EXPECT_NE(childTexts(box).find("Nothing was written."), std::string::npos) << childTexts(box);
    // The lines the box may cover, in the box.
    const size_t lastLines = childTexts(box).find("navmeld's last lines:\n");
    EXPECT_NE(lastLines, std::string::npos) << childTexts(box);
    EXPECT_NE(childTexts(box).find("\nERROR: Could not write dod_kcombined.wpt!\n(", lastLines), std::string::npos)
        << childTexts(box);
    HWND text = GetDlgItem(consoleWindow, kConsoleText);
    std::string transcript = textOf(text);
    EXPECT_NE(transcript.find("loading waypoint file: " + bad + "\r\n"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("\r\n[The program has ended, exit status 1.]\r\n"), std::string::npos) << transcript;
    // Long lines wrap: the console shows more lines than the text has.
    size_t lineEnds = 0;
    for (size_t at = transcript.find("\r\n"); at != std::string::npos; at = transcript.find("\r\n", at + 2)) ++lineEnds;
    EXPECT_GT(size_t(SendMessageW(text, EM_GETLINECOUNT, 0, 0)), lineEnds + 1);
    // The end line shows: its start lies inside the text's client area (the
    // last line, after its line end, is empty).
    RECT client;
    GetClientRect(text, &client);
    const LRESULT lines = SendMessageW(text, EM_GETLINECOUNT, 0, 0);
    const LRESULT endLine = SendMessageW(text, EM_LINEINDEX, WPARAM(lines - 2), 0);
    const LRESULT at = SendMessageW(text, EM_POSFROMCHAR, WPARAM(endLine), 0);
    EXPECT_GE(short(HIWORD(at)), 0) << "first visible line " << SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0)
                                    << " of " << lines;
    EXPECT_LT(short(HIWORD(at)), client.bottom);
    // The console hides neither the status panel nor the list.
    RECT placed;
    GetWindowRect(consoleWindow, &placed);
    for (int id : {int(kFrmStatus), int(kFilFiles)}) {
      RECT kept, overlap;
      GetWindowRect(control(id), &kept);
      EXPECT_FALSE(IntersectRect(&overlap, &placed, &kept))
          << placed.left << "," << placed.top << "-" << placed.right << "," << placed.bottom << " over " << id << " "
          << kept.left << "," << kept.top << "-" << kept.right << "," << kept.bottom;
    }
    pressIn(box, VK_RETURN);
    stop();
    ASSERT_TRUE(RemoveDirectoryA(work_.file("dod_kcombined.wpt").c_str()));
    ASSERT_TRUE(DeleteFileA(work_.file(bad).c_str()));
  }
}

// A program of the user's that moves a file of another map over the
// Allies file as soon as input.txt appears: navmeld.exe merges that file,
// and the window must not call it done. It names the Allies file and puts
// the earlier result back, or, without one, removes the new one.
TEST_F(MeldpanelWindow, FileSwappedAfterTheCheckNeverEndsInDone) {
  WptFile other = twoWaypointMap("dod_elsewhere");
  for (int k = 0; k < 5; ++k) other.waypoints.push_back(waypointAt(float(k), 1, {0}));
  const std::string result = work_.file("dod_kcombined.wpt");
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "an earlier result" : "no earlier result");
    ASSERT_TRUE(writeBytes(work_.file("k_allies.wpt"), encodeWpt(twoWaypointMap("dod_k"))));
    ASSERT_TRUE(writeBytes(work_.file("elsewhere.wpt"), encodeWpt(other)));
    if (earlier) {
      ASSERT_TRUE(writeBytes(result, "the earlier result"));
    }
    start();
    chooseThePairByClicks();
    HANDLE change = FindFirstChangeNotificationW(toWide(work_.path()).c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(change, INVALID_HANDLE_VALUE);
    const std::wstring input = toWide(work_.file("input.txt")), from = toWide(work_.file("elsewhere.wpt")),
                       to = toWide(work_.file("k_allies.wpt"));
    bool swapped = false;
    std::thread swapper([&] {
      while (!swapped && WaitForSingleObject(change, kPatienceMs) == WAIT_OBJECT_0) {
        if (GetFileAttributesW(input.c_str()) != INVALID_FILE_ATTRIBUTES)
          swapped = MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        else
          FindNextChangeNotification(change);
      }
    });
    click(centreOf(control(kCmdCombine)));
    swapper.join();
    FindCloseChangeNotification(change);
    ASSERT_TRUE(swapped);
    ASSERT_TRUE(waitFor([&] { return label(5) == "Failed: k_allies.wpt changed after the check"; }))
        << ::testing::PrintToString(labels());
    for (const std::string& line : labels()) EXPECT_EQ(line.find("Done:"), std::string::npos) << line;
    HWND consoleWindow = console();
    ASSERT_NE(consoleWindow, nullptr);
    // navmeld.exe merged the other map's 7 waypoints after the Axis file's 2.
    const std::string transcript = textOf(GetDlgItem(consoleWindow, kConsoleText));
    EXPECT_NE(transcript.find("No paths leading to waypoint 8 !\r\nDone!\r\n"), std::string::npos) << transcript;
    HWND box = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (HWND found : findWindowsOf(process_.dwProcessId, L"#32770"))
        if (GetWindow(found, GW_OWNER) == consoleWindow && IsWindowVisible(found)) box = found;
      return box != nullptr;
    }));
    const std::string said = childTexts(box);
    EXPECT_NE(said.find("The Allies file k_allies.wpt no longer holds what Combine checked"), std::string::npos)
        << said;
    if (earlier) {
      EXPECT_NE(said.find("The earlier dod_kcombined.wpt is put back."), std::string::npos) << said;
      EXPECT_EQ(readFileBytes(result), "the earlier result");
    } else {
      EXPECT_NE(said.find("dod_kcombined.wpt is removed."), std::string::npos) << said;
      EXPECT_FALSE(fileExists(result));
    }
    std::vector<std::string> left = {"input.txt", "k_allies.wpt", "k_axis.wpt", "notes_axis.txt", "old_axis.wpt",
                                     "runme.bat"};
    if (earlier) left.insert(left.begin(), "dod_kcombined.wpt");
    EXPECT_EQ(work_.entries(), left);
    pressIn(box, VK_RETURN);
    stop();
  }
}

// After a good merge, an Allies file cut short: noted when chosen, and
// Combine is refused with a message; the good result stays.
TEST_F(MeldpanelWindow, FileNavmeldWouldRefuseNeverReplacesAGoodResult) {
  ASSERT_TRUE(writeBytes(work_.file("k_broken_allies.wpt"), encodeWpt(twoWaypointMap("dod_k")).substr(0, 300)));
  start();
  chooseThePairByClicks();
  click(centreOf(control(kCmdCombine)));
  ASSERT_TRUE(waitFor([&] { return label(5) == "Done: dod_kcombined.wpt written"; })) << label(5);
  const std::string good = readFileBytes(work_.file("dod_kcombined.wpt"));
  click(entryPoint("k_broken_allies.wpt"), 2);
  ASSERT_TRUE(waitFor([&] { return label(5) == "Note: navmeld refuses k_broken_allies.wpt: cut short"; }))
      << ::testing::PrintToString(labels());
  click(centreOf(control(kCmdCombine)));
  HWND box = dialog();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(childTexts(box).find("The Allies file k_broken_allies.wpt is cut short"), std::string::npos)
      << childTexts(box);
  EXPECT_EQ(label(5), "Combine refused: k_broken_allies.wpt: cut short");
  EXPECT_EQ(readFileBytes(work_.file("dod_kcombined.wpt")), good);
  EXPECT_EQ(findWindowsOf(process_.dwProcessId, kConsoleWindowClass).size(), 1u);
  pressIn(box, VK_RETURN);
  // Closed, the box leaves the keyboard on the list, on the Allies file
  // chosen, so that the next Enter chooses rather than refuses once more.
  ASSERT_TRUE(noDialog());
  EXPECT_TRUE(waitFor([&] { return focus() == control(kFilFiles); })) << focus();
  EXPECT_EQ(SendMessageW(control(kFilFiles), LB_GETCURSEL, 0, 0),
            SendMessageW(control(kFilFiles), LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"k_broken_allies.wpt")));
}

// Files of two maps: Combine asks, No the default; Escape and Enter write
// nothing, a click on Yes merges.
TEST_F(MeldpanelWindow, CombineAsksBeforeMergingTwoMaps) {
  ASSERT_TRUE(writeBytes(work_.file("k_allies.wpt"), encodeWpt(twoWaypointMap("dod_avalanche"))));
  start();
  chooseThePairByClicks();
  ASSERT_TRUE(labelShows("Note: different maps: dod_k and dod_avalanche")) << ::testing::PrintToString(labels());
  auto question = [&] {
    HWND asked = dialog();
    EXPECT_NE(asked, nullptr);
    Sleep(200);
    return asked;
  };
  for (WORD key : {WORD(VK_ESCAPE), WORD(VK_RETURN)}) {
    click(centreOf(control(kCmdCombine)));
    HWND asked = question();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(textOf(asked), "navmeld GUI v1.0");
    EXPECT_NE(childTexts(asked).find("The two files name different maps. The Axis file k_axis.wpt names the map "
                                     "dod_k; the Allies file k_allies.wpt names dod_avalanche."),
              std::string::npos)
        << childTexts(asked);
    pressIn(asked, key);
    ASSERT_TRUE(noDialog());
    EXPECT_TRUE(waitFor([&] { return label(5) == "Combine cancelled: nothing was written"; }))
        << ::testing::PrintToString(labels());
    EXPECT_FALSE(fileExists(work_.file("input.txt")));
    EXPECT_EQ(console(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(control(kCmdCombine)));
    // The keyboard is back on the list, not on Combine.
    EXPECT_TRUE(waitFor([&] { return focus() == control(kFilFiles); })) << focus();
  }
  click(centreOf(control(kCmdCombine)));
  HWND dialog = question();
  ASSERT_NE(dialog, nullptr);
  HWND yes = nullptr;
  for (HWND button : childrenOf(dialog, L"Button"))
    if (textOf(button).find("Yes") != std::string::npos) yes = button;
  ASSERT_NE(yes, nullptr) << childTexts(dialog);
  click(centreOf(yes));
  EXPECT_TRUE(waitFor([&] { return label(5) == "Done: dod_kcombined.wpt written"; }))
      << ::testing::PrintToString(labels());
}

// A listed name that Windows takes for a device (AUX, a serial port) is
// refused when chosen, never opened: the window goes on answering. Started
// on such a name, meldpanel shows its window and says why.
TEST_F(MeldpanelWindow, DeviceNamesAreShownButNeverOpened) {
  // Made through the \\?\ form, which names the file, not the device.
  const std::string path = work_.path() + "\\aux.axis.wpt";
  const std::wstring device = L"\\\\?\\" + toWide(path);
  HANDLE made = CreateFileW(device.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(made);
  start();
  ASSERT_EQ(entries(), (std::vector<std::string>{"aux.axis.wpt", "k_axis.wpt"}));
  click(entryPoint("aux.axis.wpt"), 2);
  EXPECT_TRUE(waitFor([&] { return label(3) == "Not chosen, a Windows device name: \"aux.axis.wpt\""; }, 3000))
      << ::testing::PrintToString(labels());
  click(entryPoint("k_axis.wpt"), 2);
  EXPECT_TRUE(waitFor([&] { return label(4) == "AXIS waypoint file = k_axis.wpt"; }, 3000))
      << ::testing::PrintToString(labels());
  stop();

  startIn(work_.path(), path);
  HWND box = dialog();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(childTexts(box).find("its name is a Windows device name"), std::string::npos) << childTexts(box);
  EXPECT_EQ(label(3), "");
  // The box of the start stands on the main window's middle.
  RECT boxRect, mainRect;
  GetWindowRect(box, &boxRect);
  GetWindowRect(window_, &mainRect);
  const POINT middle = {(boxRect.left + boxRect.right) / 2, (boxRect.top + boxRect.bottom) / 2};
  EXPECT_LE(std::abs(middle.x - (mainRect.left + mainRect.right) / 2), 2) << middle.x;
  EXPECT_LE(std::abs(middle.y - (mainRect.top + mainRect.bottom) / 2), 2) << middle.y;
  pressIn(box, VK_RETURN);
  // Closed, it leaves the keyboard on the list.
  EXPECT_TRUE(noDialog());
  EXPECT_TRUE(waitFor([&] { return focus() == control(kFilFiles); })) << focus();
  DeleteFileW(device.c_str());
}

// Every status line that says how a choice or a merge went shows its
// verdict and the words around the names whole in its label, with map
// names of 23 and of 60 letters.
TEST_F(MeldpanelWindow, VerdictsFitTheirLabels) {
  for (size_t letters : {size_t(23), size_t(60)}) {
    SCOPED_TRACE(letters);
    std::string map = "dod_";
    for (size_t k = 0; map.size() < letters; ++k) map += char('a' + k % 26);
    const std::string axis = map + "_axis.wpt", allies = map + "_allies.wpt", cut = map + "_cut_allies.wpt";
    ASSERT_TRUE(writeBytes(work_.file(axis), encodeWpt(twoWaypointMap(map))));
    ASSERT_TRUE(writeBytes(work_.file(allies), encodeWpt(twoWaypointMap(map))));
    ASSERT_TRUE(writeBytes(work_.file(cut), encodeWpt(twoWaypointMap(map)).substr(0, 300)));
    start();
    auto shows = [&](const std::string& verdict, const std::string& words) {
      return waitFor([&] {
        const std::string line = label(5);
        return line.rfind(verdict, 0) == 0 && line.find(words) != std::string::npos &&
               fitsLabel(control(kLblLabel1 + 5), line);
      });
    };
    click(entryPoint(axis), 2);
    click(centreOf(control(kOptAllies)));
    ASSERT_TRUE(waitFor([&] { return checked(kOptAllies); }));
    click(entryPoint(allies), 2);
    EXPECT_TRUE(shows("ALLIES waypoint file = ", "_allies.wpt")) << label(5);
    click(centreOf(control(kCmdCombine)));
    EXPECT_TRUE(shows("Done: ", " written")) << label(5);
    click(entryPoint(allies), 2);
    click(centreOf(control(kCmdCombine)));
    EXPECT_TRUE(shows("Done: ", " written (replaced the earlier one)")) << label(5);
    click(entryPoint(cut), 2);
    EXPECT_TRUE(shows("Note: navmeld refuses ", ": cut short")) << label(5);
    click(centreOf(control(kCmdCombine)));
    EXPECT_TRUE(shows("Combine refused: ", ": cut short")) << label(5);
    HWND box = dialog();
    ASSERT_NE(box, nullptr);
    pressIn(box, VK_RETURN);
    stop();
  }
}

TEST_F(MeldpanelWindow, ChosenFileGoneBeforeCombineStartsNothing) {
  start();
  chooseThePairByClicks();
  ASSERT_TRUE(DeleteFileA(work_.file("k_axis.wpt").c_str()));
  click(centreOf(control(kCmdCombine)));
  ASSERT_TRUE(waitFor([&] { return label(5) == "Combine failed: k_axis.wpt is gone"; }))
      << ::testing::PrintToString(labels());
  // The message, in a box of its own over the window.
  HWND box = dialog();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(textOf(box), "navmeld GUI v1.0");
  EXPECT_NE(childTexts(box).find("k_axis.wpt is gone from"), std::string::npos) << childTexts(box);
  EXPECT_FALSE(fileExists(work_.file("input.txt")));
  EXPECT_FALSE(fileExists(work_.file("runme.bat")));
  EXPECT_EQ(console(), nullptr);
  // Enter closes the box; Combine stays enabled for another try.
  pressIn(box, VK_RETURN);
  EXPECT_TRUE(noDialog());
  EXPECT_TRUE(IsWindowEnabled(control(kCmdCombine)));
}

TEST_F(MeldpanelWindow, ConsolesFitTheScreenAndDoNotCoverEachOther) {
  // At three times 96 dpi a console of 640 x 400 "pixels at 96 dpi" would
  // be larger than the screen.
  setSystemDpi(288);
  start();
  setSystemDpi(0);
  chooseThePairByClicks();
  click(centreOf(control(kCmdCombine)));
  ASSERT_TRUE(waitFor([&] { return label(5) == "Done: dod_kcombined.wpt written"; })) << label(5);
  // Choosing again enables Combine for a second merge of the pair.
  click(entryPoint("k_allies.wpt"), 2);
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(control(kCmdCombine)) != FALSE; })) << label(5);
  click(centreOf(control(kCmdCombine)));
  std::vector<HWND> consoles;
  ASSERT_TRUE(waitFor([&] { return (consoles = findWindowsOf(process_.dwProcessId, kConsoleWindowClass)).size() == 2; }));

  for (HWND consoleWindow : consoles)
    ASSERT_TRUE(waitFor([&] {
      return textOf(GetDlgItem(consoleWindow, kConsoleText)).find("[The program has ended, exit status 0.]") !=
             std::string::npos;
    })) << textOf(GetDlgItem(consoleWindow, kConsoleText));

  RECT area;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  RECT places[2];
  for (int i = 0; i < 2; ++i) {
    // Where it shows once restored.
    HWND consoleWindow = consoles[size_t(i)];
    ShowWindow(consoleWindow, SW_RESTORE);
    ASSERT_TRUE(waitFor([&] { return !IsIconic(consoleWindow); }));
    GetWindowRect(consoleWindow, &places[i]);
    EXPECT_GE(places[i].left, area.left);
    EXPECT_GE(places[i].top, area.top);
    EXPECT_LE(places[i].right, area.right);
    EXPECT_LE(places[i].bottom, area.bottom);
  }
  EXPECT_FALSE(places[0].left == places[1].left && places[0].top == places[1].top)
      << "the second console sits exactly on the first";
}

TEST_F(MeldpanelWindow, LongLineIsShortenedAndShowsWholeAsATooltip) {
  std::string folder = work_.file("a folder whose name is much too long for one status line of the window");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  startIn(folder);
  char fullPath[MAX_PATH];
  ASSERT_GT(GetFullPathNameA(folder.c_str(), MAX_PATH, fullPath, nullptr), 0u);
  const std::string banner = std::string("navmeld merges the .wpt files of ") + fullPath;
  // Shortened in the middle: its start and the end of the folder stay.
  const std::string shown = label(1);
  EXPECT_LT(shown.size(), banner.size());
  EXPECT_EQ(shown.compare(0, 10, banner, 0, 10), 0) << shown;
  EXPECT_NE(shown.find(kEllipsis), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 10), banner.substr(banner.size() - 10)) << shown;
  // Resting the mouse on it shows the whole line.
  click(centreOf(control(kFrmSetup1)), 0);
  POINT point = centreOf(control(kLblLabel1 + 1));
  click(point, 0);
  HWND tip = nullptr;
  EXPECT_TRUE(waitFor([&] {
    tip = findWindowOf(process_.dwProcessId, L"tooltips_class32");
    return tip && IsWindowVisible(tip) && textOf(tip) == banner;
  })) << (tip ? textOf(tip) : "no tooltip");
  // A line that fits has no tooltip.
  EXPECT_EQ(label(2), "File name must be *axis*.wpt");
}

// A folder change as the screen shows it: the list repaints with the
// entries of now, and the selected entry stays selected.
TEST_F(MeldpanelWindow, ListRepaintsAFolderChangeAndKeepsTheSelectedEntry) {
  ASSERT_TRUE(writeBytes(work_.file("l_axis.wpt"), encodeWpt(twoWaypointMap("dod_l"))));
  start();
  HWND list = control(kFilFiles);
  click(entryPoint("l_axis.wpt"));  // selects it, and chooses nothing
  std::string rows;
  ASSERT_TRUE(waitFor([&] { return rowsAre(rows = paintedRows(list), "ES"); })) << '"' << rows << '"';
  ASSERT_TRUE(writeBytes(work_.file("b_axis.wpt"), encodeWpt(twoWaypointMap("dod_b"))));
  EXPECT_TRUE(waitFor([&] { return rowsAre(rows = paintedRows(list), "EES"); })) << '"' << rows << '"';
  EXPECT_EQ(entries(), (std::vector<std::string>{"b_axis.wpt", "k_axis.wpt", "l_axis.wpt"}));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

// Scrolled down a long list, away from its selected entry, the user sees
// the same entries after a file comes below them.
TEST_F(MeldpanelWindow, ListStaysScrolledAtAFolderChange) {
  for (int k = 10; k < 40; ++k)
    ASSERT_TRUE(writeBytes(work_.file("f" + std::to_string(k) + "_axis.wpt"), encodeWpt(twoWaypointMap("dod_f"))));
  start();
  HWND list = control(kFilFiles);
  click(entryPoint("f11_axis.wpt"));
  ASSERT_TRUE(waitFor([&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 1; }));
  wheel(centreOf(list), -2);
  ASSERT_TRUE(waitFor([&] { return SendMessageW(list, LB_GETTOPINDEX, 0, 0) > 1; }));
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  // Once painted, the list shows the same twice in a row.
  std::vector<uint32_t> shown;
  ASSERT_TRUE(waitFor([&] {
    const std::vector<uint32_t> now = shownPixels(list);
    const bool still = !now.empty() && now == shown;
    shown = now;
    return still;
  }));
  ASSERT_TRUE(writeBytes(work_.file("z_axis.wpt"), encodeWpt(twoWaypointMap("dod_z"))));
  ASSERT_TRUE(waitFor([&] { return entries().size() == 32; })) << entries().size();
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), top);
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(waitFor([&] { return shownPixels(list) == shown; }));
}

TEST_F(MeldpanelWindow, ListFollowsTheFolder) {
  start();
  ASSERT_EQ(entries(), std::vector<std::string>{"k_axis.wpt"});
  ASSERT_TRUE(writeBytes(work_.file("B_AXIS.WPT"), encodeWpt(twoWaypointMap("dod_b"))));
  EXPECT_TRUE(waitFor([&] { return entries() == std::vector<std::string>{"B_AXIS.WPT", "k_axis.wpt"}; }))
      << ::testing::PrintToString(entries());
  ASSERT_TRUE(MoveFileA(work_.file("k_axis.wpt").c_str(), work_.file("k_allies2.wpt").c_str()));
  EXPECT_TRUE(waitFor([&] { return entries() == std::vector<std::string>{"B_AXIS.WPT"}; }))
      << ::testing::PrintToString(entries());
}

}  // namespace

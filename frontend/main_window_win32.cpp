#include "main_window_win32.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "console_window_win32.h"
#include "meldpanel_core.h"
#include "meldpanel_resources.h"
#include "message_loop_win32.h"

const char kMainWindowClass[] = "meldpanel";
const char kMainWindowTitle[] = "navmeld GUI v1.0";

namespace {

// Sent by the message loop while the folder's change notification is
// signalled, and posted to show an error once the handler that found it
// has ended.
const UINT kFolderChangedMessage = WM_APP + 1;
const UINT kShowErrorMessage = WM_APP + 2;

const COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);
const COLORREF kAxisColour = RGB(0xFF, 0x80, 0x80);
const COLORREF kAlliesColour = RGB(0x80, 0xFF, 0x80);
const COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// Client area, frames and controls in twips; a control's place is relative
// to its frame.
const int kClientWidth = 5550, kClientHeight = 4860;
struct Place {
  int left, top, width, height;
};
const Place kSetupFrame = {120, 120, 5295, 2175};
const Place kStatusFrame = {120, 2400, 5295, 2295};
const Place kFilesPlace = {1320, 240, 3735, 1650};
const Place kAxisPlace = {240, 720, 975, 255};
const Place kAlliesPlace = {240, 1080, 975, 255};
const Place kCombinePlace = {240, 1560, 975, 375};
Place labelPlace(int k) { return {240, 360 + 240 * k, 4815, 255}; }

struct MainWindow;

// The core's view of this window.
class Win32View : public MeldpanelView {
 public:
  explicit Win32View(MainWindow* window) : w_(window) {}
  void setLabelCaption(int index, const std::string& text, Elide elide) override;
  void setCombineEnabled(bool enabled) override;
  void selectOption(Side side) override;
  void setListPattern(const std::string& pattern) override;
  std::string listPattern() override;
  void refreshList() override;
  std::string chosenListEntry() override;
  void showError(const std::string& message) override;
  void openConsole(std::unique_ptr<ConsoleCore> console) override;

 private:
  MainWindow* w_;
};

struct MainWindow {
  HWND window = nullptr;
  HWND frmSetup1 = nullptr, frmStatus = nullptr, filFiles = nullptr, optAllies = nullptr, cmdCombine = nullptr,
       optAxis = nullptr, tooltip = nullptr;
  HWND lblLabel1[MeldpanelCore::kLabelCount] = {};
  HFONT font = nullptr;
  HBRUSH greyBrush = nullptr, axisBrush = nullptr, alliesBrush = nullptr, whiteBrush = nullptr;
  HANDLE folderWatch = INVALID_HANDLE_VALUE;
  HWND lastFocus = nullptr;  // given back when the window is active again
  std::string folder;
  std::string pattern;
  std::vector<std::string> errors;  // waiting to be shown
  int consolesOpened = 0;
  std::unique_ptr<Launcher> launcher;
  Win32View view{this};
  std::unique_ptr<MeldpanelCore> core;
};

std::string currentFolder() {
  char path[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, path);
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string(".");
}

std::string programFolder() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string file(path, n < MAX_PATH ? n : 0);
  size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

HWND makeControl(MainWindow* w, const char* className, const char* caption, DWORD style, int id, Place place,
                 const Place* frame) {
  int left = place.left + (frame ? frame->left : 0), top = place.top + (frame ? frame->top : 0);
  HWND control = CreateWindowExA(0, className, caption, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                 twipsToPixels(left), twipsToPixels(top), twipsToPixels(place.width),
                                 twipsToPixels(place.height), w->window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), FALSE);
  return control;
}

HFONT messageFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectA(&metrics.lfMessageFont);
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void createControls(MainWindow* w) {
  w->font = messageFont();
  w->greyBrush = CreateSolidBrush(kGrey);
  w->axisBrush = CreateSolidBrush(kAxisColour);
  w->alliesBrush = CreateSolidBrush(kAlliesColour);
  w->whiteBrush = CreateSolidBrush(kWhite);

  // Made in tab order: the frames, the list, the options around Combine,
  // the labels. Only the selected option is a tab stop (selectOption).
  // Siblings clip each other, so a frame never paints over what lies on it.
  w->frmSetup1 = makeControl(w, "BUTTON", "Setup", BS_GROUPBOX, kFrmSetup1, kSetupFrame, nullptr);
  w->frmStatus = makeControl(w, "BUTTON", "Status", BS_GROUPBOX, kFrmStatus, kStatusFrame, nullptr);
  w->filFiles = makeControl(w, "LISTBOX", "",
                            WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS |
                                LBS_NOINTEGRALHEIGHT,
                            kFilFiles, kFilesPlace, &kSetupFrame);
  // A little room below each name, so that the focus frame does not cover
  // the underscores of names such as dod_harbor_axis.wpt.
  LRESULT itemHeight = SendMessageA(w->filFiles, LB_GETITEMHEIGHT, 0, 0);
  if (itemHeight != LB_ERR)
    SendMessageA(w->filFiles, LB_SETITEMHEIGHT, 0, itemHeight + MulDiv(2, systemDpi(), 96));
  w->optAllies = makeControl(w, "BUTTON", "Allies", WS_GROUP | BS_RADIOBUTTON, kOptAllies, kAlliesPlace, &kSetupFrame);
  // Not the default button: Enter does not press it.
  w->cmdCombine =
      makeControl(w, "BUTTON", "Combine", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kCmdCombine, kCombinePlace, &kSetupFrame);
  w->optAxis = makeControl(w, "BUTTON", "Axis", WS_GROUP | BS_RADIOBUTTON, kOptAxis, kAxisPlace, &kSetupFrame);
  for (int k = 0; k < MeldpanelCore::kLabelCount; ++k)
    w->lblLabel1[k] = makeControl(w, "STATIC", "", WS_GROUP | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY,
                                  kLblLabel1 + k, labelPlace(k), &kStatusFrame);
  // The frames lie below the controls on them. Tab order follows this
  // order too, but a frame takes no focus, so it changes nothing there.
  for (HWND frame : {w->frmStatus, w->frmSetup1})
    SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The whole text of a shortened status line shows as a tooltip.
  w->tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w->window, nullptr,
                               nullptr, nullptr);
  for (HWND label : w->lblLabel1) {
    TOOLINFOA tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = w->window;
    tool.uId = reinterpret_cast<UINT_PTR>(label);
    tool.lpszText = const_cast<char*>("");
    SendMessageA(w->tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  SendMessageA(w->tooltip, TTM_SETMAXTIPWIDTH, 0, twipsToPixels(kClientWidth));
}

// The character boundaries of `text` in the system's code page.
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (const char* p = text.c_str(); *p; p = CharNextA(p)) starts.push_back(size_t(p - text.c_str()));
  starts.push_back(text.size());
  return starts;
}

// `text` as it fits `width` pixels in the label's font: whole, or with
// "..." in place of its end or its middle.
std::string fitText(HWND label, HFONT font, const std::string& text, Elide elide) {
  RECT client;
  GetClientRect(label, &client);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, font);
  auto fits = [&](const std::string& s) {
    SIZE size;
    return GetTextExtentPoint32A(dc, s.c_str(), int(s.size()), &size) && size.cx <= client.right;
  };
  std::string shown = text;
  if (!fits(text)) {
    std::vector<size_t> starts = characterStarts(text);
    size_t characters = starts.size() - 1;
    shown = "...";
    for (size_t keep = characters - 1; keep > 0; --keep) {
      std::string candidate;
      if (elide == Elide::End) {
        candidate = text.substr(0, starts[keep]) + "...";
      } else {
        size_t head = keep - keep / 2, tail = keep / 2;
        candidate = text.substr(0, starts[head]) + "..." + text.substr(starts[characters - tail]);
      }
      if (fits(candidate)) {
        shown = candidate;
        break;
      }
    }
  }
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  return shown;
}

void Win32View::setLabelCaption(int index, const std::string& text, Elide elide) {
  HWND label = w_->lblLabel1[index];
  std::string shown = fitText(label, w_->font, text, elide);
  SetWindowTextA(label, shown.c_str());
  TOOLINFOA tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = w_->window;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  std::string tip = shown == text ? std::string() : text;  // no tooltip for a line shown whole
  tool.lpszText = &tip[0];
  SendMessageA(w_->tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32View::setCombineEnabled(bool enabled) {
  // A disabled control keeps no focus: it moves on in tab order.
  if (!enabled && GetFocus() == w_->cmdCombine) SetFocus(GetNextDlgTabItem(w_->window, w_->cmdCombine, FALSE));
  EnableWindow(w_->cmdCombine, enabled);
}

void Win32View::selectOption(Side side) {
  bool axis = side == Side::Axis;
  HWND selected = axis ? w_->optAxis : w_->optAllies, other = axis ? w_->optAllies : w_->optAxis;
  SendMessageA(selected, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
  // As in an option group, Tab reaches the selected option only.
  SetWindowLongPtrA(selected, GWL_STYLE, GetWindowLongPtrA(selected, GWL_STYLE) | WS_TABSTOP);
  SetWindowLongPtrA(other, GWL_STYLE, GetWindowLongPtrA(other, GWL_STYLE) & ~LONG_PTR(WS_TABSTOP));
}

void Win32View::setListPattern(const std::string& pattern) {
  w_->pattern = pattern;
  refreshList();
}

std::string Win32View::listPattern() { return w_->pattern; }

void Win32View::refreshList() {
  std::string selected = chosenListEntry();
  std::vector<std::string> names;
  std::string error;
  // A folder that cannot be read shows an empty list.
  if (!listMatchingFiles(w_->folder, w_->pattern, &names, &error)) names.clear();
  HWND list = w_->filFiles;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  SendMessageA(list, LB_INITSTORAGE, names.size(), names.size() * 32);
  int keep = LB_ERR;
  for (const std::string& name : names) {
    LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (!selected.empty() && name == selected) keep = int(index);
  }
  if (keep != LB_ERR) SendMessageA(list, LB_SETCURSEL, WPARAM(keep), 0);
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

std::string Win32View::chosenListEntry() {
  LRESULT index = SendMessageA(w_->filFiles, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return std::string();
  LRESULT length = SendMessageA(w_->filFiles, LB_GETTEXTLEN, WPARAM(index), 0);
  if (length == LB_ERR) return std::string();
  std::string name(size_t(length) + 1, '\0');
  length = SendMessageA(w_->filFiles, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&name[0]));
  name.resize(length == LB_ERR ? 0 : size_t(length));
  return name;
}

void Win32View::showError(const std::string& message) {
  w_->errors.push_back(message);
  PostMessageA(w_->window, kShowErrorMessage, 0, 0);
}

void Win32View::openConsole(std::unique_ptr<ConsoleCore> console) {
  openConsoleWindow(std::move(console), w_->consolesOpened++);
}

MainWindow* windowOf(HWND window) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

void startFolderWatch(MainWindow* w) {
  // Names made, removed or renamed; a watcher rather than a timer.
  w->folderWatch =
      FindFirstChangeNotificationA(w->folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  if (w->folderWatch != INVALID_HANDLE_VALUE) addWait(w->folderWatch, w->window, kFolderChangedMessage);
}

void optionClicked(MainWindow* w, HWND option) {
  if (SendMessageA(option, BM_GETCHECK, 0, 0) == BST_CHECKED) return;  // only a change runs the handler
  if (option == w->optAxis) {
    w->view.selectOption(Side::Axis);
    w->core->optAxisClick();
  } else {
    w->view.selectOption(Side::Allies);
    w->core->optAlliesClick();
  }
}

HBRUSH colourControl(MainWindow* w, HWND control, HDC dc) {
  COLORREF colour = kGrey;
  HBRUSH brush = w->greyBrush;
  if (control == w->optAxis) {
    colour = kAxisColour;
    brush = w->axisBrush;
  } else if (control == w->optAllies) {
    colour = kAlliesColour;
    brush = w->alliesBrush;
  } else {
    for (HWND label : w->lblLabel1)
      if (control == label) {
        colour = kWhite;
        brush = w->whiteBrush;
      }
  }
  SetBkColor(dc, colour);
  SetBkMode(dc, OPAQUE);
  return brush;
}

void destroyWindow(MainWindow* w) {
  if (w->folderWatch != INVALID_HANDLE_VALUE) {
    removeWait(w->folderWatch);
    FindCloseChangeNotification(w->folderWatch);
  }
  for (HBRUSH brush : {w->greyBrush, w->axisBrush, w->alliesBrush, w->whiteBrush}) DeleteObject(brush);
  if (w->font) DeleteObject(w->font);
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* w = windowOf(window);
  switch (message) {
    case WM_CREATE: {
      w = new MainWindow;
      w->window = window;
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
      w->folder = currentFolder();
      w->launcher = makeScriptLauncher(programFolder());
      createControls(w);
      w->core.reset(new MeldpanelCore(&w->view, w->launcher.get(), w->folder));
      w->core->formLoad();
      startFolderWatch(w);
      SetFocus(w->filFiles);
      return 0;
    }
    case WM_COMMAND: {
      if (!w || !w->core) break;
      WORD id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == kFilFiles && code == LBN_DBLCLK) w->core->filFilesDblClick();
      if ((id == kOptAxis || id == kOptAllies) && code == BN_CLICKED)
        optionClicked(w, id == kOptAxis ? w->optAxis : w->optAllies);
      if (id == kCmdCombine && code == BN_CLICKED) w->core->cmdCombineClick();
      // Enter, as the dialog keys send it: on a list entry it chooses it.
      if (id == IDOK && GetFocus() == w->filFiles && !w->view.chosenListEntry().empty())
        w->core->filFilesDblClick();
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (w) return reinterpret_cast<LRESULT>(colourControl(w, reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
      break;
    case WM_ACTIVATE:
      if (!w) break;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window, focus)) w->lastFocus = focus;
      } else if (w->lastFocus && IsWindowEnabled(w->lastFocus)) {
        SetFocus(w->lastFocus);
        return 0;
      } else {
        SetFocus(w->filFiles);
        return 0;
      }
      break;
    case kFolderChangedMessage:
      w->core->folderChanged();
      // A folder that is gone (or no longer watched) would keep the
      // notification signalled: the list then stays as it is.
      if (!FindNextChangeNotification(w->folderWatch)) {
        removeWait(w->folderWatch);
        FindCloseChangeNotification(w->folderWatch);
        w->folderWatch = INVALID_HANDLE_VALUE;
      }
      return 0;
    case kShowErrorMessage:
      if (!w->errors.empty()) {
        std::string text = w->errors.front();
        w->errors.erase(w->errors.begin());
        MessageBoxA(window, text.c_str(), kMainWindowTitle, MB_OK | MB_ICONERROR);
      }
      return 0;
    case WM_CLOSE:
      // The consoles go first, while this window is still there to take
      // the activation back from them.
      closeConsoleWindows();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      closeConsoleWindows();
      if (w) {
        destroyWindow(w);
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete w;
      }
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int twipsToPixels(int twips) { return MulDiv(twips, systemDpi(), 1440); }

bool registerMeldpanelClasses(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kMeldpanelIcon));
  windowClass.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(kMeldpanelIcon), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  // The grey of the client area is also the inside of the frames.
  windowClass.hbrBackground = CreateSolidBrush(kGrey);
  windowClass.lpszClassName = kMainWindowClass;
  return RegisterClassExA(&windowClass) && registerConsoleWindowClass(instance);
}

HWND createMainWindow(HINSTANCE instance, int showCommand) {
  // A fixed single border, a maximize button and no minimize button.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX;
  RECT frame = {0, 0, twipsToPixels(kClientWidth), twipsToPixels(kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND window = CreateWindowExA(0, kMainWindowClass, kMainWindowTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) return nullptr;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return window;
}

bool translateMainWindowMessage(MSG* msg) {
  HWND root = msg->hwnd ? GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
  char className[32];
  if (!root || !GetClassNameA(root, className, sizeof className) || lstrcmpA(className, kMainWindowClass) != 0)
    return false;
  MainWindow* w = windowOf(root);
  if (!w) return false;
  // The arrow keys move between the two options and select, as in an option
  // group; the two are not neighbours in tab order.
  if (msg->message == WM_KEYDOWN && (msg->hwnd == w->optAxis || msg->hwnd == w->optAllies)) {
    switch (msg->wParam) {
      case VK_UP:
      case VK_DOWN:
      case VK_LEFT:
      case VK_RIGHT: {
        HWND other = msg->hwnd == w->optAxis ? w->optAllies : w->optAxis;
        SetFocus(other);
        optionClicked(w, other);
        return true;
      }
    }
  }
  return IsDialogMessageA(root, msg) != 0;
}

#include "main_window_win32.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <memory>
#include <string>
#include <vector>

#include "accessibility_win32.h"
#include "console_window_win32.h"
#include "folder_files.h"
#include "main_window_core.h"
#include "meldpanel_resources.h"
#include "message_loop_win32.h"
#include "program_folder.h"
#include "wide_text_win32.h"

const wchar_t kMainWindowClass[] = L"meldpanel";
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
// The list's lower part leaves room for the Picture button, level with
// Combine.
const Place kFilesPlace = {1320, 240, 3735, 1230};
const Place kPicturePlace = {1320, 1560, 975, 375};
const Place kAxisPlace = {240, 720, 975, 255};
const Place kAlliesPlace = {240, 1080, 975, 255};
const Place kCombinePlace = {240, 1560, 975, 375};
// Above the options, level with the list's top: the room the frame leaves.
const Place kFolderPlace = {240, 240, 975, 375};
Place labelPlace(int k) { return {240, 360 + 240 * k, 4815, 255}; }

struct MainWindow;

// The core's view of this window.
class Win32View : public MeldpanelView {
 public:
  explicit Win32View(MainWindow* window) : w_(window) {}
  void setLabelCaption(int index, const StatusLine& line) override;
  void setCombineEnabled(bool enabled) override;
  void setPictureEnabled(bool enabled) override;
  void selectOption(Side side) override;
  void setListPattern(const std::string& pattern) override;
  std::string listPattern() override;
  void setListName(const std::string& name) override;
  void focusList(const std::string& name) override;
  void refreshList() override;
  std::string chosenListEntry() override;
  void selectListEntry(const std::string& name) override;
  void watchFolder(const std::string& folder) override;
  void announce(const std::string& notice) override;
  void showError(const std::string& message) override;
  bool askYesNo(const std::string& question) override;
  void openConsole(std::unique_ptr<ConsoleCore> console) override;

 private:
  MainWindow* w_;
};

struct MainWindow {
  HWND window = nullptr;
  HWND frmSetup1 = nullptr, frmStatus = nullptr, filFiles = nullptr, optAllies = nullptr, cmdCombine = nullptr,
       optAxis = nullptr, cmdFolder = nullptr, cmdPicture = nullptr, tooltip = nullptr;
  HWND notices[2] = {};  // the last two told (announce)
  HWND lblLabel1[MeldpanelCore::kLabelCount] = {};
  HFONT font = nullptr;
  HBRUSH greyBrush = nullptr, axisBrush = nullptr, alliesBrush = nullptr, whiteBrush = nullptr;
  HANDLE folderWatch = INVALID_HANDLE_VALUE;
  HWND lastFocus = nullptr;  // given back when the window is active again
  std::string pattern;
  std::vector<std::string> errors;  // waiting to be shown
  int consolesOpened = 0;
  LabelReading* labelReading = annotatedLabelReading();
  std::unique_ptr<Launcher> launcher;
  Win32View view{this};
  std::unique_ptr<MeldpanelCore> core;
};

// What createMainWindow hands to WM_CREATE.
struct Creation {
  std::string startTarget;
  LabelReading* labelReading;
};

HWND makeControl(MainWindow* w, const wchar_t* className, const wchar_t* caption, DWORD style, int id, Place place,
                 const Place* frame) {
  int left = place.left + (frame ? frame->left : 0), top = place.top + (frame ? frame->top : 0);
  HWND control = CreateWindowExW(0, className, caption, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                                 twipsToPixels(left), twipsToPixels(top), twipsToPixels(place.width),
                                 twipsToPixels(place.height), w->window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(w->font), FALSE);
  return control;
}

HFONT messageFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return CreateFontIndirectW(&metrics.lfMessageFont);
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void createControls(MainWindow* w) {
  w->font = messageFont();
  w->greyBrush = CreateSolidBrush(kGrey);
  w->axisBrush = CreateSolidBrush(kAxisColour);
  w->alliesBrush = CreateSolidBrush(kAlliesColour);
  w->whiteBrush = CreateSolidBrush(kWhite);

  // Made in tab order: the frames, the list, the options around Combine,
  // the labels, the Folder and Picture buttons. Only the selected option is
  // a tab stop (selectOption). Siblings clip each other, so a frame never
  // paints over what lies on it.
  w->frmSetup1 = makeControl(w, L"BUTTON", L"Setup", BS_GROUPBOX, kFrmSetup1, kSetupFrame, nullptr);
  w->frmStatus = makeControl(w, L"BUTTON", L"Status", BS_GROUPBOX, kFrmStatus, kStatusFrame, nullptr);
  w->filFiles = makeControl(w, L"LISTBOX", L"",
                            WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_HASSTRINGS |
                                LBS_NOINTEGRALHEIGHT,
                            kFilFiles, kFilesPlace, &kSetupFrame);
  // A little room below each name, so that the focus frame does not cover
  // the underscores of names such as dod_harbor_axis.wpt.
  LRESULT itemHeight = SendMessageW(w->filFiles, LB_GETITEMHEIGHT, 0, 0);
  if (itemHeight != LB_ERR)
    SendMessageW(w->filFiles, LB_SETITEMHEIGHT, 0, itemHeight + MulDiv(2, systemDpi(), 96));
  w->optAllies =
      makeControl(w, L"BUTTON", L"A&llies", WS_GROUP | BS_RADIOBUTTON, kOptAllies, kAlliesPlace, &kSetupFrame);
  // Not the default button: Enter does not press it.
  w->cmdCombine = makeControl(w, L"BUTTON", L"&Combine", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kCmdCombine,
                              kCombinePlace, &kSetupFrame);
  w->optAxis = makeControl(w, L"BUTTON", L"&Axis", WS_GROUP | BS_RADIOBUTTON, kOptAxis, kAxisPlace, &kSetupFrame);
  for (int k = 0; k < MeldpanelCore::kLabelCount; ++k) {
    w->lblLabel1[k] = makeControl(w, L"STATIC", L"", WS_GROUP | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_NOTIFY,
                                  kLblLabel1 + k, labelPlace(k), &kStatusFrame);
    w->labelReading->setHidden(w->lblLabel1[k], true);  // a line without text
  }
  w->cmdFolder = makeControl(w, L"BUTTON", L"&Folder...", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kCmdFolder,
                             kFolderPlace, &kSetupFrame);
  // Disabled until there is a result to show (the core's Load).
  w->cmdPicture = makeControl(w, L"BUTTON", L"&Picture", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | WS_DISABLED,
                              kCmdPicture, kPicturePlace, &kSetupFrame);
  // The frames lie below the controls on them. Tab order follows this
  // order too, but a frame takes no focus, so it changes nothing there.
  for (HWND frame : {w->frmStatus, w->frmSetup1})
    SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The whole text of a shortened status line shows as a tooltip, and the
  // Folder button says what it does.
  w->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w->window, nullptr,
                               nullptr, nullptr);
  auto addTool = [&](HWND control, const wchar_t* text) {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = w->window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(w->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  };
  for (HWND label : w->lblLabel1) addTool(label, L"");
  addTool(w->cmdFolder, L"Show the waypoint files of another folder (Ctrl+O)");
  addTool(w->cmdPicture, L"Show the picture of the result with wptview");
  SendMessageW(w->tooltip, TTM_SETMAXTIPWIDTH, 0, twipsToPixels(kClientWidth));
}

void Win32View::setLabelCaption(int index, const StatusLine& line) {
  HWND label = w_->lblLabel1[index];
  RECT client;
  GetClientRect(label, &client);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, w_->font);
  const std::string shown = fitStatusLine(line, [&](const std::string& text) {
    const std::wstring wide = toWide(text);
    SIZE size;
    return GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size) && size.cx <= client.right;
  });
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  const std::string whole = line.whole();
  SetWindowTextW(label, toWide(shown).c_str());
  // Read whole, however it is shortened; an empty line is not read.
  w_->labelReading->setName(label, toWide(whole));
  w_->labelReading->setHidden(label, whole.empty());
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = w_->window;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  std::wstring tip = shown == whole ? std::wstring() : toWide(whole);  // no tooltip for a line shown whole
  tool.lpszText = &tip[0];
  SendMessageW(w_->tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32View::setCombineEnabled(bool enabled) {
  // A disabled control keeps no focus: it moves on in tab order.
  if (!enabled && GetFocus() == w_->cmdCombine) SetFocus(GetNextDlgTabItem(w_->window, w_->cmdCombine, FALSE));
  EnableWindow(w_->cmdCombine, enabled);
}

void Win32View::setPictureEnabled(bool enabled) {
  if (!enabled && GetFocus() == w_->cmdPicture) SetFocus(w_->filFiles);
  EnableWindow(w_->cmdPicture, enabled);
}

void Win32View::selectOption(Side side) {
  bool axis = side == Side::Axis;
  HWND selected = axis ? w_->optAxis : w_->optAllies, other = axis ? w_->optAllies : w_->optAxis;
  SendMessageW(selected, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
  // As in an option group, Tab reaches the selected option only.
  SetWindowLongPtrW(selected, GWL_STYLE, GetWindowLongPtrW(selected, GWL_STYLE) | WS_TABSTOP);
  SetWindowLongPtrW(other, GWL_STYLE, GetWindowLongPtrW(other, GWL_STYLE) & ~LONG_PTR(WS_TABSTOP));
}

void Win32View::setListPattern(const std::string& pattern) {
  w_->pattern = pattern;
  refreshList();
}

std::string Win32View::listPattern() { return w_->pattern; }

void Win32View::setListName(const std::string& name) {
  // The list has no visible label: its text (which a list box does not
  // show) and a name of its own.
  const std::wstring wide = toWide(name);
  SetWindowTextW(w_->filFiles, wide.c_str());
  setAccessibleName(w_->filFiles, wide);
}

void Win32View::focusList(const std::string& name) {
  HWND list = w_->filFiles;
  if (!name.empty()) selectListEntry(name);
  SetFocus(list);
  // Given back when the window is active again, as after a message box.
  w_->lastFocus = list;
  // The entry under the keyboard (the selected one, else the focus frame)
  // is what a screen reader names: told as the focus, also when the list
  // had it already.
  LRESULT caret = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (caret == LB_ERR) caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
  if (caret != LB_ERR && caret >= 0 && caret < SendMessageW(list, LB_GETCOUNT, 0, 0))
    NotifyWinEvent(EVENT_OBJECT_FOCUS, list, OBJID_CLIENT, LONG(caret + 1));
}

void Win32View::refreshList() {
  std::string selected = chosenListEntry();
  std::vector<std::string> names;
  std::string error;
  // A folder that cannot be read shows an empty list.
  if (!listMatchingFiles(w_->core->folder(), w_->pattern, &names, &error)) names.clear();
  HWND list = w_->filFiles;
  const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  // Room reserved at once and no drawing while filling, so that a large
  // folder fills in time linear in its size.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  SendMessageW(list, LB_INITSTORAGE, names.size(), names.size() * 64);
  int keep = LB_ERR;
  for (const std::string& name : names) {
    const std::wstring wide = toWide(name);
    LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    if (!selected.empty() && name == selected) keep = int(index);
  }
  if (keep != LB_ERR) SendMessageW(list, LB_SETCURSEL, WPARAM(keep), 0);
  // Scrolled as far as it was: a change of the folder does not move the
  // list back to its top.
  if (top != LB_ERR) SendMessageW(list, LB_SETTOPINDEX, WPARAM(top), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

std::string Win32View::chosenListEntry() {
  LRESULT index = SendMessageW(w_->filFiles, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return std::string();
  LRESULT length = SendMessageW(w_->filFiles, LB_GETTEXTLEN, WPARAM(index), 0);
  if (length == LB_ERR) return std::string();
  std::wstring name(size_t(length) + 1, L'\0');
  length = SendMessageW(w_->filFiles, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&name[0]));
  return length == LB_ERR ? std::string() : fromWide(name.data(), size_t(length));
}

void Win32View::selectListEntry(const std::string& name) {
  const std::wstring wide = toWide(name);
  LRESULT index = SendMessageW(w_->filFiles, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessageW(w_->filFiles, LB_SETCURSEL, index == LB_ERR ? WPARAM(-1) : WPARAM(index), 0);
}

void stopFolderWatch(MainWindow* w) {
  if (w->folderWatch == INVALID_HANDLE_VALUE) return;
  removeWait(w->folderWatch);
  FindCloseChangeNotification(w->folderWatch);
  w->folderWatch = INVALID_HANDLE_VALUE;
}

void Win32View::watchFolder(const std::string& folder) {
  // Names made, removed or renamed; a watcher rather than a timer.
  stopFolderWatch(w_);
  w_->folderWatch = FindFirstChangeNotificationW(toWide(folder).c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
  if (w_->folderWatch != INVALID_HANDLE_VALUE) addWait(w_->folderWatch, w_->window, kFolderChangedMessage);
}

void Win32View::announce(const std::string& notice) { ::announce(w_->window, w_->notices, toWide(notice)); }

void Win32View::showError(const std::string& message) {
  w_->errors.push_back(message);
  PostMessageW(w_->window, kShowErrorMessage, 0, 0);
}

// A message box stands where the screen's middle is; this one stands on
// the middle of its owner, the main window, also at start.
HHOOK centringHook = nullptr;

LRESULT CALLBACK centreOnOwner(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND box = reinterpret_cast<HWND>(wParam);
    HWND owner = GetWindow(box, GW_OWNER);
    RECT boxRect, ownerRect;
    if (owner && GetWindowRect(box, &boxRect) && GetWindowRect(owner, &ownerRect)) {
      const int width = boxRect.right - boxRect.left, height = boxRect.bottom - boxRect.top;
      SetWindowPos(box, nullptr, (ownerRect.left + ownerRect.right - width) / 2,
                   (ownerRect.top + ownerRect.bottom - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    UnhookWindowsHookEx(centringHook);
    centringHook = nullptr;
    return 0;
  }
  return CallNextHookEx(centringHook, code, wParam, lParam);
}

// Escape and the close box send IDCANCEL, which a dialog of Yes and No
// without Cancel may ignore (a message box always does): here they answer
// No.
LRESULT CALLBACK cancelAnswersNo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    SendMessageW(dialog, TDM_CLICK_BUTTON, IDNO, 0);
    return 0;
  }
  return DefSubclassProc(dialog, message, wParam, lParam);
}

HRESULT CALLBACK questionShown(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) {
  if (notification == TDN_CREATED) SetWindowSubclass(dialog, cancelAnswersNo, 1, 0);
  return S_OK;
}

bool Win32View::askYesNo(const std::string& question) {
  const std::wstring text = toWide(question), title = toWide(kMainWindowTitle);
  TASKDIALOGCONFIG config = {};
  config.cbSize = sizeof config;
  config.hwndParent = w_->window;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszContent = text.c_str();
  config.nDefaultButton = IDNO;
  config.pfCallback = questionShown;
  int button = IDNO;
  return SUCCEEDED(TaskDialogIndirect(&config, &button, nullptr, nullptr)) && button == IDYES;
}

void Win32View::openConsole(std::unique_ptr<ConsoleCore> console) {
  // Beside the main window, or else never over its status panel.
  RECT status;
  GetWindowRect(w_->frmStatus, &status);
  openConsoleWindow(std::move(console), w_->consolesOpened++, w_->window, status);
}

MainWindow* windowOf(HWND window) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

void optionClicked(MainWindow* w, HWND option) {
  if (SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED) return;  // only a change runs the handler
  if (option == w->optAxis) {
    w->view.selectOption(Side::Axis);
    w->core->optAxisClick();
  } else {
    w->view.selectOption(Side::Allies);
    w->core->optAlliesClick();
  }
}

// Enter in the list chooses the entry the keyboard is on: the selected one,
// or, when none is selected yet (right after the list is filled), the one
// with the focus frame.
void listEnter(MainWindow* w) {
  HWND list = w->filFiles;
  if (SendMessageW(list, LB_GETCURSEL, 0, 0) == LB_ERR) {
    const LRESULT caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (caret == LB_ERR || caret < 0 || caret >= count) return;
    SendMessageW(list, LB_SETCURSEL, WPARAM(caret), 0);
  }
  w->core->filFilesDblClick();
}

// The system's own folder chooser; the chosen folder's path, or empty when
// the user cancelled.
std::string chooseFolder(HWND owner, const std::string& current) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog))))
    return std::string();
  DWORD options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(L"Folder of the waypoint files");
  IShellItem* start = nullptr;
  if (SUCCEEDED(SHCreateItemFromParsingName(toWide(current).c_str(), nullptr, IID_PPV_ARGS(&start)))) {
    dialog->SetFolder(start);
    start->Release();
  }
  std::string chosen;
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen = fromWide(path, wcslen(path));
      CoTaskMemFree(path);
    }
    item->Release();
  }
  dialog->Release();
  return chosen;
}

void folderClicked(MainWindow* w) {
  // Empty when cancelled: the core then only puts the keyboard back.
  w->core->folderChosen(chooseFolder(w->window, w->core->folder()));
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
  stopFolderWatch(w);
  for (HBRUSH brush : {w->greyBrush, w->axisBrush, w->alliesBrush, w->whiteBrush}) DeleteObject(brush);
  if (w->font) DeleteObject(w->font);
}

// The window's keyboard handling, ahead of the window procedure (the
// message loop's translator): the arrow keys between the two options,
// Ctrl+O for the Folder button, then Tab, Shift+Tab and Enter as a dialog
// has them (Enter on a list entry chooses it). True when the message was
// used.
bool translateKeys(HWND root, MSG* msg) {
  MainWindow* w = windowOf(root);
  if (!w) return false;
  if (msg->message == WM_KEYDOWN && msg->wParam == 'O' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    folderClicked(w);
    return true;
  }
  // The dialog keys would press a push button that has the focus on Enter;
  // none of Combine, Folder and Picture is a default button, so Enter presses
  // neither (Space does).
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
      (msg->hwnd == w->cmdCombine || msg->hwnd == w->cmdFolder || msg->hwnd == w->cmdPicture))
    return true;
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
  return IsDialogMessageW(root, msg) != 0;
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* w = windowOf(window);
  switch (message) {
    case WM_CREATE: {
      const auto* creation = static_cast<const Creation*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      w = new MainWindow;
      w->window = window;
      if (creation && creation->labelReading) w->labelReading = creation->labelReading;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
      addMessageTranslator(window, translateKeys);
      w->launcher = makeScriptLauncher(executableFolder());
      createControls(w);
      w->core.reset(new MeldpanelCore(&w->view, w->launcher.get(), workingFolder()));
      w->core->start(creation ? creation->startTarget : std::string());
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
      if (id == kCmdFolder && code == BN_CLICKED) folderClicked(w);
      if (id == kCmdPicture && code == BN_CLICKED) w->core->cmdPictureClick();
      // Enter, as the dialog keys send it: on a list entry it chooses it.
      if (id == IDOK && GetFocus() == w->filFiles) listEnter(w);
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
      if (w->folderWatch != INVALID_HANDLE_VALUE && !FindNextChangeNotification(w->folderWatch)) stopFolderWatch(w);
      return 0;
    case kShowErrorMessage:
      if (!w->errors.empty()) {
        const std::wstring text = toWide(w->errors.front());
        w->errors.erase(w->errors.begin());
        centringHook = SetWindowsHookExW(WH_CBT, centreOnOwner, nullptr, GetCurrentThreadId());
        MessageBoxW(window, text.c_str(), toWide(kMainWindowTitle).c_str(), MB_OK | MB_ICONERROR);
        if (centringHook) UnhookWindowsHookEx(centringHook);
        centringHook = nullptr;
        // Back where the core put it (focusList), whatever had the focus
        // when the box opened.
        if (w->lastFocus) SetFocus(w->lastFocus);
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
      removeMessageTranslator(window);
      if (w) {
        destroyWindow(w);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete w;
      }
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int twipsToPixels(int twips) { return MulDiv(twips, systemDpi(), 1440); }

bool registerMeldpanelClasses(HINSTANCE instance) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kMeldpanelIcon));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kMeldpanelIcon), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // The grey of the client area is also the inside of the frames.
  windowClass.hbrBackground = CreateSolidBrush(kGrey);
  windowClass.lpszClassName = kMainWindowClass;
  return RegisterClassExW(&windowClass) && registerConsoleWindowClass(instance);
}

HWND createMainWindow(HINSTANCE instance, int showCommand, const std::string& startTarget,
                      LabelReading* labelReading) {
  // A fixed single border, a maximize button and no minimize button.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX;
  RECT frame = {0, 0, twipsToPixels(kClientWidth), twipsToPixels(kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  Creation creation = {startTarget, labelReading};
  HWND window = CreateWindowExW(0, kMainWindowClass, toWide(kMainWindowTitle).c_str(), style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                instance, &creation);
  if (!window) return nullptr;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  return window;
}

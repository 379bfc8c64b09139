#include "main_window_win32.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <algorithm>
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
#include "status_line.h"
#include "window_layout.h"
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

// The room left and right of a name in the list.
int listMargin() { return MulDiv(2, systemDpi(), 96); }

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
  StatusLine lines[MeldpanelCore::kLabelCount];  // each label's whole line
  HFONT font = nullptr;
  HBRUSH greyBrush = nullptr, axisBrush = nullptr, alliesBrush = nullptr, whiteBrush = nullptr;
  HANDLE folderWatch = INVALID_HANDLE_VALUE;
  HWND lastFocus = nullptr;  // given back when the window is active again
  std::string pattern;
  std::vector<std::string> errors;  // waiting to be shown
  int consolesOpened = 0;
  LabelReading* labelReading = annotatedLabelReading();
  LRESULT tipEntry = -1;  // the list entry under the mouse
  std::wstring tipText;   // what its tooltip shows
  std::unique_ptr<Launcher> launcher;
  Win32View view{this};
  std::unique_ptr<MeldpanelCore> core;
};

// What createMainWindow hands to WM_CREATE.
struct Creation {
  std::string startTarget;
  LabelReading* labelReading;
};

// Moves `control` to `place`, in its frame `frame` (null for none).
void placeControl(HWND control, const TwipRect& place, const TwipRect* frame) {
  const int left = place.left + (frame ? frame->left : 0), top = place.top + (frame ? frame->top : 0);
  MoveWindow(control, twipsToPixels(left), twipsToPixels(top), twipsToPixels(place.width),
             twipsToPixels(place.height), TRUE);
}

// A control, placed by placeControls once they are all made.
HWND makeControl(MainWindow* w, const wchar_t* className, const wchar_t* caption, DWORD style, int id) {
  HWND control = CreateWindowExW(0, className, caption, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
                                 w->window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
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
  w->frmSetup1 = makeControl(w, L"BUTTON", L"Setup", BS_GROUPBOX, kFrmSetup1);
  w->frmStatus = makeControl(w, L"BUTTON", L"Status", BS_GROUPBOX, kFrmStatus);
  // Drawn by drawListEntry, which keeps both ends of a long name; the
  // horizontal extent (refreshList) lets the whole of it scroll into view.
  w->filFiles = makeControl(w, L"LISTBOX", L"",
                            WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_HSCROLL | WS_BORDER | LBS_NOTIFY |
                                LBS_HASSTRINGS | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                            kFilFiles);
  // The font's height and a little room below each name, so that the focus
  // frame does not cover the underscores of names such as
  // dod_harbor_axis.wpt.
  HDC dc = GetDC(w->filFiles);
  HGDIOBJ old = SelectObject(dc, w->font);
  TEXTMETRICW metrics = {};
  if (GetTextMetricsW(dc, &metrics))
    SendMessageW(w->filFiles, LB_SETITEMHEIGHT, 0, metrics.tmHeight + MulDiv(2, systemDpi(), 96));
  SelectObject(dc, old);
  ReleaseDC(w->filFiles, dc);
  w->optAllies = makeControl(w, L"BUTTON", L"A&llies", WS_GROUP | BS_RADIOBUTTON, kOptAllies);
  // Not the default button: Enter does not press it.
  w->cmdCombine = makeControl(w, L"BUTTON", L"&Combine", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kCmdCombine);
  w->optAxis = makeControl(w, L"BUTTON", L"&Axis", WS_GROUP | BS_RADIOBUTTON, kOptAxis);
  // Labels 0 to 5 hold the six lines of the panel. Label 6 never shows
  // text: its caption, always empty, is what moves up into label 5 just
  // before a new line replaces it (MeldpanelCore::appendStatus). A line
  // wraps where its label is tall enough (fitCaption).
  for (int k = 0; k < MeldpanelCore::kLabelCount; ++k) {
    w->lblLabel1[k] = makeControl(w, L"STATIC", L"", WS_GROUP | SS_LEFT | SS_NOPREFIX | SS_NOTIFY, kLblLabel1 + k);
    w->labelReading->setHidden(w->lblLabel1[k], true);  // a line without text
  }
  w->cmdFolder = makeControl(w, L"BUTTON", L"&Folder...", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, kCmdFolder);
  // Disabled until there is a result to show (the core's Load).
  w->cmdPicture =
      makeControl(w, L"BUTTON", L"&Picture", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | WS_DISABLED, kCmdPicture);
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

// Shows label `index`'s line as it fits the label now: on as many lines as
// the label is tall, as the label draws it (a static control of SS_LEFT
// breaks lines at blanks).
void fitCaption(MainWindow* w, int index) {
  HWND label = w->lblLabel1[index];
  const StatusLine& line = w->lines[index];
  RECT client;
  GetClientRect(label, &client);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, w->font);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  const LONG height = std::max(client.bottom, metrics.tmHeight);
  const std::string shown = fitStatusLine(line, [&](const std::string& text) {
    const std::wstring wide = toWide(text);
    RECT needed = {0, 0, client.right, 0};
    DrawTextW(dc, wide.c_str(), int(wide.size()), &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    return needed.right <= client.right && needed.bottom <= height;
  });
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  const std::string whole = line.whole();
  SetWindowTextW(label, toWide(shown).c_str());
  // Read whole, however it is shortened; an empty line is not read.
  w->labelReading->setName(label, toWide(whole));
  w->labelReading->setHidden(label, whole.empty());
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = w->window;
  tool.uId = reinterpret_cast<UINT_PTR>(label);
  std::wstring tip = shown == whole ? std::wstring() : toWide(whole);  // no tooltip for a line shown whole
  tool.lpszText = &tip[0];
  SendMessageW(w->tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Places the controls for the client area's size (window_layout.h), and
// fits each status line to its label anew.
void placeControls(MainWindow* w) {
  RECT client;
  GetClientRect(w->window, &client);
  const int dpi = systemDpi();
  const WindowLayout layout = layoutWindow(MulDiv(client.right, 1440, dpi), MulDiv(client.bottom, 1440, dpi),
                                           MeldpanelCore::kLabelCount);
  placeControl(w->frmSetup1, layout.setupFrame, nullptr);
  placeControl(w->frmStatus, layout.statusFrame, nullptr);
  placeControl(w->filFiles, layout.files, &layout.setupFrame);
  placeControl(w->optAllies, layout.allies, &layout.setupFrame);
  placeControl(w->cmdCombine, layout.combine, &layout.setupFrame);
  placeControl(w->optAxis, layout.axis, &layout.setupFrame);
  placeControl(w->cmdFolder, layout.folder, &layout.setupFrame);
  placeControl(w->cmdPicture, layout.picture, &layout.setupFrame);
  for (int k = 0; k < MeldpanelCore::kLabelCount; ++k) {
    placeControl(w->lblLabel1[k], layout.label(k), &layout.statusFrame);
    fitCaption(w, k);
  }
  // The frames and the list draw themselves anew at their new size.
  InvalidateRect(w->window, nullptr, TRUE);
}

void Win32View::setLabelCaption(int index, const StatusLine& line) {
  w_->lines[index] = line;
  fitCaption(w_, index);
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
  // As wide as the widest name, so that each can be scrolled into view whole.
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, w_->font);
  LONG widest = 0;
  for (const std::string& name : names) {
    const std::wstring wide = toWide(name);
    LRESULT index = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    if (!selected.empty() && name == selected) keep = int(index);
    SIZE size;
    if (GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size)) widest = std::max(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  SendMessageW(list, LB_SETHORIZONTALEXTENT, WPARAM(widest + 2 * listMargin()), 0);
  if (keep != LB_ERR) SendMessageW(list, LB_SETCURSEL, WPARAM(keep), 0);
  // Scrolled as far as it was: a change of the folder does not move the
  // list back to its top.
  if (top != LB_ERR) SendMessageW(list, LB_SETTOPINDEX, WPARAM(top), 0);
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// The name of entry `index` of the list, as wide characters; empty when
// there is none.
std::wstring listEntry(HWND list, LRESULT index) {
  LRESULT length = SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0);
  if (length == LB_ERR) return std::wstring();
  std::wstring name(size_t(length) + 1, L'\0');
  length = SendMessageW(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(&name[0]));
  return length == LB_ERR ? std::wstring() : name.substr(0, size_t(length));
}

std::string Win32View::chosenListEntry() {
  LRESULT index = SendMessageW(w_->filFiles, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return std::string();
  const std::wstring name = listEntry(w_->filFiles, index);
  return fromWide(name.data(), name.size());
}

// What entry `index` of the list shows, drawn on `dc`. While the list is
// not scrolled sideways, a name wider than the list shows its start and its
// end around "…", as a status line shortens a name, so that two names that
// differ near their end still look different; scrolled, names show whole,
// so that the rest of one can be brought into view.
std::wstring shownEntry(MainWindow* w, HDC dc, LRESULT index) {
  HWND list = w->filFiles;
  const std::wstring name = listEntry(list, index);
  if (GetScrollPos(list, SB_HORZ) != 0) return name;
  RECT client;
  GetClientRect(list, &client);
  HGDIOBJ old = SelectObject(dc, w->font);
  const LONG room = client.right - 2 * listMargin();
  const std::string fitted =
      fitStatusLine(StatusLine().name(fromWide(name.data(), name.size())), [&](const std::string& text) {
        const std::wstring wide = toWide(text);
        SIZE size;
        return GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size) && size.cx <= room;
      });
  SelectObject(dc, old);
  return toWide(fitted);
}

void drawListEntry(MainWindow* w, const DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  RECT rect = item->rcItem;
  if (item->itemID != UINT(-1)) {
    const std::wstring shown = shownEntry(w, dc, LRESULT(item->itemID));
    HGDIOBJ old = SelectObject(dc, w->font);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ExtTextOutW(dc, rect.left + listMargin(), rect.top, ETO_OPAQUE | ETO_CLIPPED, &rect, shown.c_str(),
                UINT(shown.size()), nullptr);
    SelectObject(dc, old);
  }
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

// The list's tooltip names the entry under the mouse whole where the list
// shows it shortened. Its text is asked for when it shows (listToolTip);
// when the mouse moves onto another entry, the tooltip goes, to show again
// with that entry's name.
LRESULT CALLBACK watchListMouse(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_MOUSEMOVE) {
    auto* w = reinterpret_cast<MainWindow*>(data);
    const LRESULT found = SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
    const LRESULT entry = HIWORD(found) ? -1 : LRESULT(LOWORD(found));
    if (entry != w->tipEntry) {
      w->tipEntry = entry;
      SendMessageW(w->tooltip, TTM_POP, 0, 0);
    }
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

void addListToolTip(MainWindow* w) {
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = w->window;
  tool.uId = reinterpret_cast<UINT_PTR>(w->filFiles);
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(w->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SetWindowSubclass(w->filFiles, watchListMouse, 1, reinterpret_cast<DWORD_PTR>(w));
}

// The text of the list's tooltip: the whole name of the entry under the
// mouse when it shows shortened, else none (and no tooltip shows).
void listToolTip(MainWindow* w, NMTTDISPINFOW* info) {
  w->tipText.clear();
  const LRESULT count = SendMessageW(w->filFiles, LB_GETCOUNT, 0, 0);
  if (w->tipEntry >= 0 && w->tipEntry < count) {
    HDC dc = GetDC(w->filFiles);
    const std::wstring name = listEntry(w->filFiles, w->tipEntry);
    if (shownEntry(w, dc, w->tipEntry) != name) w->tipText = name;
    ReleaseDC(w->filFiles, dc);
  }
  info->lpszText = &w->tipText[0];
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
  // Beside the main window, or else never over its list and its status
  // panel.
  RECT list, status;
  GetWindowRect(w_->filFiles, &list);
  GetWindowRect(w_->frmStatus, &status);
  openConsoleWindow(std::move(console), w_->consolesOpened++, w_->window, {list, status});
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
  RemoveWindowSubclass(w->filFiles, watchListMouse, 1);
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
      addListToolTip(w);
      placeControls(w);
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
    case WM_SIZE:
      // Minimized, the client area is empty: the controls stay as they were.
      if (w && w->frmSetup1 && wParam != SIZE_MINIMIZED) placeControls(w);
      return 0;
    case WM_GETMINMAXINFO: {
      // Never smaller than it opens.
      RECT least = {0, 0, twipsToPixels(kClientWidth), twipsToPixels(kClientHeight)};
      AdjustWindowRectEx(&least, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                         DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (w && header->code == TTN_GETDISPINFOW && header->idFrom == reinterpret_cast<UINT_PTR>(w->filFiles)) {
        listToolTip(w, reinterpret_cast<NMTTDISPINFOW*>(lParam));
        return 0;
      }
      break;
    }
    case WM_DRAWITEM:
      if (w && wParam == kFilFiles) {
        drawListEntry(w, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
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
  windowClass.style = CS_HREDRAW | CS_VREDRAW;  // the frames grow with the window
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
  // A border that can be dragged, a maximize button and no minimize button.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX;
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

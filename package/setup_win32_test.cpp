// The installer, navmeld-VERSION-setup.exe, tried as a user tries it, in a
// Wine prefix of its own that package/check_setup.sh makes for each
// scenario and runs these tests in, one suite after the other:
//   BeforeInstall  puts there what the scenario's user has: another
//                  program's .wpt class, its "Open with" entries, a PATH,
//                  folders of the user's own files;
//   Install        runs the installer: silently, or through its pages by
//                  keys as a user does, ending with "Start meldpanel"; a
//                  folder of the user's files is refused;
//   Installed      checks what it wrote: the files of the zip in the program
//                  folder, the Start-menu shortcuts, the file class and
//                  "Open with" (whose commands, run on a waypoint file,
//                  start meldpanel with the file chosen), meldpanel among
//                  the default apps, the entry of Add/Remove Programs, the
//                  PATH; and the installer's own version and manifest;
//   Uninstall      starts the uninstaller as Add/Remove Programs does, once
//                  while meldpanel runs and once for good.
// The script compares the prefix's files and registry around them. It
// names the scenario (NAVMELD_SCENARIO), the installer (NAVMELD_SETUP) and
// the zip's folder, unpacked (NAVMELD_FILES), in the environment.
#include <windows.h>
#include <tlhelp32.h>
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "main_window_win32.h"
#include "resources_win32.h"
#include "test_support.h"
#include "wait_win32.h"
#include "wide_text_win32.h"

namespace {

// The installer, its pages and its uninstaller under Wine take longer than
// the programs do (kPatienceMs).
const DWORD kSetupPatienceMs = 30000;
const wchar_t kClass[] = L"navmeld.waypoints";
const wchar_t kOtherClass[] = L"Other.waypoints";
const wchar_t kOtherPath[] = L"C:\\tools;%USERPROFILE%\\bin";

// What a user of the scenario has before and chooses during the install.
struct Scenario {
  const char* name;
  bool othersBefore;           // another program opens .wpt files, and the PATH holds two folders
  bool byKeys;                 // through the installer's pages; else silently
  const wchar_t* arguments;    // the silent installer's, after /S
  const wchar_t* folder;       // in the user's profile, given with /D; nullptr: the default folder
  bool opensWpt;               // meldpanel opens .wpt files after the install
  bool onPath;                 // the program folder is on the PATH after the install
  bool keepsFilesThere;        // the user keeps files in the program folder, and uninstalls by keys
  bool plainUninstall;         // runs "uninstall.exe /S" in the program folder, without _?=
};

const Scenario kScenarios[] = {
    // The defaults of a user on whose system nothing opens .wpt files.
    {"fresh", false, false, L"", nullptr, true, false, false, false},
    // The defaults of one where another program does, on the installer's
    // pages, but for the PATH ticked; a folder of the user's own files,
    // chosen first, is refused there.
    {"others", true, true, nullptr, nullptr, false, true, false, false},
    // meldpanel chosen over the other program, in a folder of a name in
    // another language, with a blank and an ampersand; uninstalled by
    // uninstall.exe /S alone.
    {"chosen", true, false, L"/OPENWPT", L"Mapy \u0160\u00e1rka & Co\\navmeld", true, false, false, true},
    // A folder whose name a command interpreter would expand, beside the
    // folders of the names it would make of it; PATH asked for, which
    // cannot name that folder.
    {"expanding", false, false, L"/PATH", L"maps %USERNAME% !x! ^ & ; 'q'", true, false, false, false},
    // A user who first names a folder of their own files for the install,
    // then keeps results and an edited example in the program folder, and
    // installs once more over it.
    {"keeping", false, false, L"", L"Karten\\navmeld", true, false, true, false},
};

// The folder of the user's own files that the "others" and "keeping"
// users name for the install, which the installer refuses.
const wchar_t kOwnFolder[] = L"My maps";
std::wstring environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

const Scenario& scenario() {
  const std::string name = fromWide(environment(L"NAVMELD_SCENARIO"));
  for (const Scenario& s : kScenarios)
    if (name == s.name) return s;
  ADD_FAILURE() << "NAVMELD_SCENARIO names no scenario: '" << name << "'";
  return kScenarios[0];
}

std::wstring knownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

// Where the scenario's user installs it.
std::wstring programFolder() {
  const Scenario& s = scenario();
  if (s.folder) return knownFolder(FOLDERID_Profile) + L"\\" + s.folder;
  return knownFolder(FOLDERID_LocalAppData) + L"\\Programs\\navmeld";
}

// A value of the user's registry, as it is stored.
struct RegistryValue {
  bool found = false;
  DWORD type = REG_NONE;
  std::wstring text;   // REG_SZ, REG_EXPAND_SZ
  DWORD number = 0;    // REG_DWORD
  DWORD bytes = 0;
};

RegistryValue readValue(const std::wstring& key, const wchar_t* name) {
  RegistryValue value;
  BYTE data[8192];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &value.type, data, &size) !=
      ERROR_SUCCESS)
    return value;
  value.found = true;
  value.bytes = size;
  if (value.type == REG_SZ || value.type == REG_EXPAND_SZ)
    value.text.assign(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t) > 0 ? size / sizeof(wchar_t) - 1 : 0);
  if (value.type == REG_DWORD && size == sizeof(DWORD)) value.number = *reinterpret_cast<const DWORD*>(data);
  return value;
}

bool writeValue(const std::wstring& key, const wchar_t* name, DWORD type, const std::wstring& text) {
  const DWORD bytes = type == REG_NONE ? 0 : DWORD((text.size() + 1) * sizeof(wchar_t));
  return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, type, text.c_str(), bytes) == ERROR_SUCCESS;
}

std::string utf8(const std::wstring& text) { return fromWide(text); }

// The text of a window of another process, asked of the window itself.
std::wstring windowText(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                           &copied))
    return L"<no answer>";
  return std::wstring(text, copied);
}

// The visible top-level window of the class `className` (any when null)
// with `title` (any when null), of the process `process` (any when 0).
HWND topWindow(DWORD process, const wchar_t* className, const wchar_t* title) {
  for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, className, title)) != nullptr;) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if ((process == 0 || owner == process) && IsWindowVisible(window)) return window;
  }
  return nullptr;
}

// The visible descendant of `window` of the class `className` whose text
// begins with `text`.
HWND childWindow(HWND window, const wchar_t* className, const std::wstring& text) {
  struct Search {
    const wchar_t* className;
    const std::wstring& text;
    HWND found;
  } search = {className, text, nullptr};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64];
        if (IsWindowVisible(child) && GetClassNameW(child, name, 64) && lstrcmpiW(name, s->className) == 0 &&
            windowText(child).compare(0, s->text.size(), s->text) == 0) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A key pressed and released, as the keyboard sends it.
void press(WORD key) {
  INPUT inputs[2] = {};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = key;
    inputs[i].ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    inputs[i].ki.dwFlags = i == 1 ? KEYEVENTF_KEYUP : 0;
  }
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
  Sleep(100);
}

bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// A program started from a command line, which ends it when it goes.
class Started {
 public:
  explicit Started(std::wstring commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process_) != 0;
  }
  ~Started() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }
  // The exit status once it has ended; -1 while it runs.
  long exitStatus(DWORD milliseconds = kSetupPatienceMs) const {
    DWORD status = 0;
    if (!waitFor([&] { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }, milliseconds) ||
        !GetExitCodeProcess(process_.hProcess, &status))
      return -1;
    return long(status);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_ = {};
};

// meldpanel's window, once it shows the *axis*.wpt files of its folder.
HWND meldpanelWindow(DWORD process) {
  HWND window = nullptr;
  waitFor([&] {
    window = topWindow(process, kMainWindowClass, nullptr);
    return window && windowText(GetDlgItem(window, kLblLabel1 + 2)).find(L"*axis*.wpt") != std::wstring::npos;
  }, kSetupPatienceMs);
  return window;
}

// Closes meldpanel's window, which ends it.
void closeMeldpanel(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  ASSERT_TRUE(process);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(waitFor([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, kSetupPatienceMs))
      << "meldpanel did not end when its window was closed";
  CloseHandle(process);
}

std::vector<std::wstring> listEntries(HWND window) {
  std::vector<std::wstring> names;
  HWND list = GetDlgItem(window, kFilFiles);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t name[MAX_PATH] = {};
    if (SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(MAX_PATH) &&
        SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name)) != LB_ERR)
      names.push_back(name);
  }
  return names;
}

std::string readWide(const std::wstring& path, bool* ok = nullptr) {
  std::string bytes;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (ok) *ok = file != nullptr;
  if (!file) return bytes;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// The names of the files in `folder`, sorted.
std::set<std::wstring> filesIn(const std::wstring& folder) {
  std::set<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A shortcut as Explorer reads it.
struct Shortcut {
  bool read = false;
  std::wstring target, arguments, folder, description;
};

Shortcut readShortcut(const std::wstring& path) {
  Shortcut shortcut;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return shortcut;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t text[MAX_PATH * 2] = {};
      shortcut.read = SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, 0));
      shortcut.target = text;
      text[0] = 0;
      link->GetArguments(text, MAX_PATH * 2);
      shortcut.arguments = text;
      text[0] = 0;
      link->GetWorkingDirectory(text, MAX_PATH * 2);
      shortcut.folder = text;
      text[0] = 0;
      link->GetDescription(text, MAX_PATH * 2);
      shortcut.description = text;
    }
    file->Release();
  }
  link->Release();
  return shortcut;
}

// Whether a process runs whose program file is named `name`.
bool programRuns(const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  bool runs = false;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !runs; more = Process32NextW(snapshot, &entry))
    runs = lstrcmpiW(entry.szExeFile, name) == 0;
  CloseHandle(snapshot);
  return runs;
}

class ComApartment {
 public:
  ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComApartment() { CoUninitialize(); }
};

const std::wstring kClasses = L"Software\\Classes\\";
const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\navmeld";

// The keys and values of another program that opens .wpt files, and which
// the installer and the uninstaller must leave as they are.
const struct {
  std::wstring key;
  const wchar_t* name;
  DWORD type;
  std::wstring text;
} kOthers[] = {
    {kClasses + L".wpt", nullptr, REG_SZ, kOtherClass},
    {kClasses + L".wpt", L"Content Type", REG_SZ, L"application/x-other-waypoints"},
    {kClasses + L".wpt\\OpenWithProgids", kOtherClass, REG_NONE, L""},
    {kClasses + L".wpt\\ShellNew", L"NullFile", REG_SZ, L""},
    {kClasses + kOtherClass, nullptr, REG_SZ, L"Other waypoint file"},
    {kClasses + kOtherClass + L"\\shell\\open\\command", nullptr, REG_SZ, L"\"C:\\other\\other.exe\" \"%1\""},
    {kClasses + L"Applications\\other.exe\\shell\\open\\command", nullptr, REG_SZ, L"\"C:\\other\\other.exe\" \"%1\""},
};

void expectValue(const std::wstring& key, const wchar_t* name, DWORD type, const std::wstring& text) {
  SCOPED_TRACE(utf8(key) + " " + (name ? utf8(name) : std::string("(default)")));
  const RegistryValue value = readValue(key, name);
  ASSERT_TRUE(value.found);
  EXPECT_EQ(value.type, type);
  if (type != REG_NONE) {
    EXPECT_EQ(utf8(value.text), utf8(text));
  } else {
    EXPECT_EQ(value.bytes, 0u);
  }
}

void expectNumber(const std::wstring& key, const wchar_t* name, DWORD number) {
  SCOPED_TRACE(utf8(name));
  const RegistryValue value = readValue(key, name);
  ASSERT_TRUE(value.found);
  EXPECT_EQ(value.type, DWORD(REG_DWORD));
  EXPECT_EQ(value.number, number);
}

std::wstring quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

bool writeWide(const std::wstring& path, const std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring zipFile(const wchar_t* name) { return environment(L"NAVMELD_FILES") + L"\\" + name; }

// Two files of a user's own, named as two that the installer writes: notes,
// and an example they edited.
struct UserFile {
  const wchar_t* name;
  std::string bytes;
};

std::vector<UserFile> userFiles() {
  return {{L"README.txt", "My notes on the harbour map\r\n"},
          {L"dod_harbor_axis.wpt", readWide(zipFile(L"dod_harbor_axis.wpt")) + "my change"}};
}

// The folders of the user's own files beside which the scenario installs:
// for "expanding" each name that a command interpreter could make of the
// program folder's (its variables expanded, its !x! read as a variable,
// cut at a blank).
std::vector<std::wstring> userFolders() {
  const Scenario& s = scenario();
  const std::wstring profile = knownFolder(FOLDERID_Profile) + L"\\";
  if (s.byKeys || s.keepsFilesThere) return {profile + kOwnFolder};
  if (std::string(s.name) != "expanding") return {};
  wchar_t expanded[1024] = {};
  ExpandEnvironmentStringsW(s.folder, expanded, 1024);
  const std::wstring percent = expanded;
  auto withoutBang = [](std::wstring name) {
    const size_t at = name.find(L"!x!");
    return at == std::wstring::npos ? name : name.erase(at, 3);
  };
  std::set<std::wstring> names = {percent, withoutBang(s.folder), withoutBang(percent),
                                  percent.substr(0, percent.find(L' ', percent.find(L' ') + 1)), L"maps"};
  names.erase(s.folder);
  std::vector<std::wstring> folders;
  for (const std::wstring& name : names) folders.push_back(profile + name);
  return folders;
}

// Each user's file in `folder` as the user wrote it, and nothing else.
void expectUserFiles(const std::wstring& folder) {
  SCOPED_TRACE(utf8(folder));
  std::set<std::wstring> names;
  for (const UserFile& file : userFiles()) {
    names.insert(file.name);
    EXPECT_EQ(readWide(folder + L"\\" + file.name), file.bytes) << utf8(file.name);
  }
  EXPECT_EQ(filesIn(folder), names);
}

// Every file of the zip in the program folder as the zip holds it, and the
// uninstaller.
void expectInstalled(const std::wstring& folder) {
  const std::set<std::wstring> zipped = filesIn(environment(L"NAVMELD_FILES"));
  ASSERT_EQ(zipped.size(), 7u);
  for (const std::wstring& name : zipped) {
    SCOPED_TRACE(utf8(name));
    bool ok = false;
    EXPECT_EQ(readWide(folder + L"\\" + name, &ok), readWide(zipFile(name.c_str())));
    EXPECT_TRUE(ok) << "not installed";
  }
  EXPECT_TRUE(exists(folder + L"\\uninstall.exe"));
}

// The dialog of `process` (a page or a message box) with a text that
// begins with `text`, shown and taking input (not under a message box);
// nullptr when there is none.
HWND dialogWith(DWORD process, const std::wstring& text) {
  for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, L"#32770", nullptr)) != nullptr;) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process && IsWindowVisible(window) && IsWindowEnabled(window) && childWindow(window, L"Static", text))
      return window;
  }
  return nullptr;
}

// Waits for that dialog; `shown`: the text.
HWND waitForDialog(DWORD process, const std::wstring& text, std::wstring* shown = nullptr) {
  HWND box = nullptr;
  if (!waitFor([&] { return (box = dialogWith(process, text)) != nullptr; }, kSetupPatienceMs)) return nullptr;
  if (shown) *shown = windowText(childWindow(box, L"Static", text));
  return box;
}

// Waits for that dialog, and presses `key` on it.
bool answer(DWORD process, const std::wstring& text, WORD key, std::wstring* shown = nullptr) {
  HWND box = waitForDialog(process, text, shown);
  if (!box || !waitFor([&] {
        SetForegroundWindow(box);
        return GetForegroundWindow() == box;
      }, kSetupPatienceMs))
    return false;
  press(key);
  return true;
}

// The installer's window, and the control of its page that `page` waits
// for: of the class `className`, its text beginning with `text`.
struct SetupWindow {
  HWND window = nullptr;
  std::wstring title;  // on the welcome page
  HWND page(const wchar_t* className, const std::wstring& text) const {
    HWND control = nullptr;
    EXPECT_TRUE(waitFor([&] { return (control = childWindow(window, className, text)) != nullptr; }, kSetupPatienceMs))
        << "no page with " << utf8(text);
    return control;
  }
};

// The installer started with its pages, taken by keys through the welcome
// and the licence to the folder page; `window` null when it did not show.
SetupWindow toTheFolderPage(const Started& installer) {
  SetupWindow setup;
  if (!waitFor([&] { return (setup.window = topWindow(installer.id(), L"#32770", nullptr)) != nullptr; }, kSetupPatienceMs) ||
      !setup.page(L"Static", L"Welcome to navmeld " CMAKE_PROJECT_VERSION " Setup"))
    return SetupWindow();
  setup.title = windowText(setup.window);
  SetForegroundWindow(setup.window);
  press(VK_RETURN);
  if (!setup.page(L"RichEdit20W", L"MIT License")) return SetupWindow();
  press(VK_RETURN);  // I Agree
  return setup;
}

// The program folder's parents that the installer made, innermost first,
// up to the profile.
std::vector<std::wstring> madeParents(const std::wstring& folder) {
  std::vector<std::wstring> parents;
  const std::wstring profile = knownFolder(FOLDERID_Profile);
  for (std::wstring at = folder.substr(0, folder.rfind(L'\\')); at.size() > profile.size();
       at = at.substr(0, at.rfind(L'\\')))
    parents.push_back(at);
  return parents;
}

}  // namespace

TEST(BeforeInstall, AnotherProgramOpensWptFilesAndThePathHoldsTwoFolders) {
  if (!scenario().othersBefore) GTEST_SKIP() << "nothing before the install in this scenario";
  for (const auto& other : kOthers) ASSERT_TRUE(writeValue(other.key, other.name, other.type, other.text));
  ASSERT_TRUE(writeValue(L"Environment", L"Path", REG_SZ, kOtherPath));
  for (const auto& other : kOthers) expectValue(other.key, other.name, other.type, other.text);
}

TEST(BeforeInstall, FoldersOfTheUsersOwnFiles) {
  const std::vector<std::wstring> folders = userFolders();
  if (folders.empty()) GTEST_SKIP() << "no folder of the user's own in this scenario";
  for (const std::wstring& folder : folders) {
    SCOPED_TRACE(utf8(folder));
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    for (const UserFile& file : userFiles()) ASSERT_TRUE(writeWide(folder + L"\\" + file.name, file.bytes));
    expectUserFiles(folder);
  }
  // A waypoint file among the user's documents, for meldpanel started there.
  if (scenario().byKeys) {
    ASSERT_TRUE(CopyFileW(zipFile(L"dod_harbor_axis.wpt").c_str(),
                          (knownFolder(FOLDERID_Documents) + L"\\dod_mine_axis.wpt").c_str(), FALSE));
  }
}

// A silent install into a folder of the user's own files ends with a
// status of its own, and writes nothing there or anywhere.
TEST(Install, SilentlyRefusesAFolderOfTheUsersOwnFiles) {
  if (!scenario().keepsFilesThere) GTEST_SKIP() << "the user names no folder of their own in this scenario";
  const std::wstring folder = userFolders().front();
  Started installer(quoted(environment(L"NAVMELD_SETUP")) + L" /S /D=" + folder);
  ASSERT_TRUE(installer.started());
  EXPECT_EQ(installer.exitStatus(), 2);
  expectUserFiles(folder);
  EXPECT_FALSE(readValue(kUninstallKey, L"InstallLocation").found);
  EXPECT_FALSE(exists(knownFolder(FOLDERID_Programs) + L"\\navmeld"));
}

TEST(Install, SilentlyOrThroughItsPagesByKeys) {
  const Scenario& s = scenario();
  const std::wstring setup = environment(L"NAVMELD_SETUP");
  if (!s.byKeys) {
    std::wstring commandLine = quoted(setup) + L" /S " + s.arguments;
    if (s.folder) commandLine += L" /D=" + programFolder();
    Started installer(commandLine);
    ASSERT_TRUE(installer.started()) << utf8(commandLine);
    EXPECT_EQ(installer.exitStatus(), 0);
    return;
  }

  Started installer(quoted(setup));
  ASSERT_TRUE(installer.started());
  const SetupWindow pages = toTheFolderPage(installer);
  ASSERT_TRUE(pages.window) << "no welcome and licence pages";
  EXPECT_EQ(utf8(pages.title), "navmeld " CMAKE_PROJECT_VERSION " Setup");
  // Each page, and the key that a user presses there.
  auto page = [&](const wchar_t* className, const std::wstring& text) { return pages.page(className, text); };
  HWND folderField = page(L"Edit", L"");
  ASSERT_TRUE(folderField);
  ASSERT_TRUE(page(L"Button", L"B&rowse..."));
  EXPECT_EQ(utf8(windowText(folderField)), utf8(programFolder())) << "not the default folder";

  // The folder of the user's own files: the page says why not, and stays.
  const std::wstring own = userFolders().front();
  SendMessageW(folderField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(own.c_str()));
  press(VK_RETURN);
  std::wstring why;
  ASSERT_TRUE(answer(installer.id(), own + L" holds files that navmeld did not install", VK_RETURN, &why));
  // Named in the order the folder lists them.
  std::set<std::string> reasons;
  for (const UserFile& file : userFiles())
    reasons.insert(utf8(own + L" holds files that navmeld did not install, such as " + file.name +
                        L": choose a new or an empty folder, so that none of them is replaced."));
  EXPECT_EQ(reasons.count(utf8(why)), 1u) << utf8(why);
  SetForegroundWindow(pages.window);
  EXPECT_TRUE(page(L"Button", L"B&rowse...")) << "the page went on";
  expectUserFiles(own);
  SendMessageW(folderField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(programFolder().c_str()));
  press(VK_RETURN);

  HWND openWpt = page(L"Button", L"&Open .wpt files with meldpanel");
  HWND onPath = page(L"Button", L"&Add the folder to my PATH");
  ASSERT_TRUE(openWpt && onPath);
  EXPECT_FALSE(checked(openWpt)) << "another program opens .wpt files: they stay with it unless ticked";
  EXPECT_FALSE(checked(onPath));
  EXPECT_TRUE(page(L"Static", L".wpt files are now opened by another program: Other waypoint file (Other.waypoints)."));
  // The first box has the focus: on to the second, tick it, and on.
  press(VK_TAB);
  press(VK_SPACE);
  EXPECT_TRUE(checked(onPath));
  EXPECT_FALSE(checked(openWpt));
  press(VK_RETURN);

  HWND start = page(L"Button", L"Start meldpanel");
  ASSERT_TRUE(start);
  EXPECT_TRUE(checked(start));
  press(VK_RETURN);  // Finish
  EXPECT_EQ(installer.exitStatus(), 0);

  // "Start meldpanel" started it in the user's Documents, not among the
  // programs.
  HWND meldpanel = meldpanelWindow(0);
  ASSERT_TRUE(meldpanel) << "Finish did not start meldpanel";
  const std::vector<std::wstring> entries = listEntries(meldpanel);
  EXPECT_EQ(entries, std::vector<std::wstring>{L"dod_mine_axis.wpt"});
  closeMeldpanel(meldpanel);
}

TEST(Installed, TheInstallerCarriesTheProjectsVersionAndAsksForNoAdministratorRights) {
  const std::wstring setup = environment(L"NAVMELD_SETUP");
  const std::wstring name = setup.substr(setup.find_last_of(L"\\/") + 1);
  EXPECT_EQ(utf8(name), "navmeld-" CMAKE_PROJECT_VERSION "-setup.exe");
  expectVersionResource(setup, CMAKE_PROJECT_VERSION, NAVMELD_COPYRIGHT, utf8(name), "navmeld setup: ");
  Resources resources(setup);
  ASSERT_TRUE(resources.module());
  const std::string manifest = resources.manifest();
  EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
}

TEST(Installed, EachFileOfTheZipAndTheUninstallerInTheProgramFolder) {
  const std::wstring folder = programFolder();
  expectInstalled(folder);
  std::set<std::wstring> expected = filesIn(environment(L"NAVMELD_FILES"));
  expected.insert(L"uninstall.exe");
  EXPECT_EQ(filesIn(folder), expected);
}

// meldpanel starts where the user keeps files, so that its results land
// there; the example pair is in the program folder, which README names.
TEST(Installed, StartMenuShortcutsToMeldpanelInTheUsersDocumentsAndTheReadme) {
  ComApartment com;
  const std::wstring folder = programFolder();
  const std::wstring menu = knownFolder(FOLDERID_Programs) + L"\\navmeld";
  EXPECT_EQ(filesIn(menu), (std::set<std::wstring>{L"README.lnk", L"meldpanel.lnk"}));
  const Shortcut meldpanel = readShortcut(menu + L"\\meldpanel.lnk");
  ASSERT_TRUE(meldpanel.read);
  EXPECT_EQ(utf8(meldpanel.target), utf8(folder + L"\\meldpanel.exe"));
  EXPECT_EQ(utf8(meldpanel.arguments), "");
  EXPECT_EQ(utf8(meldpanel.folder), utf8(knownFolder(FOLDERID_Documents)));
  EXPECT_EQ(utf8(meldpanel.description), "Combine the Axis and the Allies waypoint file of a map");
  const Shortcut readme = readShortcut(menu + L"\\README.lnk");
  ASSERT_TRUE(readme.read);
  EXPECT_EQ(utf8(readme.target), utf8(folder + L"\\README.txt"));
}

TEST(Installed, FileClassOpenWithAndTheEntryOfAddRemovePrograms) {
  const Scenario& s = scenario();
  const std::wstring folder = programFolder();
  const std::wstring meldpanel = quoted(folder + L"\\meldpanel.exe");
  const std::wstring classKey = kClasses + kClass;
  expectValue(classKey, nullptr, REG_SZ, L"Waypoint file");
  expectValue(classKey + L"\\DefaultIcon", nullptr, REG_SZ, meldpanel + L",0");
  expectValue(classKey + L"\\shell\\open\\command", nullptr, REG_SZ, meldpanel + L" \"%1\"");
  expectValue(classKey + L"\\shell\\viewpicture", nullptr, REG_SZ, L"View picture");
  expectValue(classKey + L"\\shell\\viewpicture\\command", nullptr, REG_SZ,
              quoted(folder + L"\\wptview.exe") + L" --show \"%1\"");
  expectValue(kClasses + L".wpt", nullptr, REG_SZ, s.opensWpt ? kClass : kOtherClass);
  expectValue(kClasses + L".wpt\\OpenWithProgids", kClass, REG_NONE, L"");
  const std::wstring application = kClasses + L"Applications\\meldpanel.exe";
  expectValue(application, L"FriendlyAppName", REG_SZ, L"meldpanel");
  expectValue(application + L"\\DefaultIcon", nullptr, REG_SZ, meldpanel + L",0");
  expectValue(application + L"\\SupportedTypes", L".wpt", REG_SZ, L"");
  expectValue(application + L"\\shell\\open\\command", nullptr, REG_SZ, meldpanel + L" \"%1\"");
  // What another program had stays, but for the class that opens .wpt files.
  if (s.othersBefore) {
    for (const auto& other : kOthers)
      if (other.key != kClasses + L".wpt" || other.name) expectValue(other.key, other.name, other.type, other.text);
  }

  const std::wstring uninstaller = quoted(folder + L"\\uninstall.exe");
  expectValue(kUninstallKey, L"DisplayName", REG_SZ, L"navmeld");
  expectValue(kUninstallKey, L"DisplayVersion", REG_SZ, L"" CMAKE_PROJECT_VERSION);
  expectValue(kUninstallKey, L"Publisher", REG_SZ, toWide(NAVMELD_HOLDER));
  expectValue(kUninstallKey, L"DisplayIcon", REG_SZ, meldpanel + L",0");
  expectValue(kUninstallKey, L"InstallLocation", REG_SZ, folder);
  expectValue(kUninstallKey, L"UninstallString", REG_SZ, uninstaller + L" _?=" + folder);
  expectValue(kUninstallKey, L"QuietUninstallString", REG_SZ, uninstaller + L" /S _?=" + folder);
  expectNumber(kUninstallKey, L"NoModify", 1);
  expectNumber(kUninstallKey, L"NoRepair", 1);
  // In KiB: the files of the zip, each rounded up.
  DWORD kib = 0, files = 0;
  for (const std::wstring& name : filesIn(environment(L"NAVMELD_FILES"))) {
    kib += DWORD((readWide(folder + L"\\" + name).size() + 1023) / 1024);
    ++files;
  }
  const RegistryValue size = readValue(kUninstallKey, L"EstimatedSize");
  EXPECT_EQ(size.type, DWORD(REG_DWORD));
  EXPECT_GE(size.number, kib - files);
  EXPECT_LE(size.number, kib);
}

// The day of the install, as the uninstaller's own file has it: that was
// written by the install.
TEST(Installed, TheEntryCarriesTheDayOfTheInstall) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  ASSERT_TRUE(GetFileAttributesExW((programFolder() + L"\\uninstall.exe").c_str(), GetFileExInfoStandard, &data));
  FILETIME local;
  SYSTEMTIME day;
  ASSERT_TRUE(FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &day));
  char expected[16];
  std::snprintf(expected, sizeof expected, "%04u%02u%02u", day.wYear, day.wMonth, day.wDay);
  expectValue(kUninstallKey, L"InstallDate", REG_SZ, toWide(expected));
}

// Windows' Default apps lists meldpanel for .wpt files, by the class that
// opens them.
TEST(Installed, MeldpanelAmongTheDefaultApps) {
  const std::wstring capabilities = L"Software\\navmeld\\meldpanel\\Capabilities";
  expectValue(L"Software\\RegisteredApplications", L"meldpanel", REG_SZ, capabilities);
  expectValue(capabilities, L"ApplicationName", REG_SZ, L"meldpanel");
  expectValue(capabilities, L"ApplicationDescription", REG_SZ,
              L"Combines the Axis and the Allies waypoint file of a map");
  expectValue(capabilities + L"\\FileAssociations", L".wpt", REG_SZ, kClass);
}

TEST(Installed, ThePathAsChosen) {
  const Scenario& s = scenario();
  const RegistryValue path = readValue(L"Environment", L"Path");
  if (!s.othersBefore && !s.onPath) {
    EXPECT_FALSE(path.found) << utf8(path.text);
    return;
  }
  ASSERT_TRUE(path.found);
  std::wstring expected = s.othersBefore ? kOtherPath : L"";
  if (s.onPath) expected += (expected.empty() ? L"" : L";") + programFolder();
  EXPECT_EQ(utf8(path.text), utf8(expected));
  EXPECT_EQ(path.type, DWORD(s.othersBefore ? REG_SZ : REG_EXPAND_SZ));
}

// A folder whose name holds ";" or "%" goes on no PATH: the options page,
// reached again by an install over the earlier one, says so with the box
// off. Cancelled there, the installer writes nothing.
TEST(Installed, TheOptionsPageSaysWhyThisFolderCannotGoOnThePath) {
  if (std::string(scenario().name) != "expanding") GTEST_SKIP() << "a folder PATH can name in this scenario";
  Started installer(quoted(environment(L"NAVMELD_SETUP")));
  ASSERT_TRUE(installer.started());
  const SetupWindow pages = toTheFolderPage(installer);
  ASSERT_TRUE(pages.window) << "no welcome and licence pages";
  HWND folderField = pages.page(L"Edit", L"");
  ASSERT_TRUE(folderField);
  // NSIS shows the folder read from the registry with a backslash after it.
  std::wstring offered = windowText(folderField);
  if (!offered.empty() && offered.back() == L'\\') offered.pop_back();
  EXPECT_EQ(utf8(offered), utf8(programFolder())) << "not the earlier install's folder";
  press(VK_RETURN);
  HWND onPath = pages.page(L"Button", L"&Add the folder to my PATH");
  ASSERT_TRUE(onPath);
  EXPECT_FALSE(checked(onPath));
  EXPECT_FALSE(IsWindowEnabled(onPath));
  HWND why = pages.page(L"Static", L"The folder's name holds");
  ASSERT_TRUE(why);
  EXPECT_EQ(utf8(windowText(why)),
            "The folder's name holds \";\" or \"%\", which a PATH entry cannot carry as it is: the folder is not put "
            "on your PATH. Start navmeld and wptview by their full names.");
  press(VK_ESCAPE);
  ASSERT_TRUE(answer(installer.id(), L"Are you sure you want to quit", VK_RETURN));  // Yes
  EXPECT_EQ(installer.exitStatus(), 1);
  expectInstalled(programFolder());
  EXPECT_FALSE(readValue(L"Environment", L"Path").found);
}

// What a double-click on a .wpt file runs, and "Open with" meldpanel: each
// command as the registry holds it, with the file for "%1".
TEST(Installed, OpenCommandsStartMeldpanelWithTheFileChosen) {
  // The example pair, in a folder of maps.
  TempDir maps;
  std::wstring folder = toWide(maps.path());
  for (wchar_t& c : folder) c = c == L'/' ? L'\\' : c;
  for (const wchar_t* name : {L"\\dod_harbor_axis.wpt", L"\\dod_harbor_allies.wpt"})
    ASSERT_TRUE(CopyFileW((environment(L"NAVMELD_FILES") + name).c_str(), (folder + name).c_str(), TRUE));
  const std::wstring allies = folder + L"\\dod_harbor_allies.wpt";

  for (const std::wstring& key :
       {kClasses + kClass + L"\\shell\\open\\command", kClasses + L"Applications\\meldpanel.exe\\shell\\open\\command"}) {
    SCOPED_TRACE(utf8(key));
    std::wstring command = readValue(key, nullptr).text;
    const size_t argument = command.find(L"%1");
    ASSERT_NE(argument, std::wstring::npos) << utf8(command);
    command.replace(argument, 2, allies);
    Started meldpanel(command);
    ASSERT_TRUE(meldpanel.started()) << utf8(command);
    HWND window = meldpanelWindow(meldpanel.id());
    ASSERT_TRUE(window) << "no window of meldpanel";
    bool chosen = waitFor([&] {
      for (int k = 0; k < 7; ++k)
        if (windowText(GetDlgItem(window, kLblLabel1 + k)) == L"ALLIES waypoint file = dod_harbor_allies.wpt")
          return true;
      return false;
    }, kSetupPatienceMs);
    EXPECT_TRUE(chosen) << "the file is not chosen";
    EXPECT_TRUE(checked(GetDlgItem(window, kOptAllies)));
    EXPECT_EQ(listEntries(window), std::vector<std::wstring>{L"dod_harbor_allies.wpt"});
    closeMeldpanel(window);
  }
}

// meldpanel runs from the program folder: the quiet uninstall removes
// nothing, not even the files beside it, says so by its exit status once
// it has ended, and can run again.
TEST(Uninstall, RemovesNothingWhileMeldpanelRuns) {
  if (scenario().keepsFilesThere) GTEST_SKIP() << "this user uninstalls by keys";
  const std::wstring folder = programFolder();
  Started meldpanel(quoted(folder + L"\\meldpanel.exe"));
  ASSERT_TRUE(meldpanel.started());
  HWND window = meldpanelWindow(meldpanel.id());
  ASSERT_TRUE(window);
  Started uninstaller(readValue(kUninstallKey, L"QuietUninstallString").text);
  ASSERT_TRUE(uninstaller.started());
  EXPECT_EQ(uninstaller.exitStatus(), 2);
  EXPECT_FALSE(programRuns(L"uninstall.exe"));
  expectInstalled(folder);
  EXPECT_TRUE(readValue(kUninstallKey, L"QuietUninstallString").found);
  EXPECT_EQ(readValue(kClasses + kClass + L"\\shell\\open\\command", nullptr).text,
            quoted(folder + L"\\meldpanel.exe") + L" \"%1\"");
  EXPECT_TRUE(readValue(L"Software\\RegisteredApplications", L"meldpanel").found);
  EXPECT_EQ(filesIn(knownFolder(FOLDERID_Programs) + L"\\navmeld").size(), 2u);
  closeMeldpanel(window);
}

// The quiet uninstall has done its work when it returns with status 0:
// only its own program and the folder are left, for the moment it takes
// the program it leaves behind to delete them.
TEST(Uninstall, QuietlyAsAddRemoveProgramsStartsItDoneWhenItReturns) {
  if (scenario().keepsFilesThere) GTEST_SKIP() << "this user uninstalls by keys";
  if (scenario().plainUninstall) GTEST_SKIP() << "this user runs uninstall.exe alone";
  const std::wstring folder = programFolder();
  const std::wstring command = readValue(kUninstallKey, L"QuietUninstallString").text;
  ASSERT_FALSE(command.empty());
  Started uninstaller(command);
  ASSERT_TRUE(uninstaller.started()) << utf8(command);
  ASSERT_EQ(uninstaller.exitStatus(), 0);
  const std::set<std::wstring> left = filesIn(folder);
  EXPECT_TRUE(left.empty() || left == std::set<std::wstring>{L"uninstall.exe"}) << left.size();
  EXPECT_FALSE(readValue(kUninstallKey, L"InstallLocation").found);
  EXPECT_FALSE(readValue(kClasses + kClass, nullptr).found);
  EXPECT_FALSE(readValue(L"Software\\RegisteredApplications", L"meldpanel").found);
  EXPECT_FALSE(exists(knownFolder(FOLDERID_Programs) + L"\\navmeld"));
  EXPECT_TRUE(waitFor([&] { return !exists(folder); }, kSetupPatienceMs)) << "the program folder stays";
}

// Started without _?=, NSIS runs the uninstaller from a copy in %TEMP%
// and returns at once; that copy removes all, and itself and its folder
// too (which the script's comparison of the prefix checks).
TEST(Uninstall, QuietlyByUninstallExeAlone) {
  if (!scenario().plainUninstall) GTEST_SKIP() << "this user uninstalls as Add/Remove Programs does";
  const std::wstring folder = programFolder();
  Started uninstaller(quoted(folder + L"\\uninstall.exe") + L" /S");
  ASSERT_TRUE(uninstaller.started());
  EXPECT_EQ(uninstaller.exitStatus(), 0);
  EXPECT_TRUE(waitFor([&] { return !exists(folder) && !readValue(kUninstallKey, L"InstallLocation").found; }, kSetupPatienceMs))
      << "the program folder or the entry stays";
  EXPECT_FALSE(exists(knownFolder(FOLDERID_Programs) + L"\\navmeld"));
}

// Whatever the program folder is named, the folders beside it are not
// touched.
TEST(Uninstall, LeavesTheFoldersOfTheUsersOwnFiles) {
  const std::vector<std::wstring> folders = userFolders();
  if (folders.empty()) GTEST_SKIP() << "no folder of the user's own in this scenario";
  for (const std::wstring& folder : folders) expectUserFiles(folder);
}

// An install over an earlier one replaces only what that wrote: an edited
// example stays, a deleted README comes back; a result beside them stays.
// Then the uninstaller, by keys: while meldpanel runs it says so and
// removes nothing; once it is closed, it removes what the install wrote
// and names what it left, the user's files.
TEST(Uninstall, ByKeysAfterAnInstallOverTheUsersChanges) {
  if (!scenario().keepsFilesThere) GTEST_SKIP() << "this user keeps no files in the program folder";
  const std::wstring folder = programFolder();
  const std::string edited = readWide(zipFile(L"dod_harbor_axis.wpt")) + "my change";
  const std::string result = readWide(zipFile(L"dod_harbor_allies.wpt")) + "a result";
  ASSERT_TRUE(writeWide(folder + L"\\dod_harbor_axis.wpt", edited));
  ASSERT_TRUE(writeWide(folder + L"\\dod_harborcombined.wpt", result));
  ASSERT_TRUE(DeleteFileW((folder + L"\\README.txt").c_str()));
  {
    Started installer(quoted(environment(L"NAVMELD_SETUP")) + L" /S /D=" + folder);
    ASSERT_TRUE(installer.started());
    EXPECT_EQ(installer.exitStatus(), 0);
  }
  EXPECT_EQ(readWide(folder + L"\\dod_harbor_axis.wpt"), edited);
  EXPECT_EQ(readWide(folder + L"\\dod_harborcombined.wpt"), result);
  EXPECT_EQ(readWide(folder + L"\\README.txt"), readWide(zipFile(L"README.txt")));

  Started meldpanel(quoted(folder + L"\\meldpanel.exe"));
  ASSERT_TRUE(meldpanel.started());
  HWND window = meldpanelWindow(meldpanel.id());
  ASSERT_TRUE(window);
  Started uninstaller(readValue(kUninstallKey, L"UninstallString").text);
  ASSERT_TRUE(uninstaller.started());
  ASSERT_TRUE(answer(uninstaller.id(), L"navmeld " CMAKE_PROJECT_VERSION " will be uninstalled", VK_RETURN));
  std::wstring busy;
  ASSERT_TRUE(waitForDialog(uninstaller.id(), L"meldpanel.exe in ", &busy));
  EXPECT_EQ(utf8(busy), utf8(L"meldpanel.exe in " + folder +
                             L" is in use: close meldpanel, navmeld and wptview, then press Retry."));
  EXPECT_EQ(readWide(folder + L"\\navmeld.exe"), readWide(zipFile(L"navmeld.exe"))) << "removed while it asks";
  closeMeldpanel(window);
  ASSERT_TRUE(answer(uninstaller.id(), L"meldpanel.exe in ", VK_RETURN));  // Retry
  std::wstring left;
  ASSERT_TRUE(answer(uninstaller.id(), L"Left in ", VK_RETURN, &left));
  // Named in the order the folder lists them.
  EXPECT_TRUE(left == L"Left in " + folder + L": your files dod_harbor_axis.wpt, dod_harborcombined.wpt" ||
              left == L"Left in " + folder + L": your files dod_harborcombined.wpt, dod_harbor_axis.wpt")
      << utf8(left);
  ASSERT_TRUE(answer(uninstaller.id(), L"Uninstallation Complete", VK_RETURN));  // Close
  EXPECT_EQ(uninstaller.exitStatus(), 0);
  EXPECT_TRUE(waitFor([&] { return filesIn(folder).size() == 2; }, kSetupPatienceMs));
  EXPECT_EQ(filesIn(folder), (std::set<std::wstring>{L"dod_harbor_axis.wpt", L"dod_harborcombined.wpt"}));
  EXPECT_EQ(readWide(folder + L"\\dod_harbor_axis.wpt"), edited);
  EXPECT_FALSE(readValue(kUninstallKey, L"InstallLocation").found);
  EXPECT_FALSE(exists(knownFolder(FOLDERID_Programs) + L"\\navmeld"));
  // The user takes their files away; then the prefix is as before.
  for (const wchar_t* name : {L"\\dod_harbor_axis.wpt", L"\\dod_harborcombined.wpt"})
    EXPECT_TRUE(DeleteFileW((folder + name).c_str()));
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
  for (const std::wstring& parent : madeParents(folder)) EXPECT_TRUE(RemoveDirectoryW(parent.c_str()));
}

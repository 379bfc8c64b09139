// Tests of wptview.exe --show when nothing can be shown (no folder for the
// picture, a name it cannot open): started on a console of its own, as
// Explorer's "View picture" starts it, it says why in a message box as well
// as on standard error, which that console shows only until wptview ends;
// from a command prompt, on standard error alone.
// wptview.exe is expected beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "navmeld_run_win32.h"
#include "windows_of_win32.h"

namespace {

std::string wptview() { return NavmeldRun::besideTest("wptview.exe"); }

std::string utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

std::string textOf(HWND window) {
  wchar_t text[2048];
  const int n = GetWindowTextW(window, text, 2048);
  return utf8(std::wstring(text, size_t(n > 0 ? n : 0)));
}

// The texts of the box's static controls: its icon has none, its message
// is the one left.
std::string messageOf(HWND box) {
  std::string message;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16];
    if (GetClassNameW(child, name, 16) && lstrcmpiW(name, L"Static") == 0 && !textOf(child).empty())
      message = textOf(child);
  }
  return message;
}

// The message box of `process`, waited for within the patience until it
// shows its message (it is found as soon as it is made, before its text is
// set); null if none comes.
HWND messageBoxOf(DWORD process) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += 50) {
    const HWND found = findWindowOf(process, L"#32770");
    if (found && IsWindowVisible(found) && !messageOf(found).empty()) return found;
    Sleep(50);
  }
  return nullptr;
}

// LOCALAPPDATA names a file, so no folder can be made for the picture;
// the programs started here inherit it.
class NoPictureFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_.putSmallPair());
    ASSERT_TRUE(writeBytes(run_.file("plain"), ""));
    wchar_t old[32768];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", old, 32768);
    if (n > 0 && n < 32768) old_.assign(old, n);
    ASSERT_TRUE(SetEnvironmentVariableA("LOCALAPPDATA", run_.file("plain").c_str()));
  }
  void TearDown() override { SetEnvironmentVariableW(L"LOCALAPPDATA", old_.empty() ? nullptr : old_.c_str()); }

  // The reason, as wptview gives it after "wptview: ".
  std::string reasonStart() const {
    return "no folder for the picture: cannot make the folder " + run_.file("plain") + "\\wptview: ";
  }
  NavmeldRun run_{wptview(), "--show a.wpt"};
  std::wstring old_;
};

TEST_F(NoPictureFolder, OnItsOwnConsoleTheReasonIsInAMessageBox) {
  ASSERT_TRUE(run_.start(CREATE_NO_WINDOW));
  HWND box = messageBoxOf(GetProcessId(run_.process()));
  ASSERT_NE(box, nullptr) << run_.output();
  EXPECT_EQ(textOf(box), "wptview");
  const std::string message = messageOf(box);
  EXPECT_EQ(message.rfind(reasonStart(), 0), 0u) << message;
  EXPECT_GT(message.size(), reasonStart().size()) << message;
  // The same words on standard error, and wptview waits until the box is
  // closed.
  EXPECT_TRUE(run_.outputHolds("wptview: " + message + "\r\n")) << run_.output();
  EXPECT_TRUE(run_.running(300));
  SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(run_.exitStatus(), 1);
}

// From a command prompt the console outlives wptview: no box holds it up.
TEST_F(NoPictureFolder, FromACommandPromptOnStandardErrorAlone) {
  NavmeldRun prompt("C:\\windows\\system32\\cmd.exe", "/d /c \"\"" + wptview() + "\" --show \"" + run_.file("a.wpt") +
                                                          "\"\"");
  ASSERT_TRUE(prompt.start(CREATE_NO_WINDOW));
  EXPECT_EQ(prompt.exitStatus(), 1) << prompt.output();
  EXPECT_NE(prompt.output().find("wptview: " + reasonStart()), std::string::npos) << prompt.output();
  // A box that holds wptview up all the same is closed, so that it ends.
  if (HWND box = FindWindowW(L"#32770", L"wptview")) {
    ADD_FAILURE() << "a message box: " << messageOf(box);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  }
}

// A name that no letter is, half of a surrogate pair, as the shell hands
// over a file's name: it cannot be opened, and the box says so.
TEST(WptviewOnItsOwnConsole, SaysInAMessageBoxWhichNameItCannotOpen) {
  TempDir folder;
  const std::string outPath = folder.file("out.txt");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                           CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = out;
  const std::string path = wptview();
  const std::wstring program(path.begin(), path.end());  // the test's folder is ASCII
  std::wstring commandLine = L"\"" + program + L"\" --show \"x" + wchar_t(0xD800) + L".wpt\"";
  PROCESS_INFORMATION process = {};
  const bool started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process) != 0;
  CloseHandle(out);
  ASSERT_TRUE(started);
  const std::string message = "x\xEF\xBF\xBD.wpt: the name holds half of a UTF-16 surrogate pair; wptview cannot open it";
  HWND box = messageBoxOf(process.dwProcessId);
  EXPECT_NE(box, nullptr);
  if (box) {
    EXPECT_EQ(messageOf(box), message);
    SendMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  }
  DWORD status = DWORD(-1);
  if (WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(status, 1u);
  EXPECT_EQ(readFileBytes(outPath), "wptview: " + message + "\r\n");
}

}  // namespace

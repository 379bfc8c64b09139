// navmeld.exe run by a Windows test as a user's system runs it: on a console
// or without one, its standard input from a pipe, in a fresh folder, for the
// tests of its key wait and of how it ends; or another program, for the
// tests of its own key wait. The programs are expected beside the test
// program.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "test_support.h"
#include "wpt_builder.h"

// One navmeld.exe run in a fresh folder; the process is ended and the folder
// removed when the object goes.
class NavmeldRun {
 public:
  // Runs `program` (navmeld.exe beside the test program when empty) with
  // `arguments`.
  explicit NavmeldRun(std::string program = std::string(), std::string arguments = std::string())
      : program_(program.empty() ? besideTest("navmeld.exe") : std::move(program)),
        arguments_(std::move(arguments)) {}
  ~NavmeldRun() {
    if (process_.hProcess) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
      WaitForSingleObject(process_.hProcess, kPatienceMs);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    if (input_) CloseHandle(input_);
    if (outputPipe_) CloseHandle(outputPipe_);
  }
  NavmeldRun(const NavmeldRun&) = delete;
  NavmeldRun& operator=(const NavmeldRun&) = delete;

  // Puts a pair of good files, a.wpt and b.wpt of the map "m", in the folder.
  bool putSmallPair() {
    WptFile axis, allies;
    axis.mapname = "m";
    WptWaypoint self;
    self.paths = {0};
    axis.waypoints = {self};
    allies.waypoints = {self};
    return writeBytes(file("a.wpt"), encodeWpt(axis)) && writeBytes(file("b.wpt"), encodeWpt(allies));
  }

  // Starts navmeld.exe with `creationFlags` (which decide its console) and
  // standard input read from a pipe, which stays empty until input().
  // Standard output and error go to the file out.txt, or with outputPipe to
  // a pipe of a page that nobody reads: navmeld.exe then stops once it has
  // printed that much.
  bool start(DWORD creationFlags, bool outputPipe = false) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in = nullptr;
    if (!CreatePipe(&in, &input_, &inherit, 0)) return false;
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (outputPipe) {
      if (CreatePipe(&outputPipe_, &out, &inherit, 4096)) SetHandleInformation(outputPipe_, HANDLE_FLAG_INHERIT, 0);
    } else {
      out = CreateFileA(file("out.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                        CREATE_ALWAYS, 0, nullptr);
    }
    bool started = false;
    if (out != INVALID_HANDLE_VALUE) {
      STARTUPINFOA startup{};
      startup.cb = sizeof startup;
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = in;
      startup.hStdOutput = out;
      startup.hStdError = out;
      std::string commandLine = "\"" + program_ + "\"";
      if (!arguments_.empty()) commandLine += " " + arguments_;
      started = CreateProcessA(program_.c_str(), &commandLine[0], nullptr, nullptr, TRUE, creationFlags, nullptr,
                               folder_.path().c_str(), &startup, &process_) != 0;
      CloseHandle(out);
    }
    CloseHandle(in);
    return started;
  }

  // Writes `text` to the program's standard input and closes it.
  bool input(const std::string& text) {
    DWORD written = 0;
    bool ok = WriteFile(input_, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(input_);
    input_ = nullptr;
    return ok;
  }

  static std::string besideTest(const std::string& name) { return testProgramFolder() + "\\" + name; }
  std::string file(const std::string& name) const { return folder_.file(name); }
  std::string output() const { return readFileBytes(file("out.txt")); }

  bool outputHolds(const std::string& text) const {
    for (DWORD waited = 0; waited < kPatienceMs; waited += 20) {
      if (output().find(text) != std::string::npos) return true;
      Sleep(20);
    }
    return false;
  }

  bool running(DWORD forMs = 0) const { return WaitForSingleObject(process_.hProcess, forMs) == WAIT_TIMEOUT; }
  HANDLE process() const { return process_.hProcess; }
  const TempDir& folder() const { return folder_; }

  // The exit status once the process has ended within the patience; -1 if not.
  long exitStatus() const {
    DWORD status;
    if (running(kPatienceMs) || !GetExitCodeProcess(process_.hProcess, &status)) return -1;
    return long(status);
  }

  // Attaches this program to the console of the process, which then lives
  // on until detach() even when the process has ended. This program's own
  // standard handles are not console handles, so they stay as they are.
  bool attach() const {
    FreeConsole();
    for (DWORD waited = 0; waited < 2000 && running(); waited += 20) {
      if (AttachConsole(process_.dwProcessId)) return true;
      Sleep(20);
    }
    return false;
  }
  void detach() const { FreeConsole(); }

  // Types `keys` into the attached console's input, as a user at it would.
  static bool type(const std::string& keys) {
    HANDLE in = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (char key : keys) {
      INPUT_RECORD press[2] = {};
      for (int i = 0; i < 2; ++i) {
        KEY_EVENT_RECORD& k = press[i].Event.KeyEvent;
        press[i].EventType = KEY_EVENT;
        k.bKeyDown = i == 0;
        k.wRepeatCount = 1;
        k.wVirtualKeyCode = key == '\r' ? VK_RETURN : WORD(VkKeyScanA(key) & 0xff);
        k.uChar.AsciiChar = key;
      }
      DWORD written = 0;
      ok = ok && WriteConsoleInputA(in, press, 2, &written) && written == 2;
    }
    CloseHandle(in);
    return ok;
  }

  // The characters on the attached console's screen; empty when it cannot
  // be read.
  static std::string screen() {
    std::string text;
    HANDLE out = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return text;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info)) {
      text.resize(size_t(info.dwSize.X) * size_t(info.dwSize.Y));
      DWORD n = 0;
      if (!ReadConsoleOutputCharacterA(out, &text[0], DWORD(text.size()), COORD{0, 0}, &n)) n = 0;
      text.resize(n);
    }
    CloseHandle(out);
    return text;
  }

 private:
  std::string program_;
  std::string arguments_;
  TempDir folder_;
  HANDLE input_ = nullptr;
  HANDLE outputPipe_ = nullptr;
  PROCESS_INFORMATION process_{};
};

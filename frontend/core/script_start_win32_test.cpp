// Tests of the script's start on Windows, with navmeld.exe (expected beside
// this test program) as the script's program: its output read through the
// wait handle, its key wait answered through its console, the refusals that
// start nothing, and the end of a session that ends the program.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combine_files.h"
#include "script_start.h"
#include "test_support.h"
#include "wide_text_win32.h"
#include "wpt_builder.h"

namespace {

// A session ends when the test leaves, however it leaves.
using Session = std::unique_ptr<ConsoleSession>;

// What the hand-off writes for the pair of the tests' working folder.
const std::string kInput = inputFileText("k_axis.wpt", "k_allies.wpt");

Session start(const std::string& folder, std::string* error) {
  return startScript(kScriptFileName, folder, kInput, error);
}

// Reads output through the wait handle until `text` has appeared, the
// console has closed or time is up; appends what it read to *seen. False
// when `text` did not appear.
bool readUntil(ConsoleSession* session, const std::string& text, std::string* seen) {
  HANDLE readable = reinterpret_cast<HANDLE>(session->waitHandle());
  DWORD start = GetTickCount();
  while (text.empty() || seen->find(text) == std::string::npos) {
    if (GetTickCount() - start > kPatienceMs) return false;
    if (WaitForSingleObject(readable, 100) != WAIT_OBJECT_0) continue;
    char buffer[256];
    long n = session->readOutput(buffer, sizeof buffer);
    if (n < 0) return text.empty();
    seen->append(buffer, size_t(n));
  }
  return true;
}

std::string readToEnd(ConsoleSession* session) {
  std::string seen;
  readUntil(session, "", &seen);
  return seen;
}

int waitForEnd(ConsoleSession* session) {
  int status = -1;
  for (DWORD waited = 0; waited < kPatienceMs && !session->ended(&status); waited += 20) Sleep(20);
  return status;
}

// A working folder that is the current directory while the test runs,
// holding the hand-off files for a pair of good waypoint files.
class ScriptStart : public ::testing::Test {
 protected:
  void SetUp() override {
    GetCurrentDirectoryA(MAX_PATH, saved_);
    ASSERT_TRUE(SetCurrentDirectoryA(work_.path().c_str()));
    const WptFile axis = twoWaypointMap("dod_k");
    ASSERT_TRUE(writeBytes("k_axis.wpt", encodeWpt(axis)));
    ASSERT_TRUE(writeBytes("k_allies.wpt", encodeWpt(axis)));
    ASSERT_TRUE(writeBytes(kScriptFileName, scriptFileText()));
    ASSERT_TRUE(writeBytes(kInputFileName, kInput));
  }
  void TearDown() override { SetCurrentDirectoryA(saved_); }

  char saved_[MAX_PATH] = {};
  TempDir work_;
};

const char kOutput[] =
    "Please enter the name of the first .wpt file to combine:loading waypoint file: k_axis.wpt\r\n"
    "Please enter the name of the second .wpt file to combine:loading waypoint file: k_allies.wpt\r\n"
    "Saving dod_kcombined.wpt\r\n"
    "Done!\r\n"
    "Press any key to exit\r\n";

TEST_F(ScriptStart, KeyWaitOfNavmeldIsAnsweredThroughTheConsole) {
  std::string error;
  Session session = start(testProgramFolder(), &error);
  ASSERT_NE(session, nullptr) << error;
  std::string text;
  ASSERT_TRUE(readUntil(session.get(), "Press any key to exit\r\n", &text)) << text;
  EXPECT_EQ(text, kOutput);
  Sleep(200);
  int status;
  EXPECT_FALSE(session->ended(&status)) << "ended without a key";

  ASSERT_TRUE(session->typeKeys("\r", &error)) << error;
  EXPECT_EQ(readToEnd(session.get()), "");
  EXPECT_EQ(waitForEnd(session.get()), 0);
  EXPECT_TRUE(fileExists("dod_kcombined.wpt"));
  EXPECT_FALSE(session->typeKeys("\r", &error));
  EXPECT_EQ(error, "cannot type into the program's console: the program has ended");
}

TEST_F(ScriptStart, EnterKeysTypedRightAfterTheStartEndTheProgram) {
  // As meldpanel does it: no waiting between the start and the keys.
  std::string error;
  Session session = start(testProgramFolder(), &error);
  ASSERT_NE(session, nullptr) << error;
  ASSERT_TRUE(session->typeKeys("\r\r\r", &error)) << error;
  EXPECT_EQ(readToEnd(session.get()), kOutput);
  EXPECT_EQ(waitForEnd(session.get()), 0);
}

TEST_F(ScriptStart, RefusalsStartNothing) {
  const struct {
    const char* script;
    std::string error;  // how the message begins (the system's reason may follow)
  } cases[] = {
      {"navmeld.exe < missing.txt\r\n", "cannot open missing.txt for navmeld.exe: "},
      // Whatever else the program folder holds (this test itself, here).
      {"script_start_win32_tests.exe < input.txt\r\n", "runme.bat is refused: it does not run navmeld.exe"},
      {"navmeld.exe < NUL\r\n", "cannot open NUL for navmeld.exe: it is not a regular file"},
      {"navmeld.exe < input.txt & del k_axis.wpt\r\n", "runme.bat is refused: "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeBytes(kScriptFileName, c.script));
    std::string error;
    EXPECT_EQ(start(testProgramFolder(), &error), nullptr) << c.script;
    EXPECT_EQ(error.compare(0, c.error.size(), c.error), 0) << error;
  }
  EXPECT_TRUE(fileExists("k_axis.wpt"));
  EXPECT_FALSE(fileExists("dod_kcombined.wpt"));
}

TEST_F(ScriptStart, InputChangedBeforeTheStartIsRefused) {
  // A second meldpanel in the same folder puts its own input.txt in place
  // between this one's write and the start.
  for (const std::string& swapped : {inputFileText("b_axis.wpt", "k_allies.wpt"), kInput + "x", std::string()}) {
    ASSERT_TRUE(writeBytes("other.txt", swapped));
    ASSERT_TRUE(MoveFileExW(L"other.txt", L"input.txt", MOVEFILE_REPLACE_EXISTING));
    std::string error;
    EXPECT_EQ(start(testProgramFolder(), &error), nullptr) << swapped.size() << " bytes";
    EXPECT_EQ(error, "input.txt no longer holds what meldpanel wrote: it was changed before navmeld started");
  }
  EXPECT_FALSE(fileExists("dod_kcombined.wpt"));
}

TEST_F(ScriptStart, InputChangedBetweenTheCheckAndTheStartIsNotWhatNavmeldReads) {
  // Another program writes into input.txt itself, the same file, or puts
  // another file at its name, in the moment after the start checked it and
  // before it started navmeld.
  WptFile evil;
  evil.mapname = "evil";
  evil.waypoints.resize(1);
  ASSERT_TRUE(writeBytes("evil_axis.wpt", encodeWpt(evil)));
  ASSERT_TRUE(writeBytes("evil_allies.wpt", encodeWpt(evil)));
  const std::string other = inputFileText("evil_axis.wpt", "evil_allies.wpt");
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "rewritten in place" : "replaced");
    ASSERT_TRUE(writeBytes(kInputFileName, kInput));
    CheckedScript checked;
    std::string error;
    ASSERT_TRUE(checkScript(kScriptFileName, testProgramFolder(), kInput, &checked, &error)) << error;
    if (inPlace) {
      HANDLE file = CreateFileA(kInputFileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
      DWORD written = 0;
      EXPECT_TRUE(WriteFile(file, other.data(), DWORD(other.size()), &written, nullptr) && SetEndOfFile(file));
      CloseHandle(file);
    } else {
      ASSERT_TRUE(writeBytes("other.txt", other));
      ASSERT_TRUE(MoveFileExW(L"other.txt", L"input.txt", MOVEFILE_REPLACE_EXISTING));
    }
    Session session = startCheckedScript(checked, &error);
    ASSERT_NE(session, nullptr) << error;
    ASSERT_TRUE(session->typeKeys("\r\r\r", &error)) << error;
    EXPECT_EQ(readToEnd(session.get()), kOutput);
    EXPECT_EQ(waitForEnd(session.get()), 0);
    EXPECT_EQ(readFileBytes(kInputFileName), other);
    EXPECT_TRUE(fileExists("dod_kcombined.wpt"));
    EXPECT_FALSE(fileExists("evilcombined.wpt"));
  }
}

TEST_F(ScriptStart, LongNamesReachNavmeldWhole) {
  // More than a pipe holds by default: the start does not wait for navmeld
  // to read it.
  const std::string first(4000, 'a'), second(4000, 'b');
  const std::string input = inputFileText(first, second);
  ASSERT_TRUE(writeBytes(kInputFileName, input));
  std::string error;
  Session session = startScript(kScriptFileName, testProgramFolder(), input, &error);
  ASSERT_NE(session, nullptr) << error;
  ASSERT_TRUE(session->typeKeys("\r\r\r", &error)) << error;
  const std::string output = readToEnd(session.get());
  EXPECT_NE(output.find("could not load " + first + "!\r\n"), std::string::npos) << output.size();
  EXPECT_EQ(waitForEnd(session.get()), 1);
}

TEST_F(ScriptStart, ProgramFolderNamedInAnyLanguage) {
  // meldpanel.exe and navmeld.exe unpacked where the user's folder names
  // hold letters of any language, some outside the ANSI code page.
  const char* names[] = {"Jos\xC3\xA9", "\xC5\xA0\xC3\xA1rka", "Stra\xC3\x9F" "e",
                         "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0", "\xE6\x97\xA5\xE6\x9C\xAC"};
  TempDir programs;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string folder = programs.path() + "\\" + name;
    ASSERT_TRUE(CreateDirectoryW(toWide(folder).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(toWide(testProgramFolder() + "\\navmeld.exe").c_str(),
                          toWide(folder + "\\navmeld.exe").c_str(), TRUE));
    DeleteFileW(L"dod_kcombined.wpt");
    std::string error;
    Session session = start(folder, &error);
    ASSERT_NE(session, nullptr) << error;
    ASSERT_TRUE(session->typeKeys("\r\r\r", &error)) << error;
    EXPECT_EQ(readToEnd(session.get()), kOutput);
    EXPECT_EQ(waitForEnd(session.get()), 0);
    EXPECT_TRUE(fileExists("dod_kcombined.wpt"));
  }
}

// Whether a process runs the program file at `path`.
bool programRuns(const std::string& path) {
  bool found = false;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry)) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (!process) continue;
    char image[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameA(process, 0, image, &size)) found = lstrcmpiA(image, path.c_str()) == 0;
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

TEST_F(ScriptStart, EndingTheSessionEndsARunningProgram) {
  // A copy of its own, so that no other test's navmeld.exe counts.
  TempDir programs;
  std::string copy = programs.path() + "\\navmeld.exe";
  ASSERT_TRUE(CopyFileA((testProgramFolder() + "\\navmeld.exe").c_str(), copy.c_str(), TRUE));
  std::string error;
  Session session = start(programs.path(), &error);
  ASSERT_NE(session, nullptr) << error;
  std::string text;
  ASSERT_TRUE(readUntil(session.get(), "Press any key to exit\r\n", &text)) << text;
  ASSERT_TRUE(programRuns(copy));
  session.reset();
  bool gone = false;
  for (DWORD waited = 0; waited < kPatienceMs && !gone; waited += 20) {
    gone = !programRuns(copy);
    if (!gone) Sleep(20);
  }
  EXPECT_TRUE(gone);
}

}  // namespace

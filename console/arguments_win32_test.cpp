// Tests of the command lines of navmeld.exe and wptview.exe on Windows: the
// names are read from the wide command line; for navmeld, one that the ANSI
// code page cannot spell exactly is refused, never replaced by a look-alike
// that names another file; wptview takes every name as it is. Both programs
// are expected beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "wide_path.h"
#include "wpt_builder.h"

namespace {

struct ProgramResult {
  DWORD exitCode = DWORD(-1);
  std::string output;  // standard output and error
};

// Runs `program` (beside this test) in `folder` with the wide `arguments`.
ProgramResult run(const char* program, const std::wstring& arguments, const std::string& folder) {
  ProgramResult result;
  SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
  // A file of its own for each run: one just deleted may not be gone yet.
  static int runs = 0;
  const std::string outPath = folder + "\\out" + std::to_string(++runs) + ".txt";
  HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inheritable,
                           CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = out;
  const std::wstring path = toUtf16(testProgramFolder() + "\\" + program, kAnsiCodePage);
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     toUtf16(folder, kAnsiCodePage).c_str(), &startup, &process)) {
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(out);
  result.output = readFileBytes(outPath);
  return result;
}

class WideCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The look-alikes that a best fit would make of the names below.
    WptFile file;
    file.mapname = "dod_k";
    file.waypoints.resize(1);
    file.waypoints[0].paths = {0};
    for (const char* name : {"a_axis.wpt", "b_allies.wpt"}) ASSERT_TRUE(writeBytes(dir_.file(name), encodeWpt(file)));
    ASSERT_TRUE(CreateDirectoryA(dir_.file("sub").c_str(), nullptr));
  }
  TempDir dir_;
};

TEST_F(WideCommandLine, NavmeldRefusesANameTheCodePageCannotSpell) {
  ASSERT_EQ(GetACP(), 1252u);
  const struct {
    const wchar_t* arguments;
    const char* shown;  // the name as the message shows it
  } cases[] = {
      {L"\u0101_axis.wpt b_allies.wpt", "?_axis.wpt"},    // ā, whose best fit is a
      {L"a_axis.wpt \uFF42_allies.wpt", "?_allies.wpt"},  // ｂ, fullwidth b
      {L"a_axis.wpt sub\u2215b_allies.wpt", "sub?b_allies.wpt"},  // ∕, a division slash
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const ProgramResult r = run("navmeld.exe", c.arguments, dir_.path());
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_EQ(r.output, std::string("navmeld: ") + c.shown +
                            ": the name has letters that the system's code page lacks; navmeld cannot open it\r\n");
    EXPECT_FALSE(fileExists(dir_.file("dod_kcombined.wpt")));
  }
  // A name the code page spells, é among them, is opened by it.
  ASSERT_TRUE(MoveFileW(toUtf16(dir_.file("a_axis.wpt"), kAnsiCodePage).c_str(),
                        toUtf16(dir_.file("\xE9_axis.wpt"), kAnsiCodePage).c_str()));
  const ProgramResult r = run("navmeld.exe", L"\u00E9_axis.wpt b_allies.wpt", dir_.path());
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_NE(r.output.find("loading waypoint file: \xE9_axis.wpt\r\n"), std::string::npos) << r.output;
  EXPECT_TRUE(fileExists(dir_.file("dod_kcombined.wpt")));
}

// wptview is bound to no code page: it opens each name exactly as given,
// letters of any language included, never a look-alike that a best fit
// would make of it.
TEST_F(WideCommandLine, WptviewTakesEachNameExactly) {
  // A division slash stays a letter of the name, not a real one: sub\pic.svg.
  ProgramResult r = run("wptview.exe", L"a_axis.wpt -o sub\u2215pic.svg", dir_.path());
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_NE(GetFileAttributesW((toUtf16(dir_.path(), kAnsiCodePage) + L"\\sub\u2215pic.svg").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(fileExists(dir_.file("sub\\pic.svg")));
  // ā is not a: a_axis.wpt is not opened in its place.
  r = run("wptview.exe", L"\u0101_axis.wpt", dir_.path());
  EXPECT_EQ(r.exitCode, 1u);
  EXPECT_EQ(r.output, "wptview: could not load \xC4\x81_axis.wpt!\r\n");
  // Once there, it is opened, and the report names it as it is.
  ASSERT_TRUE(CopyFileW(toUtf16(dir_.file("a_axis.wpt"), kAnsiCodePage).c_str(),
                        (toUtf16(dir_.path(), kAnsiCodePage) + L"\\\u0101_axis.wpt").c_str(), TRUE));
  r = run("wptview.exe", L"\u0101_axis.wpt", dir_.path());
  EXPECT_EQ(r.exitCode, 0u) << r.output;
  EXPECT_EQ(r.output.rfind("file 1: \xC4\x81_axis.wpt\r\n", 0), 0u) << r.output;
}

}  // namespace

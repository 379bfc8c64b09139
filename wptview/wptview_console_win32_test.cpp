// Tests of wptview.exe started without a file: on a console of its own, as a
// double-click in Explorer starts it, it shows its usage until a key is
// pressed; from a command prompt, or without a console, it ends at once.
// wptview.exe is expected beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "navmeld_run_win32.h"

namespace {

const char kUsage[] = "Usage: wptview ";
const char kKeyWait[] = "Press any key to close this window.";

std::string wptview() { return NavmeldRun::besideTest("wptview.exe"); }

TEST(WptviewOnItsOwnConsole, ShowsItsUsageUntilAKeyIsPressed) {
  NavmeldRun run(wptview());
  ASSERT_TRUE(run.start(CREATE_NO_WINDOW));
  ASSERT_TRUE(run.outputHolds(kKeyWait)) << run.output();
  EXPECT_NE(run.output().find(kUsage), std::string::npos) << run.output();
  EXPECT_TRUE(run.running(300)) << "ended without a key press";

  ASSERT_TRUE(run.attach());
  const bool typed = run.type("k");
  run.detach();
  ASSERT_TRUE(typed);
  EXPECT_EQ(run.exitStatus(), 2);
}

// Each ends at once with its usage error, and asks for no key.
TEST(WptviewOnItsOwnConsole, EndsAtOnceFromACommandPromptWithAFileOrWithoutAConsole) {
  const struct {
    const char* what;
    std::string program, arguments;
    DWORD creationFlags;
    long status;
  } cases[] = {
      {"from a command prompt", "C:\\windows\\system32\\cmd.exe", "/d /c \"\"" + wptview() + "\"\"", CREATE_NO_WINDOW,
       2},
      {"given a file that is not there", wptview(), "nothing.wpt", CREATE_NO_WINDOW, 1},
      {"without a console", wptview(), "", DETACHED_PROCESS, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NavmeldRun run(c.program, c.arguments);
    ASSERT_TRUE(run.start(c.creationFlags));
    EXPECT_EQ(run.exitStatus(), c.status) << run.output();
    EXPECT_EQ(run.output().find(kKeyWait), std::string::npos) << run.output();
    if (c.status == 2) {
      EXPECT_NE(run.output().find(kUsage), std::string::npos) << run.output();
    }
  }
}

}  // namespace

// Tests of navmeld.exe's key wait on Windows consoles: the key comes from the
// console's own input, never from the redirected standard input; keys typed
// before the wait still answer it; without a console nothing waits.
// navmeld.exe is expected beside this test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "navmeld_run_win32.h"

namespace {

const char kEnd[] = "Done!\r\nPress any key to exit\r\n";

TEST(KeyWaitTest, WaitsForAKeyOnTheConsoleNotOnStandardInput) {
  NavmeldRun run;
  ASSERT_TRUE(run.putSmallPair());
  // More input than the two names: none of it may answer the key wait.
  ASSERT_TRUE(run.start(CREATE_NO_WINDOW));
  ASSERT_TRUE(run.input("a.wpt\r\nb.wpt\r\n \r\n\r\n\r\nmore\r\n"));
  ASSERT_TRUE(run.outputHolds(kEnd)) << run.output();
  EXPECT_TRUE(run.running(300)) << "ended without a key press";

  ASSERT_TRUE(run.attach());
  ASSERT_TRUE(run.type("k"));
  EXPECT_EQ(run.exitStatus(), 0) << "did not end on a key press";
  // The console outlives the program while this test is attached to it.
  std::string screen = run.screen();
  run.detach();
  EXPECT_FALSE(screen.empty()) << "the console's screen could not be read";
  EXPECT_EQ(screen.find('k'), std::string::npos) << "the key was echoed";
  EXPECT_TRUE(fileExists(run.file("mcombined.wpt")));
}

TEST(KeyWaitTest, KeysTypedBeforeTheWaitAnswerIt) {
  // The way meldpanel hands over: three Enter keys right after the start.
  // Here they are typed while the program still waits for its first name.
  NavmeldRun run;
  ASSERT_TRUE(run.putSmallPair());
  ASSERT_TRUE(run.start(CREATE_NO_WINDOW));
  ASSERT_TRUE(run.attach());
  bool typed = run.type("\r\r\r");
  run.detach();
  ASSERT_TRUE(typed);
  ASSERT_TRUE(run.input("a.wpt\r\nb.wpt\r\n \r\n"));
  EXPECT_EQ(run.exitStatus(), 0) << run.output();
  EXPECT_NE(run.output().find(kEnd), std::string::npos) << run.output();
}

TEST(KeyWaitTest, WithoutAConsoleThereIsNoWait) {
  NavmeldRun run;
  ASSERT_TRUE(run.putSmallPair());
  ASSERT_TRUE(run.start(DETACHED_PROCESS));
  ASSERT_TRUE(run.input("a.wpt\r\nb.wpt\r\n"));
  EXPECT_EQ(run.exitStatus(), 0);
  EXPECT_NE(run.output().find(kEnd), std::string::npos) << run.output();
}

}  // namespace

// The process set-up's signal handling, in a child of the test: a signal
// that ends the program in the middle of a write leaves no temporary file
// where the new file has a name of its own (the fallback where it cannot be
// made nameless; a nameless one leaves nothing in any case). Windows deletes
// such a file itself.
#ifndef _WIN32
#include "process_setup.h"

#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output_file.h"
#include "test_support.h"
#include "wpt_builder.h"

namespace {

// Starts a child that prepares itself as the programs do and then writes
// `target` under a temporary name of its own, stopping in the middle of the
// write; returns once it is there, or -1.
pid_t startWriting(const std::string& target) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const rlimit noCore{0, 0};  // a signal that dumps core leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    close(ready[0]);
    if (!prepareProcess()) _exit(2);
    std::string error;
    writeFileReplacing(
        NewFileWay::kNamed, target,
        [&](FILE* file) {
          std::fputs("the first half", file);
          std::fflush(file);
          if (write(ready[1], "w", 1) != 1) _exit(3);
          for (;;) pause();
          return true;
        },
        &error);
    _exit(4);
  }
  close(ready[1]);
  char byte = 0;
  const bool writing = pid > 0 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!writing && pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return writing ? pid : -1;
}

TEST(ProcessSetupTest, EveryEndingSignalRemovesTheNamedTemporaryFile) {
  TempDir dir;
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_TRUE(writeBytes(dir.file("out.wpt"), "earlier"));
    const pid_t pid = startWriting(dir.file("out.wpt"));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(dir.entries().size(), 2u) << "no temporary file of its own";
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wpt"});
    EXPECT_EQ(readFileBytes(dir.file("out.wpt")), "earlier");
  }
}

}  // namespace
#endif

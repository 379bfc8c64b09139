// runDetached: a program in a session of its own, its input and output in
// files (POSIX only: fork, setsid, rlimit).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "test_support.h"

namespace {

ProgramRun runProgram(const std::vector<std::string>& command, const std::string& folder, const std::string& input,
                      long fileSizeLimit, bool errorsApart) {
  ProgramRun run;
  // NAVMELD_TEST_WRAPPER puts a command in front of the program, such as a
  // memory checker; its words are split at spaces.
  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("NAVMELD_TEST_WRAPPER")) {
    std::istringstream in(wrapper);
    for (std::string word; in >> word;) words.push_back(word);
  }
  words.insert(words.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Input and output go through files outside the folder, so the child never
  // blocks on a pipe and the folder holds only what the program made.
  TempDir io;
  std::string inputPath = io.file("stdin");
  std::string outputPath = io.file("stdout");
  std::string errorPath = errorsApart ? io.file("stderr") : outputPath;
  FILE* f = std::fopen(inputPath.c_str(), "wb");
  std::fwrite(input.data(), 1, input.size(), f);
  std::fclose(f);

  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int in = open(inputPath.c_str(), O_RDONLY);
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = errorsApart ? open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : out;
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    if (fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  run.output = readFileBytes(outputPath);
  if (errorsApart) run.errors = readFileBytes(errorPath);
  return run;
}

}  // namespace

ProgramRun runDetached(const std::string& program, const std::string& folder, const std::string& input,
                       long fileSizeLimit) {
  return runDetached(std::vector<std::string>{program}, folder, input, fileSizeLimit);
}

ProgramRun runDetached(const std::vector<std::string>& command, const std::string& folder,
                       const std::string& input, long fileSizeLimit) {
  return runProgram(command, folder, input, fileSizeLimit, false);
}

ProgramRun runDetachedApart(const std::vector<std::string>& command, const std::string& folder,
                            const std::string& input) {
  return runProgram(command, folder, input, 0, true);
}

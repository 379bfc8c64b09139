#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

void removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        removeTree(path + "/" + entry->d_name);
      }
      closedir(dir);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/navmeld-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) std::abort();
  path_ = buffer.data();
}

TempDir::~TempDir() { removeTree(path_); }

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

ProgramRun runDetached(const std::string& program, const std::string& folder, const std::string& input,
                       long fileSizeLimit) {
  return runDetached(std::vector<std::string>{program}, folder, input, fileSizeLimit);
}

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

ProgramRun runDetached(const std::vector<std::string>& command, const std::string& folder,
                       const std::string& input, long fileSizeLimit) {
  return runProgram(command, folder, input, fileSizeLimit, false);
}

ProgramRun runDetachedApart(const std::vector<std::string>& command, const std::string& folder,
                            const std::string& input) {
  return runProgram(command, folder, input, 0, true);
}

StdoutCapture::StdoutCapture() {
  std::fflush(stdout);
  char pattern[] = "/tmp/navmeld-stdout-XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) std::abort();
  path_ = pattern;
  savedFd_ = dup(1);
  dup2(fd, 1);
  close(fd);
}

StdoutCapture::~StdoutCapture() { finish(); }

std::string StdoutCapture::finish() {
  if (done_) return std::string();
  done_ = true;
  std::fflush(stdout);
  dup2(savedFd_, 1);
  close(savedFd_);
  std::string text = readFileBytes(path_);
  unlink(path_.c_str());
  return text;
}

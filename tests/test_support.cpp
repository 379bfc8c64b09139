/*
 * Gives tests a scratch folder, reads files back and catches what the test process itself prints.
 * A TempDir creates its folder when made and removes it when it goes. StdoutCapture keeps its
 * output file in such a folder, points descriptor 1 at it, and finish() points the descriptor back
 * and returns the text. The process has one descriptor 1, so overlapping captures must finish in
 * reverse order. A failed set-up aborts, while an unreadable file gives an empty string.
 */
#include "test_support.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The descriptor calls behind StdoutCapture. Binary on Windows: the text
// arrives as the program wrote it, "\n" and all.
#ifdef _WIN32
int openForWriting(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
}
int duplicate(int fd) { return _dup(fd); }
void redirect(int from, int to) { _dup2(from, to); }
void closeFd(int fd) { _close(fd); }
#else
int openForWriting(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); }
int duplicate(int fd) { return dup(fd); }
void redirect(int from, int to) { dup2(from, to); }
void closeFd(int fd) { close(fd); }
#endif

}  // namespace

TempDir::TempDir() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) std::abort();
  std::mt19937_64 random(std::random_device{}() ^
                         std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int attempt = 0; path_.empty(); ++attempt) {
    fs::path name = base / ("navmeld-test-" + std::to_string(random() % 1000000000));
    // create_directory returns false without an error when the folder already exists, so a folder
    // of another run is not taken over; the loop draws a new number.
    if (fs::create_directory(name, error)) {
      path_ = name.string();
    } else if (error || attempt > 1000) {
      std::abort();
    }
  }
}

TempDir::~TempDir() {
  // Read-only files go too (on Windows, the attribute stops a delete).
  std::error_code error;
  for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
    // Links are skipped because permissions() follows them and would change a target outside the
    // folder.
    if (!it->is_symlink(error)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  // The form with an error code does not throw on a file it cannot remove; an exception leaving a
  // destructor would end the program.
  fs::remove_all(path_, error);
}

std::vector<std::string> TempDir::entries() const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  // Directory order is unspecified; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFileBytes(const std::string& path, bool* ok) {
  std::ifstream in(fs::path(path), std::ios::binary);
  // Tells a missing file from an empty one, as both return an empty string.
  if (ok) *ok = in.is_open();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return fs::exists(path, error);
}

std::string withLineEnds(const std::string& text, const char* lineEnd) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += lineEnd;
    else
      out += c;
  }
  return out;
}

std::string testProgramFolder() {
#ifdef _WIN32
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string program(path, n);
#else
  std::error_code error;
  const std::string program = fs::read_symlink("/proc/self/exe", error).string();
#endif
  // "/t/bin/tests" gives "/t/bin", without a final separator.
  return program.substr(0, program.find_last_of("\\/"));
}

StdoutCapture::StdoutCapture() {
  // Text printed earlier may still be buffered; flushed now, it goes to the old output and not
  // into the capture.
  std::fflush(stdout);
  path_ = folder_.file("stdout");
  int fd = openForWriting(path_);
  if (fd < 0) std::abort();
  savedFd_ = duplicate(1);
  redirect(fd, 1);
  // Descriptor 1 keeps the file open.
  closeFd(fd);
}

StdoutCapture::~StdoutCapture() { finish(); }

// The text is returned once. A later call, such as the destructor's, gets an empty string and does
// not close savedFd_ again.
std::string StdoutCapture::finish() {
  if (done_) return std::string();
  done_ = true;
  // Must come before the switch back, or buffered text would go to the real output and be missing
  // from the result.
  std::fflush(stdout);
  redirect(savedFd_, 1);
  closeFd(savedFd_);
  return readFileBytes(path_);
}

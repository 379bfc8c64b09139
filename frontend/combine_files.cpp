#include "combine_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

const char kInputFileName[] = "input.txt";
const char kScriptFileName[] = "runme.bat";

std::string inputFileText(const std::string& axisFile, const std::string& alliesFile) {
  return axisFile + "\r\n" + alliesFile + "\r\n \r\n";
}

std::string scriptFileText() { return std::string("navmeld.exe < ") + kInputFileName + "\r\n"; }

bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = std::strerror(errno);
    return false;
  }
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  int writeError = written == bytes.size() ? 0 : errno;
  if (std::fclose(f) != 0 && writeError == 0) writeError = errno;
  if (written != bytes.size() || writeError != 0) {
    *error = std::strerror(writeError ? writeError : EIO);
    return false;
  }
  return true;
}

#include "combine_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_file.h"

const char kInputFileName[] = "input.txt";
const char kScriptFileName[] = "runme.bat";

std::string inputFileText(const std::string& axisFile, const std::string& alliesFile) {
  return axisFile + "\r\n" + alliesFile + "\r\n \r\n";
}

std::string scriptFileText() { return std::string("navmeld.exe < ") + kInputFileName + "\r\n"; }

bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* error) {
  // A new file of our own beside the name, put in place when whole: whatever
  // stood at the name (a link to a file elsewhere, a FIFO) is replaced, never
  // written through or waited on.
  std::string tempName;
  errno = 0;
  FILE* f = createFileBeside(path, &tempName);
  if (!f) {
    *error = std::strerror(errno ? errno : EIO);
    return false;
  }
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  int writeError = written == bytes.size() ? 0 : errno;
  if (std::fclose(f) != 0 && writeError == 0) writeError = errno;
  if (written != bytes.size() || writeError != 0) {
    removeTempFile(tempName);
    *error = std::strerror(writeError ? writeError : EIO);
    return false;
  }
  errno = 0;
  if (!replaceFile(tempName, path)) {
    int replaceError = errno;
    removeTempFile(tempName);
    *error = replaceError ? std::strerror(replaceError) : "what stands at that name cannot be replaced";
    return false;
  }
  return true;
}

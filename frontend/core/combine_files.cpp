#include "combine_files.h"

#include <cstdio>

#include "output_file.h"

const char kInputFileName[] = "input.txt";
const char kScriptFileName[] = "runme.bat";

std::string inputFileText(const std::string& axisFile, const std::string& alliesFile) {
  return axisFile + "\r\n" + alliesFile + "\r\n \r\n";
}

std::string scriptFileText() { return std::string("navmeld.exe < ") + kInputFileName + "\r\n"; }

bool writeFileBytes(const std::string& path, const std::string& bytes, std::string* error) {
  // navmeld reads these files at once, from the cache: a folder that could
  // not be flushed does not matter to it.
  return writeFileReplacing(
             path, [&](FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); },
             error) != WriteOutcome::kNotWritten;
}

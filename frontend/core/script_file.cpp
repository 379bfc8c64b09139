#include "script_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "input_file.h"
#include "name_rules.h"
#include "program_folder.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimBlanks(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A bare name: something a command interpreter would take as one plain word
// naming a file of the working directory, with nothing for it to expand.
bool isBareName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || isBlank(c)) return false;
    if (std::strchr("/\\:\"'<>|&^%!();", c)) return false;
  }
  return true;
}

// The name of a program without its ".exe".
std::string programName(const std::string& program) {
  return endsWithIgnoringCase(program, ".exe") ? program.substr(0, program.size() - 4) : program;
}

// The one program a script may run.
const char kScriptProgram[] = "navmeld";

}  // namespace

bool parseScript(const std::string& text, ScriptCommand* command, std::string* error) {
  std::string line = text;
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
    line.resize(line.size() - 2);
  else if (!line.empty() && line.back() == '\n')
    line.pop_back();
  if (line.find_first_of("\r\n") != std::string::npos) {
    *error = "it holds more than the one line \"PROGRAM < FILE\"";
    return false;
  }
  size_t arrow = line.find('<');
  if (trimBlanks(line).empty()) {
    *error = "it is empty";
    return false;
  }
  if (arrow == std::string::npos || line.find('<', arrow + 1) != std::string::npos) {
    *error = "it is not of the form \"PROGRAM < FILE\"";
    return false;
  }
  std::string program = trimBlanks(line.substr(0, arrow));
  std::string input = trimBlanks(line.substr(arrow + 1));
  if (!isBareName(program)) {
    *error = "the program \"" + program + "\" is not a bare file name";
    return false;
  }
  if (!isBareName(input)) {
    *error = "the input file \"" + input + "\" is not a bare file name";
    return false;
  }
  command->program = program;
  command->inputFile = input;
  return true;
}

bool resolveProgram(const std::string& program, const std::string& programFolder, std::string* path,
                    std::string* error) {
  if (!isBareName(program)) {
    *error = "the program \"" + program + "\" is not a bare file name";
    return false;
  }
  if (programFolder.empty()) {
    *error = "the folder of meldpanel's own programs is not known";
    return false;
  }
  std::string name = programName(program) + kExecutableSuffix;
  if (name.empty() || name == "." || name == "..") {
    *error = "the program \"" + program + "\" has no name";
    return false;
  }
  const std::string candidate = programFolder + kFolderSeparator + name;
  if (!isProgramFile(candidate)) {
    *error = "there is no program " + name + " in " + programFolder;
    return false;
  }
  *path = candidate;
  return true;
}

bool readScript(const std::string& scriptPath, const std::string& programFolder, ScriptCommand* command,
                std::string* programPath, std::string* error) {
  // Only a regular file: a FIFO put at the name would never end the read.
  int64_t size = 0;
  std::string why;
  FILE* f = openRegularFile(scriptPath.c_str(), &size, &why);
  if (!f) {
    *error = "cannot read " + scriptPath + ": " + why;
    return false;
  }
  // A script of the one accepted line is short; more is refused unread.
  char buffer[4096];
  size_t n = std::fread(buffer, 1, sizeof buffer, f);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    *error = "cannot read " + scriptPath;
    return false;
  }
  if (n == sizeof buffer) {
    *error = scriptPath + " is refused: it is too long for one line";
    return false;
  }
  if (!parseScript(std::string(buffer, n), command, &why)) {
    *error = scriptPath + " is refused: " + why;
    return false;
  }
  // The script is read back from a folder that others can write to: it may
  // have been changed since meldpanel wrote it, so it runs navmeld or
  // nothing, whatever other program its folder holds.
  if (programName(command->program) != kScriptProgram) {
    *error = scriptPath + " is refused: it does not run " + kScriptProgram + ".exe";
    return false;
  }
  if (!resolveProgram(command->program, programFolder, programPath, &why)) {
    *error = "cannot start " + command->program + ": " + why;
    return false;
  }
  return true;
}

bool holdsExactly(FILE* file, const std::string& name, const std::string& expected, std::string* error) {
  // One byte more than expected tells a longer file from an exact one.
  std::string held(expected.size() + 1, '\0');
  const size_t n = std::fread(&held[0], 1, held.size(), file);
  if (std::ferror(file) || !seekFile(file, 0)) {
    *error = "cannot read " + name;
    return false;
  }
  held.resize(n);
  if (held != expected) {
    *error = name + " no longer holds what meldpanel wrote: it was changed before navmeld started";
    return false;
  }
  return true;
}

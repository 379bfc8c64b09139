// meldpanel's command line, the same on every platform:
//   meldpanel [FOLDER | FILE.wpt]
//   meldpanel --help | --version
// What a folder or a file does to the window is the core's (MeldpanelCore::
// start); this only tells the forms apart.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  enum class Action { Open, Help, Version, Usage };
  Action action = Action::Open;
  std::string target;  // Open: the folder or file named, empty for none
  std::string error;   // Usage: what is wrong, one line
};

// Reads the arguments that follow the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// What --help and --version print, and what follows a usage error's line.
std::string helpText();
std::string versionText();
extern const char kUsageHint[];  // "Try 'meldpanel --help' for more information.\n"

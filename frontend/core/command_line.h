// meldpanel's command line, the same on every platform, read by the
// programs' one scanner (argument_scanner.h):
//   meldpanel [FOLDER | FILE.wpt]
//   meldpanel -h | --help | --version
// What a folder or a file does to the window is the core's (MeldpanelCore::
// start); this only tells the forms apart.
#pragma once

#include <string>
#include <vector>

#include "program_text.h"

struct CommandLine {
  enum class Action { Open, Help, Version, Usage };
  Action action = Action::Open;
  std::string target;  // Open: the folder or file named, empty for none
  std::string error;   // Usage: what is wrong, one line
};

// Reads the arguments that follow the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The "Usage:" line, with which the help begins and a usage error ends
// (usageErrorText); what --help and --version print.
std::string usageText();
std::string helpText();
std::string versionText();
ProgramTexts meldpanelTexts();

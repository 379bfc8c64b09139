// navmeld's command line, read by the programs' one scanner
// (argument_scanner.h):
//   navmeld                      the console dialogue: the two names from
//                                standard input, then the key wait
//   navmeld FIRST.wpt SECOND.wpt the same merge as a command: no prompts and
//                                no key wait
//   navmeld -h | --help | --version
#pragma once

#include <string>
#include <vector>

#include "program_text.h"

struct NavmeldArguments {
  enum class Action { Dialogue, Merge, Help, Version, Usage };
  Action action = Action::Dialogue;
  std::string first, second;  // Merge: the two files
  std::string error;          // Usage: what is wrong, one line
};

// Reads the arguments that follow the program's name.
NavmeldArguments parseNavmeldArguments(const std::vector<std::string>& arguments);

// The "Usage:" lines, with which the help begins and a usage error ends
// (usageErrorText).
std::string navmeldUsageText();
std::string navmeldHelpText();
std::string navmeldVersionText();
ProgramTexts navmeldTexts();

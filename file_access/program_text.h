// What a program tells instead of running: its help (-h, --help), its
// version (--version) or a usage error, alike in every program. That text is
// the whole result of the run, so a write of it that fails (a full disk, a
// closed pipe) is an error, said on standard error.
#pragma once

#include <string>

// Prints `text` on standard output. Returns the exit status: 0, or 1 when
// the text could not be written, with "PROGRAM: cannot write to standard
// output" on standard error.
int printProgramText(const std::string& text, const char* program);

// The texts of one program's answers.
struct ProgramTexts {
  const char* program;  // "navmeld"
  std::string usage;    // its "Usage:" lines, which end a usage error
  std::string help;     // what --help prints
  std::string version;  // what --version prints
};

// Where a program without standard streams (meldpanel on Windows) tells a
// text: a usage error when `usageError` is set. True when it was told.
using TellText = bool (*)(const std::string& text, bool usageError);

// Tells the help or the version (exit status 0, or 1 when it could not be
// told), or the usage error `error` (usageErrorText; exit status 2):
// through `tell`, or on standard output and standard error when it is null.
enum class ProgramAnswer { kHelp, kVersion, kUsageError };
int tellProgramAnswer(ProgramAnswer answer, const std::string& error, const ProgramTexts& texts,
                      TellText tell = nullptr);

// What a program does with its reading of the command line, `line`, whose
// Action has Help, Version and Usage (and which has an `error`), in one
// place: tells those (tellProgramAnswer) and returns the exit status; -1
// for any other action, with which the program runs.
template <typename Line>
int answerSharedAction(const Line& line, const ProgramTexts& texts, TellText tell = nullptr) {
  using Action = typename Line::Action;
  if (line.action == Action::Help) return tellProgramAnswer(ProgramAnswer::kHelp, "", texts, tell);
  if (line.action == Action::Version) return tellProgramAnswer(ProgramAnswer::kVersion, "", texts, tell);
  if (line.action == Action::Usage) return tellProgramAnswer(ProgramAnswer::kUsageError, line.error, texts, tell);
  return -1;
}

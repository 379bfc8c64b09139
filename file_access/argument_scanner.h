// The one scanner of the programs' command lines, on the C library's
// getopt_long, which glibc and MinGW-w64 both have: options and operands in
// any order; "--" ends the options, so that what follows is an operand
// whatever it looks like; "-" alone is an operand; short options may be
// grouped ("-ho"); a value follows its option ("-o NAME", "--output NAME")
// or is joined to it ("-oNAME", "--output=NAME"); a long option may be
// shortened to any part of it that starts no other ("--he" for "--help").
// Every program has -h/--help and --version.
//
// A usage error is told in one wording by all the programs, on standard
// error, with exit status 2:
//   PROGRAM: WHAT IS WRONG
//   Usage: PROGRAM ...
//   Try 'PROGRAM --help' for more information.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One option of a program, besides --help and --version.
struct ProgramOption {
  const char* name;   // the long form, without "--"
  char letter;        // the short form, or 0 for none
  const char* value;  // what its value is, as --help names it ("PICTURE.svg"); null for an option without one
};

struct ScannedArguments {
  enum class Outcome {
    Run,      // options and operands below
    Help,     // -h or --help, before anything wrong
    Version,  // --version, the same
    Usage,    // something wrong: `error`
  };
  struct Given {
    size_t option;  // the index of the option in the program's list
    std::string value;
  };
  Outcome outcome = Outcome::Run;
  std::vector<Given> options;         // in the order given
  std::vector<std::string> operands;  // in the order given
  std::string error;                  // Usage: what is wrong, one line
};

// Scans the arguments that follow the program's name. The first of -h,
// --help, --version and a wrong option decides; what comes after it is not
// looked at.
ScannedArguments scanArguments(const std::vector<std::string>& arguments, const std::vector<ProgramOption>& options);

// The text of a usage error: "PROGRAM: ERROR", then `usage` (its "Usage:"
// lines), then "Try 'PROGRAM --help' for more information.".
std::string usageErrorText(const std::string& program, const std::string& usage, const std::string& error);

// Takes the outcomes that every program answers alike, Help, Version and
// Usage, into a program's own reading of its command line, `line`, whose
// Action names them so and which has an `error`. True for those, so that the
// program reads no operand; false for Run.
template <typename Line>
bool takeSharedOutcome(const ScannedArguments& scanned, Line* line) {
  using Action = typename Line::Action;
  switch (scanned.outcome) {
    case ScannedArguments::Outcome::Help:
      line->action = Action::Help;
      return true;
    case ScannedArguments::Outcome::Version:
      line->action = Action::Version;
      return true;
    case ScannedArguments::Outcome::Usage:
      line->action = Action::Usage;
      line->error = scanned.error;
      return true;
    case ScannedArguments::Outcome::Run:
      break;
  }
  return false;
}

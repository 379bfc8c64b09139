/*
 * Turns the words after the program's name into one action for main, and holds the texts that
 * answer help, version and usage errors. The parser only fills in a NavmeldArguments: it opens no
 * file and prints nothing. The texts are built anew on each call and share no state.
 */
#include "navmeld_arguments.h"

#include "argument_scanner.h"
#include "navmeld_version.h"

NavmeldArguments parseNavmeldArguments(const std::vector<std::string>& arguments) {
  NavmeldArguments parsed;
  // Keeps the default action, Dialogue; further down, zero operands would count as a usage error.
  if (arguments.empty()) return parsed;
  const ScannedArguments scanned = scanArguments(arguments, {});
  // Comes before the operand count, so that "--help" alone is not refused for lacking two files.
  if (takeSharedOutcome(scanned, &parsed)) return parsed;
  if (scanned.operands.size() != 2) {
    parsed.action = NavmeldArguments::Action::Usage;
    parsed.error = "two waypoint files are needed, not " + std::to_string(scanned.operands.size());
    return parsed;
  }
  // Order matters: the first file gives the map name, and the second's indexes are shifted.
  parsed.action = NavmeldArguments::Action::Merge;
  parsed.first = scanned.operands[0];
  parsed.second = scanned.operands[1];
  return parsed;
}

std::string navmeldUsageText() {
  return "Usage: navmeld\n"
         "   or: navmeld FIRST.wpt SECOND.wpt\n";
}

std::string navmeldHelpText() {
  // The exit statuses below are plain text, to be kept in step with MergeStatus by hand.
  return navmeldUsageText() +
         "Merges two waypoint files of one map into one: the first file's waypoints,\n"
         "then the second's with every index shifted, written into the working\n"
         "folder as MAPNAMEcombined.wpt, the map name taken from the first file.\n"
         "\n"
         "Without arguments it asks for the two names on standard input and waits\n"
         "for a key press on the terminal before it ends; given the two names it\n"
         "does neither. Put \"--\" before names that begin with '-'.\n"
         "\n"
         "  -h, --help     print this help and exit\n"
         "  --version      print the version and exit\n"
         "\n"
         "When the second file cannot be loaded, the result still holds the first\n"
         "file alone.\n"
         "\n"
         "Exit status:\n"
         "  0  both files were loaded and the result was written\n"
         "  1  nothing was written: a file was refused or could not be read before\n"
         "     the result, or the result could not be written\n"
         "  2  a wrong command line\n"
         "  3  the second file was refused: the result holds the first file alone\n";
}

// Joined at compile time, so both macros must be string literals.
std::string navmeldVersionText() { return "navmeld " NAVMELD_VERSION "\n" NAVMELD_LICENSE_LINE "\n"; }

ProgramTexts navmeldTexts() { return {"navmeld", navmeldUsageText(), navmeldHelpText(), navmeldVersionText()}; }

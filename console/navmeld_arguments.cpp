#include "navmeld_arguments.h"

#include "navmeld_version.h"

const char kNavmeldUsageHint[] = "Try 'navmeld --help' for more information.\n";

NavmeldArguments parseNavmeldArguments(const std::vector<std::string>& arguments) {
  NavmeldArguments parsed;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      parsed.action = NavmeldArguments::Action::Help;
      return parsed;
    } else if (!optionsEnded && argument == "--version") {
      parsed.action = NavmeldArguments::Action::Version;
      return parsed;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      parsed.action = NavmeldArguments::Action::Usage;
      parsed.error = "unknown option '" + argument + "'";
      return parsed;
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty() && !optionsEnded) return parsed;
  if (files.size() != 2) {
    parsed.action = NavmeldArguments::Action::Usage;
    parsed.error = "two waypoint files are needed, not " + std::to_string(files.size());
    return parsed;
  }
  parsed.action = NavmeldArguments::Action::Merge;
  parsed.first = files[0];
  parsed.second = files[1];
  return parsed;
}

std::string navmeldHelpText() {
  return "Usage: navmeld\n"
         "   or: navmeld FIRST.wpt SECOND.wpt\n"
         "Merges two waypoint files of one map into one: the first file's waypoints,\n"
         "then the second's with every index shifted, written into the working\n"
         "folder as MAPNAMEcombined.wpt, the map name taken from the first file.\n"
         "\n"
         "Without arguments it asks for the two names on standard input and waits\n"
         "for a key press on the terminal before it ends; given the two names it\n"
         "does neither.\n"
         "\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "When the second file cannot be loaded, the result still holds the first\n"
         "file alone. Exit status: 0 when both files were loaded and the result was\n"
         "written, 1 otherwise, 2 for a wrong command line.\n";
}

std::string navmeldVersionText() { return "navmeld " NAVMELD_VERSION "\n" NAVMELD_LICENSE_LINE "\n"; }

#include "command_line.h"

#include "navmeld_version.h"

const char kUsageHint[] = "Try 'meldpanel --help' for more information.\n";

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  std::vector<std::string> targets;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      line.action = CommandLine::Action::Help;
      return line;
    } else if (!optionsEnded && argument == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      line.action = CommandLine::Action::Usage;
      line.error = "unknown option '" + argument + "'";
      return line;
    } else {
      targets.push_back(argument);
    }
  }
  if (targets.size() > 1) {
    line.action = CommandLine::Action::Usage;
    line.error = "one folder or file at most, not " + std::to_string(targets.size());
    return line;
  }
  if (!targets.empty()) line.target = targets.front();
  return line;
}

std::string helpText() {
  return "Usage: meldpanel [FOLDER | FILE.wpt]\n"
         "Picks an Axis and an Allies waypoint file of a map and merges them\n"
         "with navmeld, in a window.\n"
         "\n"
         "  FOLDER     show the waypoint files of FOLDER\n"
         "  FILE.wpt   show the folder of FILE.wpt with that file chosen: as the\n"
         "             Axis file when its name matches *axis*.wpt, as the Allies\n"
         "             file when it matches *allies*.wpt\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "Without an argument the window shows the working folder; its Folder\n"
         "button (Ctrl+O) shows another.\n";
}

// GNU style: the name and the version, then the licence.
std::string versionText() { return "meldpanel " NAVMELD_VERSION "\n" NAVMELD_LICENSE_LINE "\n"; }

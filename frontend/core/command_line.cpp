/*
 * Turns the arguments into one CommandLine and supplies the texts for help, version and usage
 * errors. The scanner's shared outcomes are taken first, then the operands are counted. Whether
 * the target exists is not checked here.
 */
#include "command_line.h"

#include "argument_scanner.h"
#include "navmeld_version.h"

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  const ScannedArguments scanned = scanArguments(arguments, {});
  // An outcome settled here wins over the operand count, which is then not looked at.
  if (takeSharedOutcome(scanned, &line)) return line;
  if (scanned.operands.size() > 1) {
    line.action = CommandLine::Action::Usage;
    line.error = "one folder or file at most, not " + std::to_string(scanned.operands.size());
    return line;
  }
  // No operand leaves the defaults: action Open and an empty target.
  if (!scanned.operands.empty()) line.target = scanned.operands.front();
  return line;
}

std::string usageText() { return "Usage: meldpanel [FOLDER | FILE.wpt]\n"; }

std::string helpText() {
  return usageText() +
         "Picks an Axis and an Allies waypoint file of a map and merges them\n"
         "with navmeld, in a window.\n"
         "\n"
         "  FOLDER          show the waypoint files of FOLDER\n"
         "  FILE.wpt        show the folder of FILE.wpt with that file chosen: as\n"
         "                  the Axis file when its name matches *axis*.wpt, as the\n"
         "                  Allies file when it matches *allies*.wpt\n"
         "  -h, --help      print this help and exit\n"
         "  --version       print the version and exit\n"
         "\n"
         "Without an argument the window shows the working folder; its Folder\n"
         "button (Ctrl+O) shows another. Put \"--\" before a name that begins\n"
         "with '-'.\n";
}

// GNU style: the name and the version, then the licence.
std::string versionText() { return "meldpanel " NAVMELD_VERSION "\n" NAVMELD_LICENSE_LINE "\n"; }

// The braces fill ProgramTexts by position, so name, usage, help and version must keep this order.
ProgramTexts meldpanelTexts() { return {"meldpanel", usageText(), helpText(), versionText()}; }

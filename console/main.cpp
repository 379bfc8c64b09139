// navmeld: merges two waypoint files of one map into one.
#include <cstdio>
#include <string>
#include <vector>

#include "console_driver.h"
#include "key_wait.h"
#include "navmeld_arguments.h"
#include "process_setup.h"

namespace {

// Prints --help or --version; a failed write (a full disk, a closed pipe)
// is an error, as for any program whose output is its result.
int print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "navmeld: cannot write to standard output\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A signal at the key wait puts the terminal back before it ends navmeld.
  if (!prepareProcess(restoreTerminal)) return 1;
  const NavmeldArguments arguments =
      parseNavmeldArguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (arguments.action) {
    case NavmeldArguments::Action::Dialogue:
      return runConsoleMerge(stdin);
    case NavmeldArguments::Action::Merge:
      return runCommandMerge(arguments.first, arguments.second);
    case NavmeldArguments::Action::Help:
      return print(navmeldHelpText());
    case NavmeldArguments::Action::Version:
      return print(navmeldVersionText());
    case NavmeldArguments::Action::Usage:
      break;
  }
  std::fprintf(stderr, "navmeld: %s\n%s", arguments.error.c_str(), kNavmeldUsageHint);
  return 2;
}

// navmeld: merges two waypoint files of one map into one.
#include <cstdio>
#include <string>
#include <vector>

#include "console_driver.h"
#include "key_wait.h"
#include "merge_status.h"
#include "navmeld_arguments.h"
#include "process_setup.h"
#include "program_arguments.h"
#include "program_text.h"
#include "waypoint_store.h"

namespace {

// navmeld's one store, for the whole process: in the program's data, where
// it costs no page until a load touches it.
WaypointStore g_store;

}  // namespace

int main(int argc, char** argv) {
  // A signal at the key wait puts the terminal back before it ends navmeld.
  if (!prepareProcess(restoreTerminal)) return kNothingWritten;
  std::vector<std::string> words;
  if (!programArguments(argc, argv, "navmeld", &words)) return kNothingWritten;
  const NavmeldArguments arguments = parseNavmeldArguments(words);
  if (arguments.action == NavmeldArguments::Action::Merge)
    return runCommandMerge(g_store, arguments.first, arguments.second);
  if (arguments.action == NavmeldArguments::Action::Dialogue) return runConsoleMerge(g_store, stdin);
  return answerSharedAction(arguments, navmeldTexts());
}

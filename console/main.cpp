// navmeld: merges two waypoint files of one map into one.
#include <cstdio>

#include "console_driver.h"
#include "key_wait.h"
#include "process_setup.h"

int main() {
  // A signal at the key wait puts the terminal back before it ends navmeld.
  if (!prepareProcess(restoreTerminal)) return 1;
  return runConsoleMerge(stdin);
}

// navmeld: merges two waypoint files of one map into one.
#include <cstdio>

#include "console_driver.h"
#include "process_setup.h"

int main() {
  if (!prepareProcess()) return 1;
  return runConsoleMerge(stdin);
}

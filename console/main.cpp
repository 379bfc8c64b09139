// navmeld: merges two waypoint files of one map into one.
#include <cstdio>

#include "console_driver.h"

int main() { return runConsoleMerge(stdin); }

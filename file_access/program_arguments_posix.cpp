/*
 * Copies argv's bytes unchanged and refuses none; an argc of 0 gives an empty list.
 */
#include "program_arguments.h"

bool programArguments(int argc, char** argv, const char*, std::vector<std::string>* arguments, NameBytes,
                      std::string*) {
  arguments->assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  return true;
}

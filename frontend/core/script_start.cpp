/*
 * Chains the two steps: when checkScript refuses, nothing is started and its reason is left in
 * *error.
 */
#include "script_start.h"

std::unique_ptr<ConsoleSession> startScript(const std::string& scriptPath, const std::string& programFolder,
                                            const std::string& expectedInput, std::string* error) {
  CheckedScript checked;
  if (!checkScript(scriptPath, programFolder, expectedInput, &checked, error)) return nullptr;
  return startCheckedScript(checked, error);
}

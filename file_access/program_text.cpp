/*
 * Picks the text of an answer, sends it through the caller's function or a standard stream, and
 * returns the exit status.
 */
#include "program_text.h"

#include <cstdio>

#include "argument_scanner.h"

int printProgramText(const std::string& text, const char* program) {
  // The text may still sit in stdout's buffer after fputs, so a full disk can show only at the
  // flush.
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", program);
    return 1;
  }
  return 0;
}

int tellProgramAnswer(ProgramAnswer answer, const std::string& error, const ProgramTexts& texts, TellText tell) {
  if (answer == ProgramAnswer::kUsageError) {
    const std::string text = usageErrorText(texts.program, texts.usage, error);
    if (tell)
      tell(text, true);
    else
      std::fputs(text.c_str(), stderr);
    return 2;
  }
  const std::string& text = answer == ProgramAnswer::kHelp ? texts.help : texts.version;
  if (tell) return tell(text, false) ? 0 : 1;
  return printProgramText(text, texts.program);
}

#include "program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>

#include "wide_path.h"

bool programArguments(int, char**, const char* program, std::vector<std::string>* arguments) {
  // The C runtime's argv went through the ANSI code page with best fit;
  // the wide command line is what the user typed.
  arguments->clear();
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  bool spelled = true;
  for (int i = 1; words && i < count && spelled; ++i) {
    bool exact = false;
    const std::string argument = fromUtf16(words[i], std::wcslen(words[i]), kAnsiCodePage, &exact);
    spelled = exact;
    if (spelled)
      arguments->push_back(argument);
    else
      std::fprintf(stderr, "%s: %s: the name has letters that the system's code page lacks; %s cannot open it\n",
                   program, argument.c_str(), program);
  }
  if (words) LocalFree(words);
  return spelled;
}

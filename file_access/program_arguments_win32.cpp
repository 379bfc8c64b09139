/*
 * Splits the wide command line into words and converts each to the program's 8-bit form, stopping
 * at the first that has no exact one.
 */
#include "program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "wide_path.h"

std::vector<std::wstring> wideProgramArguments() {
  std::vector<std::wstring> words;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; list && i < count; ++i) words.emplace_back(list[i]);
  // The list and its strings are one block, so this frees both, once the words are copied.
  if (list) LocalFree(list);
  return words;
}

bool programArguments(int, char**, const char* program, std::vector<std::string>* arguments, NameBytes names,
                      std::string* refusal) {
  // Set before the loop, which converts with nameCodePage(); widePath and narrowPath read the same
  // setting later.
  setNameCodePage(names == NameBytes::kUtf8 ? kUtf8CodePage : kAnsiCodePage);
  // The C runtime's argv went through the ANSI code page with best fit;
  // the wide command line is what the user typed.
  arguments->clear();
  for (const std::wstring& word : wideProgramArguments()) {
    bool exact = false;
    const std::string argument = fromUtf16(word, nameCodePage(), &exact);
    if (!exact) {
      const char* why = names == NameBytes::kUtf8 ? "the name holds half of a UTF-16 surrogate pair"
                                                  : "the name has letters that the system's code page lacks";
      const std::string message = argument + ": " + why + "; " + program + " cannot open it";
      std::fprintf(stderr, "%s: %s\n", program, message.c_str());
      if (refusal) *refusal = message;
      // The words before the refused one stay in *arguments.
      return false;
    }
    arguments->push_back(argument);
  }
  return true;
}

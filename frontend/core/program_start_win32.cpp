/*
 * Builds one quoted command line from the program and its arguments, as CreateProcessW takes no
 * argument list, and starts it without waiting.
 */
#include "program_start.h"

#include <windows.h>

#include "wide_path.h"
#include "wide_text_win32.h"

namespace {

// One argument as the C runtime's command-line parser reads it back:
// quoted, with the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three: two for itself, one to escape the quote. Before
    // other characters backslashes stay as they are.
    text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    text.push_back(c);
  }
  // Doubled because the closing quote follows.
  text.append(backslashes * 2, L'\\');
  return text + L"\"";
}

}  // namespace

bool startProgram(const std::string& path, const std::vector<std::string>& arguments, std::string* error) {
  const std::wstring program = toWide(path);
  std::wstring commandLine = quoted(program);
  for (const std::string& argument : arguments) commandLine += L" " + quoted(toWide(argument));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets a modifiable buffer.
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &process)) {
    *error = systemErrorText(GetLastError(), kUtf8CodePage);
    return false;
  }
  // Closing the handles does not end the program.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

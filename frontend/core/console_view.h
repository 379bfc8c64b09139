// What a console window shows: implemented by each toolkit's console window
// (and by a fake in the tests), driven by its ConsoleCore.
#pragma once

#include <string>

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  // Appends text to the transcript; line ends are "\n".
  virtual void appendText(const std::string& text) = 0;
  // Brings the console back from minimized and to the front, its last
  // line in sight.
  virtual void restoreAndRaise() = 0;
  // Brings it back from minimized, its last line in sight, leaving the
  // keyboard where it is.
  virtual void restore() = 0;
  // Shows `message` in a message box above the console, without waiting.
  virtual void showMessage(const std::string& message) = 0;
};

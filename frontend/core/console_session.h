// One started script: its program and the console it runs on, as the
// launcher hands it to a console window (launcher.h, script_start.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Destroying it ends the session and a program still on it, without
// waiting for it: the program is hung up or terminated at once, and
// collected by a thread of its own.
class ConsoleSession {
 public:
  virtual ~ConsoleSession() = default;
  // Types `keys` into the console's input; Enter is "\r". False with the
  // reason in *error when the console no longer takes input.
  virtual bool typeKeys(const std::string& keys, std::string* error) = 0;
  // What an event loop waits on: a file descriptor that polls readable on
  // POSIX, an event HANDLE on Windows.
  virtual intptr_t waitHandle() const = 0;
  // Raw console bytes, without blocking: the count read, 0 when nothing is
  // there now, -1 once the console has closed and all was read.
  virtual long readOutput(char* buffer, size_t size) = 0;
  // True once the program has ended, with its exit status (-1 unknown).
  virtual bool ended(int* exitStatus) = 0;
};

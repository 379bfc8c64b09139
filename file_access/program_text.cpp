/*
 * Writes a text to standard output and turns a failed write into exit status 1.
 */
#include "program_text.h"

#include <cstdio>

int printProgramText(const std::string& text, const char* program) {
  // The flush brings out errors of bytes still held in the buffer.
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", program);
    return 1;
  }
  return 0;
}

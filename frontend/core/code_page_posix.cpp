// The code page on POSIX: names are bytes, the terminal speaks UTF-8.
#include "code_page.h"

namespace {

// How many bytes the UTF-8 sequence led by `lead` has; 0 for a byte that
// does not lead one.
size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool toCodePage(const std::string& text, std::string* bytes) {
  *bytes = text;
  return true;
}

std::string fromCodePage(const std::string& bytes) { return bytes; }

size_t incompleteCharacterTail(const std::string& bytes) {
  // A sequence begun in the last three bytes and not complete waits for
  // the rest; a broken one is passed on as it is.
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    return sequenceLength(c) > back ? back : 0;
  }
  return 0;
}

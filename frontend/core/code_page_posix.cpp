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

// The length of the whole UTF-8 character at `i`: 0 when none starts there
// (a stray byte, a sequence cut short, an overlong or surrogate form).
size_t wholeCharacterAt(const std::string& text, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  const size_t length = sequenceLength(lead);
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90))
    return 0;
  return length;
}

}  // namespace

std::string shownText(const std::string& text) {
  std::string shown;
  bool invalid = false;
  for (size_t i = 0; i < text.size();) {
    const size_t length = wholeCharacterAt(text, i);
    if (length == 0) {
      shown += "\xEF\xBF\xBD";  // U+FFFD
      invalid = true;
      ++i;
    } else {
      shown.append(text, i, length);
      i += length;
    }
  }
  return invalid ? shown + " (invalid encoding)" : text;
}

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

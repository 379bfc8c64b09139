/*
 * Escapes bytes in one pass: at each position the text either gives a whole valid UTF-8 sequence,
 * copied as it is, or a single byte to escape. The two public functions differ only in whether a
 * backslash is doubled.
 */
#include "printable_text.h"

#include <cstdint>

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0. Overlong forms,
// surrogates, code points above U+10FFFF and U+FFFE and U+FFFF (which XML
// does not allow) are not valid here.
size_t utf8Length(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t length;
  uint32_t code;
  if (c < 0x80) return 1;
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
    code = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    code = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a sequence cut short.
  if (i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xc0) != 0x80) return 0;
    code = code << 6 | (next & 0x3f);
  }
  // Smallest code point for each length, indexed by length. The bytes e0 80 af decode to 0x2f,
  // below 0x800, and are refused as overlong.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code == 0xfffe ||
      code == 0xffff)
    return 0;
  return length;
}

std::string printable(const std::string& bytes, bool escapeBackslash) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t length = utf8Length(bytes, i);
    if (c == '\\' && escapeBackslash) {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f || length == 0) {
      const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      // Steps over one byte only, so what follows a broken lead is examined afresh: e2 82 'x'
      // gives two escapes and a plain x.
      length = 1;
    } else {
      out.append(bytes, i, length);
    }
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace

std::string printableText(const std::string& bytes) { return printable(bytes, true); }

std::string printablePath(const std::string& bytes) { return printable(bytes, false); }

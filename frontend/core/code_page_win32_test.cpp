// Tests of the Windows code pages: a character's bytes cut across reads,
// and the names that the code page spells exactly.
#include <gtest/gtest.h>

#include <string>

#include "code_page.h"

namespace {

// In a double-byte code page a character's lead byte can come last in one
// read of the console, its second byte first in the next.
TEST(CodePageTest, LeadBytesOfDoubleByteCodePagesWaitForTheirSecond) {
  const struct {
    unsigned codePage;
    const char* bytes;
    size_t tail;
  } cases[] = {
      {932, "ab\x82", 1},          // the first half of Shift-JIS \x82\xA0 (a hiragana)
      {932, "ab\x82\xA0", 0},
      {932, "\x82", 1},
      {932, "\x82\xA0\x82", 1},
      {932, "\x95\x5C", 0},        // a kanji whose second byte is '\\'
      {932, "\x95\x5C\x95", 1},
      {932, "\x82\x82", 0},        // a second byte that could also lead
      {932, "\x82\x82\x82", 1},
      {932, "\xB1", 0},            // a half-width katakana: one byte
      {936, "x\xC4", 1},           // GBK
      {949, "x\xB0\xA1\xB0", 1},   // Korean
      {950, "\xA4\xA4", 0},        // Big5
      {1252, "ab\x82", 0},         // one byte, one character
      {1252, "\x95", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(incompleteCharacterTailIn(c.bytes, c.codePage), c.tail) << c.codePage << ": " << c.bytes;
}

TEST(CodePageTest, OnlyExactFormsPass) {
  const struct {
    const char* text;
    bool spelled;
    const char* bytes;
  } cases[] = {
      {"plain_axis.wpt", true, "plain_axis.wpt"},
      {"Jos\xC3\xA9", true, "Jos\xE9"},
      {"\xC5\xA0\xC3\xA1rka", true, "\x8A\xE1rka"},  // Šárka: Š is 0x8A in 1252
      {"\xD0\xBA", false, ""},                          // к
      {"\xC4\x81", false, ""},                          // ā, whose best fit would be a
      {"\xE2\x82\xAC", true, "\x80"},                   // €
      {"bad\xC3", false, ""},                            // no UTF-8
  };
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(toCodePage(c.text, &bytes), c.spelled) << c.text;
    if (c.spelled) {
      EXPECT_EQ(bytes, c.bytes);
      EXPECT_EQ(fromCodePage(bytes), c.text);
    }
  }
}

}  // namespace

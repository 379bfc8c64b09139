#include "wide_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each letter in the code page exactly, or *exact false: a letter that the
// ANSI code page (Windows-1252 here) lacks, or half of a surrogate pair in
// UTF-8, which then stands as U+FFFD for messages.
TEST(WidePathTest, TextInACodePageSaysWhetherEachLetterHadItsOwn) {
  struct Case {
    std::wstring text;
    unsigned codePage;
    std::string bytes;
    bool exact;
  };
  const Case cases[] = {
      {L"Jos\u00e9", kAnsiCodePage, "Jos\xE9", true},
      {L"\u041a\u0430\u0440\u0442\u044b Jos\u00e9", kAnsiCodePage, "????? Jos\xE9", false},
      {L"\u0101", kAnsiCodePage, "?", false},  // no best fit: not "a"
      {L"\u041a\u0430\u0440\u0442\u044b Jos\u00e9", kUtf8CodePage,
       "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B Jos\xC3\xA9", true},
      {L"\U0001F5FA", kUtf8CodePage, "\xF0\x9F\x97\xBA", true},
      {std::wstring(L"a") + wchar_t(0xD800) + L"b", kUtf8CodePage, "a\xEF\xBF\xBD" "b", false},
      {L"", kUtf8CodePage, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    bool exact = !c.exact;
    EXPECT_EQ(fromUtf16(c.text, c.codePage, &exact), c.bytes);
    EXPECT_EQ(exact, c.exact);
  }
}

// The names a program holds: in the ANSI code page unless it chose UTF-8,
// in which every name comes back whole.
TEST(WidePathTest, NamesInTheProgramsCodePage) {
  const std::wstring name = L"\u041a\u0430\u0440\u0442\u044b Jos\u00e9\\dod_harborcombined.wpt";
  EXPECT_EQ(nameCodePage(), kAnsiCodePage);
  EXPECT_EQ(narrowPath(L"Jos\u00e9"), "Jos\xE9");
  EXPECT_NE(widePath(narrowPath(name)), name);
  setNameCodePage(kUtf8CodePage);
  EXPECT_EQ(narrowPath(name), "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B Jos\xC3\xA9\\dod_harborcombined.wpt");
  EXPECT_EQ(widePath(narrowPath(name)), name);
  setNameCodePage(kAnsiCodePage);
}

}  // namespace

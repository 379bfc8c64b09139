#include "printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableTextTest, KeepsUtf8AndEscapesEverythingElse) {
  struct Case {
    std::string bytes, shown;
  };
  const Case cases[] = {
      {"dod_harbor", "dod_harbor"},
      {"<a & b>", "<a & b>"},  // XML is not this function's business
      {"back\\slash", "back\\\\slash"},
      {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
      {std::string("nul\0in", 6), "nul\\x00in"},
      {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},  // é € and an emoji
      {"\xe9t\xe9", "\\xe9t\\xe9"},              // Latin-1, not UTF-8
      {"\xc0\xaf", "\\xc0\\xaf"},                // overlong '/'
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},       // overlong, three bytes
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xef\xbf\xbe", "\\xef\\xbf\\xbe"},       // U+FFFE, not allowed in XML
      {"\xe2\x82", "\\xe2\\x82"},                // cut short at the end
      {"\xe2\x82x", "\\xe2\\x82x"},              // cut short before an ASCII byte
      {"\x80\xbf", "\\x80\\xbf"},                // continuation bytes alone
  };
  for (const Case& c : cases) EXPECT_EQ(printableText(c.bytes), c.shown) << c.shown;
}

TEST(PrintableTextTest, PathsKeepTheirBackslashes) {
  EXPECT_EQ(printablePath("C:\\maps\\dod_\xe9t\xe9.wpt"), "C:\\maps\\dod_\\xe9t\\xe9.wpt");
  EXPECT_EQ(printableText("C:\\maps"), "C:\\\\maps");
}

}  // namespace

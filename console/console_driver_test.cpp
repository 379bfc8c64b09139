#include "console_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(ReadWordTest, WordsAreReadWholeAndSeparatedByAnyWhitespace) {
  const std::string longWord(300, 'w');
  const std::string longest(kMaxNameLength - 1, 'w');
  struct Case {
    std::string input;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"a.wpt\nb.wpt\n", {"a.wpt", "b.wpt"}},
      {"  \t a.wpt \r\n\r\n b.wpt \r\n \r\n", {"a.wpt", "b.wpt"}},
      {"my map.wpt\r\nb.wpt\r\n", {"my", "map.wpt", "b.wpt"}},
      {longWord + " x", {longWord, "x"}},
      {longest + " x", {longest, "x"}},
      {"last-without-newline", {"last-without-newline"}},
      {"", {}},
      {" \n\t ", {}},
  };
  for (const Case& c : cases) {
    FILE* in = tmpfile();
    ASSERT_NE(in, nullptr);
    std::fwrite(c.input.data(), 1, c.input.size(), in);
    std::rewind(in);
    std::vector<std::string> words;
    std::string word;
    bool cut = false;
    while (readWord(in, &word, &cut)) {
      EXPECT_FALSE(cut) << c.input;
      words.push_back(word);
    }
    EXPECT_EQ(words, c.words) << c.input;
    std::fclose(in);
  }
}

TEST(ReadWordTest, AWordReachingTheBoundIsCutAndNothingAfterItIsRead) {
  FILE* in = tmpfile();
  ASSERT_NE(in, nullptr);
  const std::string endless(3 * kMaxNameLength, 'z');
  std::fputs(("  " + endless + " next").c_str(), in);
  std::rewind(in);
  std::string word;
  bool cut = false;
  ASSERT_TRUE(readWord(in, &word, &cut));
  EXPECT_TRUE(cut);
  EXPECT_EQ(word, std::string(kMaxNameLength, 'z'));
  EXPECT_EQ(std::ftell(in), long(2 + kMaxNameLength));  // not a byte more
  std::fclose(in);
}

TEST(ResultNameTest, MapNameBecomesABareFileName) {
  struct Case {
    const char* mapname;
    const char* name;
  };
  const Case cases[] = {
      {"dod_harbor", "dod_harborcombined"},
      {"", "combined"},
      {"../../etc/x", ".._.._etc_xcombined"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_icombined"},
      {"tab\there\x7f\x01", "tab_here__combined"},
      {"caf\xe9 .x", "caf\xe9 .xcombined"},  // code-page letters and blanks stay
  };
  for (const Case& c : cases) EXPECT_EQ(resultName(c.mapname), c.name) << c.mapname;
}

}  // namespace

/*
 * Feeds readWord from temporary files and checks the word, the cut flag and, through ftell, how
 * many bytes left the stream. Each input is written, rewound and read back through the same FILE.
 * The position matters as much as the word, because the dialogue reads the second name from where
 * the first one stopped.
 */
#include "console_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(ReadWordTest, WordsAreReadWholeAndSeparatedByAnyWhitespace) {
  const std::string longWord(300, 'w');
  // One byte below the bound is the longest word that comes back whole: readWord sets cut once the
  // size equals kMaxNameLength, even if a blank follows at once.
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
    // The loop runs to the first false, so trailing white space must not yield an extra, empty
    // word.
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
  // The 2 blanks and kMaxNameLength letters: readWord breaks out before its next getc.
  EXPECT_EQ(std::ftell(in), long(2 + kMaxNameLength));  // not a byte more
  std::fclose(in);
}

// A NUL byte cuts the word as the bound does: nothing after it is read, so
// the rest can become neither this name nor the next.
TEST(ReadWordTest, ANulByteCutsTheWordAndNothingAfterItIsRead) {
  const std::string nul(1, '\0');
  struct Case {
    std::string input;
    std::string word;
    // The NUL counts, though it is not kept: "a.wpt" and its NUL make 6, and two blanks before
    // them make 8.
    long consumed;  // bytes read from the input
  };
  const Case cases[] = {
      {"a.wpt" + nul + "b.wpt\n", "a.wpt", 6},
      {"  a.wpt" + nul + std::string(5000, 'x'), "a.wpt", 8},
      {nul + "a.wpt", "", 1},
      {std::string(kMaxNameLength - 1, 'w') + nul + "x", std::string(kMaxNameLength - 1, 'w'), long(kMaxNameLength)},
  };
  for (const Case& c : cases) {
    FILE* in = tmpfile();
    ASSERT_NE(in, nullptr);
    // Written by length, since fputs would stop at the NUL.
    std::fwrite(c.input.data(), 1, c.input.size(), in);
    std::rewind(in);
    // A leftover value shows that readWord clears the word: with the NUL first it must come back
    // empty, yet with true.
    std::string word = "earlier";
    bool cut = false;
    EXPECT_TRUE(readWord(in, &word, &cut)) << c.consumed;
    EXPECT_TRUE(cut) << c.consumed;
    EXPECT_EQ(word, c.word) << c.consumed;
    EXPECT_EQ(std::ftell(in), c.consumed);
    std::fclose(in);
  }
}

TEST(ReadWordTest, WhiteSpaceBeyondTheBoundEndsTheInput) {
  FILE* in = tmpfile();
  ASSERT_NE(in, nullptr);
  const std::string blanks(3 * kMaxNameLength, ' ');
  std::fputs((blanks + "late.wpt").c_str(), in);
  std::rewind(in);
  std::string word;
  bool cut = false;
  EXPECT_FALSE(readWord(in, &word, &cut));
  // The blank that breaks the bound is counted after it was read, hence the one byte more.
  EXPECT_EQ(std::ftell(in), long(kMaxNameLength + 1));
  std::fclose(in);
}

}  // namespace

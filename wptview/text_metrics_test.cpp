#include "text_metrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "name_rules.h"

namespace {

const TextStyle kText{13, false};

TEST(TextMetricsTest, WidthsFollowTheFont) {
  EXPECT_EQ(textWidth("", kText), 0);
  // DejaVu Sans: "i" is narrower than "m", bold wider than regular; a
  // letter beyond ASCII counts as wide as the font's size.
  EXPECT_LT(textWidth("iiii", kText), textWidth("mmmm", kText));
  EXPECT_LT(textWidth("map", kText), textWidth("map", TextStyle{13, true}));
  EXPECT_DOUBLE_EQ(textWidth("ab", TextStyle{26, false}), 2 * textWidth("ab", kText));
  EXPECT_NEAR(textWidth("\xC3\xA9", kText), 13 * 1.05, 1e-9);
  EXPECT_NEAR(textWidth("0123456789", TextStyle{10, false}), 10 * 1303.0 / 2048 * 10 * 1.05, 1e-9);
}

// Each line no wider than the room; the words in order; a text too long for
// the lines allowed keeps its start and its end around "…".
TEST(TextMetricsTest, TextIsFittedIntoLines) {
  const std::string sentence = "the files name different maps: dod_forest and dod_anzio; navmeld names the result "
                               "after the first";
  struct Case {
    std::string text;
    double width;
    size_t maxLines;
    std::vector<std::string> lines;  // empty: only the bounds are checked
  };
  const Case cases[] = {
      {"short", 300, 1, {"short"}},
      {"    four blanks kept when it fits", 1000, 1, {"    four blanks kept when it fits"}},
      {"one two three four", textWidth("one two three", kText) + 1, 3, {"one two three", "four"}},
      {"abcdefghij", textWidth("abcde", kText) + 0.5, 2, {"abcde", "fghij"}},
      {sentence, 250, 3, {}},
      {sentence, 250, 1, {}},
      {std::string(300, 'x') + "/map.wpt", 200, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = fitLines(c.text, kText, c.width, c.maxLines);
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines);
    }
    EXPECT_GE(lines.size(), 1u);
    EXPECT_LE(lines.size(), c.maxLines);
    for (const std::string& line : lines) EXPECT_LE(textWidth(line, kText), c.width) << line;
  }
  // Shortened in the middle: the start and the end stay.
  const std::vector<std::string> one = fitLines(sentence, kText, 250, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].rfind("the files", 0), 0u) << one[0];
  EXPECT_NE(one[0].find(kEllipsis), std::string::npos) << one[0];
  EXPECT_EQ(one[0].substr(one[0].size() - 5), "first") << one[0];
  const std::vector<std::string> path = fitLines(std::string(300, 'x') + "/map.wpt", kText, 200, 2);
  EXPECT_EQ(path.back().substr(path.back().size() - 8), "/map.wpt");
  // Letters beyond ASCII are never cut in two.
  std::string accents;
  for (int k = 0; k < 80; ++k) accents += "\xC3\xA9";
  for (size_t maxLines : {size_t(2), size_t(20)}) {
    for (std::string line : fitLines(accents, kText, 100, maxLines)) {
      const size_t ellipsis = line.find(kEllipsis);
      if (ellipsis != std::string::npos) line.erase(ellipsis, std::strlen(kEllipsis));
      EXPECT_EQ(line.size() % 2, 0u);
      for (size_t k = 0; k + 1 < line.size(); k += 2) EXPECT_EQ(line.substr(k, 2), "\xC3\xA9");
    }
  }
}

}  // namespace

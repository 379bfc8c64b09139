#include "console_driver.h"
#include "navmeld_arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(NavmeldArgumentsTest, FormsAreToldApart) {
  using Action = NavmeldArguments::Action;
  const struct {
    std::vector<std::string> arguments;
    Action action;
    const char* first;
    const char* second;
    const char* error;
  } cases[] = {
      {{}, Action::Dialogue, "", "", ""},
      {{"a.wpt", "b.wpt"}, Action::Merge, "a.wpt", "b.wpt", ""},
      {{"--", "-a.wpt", "b.wpt"}, Action::Merge, "-a.wpt", "b.wpt", ""},
      {{"-", "b.wpt"}, Action::Merge, "-", "b.wpt", ""},
      {{"--help"}, Action::Help, "", "", ""},
      {{"a.wpt", "-h"}, Action::Help, "", "", ""},
      {{"--version", "a.wpt"}, Action::Version, "", "", ""},
      {{"a.wpt"}, Action::Usage, "", "", "two waypoint files are needed, not 1"},
      {{"a", "b", "c"}, Action::Usage, "", "", "two waypoint files are needed, not 3"},
      {{"--"}, Action::Usage, "", "", "two waypoint files are needed, not 0"},
      {{"-x", "a", "b"}, Action::Usage, "", "", "unknown option '-x'"},
  };
  for (const auto& c : cases) {
    const NavmeldArguments parsed = parseNavmeldArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.first, c.first);
    EXPECT_EQ(parsed.second, c.second);
    EXPECT_EQ(parsed.error, c.error);
  }
  EXPECT_EQ(navmeldHelpText().rfind("Usage: navmeld\n   or: navmeld FIRST.wpt SECOND.wpt\n", 0), 0u);
}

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

// A NUL byte cuts the word as the bound does: nothing after it is read, so
// the rest can become neither this name nor the next.
TEST(ReadWordTest, ANulByteCutsTheWordAndNothingAfterItIsRead) {
  const std::string nul(1, '\0');
  struct Case {
    std::string input;
    std::string word;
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
    std::fwrite(c.input.data(), 1, c.input.size(), in);
    std::rewind(in);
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
  EXPECT_EQ(std::ftell(in), long(kMaxNameLength + 1));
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

TEST(ResultNameTest, NeverNamesAWindowsDevice) {
  struct Case {
    const char* mapname;
    const char* name;
  };
  const Case cases[] = {
      // The part before the first dot, in any case, also with blanks behind.
      {"CON.", "_CON.combined"},
      {"con.x", "_con.xcombined"},
      {"Prn.a.b", "_Prn.a.bcombined"},
      {"AUX.", "_AUX.combined"},
      {"nul.", "_nul.combined"},
      {"CON .x", "_CON .xcombined"},
      {"COM1.", "_COM1.combined"},
      {"com9.", "_com9.combined"},
      {"COM0.", "_COM0.combined"},
      {"LPT1.", "_LPT1.combined"},
      {"lpt9.", "_lpt9.combined"},
      {"COM\xb9.", "_COM\xb9.combined"},  // a superscript one, in Windows-1252
      {"LPT\xc2\xb3.", "_LPT\xc2\xb3.combined"},  // a superscript three, in UTF-8
      {"CONIN$.", "_CONIN$.combined"},
      {"conout$.", "_conout$.combined"},
      {"CON:.x", "CON_.xcombined"},  // no longer a device once ':' is replaced
      // Not devices: these keep their name byte for byte.
      {"CON", "CONcombined"},
      {"CONSOLE.x", "CONSOLE.xcombined"},
      {"COM10.x", "COM10.xcombined"},
      {"COM.x", "COM.xcombined"},
      {"LPTX.x", "LPTX.xcombined"},
      {"xCON.x", "xCON.xcombined"},
      {".CON", ".CONcombined"},
      {"dod_harbor", "dod_harborcombined"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultName(c.mapname), c.name) << c.mapname;
}

}  // namespace

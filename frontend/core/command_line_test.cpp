// Tests of meldpanel's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_line.h"

namespace {

TEST(CommandLineTest, FormsAreToldApart) {
  using Action = CommandLine::Action;
  // Each row gives the arguments after the program's name and the three fields expected. After
  // "--" even "--help" is an operand, a lone "-" is one too, and "--he" is accepted as short for
  // "--help". In the last row "--" itself is not counted, so the error says 2.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    const char* target;
    const char* error;
  } cases[] = {
      {{}, Action::Open, "", ""},
      {{"maps"}, Action::Open, "maps", ""},
      {{"maps/dod_axis.wpt"}, Action::Open, "maps/dod_axis.wpt", ""},
      {{"--help"}, Action::Help, "", ""},
      {{"-h"}, Action::Help, "", ""},
      {{"maps", "--version"}, Action::Version, "", ""},
      {{"--", "-odd.wpt"}, Action::Open, "-odd.wpt", ""},
      {{"-"}, Action::Open, "-", ""},
      {{"--", "--help"}, Action::Open, "--help", ""},
      {{"--he"}, Action::Help, "", ""},
      {{"--folder"}, Action::Usage, "", "unknown option '--folder'"},
      {{"-x", "maps"}, Action::Usage, "", "unknown option '-x'"},
      {{"a", "b"}, Action::Usage, "", "one folder or file at most, not 2"},
      {{"a", "--", "b"}, Action::Usage, "", "one folder or file at most, not 2"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    // The arguments are printed on failure because the rows have no names.
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.target, c.target);
    EXPECT_EQ(line.error, c.error);
  }
  // rfind from position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(helpText().rfind("Usage: meldpanel [FOLDER | FILE.wpt]\n", 0), 0u);
  // The project's version, then one line that names the licence.
  const std::string version = versionText();
  const std::string firstLine = "meldpanel " CMAKE_PROJECT_VERSION "\n";
  EXPECT_EQ(version.substr(0, firstLine.size()), firstLine) << version;
  // The search starts behind the first line, so the licence has to be named after it.
  EXPECT_NE(version.find("MIT License", firstLine.size()), std::string::npos) << version;
  // Two line ends, with the first line holding one, leave exactly one for the licence line.
  EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2) << version;
}

}  // namespace

// Tests of navmeld's command line.
#include "navmeld_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares all four fields in each case, so the names must stay empty unless the action is Merge,
// and the error unless it is Usage.
TEST(NavmeldArgumentsTest, FormsAreToldApart) {
  using Action = NavmeldArguments::Action;
  // Help and version win over a wrong number of names, as in "a.wpt -h". A shortened "--he" counts
  // as "--help", while after "--" even "--help" is a file name, and a lone "-" is one anywhere.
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
      {{"a.wpt", "b.wpt", "--bogus"}, Action::Usage, "", "", "unknown option '--bogus'"},
      {{"--he"}, Action::Help, "", "", ""},
      {{"a.wpt", "b.wpt", "--vers"}, Action::Version, "", "", ""},
      {{"--", "--help", "b.wpt"}, Action::Merge, "--help", "b.wpt", ""},
  };
  for (const auto& c : cases) {
    const NavmeldArguments parsed = parseNavmeldArguments(c.arguments);
    EXPECT_EQ(parsed.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.first, c.first);
    EXPECT_EQ(parsed.second, c.second);
    EXPECT_EQ(parsed.error, c.error);
  }
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the help begins with the usage lines.
  EXPECT_EQ(navmeldHelpText().rfind("Usage: navmeld\n   or: navmeld FIRST.wpt SECOND.wpt\n", 0), 0u);
}

}  // namespace

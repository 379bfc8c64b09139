#include "argument_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Options of each kind: with a value and a letter, with neither, with a
// value and a one-letter long form, and one whose name begins as
// "version" does.
const std::vector<ProgramOption> kOptions = {
    {"output", 'o', "PICTURE.svg"}, {"show", 0, nullptr}, {"z", 'z', "MIN:MAX"}, {"verbose", 'v', nullptr}};
enum { kOutput, kShow, kZ, kVerbose };

using Outcome = ScannedArguments::Outcome;
using Words = std::vector<std::string>;

// What a scan found, as one line: "output=p.svg show | a b" for the
// options and the operands.
std::string found(const ScannedArguments& scanned) {
  std::string line;
  for (const ScannedArguments::Given& given : scanned.options) {
    line += kOptions[given.option].name;
    if (kOptions[given.option].value) line += "=" + given.value;
    line += " ";
  }
  line += "|";
  for (const std::string& operand : scanned.operands) line += " " + operand;
  return line;
}

TEST(ArgumentScannerTest, EveryFormOfTheCommandLine) {
  const struct {
    Words arguments;
    Outcome outcome;
    std::string found;  // Run: the options and operands; Usage: the error
  } cases[] = {
      {{}, Outcome::Run, "|"},
      {{"a.wpt", "b.wpt"}, Outcome::Run, "| a.wpt b.wpt"},
      // Options and operands in any order, the operands' order kept.
      {{"b.wpt", "-o", "p.svg", "a.wpt"}, Outcome::Run, "output=p.svg | b.wpt a.wpt"},
      {{"-op.svg", "a.wpt"}, Outcome::Run, "output=p.svg | a.wpt"},
      {{"--output=p.svg"}, Outcome::Run, "output=p.svg |"},
      {{"--output", "p.svg"}, Outcome::Run, "output=p.svg |"},
      {{"--out", "p.svg", "--sh"}, Outcome::Run, "output=p.svg show |"},
      {{"-vo", "p.svg"}, Outcome::Run, "verbose output=p.svg |"},
      {{"-vop.svg"}, Outcome::Run, "verbose output=p.svg |"},
      {{"--z=200:", "-z", ":-50"}, Outcome::Run, "z=200: z=:-50 |"},
      {{"--z", "0:1"}, Outcome::Run, "z=0:1 |"},
      // A value is the next word, whatever it looks like.
      {{"-o", "-x.svg"}, Outcome::Run, "output=-x.svg |"},
      {{"-o", "--", "a.wpt"}, Outcome::Run, "output=-- | a.wpt"},
      // "--" ends the options; "-" and "" are operands.
      {{"--", "--help", "-o", "x"}, Outcome::Run, "| --help -o x"},
      {{"a.wpt", "--", "-v"}, Outcome::Run, "| a.wpt -v"},
      {{"--", "--"}, Outcome::Run, "| --"},
      {{"-v", "--"}, Outcome::Run, "verbose |"},
      {{"-", ""}, Outcome::Run, "| - "},
      // The first of help, version and a mistake decides.
      {{"-h"}, Outcome::Help, ""},
      {{"--help"}, Outcome::Help, ""},
      {{"--he"}, Outcome::Help, ""},
      {{"a.wpt", "-vh"}, Outcome::Help, ""},
      {{"a.wpt", "b.wpt", "c.wpt", "--version"}, Outcome::Version, ""},
      {{"--vers"}, Outcome::Version, ""},
      {{"--help", "--bogus"}, Outcome::Help, ""},
      {{"--version", "-h"}, Outcome::Version, ""},
      {{"--bogus", "--help"}, Outcome::Usage, "unknown option '--bogus'"},
      {{"--bogus=1"}, Outcome::Usage, "unknown option '--bogus=1'"},
      {{"a.wpt", "-x"}, Outcome::Usage, "unknown option '-x'"},
      {{"-vxo"}, Outcome::Usage, "unknown option '-x'"},
      {{"-v"}, Outcome::Run, "verbose |"},  // after a mistake in the middle of "-vxo", a scan anew
      {{"a.wpt", "-o"}, Outcome::Usage, "option '-o' needs a value (PICTURE.svg)"},
      {{"-vo"}, Outcome::Usage, "option '-o' needs a value (PICTURE.svg)"},
      {{"--output"}, Outcome::Usage, "option '--output' needs a value (PICTURE.svg)"},
      {{"--ou"}, Outcome::Usage, "option '--output' needs a value (PICTURE.svg)"},
      {{"--z"}, Outcome::Usage, "option '--z' needs a value (MIN:MAX)"},
      {{"--show=yes"}, Outcome::Usage, "option '--show' takes no value"},
      {{"--help=me"}, Outcome::Usage, "option '--help' takes no value"},
      {{"--ver"}, Outcome::Usage, "option '--ver' is ambiguous: --verbose, --version"},
      {{"--v=1"}, Outcome::Usage, "option '--v' is ambiguous: --verbose, --version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const ScannedArguments scanned = scanArguments(c.arguments, kOptions);
    EXPECT_EQ(scanned.outcome, c.outcome);
    if (c.outcome == Outcome::Usage) {
      EXPECT_EQ(scanned.error, c.found);
    } else if (c.outcome == Outcome::Run) {
      EXPECT_EQ(found(scanned), c.found);
    }
  }
}

TEST(ArgumentScannerTest, AProgramWithoutOptionsOfItsOwn) {
  EXPECT_EQ(scanArguments({"-o", "x"}, {}).error, "unknown option '-o'");
  EXPECT_EQ(scanArguments({"--v"}, {}).outcome, Outcome::Version);
  EXPECT_EQ(scanArguments({"--h"}, {}).outcome, Outcome::Help);
  EXPECT_EQ(scanArguments({"x", "--", "-h"}, {}).operands, (Words{"x", "-h"}));
}

TEST(ArgumentScannerTest, UsageErrorInOneWording) {
  EXPECT_EQ(usageErrorText("navmeld", "Usage: navmeld\n   or: navmeld FIRST.wpt SECOND.wpt\n", "unknown option '-x'"),
            "navmeld: unknown option '-x'\n"
            "Usage: navmeld\n"
            "   or: navmeld FIRST.wpt SECOND.wpt\n"
            "Try 'navmeld --help' for more information.\n");
}

}  // namespace

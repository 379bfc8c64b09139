// Tests of what meldpanel reads in navmeld's output: the warnings of every
// kind navmeld prints, their lines in the status panel, and the reason of a
// failure.
#include "navmeld_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the unshortened text, so the expected lines do not depend on the width of a label.
std::vector<std::string> wholeLines(const std::vector<StatusLine>& lines) {
  std::vector<std::string> texts;
  for (const StatusLine& line : lines) texts.push_back(line.whole());
  return texts;
}

// These helpers repeat navmeld's exact wording, including the line end. A changed word here would
// turn the warning into WarningKind::Other.
std::string noPaths(int waypoint) { return "WARNING: Waypoint " + std::to_string(waypoint) + " has got no paths!\n"; }
std::string notReached(int waypoint) {
  // The space before "!" belongs to navmeld's wording, and readWarning matches it.
  return "WARNING: No paths leading to waypoint " + std::to_string(waypoint) + " !\n";
}
// Holds a system reason in brackets, which must not turn up in the file name that is read from it.
const char kNotFlushed[] =
    "WARNING: dod_xcombined.wpt was written, but its folder could not be flushed to the disk (Input/output error); "
    "a power cut may still lose it!\n";

// One transcript holds all the kinds among ordinary output, so the test also shows that other
// lines are passed over and that the order is kept.
TEST(NavmeldOutputTest, EveryWarningNavmeldPrintsIsReadWithItsKind) {
  const std::string transcript =
      "loading waypoint file: a_axis.wpt\n"
      "WARNING: 17 pair entries of b_allies.wpt did not fit and were dropped!\n"
      "Saving dod_xcombined.wpt\n" +
      noPaths(32) + notReached(7) + kNotFlushed +
      "WARNING: Something new!\n"
      // Only a line that begins with it is a warning.
      "x WARNING: Waypoint 9 has got no paths!\n"
      "WARNING: Waypoint x has got no paths!\n"
      "Done!\n";
  const std::vector<NavmeldWarning> warnings = navmeldWarnings(transcript);
  // Seven lines contain "WARNING: ", but the one led by "x " does not count. An assertion, not an
  // expectation, because the lines below index up to warnings[5].
  ASSERT_EQ(warnings.size(), 6u);
  EXPECT_EQ(warnings[0].kind, WarningKind::PairsDropped);
  EXPECT_EQ(warnings[0].count, 17);
  // The name is cut out of the middle of the message, so a wrong offset on either side would show
  // here.
  EXPECT_EQ(warnings[0].text, "b_allies.wpt");
  EXPECT_EQ(warnings[1].kind, WarningKind::NoPaths);
  EXPECT_EQ(warnings[1].waypoint, 32);
  EXPECT_EQ(warnings[2].kind, WarningKind::NotReached);
  EXPECT_EQ(warnings[2].waypoint, 7);
  EXPECT_EQ(warnings[3].kind, WarningKind::NotFlushed);
  EXPECT_EQ(warnings[3].text, "dod_xcombined.wpt");
  EXPECT_EQ(warnings[4].kind, WarningKind::Other);
  // The closing "!" is gone, as messageWords strips it from warnings of unknown wording.
  EXPECT_EQ(warnings[4].text, "Something new");
  // A warning of a known start that does not read as one is shown as it is.
  EXPECT_EQ(warnings[5].kind, WarningKind::Other);
  EXPECT_EQ(warnings[5].text, "Waypoint x has got no paths");
}

// Runs transcripts through navmeldWarnings and warningLines together, checking which warnings get
// a line, in what order, and what the closing count says.
TEST(NavmeldOutputTest, WarningsAreNamedByKindAsTheRoomAllows) {
  // `count` is the text of warningCount for all warnings read, whether or not `lines` names them;
  // `what` labels the case when it fails.
  struct Case {
    const char* what;
    std::string output;
    size_t maxLines;
    std::string count;
    std::vector<std::string> lines;
  };
  std::string eight;
  // Eight waypoints against the three that a line names, so five must be counted as more.
  for (int w : {3, 5, 8, 13, 21, 34, 55, 89}) eight += noPaths(w);
  const Case cases[] = {
      {"none", "Saving x\nDone!\n", 2, "", {}},
      {"one", noPaths(32), 2, ", 1 warning", {"Waypoint 32 has no paths"}},
      {"two of a kind", noPaths(32) + noPaths(65), 2, ", 2 warnings", {"Waypoints 32 and 65 have no paths"}},
      {"many of a kind", eight, 2, ", 8 warnings",
       {"Waypoints 3, 5 and 8 have no paths, and 5 more: see the console"}},
      {"two kinds", noPaths(1) + notReached(2) + notReached(4), 2, ", 3 warnings",
       {"Waypoint 1 has no paths", "No paths lead to waypoints 2 and 4"}},
      {"one not reached", notReached(2), 2, ", 1 warning", {"No path leads to waypoint 2"}},
      // The kinds interleaved, as navmeld prints them waypoint by waypoint.
      {"interleaved", noPaths(1) + notReached(1) + noPaths(2) + notReached(2), 2, ", 4 warnings",
       {"Waypoints 1 and 2 have no paths", "No paths lead to waypoints 1 and 2"}},
      // The lost flush goes first, whatever came before it.
      {"flush and waypoints", noPaths(32) + noPaths(65) + kNotFlushed, 2, ", 3 warnings",
       {"A power cut may still lose dod_xcombined.wpt: its folder was not flushed",
        "Waypoints 32 and 65 have no paths"}},
      {"no room for all kinds", noPaths(1) + notReached(2) + kNotFlushed, 2, ", 3 warnings",
       {"A power cut may still lose dod_xcombined.wpt: its folder was not flushed",
        "Waypoint 1 has no paths, and 1 more: see the console"}},
      {"one line only", noPaths(1) + notReached(2), 1, ", 2 warnings",
       {"Waypoint 1 has no paths, and 1 more: see the console"}},
      {"pairs dropped", "WARNING: 17 pair entries of b_allies.wpt did not fit and were dropped!\n", 2, ", 1 warning",
       {"17 pair entries dropped from b_allies.wpt"}},
      {"unknown", "WARNING: Something new!\n", 2, ", 1 warning", {"Warning: Something new"}},
  };
  for (const Case& c : cases) {
    // Puts the case's label into each failure message, since all cases share the same
    // expectations.
    SCOPED_TRACE(c.what);
    const std::vector<NavmeldWarning> warnings = navmeldWarnings(c.output);
    // Takes the number of warnings, not of lines: the case "many of a kind" has 8 warnings in a
    // single line.
    EXPECT_EQ(warningCount(warnings.size()), c.count);
    EXPECT_EQ(wholeLines(warningLines(warnings, c.maxLines)), c.lines);
  }
}

// The whole line has 72 characters: 27 before the name, 17 in dod_xcombined.wpt and 28 after it.
// With room for 60, the name must give way while the words around it stay.
TEST(NavmeldOutputTest, NamesInWarningLinesAreShortenedInTheirMiddle) {
  const std::vector<StatusLine> lines = warningLines(navmeldWarnings(kNotFlushed), 2);
  ASSERT_EQ(lines.size(), 1u);
  // The function stands in for a label's measuring of text: it accepts up to 60 characters.
  const std::string shown = fitStatusLine(lines[0], [](const std::string& text) { return text.size() <= 60; });
  // rfind with position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(shown.rfind("A power cut may still lose ", 0), 0u) << shown;
  EXPECT_NE(shown.find(": its folder was not flushed"), std::string::npos) << shown;
}

// Each case is a transcript as navmeld leaves it when it stops at a different point, with the
// sentence the user should read. Successful runs are among them, because a reason found there
// would be a false alarm.
TEST(NavmeldOutputTest, FailureNamesNavmeldsReason) {
  struct Case {
    std::string output;
    std::string whole;  // empty: no reason printed
  };
  // Prompt and loading message share a line, as the prompt has no line end and the typed name is
  // not in the output. navmeldFailure must therefore find the loading text inside the line.
  const std::string first = "Please enter the name of the first .wpt file to combine:loading waypoint file: a_axis.wpt\n";
  const std::string second =
      "Please enter the name of the second .wpt file to combine:loading waypoint file: b_allies.wpt\n";
  // The cases cover both places of a reason: in brackets after a failed write or creation, and in
  // navmeld's own words after a loading line. The two without a loading line give the error
  // itself, with a small first letter.
  const Case cases[] = {
      {first + second + "Saving dod_xcombined.wpt\nERROR: Could not write dod_xcombined.wpt!\n(Is a directory)\n"
                        "Press any key to exit\n",
       "could not write dod_xcombined.wpt (Is a directory)"},
      {first + second + "ERROR: Could not create dod_xcombined.wpt!\n(Permission denied)\nPress any key to exit\n",
       "could not create dod_xcombined.wpt (Permission denied)"},
      {first + "a_axis.wpt is not a ZARVOK waypoint file!\nPress any key to exit\n",
       "could not load a_axis.wpt (a_axis.wpt is not a ZARVOK waypoint file)"},
      {first + "could not load a_axis.wpt!\nPress any key to exit\n", "could not load a_axis.wpt"},
      {first + "ERROR: Waypoint file corrupted!\nPress any key to exit\n",
       "could not load a_axis.wpt (Waypoint file corrupted)"},
      {first + "Incompatible ZARVOK waypoint file version!\nWaypoints not loaded!\nPress any key to exit\n",
       "could not load a_axis.wpt (Incompatible ZARVOK waypoint file version)"},
      {first + "Waypoint file use 600 waypoints! 512 per waypoint file is MAX!\n",
       "could not load a_axis.wpt (Waypoint file use 600 waypoints! 512 per waypoint file is MAX)"},
      // The allocation message has no line end.
      {first + "ZARVOK - Error allocating memory for path!Press any key to exit\n",
       "could not load a_axis.wpt (ZARVOK - Error allocating memory for path)"},
      {first + second + "ERROR: b_allies.wpt changed while it was read!\nSaving dod_xcombined.wpt\nDone!\n",
       "could not load b_allies.wpt (b_allies.wpt changed while it was read)"},
      {"Please enter the name of the first .wpt file to combine:ERROR: No file name given!\n", "no file name given"},
      {"ERROR: No file name given!\nPress any key to exit\n", "no file name given"},
      // Files that loaded: no reason.
      {first + second + "Saving dod_xcombined.wpt\nDone!\nPress any key to exit\n", ""},
      {first + "WARNING: 3 pair entries of a_axis.wpt did not fit and were dropped!\n" + second +
           "Saving dod_xcombined.wpt\nDone!\n",
       ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The cases have no label, so the transcript itself identifies the one that fails.
    SCOPED_TRACE(c.output);
    EXPECT_EQ(navmeldFailure(c.output).whole(), c.whole);
  }
  // whole() joins the three parts, so a split in the wrong place could go unnoticed above; here
  // they are checked one by one.
  const NavmeldFailure write = navmeldFailure(cases[0].output);
  EXPECT_EQ(write.what, "could not write ");
  EXPECT_EQ(write.name, "dod_xcombined.wpt");
  EXPECT_EQ(write.reason, "Is a directory");
}

// The transcript has seven lines, two of them blank and one a note in brackets, which leaves four
// to choose from.
TEST(NavmeldOutputTest, LastLinesLeaveOutBlankLinesAndNotes) {
  const std::string transcript = "a\nb\n\nc\nPress any key to exit\n\n[The program has ended, exit status 1.]\n";
  // The count applies after the filtering: three of the four remaining lines are returned, in
  // their original order, and "a" is dropped.
  EXPECT_EQ(lastOutputLines(transcript, 3), (std::vector<std::string>{"b", "c", "Press any key to exit"}));
  // Asking for more lines than there are returns them all.
  EXPECT_EQ(lastOutputLines(transcript, 10), (std::vector<std::string>{"a", "b", "c", "Press any key to exit"}));
  EXPECT_EQ(lastOutputLines("", 3), std::vector<std::string>{});
}

}  // namespace

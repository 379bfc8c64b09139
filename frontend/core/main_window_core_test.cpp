// Tests of the main window's core against the fake view and launcher, in
// process: every handler, the status panel, Combine's steps and failures,
// the consoles' outcome lines and what a screen reader is told.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code_page.h"
#include "main_window_core.h"
#include "meldpanel_fakes.h"

namespace {

// The folder each core starts in. Many expected banners and messages below spell /home/me/maps out
// as literal text, so a change here has to be made in them too; its last part also returns as "in
// maps" in a console's title.
const char kFolder[] = "/home/me/maps";
const char kBanner1[] = "meldpanel: the waypoint file combiner";
// Compared as one caption. The core hands the view two parts, the words and the folder, so that
// the folder alone can be shortened; the first test looks at the parts.
const char kBanner2[] = "navmeld merges the .wpt files of /home/me/maps";
const char kAxisPattern[] = "File name must be *axis*.wpt";
const char kAlliesPattern[] = "File name must be *allies*.wpt";
// The last line of a Combine that got its script started. A test that finds it as the newest line
// knows that no outcome has been added to the panel yet.
const char kAgainHint[] = "To combine again, double-click a file";

// What the loader says of a file it refuses.
WaypointCheck refused(LoadRefusal refusal, const std::string& reason = std::string(), int32_t version = 0,
                      int32_t count = 0) {
  // The defaulted arguments are filled in just where the expected message quotes them: the reason
  // for a file that cannot be opened, the version for one that is too new (9), the count for too
  // many waypoints (600) or a corrupted file (-4).
  WaypointCheck check;
  check.refusal = refusal;
  check.reason = reason;
  check.version = version;
  check.count = count;
  return check;
}

// One window for each test. Both fakes write into the same event list, so calls to the view and
// calls to the launcher can be compared as one sequence; that is how the tests prove an order such
// as "checked, then written, then started". A test acts by calling the core's handlers and looks
// at what the fakes recorded.
class CoreTest : public testing::Test {
 protected:
  CoreTest() : view(&events), launcher(&events), core(&view, &launcher, kFolder) {}

  // The handler takes no argument: the core asks the view for the current entry, so the entry has
  // to be set first. After a refusal the core itself moves the entry back to the side's chosen
  // file, so it is set anew for each call.
  void doubleClick(const std::string& entry) {
    view.entry = entry;
    core.filFilesDblClick();
  }
  // Both sides chosen, as a user does it, and both files there.
  void choose(const std::string& axis, const std::string& allies) {
    // Choosing does not need the files to be there, as the tests that double-click without this
    // show. Combine does: it refuses a file that is gone.
    launcher.files.insert(axis);
    launcher.files.insert(allies);
    // The option is marked before its handler runs, as in a window, where the click arrives once
    // the option is selected.
    view.selected = Side::Axis;
    core.optAxisClick();
    doubleClick(axis);
    // The helper ends on the Allies side. A double-click after it therefore replaces the Allies
    // file, and focus and selection are expected on that file, until a test switches back to Axis.
    view.selected = Side::Allies;
    core.optAlliesClick();
    doubleClick(allies);
    // A fatal assertion in a helper leaves the helper, not the test that called it; the test goes
    // on and fails at its own checks.
    ASSERT_TRUE(view.combineEnabled);
  }
  std::string lastStatus() const {
    // The panel fills from the top, so the newest line is the lowest caption that is not blank. An
    // empty line appended on purpose would be passed over. With a blank panel the result is an
    // empty string.
    for (int k = 6; k >= 0; --k)
      if (!view.captions[size_t(k)].empty()) return view.captions[size_t(k)];
    return "";
  }
  // Combine on a chosen pair, events of the choice left out.
  ConsoleCore* combine() {
    // The choice has logged events of its own; with them gone, the first event is the first thing
    // Combine does.
    events.clear();
    core.cmdCombineClick();
    // The console stays owned by the view; the pointer is good until the view drops it. It is the
    // newest console there is, so after a refused Combine it may be that of an earlier run, and
    // null proves a refusal only while none was opened before.
    return view.consoles.empty() ? nullptr : view.consoles.back().get();
  }
  std::vector<std::string> statusLines() const {
    std::vector<std::string> lines;
    // Searching backwards from position 0 can match at position 0 alone, which makes this a test
    // for the prefix. The prefix with its blank is 7 characters, and what follows them is the
    // line.
    for (const std::string& e : events)
      if (e.rfind("status ", 0) == 0) lines.push_back(e.substr(7));
    return lines;
  }

  // Declared first, since members are built in this order and destroyed in reverse: the list
  // outlives the fakes that write into it, and the fakes outlive the core that calls them.
  Events events;
  FakeView view;
  FakeLauncher launcher;
  MeldpanelCore core;
};

// --- Load, options, double-click -------------------------------------------

TEST_F(CoreTest, LoadShowsTheBannersAndTheAxisFiles) {
  core.formLoad();
  // The Load uses three of the seven labels. The seventh stays blank here and in the tests below,
  // since the panel moves up once six lines are shown.
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
  // Only the folder may be shortened, in its middle, so its own name shows.
  ASSERT_EQ(view.lines[1].parts.size(), 2u);
  // The folder is a part of its own, exactly the path, with the words before it in the part that
  // may not be cut.
  EXPECT_EQ(view.lines[1].parts[1].text, kFolder);
  EXPECT_EQ(view.lines[1].parts[1].shorten, Shorten::Middle);
  EXPECT_EQ(view.lines[1].parts[0].shorten, Shorten::Never);
  ASSERT_EQ(view.lines[0].parts.size(), 1u);
  EXPECT_EQ(view.lines[0].parts[0].shorten, Shorten::Never);
  EXPECT_EQ(view.selected, Side::Axis);
  // The Load has run the Axis option's handling too, so the list is filtered without a click.
  EXPECT_EQ(view.pattern, "*axis*.wpt");
  EXPECT_FALSE(view.combineEnabled);
  // A side without a file holds the word "none", not an empty string; each check for "nothing
  // chosen" below relies on that.
  EXPECT_EQ(core.chosenAxisFile(), "none");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
}

TEST_F(CoreTest, TypicalChoiceEnablesCombineAndSwitchingKeepsBothNames) {
  core.formLoad();
  doubleClick("dod_x_axis.wpt");
  // One side alone is not enough; the second choice below enables the button.
  EXPECT_FALSE(view.combineEnabled);
  core.optAlliesClick();
  EXPECT_EQ(view.pattern, "*allies*.wpt");
  // The name is kept and shown in the case it has on the disk, though the pattern is written in
  // small letters.
  doubleClick("DOD_Y_ALLIES.WPT");
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern,
                                                     "AXIS waypoint file = dod_x_axis.wpt", kAlliesPattern,
                                                     "ALLIES waypoint file = DOD_Y_ALLIES.WPT", ""}));
  EXPECT_TRUE(view.combineEnabled);

  core.optAxisClick();
  EXPECT_EQ(view.pattern, "*axis*.wpt");
  // Six lines were shown, the panel's full height. The switch writes a seventh, so the first
  // banner drops out, the other five move up one label and the new pattern line goes to label 5.
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner2, kAxisPattern, "AXIS waypoint file = dod_x_axis.wpt",
                                                     kAlliesPattern, "ALLIES waypoint file = DOD_Y_ALLIES.WPT",
                                                     kAxisPattern, ""}));
  // Each side holds its own file, and the switch changes which of them the list is about, not what
  // they hold.
  EXPECT_EQ(core.chosenAxisFile(), "dod_x_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "DOD_Y_ALLIES.WPT");
  // The option switch does not recompute Combine.
  EXPECT_TRUE(view.combineEnabled);
}

TEST_F(CoreTest, ChoosingAgainReplacesTheNameOfTheSelectedSideOnly) {
  core.formLoad();
  doubleClick("a_axis.wpt");
  doubleClick("b_axis.wpt");
  // The panel is a record of what was done, so the replaced choice stays on it; what counts is the
  // name the core holds, checked next.
  EXPECT_EQ(view.captions[3], "AXIS waypoint file = a_axis.wpt");
  EXPECT_EQ(view.captions[4], "AXIS waypoint file = b_axis.wpt");
  EXPECT_EQ(core.chosenAxisFile(), "b_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
}

TEST_F(CoreTest, DoubleClickBesideTheEntriesChoosesNothing) {
  core.formLoad();
  // An empty entry is what the view gives when no entry is selected. The handler then leaves
  // without a line, a check or a change of choice.
  doubleClick("");
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
  EXPECT_EQ(core.chosenAxisFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
}

TEST_F(CoreTest, NameWithWhiteSpaceIsRefusedAndTheSideKeepsItsChoice) {
  struct Case {
    // The white space stands inside, before or after the name, and is each of blank, tab, line
    // feed, carriage return, form feed and vertical tab. One of them anywhere would break the name
    // into words when navmeld reads it.
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {"my map allies.wpt", "Not chosen, the name has a blank: \"my map allies.wpt\""},
      {" lead_allies.wpt", "Not chosen, the name has a blank: \" lead_allies.wpt\""},
      {"trail_allies.wpt ", "Not chosen, the name has a blank: \"trail_allies.wpt \""},
      // Other white space is shown as '?', so the line stays one line.
      {"tab\tallies.wpt", "Not chosen, the name has a blank: \"tab?allies.wpt\""},
      {"line\nallies.wpt", "Not chosen, the name has a blank: \"line?allies.wpt\""},
      {"cr\rallies.wpt", "Not chosen, the name has a blank: \"cr?allies.wpt\""},
      {"ff\fallies.wpt", "Not chosen, the name has a blank: \"ff?allies.wpt\""},
      {"vt\vallies.wpt", "Not chosen, the name has a blank: \"vt?allies.wpt\""},
  };
  core.formLoad();
  // Both sides hold a good file first, so that each refusal can be shown to leave them and the
  // Combine button as they were. The side shown is now Allies.
  choose("good_axis.wpt", "good_allies.wpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doubleClick(c.name);
    // The newest line is looked up rather than a fixed label, since one window takes all the cases
    // and the panel keeps moving up.
    EXPECT_EQ(lastStatus(), c.line);
    EXPECT_EQ(core.chosenAlliesFile(), "good_allies.wpt");
    EXPECT_EQ(core.chosenAxisFile(), "good_axis.wpt");
    EXPECT_TRUE(view.combineEnabled);
    // The list shows the file the side keeps.
    EXPECT_EQ(view.entry, "good_allies.wpt");
  }
  // On the Axis side, with nothing chosen before: it stays "none".
  MeldpanelCore fresh(&view, &launcher, kFolder);
  // This second core drives the view that the first one used. Its Load disables Combine, which the
  // choices above had enabled, so the check for a disabled button further down speaks of this
  // core.
  fresh.formLoad();
  view.entry = "my axis.wpt";
  fresh.filFilesDblClick();
  EXPECT_EQ(fresh.chosenAxisFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
  // With no file to go back to, the selection is cleared rather than left on the refused name.
  EXPECT_EQ(view.entry, "");
}

TEST_F(CoreTest, NameWithOtherControlCharactersIsChosenAndShownInOneLine) {
  core.formLoad();
  // The escape ends at the underscore, which is no hexadecimal digit. The byte is a control
  // character but not white space, so navmeld still reads the name as one word.
  doubleClick("odd\x01_axis.wpt");
  // The name is held with its real byte, since that is what has to be handed on; the question mark
  // is put in for the panel alone.
  EXPECT_EQ(core.chosenAxisFile(), "odd\x01_axis.wpt");
  EXPECT_EQ(lastStatus(), "AXIS waypoint file = odd?_axis.wpt");
}

TEST_F(CoreTest, StatusPanelFillsThenMovesUp) {
  struct Case {
    // Lines added after the Load, which has already used labels 0 to 2. Three more fill labels 3
    // to 5; a fourth is the first to move the panel up.
    std::vector<std::string> appended;
    // In the last case 3 lines of the Load and 7 added make 10. Six fit, so the first four (both
    // banners, the pattern line and "a") are gone, and "b" stands at label 0. In the case with an
    // empty line, that line takes up a label like any other.
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {{}, {kBanner1, kBanner2, kAxisPattern, "", "", "", ""}},
      {{"a", "b", "c"}, {kBanner1, kBanner2, kAxisPattern, "a", "b", "c", ""}},
      {{"a", "b", "c", "d"}, {kBanner2, kAxisPattern, "a", "b", "c", "d", ""}},
      {{"a", "", "c", "d"}, {kBanner2, kAxisPattern, "a", "", "c", "d", ""}},
      {{"a", "b", "c", "d", "e", "f", "g"}, {"b", "c", "d", "e", "f", "g", ""}},
  };
  for (const Case& c : cases) {
    // A new view and core for each case, since lines left from the case before would shift every
    // label. The launcher can be shared: nothing here asks it for anything that changes.
    Events events2;
    FakeView view2(&events2);
    MeldpanelCore core2(&view2, &launcher, kFolder);
    core2.formLoad();
    for (const std::string& line : c.appended) core2.appendStatus(line);
    EXPECT_EQ(view2.captions, c.labels);
  }
}

// Before the Load no side is selected and the panel does not exist, so both calls have to be
// harmless: no caption, no event, no choice.
TEST_F(CoreTest, NothingIsWrittenOrChosenBeforeTheLoad) {
  core.appendStatus("early");
  view.entry = "a_axis.wpt";
  core.filFilesDblClick();
  EXPECT_EQ(view.captions, std::vector<std::string>(7));
  EXPECT_TRUE(events.empty());
  // The early line was dropped, not kept for later: after the Load the panel holds the Load's
  // three lines and nothing else.
  core.formLoad();
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
}

// Shortening belongs to the line, not to the label it happens to be on, so it has to move up with
// the text.
TEST_F(CoreTest, ShorteningMovesWithItsLine) {
  core.formLoad();
  core.appendStatus("a");
  // With this line and the next the six labels are full: two banners, the pattern line, "a", "b"
  // and "c".
  core.appendStatus("b");
  core.appendStatus("c");
  core.appendStatus("d");  // the first banner goes; the folder banner is now label 0
  EXPECT_EQ(view.captions[0], kBanner2);
  EXPECT_EQ(view.lines[0].parts.back().shorten, Shorten::Middle);
  EXPECT_EQ(view.lines[1].parts.back().shorten, Shorten::Never);
  // The fifth added line pushes the folder banner out. Label 0 now shows the pattern line, and
  // must not keep the banner's shortening.
  core.appendStatus("e");
  EXPECT_EQ(view.lines[0].parts.back().shorten, Shorten::Never);
}

TEST_F(CoreTest, FolderChangeListsTheFolderAnew) {
  core.formLoad();
  // Counted from here, as the Load has already listed the folder.
  const int before = view.listings;
  core.folderChanged();
  EXPECT_EQ(view.listings, before + 1);
  // The list is made anew for the side that is shown; a change in the folder does not switch sides
  // or filters.
  EXPECT_EQ(view.pattern, "*axis*.wpt");
}

// --- Combine ----------------------------------------------------------------

TEST_F(CoreTest, CombineWritesBothFilesStartsTheScriptAndTypesThreeEnterKeys) {
  core.formLoad();
  // The two names give the console its title, so the expected title below has to follow them.
  choose("dod_harbor_axis.wpt", "dod_harbor_allies.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  // The order matters. Both files are loaded before anything is written, and both hand-off files
  // exist before the script that uses them starts. The keys go to a console that is already open,
  // and the hint closes the sequence.
  EXPECT_EQ(events, (Events{"check dod_harbor_axis.wpt + dod_harbor_allies.wpt", "write input.txt",
                            "write runme.bat", "status Running...", "start runme.bat",
                            "open navmeld: dod_harbor_axis.wpt + dod_harbor_allies.wpt",
                            "status I hope this worked!", "type \r\r\r", "status " + std::string(kAgainHint)}));
  // One name to a line, the Axis file first, then a line with a single blank; the lines end in
  // carriage return and line feed.
  EXPECT_EQ(launcher.written["input.txt"], "dod_harbor_axis.wpt\r\ndod_harbor_allies.wpt\r\n \r\n");
  // The script feeds input.txt to navmeld as its standard input, which is why the names are
  // written to a file and not typed, and why a name may not hold white space.
  EXPECT_EQ(launcher.written["runme.bat"], "navmeld.exe < input.txt\r\n");
  // The launcher is told what input.txt must hold when navmeld reads it.
  EXPECT_EQ(launcher.startedWithInput, launcher.written["input.txt"]);
  // Enter is sent to a console as a carriage return, with no line feed after it.
  EXPECT_EQ(launcher.lastSession->typed, "\r\r\r");
  EXPECT_FALSE(view.combineEnabled);
  // The list has the keyboard before Combine is disabled, so that the focus
  // never moves on from Combine to the next control.
  EXPECT_EQ(view.focusedWithCombine, std::vector<bool>{true});
  // The choice ended on the Allies side, so the keyboard goes to that side's file.
  EXPECT_EQ(view.focusedOn, std::vector<std::string>{"dod_harbor_allies.wpt"});
  EXPECT_TRUE(view.errors.empty());
  // By now more lines were written than fit. The latest six remain: three from the choice and
  // three from Combine, so the banners are no longer on the panel.
  EXPECT_EQ(view.captions, (std::vector<std::string>{"AXIS waypoint file = dod_harbor_axis.wpt", kAlliesPattern,
                                                     "ALLIES waypoint file = dod_harbor_allies.wpt", "Running...",
                                                     "I hope this worked!", kAgainHint, ""}));
  // Starting does not use up the choice; both names stay, so that one double-click is enough for
  // the next run.
  EXPECT_EQ(core.chosenAxisFile(), "dod_harbor_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "dod_harbor_allies.wpt");
  // Only a double-click enables Combine again.
  doubleClick("dod_harbor_allies.wpt");
  EXPECT_TRUE(view.combineEnabled);
  // The console reads the session that was started.
  launcher.lastSession->chunks = {"from navmeld\r\n"};
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // Carriage returns are taken out of the transcript. The closing note begins with a line feed of
  // its own, which after a finished line of output leaves an empty line between them.
  EXPECT_EQ(console->transcript(), "from navmeld\n\n[The program has ended, exit status 0.]\n");
}

TEST_F(CoreTest, CombineFailuresSayWhyAndLeaveCombineEnabled) {
  struct Case {
    const char* what;
    const char* gone;        // a chosen file removed before Combine
    const char* unwritable;  // a hand-off file that cannot be written
    const char* startError;
    // Where the list stops shows how far Combine got. For a file that is gone there is not even a
    // "check": presence is tested before either file is loaded.
    Events events;
    // The short form for the panel; the box in the next field says where it happened and what the
    // user can do.
    const char* status;
    const char* message;
  };
  const Case cases[] = {
      {"axis file gone", "a_axis.wpt", "", "", {"status Combine failed: a_axis.wpt is gone", "error"},
       "Combine failed: a_axis.wpt is gone",
       "The Axis file a_axis.wpt is gone from /home/me/maps. Nothing was written or started; choose another Axis "
       "file."},
      {"allies file gone", "b_allies.wpt", "", "", {"status Combine failed: b_allies.wpt is gone", "error"},
       "Combine failed: b_allies.wpt is gone",
       "The Allies file b_allies.wpt is gone from /home/me/maps. Nothing was written or started; choose another "
       "Allies file."},
      {"input.txt unwritable", "", "input.txt", "",
       {"check a_axis.wpt + b_allies.wpt", "write input.txt", "status Combine failed: cannot write input.txt",
        "error"},
       "Combine failed: cannot write input.txt", "Cannot write input.txt in /home/me/maps: Is a directory. meldpanel and navmeld write into the folder "
       "shown; where it cannot be written, copy the two waypoint files into a folder of your own and choose it with "
       "Folder..."},
      {"runme.bat unwritable", "", "runme.bat", "",
       {"check a_axis.wpt + b_allies.wpt", "write input.txt", "write runme.bat",
        "status Combine failed: cannot write runme.bat", "error"},
       "Combine failed: cannot write runme.bat", "Cannot write runme.bat in /home/me/maps: Is a directory. meldpanel and navmeld write into the folder "
       "shown; where it cannot be written, copy the two waypoint files into a folder of your own and choose it with "
       "Folder..."},
      {"start refused", "", "", "navmeld is not in /opt/meldpanel",
       {"check a_axis.wpt + b_allies.wpt", "write input.txt", "write runme.bat", "status Running...",
        "start runme.bat", "status Combine failed: navmeld is not in /opt/meldpanel", "error"},
       "Combine failed: navmeld is not in /opt/meldpanel", "navmeld is not in /opt/meldpanel."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    launcher2.files = {"a_axis.wpt", "b_allies.wpt"};
    // Both choices are made while all is well, so that the trouble set up next is met by Combine
    // and not by the double-click.
    loadAndChoose(&core2, &view2, "a_axis.wpt", "b_allies.wpt");
    ASSERT_TRUE(view2.combineEnabled);

    // For the cases without a missing file this is an empty name, which is not in the set, so
    // nothing is removed.
    launcher2.files.erase(c.gone);
    // The first character tells whether the case names a file. Without the test, an entry under an
    // empty name would be added to the fake's errors.
    if (*c.unwritable) launcher2.writeErrors[c.unwritable] = "Is a directory";
    launcher2.startError = c.startError;
    events2.clear();
    core2.cmdCombineClick();

    EXPECT_EQ(events2, c.events);
    // The Load and the two choices write at least six lines, so the panel is full and its newest
    // line is at label 5.
    EXPECT_EQ(view2.captions[5], c.status);
    EXPECT_EQ(view2.errors, (std::vector<std::string>{c.message}));
    // The button stays usable: once the cause is gone, the same pair can be tried again without a
    // new choice.
    EXPECT_TRUE(view2.combineEnabled);
    // This holds for the refused start as well: the console is opened after the start has
    // succeeded, so no empty one is left behind.
    EXPECT_TRUE(view2.consoles.empty());
    EXPECT_EQ(core2.chosenAxisFile(), "a_axis.wpt");
    EXPECT_EQ(core2.chosenAlliesFile(), "b_allies.wpt");
  }
}

TEST_F(CoreTest, KeysThatCannotBeTypedAreNotedOnTheConsole) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  // Set before Combine, since the keys are typed within it.
  launcher.typeError = "the console no longer takes input";
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  // By then the program is running and its console is open, so the trouble is noted there, in
  // brackets like the closing note, and not in a message box.
  EXPECT_EQ(view.consoleViews[0]->text, "\n[the console no longer takes input]\n");
  // Label 4, because the hint follows at label 5: Combine went on to its usual end.
  EXPECT_EQ(view.captions[4], "I hope this worked!");
  EXPECT_TRUE(view.errors.empty());
}

// --- The console and the outcome --------------------------------------------

TEST_F(CoreTest, ConsoleShowsTheTranscriptAndTheOutcomeOfASuccess) {
  core.formLoad();
  choose("dod_harbor_axis.wpt", "dod_harbor_allies.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  FakeSession* session = launcher.lastSession;
  // Each string is what one read gives. The empty one stands for a moment with nothing to read, so
  // the output arrives over two calls: the first gets the text before it and finds the program
  // still running, the second gets the rest and the close.
  session->chunks = {"Please enter the name of the first .wpt file to combine:loading waypoint file: "
                     "dod_harbor_axis.wpt\r\n",
                     "", "Saving dod_harborcombined.wpt\r\nWARNING: Waypoint 32 has got no paths!\r\nDone!\r\n",
                     "Press any key to exit\r\n"};
  // Two looks for the program's end find nothing yet: one made by consoleReadable when the console
  // closes, one by the first checkEnd. The next checkEnd gets the exit status.
  session->endPolls = 2;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Running);
  EXPECT_FALSE(console->hasEnded());
  // Closed is the state between: all output has been read, but there is no exit status. The view
  // has to go on calling checkEnd until it answers true.
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Closed);
  EXPECT_FALSE(console->checkEnd());
  // No outcome is written on the strength of "Done!" in the output; the panel waits for the exit
  // status.
  EXPECT_EQ(lastStatus(), kAgainHint);
  EXPECT_TRUE(console->checkEnd());
  EXPECT_TRUE(console->hasEnded());
  EXPECT_EQ(console->exitStatus(), 0);

  const std::string expected =
      "Please enter the name of the first .wpt file to combine:loading waypoint file: dod_harbor_axis.wpt\n"
      "Saving dod_harborcombined.wpt\nWARNING: Waypoint 32 has got no paths!\nDone!\nPress any key to exit\n"
      "\n[The program has ended, exit status 0.]\n";
  EXPECT_EQ(console->transcript(), expected);
  EXPECT_EQ(view.consoleViews[0]->text, expected);
  // Taken from the output line that begins with "Saving", without the rest of that line's words.
  EXPECT_EQ(console->savedName(), "dod_harborcombined.wpt");
  // The outcome at label 4, its warning at label 5: navmeld's "has got no paths!" is put in
  // shorter words for the panel.
  EXPECT_EQ(view.captions[4], "Done: dod_harborcombined.wpt written, 1 warning");
  EXPECT_EQ(lastStatus(), "Waypoint 32 has no paths");
  // A warning brings the console back if it was minimized, but does not put it in front; that is
  // kept for failures.
  EXPECT_EQ(view.consoleViews[0]->restored, 1);
  EXPECT_EQ(view.consoleViews[0]->raised, 0);
  // Later looks change nothing.
  EXPECT_TRUE(console->checkEnd());
  // Both calls may come again after the end, as a view's timer or reader can do. They answer with
  // the final state and must not write a second outcome or closing note.
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "Waypoint 32 has no paths");
  EXPECT_EQ(view.consoleViews[0]->restored, 1);
  EXPECT_EQ(console->transcript(), expected);
}

// The outcome is what navmeld's exit status says was written; its output
// gives the warnings and the cause of a failure, and "Saving NAME" only
// the result's name.
TEST_F(CoreTest, OutcomeLines) {
  // One run of navmeld: what it printed, how it exited, and what the window has to make of the
  // two.
  struct Case {
    std::string output;
    int exitStatus;
    std::vector<std::string> lines;  // the outcome line and the warnings' lines
    // The last line on the console. For status -1 it carries no number, since there was no exit
    // status to show.
    const char* endLine;
    // True when the console is to be brought to the user's notice at all. Which way follows from
    // the next field: with a message it is raised, without one it is restored.
    bool raised;
    bool message;
  };
  // The last of these warnings is about the result as a whole, not about a waypoint. In the
  // expected lines it comes before the waypoint warnings, though it is printed after them, because
  // a result may be lost.
  const std::string noPaths32 = "WARNING: Waypoint 32 has got no paths!\n",
                    noPaths65 = "WARNING: Waypoint 65 has got no paths!\n",
                    notReached7 = "WARNING: No paths leading to waypoint 7 !\n",
                    notFlushed =
                        "WARNING: dod_xcombined.wpt was written, but its folder could not be flushed to the disk "
                        "(Input/output error); a power cut may still lose it!\n";
  std::string many;
  // Eight warnings of one kind, to show the limit of two lines. With the one about waypoint 7
  // there are 9: the first line names waypoints 1, 2 and 3, the second names waypoint 7, and 9 - 3
  // - 1 leaves "5 more".
  for (int w = 1; w <= 8; ++w) many += "WARNING: Waypoint " + std::to_string(w) + " has got no paths!\n";
  // The exit status decides the verdict: 0 is a whole merge, 3 the Axis file written alone, 1 and
  // 2 nothing written, and -1 or an unknown number leaves open whether the result is new. The
  // output only adds names, warnings and causes, which is why "Done!" with status 1 is still a
  // failure.
  const Case cases[] = {
      {"Saving a combined.wpt\r\nDone!\r\n", 0, {"Done: a combined.wpt written"},
       "[The program has ended, exit status 0.]", false, false},
      // The last "Saving" line names the result; one inside a line does not.
      {"Saving first.wpt\nx Saving other.wpt\nSaving second.wpt\n", 0, {"Done: second.wpt written"},
       "[The program has ended, exit status 0.]", false, false},
      // Without one, the result is named after the map name checked.
      {"Press any key to exit\r\n", 0, {"Done: combined.wpt written"}, "[The program has ended, exit status 0.]",
       false, false},
      // Warnings: counted, named, and the console restored to show them all.
      {"Saving dod_xcombined.wpt\n" + noPaths32 + "Done!\n", 0,
       {"Done: dod_xcombined.wpt written, 1 warning", "Waypoint 32 has no paths"},
       "[The program has ended, exit status 0.]", true, false},
      {"Saving dod_xcombined.wpt\n" + noPaths32 + noPaths65 + "Done!\n", 0,
       {"Done: dod_xcombined.wpt written, 2 warnings", "Waypoints 32 and 65 have no paths"},
       "[The program has ended, exit status 0.]", true, false},
      {"Saving dod_xcombined.wpt\n" + many + notReached7 + "Done!\n", 0,
       {"Done: dod_xcombined.wpt written, 9 warnings", "Waypoints 1, 2 and 3 have no paths",
        "No path leads to waypoint 7, and 5 more: see the console"},
       "[The program has ended, exit status 0.]", true, false},
      // A result whose folder was not flushed is written, never "nothing".
      {"Saving dod_xcombined.wpt\n" + noPaths32 + notFlushed + "Done!\n", 0,
       {"Done: dod_xcombined.wpt written, 2 warnings",
        "A power cut may still lose dod_xcombined.wpt: its folder was not flushed", "Waypoint 32 has no paths"},
       "[The program has ended, exit status 0.]", true, false},
      {"could not load b_allies.wpt!\nSaving dod_xcombined.wpt\n" + notFlushed + "Done!\n", 3,
       {"Failed: dod_xcombined.wpt written with the Axis file alone, 1 warning",
        "A power cut may still lose dod_xcombined.wpt: its folder was not flushed"},
       "[The program has ended, exit status 3.]", true, true},
      // A failed write names navmeld's reason.
      {"Saving dod_xcombined.wpt\r\nERROR: Could not write dod_xcombined.wpt!\r\n(Is a directory)\r\n", 1,
       {"Failed: could not write dod_xcombined.wpt (Is a directory)"}, "[The program has ended, exit status 1.]",
       true, true},
      // Warnings of a result that was not written are not counted.
      {"Saving dod_xcombined.wpt\n" + noPaths32 + "ERROR: Could not write dod_xcombined.wpt!\n(No space left on "
       "device)\n",
       1, {"Failed: could not write dod_xcombined.wpt (No space left on device)"},
       "[The program has ended, exit status 1.]", true, true},
      // The second file refused: the first is written alone.
      {"loading waypoint file: b_allies.wpt\ncould not load b_allies.wpt!\r\nSaving dod_xcombined.wpt\r\nDone!\r\n"
       "Press any key to exit\r\n",
       3, {"Failed: dod_xcombined.wpt written with the Axis file alone"}, "[The program has ended, exit status 3.]",
       true, true},
      // The first file refused: nothing was saved.
      {"loading waypoint file: a_axis.wpt\r\na_axis.wpt is not a ZARVOK waypoint file!\r\nPress any key to exit\r\n",
       1, {"Failed: could not load a_axis.wpt (a_axis.wpt is not a ZARVOK waypoint file)"},
       "[The program has ended, exit status 1.]", true, true},
      // No reason printed: the exit status follows what is known.
      {"", 1, {"Failed: nothing was written (exit status 1)"}, "[The program has ended, exit status 1.]", true, true},
      {"", 2, {"Failed: nothing was written (exit status 2)"}, "[The program has ended, exit status 2.]", true, true},
      // The words of a merge do not make one: the status says nothing was.
      {"Saving dod_xcombined.wpt\nDone!\n", 1, {"Failed: nothing was written (exit status 1)"},
       "[The program has ended, exit status 1.]", true, true},
      // Ended by a signal, or with a status of no meaning, even after "Done!".
      {"loading", -1, {"Failed, no exit status: combined.wpt may or may not be new"}, "[The program has ended.]", true,
       true},
      {"Saving dod_xcombined.wpt\nDone!\nPress any key to exit\n", 99,
       {"Failed, exit status 99: dod_xcombined.wpt may or may not be new"},
       "[The program has ended, exit status 99.]", true, true},
  };
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " " + std::to_string(c.exitStatus));
    // The run before has disabled Combine; choosing the file again enables it, as a user would
    // have to do.
    doubleClick("b_allies.wpt");
    ConsoleCore* console = combine();
    ASSERT_TRUE(console);
    // No chunk is set for a program that printed nothing, since an empty chunk would mean "nothing
    // to read just now".
    if (!c.output.empty()) launcher.lastSession->chunks = {c.output};
    launcher.lastSession->exitStatus = c.exitStatus;
    // Combine's own lines go, so that the lines compared next are those written at the program's
    // end.
    events.clear();
    EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
    EXPECT_EQ(statusLines(), c.lines);
    const std::string& text = view.consoleViews.back()->text;
    // Compares the tail of the console: the closing line and the line feed after it. "[The program
    // has ended.]" has 24 characters, so the last 25 are taken.
    EXPECT_EQ(text.substr(text.size() - std::string(c.endLine).size() - 1), std::string(c.endLine) + "\n");
    // A failure raises the console, warnings alone restore it.
    EXPECT_EQ(view.consoleViews.back()->raised, c.raised && c.message ? 1 : 0);
    // Restoring and raising exclude each other here: a console that was raised is not also counted
    // as restored.
    EXPECT_EQ(view.consoleViews.back()->restored, c.raised && !c.message ? 1 : 0);
    // A failure also has its message, which names the warnings too.
    ASSERT_EQ(view.consoleViews.back()->messages.size(), c.message ? 1u : 0u);
    for (size_t k = 1; c.message && k < c.lines.size(); ++k)
      EXPECT_NE(view.consoleViews.back()->messages[0].find(c.lines[k]), std::string::npos) << c.lines[k];
  }
}

// The box about a failure names navmeld's reason and carries the console's
// last lines whole, since it may stand over them.
TEST_F(CoreTest, FailureMessageNamesTheCauseAndCarriesTheLastLines) {
  // Both files name the same map. With two maps Combine would stop to ask, and no console would be
  // opened without an answer.
  launcher.mapnames = {{"a_axis.wpt", "dod_harbor"}, {"b_allies.wpt", "dod_harbor"}};
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  // Combine has told its own lines; they are dropped so that the last check sees only what the end
  // told.
  view.said.clear();
  // Seven lines of output. The box carries the last six, so the prompt for the first file is left
  // out of the expected message.
  launcher.lastSession->chunks = {
      "Please enter the name of the first .wpt file to combine:loading waypoint file: a_axis.wpt\r\n"
      "Please enter the name of the second .wpt file to combine:loading waypoint file: b_allies.wpt\r\n"
      "Saving dod_harborcombined.wpt\r\nWARNING: Waypoint 32 has got no paths!\r\n"
      "ERROR: Could not write dod_harborcombined.wpt!\r\n(Is a directory)\r\nPress any key to exit\r\n"};
  launcher.lastSession->exitStatus = 1;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // The cause is put together from two printed lines: the "Could not write" line and the system's
  // reason in brackets below it. The warning is not counted, since no result was written.
  EXPECT_EQ(lastStatus(), "Failed: could not write dod_harborcombined.wpt (Is a directory)");
  EXPECT_EQ(view.consoleViews.back()->messages,
            std::vector<std::string>{
                "navmeld failed on a_axis.wpt + b_allies.wpt (exit status 1): it could not write "
                "dod_harborcombined.wpt (Is a directory).\n\nNothing was written.\n\nnavmeld's last lines:\n"
                "Please enter the name of the second .wpt file to combine:loading waypoint file: b_allies.wpt\n"
                "Saving dod_harborcombined.wpt\nWARNING: Waypoint 32 has got no paths!\n"
                "ERROR: Could not write dod_harborcombined.wpt!\n(Is a directory)\nPress any key to exit"});
  // The box is read out; the panel's lines are not told as well.
  EXPECT_EQ(view.said, std::vector<std::string>{});
}

// A merge with warnings is told with their count and the first of them.
TEST_F(CoreTest, WarningsAreToldWithTheOutcome) {
  launcher.mapnames = {{"a_axis.wpt", "dod_harbor"}, {"b_allies.wpt", "dod_harbor"}};
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  view.said.clear();
  launcher.lastSession->chunks = {
      "Saving dod_harborcombined.wpt\r\nWARNING: Waypoint 32 has got no paths!\r\n"
      "WARNING: Waypoint 65 has got no paths!\r\nDone!\r\nPress any key to exit\r\n"};
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // Two lines of the panel, joined by a line feed, make one notice. Told one by one, the second
  // could cut the first short in a screen reader.
  EXPECT_EQ(view.said, std::vector<std::string>{
                           "Done: dod_harborcombined.wpt written, 2 warnings\nWaypoints 32 and 65 have no paths"});
  EXPECT_EQ(view.consoleViews.back()->restored, 1);
  EXPECT_EQ(view.consoleViews.back()->raised, 0);
  EXPECT_TRUE(view.consoleViews.back()->messages.empty());
}

TEST_F(CoreTest, EachConsoleReportsItsOwnOutcome) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* first = combine();
  // The launcher remembers just the latest session, so this one is kept aside before the second
  // Combine replaces it.
  FakeSession* firstSession = launcher.lastSession;
  core.optAxisClick();
  // The file has to exist for the Combine that follows; the double-click alone would not need it.
  launcher.files.insert("c_axis.wpt");
  doubleClick("c_axis.wpt");
  ConsoleCore* second = combine();
  ASSERT_NE(first, second);
  EXPECT_EQ(second->title(), "navmeld: c_axis.wpt + b_allies.wpt");
  EXPECT_EQ(first->title(), "navmeld: a_axis.wpt + b_allies.wpt");

  // This is the second console's session by now. Each session gets an ending of its own, so a
  // mix-up would show in the lines below.
  launcher.lastSession->chunks = {"Saving ccombined.wpt\n"};
  firstSession->exitStatus = 1;
  EXPECT_EQ(first->consoleReadable(), ConsoleCore::State::Ended);
  // The first console ends while the second is still running, and its outcome comes from its own
  // exit status.
  EXPECT_EQ(lastStatus(), "Failed: nothing was written (exit status 1)");
  EXPECT_EQ(second->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "Done: ccombined.wpt written");
  // The consoles' views are in the order of opening: the failed first one is raised, the
  // successful second one is left alone.
  EXPECT_EQ(view.consoleViews[0]->raised, 1);
  EXPECT_EQ(view.consoleViews[1]->raised, 0);
}

TEST_F(CoreTest, EndLineWaitsForTheConsoleToClose) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* console = combine();
  // The program's end is there at once, but its output is still coming.
  launcher.lastSession->closes = false;
  launcher.lastSession->chunks = {"late output\r\n"};
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Running);
  // An end is not reported while the console is open; otherwise the text still to come would
  // follow the closing note.
  EXPECT_FALSE(console->checkEnd());
  // What has been read is shown at once all the same; only the closing note waits.
  EXPECT_EQ(console->transcript(), "late output\n");
  launcher.lastSession->closes = true;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // After the close the note comes last, behind the late output.
  EXPECT_EQ(console->transcript(), "late output\n\n[The program has ended, exit status 0.]\n");
}

TEST_F(CoreTest, ClosingTheConsoleEndsItsSession) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  combine();
  EXPECT_FALSE(launcher.sessionDestroyed);
  // The view owns the consoles, and a console owns its session, so dropping the console ends the
  // session too. The launcher keeps a flag for it, because the session itself is gone by the time
  // of the check.
  view.consoles.clear();
  EXPECT_TRUE(launcher.sessionDestroyed);
  // The program had not ended when its console was closed, so no outcome is made up for it.
  EXPECT_EQ(lastStatus(), kAgainHint);
}

TEST_F(CoreTest, CharacterCutShortAtTheCloseIsShownAsItIs) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* console = combine();
  // The length is given: two letters and one byte that in UTF-8 only begins a character. Such a
  // byte is normally held back until the rest arrives.
  launcher.lastSession->chunks = {std::string("ok\xC3", 3)};
  // Nothing can follow the close, so the held byte is let out instead of being lost.
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // On Windows that is the code page's reading of it: "Ã".
  EXPECT_EQ(console->transcript(), "ok" + fromCodePage("\xC3") + "\n[The program has ended, exit status 0.]\n");
}

// --- The command line, the folder, notes on the choice ----------------------

TEST_F(CoreTest, StartOpensWhatTheCommandLineNames) {
  struct Case {
    const char* what;
    std::string target;
    // Everything but the status lines, in order. A folder is entered before the file in it is
    // checked, since the file is then opened by its bare name.
    Events events;                   // entering folders, selecting, messages
    std::string folder;              // the working folder afterwards
    Side side;
    // At most one of the two is a file name here, as the command line names one thing; the other
    // side stays "none".
    std::string axis, allies;        // the choices afterwards
    std::vector<std::string> lines;  // status lines after the pattern line
  };
  // What "dod" turns into once it is entered: the core has to show and watch the full path and not
  // the name as it was typed.
  const std::string maps = "/home/me/maps/dod";
  const Case cases[] = {
      {"nothing", "", {}, kFolder, Side::Axis, "none", "none", {}},
      {"a folder", "dod", {"enter dod"}, maps, Side::Axis, "none", "none", {}},
      {"an Axis file", "dod/x_AXIS.wpt", {"enter dod", "check x_AXIS.wpt", "select x_AXIS.wpt"}, maps, Side::Axis,
       "x_AXIS.wpt", "none", {"AXIS waypoint file = x_AXIS.wpt"}},
      {"an Allies file", "dod/x_allies.WPT", {"enter dod", "check x_allies.WPT", "select x_allies.WPT"}, maps,
       Side::Allies, "none", "x_allies.WPT", {kAlliesPattern, "ALLIES waypoint file = x_allies.WPT"}},
      {"a file of the working folder", "here_axis.wpt", {"check here_axis.wpt", "select here_axis.wpt"}, kFolder,
       Side::Axis, "here_axis.wpt", "none", {"AXIS waypoint file = here_axis.wpt"}},
      {"a .wpt file of neither side", "dod/x.wpt", {"enter dod", "select x.wpt"}, maps, Side::Axis, "none", "none",
       {"Not chosen, names neither side: \"x.wpt\""}},
      // Its picture opens, as from the Picture button.
      {"a result of navmeld", "dod/dod_harborCombined.wpt",
       {"enter dod", "select dod_harborCombined.wpt", "picture dod_harborCombined.wpt"}, maps, Side::Axis, "none",
       "none",
       {"Not chosen, a merged result: \"dod_harborCombined.wpt\"", "Picture: wptview shows dod_harborCombined.wpt"}},
      {"a file that is no .wpt file", "dod/notes.txt", {"error"}, kFolder, Side::Axis, "none", "none", {}},
      {"a FIFO", "dod/pipe_axis.wpt", {"error"}, kFolder, Side::Axis, "none", "none", {}},
      {"nothing there", "gone", {"error"}, kFolder, Side::Axis, "none", "none", {}},
      {"a folder that cannot be entered", "locked", {"enter locked", "error"}, kFolder, Side::Axis, "none", "none", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    // Maps the name given to the path that results from entering it.
    launcher2.folders["dod"] = maps;
    launcher2.lockedFolders = {"locked"};
    // Spelled as on the command line, with the folder in front. The merged result's name fits
    // neither side's pattern, so it is recognised by its own ending, whatever the case of its
    // letters.
    launcher2.files = {"dod/x_AXIS.wpt", "dod/x_allies.WPT", "here_axis.wpt", "dod/x.wpt", "dod/notes.txt",
                       "dod/dod_harborCombined.wpt"};
    // Something that exists but is neither a regular file nor a folder. Opening a FIFO for reading
    // can wait for a writer without end, so its name is refused without a "check", though it
    // matches the Axis pattern.
    launcher2.others = {"dod/pipe_axis.wpt"};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    // Runs the Load as well, so no case calls formLoad itself.
    core2.start(c.target);
    Events seen;
    // The status lines are compared by their place on the panel further down; here they would hide
    // the order of the other calls.
    for (const std::string& e : events2)
      if (e.rfind("status ", 0) != 0) seen.push_back(e);
    EXPECT_EQ(seen, c.events);
    EXPECT_EQ(core2.folder(), c.folder);
    // True for the refused targets too: the window still opens, on the folder it was started in,
    // and watches it.
    EXPECT_EQ(view2.watched, c.folder);
    // The second banner already names the folder entered, which shows that the folder is settled
    // before the Load writes its lines.
    EXPECT_EQ(view2.captions[1], "navmeld merges the .wpt files of " + c.folder);
    EXPECT_EQ(view2.selected, c.side);
    EXPECT_EQ(core2.chosenAxisFile(), c.axis);
    EXPECT_EQ(core2.chosenAlliesFile(), c.allies);
    // Labels 0 to 2 are the Load's, so what the target added begins at label 3.
    std::vector<std::string> lines(view2.captions.begin() + 3, view2.captions.end());
    lines.resize(c.lines.size());
    EXPECT_EQ(lines, c.lines);
    // A case whose last event is "error" has exactly one box, the others have none. The test for
    // an empty list comes first, because back() needs an element.
    EXPECT_EQ(view2.errors.size(), !seen.empty() && seen.back() == "error" ? 1u : 0u);
  }
}

TEST_F(CoreTest, StartMessagesNameWhatCouldNotBeOpened) {
  // The three targets take three different ways out: one does not exist, one is a file without the
  // .wpt ending, and one is a folder that refuses entry. Each has a sentence of its own.
  launcher.files = {"notes.txt"};
  launcher.lockedFolders = {"/root/secret"};
  const struct {
    const char* target;
    const char* message;
  } cases[] = {
      {"gone", "meldpanel cannot open gone: there is no such folder or file. It shows the folder it was started in."},
      {"notes.txt",
       "meldpanel cannot open notes.txt: it is neither a folder nor a .wpt file. It shows the folder it was started "
       "in."},
      {"/root/secret",
       "meldpanel cannot open the folder /root/secret: Permission denied. It shows the folder it was started in."},
  };
  for (const auto& c : cases) {
    Events events2;
    FakeView view2(&events2);
    MeldpanelCore core2(&view2, &launcher, kFolder);
    core2.start(c.target);
    // Comparing the whole list also proves that there is one box and not two.
    EXPECT_EQ(view2.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(core2.folder(), kFolder);
  }
}

TEST_F(CoreTest, ChosenFolderBecomesTheWorkingFolderAndClearsTheChoices) {
  launcher.folders["/srv/maps"] = "/srv/maps";
  core.formLoad();
  // The side shown is Allies when the folder is changed, which the pattern check further down
  // relies on.
  choose("a_axis.wpt", "b_allies.wpt");
  events.clear();
  core.folderChosen("/srv/maps");
  // The folder is entered first, and the banner follows only because that worked. The second line
  // is there because there were choices to clear. No "select" appears: in the new folder the side
  // has no file.
  EXPECT_EQ(events, (Events{"enter /srv/maps", "status navmeld merges the .wpt files of /srv/maps",
                            "status Choices cleared: choose both files anew"}));
  EXPECT_EQ(core.folder(), "/srv/maps");
  EXPECT_EQ(view.watched, "/srv/maps");
  // The new banner is the last line but one, at label 4. Like the Load's banner it ends in the
  // folder as a part to be shortened in the middle.
  EXPECT_EQ(view.lines[4].parts.back().shorten, Shorten::Middle);
  // The side stays, listed anew in the new folder; nothing is chosen.
  EXPECT_EQ(view.pattern, "*allies*.wpt");
  // The names belonged to the old folder. Kept, they could stand for other files of the same name
  // in the new one.
  EXPECT_EQ(core.chosenAxisFile(), "none");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
  EXPECT_FALSE(view.combineEnabled);

  // Without choices to clear, no line says so.
  events.clear();
  // Choosing the folder that is already open is treated like any other choice: it is entered and
  // named again.
  core.folderChosen("/srv/maps");
  EXPECT_EQ(events, (Events{"enter /srv/maps", "status navmeld merges the .wpt files of /srv/maps"}));

  // A folder that cannot be entered changes nothing.
  choose("c_axis.wpt", "d_allies.wpt");
  events.clear();
  // Not among the folders this fake can enter, so entering fails with the reason quoted in the
  // box.
  core.folderChosen("/root");
  EXPECT_EQ(events, (Events{"enter /root", "error"}));
  // The wording differs from the start's: here a working folder is already in use, and the box
  // says that it stays.
  EXPECT_EQ(view.errors.back(),
            "meldpanel cannot open the folder /root: Permission denied. It still shows /srv/maps.");
  EXPECT_EQ(core.folder(), "/srv/maps");
  EXPECT_EQ(view.watched, "/srv/maps");
  EXPECT_EQ(core.chosenAxisFile(), "c_axis.wpt");
  EXPECT_TRUE(view.combineEnabled);
}

TEST_F(CoreTest, ChoiceNotesFilesOfDifferentMapsTheSameFileAndWhatNavmeldRefuses) {
  struct Case {
    const char* what;
    std::string axis, allies;
    // Empty when the pair has nothing to be noted. The file's own trouble goes before anything
    // said about the pair.
    std::vector<std::string> notes;  // the lines after the Allies choice
  };
  const Case cases[] = {
      {"one map", "forest_axis.wpt", "forest_allies.wpt", {}},
      {"two maps", "forest_axis.wpt", "anzio_allies.wpt", {"Note: different maps: dod_forest and dod_anzio"}},
      {"a map and none", "forest_axis.wpt", "blank_allies.wpt",
       {"Note: different maps: dod_forest and (no map name)"}},
      {"the same file by two names", "link_axis.wpt", "forest_allies.wpt", {"Note: both sides are the same file"}},
      {"no waypoint file", "forest_axis.wpt", "text_allies.wpt",
       {"Note: navmeld refuses text_allies.wpt: not a waypoint file"}},
      // Of two maps too, but a file navmeld refuses is the note.
      {"cut short", "forest_axis.wpt", "cut_allies.wpt", {"Note: navmeld refuses cut_allies.wpt: cut short"}},
      {"unreadable, with the system's reason", "forest_axis.wpt", "locked_allies.wpt",
       {"Note: cannot read locked_allies.wpt: Permission denied"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    // Names the map inside each file. An empty one is a file without a map name, which still
    // counts as a difference from dod_forest. The cut file has a map name of its own, so both
    // notes would apply to it and the more important one must win.
    launcher2.mapnames = {{"forest_axis.wpt", "dod_forest"}, {"forest_allies.wpt", "dod_forest"},
                          {"link_axis.wpt", "dod_forest"},   {"anzio_allies.wpt", "dod_anzio"},
                          {"blank_allies.wpt", ""},          {"cut_allies.wpt", "dod_cut"}};
    launcher2.refusals["text_allies.wpt"].refusal = LoadRefusal::kNotWaypointFile;
    launcher2.refusals["cut_allies.wpt"].refusal = LoadRefusal::kCutShort;
    launcher2.refusals["locked_allies.wpt"] = refused(LoadRefusal::kCannotOpen, "Permission denied");
    // Two names for one file. They also name the same map, so the note can come only from
    // comparing the files themselves, not their names or maps.
    launcher2.sameFiles = {"link_axis.wpt", "forest_allies.wpt"};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    core2.formLoad();
    view2.entry = c.axis;
    core2.filFilesDblClick();
    core2.optAlliesClick();
    // Drops the Load and the Axis choice, so that the list starts with what the Allies
    // double-click does.
    events2.clear();
    view2.entry = c.allies;
    core2.filFilesDblClick();
    std::vector<std::string> lines;
    for (const std::string& e : events2)
      if (e.rfind("status ", 0) == 0) lines.push_back(e.substr(7));
    std::vector<std::string> expected = {"ALLIES waypoint file = " + c.allies};
    expected.insert(expected.end(), c.notes.begin(), c.notes.end());
    EXPECT_EQ(lines, expected);
    // The file was read as navmeld reads it, alone.
    EXPECT_EQ(events2.front(), "check " + c.allies);
    // Chosen all the same: Combine is the user's to press (and refuses).
    EXPECT_EQ(core2.chosenAlliesFile(), c.allies);
    EXPECT_TRUE(view2.combineEnabled);
  }
  // A file that navmeld refuses is noted on its own, before the pair.
  core.formLoad();
  launcher.refusals["text_axis.wpt"].refusal = LoadRefusal::kNotWaypointFile;
  // Just one side is chosen here, so this note cannot come from a comparison of the two.
  doubleClick("text_axis.wpt");
  EXPECT_EQ(lastStatus(), "Note: navmeld refuses text_axis.wpt: not a waypoint file");
}

// Combine reads both files again, as navmeld will read them, and refuses
// one that navmeld would refuse: a file can have changed since its choice.
TEST_F(CoreTest, CombineRefusesWhatNavmeldWouldRefuse) {
  struct Case {
    const char* what;
    // What the loader says at Combine's check, by file name; a file not named here loads.
    std::map<std::string, WaypointCheck> refusals;
    // Decides whether the box adds that the lone Axis file would have gone "in place of the
    // earlier one".
    bool earlierResult;
    const char* status;
    // Null where the wording of the box is not compared and the panel's line is enough.
    const char* message;
  };
  // What would have happened depends on the side. For a bad Allies file the box says that navmeld
  // would write the Axis file alone; for a bad Axis file it would refuse and write nothing. When
  // both are bad, the line names the Axis file and the box explains both.
  const Case cases[] = {
      {"the Allies file cut short",
       {{"b_allies.wpt", refused(LoadRefusal::kCutShort)}},
       true,
       "Combine refused: b_allies.wpt: cut short",
       "The Allies file b_allies.wpt is cut short: it ends before its last section does. navmeld would refuse it and "
       "write the Axis file alone as dod_acombined.wpt, in place of the earlier one. Nothing was written or started; "
       "choose another Allies file."},
      {"the Allies file too big, no earlier result",
       {{"b_allies.wpt", refused(LoadRefusal::kTooManyWaypoints, "", 7, 600)}},
       false,
       "Combine refused: b_allies.wpt: too many waypoints",
       "The Allies file b_allies.wpt holds 600 waypoints, and navmeld takes 511 at most from a file. navmeld would "
       "refuse it and write the Axis file alone as dod_acombined.wpt. Nothing was written or started; choose another "
       "Allies file."},
      {"the Axis file too new",
       {{"a_axis.wpt", refused(LoadRefusal::kTooNew, "", 9, 3)}},
       true,
       "Combine refused: a_axis.wpt: too new",
       "The Axis file a_axis.wpt is of version 9, and navmeld reads versions up to 7. navmeld would refuse it. Nothing "
       "was written or started; choose another Axis file."},
      {"both, one unreadable",
       {{"a_axis.wpt", refused(LoadRefusal::kCannotOpen, "Input/output error")},
        {"b_allies.wpt", refused(LoadRefusal::kCorrupted, "", 7, -4)}},
       true,
       "Combine refused: a_axis.wpt: unreadable",
       "The Axis file a_axis.wpt cannot be read: Input/output error. The Allies file b_allies.wpt is corrupted: its "
       "waypoint count is -4. navmeld would refuse both. Nothing was written or started; choose other files."},
      {"not a waypoint file",
       {{"b_allies.wpt", refused(LoadRefusal::kNotWaypointFile)}},
       false,
       "Combine refused: b_allies.wpt: not a waypoint file",
       nullptr},
      {"too large",
       {{"b_allies.wpt", refused(LoadRefusal::kNoMemory)}},
       false,
       "Combine refused: b_allies.wpt: too large to load",
       nullptr},
      {"changed",
       {{"b_allies.wpt", refused(LoadRefusal::kChanged)}},
       false,
       "Combine refused: b_allies.wpt: changed as it was read",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    launcher2.files = {"a_axis.wpt", "b_allies.wpt"};
    if (c.earlierResult) launcher2.files.insert("dod_acombined.wpt");
    // The result's name is the Axis file's map name with "combined.wpt" after it, so dod_a gives
    // dod_acombined.wpt.
    launcher2.mapnames = {{"a_axis.wpt", "dod_a"}, {"b_allies.wpt", "dod_a"}};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    loadAndChoose(&core2, &view2, "a_axis.wpt", "b_allies.wpt");
    // Both loaded when chosen; now one does not.
    launcher2.refusals = c.refusals;
    events2.clear();
    core2.cmdCombineClick();
    // The refusal comes straight after the check. The earlier result is not read and no hand-off
    // file is written.
    EXPECT_EQ(events2, (Events{"check a_axis.wpt + b_allies.wpt", std::string("status ") + c.status, "error"}));
    if (c.message) {
      EXPECT_EQ(view2.errors, (std::vector<std::string>{c.message}));
    }
    EXPECT_TRUE(launcher2.written.empty());
    EXPECT_TRUE(view2.consoles.empty());
    EXPECT_TRUE(view2.combineEnabled);
  }
}

TEST_F(CoreTest, CombineAsksBeforeMergingTwoMapsOrOneFileWithItself) {
  struct Case {
    const char* what;
    std::string axis, allies;
    // Adds to the question that the earlier result would be replaced, and after a Yes makes
    // Combine read that result before it writes.
    bool earlierResult;
    const char* question;
  };
  const Case cases[] = {
      {"two maps", "forest_axis.wpt", "anzio_allies.wpt", true,
       "The two files name different maps. The Axis file forest_axis.wpt names the map dod_forest; the Allies file "
       "anzio_allies.wpt names dod_anzio. navmeld names the result after the Axis file's map and would write it "
       "into dod_forestcombined.wpt, which replaces the earlier one.\n\nCombine the files of two maps?"},
      {"a map and none", "forest_axis.wpt", "blank_allies.wpt", false,
       "The two files name different maps. The Axis file forest_axis.wpt names the map dod_forest; the Allies file "
       "blank_allies.wpt names no map. navmeld names the result after the Axis file's map and would write "
       "it into dod_forestcombined.wpt.\n\nCombine the files of two maps?"},
      {"one name on both sides", "axis_allies.wpt", "axis_allies.wpt", false,
       "Both sides are the same file, axis_allies.wpt: navmeld would merge it with itself into "
       "dod_forestcombined.wpt.\n\nCombine the file with itself?"},
      {"one file by two names", "link_axis.wpt", "forest_allies.wpt", true,
       "The Axis file link_axis.wpt and the Allies file forest_allies.wpt are one and the same file: navmeld would "
       "merge it with itself into dod_forestcombined.wpt, which replaces the earlier one.\n\nCombine the file with "
       "itself?"},
  };
  for (const Case& c : cases) {
    // Each pair is run with both answers, since the question must be the same and only what
    // follows may differ.
    for (bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
      Events events2;
      FakeView view2(&events2);
      FakeLauncher launcher2(&events2);
      // Where both sides have one name, the set ends up holding one file; presence is asked by
      // name, so that does.
      launcher2.files = {c.axis, c.allies};
      if (c.earlierResult) launcher2.files.insert("dod_forestcombined.wpt");
      launcher2.mapnames = {{"forest_axis.wpt", "dod_forest"}, {"forest_allies.wpt", "dod_forest"},
                            {"link_axis.wpt", "dod_forest"},   {"anzio_allies.wpt", "dod_anzio"},
                            {"blank_allies.wpt", ""},          {"axis_allies.wpt", "dod_forest"}};
      launcher2.sameFiles = {"link_axis.wpt", "forest_allies.wpt"};
      MeldpanelCore core2(&view2, &launcher2, kFolder);
      loadAndChoose(&core2, &view2, c.axis, c.allies);
      events2.clear();
      // One answer is supplied and one question expected, also for Yes: the second check finds
      // nothing new, so it does not ask again.
      view2.answers = {yes};
      core2.cmdCombineClick();
      EXPECT_EQ(view2.questions, (std::vector<std::string>{c.question}));
      if (!yes) {
        // No writes nothing, starts nothing, and leaves the choice as it was.
        EXPECT_EQ(events2, (Events{"check " + c.axis + " + " + c.allies, "ask",
                                   "status Combine cancelled: nothing was written"}));
        EXPECT_TRUE(launcher2.written.empty());
        EXPECT_TRUE(view2.combineEnabled);
      } else {
        // Yes reads both once more, keeps the earlier result, then combines.
        Events expected = {"check " + c.axis + " + " + c.allies, "ask", "check " + c.axis + " + " + c.allies};
        // The earlier result is kept in memory before navmeld can replace it, so it has to be read
        // before the first hand-off file is written.
        if (c.earlierResult) expected.push_back("read dod_forestcombined.wpt");
        expected.push_back("write input.txt");
        // Stops here if there are too few events, because the range taken below would otherwise
        // run past the end of the list.
        ASSERT_GE(events2.size(), expected.size());
        // Only the beginning is compared; the start of the script and the console's events are
        // covered by the plain Combine test.
        EXPECT_EQ(Events(events2.begin(), events2.begin() + std::ptrdiff_t(expected.size())), expected);
        EXPECT_EQ(view2.consoles.size(), 1u);
      }
    }
  }
}

// The files can change while the question waits: after a Yes they are read
// once more, and what would now be refused, or asked anew, is.
TEST_F(CoreTest, FilesThatChangeWhileTheQuestionWaitsAreReadAgain) {
  // Two maps, so that Combine has a question to ask and the files have time to change behind it.
  launcher.mapnames = {{"f_axis.wpt", "dod_forest"}, {"a_allies.wpt", "dod_anzio"}};
  core.formLoad();
  choose("f_axis.wpt", "a_allies.wpt");

  // Cut short meanwhile: refused after all.
  view.whileAsked = [&] { launcher.refusals["a_allies.wpt"].refusal = LoadRefusal::kCutShort; };
  // The Yes is given to the question about two maps. It does not cover a file that has become
  // unreadable to navmeld in the meantime.
  view.answers = {true};
  combine();
  // The second check ends in a refusal, which is final: nothing more is asked.
  EXPECT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(lastStatus(), "Combine refused: a_allies.wpt: cut short");
  EXPECT_TRUE(launcher.written.empty());

  // Another map meanwhile: that question is asked too.
  launcher.refusals.clear();
  view.questions.clear();
  // Runs while a question is up. The first question is made from dod_anzio; by the time it is
  // answered the file names dod_kalt.
  view.whileAsked = [&] { launcher.mapnames["a_allies.wpt"] = "dod_kalt"; };
  // Yes to the first question, No to the second. A Yes is good only for the pair it was asked
  // about, so the new pair needs an answer of its own.
  view.answers = {true, false};
  combine();
  // Has to stop on failure, since both questions are then read by index.
  ASSERT_EQ(view.questions.size(), 2u);
  EXPECT_NE(view.questions[0].find("a_allies.wpt names dod_anzio."), std::string::npos) << view.questions[0];
  EXPECT_NE(view.questions[1].find("a_allies.wpt names dod_kalt."), std::string::npos) << view.questions[1];
  EXPECT_EQ(lastStatus(), "Combine cancelled: nothing was written");
  EXPECT_TRUE(launcher.written.empty());
}

TEST_F(CoreTest, OutcomeSaysWhenTheResultReplacedAnEarlierOne) {
  launcher.mapnames = {{"x_axis.wpt", "dod_x"}, {"x_allies.wpt", "dod_x"}};
  // The earlier result is there from the start and, as the fake does not take it away, for every
  // case in the table.
  launcher.files = {"dod_xcombined.wpt"};
  core.formLoad();
  choose("x_axis.wpt", "x_allies.wpt");
  struct Case {
    std::string output;
    int exitStatus;
    // With a warning the line is worded more shortly ("replaced the earlier one, 1 warning"),
    // which leaves room for the count.
    const char* line;
    const char* message;  // nullptr: none
  };
  // Whether an earlier result existed is known from before the start, by the name the Axis file's
  // map gives, here dod_xcombined.wpt. After a failure the box says what became of it: replaced,
  // left as it was, or, with no exit status, one of the two.
  const Case cases[] = {
      {"Saving dod_xcombined.wpt\nDone!\n", 0, "Done: dod_xcombined.wpt written (replaced the earlier one)",
       nullptr},
      {"Saving dod_xcombined.wpt\nWARNING: Waypoint 3 has got no paths!\nDone!\n", 0,
       "Done: dod_xcombined.wpt replaced the earlier one, 1 warning", nullptr},
      {"could not load x_allies.wpt!\nSaving dod_xcombined.wpt\nDone!\n", 3,
       "Failed: dod_xcombined.wpt now holds the Axis file alone",
       "navmeld could not merge x_axis.wpt + x_allies.wpt (exit status 3).\n\nWritten: dod_xcombined.wpt, with the "
       "Axis file x_axis.wpt alone; it replaced the earlier one.\nNot merged: the Allies file x_allies.wpt.\n\n"
       "navmeld's last lines:\ncould not load x_allies.wpt!\nSaving dod_xcombined.wpt\nDone!"},
      {"loading waypoint file: x_axis.wpt\nx_axis.wpt is not a ZARVOK waypoint file!\n", 1,
       "Failed: could not load x_axis.wpt (x_axis.wpt is not a ZARVOK waypoint file)",
       "navmeld failed on x_axis.wpt + x_allies.wpt (exit status 1): it could not load x_axis.wpt (x_axis.wpt is "
       "not a ZARVOK waypoint file).\n\nNothing was written; the earlier dod_xcombined.wpt is as it was.\n\n"
       "navmeld's last lines:\nloading waypoint file: x_axis.wpt\nx_axis.wpt is not a ZARVOK waypoint file!"},
      {"Saving dod_xcombined.wpt\nDone!\n", -1, "Failed, no exit status: dod_xcombined.wpt may or may not be new",
       "navmeld ended on x_axis.wpt + x_allies.wpt with no exit status, before it said what it wrote.\n\n"
       "dod_xcombined.wpt is the earlier file as it was or the whole new result.\n\nnavmeld's last lines:\n"
       "Saving dod_xcombined.wpt\nDone!"},
      // navmeld named another result than the map name gives: nothing is
      // known of an earlier file of that name.
      {"Saving other.wpt\nDone!\n", 0, "Done: other.wpt written", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    doubleClick("x_allies.wpt");
    ConsoleCore* console = combine();
    ASSERT_TRUE(console);
    launcher.lastSession->chunks = {c.output};
    launcher.lastSession->exitStatus = c.exitStatus;
    events.clear();
    EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
    // Stops before front() is called on an empty list.
    ASSERT_FALSE(statusLines().empty());
    // Only the verdict is compared; a warning's own line may follow it.
    EXPECT_EQ(statusLines().front(), c.line);
    EXPECT_EQ(view.consoleViews.back()->messages,
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  // Without an earlier result, the message says nothing of one.
  launcher.files.erase("dod_xcombined.wpt");
  // Choosing again also lets Combine look anew, and this time it finds no earlier result.
  doubleClick("x_allies.wpt");
  ConsoleCore* console = combine();
  // The error line names no file. The name in the box's "could not load x_allies.wpt" comes from
  // the "loading waypoint file" line before it, and the error's text becomes the reason.
  launcher.lastSession->chunks = {
      "loading waypoint file: x_allies.wpt\nERROR: Waypoint file corrupted!\nSaving dod_xcombined.wpt\nDone!\n"};
  launcher.lastSession->exitStatus = 3;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "Failed: dod_xcombined.wpt written with the Axis file alone");
  EXPECT_EQ(view.consoleViews.back()->messages,
            (std::vector<std::string>{"navmeld could not merge x_axis.wpt + x_allies.wpt (exit status 3).\n\n"
                                      "Written: dod_xcombined.wpt, with the Axis file x_axis.wpt alone.\nNot merged: "
                                      "the Allies file x_allies.wpt (navmeld: could not load x_allies.wpt (Waypoint "
                                      "file corrupted)).\n\nnavmeld's last lines:\nloading waypoint file: "
                                      "x_allies.wpt\nERROR: Waypoint file corrupted!\nSaving dod_xcombined.wpt\n"
                                      "Done!"}));
}

// navmeld opens the two files again by name: a file changed after the
// check gives a result that is not the merge checked, which never ends in
// "Done". The changed file is named, and the result undone: the earlier
// one put back, or the new one removed when it is still navmeld's.
TEST_F(CoreTest, ResultOfFilesChangedAfterTheCheckIsUndoneAndNamesTheChangedFile) {
  // The opening of each box about changed files. The sentences after it differ by side and by what
  // could be undone, so the expected messages are put together from these pieces.
  const std::string head = "navmeld did not merge the files that were checked, x_axis.wpt + x_allies.wpt.\n\n";
  const std::string allies =
      "The Allies file x_allies.wpt no longer holds what Combine checked: navmeld read another file, or the file "
      "changed, before it wrote dod_xcombined.wpt.";
  // Stops before the result's name, since one case below has navmeld write a result of another
  // name.
  const std::string axis =
      "The Axis file x_axis.wpt no longer holds what Combine checked: navmeld read another file, or the file "
      "changed, before it wrote ";
  // The box carries navmeld's last lines, which it may stand over.
  const std::string tail = "\n\nnavmeld's last lines:\nSaving dod_xcombined.wpt\nDone!";
  struct Case {
    const char* what;
    // Run after Combine has checked the pair and started the script, but before the core hears of
    // the end. That is the time in which navmeld opens the files by name for itself.
    std::function<void(FakeLauncher*)> change;  // after the check, before navmeld's end
    // Chooses the way back: an earlier result is written over the new one, while without one the
    // new result is removed.
    bool earlier;                               // an earlier result was there
    std::string output;                         // what navmeld printed
    const char* line;
    std::string message;                        // empty: none
    // The calls that touch the folder at the program's end, in order. A result is loaded for
    // checking even when nothing has changed, and exit status 0 alone does not bring the word
    // "Done".
    Events undone;                              // what the end did to the folder
  };
  const std::string saved = "Saving dod_xcombined.wpt\nDone!\n";
  // Before the earlier result is put back, the name is looked at, so that a file someone else has
  // put there is not written over. A result that could not be loaded is replaced without that
  // look. A result under an unexpected name is left, since the expected one was not touched.
  const Case cases[] = {
      {"nothing changed", [](FakeLauncher*) {}, true, saved,
       "Done: dod_xcombined.wpt written (replaced the earlier one)", "", {"load dod_xcombined.wpt"}},
      {"nothing changed, no earlier result", [](FakeLauncher*) {}, false, saved, "Done: dod_xcombined.wpt written",
       "", {"load dod_xcombined.wpt"}},
      {"another file renamed over the Allies file",
       [](FakeLauncher* l) { l->waypoints["x_allies.wpt"] = {1, 2, 3, 4, 5, 6, 7}; }, true, saved,
       "Failed: x_allies.wpt changed after the check",
       head + allies + " The earlier dod_xcombined.wpt is put back." + tail,
       {"load dod_xcombined.wpt", "look at dod_xcombined.wpt", "write dod_xcombined.wpt"}},
      {"another file at the result's name before the earlier one is put back",
       [](FakeLauncher* l) {
         l->waypoints["x_allies.wpt"] = {};
         // At the moment of undoing, the name stands for another file than the one loaded. It is
         // then left alone, and the box says that the earlier result was not put back.
         l->removal = Removal::kAnotherFile;
       },
       true, saved, "Failed: x_allies.wpt changed after the check",
       head + allies +
           " dod_xcombined.wpt is left: it is no longer the file navmeld wrote; the earlier one is not put back over "
           "it." +
           tail,
       {"load dod_xcombined.wpt", "look at dod_xcombined.wpt"}},
      {"the Axis file rewritten, no earlier result", [](FakeLauncher* l) { l->waypoints["x_axis.wpt"][0] = 9; },
       false, saved, "Failed: x_axis.wpt changed after the check",
       head + axis + "dod_xcombined.wpt. dod_xcombined.wpt is removed." + tail,
       {"load dod_xcombined.wpt", "remove dod_xcombined.wpt"}},
      {"another file at the result's name by the time it is removed",
       [](FakeLauncher* l) {
         l->waypoints["x_allies.wpt"] = {};
         // The same with no earlier result: removal is tried once and declines, because the file
         // at that name is not the one that was loaded.
         l->removal = Removal::kAnotherFile;
       },
       false, saved, "Failed: x_allies.wpt changed after the check",
       head + allies + " dod_xcombined.wpt is left: it is no longer the file navmeld wrote." + tail,
       {"load dod_xcombined.wpt", "remove dod_xcombined.wpt"}},
      {"the result cannot be removed",
       [](FakeLauncher* l) {
         l->waypoints["x_allies.wpt"] = {};
         // Removal is attempted and fails for a reason of the system, which the box passes on; the
         // wrong result then stays in the folder.
         l->removal = Removal::kFailed;
       },
       false, saved, "Failed: x_allies.wpt changed after the check",
       head + allies + " dod_xcombined.wpt cannot be removed: Permission denied." + tail,
       {"load dod_xcombined.wpt", "remove dod_xcombined.wpt"}},
      {"the earlier result cannot be put back",
       [](FakeLauncher* l) {
         l->waypoints["x_allies.wpt"] = {};
         // Set after the start, so it does not disturb Combine's own writes and is met only when
         // the earlier result is put back.
         l->writeErrors["dod_xcombined.wpt"] = "No space left on device";
       },
       true, saved, "Failed: x_allies.wpt changed after the check",
       head + allies +
           " The earlier dod_xcombined.wpt cannot be put back: No space left on device; dod_xcombined.wpt holds what "
           "navmeld wrote." +
           tail,
       {"load dod_xcombined.wpt", "look at dod_xcombined.wpt", "write dod_xcombined.wpt"}},
      {"a result that cannot be loaded", [](FakeLauncher* l) { l->loadError = "it does not load"; }, true, saved,
       "Failed: cannot check dod_xcombined.wpt: it does not load",
       "navmeld's result of x_axis.wpt + x_allies.wpt cannot be checked.\n\ndod_xcombined.wpt cannot be read back "
       "to check it: it does not load. The earlier dod_xcombined.wpt is put back." +
           tail,
       {"load dod_xcombined.wpt", "write dod_xcombined.wpt"}},
      {"an Axis file of another map, which names another result",
       [](FakeLauncher* l) { l->mapnames["x_axis.wpt"] = "dod_y"; }, true, "Saving dod_ycombined.wpt\nDone!\n",
       "Failed: x_axis.wpt changed after the check",
       head + axis +
           "dod_ycombined.wpt. It was written in place of dod_xcombined.wpt, which is as it was; dod_ycombined.wpt is "
           "left as navmeld wrote it.\n\nnavmeld's last lines:\nSaving dod_ycombined.wpt\nDone!",
       {"load dod_ycombined.wpt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    launcher2.files = {"x_axis.wpt", "x_allies.wpt"};
    if (c.earlier) launcher2.files.insert("dod_xcombined.wpt");
    launcher2.mapnames = {{"x_axis.wpt", "dod_x"}, {"x_allies.wpt", "dod_x"}};
    // The two sides have different waypoints, so that a change of either can be found in the
    // result and blamed on the right file.
    launcher2.waypoints = {{"x_axis.wpt", {1, 2, 3}}, {"x_allies.wpt", {4, 5}}};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    loadAndChoose(&core2, &view2, "x_axis.wpt", "x_allies.wpt");
    events2.clear();
    core2.cmdCombineClick();
    ASSERT_EQ(view2.consoles.size(), 1u);
    // The second event, right after the check: with an earlier result it is the reading that keeps
    // it, otherwise Combine goes straight to the first hand-off file.
    EXPECT_EQ(events2[1], c.earlier ? "read dod_xcombined.wpt" : "write input.txt");
    // From here on the files are no longer what was checked.
    c.change(&launcher2);
    events2.clear();
    launcher2.lastSession->chunks = {c.output};
    EXPECT_EQ(view2.consoles[0]->consoleReadable(), ConsoleCore::State::Ended);
    Events folder;
    for (const std::string& e : events2)
      if (e.rfind("status ", 0) != 0) folder.push_back(e);
    EXPECT_EQ(folder, c.undone);
    // One line at label 5 on a full panel: a failed check replaces the verdict that navmeld's exit
    // status would have given, and does not add to it.
    EXPECT_EQ(view2.captions[5], c.line);
    const bool failed = !c.message.empty();
    EXPECT_EQ(view2.consoleViews[0]->messages, failed ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(view2.consoleViews[0]->raised, failed ? 1 : 0);
    // What is put back is what was read before the start; what is removed
    // is known by the identity of the file loaded.
    const auto did = [&](const std::string& e) { return std::find(c.undone.begin(), c.undone.end(), e) != c.undone.end(); };
    // The event is logged for a write that fails as well, so the case's error has to be ruled out
    // before the content is expected.
    const bool putBack = did("write dod_xcombined.wpt") && !launcher2.writeErrors.count("dod_xcombined.wpt");
    const auto back = launcher2.written.find("dod_xcombined.wpt");
    // The text is what the fake gave when the earlier result was read before the start. Finding it
    // here proves that the kept bytes were written back.
    EXPECT_EQ(back == launcher2.written.end() ? std::string() : back->second,
              putBack ? "earlier dod_xcombined.wpt" : "");
    // Where nothing was to be removed the identity stays 0. Passing the identity along with the
    // name is what lets the launcher leave another file alone.
    EXPECT_EQ(launcher2.removedIdentity, did("remove dod_xcombined.wpt") ? launcher2.resultIdentity : 0u);
  }
}

// The earlier result is read before navmeld starts, to be put back; one
// that cannot be read stops Combine before anything is written.
TEST_F(CoreTest, EarlierResultThatCannotBeKeptStartsNothing) {
  launcher.mapnames = {{"x_axis.wpt", "dod_x"}, {"x_allies.wpt", "dod_x"}};
  launcher.files = {"dod_xcombined.wpt"};
  // The file is there but cannot be read, so it could not be put back if the merge went wrong.
  launcher.readErrors["dod_xcombined.wpt"] = "Permission denied";
  core.formLoad();
  choose("x_axis.wpt", "x_allies.wpt");
  // No console was opened in this test, so null means that nothing was started.
  EXPECT_EQ(combine(), nullptr);
  // The reading stands between the check and the first write, so a failure here leaves the folder
  // untouched.
  EXPECT_EQ(events, (Events{"check x_axis.wpt + x_allies.wpt", "read dod_xcombined.wpt",
                            "status Combine failed: cannot read dod_xcombined.wpt", "error"}));
  EXPECT_EQ(view.errors.back(), "Cannot read the earlier dod_xcombined.wpt in /home/me/maps to keep it: Permission "
                                "denied. Nothing was written or started.");
  EXPECT_TRUE(view.combineEnabled);
}

TEST_F(CoreTest, SwitchingSidesSelectsTheSidesChosenFile) {
  core.formLoad();
  doubleClick("a_axis.wpt");
  events.clear();
  core.optAlliesClick();
  core.optAxisClick();
  // The switch to Allies selects nothing, as that side has no file yet. The switch back writes its
  // pattern line and then selects the file chosen before.
  EXPECT_EQ(events, (Events{"status File name must be *allies*.wpt", "status File name must be *axis*.wpt",
                            "select a_axis.wpt"}));
}

TEST_F(CoreTest, ConsolesOfTwoFoldersNameTheirFolder) {
  // Both folders can be entered, the starting one too, so that the test can go back to it.
  launcher.folders = {{"/srv/dod", "/srv/dod"}, {kFolder, kFolder}};
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  std::vector<std::string> titles;
  // Titles are collected as text at the time of opening, so the list shows what each console was
  // called then.
  titles.push_back(combine()->title());
  core.folderChosen("/srv/dod");
  choose("a_axis.wpt", "b_allies.wpt");
  titles.push_back(combine()->title());
  doubleClick("b_allies.wpt");
  titles.push_back(combine()->title());
  core.folderChosen(kFolder);
  choose("a_axis.wpt", "b_allies.wpt");
  titles.push_back(combine()->title());
  // The first title names no folder, as there was just one. Once consoles have been opened in a
  // second folder, each new title names its own, also back in the first: "in maps". The number
  // counts equal titles with the folder in them, so dod reaches (2) while maps starts without a
  // number.
  EXPECT_EQ(titles, (std::vector<std::string>{"navmeld: a_axis.wpt + b_allies.wpt",
                                              "navmeld: a_axis.wpt + b_allies.wpt in dod",
                                              "navmeld: a_axis.wpt + b_allies.wpt in dod (2)",
                                              "navmeld: a_axis.wpt + b_allies.wpt in maps"}));
}

TEST_F(CoreTest, LaterConsolesOfOnePairAreNumbered) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  std::vector<std::string> titles;
  for (int i = 0; i < 3; ++i) {
    // Needed in each round, because the Combine before has disabled the button.
    doubleClick("b_allies.wpt");
    titles.push_back(combine()->title());
  }
  // A pair that shares one side with an earlier one is a pair of its own.
  core.optAxisClick();
  launcher.files.insert("c_axis.wpt");
  doubleClick("c_axis.wpt");
  titles.push_back(combine()->title());
  doubleClick("a_axis.wpt");
  core.optAlliesClick();
  launcher.files.insert("c_allies.wpt");
  doubleClick("c_allies.wpt");
  titles.push_back(combine()->title());
  doubleClick("b_allies.wpt");
  titles.push_back(combine()->title());
  // Each pair has its own count. The runs with c_axis.wpt and c_allies.wpt in between do not
  // disturb the first pair, whose fourth console gets (4).
  EXPECT_EQ(titles, (std::vector<std::string>{"navmeld: a_axis.wpt + b_allies.wpt",
                                              "navmeld: a_axis.wpt + b_allies.wpt (2)",
                                              "navmeld: a_axis.wpt + b_allies.wpt (3)",
                                              "navmeld: c_axis.wpt + b_allies.wpt",
                                              "navmeld: a_axis.wpt + c_allies.wpt",
                                              "navmeld: a_axis.wpt + b_allies.wpt (4)"}));
}

// --- The keyboard after a dialog -----------------------------------------------

// After every message box, question and folder chooser the keyboard goes
// back to the list, on the chosen file of the side shown (none: the list's
// current entry), so that Enter never repeats what the box was about.
TEST_F(CoreTest, FocusReturnsToTheListOnTheChosenFileAfterEachDialog) {
  struct Case {
    const char* what;
    // What the user does, on the fixture's own core; the setup that it needs from the fakes is
    // part of it.
    std::function<void()> act;
    // Every move of the keyboard during the act, in order, by the file it was put on. An empty
    // name is the list's current entry, used when the side has no chosen file.
    std::vector<std::string> focusedOn;
  };
  const Case cases[] = {
      {"a refusal's box",
       [this] {
         // Refused only now, after the choice, so that the box comes from Combine.
         launcher.refusals["b_allies.wpt"] = refused(LoadRefusal::kCutShort);
         core.cmdCombineClick();
       },
       {"b_allies.wpt"}},
      {"a file gone",
       [this] {
         launcher.files.erase("a_axis.wpt");
         core.cmdCombineClick();
       },
       {"b_allies.wpt"}},
      {"a write that fails, on the Axis side",
       [this] {
         // The side shown decides where the keyboard goes: on Axis it has to be a_axis.wpt,
         // although the cursor of the list was moved to another file.
         view.selected = Side::Axis;
         core.optAxisClick();
         view.entry = "c_axis.wpt";  // selected, not chosen
         launcher.writeErrors["input.txt"] = "Read-only file system";
         core.cmdCombineClick();
       },
       // Once before the write, and after its box.
       {"a_axis.wpt", "a_axis.wpt"}},
      {"a question answered No",
       [this] {
         // Two map names make Combine ask. After a No there is one move, the one that follows the
         // question.
         launcher.mapnames = {{"a_axis.wpt", "dod_a"}, {"b_allies.wpt", "dod_b"}};
         view.answers = {false};
         core.cmdCombineClick();
       },
       {"b_allies.wpt"}},
      {"a question answered Yes, then the start",
       [this] {
         launcher.mapnames = {{"a_axis.wpt", "dod_a"}, {"b_allies.wpt", "dod_b"}};
         // After a Yes there are two: one when the question closes, one when the program is
         // started.
         view.answers = {true};
         core.cmdCombineClick();
       },
       {"b_allies.wpt", "b_allies.wpt"}},
      {"a folder chosen: nothing chosen there",
       [this] {
         launcher.folders["/srv/dod"] = "/srv/dod";
         core.folderChosen("/srv/dod");
       },
       {""}},
      {"a folder chooser cancelled",
       [this] {
         // Taken here and not assumed to be the starting folder, since an earlier case has moved
         // this same core to another one.
         const std::string before = core.folder();
         core.folderChosen("");
         EXPECT_EQ(core.folder(), before);
         EXPECT_EQ(core.chosenAlliesFile(), "b_allies.wpt");
       },
       {"b_allies.wpt"}},
      {"a folder that cannot be entered",
       [this] { core.folderChosen("/root"); },
       {"b_allies.wpt"}},
      {"wptview that cannot start",
       [this] {
         // Set ahead of the run; it has no effect until the Picture button is pressed.
         launcher.pictureError = "Permission denied";
         ConsoleCore* console = combine();
         // The run has to end with a written result, as without one the button has nothing to show
         // and no box would come up.
         launcher.lastSession->chunks = {"Saving x.wpt\n"};
         console->consoleReadable();
         core.cmdPictureClick();
       },
       {"b_allies.wpt", "b_allies.wpt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh window for each case, both sides chosen.
    events.clear();
    // The cases share one core and one set of fakes, so what a case may have recorded or set up is
    // cleared before the next: an error left behind would stop its choices or its Combine.
    view.focusedOn.clear();
    view.errors.clear();
    launcher.refusals.clear();
    launcher.writeErrors.clear();
    launcher.pictureError.clear();
    launcher.mapnames.clear();
    // Loading again gives the window a fresh panel and the Axis side; the working folder is not
    // put back by it.
    core.formLoad();
    choose("a_axis.wpt", "b_allies.wpt");
    launcher.files.insert("c_axis.wpt");
    // Cleared once more after the setup, so that only the moves made by the act are compared.
    view.focusedOn.clear();
    c.act();
    EXPECT_EQ(view.focusedOn, c.focusedOn);
  }
}

// The window opens with the keyboard on the list, on the file the command
// line chose, after any box at start.
TEST_F(CoreTest, StartPutsTheKeyboardOnTheList) {
  // The file is known by its full path, as the command line gives it; the list and the keyboard
  // then use the bare name.
  launcher.files = {"/home/me/maps/x_allies.wpt"};
  launcher.folders["/home/me/maps"] = "/home/me/maps";
  core.start("/home/me/maps/x_allies.wpt");
  EXPECT_EQ(view.focusedOn, std::vector<std::string>{"x_allies.wpt"});
  Events events2;
  FakeView view2(&events2);
  FakeLauncher launcher2(&events2);
  MeldpanelCore core2(&view2, &launcher2, kFolder);
  // Neither a folder nor a file, so a box comes up during the start and the keyboard has to come
  // back from it.
  core2.start("/nowhere");
  EXPECT_EQ(view2.errors.size(), 1u);
  // The start may move the keyboard more than once, so the number is left open; what matters is
  // that it moved and, in the next check, that no move was to a file.
  EXPECT_FALSE(view2.focusedOn.empty());
  for (const std::string& name : view2.focusedOn) EXPECT_EQ(name, "");
}

// --- The picture of the result ------------------------------------------------

// The Picture button shows the last result written, once there is one, by
// wptview through the launcher; where wptview cannot start, a line and a
// box say why.
TEST_F(CoreTest, PictureShowsTheLastResultWritten) {
  launcher.mapnames = {{"a_axis.wpt", "dod_harbor"}, {"b_allies.wpt", "dod_harbor"}};
  core.formLoad();
  // Before any result is written the button is off.
  EXPECT_FALSE(view.pictureEnabled);
  choose("a_axis.wpt", "b_allies.wpt");
  struct Case {
    std::string output;
    // Statuses 0 and 3 both leave a written result and so change what the button shows; with 1 and
    // with -1 it keeps the last one that is known to be written.
    int exitStatus;
    bool enabled;  // after this run
    const char* shown;  // what the button then shows; nullptr: nothing
  };
  // The rows build on each other. The first failure leaves the button off, the success turns it
  // on, the next failure keeps dod_harborcombined.wpt, status 3 moves it to dod_othercombined.wpt,
  // and the run without an exit status leaves it there.
  const Case cases[] = {
      // Nothing written: the button stays as it was.
      {"", 1, false, nullptr},
      {"Saving dod_harborcombined.wpt\nDone!\n", 0, true, "dod_harborcombined.wpt"},
      {"", 1, true, "dod_harborcombined.wpt"},
      // navmeld's own name for the result.
      {"Saving dod_othercombined.wpt\nDone!\n", 3, true, "dod_othercombined.wpt"},
      {"Saving dod_harborcombined.wpt\nDone!\n", -1, true, "dod_othercombined.wpt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + std::to_string(c.exitStatus));
    doubleClick("b_allies.wpt");
    ConsoleCore* console = combine();
    ASSERT_TRUE(console);
    if (!c.output.empty()) launcher.lastSession->chunks = {c.output};
    launcher.lastSession->exitStatus = c.exitStatus;
    EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
    EXPECT_EQ(view.pictureEnabled, c.enabled);
    events.clear();
    view.said.clear();
    core.cmdPictureClick();
    if (!c.shown) {
      // With nothing to show, the handler does nothing at all, even when it is called while the
      // button is off.
      EXPECT_EQ(events, Events{});
      continue;
    }
    // The launcher is asked first and the line written after, since it has to say whether the
    // picture came up.
    EXPECT_EQ(events, (Events{std::string("picture ") + c.shown, std::string("status Picture: wptview shows ") + c.shown}));
    EXPECT_EQ(view.said, std::vector<std::string>{std::string("Picture: wptview shows ") + c.shown});
  }

  // wptview cannot start: the reason, in a line and a box.
  launcher.pictureError = "/opt/navmeld/wptview is not there";
  // The fixture's boxes are counted from here, so the check below asks for exactly one more.
  const size_t errors = view.errors.size();
  events.clear();
  core.cmdPictureClick();
  // The result is still the one from the run with status 3, since the last run said nothing
  // certain.
  EXPECT_EQ(events, (Events{"picture dod_othercombined.wpt", "status No picture: /opt/navmeld/wptview is not there",
                            "error"}));
  ASSERT_EQ(view.errors.size(), errors + 1);
  EXPECT_EQ(view.errors.back(),
            "wptview cannot show the picture of dod_othercombined.wpt: /opt/navmeld/wptview is not there.");

  // Another folder: its results are not the one shown.
  launcher.folders["/srv/dod"] = "/srv/dod";
  core.folderChosen("/srv/dod");
  // The name was good in the old folder only; with the folder changed there is no result to show.
  EXPECT_FALSE(view.pictureEnabled);
  events.clear();
  core.cmdPictureClick();
  EXPECT_EQ(events, Events{});
}

TEST_F(CoreTest, ResultGivenAtStartWhosePictureCannotOpenSaysWhy) {
  launcher.files = {"/home/me/maps/dod_harborcombined.wpt"};
  launcher.folders["/home/me/maps"] = "/home/me/maps";
  // The start goes the same way as the button, so the reason is given in the same two places, a
  // line and a box.
  launcher.pictureError = "Permission denied";
  core.start("/home/me/maps/dod_harborcombined.wpt");
  // The first label after the Load's three lines says why the file was not chosen; the failed
  // picture comes below it.
  EXPECT_EQ(view.captions[3], "Not chosen, a merged result: \"dod_harborcombined.wpt\"");
  EXPECT_EQ(view.captions[4], "No picture: Permission denied");
  EXPECT_EQ(view.errors, std::vector<std::string>{"wptview cannot show the picture of dod_harborcombined.wpt: "
                                                  "Permission denied."});
  // The button tries again.
  EXPECT_TRUE(view.pictureEnabled);
}

// --- What a screen reader is told ------------------------------------------

// Each thing the user does is told once, all its lines in one notice, and
// the list is named after its side; the window's start is not told.
TEST_F(CoreTest, EachStepIsToldAsOneNoticeAndTheListNamedAfterItsSide) {
  launcher.files = {"a_axis.wpt", "my b_allies.wpt", "b_allies.wpt"};
  // Two maps, so that the second choice brings a note and each Combine a question.
  launcher.mapnames = {{"a_axis.wpt", "dod_anzio"}, {"b_allies.wpt", "dod_kalt"}};
  core.formLoad();
  // The Load wrote three lines and none of them was told.
  EXPECT_EQ(view.said, std::vector<std::string>{});
  // The list's name, which is read out when the keyboard reaches it, follows the side along with
  // the filter.
  EXPECT_EQ(view.listName, "Axis waypoint files");
  doubleClick("a_axis.wpt");
  core.optAlliesClick();
  EXPECT_EQ(view.listName, "Allies waypoint files");
  doubleClick("my b_allies.wpt");
  doubleClick("b_allies.wpt");
  // No to the first Combine, Yes to the second. No double-click is needed between them, since a No
  // leaves the button enabled.
  view.answers = {false, true};
  combine();
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  launcher.lastSession->chunks = {"Saving dod_anziocombined.wpt\nDone!\n"};
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // One entry for each step, in order: two choices, a switch, a refused name, a No, a start and an
  // end. Lines that belong to one step share an entry, such as the choice of b_allies.wpt and its
  // note.
  EXPECT_EQ(view.said, (std::vector<std::string>{
                           "AXIS waypoint file = a_axis.wpt",
                           kAlliesPattern,
                           "Not chosen, the name has a blank: \"my b_allies.wpt\"",
                           "ALLIES waypoint file = b_allies.wpt\nNote: different maps: dod_anzio and dod_kalt",
                           "Combine cancelled: nothing was written",
                           "Running...\nI hope this worked!\n" + std::string(kAgainHint),
                           "Done: dod_anziocombined.wpt written",
                       }));
  // After each question, and once started, the keyboard is back on the
  // list, on the side's chosen file.
  EXPECT_EQ(view.focusedOn, (std::vector<std::string>{"b_allies.wpt", "b_allies.wpt", "b_allies.wpt"}));
  // A start on a file tells its choice, a folder chosen what it changed.
  view.said.clear();
  launcher.folders["/home/me/other"] = "/home/me/other";
  // The new banner and the line about the cleared choices come from one act, so they are one
  // notice.
  core.folderChosen("/home/me/other");
  EXPECT_EQ(view.said, (std::vector<std::string>{"navmeld merges the .wpt files of /home/me/other\nChoices "
                                                 "cleared: choose both files anew"}));
  Events events2;
  FakeView view2(&events2);
  FakeLauncher launcher2(&events2);
  launcher2.files = {"/home/me/maps/x_axis.wpt"};
  launcher2.folders["/home/me/maps"] = "/home/me/maps";
  MeldpanelCore core2(&view2, &launcher2, kFolder);
  core2.start("/home/me/maps/x_axis.wpt");
  // The Load runs inside the start, and its banners are still left out; only the choice the
  // command line made is told.
  EXPECT_EQ(view2.said, std::vector<std::string>{"AXIS waypoint file = x_axis.wpt"});
}

// A message box is read out by itself: the lines of a step that shows one
// are not told as well.
TEST_F(CoreTest, WhatAMessageBoxSaysIsNotToldAgain) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  // The two choices have been told, and must not be mistaken for what the boxes leave unsaid.
  view.said.clear();
  launcher.files.erase("a_axis.wpt");
  combine();
  EXPECT_EQ(view.errors.size(), 1u);
  // Nothing told at the refusal: the box says it.
  EXPECT_EQ(view.said, std::vector<std::string>{});
  // Nor at a refusal of what navmeld would refuse.
  launcher.files.insert("a_axis.wpt");
  // The file is back, but now the other one would be refused, so the box comes from the check and
  // not from the test for presence.
  launcher.refusals["b_allies.wpt"] = refused(LoadRefusal::kCutShort);
  combine();
  // Needed for the Combine further down, which has to get as far as a console.
  launcher.refusals.clear();
  EXPECT_EQ(view.errors.size(), 2u);
  EXPECT_EQ(view.said, std::vector<std::string>{});
  // Back on the list after each box.
  EXPECT_EQ(view.focusedOn, (std::vector<std::string>{"b_allies.wpt", "b_allies.wpt"}));
  launcher.files.insert("a_axis.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  view.said.clear();
  launcher.lastSession->chunks = {"a_axis.wpt is not a ZARVOK waypoint file!\n"};
  launcher.lastSession->exitStatus = 1;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // A failed merge shows its box on the console's window. It is counted there and not among the
  // main window's errors.
  EXPECT_EQ(view.consoleViews.back()->messages.size(), 1u);
  EXPECT_EQ(view.said, std::vector<std::string>{});
  core.folderChosen("/nowhere");
  EXPECT_EQ(view.said, std::vector<std::string>{});
  core.start("/nowhere/x.txt");
  // Four boxes of the main window: the missing file, the refused file, the folder and the start.
  // The console's box is not one of them.
  EXPECT_EQ(view.errors.size(), 4u);
  EXPECT_EQ(view.said, std::vector<std::string>{});
}

#ifdef _WIN32
// Names reach navmeld in the ANSI code page (1252 under the tests): a name
// it cannot spell exactly is refused, one it can is handed on in its bytes.
TEST_F(CoreTest, NameOutsideTheCodePageIsRefusedAndOneInsideHandedOnInItsBytes) {
  // The bytes expected below are those of code page 1252. Under another one they would mean
  // nothing, so the test stops here.
  ASSERT_EQ(GetACP(), 1252u);
  core.formLoad();
  // The names are in UTF-8, as the core holds them; neither Cyrillic nor Japanese letters exist in
  // code page 1252.
  for (const char* name : {"\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0_axis.wpt",  // карта
                           "\xE6\x97\xA5\xE6\x9C\xAC_axis.wpt"}) {              // 日本
    doubleClick(name);
    // The panel shows the name in full, since only navmeld's reading of it is limited to the code
    // page.
    EXPECT_EQ(lastStatus(), std::string("Not chosen, outside the code page: \"") + name + "\"");
    EXPECT_EQ(core.chosenAxisFile(), "none");
  }
  // The second name is split into two literals because its next letter, "e", is a hexadecimal
  // digit and would be taken into the escape before it.
  choose("Jos\xC3\xA9_axis.wpt", "Stra\xC3\x9F" "e_allies.wpt");  // José, Straße
  combine();
  // Two bytes of UTF-8 have become one in each name: C3 A9 is E9, and C3 9F is DF.
  EXPECT_EQ(launcher.written["input.txt"], "Jos\xE9_axis.wpt\r\nStra\xDF" "e_allies.wpt\r\n \r\n");
}

// A listed name that Windows takes for a device is shown, and refused when
// chosen: opening it would open the device (AUX, a serial port) and hang.
TEST_F(CoreTest, DeviceNamesAreNeverOpened) {
  core.formLoad();
  choose("good_axis.wpt", "good_allies.wpt");
  events.clear();
  // Windows goes by the part before the first dot and by no particular case, so "aux" counts as
  // the device although an ending follows.
  doubleClick("aux.allies.wpt");
  // There is no "check" before the refusal: the name is judged before the loader could open
  // anything. The list then returns to the file that the side keeps.
  EXPECT_EQ(events, (Events{"status Not chosen, a Windows device name: \"aux.allies.wpt\"", "select good_allies.wpt"}));
  EXPECT_EQ(core.chosenAlliesFile(), "good_allies.wpt");

  // Nor is the command line's: not even looked at.
  Events events2;
  FakeView view2(&events2);
  FakeLauncher launcher2(&events2);
  // The fake says that this file exists, so the refusal can only come from its name.
  launcher2.files = {"C:\\maps\\COM1.x_axis.wpt"};
  MeldpanelCore core2(&view2, &launcher2, kFolder);
  core2.start("C:\\maps\\COM1.x_axis.wpt");
  EXPECT_EQ(core2.chosenAxisFile(), "none");
  EXPECT_EQ(view2.errors, (std::vector<std::string>{"meldpanel cannot open C:\\maps\\COM1.x_axis.wpt: its name is a "
                                                    "Windows device name. It shows the folder it was started in."}));
  for (const std::string& e : events2) EXPECT_EQ(e.rfind("check", 0), std::string::npos) << e;
}
#endif

// Every line that says how a choice or a merge went begins with its
// verdict, and keeps it and the words around the names whole in a label of
// some fifty characters, however long the names: map names of 23 and of 60
// letters (the latter cut to 31 in the file, whole in the file's name).
TEST_F(CoreTest, VerdictsShowWholeWithLongNames) {
  // 23 letters is a name that the file can store in full; 60 is one that it cannot.
  for (size_t letters : {size_t(23), size_t(60)}) {
    std::string map = "dod_";
    // Fills the name up with the alphabet, starting over after "z": 19 letters after "dod_" for
    // the short name, 56 for the long one.
    for (size_t k = 0; map.size() < letters; ++k) map += char('a' + k % 26);
    const std::string axis = map + "_axis.wpt", allies = map + "_allies.wpt", other = map + "x_allies.wpt";
    // The stored name has 31 characters at most, so the short one stays whole. The long one gives
    // a result name of 31 + 12 = 43 characters, which hardly leaves room for words in a label of
    // fifty.
    const std::string stored = map.substr(0, 31), result = stored + "combined.wpt";
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    launcher2.files = {axis, allies, other, result};
    // The third file's map name is cut to 20 characters, which makes it differ from the others and
    // brings up the longest note, the one with two map names.
    launcher2.mapnames = {{axis, stored}, {allies, stored}, {other, stored.substr(0, 20)}};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    std::vector<StatusLine> lines;
    // Copies the lines now on the panel, since later ones will push them out. Blank labels are
    // skipped, and so are the pattern lines, which hold no verdict. A line still on the panel at
    // the next call is copied again, which does no harm.
    auto keep = [&] {
      for (const StatusLine& line : view2.lines)
        if (!line.parts.empty() && line.parts[0].text.rfind("File name", 0) != 0) lines.push_back(line);
    };
    loadAndChoose(&core2, &view2, axis, other);  // a note of two maps
    view2.entry = allies;
    // The pair now names one map, so the Combine below starts without a question.
    core2.filFilesDblClick();
    // The blank after the first letter gets the name refused; the Allies file chosen just before
    // stays.
    view2.entry = "a " + allies;
    core2.filFilesDblClick();  // refused
    keep();
    launcher2.refusals[allies] = refused(LoadRefusal::kCutShort);
    core2.cmdCombineClick();  // refused
    launcher2.refusals.clear();
    core2.cmdCombineClick();
    ASSERT_EQ(view2.consoles.size(), 1u);
    // The result was in the folder before the start, so the outcome also has to say that it
    // replaced an earlier one.
    launcher2.lastSession->chunks = {"Saving " + result + "\nDone!\n"};
    view2.consoles.back()->consoleReadable();  // done, replaced
    keep();
    view2.entry = allies;
    // Enables Combine again for the second run, which is to end in a failure.
    core2.filFilesDblClick();
    core2.cmdCombineClick();
    launcher2.lastSession->chunks = {"could not load x!\nSaving " + result + "\nDone!\n"};
    launcher2.lastSession->exitStatus = 3;
    // The second console, by now the last one, with the second session's status 3.
    view2.consoles.back()->consoleReadable();  // failed, Axis alone
    keep();
    // Makes sure that the loop below has lines to look at; with an empty list it would pass
    // without having checked anything.
    ASSERT_GE(lines.size(), 12u);
    for (const StatusLine& line : lines) {
      SCOPED_TRACE(line.whole());
      // fitsIn(50) gives the measure, a test for whether a text fits fifty characters. A real view
      // would measure with its font; the cutting is the same.
      const std::string shown = fitStatusLine(line, fitsIn(50));
      // The first part is the verdict; whatever is never shortened shows.
      EXPECT_EQ(shown.rfind(line.parts[0].text, 0), 0u) << shown;
      // Parts that may not be shortened have to be found whole in the cut line. Those that may be,
      // such as file names, are allowed to lose letters.
      for (const StatusPart& part : line.parts) {
        if (part.shorten == Shorten::Never) {
          EXPECT_NE(shown.find(part.text), std::string::npos) << shown;
        }
      }
      // The result itself has to fit: it is not enough that the verdict survives if the line is
      // still too long for the label.
      EXPECT_TRUE(fitsIn(50)(shown)) << shown;
    }
  }
}

}  // namespace

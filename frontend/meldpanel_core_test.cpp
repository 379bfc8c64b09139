// Tests of meldpanel's core: every handler, the status panel, Combine's
// steps and failures, the console's transcript and the outcome line, against
// a fake view and a fake launcher, in process; and the folder listing and
// the real launcher's file checks against a scratch folder. Built natively
// and as a Windows program run under Wine.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "folder_files.h"
#include "meldpanel_core.h"
#include "test_support.h"

namespace {

// The fakes never touch this folder on disk. It is passed to the core as plain text and comes back
// in the second banner line and in the failure messages, so kBanner2 and the messages expected
// below must change together with it.
const char kFolder[] = "/home/me/maps";
const char kBanner1[] = "meldpanel: the waypoint file combiner";
const char kBanner2[] = "navmeld merges the .wpt files of /home/me/maps";
// These are the whole status lines an option click writes. The list's pattern itself is checked
// separately, through FakeView::pattern.
const char kAxisPattern[] = "File name must be *axis*.wpt";
const char kAlliesPattern[] = "File name must be *allies*.wpt";

// What the fakes saw, in order, across the view and the launcher.
using Events = std::vector<std::string>;

// A session whose console prints `chunks` (an empty chunk: nothing there at
// that read), then closes; the program's end is seen `endPolls` looks after
// the close.
class FakeSession : public ConsoleSession {
 public:
  // `destroyed` may be null. The flag lives outside the session, so a test can still read it once
  // the session is gone.
  FakeSession(Events* events, bool* destroyed) : events_(events), destroyed_(destroyed) {}
  ~FakeSession() override {
    if (destroyed_) *destroyed_ = true;
  }
  // The attempt is logged before the refusal is looked at, so Events shows keys that were refused
  // too, while `typed` gathers just the accepted ones.
  bool typeKeys(const std::string& keys, std::string* error) override {
    events_->push_back("type " + keys);
    if (!typeError.empty()) {
      *error = typeError;
      return false;
    }
    typed += keys;
    return true;
  }
  // No test waits on this handle: the tests call consoleReadable() themselves in place of an event
  // loop.
  intptr_t waitHandle() const override { return 42; }
  // Hands out at most one chunk per call. With chunks "ab", "" and "c" and a large enough buffer
  // the calls return 2, 0, 1 and then -1, or 0 for good while `closes` is false. A chunk larger
  // than the buffer is delivered in pieces, its rest staying at the front of the queue.
  long readOutput(char* buffer, size_t size) override {
    if (chunks.empty()) return closes ? -1 : 0;
    std::string& chunk = chunks.front();
    // An empty chunk here was put in by the test, since one that has been read out is removed
    // below at once. It has to be popped as well, or the session would answer 0 for ever and never
    // reach the chunks behind it.
    if (chunk.empty()) {
      chunks.pop_front();
      return 0;
    }
    const size_t n = std::min(size, chunk.size());
    chunk.copy(buffer, n);
    chunk.erase(0, n);
    if (chunk.empty()) chunks.pop_front();
    return long(n);
  }
  // Counts down on its own, whatever the console does: with endPolls at 2 the answers are false,
  // false, true. It can thus report an end while `closes` is still false, which
  // EndLineWaitsForTheConsoleToClose relies on. The status is left alone until the answer is true.
  bool ended(int* status) override {
    if (endPolls > 0) {
      --endPolls;
      return false;
    }
    *status = exitStatus;
    return true;
  }

  // Untouched, these fields describe a program that prints nothing, closes its console at the
  // first read and ends at once with status 0. Tests change them after Combine, because the
  // session does not exist before then.
  std::deque<std::string> chunks;
  bool closes = true;
  int endPolls = 0;
  int exitStatus = 0;
  std::string typeError;
  std::string typed;

 private:
  Events* events_;
  bool* destroyed_;
};

// Stands in for the folder and the script with plain maps and sets. A file exists when its name is
// in `files`; bytes written land in `written` and do not make the name a plain file here.
class FakeLauncher : public Launcher {
 public:
  explicit FakeLauncher(Events* events) : events_(events) {}
  bool isPlainFile(const std::string& name) override { return files.count(name) > 0; }
  bool writeFile(const std::string& name, const std::string& bytes, std::string* error) override {
    // Logged before the refusal check, so a write that fails still shows up in the order of events
    // the failure cases expect.
    events_->push_back("write " + name);
    auto refused = writeErrors.find(name);
    if (refused != writeErrors.end()) {
      *error = refused->second;
      return false;
    }
    written[name] = bytes;
    return true;
  }
  std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, std::string* error) override {
    events_->push_back("start " + scriptName);
    if (!startError.empty()) {
      *error = startError;
      return nullptr;
    }
    // One flag serves every session of this launcher: a start clears it and the destruction of any
    // session sets it. With several sessions alive it does not tell which of them went.
    auto session = std::make_unique<FakeSession>(events_, &sessionDestroyed);
    sessionDestroyed = false;
    session->typeError = typeError;
    // A borrowed pointer: the session belongs to whoever takes the returned unique_ptr. It dangles
    // once that console is destroyed, and the next start overwrites it, so a test with two
    // consoles has to save the first one.
    lastSession = session.get();
    return session;
  }

  std::set<std::string> files;
  std::map<std::string, std::string> writeErrors;
  std::string startError;
  std::string typeError;  // given to every session started
  std::map<std::string, std::string> written;
  FakeSession* lastSession = nullptr;
  bool sessionDestroyed = false;

 private:
  Events* events_;
};

// Keeps its own copy of what was shown, apart from ConsoleCore's transcript, so a test can check
// that the two agree. `raised` is a count, which also catches a console brought to the front
// twice.
class FakeConsoleView : public ConsoleView {
 public:
  void appendText(const std::string& more) override { text += more; }
  void restoreAndRaise() override { ++raised; }
  std::string text;
  int raised = 0;
};

// A window with a list whose entries the test sets.
class FakeView : public MeldpanelView {
 public:
  explicit FakeView(Events* events) : events_(events) {}
  void setLabelCaption(int index, const std::string& text, Elide elide) override {
    // A new line lands on an empty label, or on label 5 once the panel
    // moves up; the captions moved up are not new.
    if (!text.empty() && (index == 5 || captions.at(size_t(index)).empty())) events_->push_back("status " + text);
    // The test above compares against the old caption, so the new one may be stored only after it.
    // at() throws on an index beyond label 6, which makes a wrong index from the core fail the
    // test.
    captions.at(size_t(index)) = text;
    elides.at(size_t(index)) = elide;
  }
  void setCombineEnabled(bool enabled) override { combineEnabled = enabled; }
  // Just records the side. Running a click handler from here would break the rule of
  // MeldpanelView::selectOption and write a second pattern line during the Load.
  void selectOption(Side side) override { selected = side; }
  // Setting a pattern lists the folder anew, so it counts as a listing just as refreshList() does.
  // Tests therefore compare `listings` before and after a step, not with a fixed number.
  void setListPattern(const std::string& newPattern) override {
    pattern = newPattern;
    ++listings;
  }
  std::string listPattern() override { return pattern; }
  void refreshList() override { ++listings; }
  std::string chosenListEntry() override { return entry; }
  // The text goes to `errors` and a bare "error" to the events, so the order of steps and the
  // wording are checked separately.
  void showError(const std::string& message) override {
    errors.push_back(message);
    events_->push_back("error");
  }
  // Does what a real window must do: takes ownership of the core and attaches its view to it. The
  // view sits behind a unique_ptr, so the pointer given to attach() stays valid when the vector
  // grows with the next console.
  void openConsole(std::unique_ptr<ConsoleCore> console) override {
    events_->push_back("open " + console->title());
    consoleViews.push_back(std::make_unique<FakeConsoleView>());
    console->attach(consoleViews.back().get());
    consoles.push_back(std::move(console));
  }

  std::vector<std::string> captions = std::vector<std::string>(7);
  std::vector<Elide> elides = std::vector<Elide>(7, Elide::End);
  bool combineEnabled = true;  // the core must disable it on Load
  // Starts on the side the Load does not pick, so the test of the Load sees whether the core
  // really selected Axis.
  Side selected = Side::Allies;
  std::string pattern;
  int listings = 0;
  std::string entry;
  std::vector<std::string> errors;
  // Declared before `consoles` on purpose: members are destroyed in reverse order, so every
  // ConsoleCore goes before the view it points to.
  std::vector<std::unique_ptr<FakeConsoleView>> consoleViews;
  std::vector<std::unique_ptr<ConsoleCore>> consoles;

 private:
  Events* events_;
};

class CoreTest : public testing::Test {
 protected:
  // The fields below are built in the order of their declaration, and this order matters: the view
  // and the launcher point to `events`, and the core points to both of them. Destruction runs the
  // other way round, so the core goes before what it uses.
  CoreTest() : view(&events), launcher(&events), core(&view, &launcher, kFolder) {}

  // The entry stays set after the call, so a later bare filFilesDblClick() would choose it again.
  // An empty entry stands for a double-click beside the list's entries.
  void doubleClick(const std::string& entry) {
    view.entry = entry;
    core.filFilesDblClick();
  }
  // Both sides chosen, as a user does it, and both files there.
  void choose(const std::string& axis, const std::string& allies) {
    // Puts both names into the launcher first, because Combine checks that the files are still
    // there. Tests that only choose can call doubleClick() alone.
    launcher.files.insert(axis);
    launcher.files.insert(allies);
    // The option is marked before its handler is called, since a real control changes state first
    // and reports the click afterwards. Allies comes second, so it is the selected side when this
    // helper returns.
    view.selected = Side::Axis;
    core.optAxisClick();
    doubleClick(axis);
    view.selected = Side::Allies;
    core.optAlliesClick();
    doubleClick(allies);
    // A failed ASSERT in a helper leaves just the helper, not the calling test, which then goes on
    // without both sides chosen.
    ASSERT_TRUE(view.combineEnabled);
  }
  // Searches from the bottom for the first caption with text: after the Load it returns label 2,
  // on a full panel label 5. An empty line appended last would be skipped over.
  std::string lastStatus() const {
    for (int k = 6; k >= 0; --k)
      if (!view.captions[size_t(k)].empty()) return view.captions[size_t(k)];
    return "";
  }
  // Combine on a chosen pair, events of the choice left out.
  ConsoleCore* combine() {
    // Returns the newest console, which is the one just opened if Combine worked. After a failure
    // it returns null only when no earlier Combine opened one; otherwise the caller would get the
    // earlier console.
    events.clear();
    core.cmdCombineClick();
    return view.consoles.empty() ? nullptr : view.consoles.back().get();
  }
  std::vector<std::string> statusLines() const {
    std::vector<std::string> lines;
    for (const std::string& e : events)
      if (e.rfind("status ", 0) == 0) lines.push_back(e.substr(7));
    return lines;
  }

  Events events;
  FakeView view;
  FakeLauncher launcher;
  MeldpanelCore core;
};

// --- Load, options, double-click -------------------------------------------

TEST_F(CoreTest, LoadShowsTheBannersAndTheAxisFiles) {
  // The fake view starts with Combine enabled and Allies selected, the opposite of what the Load
  // must leave, so these checks cannot pass by default.
  core.formLoad();
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
  // The folder banner is shortened in the middle, so the folder's own name shows.
  EXPECT_EQ(view.elides[1], Elide::Middle);
  EXPECT_EQ(view.elides[0], Elide::End);
  EXPECT_EQ(view.elides[2], Elide::End);
  EXPECT_EQ(view.selected, Side::Axis);
  EXPECT_EQ(view.pattern, "*axis*.wpt");
  EXPECT_FALSE(view.combineEnabled);
  EXPECT_EQ(core.chosenAxisFile(), "none");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
  // The core keeps its own copy of the captions, from which it moves lines up. The two must stay
  // equal, or later moves would show other text than the panel did.
  for (int k = 0; k < 7; ++k) EXPECT_EQ(core.labelCaption(k), view.captions[size_t(k)]);
}

TEST_F(CoreTest, TypicalChoiceEnablesCombineAndSwitchingKeepsBothNames) {
  core.formLoad();
  doubleClick("dod_x_axis.wpt");
  EXPECT_FALSE(view.combineEnabled);
  core.optAlliesClick();
  EXPECT_EQ(view.pattern, "*allies*.wpt");
  doubleClick("DOD_Y_ALLIES.WPT");
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern,
                                                     "AXIS waypoint file = dod_x_axis.wpt", kAlliesPattern,
                                                     "ALLIES waypoint file = DOD_Y_ALLIES.WPT", ""}));
  EXPECT_TRUE(view.combineEnabled);

  // The six labels are full at this point, three lines from the Load and three from the choices.
  // The seventh line pushes the first banner out and lands on label 5.
  core.optAxisClick();
  EXPECT_EQ(view.pattern, "*axis*.wpt");
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner2, kAxisPattern, "AXIS waypoint file = dod_x_axis.wpt",
                                                     kAlliesPattern, "ALLIES waypoint file = DOD_Y_ALLIES.WPT",
                                                     kAxisPattern, ""}));
  EXPECT_EQ(core.chosenAxisFile(), "dod_x_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "DOD_Y_ALLIES.WPT");
  // The option switch does not recompute Combine.
  EXPECT_TRUE(view.combineEnabled);
}

TEST_F(CoreTest, ChoosingAgainReplacesTheNameOfTheSelectedSideOnly) {
  core.formLoad();
  // Both choices stay readable as lines of the panel, which is a log; what the core will combine
  // is just the last name chosen for the side.
  doubleClick("a_axis.wpt");
  doubleClick("b_axis.wpt");
  EXPECT_EQ(view.captions[3], "AXIS waypoint file = a_axis.wpt");
  EXPECT_EQ(view.captions[4], "AXIS waypoint file = b_axis.wpt");
  EXPECT_EQ(core.chosenAxisFile(), "b_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
}

TEST_F(CoreTest, DoubleClickBesideTheEntriesChoosesNothing) {
  core.formLoad();
  // An empty entry must leave the panel as it was: a line here would show an empty name, and
  // storing it would replace "none".
  doubleClick("");
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
  EXPECT_EQ(core.chosenAxisFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
}

TEST_F(CoreTest, NameWithWhiteSpaceIsRefusedAndTheSideKeepsItsChoice) {
  struct Case {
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
  // A complete valid pair comes first, so each refusal has something to lose: the stored names and
  // the enabled Combine must all survive it. Allies is selected afterwards, so the names in the
  // table are tried on that side.
  choose("good_axis.wpt", "good_allies.wpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doubleClick(c.name);
    EXPECT_EQ(lastStatus(), c.line);
    EXPECT_EQ(core.chosenAlliesFile(), "good_allies.wpt");
    EXPECT_EQ(core.chosenAxisFile(), "good_axis.wpt");
    EXPECT_TRUE(view.combineEnabled);
  }
  // On the Axis side, with nothing chosen before: it stays "none".
  MeldpanelCore fresh(&view, &launcher, kFolder);
  // The second core shares the view with the first one. Its Load switches Combine off again, so
  // the check at the end shows that a refused name did not switch it on.
  fresh.formLoad();
  view.entry = "my axis.wpt";
  fresh.filFilesDblClick();
  EXPECT_EQ(fresh.chosenAxisFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
}

TEST_F(CoreTest, NameWithOtherControlCharactersIsChosenAndShownInOneLine) {
  core.formLoad();
  // The escape ends at the underscore, which is no hexadecimal digit, so the name holds the single
  // byte 1. It is no white space, so the name is accepted and stored unchanged; only the status
  // line replaces the byte by '?'.
  doubleClick("odd\x01_axis.wpt");
  EXPECT_EQ(core.chosenAxisFile(), "odd\x01_axis.wpt");
  EXPECT_EQ(lastStatus(), "AXIS waypoint file = odd?_axis.wpt");
}

TEST_F(CoreTest, StatusPanelFillsThenMovesUp) {
  struct Case {
    std::vector<std::string> appended;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {{}, {kBanner1, kBanner2, kAxisPattern, "", "", "", ""}},
      {{"a", "b", "c"}, {kBanner1, kBanner2, kAxisPattern, "a", "b", "c", ""}},
      {{"a", "b", "c", "d"}, {kBanner2, kAxisPattern, "a", "b", "c", "d", ""}},
      {{"a", "", "c", "d"}, {kBanner2, kAxisPattern, "a", "", "c", "d", ""}},
      {{"a", "b", "c", "d", "e", "f", "g"}, {"b", "c", "d", "e", "f", "g", ""}},
  };
  // Every case needs a new view and core, because the panel keeps its fill level. The Load uses
  // three lines, so three more fit and the fourth moves everything up; with seven more, ten lines
  // in all, the last six remain. The case with an empty line shows that such a line takes a label
  // of its own, so fullness cannot be judged by empty captions.
  for (const Case& c : cases) {
    Events events2;
    FakeView view2(&events2);
    MeldpanelCore core2(&view2, &launcher, kFolder);
    core2.formLoad();
    for (const std::string& line : c.appended) core2.appendStatus(line);
    EXPECT_EQ(view2.captions, c.labels);
  }
}

TEST_F(CoreTest, ShorteningMovesWithItsLine) {
  // The Load's three lines and "a", "b", "c" fill the six labels. "d" moves the folder banner from
  // label 1 to label 0, and its way of shortening has to move along; "e" pushes it out, and label
  // 0 then gets the style of the next line.
  core.formLoad();
  core.appendStatus("a");
  core.appendStatus("b");
  core.appendStatus("c");
  core.appendStatus("d");  // the first banner goes; the folder banner is now label 0
  EXPECT_EQ(view.captions[0], kBanner2);
  EXPECT_EQ(view.elides[0], Elide::Middle);
  EXPECT_EQ(view.elides[1], Elide::End);
  core.appendStatus("e");
  EXPECT_EQ(view.elides[0], Elide::End);
}

TEST_F(CoreTest, FolderChangeListsTheFolderAnew) {
  core.formLoad();
  // Taken after the Load, which has already listed the folder once by setting the pattern.
  const int before = view.listings;
  core.folderChanged();
  EXPECT_EQ(view.listings, before + 1);
  EXPECT_EQ(view.pattern, "*axis*.wpt");
}

// --- Combine ----------------------------------------------------------------

TEST_F(CoreTest, CombineWritesBothFilesStartsTheScriptAndTypesThreeEnterKeys) {
  core.formLoad();
  choose("dod_harbor_axis.wpt", "dod_harbor_allies.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  // The order is the point of this check: both hand-off files are written before the start, since
  // the script reads them, and the keys are typed last, into a console that is already open.
  EXPECT_EQ(events, (Events{"write input.txt", "write runme.bat", "status Running...", "start runme.bat",
                            "open navmeld: dod_harbor_axis.wpt + dod_harbor_allies.wpt",
                            "status I hope this worked!", "type \r\r\r"}));
  // The names go one to a line, Axis before Allies, then a line with a single blank, each ended by
  // CR LF on every platform.
  EXPECT_EQ(launcher.written["input.txt"], "dod_harbor_axis.wpt\r\ndod_harbor_allies.wpt\r\n \r\n");
  EXPECT_EQ(launcher.written["runme.bat"], "navmeld.exe < input.txt\r\n");
  EXPECT_EQ(launcher.lastSession->typed, "\r\r\r");
  EXPECT_EQ(console->session(), launcher.lastSession);
  EXPECT_FALSE(view.combineEnabled);
  EXPECT_TRUE(view.errors.empty());
  // More than six lines have been written by now, so both banners have moved out and the two lines
  // of Combine are the newest.
  EXPECT_EQ(view.captions, (std::vector<std::string>{kAxisPattern, "AXIS waypoint file = dod_harbor_axis.wpt",
                                                     kAlliesPattern, "ALLIES waypoint file = dod_harbor_allies.wpt",
                                                     "Running...", "I hope this worked!", ""}));
  EXPECT_EQ(core.chosenAxisFile(), "dod_harbor_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "dod_harbor_allies.wpt");
  // Only a double-click enables Combine again.
  doubleClick("dod_harbor_allies.wpt");
  EXPECT_TRUE(view.combineEnabled);
}

TEST_F(CoreTest, CombineFailuresSayWhyAndLeaveCombineEnabled) {
  struct Case {
    const char* what;
    const char* gone;        // a chosen file removed before Combine
    const char* unwritable;  // a hand-off file that cannot be written
    const char* startError;
    Events events;
    const char* status;
    const char* message;
  };
  const Case cases[] = {
      {"axis file gone", "a_axis.wpt", "", "", {"status Combine failed: a_axis.wpt is gone", "error"},
       "Combine failed: a_axis.wpt is gone",
       "The Axis file a_axis.wpt is no longer in /home/me/maps. Nothing was written or started; choose the file "
       "again."},
      {"allies file gone", "b_allies.wpt", "", "", {"status Combine failed: b_allies.wpt is gone", "error"},
       "Combine failed: b_allies.wpt is gone",
       "The Allies file b_allies.wpt is no longer in /home/me/maps. Nothing was written or started; choose the file "
       "again."},
      {"input.txt unwritable", "", "input.txt", "",
       {"write input.txt", "status Combine failed: cannot write input.txt", "error"},
       "Combine failed: cannot write input.txt", "Cannot write input.txt in /home/me/maps: Is a directory."},
      {"runme.bat unwritable", "", "runme.bat", "",
       {"write input.txt", "write runme.bat", "status Combine failed: cannot write runme.bat", "error"},
       "Combine failed: cannot write runme.bat", "Cannot write runme.bat in /home/me/maps: Is a directory."},
      {"start refused", "", "", "navmeld is not in /opt/meldpanel",
       {"write input.txt", "write runme.bat", "status Running...", "start runme.bat",
        "status Combine failed: navmeld is not in /opt/meldpanel", "error"},
       "Combine failed: navmeld is not in /opt/meldpanel", "navmeld is not in /opt/meldpanel."},
  };
  // Each case gets its own view, launcher and core, so that one failure's lines, errors and
  // written files cannot leak into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    core2.formLoad();
    launcher2.files = {"a_axis.wpt", "b_allies.wpt"};
    view2.entry = "a_axis.wpt";
    core2.filFilesDblClick();
    core2.optAlliesClick();
    view2.entry = "b_allies.wpt";
    core2.filFilesDblClick();
    ASSERT_TRUE(view2.combineEnabled);

    // The file goes after it was chosen and Combine was enabled, so the check that catches it is
    // the one Combine makes itself at the click.
    launcher2.files.erase(c.gone);
    if (*c.unwritable) launcher2.writeErrors[c.unwritable] = "Is a directory";
    launcher2.startError = c.startError;
    events2.clear();
    core2.cmdCombineClick();

    // The events also show how far Combine got: a chosen file that is gone stops it before any
    // write, a refused runme.bat leaves input.txt already written, and a refused start comes after
    // both writes and "Running...".
    EXPECT_EQ(events2, c.events);
    // Six lines were on the panel before the click, so the failure line, the last one written, is
    // always on label 5.
    EXPECT_EQ(view2.captions[5], c.status);
    EXPECT_EQ(view2.errors, (std::vector<std::string>{c.message}));
    EXPECT_TRUE(view2.combineEnabled);
    EXPECT_TRUE(view2.consoles.empty());
    EXPECT_EQ(core2.chosenAxisFile(), "a_axis.wpt");
    EXPECT_EQ(core2.chosenAlliesFile(), "b_allies.wpt");
  }
}

TEST_F(CoreTest, KeysThatCannotBeTypedAreNotedOnTheConsole) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  // Has to be set before Combine, because startScript copies it into the new session and the keys
  // are typed within the same click.
  launcher.typeError = "the console no longer takes input";
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  // The program is running all the same, so the reason goes to its console as a note; the main
  // window shows its usual line and no error message.
  EXPECT_EQ(view.consoleViews[0]->text, "\n[the console no longer takes input]\n");
  EXPECT_EQ(lastStatus(), "I hope this worked!");
  EXPECT_TRUE(view.errors.empty());
}

// --- The console and the outcome --------------------------------------------

TEST_F(CoreTest, ConsoleShowsTheTranscriptAndTheOutcomeOfASuccess) {
  core.formLoad();
  choose("dod_harbor_axis.wpt", "dod_harbor_allies.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  FakeSession* session = launcher.lastSession;
  // The empty chunk splits the output over two calls of consoleReadable(): the first stops there
  // and reports Running, the second reads the rest up to the close.
  session->chunks = {"Please enter the name of the first .wpt file to combine:loading waypoint file: "
                     "dod_harbor_axis.wpt\r\n",
                     "", "Saving dod_harborcombined.wpt\r\nWARNING: Waypoint 32 has got no paths!\r\nDone!\r\n",
                     "Press any key to exit\r\n"};
  // Two looks answer "not yet". The second consoleReadable() uses up one after the close and so
  // returns Closed, the first checkEnd() uses up the other, and the next checkEnd() sees the end.
  session->endPolls = 2;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Running);
  EXPECT_FALSE(console->hasEnded());
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Closed);
  EXPECT_FALSE(console->checkEnd());
  EXPECT_EQ(lastStatus(), "I hope this worked!");
  EXPECT_TRUE(console->checkEnd());
  EXPECT_TRUE(console->hasEnded());
  EXPECT_EQ(console->exitStatus(), 0);

  const std::string expected =
      "Please enter the name of the first .wpt file to combine:loading waypoint file: dod_harbor_axis.wpt\n"
      "Saving dod_harborcombined.wpt\nWARNING: Waypoint 32 has got no paths!\nDone!\nPress any key to exit\n"
      "\n[The program has ended, exit status 0.]\n";
  // Carriage returns are gone from the transcript, and the end line stands below an empty line
  // because the output already ended with a line break.
  EXPECT_EQ(console->transcript(), expected);
  EXPECT_EQ(view.consoleViews[0]->text, expected);
  EXPECT_EQ(console->savedName(), "dod_harborcombined.wpt");
  EXPECT_EQ(lastStatus(), "Done: dod_harborcombined.wpt written");
  EXPECT_EQ(view.consoleViews[0]->raised, 0);
  // Later looks change nothing.
  EXPECT_TRUE(console->checkEnd());
  // Once the end is known, further calls must not add a second end line or outcome line; a view
  // may still get a late event from its wait handle.
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "Done: dod_harborcombined.wpt written");
  EXPECT_EQ(console->transcript(), expected);
}

TEST_F(CoreTest, OutcomeLines) {
  struct Case {
    std::string output;
    int exitStatus;
    const char* line;
    const char* endLine;
    bool raised;
  };
  const Case cases[] = {
      {"Saving a combined.wpt\r\nDone!\r\n", 0, "Done: a combined.wpt written",
       "[The program has ended, exit status 0.]", false},
      // The last "Saving" line counts; one inside a line does not.
      {"Saving first.wpt\nx Saving other.wpt\nSaving second.wpt\n", 0, "Done: second.wpt written",
       "[The program has ended, exit status 0.]", false},
      {"Saving \nDone!\n", 0, "Done: navmeld has ended", "[The program has ended, exit status 0.]", false},
      {"Press any key to exit\r\n", 0, "Done: navmeld has ended", "[The program has ended, exit status 0.]", false},
      {"Saving dod_xcombined.wpt\r\nERROR: cannot write\r\n", 1, "navmeld failed, exit status 1: see its console",
       "[The program has ended, exit status 1.]", true},
      {"", 3, "navmeld failed, exit status 3: see its console", "[The program has ended, exit status 3.]", true},
      {"loading", -1, "navmeld failed without an exit status: see its console", "[The program has ended.]", true},
  };
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // Combine disables itself after a successful start, so the file is chosen again before every
    // run.
    doubleClick("b_allies.wpt");
    ConsoleCore* console = combine();
    ASSERT_TRUE(console);
    // A case without output leaves the queue empty, so the first read finds the console closed.
    // Queued as an empty chunk it would mean "nothing there now", and the read below would not
    // reach the end.
    if (!c.output.empty()) launcher.lastSession->chunks = {c.output};
    launcher.lastSession->exitStatus = c.exitStatus;
    EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
    EXPECT_EQ(lastStatus(), c.line);
    const std::string& text = view.consoleViews.back()->text;
    // Takes the tail as long as the end line plus its line break. For a status of -1 the end line
    // names no number, and the outcome line in the main window says so in words.
    EXPECT_EQ(text.substr(text.size() - std::string(c.endLine).size() - 1), std::string(c.endLine) + "\n");
    EXPECT_EQ(view.consoleViews.back()->raised, c.raised ? 1 : 0);
  }
}

TEST_F(CoreTest, EachConsoleReportsItsOwnOutcome) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* first = combine();
  // Saved here because the second Combine makes lastSession point to its own session.
  FakeSession* firstSession = launcher.lastSession;
  core.optAxisClick();
  launcher.files.insert("c_axis.wpt");
  doubleClick("c_axis.wpt");
  ConsoleCore* second = combine();
  ASSERT_NE(first, second);
  EXPECT_EQ(second->title(), "navmeld: c_axis.wpt + b_allies.wpt");
  EXPECT_EQ(first->title(), "navmeld: a_axis.wpt + b_allies.wpt");

  launcher.lastSession->chunks = {"Saving ccombined.wpt\n"};
  firstSession->exitStatus = 1;
  // The first console ends while the second has unread output. Its failure must raise just its own
  // window, and the second one's success is reported later under its own file name.
  EXPECT_EQ(first->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "navmeld failed, exit status 1: see its console");
  EXPECT_EQ(second->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "Done: ccombined.wpt written");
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
  // The session already answers "ended" here, as endPolls is 0. The core must still wait for the
  // close, or the end line would land above output that is yet to come.
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Running);
  EXPECT_FALSE(console->checkEnd());
  EXPECT_EQ(console->transcript(), "late output\n");
  launcher.lastSession->closes = true;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(console->transcript(), "late output\n\n[The program has ended, exit status 0.]\n");
}

TEST_F(CoreTest, ClosingTheConsoleEndsItsSession) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  combine();
  EXPECT_FALSE(launcher.sessionDestroyed);
  // Destroying the console's core destroys its session, which sets the flag. No outcome line
  // follows, because the program's end was never seen.
  view.consoles.clear();
  EXPECT_TRUE(launcher.sessionDestroyed);
  EXPECT_EQ(lastStatus(), "I hope this worked!");
}

TEST(ConsoleTextTest, CarriageReturnsGoAndCutCharactersWait) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {{"a\r\nb\r\n"}, {"a\nb\n"}},
      {{"a\r", "\nb"}, {"a", "\nb"}},
      {{"caf\xE9!"}, {"caf\xE9!"}},  // bytes of no character cut off pass as they are
#ifndef _WIN32
      // UTF-8: "ü" (C3 BC) and "€" (E2 82 AC) cut across reads.
      {{"gr\xC3", "\xBCn"}, {"gr", "\xC3\xBCn"}},
      {{"\xE2", "\x82", "\xAC!"}, {"", "", "\xE2\x82\xAC!"}},
      {{"x\xF0\x9F", "\x98\x80"}, {"x", "\xF0\x9F\x98\x80"}},
      // A broken sequence is not held back.
      {{"\xBC\xBC", "z"}, {"\xBC\xBC", "z"}},
      {{"\xC3z"}, {"\xC3z"}},
#endif
  };
  for (const Case& c : cases) {
    // Kept over the reads of one case and new for the next, so held-back bytes cannot spill over.
    // For "gr\xC3" then "\xBCn", the first read gives "gr" and holds C3; the second puts it in
    // front and gives C3 BC followed by "n".
    std::string pending;
    std::vector<std::string> texts;
    for (const std::string& read : c.reads) texts.push_back(decodeConsoleBytes(&pending, read.data(), read.size()));
    EXPECT_EQ(texts, c.texts);
  }
}

TEST_F(CoreTest, CharacterCutShortAtTheCloseIsShownAsItIs) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* console = combine();
  // The last byte starts a two-byte UTF-8 character that never comes. At the close no further read
  // can complete it, so it is shown as it is and not lost.
  launcher.lastSession->chunks = {std::string("ok\xC3", 3)};
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(console->transcript(), "ok\xC3\n[The program has ended, exit status 0.]\n");
}

// --- The folder and the real launcher ----------------------------------------

TEST(WildcardTest, MatchesWholeNamesWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"dod_axis.wpt", "*axis*.wpt", true},      {"X_AXIS.WPT", "*axis*.wpt", true},
      {"axis.wpt", "*axis*.wpt", true},          {"dod_axis.wpt.bak", "*axis*.wpt", false},
      {"dod_axs.wpt", "*axis*.wpt", false},      {"axisaxis.wptx.wpt", "*axis*.wpt", true},
      {"dod_allies.wpt", "*allies*.wpt", true},  {"dod_allies.wpt", "*axis*.wpt", false},
      {"a.wpt", "?.wpt", true},                  {"ab.wpt", "?.wpt", false},
      {"", "*", true},                           {"", "?", false},
      {"\xC3\x84xis_axis.wpt", "*axis*.wpt", true},
  };
  // The pattern must cover the whole name, so a trailing ".bak" fails, while '*' may match nothing
  // and '?' takes exactly one character. In "axisaxis.wptx.wpt" the first ".wpt" is not at the
  // end, so the matcher has to go back and try the later one.
  for (const Case& c : cases) EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

class FolderTest : public testing::Test {
 protected:
  void put(const std::string& name) {
    FILE* f = std::fopen(dir.file(name).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  void makeFolder(const std::string& name) {
#ifdef _WIN32
    // The Windows mkdir takes no access mode, unlike the POSIX one.
    ASSERT_EQ(::mkdir(dir.file(name).c_str()), 0);
#else
    ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0755), 0);
#endif
  }
  TempDir dir;
};

TEST_F(FolderTest, ListsThePlainMatchingFilesSortedWithoutRegardToCase) {
  for (const char* name : {"dod_b_allies.wpt", "X_AXIS.WPT", "dod_a_axis.wpt", "dod_Axis.wpt", "other.wpt",
                           "axis_notes.txt", "dod_c_axis.wpt.bak"})
    put(name);
  // Its name fits the pattern, so only the check for plain files can keep it out of the list.
  makeFolder("old_axis.wpt");
#ifndef _WIN32
  // Of these four names that fit the pattern, just the link to a plain file may be listed: the
  // others are a link leading nowhere, a link to a folder and a named pipe.
  ASSERT_EQ(symlink("dod_a_axis.wpt", dir.file("link_axis.wpt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.wpt", dir.file("broken_axis.wpt").c_str()), 0);
  ASSERT_EQ(symlink("old_axis.wpt", dir.file("folderlink_axis.wpt").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo_axis.wpt").c_str(), 0644), 0);
#endif
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(listMatchingFiles(dir.path(), "*axis*.wpt", &names, &error)) << error;
#ifdef _WIN32
  EXPECT_EQ(names, (std::vector<std::string>{"dod_a_axis.wpt", "dod_Axis.wpt", "X_AXIS.WPT"}));
#else
  // Plain byte order would put "X_AXIS.WPT" first and "dod_Axis.wpt" before "dod_a_axis.wpt". With
  // case ignored, '_' sorts before 'x', so "dod_a_axis.wpt" leads and the X name comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"dod_a_axis.wpt", "dod_Axis.wpt", "link_axis.wpt", "X_AXIS.WPT"}));
#endif
  // `names` still holds the first result, so this call also shows that a listing replaces the old
  // names and does not add to them.
  ASSERT_TRUE(listMatchingFiles(dir.path(), "*allies*.wpt", &names, &error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"dod_b_allies.wpt"}));
}

TEST_F(FolderTest, FolderThatCannotBeReadSaysSo) {
  std::vector<std::string> names{"stale"};
  std::string error;
  EXPECT_FALSE(listMatchingFiles(dir.file("missing"), "*", &names, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(FolderTest, ManyFilesAreAllListed) {
  // Counting from 1000 gives every name four digits, so order by name equals order by number and
  // the first and last entries are known: m1000 and m1299.
  for (int i = 0; i < 300; ++i) put("m" + std::to_string(1000 + i) + "_axis.wpt");
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(listMatchingFiles(dir.path(), "*AXIS*.WPT", &names, &error)) << error;
  ASSERT_EQ(names.size(), 300u);
  EXPECT_EQ(names.front(), "m1000_axis.wpt");
  EXPECT_EQ(names.back(), "m1299_axis.wpt");
}

// The real launcher works in the working folder.
class RealLauncherTest : public FolderTest {
 protected:
  // The launcher takes names relative to the working folder, so the test moves the process into
  // the scratch folder. A path that does not fit the buffer makes getcwd fail and the test with
  // it.
  void SetUp() override {
    char buffer[4096];
    ASSERT_TRUE(getcwd(buffer, sizeof buffer));
    saved_ = buffer;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  // The working folder belongs to the whole process, so without this step the tests that follow
  // would run in the scratch folder.
  void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }
  std::string saved_;
};

TEST_F(RealLauncherTest, SeesPlainFilesWritesAndRefusesAMissingScript) {
  put("a_axis.wpt");
  makeFolder("folder_axis.wpt");
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());
  EXPECT_TRUE(launcher->isPlainFile("a_axis.wpt"));
  EXPECT_FALSE(launcher->isPlainFile("folder_axis.wpt"));
  EXPECT_FALSE(launcher->isPlainFile("gone_axis.wpt"));

  std::string error;
  ASSERT_TRUE(launcher->writeFile("input.txt", "a\r\nb\r\n \r\n", &error)) << error;
  // Read back byte for byte: the CR LF pairs must reach the file as given, with no line end
  // translated on the way.
  EXPECT_EQ(readFileBytes(dir.file("input.txt")), "a\r\nb\r\n \r\n");
  EXPECT_FALSE(launcher->writeFile("folder_axis.wpt", "x", &error));
  EXPECT_FALSE(error.empty());

  // Still holds the reason of the refused write, which must not be taken for the next one.
  error.clear();
  EXPECT_EQ(launcher->startScript("runme.bat", &error), nullptr);
  EXPECT_NE(error.find("runme.bat"), std::string::npos) << error;
}

// The whole core against the real launcher in a scratch folder: Combine
// refuses a chosen file that went, and writes and starts nothing.
TEST_F(RealLauncherTest, ChosenFileThatWentStopsCombineBeforeAnythingIsWritten) {
  put("a_axis.wpt");
  put("b_allies.wpt");
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());
  Events events;
  FakeView view(&events);
  MeldpanelCore core(&view, launcher.get(), dir.path());
  core.formLoad();
  view.entry = "a_axis.wpt";
  core.filFilesDblClick();
  core.optAlliesClick();
  view.entry = "b_allies.wpt";
  core.filFilesDblClick();
  // Removed after both sides were chosen, so the choice itself was valid and Combine has to notice
  // the loss.
  ASSERT_EQ(std::remove(dir.file("a_axis.wpt").c_str()), 0);
  core.cmdCombineClick();
  EXPECT_EQ(core.labelCaption(5), "Combine failed: a_axis.wpt is gone");
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_NE(view.errors[0].find(dir.path()), std::string::npos);
  // The folder's contents prove it: neither input.txt nor runme.bat was made, and the other chosen
  // file is still there.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b_allies.wpt"}));
  EXPECT_TRUE(view.consoles.empty());
}

}  // namespace

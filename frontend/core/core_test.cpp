// Tests of meldpanel's core: every handler, the status panel, Combine's
// steps and failures, the console's transcript and the outcome line, against
// a fake view and a fake launcher, in process; and the folder listing and
// the real launcher's file checks against a scratch folder. Built natively
// and as a Windows program run under Wine.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "code_page.h"
#include "command_line.h"
#include "console_placement.h"
#include "folder_files.h"
#include "main_window_core.h"
#include "script_file.h"
#include "test_support.h"
#include "waypoint_store.h"
#include "wpt_builder.h"
#ifdef _WIN32
#include "wide_path.h"
#endif

namespace {

// The working folder handed to the cores built with a FakeLauncher, so nothing on disk needs to
// exist under this name. The same path is written out again in kBanner2 and in the expected
// failure messages further down, so a change here has to be made there too.
const char kFolder[] = "/home/me/maps";
// The banners and the pattern line are what the status panel is expected to hold in labels 0, 1
// and 2 right after a load on the Axis side. Tests compare whole panels with them, so a changed
// wording shows up in many tests at once.
const char kBanner1[] = "meldpanel: the waypoint file combiner";
const char kBanner2[] = "navmeld merges the .wpt files of /home/me/maps";
const char kAxisPattern[] = "File name must be *axis*.wpt";
const char kAlliesPattern[] = "File name must be *allies*.wpt";
// The last line of a Combine that got its console open. Tests also use it as a mark: while
// lastStatus() still gives this line, no outcome has been reported yet.
const char kAgainHint[] = "To combine again, double-click a file";

// What the fakes saw, in order, across the view and the launcher.
using Events = std::vector<std::string>;

// A session whose console prints `chunks` (an empty chunk: nothing there at
// that read), then closes; the program's end is seen `endPolls` looks after
// the close.
class FakeSession : public ConsoleSession {
 public:
  // Both pointers are borrowed. `events` is written to by typeKeys(), while `destroyed` may be
  // null, as in the test that builds a session without a launcher.
  FakeSession(Events* events, bool* destroyed) : events_(events), destroyed_(destroyed) {}
  // The flag lives outside the session, since the session cannot be asked any more once it is
  // gone. That is how a test sees that dropping a console also dropped its session.
  ~FakeSession() override {
    if (destroyed_) *destroyed_ = true;
  }
  // The attempt is logged before it is refused, so a "type" event alone does not say that the keys
  // arrived. `typed` gathers just the accepted keys and is the field to look at for that.
  bool typeKeys(const std::string& keys, std::string* error) override {
    events_->push_back("type " + keys);
    if (!typeError.empty()) {
      *error = typeError;
      return false;
    }
    typed += keys;
    return true;
  }
  // The tests take the place of the event loop by calling consoleReadable() and checkEnd()
  // themselves, so a fixed number will do here.
  intptr_t waitHandle() const override { return 42; }
  // Plays the three answers of a real console from the queue. A chunk with text gives its bytes,
  // an empty chunk gives 0 once and is used up, and an empty queue gives -1 or, with `closes` off,
  // 0 for as long as the test likes. A chunk longer than the buffer is handed out in pieces:
  // "abcdef" read with a size of 4 gives 4 bytes and then 2.
  long readOutput(char* buffer, size_t size) override {
    // The queue must be tested before front() is taken, because front() of an empty deque is
    // undefined.
    if (chunks.empty()) return closes ? -1 : 0;
    std::string& chunk = chunks.front();
    if (chunk.empty()) {
      chunks.pop_front();
      return 0;
    }
    const size_t n = std::min(size, chunk.size());
    chunk.copy(buffer, n);
    chunk.erase(0, n);
    // A chunk read to its end has to leave the queue at once. If it stayed, the next read would
    // find it empty and take it for a "nothing there now" marker that the test never put in.
    if (chunk.empty()) chunks.pop_front();
    return long(n);
  }
  // Counts down one look at a time: with endPolls = 2 the first two calls say false and the third
  // says true and gives the status. `*status` is left alone until then, so a caller must not read
  // it after a false.
  bool ended(int* status) override {
    if (endPolls > 0) {
      --endPolls;
      return false;
    }
    *status = exitStatus;
    return true;
  }

  std::deque<std::string> chunks;
  // Turned off, the console stays open after its last chunk, which lets a test hold a program that
  // has ended while its output may still come. Turning it on again makes the next read of the
  // empty queue give -1.
  bool closes = true;
  int endPolls = 0;
  // As in ConsoleSession, -1 means that the program ended without a known status.
  int exitStatus = 0;
  // Text here makes typeKeys() fail with it as the reason. The launcher fills it in before handing
  // the session over, because the keys are typed inside Combine, before a test can get at the
  // session.
  std::string typeError;
  std::string typed;

 private:
  Events* events_;
  bool* destroyed_;
};

// A launcher whose file system is a handful of sets and maps that the test fills. Names are looked
// up exactly as given, so "dod/x.wpt" and "x.wpt" are two different entries even after "dod" was
// entered. Entering, checking, writing and starting leave an event; the plain questions (kindOf,
// isPlainFile, sameFile) leave none, so tests do not depend on how often the core asks them.
class FakeLauncher : public Launcher {
 public:
  explicit FakeLauncher(Events* events) : events_(events) {}
  // A locked folder is still reported as a folder: the refusal comes when it is entered, and so
  // the core gets a reason to show. A name found in no set is Missing.
  PathKind kindOf(const std::string& path) override {
    if (folders.count(path) || lockedFolders.count(path)) return PathKind::Folder;
    if (files.count(path)) return PathKind::PlainFile;
    return others.count(path) ? PathKind::Other : PathKind::Missing;
  }
  // What can be entered are the keys of `folders`; a locked folder and a name the test never
  // mentioned are both refused. The event is logged first, so a refused attempt shows as "enter"
  // followed by the core's "error".
  bool enterFolder(const std::string& folder, std::string* entered, std::string* error) override {
    events_->push_back("enter " + folder);
    // The lookup has to come before folders[folder] below, since operator[] would add an unknown
    // folder with an empty path and so make it enterable from then on.
    if (!folders.count(folder)) {
      *error = "Permission denied";
      return false;
    }
    *entered = folders[folder];
    return true;
  }
  bool isPlainFile(const std::string& name) override { return files.count(name) > 0; }
  // Gives one result for each name, in the order asked, but a single event for the whole call.
  // "check a + b" therefore proves that both files were read together, and "check b" that one was
  // read alone. `files` is not consulted: a file need not be listed there to be checked.
  std::vector<WaypointCheck> checkWaypointFiles(const std::vector<std::string>& names) override {
    std::string checked;
    std::vector<WaypointCheck> checks;
    for (const std::string& name : names) {
      checked += (checked.empty() ? "" : " + ") + name;
      auto refused = refusals.find(name);
      WaypointCheck check = refused == refusals.end() ? WaypointCheck() : refused->second;
      auto found = mapnames.find(name);
      // A refused file gets no map name even when the test lists one for it. For cut_allies.wpt,
      // listed with "dod_cut" and refused as cut short, the core hears of the refusal and not of a
      // second map.
      if (check.verdict == WaypointCheck::Verdict::Loads && found != mapnames.end()) check.mapname = found->second;
      checks.push_back(check);
    }
    events_->push_back("check " + checked);
    return checks;
  }
  // Equal names are one file without any set-up. The set stands for the names of a single file, so
  // two separate pairs of links cannot be modelled at the same time.
  bool sameFile(const std::string& a, const std::string& b) override {
    return a == b || (sameFiles.count(a) && sameFiles.count(b));
  }
  // Logged before the refusal, so a failed write is visible in the events while `written` keeps
  // just what was really stored. A second write to a name replaces the first.
  bool writeFile(const std::string& name, const std::string& bytes, std::string* error) override {
    events_->push_back("write " + name);
    auto refused = writeErrors.find(name);
    if (refused != writeErrors.end()) {
      *error = refused->second;
      return false;
    }
    written[name] = bytes;
    return true;
  }
  // The input is recorded before a refusal can return, so `startedWithInput` holds what was passed
  // even for a start that failed.
  std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, const std::string& inputBytes,
                                              std::string* error) override {
    events_->push_back("start " + scriptName);
    startedWithInput = inputBytes;
    if (!startError.empty()) {
      *error = startError;
      return nullptr;
    }
    // All sessions of one launcher share the one flag, which is set back on the next line for the
    // new session. It tells something clear just while a single session is about.
    auto session = std::make_unique<FakeSession>(events_, &sessionDestroyed);
    sessionDestroyed = false;
    session->typeError = typeError;
    // A borrowed pointer: the session itself goes to the caller and from there into a console, so
    // this dangles once that console is destroyed. Tests use it after Combine has returned to set
    // output and exit status, which works because the output is read later, when the test calls
    // consoleReadable().
    lastSession = session.get();
    return session;
  }

  // Plain files by name. Combine looks here for the chosen files and for an earlier result, so a
  // test makes a file vanish by erasing it and an earlier result appear by inserting its name.
  std::set<std::string> files;
  std::set<std::string> others;                   // neither file nor folder
  std::map<std::string, std::string> folders;     // as given -> as entered
  std::set<std::string> lockedFolders;            // folders that cannot be entered
  std::map<std::string, std::string> mapnames;    // any other name: a waypoint file without one
  std::map<std::string, WaypointCheck> refusals;  // what navmeld's loader refuses, and why
  std::set<std::string> sameFiles;                // names of one and the same file
  // Compared with written["input.txt"] to make sure that the launcher is told the same bytes that
  // were put into the file.
  std::string startedWithInput;
  std::map<std::string, std::string> writeErrors;
  // Text here makes startScript() refuse and give it as the reason.
  std::string startError;
  std::string typeError;  // given to every session started
  std::map<std::string, std::string> written;
  FakeSession* lastSession = nullptr;
  bool sessionDestroyed = false;

 private:
  Events* events_;
};

// Collects what a console puts in its window. `text` can be held against the core's own
// transcript, and `raised` is a count instead of a flag so that a test notices a console brought
// forward twice.
class FakeConsoleView : public ConsoleView {
 public:
  void appendText(const std::string& more) override { text += more; }
  void restoreAndRaise() override { ++raised; }
  void showMessage(const std::string& message) override { messages.push_back(message); }
  std::string text;
  int raised = 0;
  std::vector<std::string> messages;
};

// A window with a list whose entries the test sets.
class FakeView : public MeldpanelView {
 public:
  explicit FakeView(Events* events) : events_(events) {}
  // Tells new status lines from old ones that are merely moved. Writing "d" to a full panel sets
  // labels 0 to 5: labels 0 to 4 held text before and leave no event, while label 5 logs "status
  // d". The old caption has to be looked at before it is overwritten below.
  void setLabelCaption(int index, const StatusLine& line) override {
    // A new line lands on an empty label, or on label 5 once the panel
    // moves up; the captions moved up are not new.
    const std::string text = line.whole();
    // at() throws on an index outside the seven labels, so a core that wrote past the panel would
    // fail the test instead of damaging memory.
    if (!text.empty() && (index == 5 || captions.at(size_t(index)).empty())) events_->push_back("status " + text);
    captions.at(size_t(index)) = text;
    lines.at(size_t(index)) = line;
  }
  void setCombineEnabled(bool enabled) override { combineEnabled = enabled; }
  void selectOption(Side side) override { selected = side; }
  // A new pattern counts as a listing, just like refreshList(), so `listings` is the number of
  // times the list was filled, whatever the cause.
  void setListPattern(const std::string& newPattern) override {
    pattern = newPattern;
    ++listings;
  }
  std::string listPattern() override { return pattern; }
  void setListName(const std::string& name) override { listName = name; }
  void focusList() override {
    ++listFocused;
    // Before Combine is disabled, so that the focus never moves on from it.
    EXPECT_TRUE(combineEnabled);
  }
  void refreshList() override { ++listings; }
  std::string chosenListEntry() override { return entry; }
  // Overwrites the entry that the test had set, as moving the selection does in a real list. After
  // a refused double-click `entry` therefore tells which file the core put the selection back on.
  void selectListEntry(const std::string& name) override {
    entry = name;
    events_->push_back("select " + name);
  }
  void watchFolder(const std::string& folder) override { watched = folder; }
  void announce(const std::string& notice) override { said.push_back(notice); }
  void showError(const std::string& message) override {
    errors.push_back(message);
    events_->push_back("error");
  }
  // Answers from the queue that the test filled. A question without a prepared answer fails the
  // test and counts as No, so that the core gives up the merge and does not go on to ask again.
  bool askYesNo(const std::string& question) override {
    questions.push_back(question);
    events_->push_back("ask");
    // Runs before the answer is taken, so whatever it changes has happened by the time the core
    // hears Yes or No. It runs for each question, also for the second one of a single Combine.
    if (whileAsked) whileAsked();
    if (answers.empty()) {
      ADD_FAILURE() << "asked unexpectedly: " << question;
      return false;
    }
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  // The title is read and the view attached while `console` still owns the core; after the move it
  // is null. The view is held through a pointer of its own, so its address, which the core keeps,
  // stays the same when the vector grows.
  void openConsole(std::unique_ptr<ConsoleCore> console) override {
    events_->push_back("open " + console->title());
    consoleViews.push_back(std::make_unique<FakeConsoleView>());
    console->attach(consoleViews.back().get());
    consoles.push_back(std::move(console));
  }

  // Seven labels, of which the core fills the first six; tests expect the last to stay empty.
  std::vector<std::string> captions = std::vector<std::string>(7);
  // The same lines as in `captions`, but with their parts, so that tests can check which part may
  // be shortened.
  std::vector<StatusLine> lines = std::vector<StatusLine>(7);
  bool combineEnabled = true;  // the core must disable it on Load
  // Starts on the side that the core does not begin with, so finding Axis here after a load proves
  // that the core set it.
  Side selected = Side::Allies;
  std::string pattern;
  std::string listName;
  int listFocused = 0;
  std::vector<std::string> said;  // the notices told, in order
  std::string watched;
  int listings = 0;
  std::string entry;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  std::deque<bool> answers;  // Yes or No, one for each question expected
  std::function<void()> whileAsked;  // what changes while a question waits
  // Declared before `consoles` on purpose: members are destroyed in reverse order, so the cores go
  // first, while the views they point to still exist.
  std::vector<std::unique_ptr<FakeConsoleView>> consoleViews;
  std::vector<std::unique_ptr<ConsoleCore>> consoles;

 private:
  Events* events_;
};

// What the loader says of a file it refuses.
WaypointCheck refused(WaypointCheck::Verdict verdict, const std::string& reason = std::string(), int32_t version = 0,
                      int32_t count = 0) {
  // Fills just what a verdict's message quotes: a reason for Unreadable, a version for TooNew (9,
  // say), a count for TooManyWaypoints (600) or Corrupted (-4). The other verdicts get by with the
  // defaults.
  WaypointCheck check;
  check.verdict = verdict;
  check.reason = reason;
  check.version = version;
  check.count = count;
  return check;
}

// Both sides chosen on a core that has not loaded yet, as a user does it.
void loadAndChoose(MeldpanelCore* core, FakeView* view, const std::string& axis, const std::string& allies) {
  // For tests that build a core of their own. In contrast to CoreTest::choose(), it adds no files
  // to the launcher, so the caller has to put them there if Combine is to find them. The load must
  // come first, as clicks before it are ignored.
  core->formLoad();
  view->entry = axis;
  core->filFilesDblClick();
  core->optAlliesClick();
  view->entry = allies;
  core->filFilesDblClick();
}

// One core with its fake view and fake launcher, both of which log to the same `events`; that is
// what makes the order of steps across the two comparable. Tests that loop over cases mostly build
// a second set (events2, view2, core2), so that no case inherits the panel, choices or files of
// the one before.
class CoreTest : public testing::Test {
 protected:
  // The core is built but not loaded. Each test calls formLoad() or start() itself, because what
  // happens before the load is tested too.
  CoreTest() : view(&events), launcher(&events), core(&view, &launcher, kFolder) {}

  void doubleClick(const std::string& entry) {
    view.entry = entry;
    core.filFilesDblClick();
  }
  // Both sides chosen, as a user does it, and both files there.
  void choose(const std::string& axis, const std::string& allies) {
    // The names go into the launcher first, since Combine stops when a chosen file is gone. They
    // stay there, so a later choice in the same test adds to these files.
    launcher.files.insert(axis);
    launcher.files.insert(allies);
    // The option is marked before its click is reported, the state a user's click leaves behind.
    view.selected = Side::Axis;
    core.optAxisClick();
    doubleClick(axis);
    view.selected = Side::Allies;
    core.optAlliesClick();
    doubleClick(allies);
    // A failed ASSERT returns from this helper alone and not from the test that called it; the
    // test then runs on with the failure recorded.
    ASSERT_TRUE(view.combineEnabled);
  }
  // The panel fills from the top, so the last label with text holds the newest line. The index is
  // signed because the loop ends by going below 0, which an unsigned one cannot do. An empty panel
  // gives "".
  std::string lastStatus() const {
    for (int k = 6; k >= 0; --k)
      if (!view.captions[size_t(k)].empty()) return view.captions[size_t(k)];
    return "";
  }
  // Combine on a chosen pair, events of the choice left out.
  ConsoleCore* combine() {
    // Events of the choice are dropped so that a test can compare the whole list with Combine's
    // steps. The result is the newest console the view holds: when a Combine is refused after an
    // earlier one succeeded, that earlier console comes back, and null means that none was opened
    // so far.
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

  // Members are built in the order they are declared: the event list first, then the view and
  // launcher that are given its address, then the core that is given theirs.
  Events events;
  FakeView view;
  FakeLauncher launcher;
  MeldpanelCore core;
};

// --- Load, options, double-click -------------------------------------------

TEST_F(CoreTest, LoadShowsTheBannersAndTheAxisFiles) {
  core.formLoad();
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
  // Only the folder may be shortened, in its middle, so its own name shows.
  ASSERT_EQ(view.lines[1].parts.size(), 2u);
  EXPECT_EQ(view.lines[1].parts[1].text, kFolder);
  EXPECT_EQ(view.lines[1].parts[1].shorten, Shorten::Middle);
  EXPECT_EQ(view.lines[1].parts[0].shorten, Shorten::Never);
  ASSERT_EQ(view.lines[0].parts.size(), 1u);
  EXPECT_EQ(view.lines[0].parts[0].shorten, Shorten::Never);
  // The fake starts with Allies selected and Combine enabled, so these values can come from
  // nothing but the load.
  EXPECT_EQ(view.selected, Side::Axis);
  EXPECT_EQ(view.pattern, "*axis*.wpt");
  EXPECT_FALSE(view.combineEnabled);
  // "none" is the core's word for a side without a choice.
  EXPECT_EQ(core.chosenAxisFile(), "none");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
}

TEST_F(CoreTest, TypicalChoiceEnablesCombineAndSwitchingKeepsBothNames) {
  core.formLoad();
  doubleClick("dod_x_axis.wpt");
  EXPECT_FALSE(view.combineEnabled);
  core.optAlliesClick();
  EXPECT_EQ(view.pattern, "*allies*.wpt");
  // The name matches the pattern in another case and is kept as it is listed, in capitals. Now
  // that both sides have a file, Combine becomes available.
  doubleClick("DOD_Y_ALLIES.WPT");
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern,
                                                     "AXIS waypoint file = dod_x_axis.wpt", kAlliesPattern,
                                                     "ALLIES waypoint file = DOD_Y_ALLIES.WPT", ""}));
  EXPECT_TRUE(view.combineEnabled);

  // The panel already holds six lines, so the new pattern line pushes the first banner out at the
  // top and lands on label 5.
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
  doubleClick("a_axis.wpt");
  doubleClick("b_axis.wpt");
  // The replaced choice keeps its line in the panel, which is a log of what was done and not a
  // display of the current state. The current names are asked from the core below.
  EXPECT_EQ(view.captions[3], "AXIS waypoint file = a_axis.wpt");
  EXPECT_EQ(view.captions[4], "AXIS waypoint file = b_axis.wpt");
  EXPECT_EQ(core.chosenAxisFile(), "b_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
}

TEST_F(CoreTest, DoubleClickBesideTheEntriesChoosesNothing) {
  core.formLoad();
  // An empty entry is what the view reports when the double-click hit no file.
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
  // A complete good pair comes first, so that each refusal below has a choice to keep and an
  // enabled Combine to leave alone.
  choose("good_axis.wpt", "good_allies.wpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doubleClick(c.name);
    EXPECT_EQ(lastStatus(), c.line);
    EXPECT_EQ(core.chosenAlliesFile(), "good_allies.wpt");
    EXPECT_EQ(core.chosenAxisFile(), "good_axis.wpt");
    EXPECT_TRUE(view.combineEnabled);
    // The list shows the file the side keeps.
    EXPECT_EQ(view.entry, "good_allies.wpt");
  }
  // On the Axis side, with nothing chosen before: it stays "none".
  MeldpanelCore fresh(&view, &launcher, kFolder);
  // The new core is loaded onto the same view, which still shows an enabled Combine and a selected
  // Allies file. The load has to reset the button, and the refusal has to clear the selection
  // because this side has no file to go back to.
  fresh.formLoad();
  view.entry = "my axis.wpt";
  fresh.filFilesDblClick();
  EXPECT_EQ(fresh.chosenAxisFile(), "none");
  EXPECT_FALSE(view.combineEnabled);
  EXPECT_EQ(view.entry, "");
}

TEST_F(CoreTest, NameWithOtherControlCharactersIsChosenAndShownInOneLine) {
  core.formLoad();
  // The byte 1 is a control character but not white space, so the name is accepted and kept byte
  // for byte; the '?' is put in just for display. The escape ends at the underscore, which is no
  // hexadecimal digit.
  doubleClick("odd\x01_axis.wpt");
  EXPECT_EQ(core.chosenAxisFile(), "odd\x01_axis.wpt");
  EXPECT_EQ(lastStatus(), "AXIS waypoint file = odd?_axis.wpt");
}

TEST_F(CoreTest, StatusPanelFillsThenMovesUp) {
  struct Case {
    std::vector<std::string> appended;
    std::vector<std::string> labels;
  };
  // A load leaves three lines and the panel shows six, so three more fit and the fourth pushes out
  // the first banner. Seven added lines make ten, of which the last six, "b" to "g", remain. An
  // empty line takes a label like any other.
  const Case cases[] = {
      {{}, {kBanner1, kBanner2, kAxisPattern, "", "", "", ""}},
      {{"a", "b", "c"}, {kBanner1, kBanner2, kAxisPattern, "a", "b", "c", ""}},
      {{"a", "b", "c", "d"}, {kBanner2, kAxisPattern, "a", "b", "c", "d", ""}},
      {{"a", "", "c", "d"}, {kBanner2, kAxisPattern, "a", "", "c", "d", ""}},
      {{"a", "b", "c", "d", "e", "f", "g"}, {"b", "c", "d", "e", "f", "g", ""}},
  };
  for (const Case& c : cases) {
    Events events2;
    FakeView view2(&events2);
    MeldpanelCore core2(&view2, &launcher, kFolder);
    core2.formLoad();
    for (const std::string& line : c.appended) core2.appendStatus(line);
    EXPECT_EQ(view2.captions, c.labels);
  }
}

TEST_F(CoreTest, NothingIsWrittenOrChosenBeforeTheLoad) {
  // Neither a status line nor a double-click may reach the view before the load. If "early" had
  // been kept for later, it would appear among the captions after formLoad().
  core.appendStatus("early");
  view.entry = "a_axis.wpt";
  core.filFilesDblClick();
  EXPECT_EQ(view.captions, std::vector<std::string>(7));
  EXPECT_TRUE(events.empty());
  core.formLoad();
  EXPECT_EQ(view.captions, (std::vector<std::string>{kBanner1, kBanner2, kAxisPattern, "", "", "", ""}));
}

TEST_F(CoreTest, ShorteningMovesWithItsLine) {
  core.formLoad();
  core.appendStatus("a");
  core.appendStatus("b");
  core.appendStatus("c");
  core.appendStatus("d");  // the first banner goes; the folder banner is now label 0
  EXPECT_EQ(view.captions[0], kBanner2);
  EXPECT_EQ(view.lines[0].parts.back().shorten, Shorten::Middle);
  EXPECT_EQ(view.lines[1].parts.back().shorten, Shorten::Never);
  // The folder banner is pushed out in its turn and label 0 now shows the pattern line. Had the
  // shortening rule stayed with the label instead of moving with the line, Middle would still be
  // found here.
  core.appendStatus("e");
  EXPECT_EQ(view.lines[0].parts.back().shorten, Shorten::Never);
}

TEST_F(CoreTest, FolderChangeListsTheFolderAnew) {
  core.formLoad();
  const int before = view.listings;
  // A change in the folder refills the list once and leaves the pattern as it is.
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
  // The whole order counts. Both files are read before anything is written, and both hand-off
  // files are in place before the start, because runme.bat feeds input.txt to navmeld. The keys
  // are typed after the console is open, so that a failure to type can be shown on it.
  EXPECT_EQ(events, (Events{"check dod_harbor_axis.wpt + dod_harbor_allies.wpt", "write input.txt",
                            "write runme.bat", "status Running...", "start runme.bat",
                            "open navmeld: dod_harbor_axis.wpt + dod_harbor_allies.wpt",
                            "status I hope this worked!", "type \r\r\r", "status " + std::string(kAgainHint)}));
  // One answer to a line, with CR LF at each end. The Axis name comes first, and that is why a
  // merge in which the second file fails is reported as the Axis file alone.
  EXPECT_EQ(launcher.written["input.txt"], "dod_harbor_axis.wpt\r\ndod_harbor_allies.wpt\r\n \r\n");
  EXPECT_EQ(launcher.written["runme.bat"], "navmeld.exe < input.txt\r\n");
  // The launcher is told what input.txt must hold when navmeld reads it.
  EXPECT_EQ(launcher.startedWithInput, launcher.written["input.txt"]);
  EXPECT_EQ(launcher.lastSession->typed, "\r\r\r");
  EXPECT_FALSE(view.combineEnabled);
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.captions, (std::vector<std::string>{"AXIS waypoint file = dod_harbor_axis.wpt", kAlliesPattern,
                                                     "ALLIES waypoint file = dod_harbor_allies.wpt", "Running...",
                                                     "I hope this worked!", kAgainHint, ""}));
  EXPECT_EQ(core.chosenAxisFile(), "dod_harbor_axis.wpt");
  EXPECT_EQ(core.chosenAlliesFile(), "dod_harbor_allies.wpt");
  // Only a double-click enables Combine again.
  doubleClick("dod_harbor_allies.wpt");
  EXPECT_TRUE(view.combineEnabled);
  // The console reads the session that was started.
  launcher.lastSession->chunks = {"from navmeld\r\n"};
  // A single call goes all the way: it reads the chunk, gets -1 from the emptied queue and finds
  // the program ended at the first look, since endPolls is 0.
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(console->transcript(), "from navmeld\n\n[The program has ended, exit status 0.]\n");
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
  // The first two cases have no "check" event: whether the files are there is settled before they
  // are read. Each later case gets one step further, so its events show that nothing after the
  // failing step was done.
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
       "Combine failed: cannot write input.txt", "Cannot write input.txt in /home/me/maps: Is a directory."},
      {"runme.bat unwritable", "", "runme.bat", "",
       {"check a_axis.wpt + b_allies.wpt", "write input.txt", "write runme.bat",
        "status Combine failed: cannot write runme.bat", "error"},
       "Combine failed: cannot write runme.bat", "Cannot write runme.bat in /home/me/maps: Is a directory."},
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
    loadAndChoose(&core2, &view2, "a_axis.wpt", "b_allies.wpt");
    ASSERT_TRUE(view2.combineEnabled);

    // The failure is arranged after the choice. The choice has to succeed first, or Combine would
    // not be enabled and there would be nothing to press.
    launcher2.files.erase(c.gone);
    if (*c.unwritable) launcher2.writeErrors[c.unwritable] = "Is a directory";
    launcher2.startError = c.startError;
    events2.clear();
    core2.cmdCombineClick();

    EXPECT_EQ(events2, c.events);
    // Three lines from the load, the two choices and the Allies pattern line fill the six labels,
    // so whatever comes later shows on label 5.
    EXPECT_EQ(view2.captions[5], c.status);
    EXPECT_EQ(view2.errors, (std::vector<std::string>{c.message}));
    // After a failure the same pair can be tried again without a new choice: Combine stays enabled
    // and both names are kept.
    EXPECT_TRUE(view2.combineEnabled);
    EXPECT_TRUE(view2.consoles.empty());
    EXPECT_EQ(core2.chosenAxisFile(), "a_axis.wpt");
    EXPECT_EQ(core2.chosenAlliesFile(), "b_allies.wpt");
  }
}

TEST_F(CoreTest, KeysThatCannotBeTypedAreNotedOnTheConsole) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  // Set on the launcher and not on a session, because the session is made and typed into within
  // the one call of combine().
  launcher.typeError = "the console no longer takes input";
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  // The program is running although the keys did not arrive, so this is a note in the transcript
  // and not a failed Combine: no message box, and the status lines go on as usual.
  EXPECT_EQ(view.consoleViews[0]->text, "\n[the console no longer takes input]\n");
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
  // The empty string in the middle makes one read return 0. That splits the output over two calls:
  // the first stops there and reports Running, the second reads the rest up to the close.
  session->chunks = {"Please enter the name of the first .wpt file to combine:loading waypoint file: "
                     "dod_harbor_axis.wpt\r\n",
                     "", "Saving dod_harborcombined.wpt\r\nWARNING: Waypoint 32 has got no paths!\r\nDone!\r\n",
                     "Press any key to exit\r\n"};
  // The two looks go like this: the call that finds the console closed looks once (2 to 1) and
  // reports Closed, the first checkEnd() looks again (1 to 0) and says false, and the second
  // checkEnd() gets the status.
  session->endPolls = 2;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Running);
  EXPECT_FALSE(console->hasEnded());
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Closed);
  EXPECT_FALSE(console->checkEnd());
  EXPECT_EQ(lastStatus(), kAgainHint);
  EXPECT_TRUE(console->checkEnd());
  EXPECT_TRUE(console->hasEnded());
  EXPECT_EQ(console->exitStatus(), 0);

  // What was read, with the carriage returns gone and the end line set off by an empty line. The
  // core's transcript and the text in the window must both be equal to it.
  const std::string expected =
      "Please enter the name of the first .wpt file to combine:loading waypoint file: dod_harbor_axis.wpt\n"
      "Saving dod_harborcombined.wpt\nWARNING: Waypoint 32 has got no paths!\nDone!\nPress any key to exit\n"
      "\n[The program has ended, exit status 0.]\n";
  EXPECT_EQ(console->transcript(), expected);
  EXPECT_EQ(view.consoleViews[0]->text, expected);
  EXPECT_EQ(console->savedName(), "dod_harborcombined.wpt");
  EXPECT_EQ(lastStatus(), "Done: dod_harborcombined.wpt written");
  EXPECT_EQ(view.consoleViews[0]->raised, 0);
  // Later looks change nothing.
  EXPECT_TRUE(console->checkEnd());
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
  // The line is derived from the exit status and the output together. The last line that begins
  // with "Saving " names the result. With status 0 that name is enough. With any other status the
  // name counts as written only if "Done!" follows it; if not, nothing was written. Status -1 with
  // a saved file says that there was no exit status, and does not claim that the Axis file went in
  // alone.
  const Case cases[] = {
      {"Saving a combined.wpt\r\nDone!\r\n", 0, "Done: a combined.wpt written",
       "[The program has ended, exit status 0.]", false},
      // The last "Saving" line counts; one inside a line does not.
      {"Saving first.wpt\nx Saving other.wpt\nSaving second.wpt\n", 0, "Done: second.wpt written",
       "[The program has ended, exit status 0.]", false},
      {"Saving \nDone!\n", 0, "Done: navmeld has ended", "[The program has ended, exit status 0.]", false},
      {"Press any key to exit\r\n", 0, "Done: navmeld has ended", "[The program has ended, exit status 0.]", false},
      // A failed write: "Saving", but no "Done!" after it.
      {"Saving dod_xcombined.wpt\r\nERROR: Could not write dod_xcombined.wpt!\r\n", 1,
       "Failed: nothing was written (exit status 1)", "[The program has ended, exit status 1.]", true},
      // A second file that could not be loaded: the first is written alone.
      {"could not load b_allies.wpt!\r\nSaving dod_xcombined.wpt\r\nDone!\r\nPress any key to exit\r\n", 1,
       "Failed: dod_xcombined.wpt written with the Axis file alone", "[The program has ended, exit status 1.]", true},
      // The first file failed: nothing was saved.
      {"a_axis.wpt is not a ZARVOK waypoint file!\r\nPress any key to exit\r\n", 1,
       "Failed: nothing was written (exit status 1)", "[The program has ended, exit status 1.]", true},
      {"", 3, "Failed: nothing was written (exit status 3)", "[The program has ended, exit status 3.]", true},
      {"loading", -1, "Failed: nothing was written (no exit status)", "[The program has ended.]", true},
      // Ended by a signal at the key wait, after a whole merge.
      {"Saving dod_xcombined.wpt\nDone!\nPress any key to exit\n", -1,
       "Failed, no exit status: dod_xcombined.wpt written", "[The program has ended.]", true},
      // "Done!" of an earlier line does not count for a later "Saving".
      {"Done!\nSaving dod_xcombined.wpt\nERROR: Could not write dod_xcombined.wpt!\n", 1,
       "Failed: nothing was written (exit status 1)", "[The program has ended, exit status 1.]", true},
  };
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    // Combine is disabled after each start, and a double-click enables it again for the next case.
    doubleClick("b_allies.wpt");
    ConsoleCore* console = combine();
    ASSERT_TRUE(console);
    // A case without output must leave the queue empty. An empty chunk would mean "nothing there
    // now", and the call below would report Running instead of Ended.
    if (!c.output.empty()) launcher.lastSession->chunks = {c.output};
    launcher.lastSession->exitStatus = c.exitStatus;
    EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
    EXPECT_EQ(lastStatus(), c.line);
    const std::string& text = view.consoleViews.back()->text;
    // Compares the end of the text with the end line and its line break, hence the extra 1: for
    // "[The program has ended.]", 24 characters long, the last 25 are taken.
    EXPECT_EQ(text.substr(text.size() - std::string(c.endLine).size() - 1), std::string(c.endLine) + "\n");
    EXPECT_EQ(view.consoleViews.back()->raised, c.raised ? 1 : 0);
    // A failure also has its message, above the console.
    EXPECT_EQ(view.consoleViews.back()->messages.size(), c.raised ? 1u : 0u);
  }
}

TEST_F(CoreTest, EachConsoleReportsItsOwnOutcome) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  ConsoleCore* first = combine();
  FakeSession* firstSession = launcher.lastSession;
  // The Allies choice stays, so a new Axis file alone is enough for a second pair while the first
  // console is still open.
  core.optAxisClick();
  launcher.files.insert("c_axis.wpt");
  doubleClick("c_axis.wpt");
  ConsoleCore* second = combine();
  ASSERT_NE(first, second);
  EXPECT_EQ(second->title(), "navmeld: c_axis.wpt + b_allies.wpt");
  EXPECT_EQ(first->title(), "navmeld: a_axis.wpt + b_allies.wpt");

  // The output goes to the second session, as lastSession now points there; the first one gets a
  // failing status and no output. Each outcome line must then come from its own console, and just
  // the failed one is raised.
  launcher.lastSession->chunks = {"Saving ccombined.wpt\n"};
  firstSession->exitStatus = 1;
  EXPECT_EQ(first->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "Failed: nothing was written (exit status 1)");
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
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Running);
  // The fake would report the end at the first look, but the console is still open. The end may
  // not be taken up yet, or late output would land below the end line.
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
  // Destroying the console destroys the session it owns. Its program was not seen to end, so no
  // outcome line is written and the hint stays the last one.
  view.consoles.clear();
  EXPECT_TRUE(launcher.sessionDestroyed);
  EXPECT_EQ(lastStatus(), kAgainHint);
}

// A console's core with an owner of its own, not the main window's.
TEST(ConsoleCoreTest, TellsItsOwnerOfTheEndOnce) {
  // An owner that notes each call, so that being told twice would show as two entries in `ends`.
  struct Owner : ConsoleOwner {
    void programEnded(ConsoleCore* console, int exitStatus) override {
      ends.push_back(console->title() + " " + std::to_string(exitStatus));
    }
    std::vector<std::string> ends;
  } owner;
  Events events;
  auto session = std::make_unique<FakeSession>(&events, nullptr);
  session->chunks = {"Saving mcombined.wpt\r\nDone!\r\n"};
  session->endPolls = 1;
  session->exitStatus = 3;
  // The core gets neither view nor main window and still has to keep its transcript and find the
  // result. The owner is declared before the console and so outlives it.
  ConsoleCore console(std::move(session), "navmeld: a + b", &owner);
  // The single poll in endPolls is used up by this call: the console has closed, the end is not
  // known yet, and the owner has therefore heard nothing.
  EXPECT_EQ(console.consoleReadable(), ConsoleCore::State::Closed);
  EXPECT_TRUE(owner.ends.empty());
  EXPECT_TRUE(console.checkEnd());
  // Asking again still answers true, but the owner must not be told a second time.
  EXPECT_TRUE(console.checkEnd());
  EXPECT_EQ(owner.ends, std::vector<std::string>{"navmeld: a + b 3"});
  EXPECT_EQ(console.savedName(), "mcombined.wpt");
  // The result counts as written although the exit status is 3: "Done!" came after the "Saving"
  // line. Whether the run failed is a separate question.
  EXPECT_TRUE(console.resultWritten());
}

TEST(ConsoleTextTest, CarriageReturnsGoAndCutCharactersWait) {
  struct Case {
    // The n-th text is what the n-th read gives. A read that ends within a character gives less
    // than it got, and may give nothing.
    std::vector<std::string> reads;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {{"a\r\nb\r\n"}, {"a\nb\n"}},
      {{"a\r", "\nb"}, {"a", "\nb"}},
#ifdef _WIN32
      // navmeld prints in the ANSI code page (1252 under the tests); the
      // console shows meldpanel's UTF-8.
      {{"caf\xE9!"}, {"caf\xC3\xA9!"}},
      {{"\x80 5"}, {"\xE2\x82\xAC 5"}},
#else
      {{"caf\xE9!"}, {"caf\xE9!"}},  // bytes of no character cut off pass as they are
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
    // Carries the bytes of a cut character from one read to the next, so it has to be the same
    // string for all reads of a case and a new one for the next case. Where the text is UTF-8, the
    // read "gr" with C3 gives "gr" and leaves C3 here; the next read begins with BC, which
    // completes the character.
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
  // Three bytes, of which the last begins a character that never gets its second byte. It is held
  // back until the console closes and must then be shown, not lost. As this text does not end in a
  // line break, the one before the end line just closes it and no empty line appears.
  launcher.lastSession->chunks = {std::string("ok\xC3", 3)};
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // On Windows that is the code page's reading of it: "Ã".
  EXPECT_EQ(console->transcript(), "ok" + fromCodePage("\xC3") + "\n[The program has ended, exit status 0.]\n");
}

// --- The command line, the folder, notes on the choice ----------------------

TEST_F(CoreTest, StartOpensWhatTheCommandLineNames) {
  struct Case {
    const char* what;
    std::string target;
    Events events;                   // entering folders, selecting, messages
    std::string folder;              // the working folder afterwards
    Side side;
    std::string axis, allies;        // the choices afterwards
    std::vector<std::string> lines;  // status lines after the pattern line
  };
  const std::string maps = "/home/me/maps/dod";
  // A file in another folder is opened by entering its folder and then using its bare name, so
  // "dod/x_AXIS.wpt" leads to "enter dod" and then "check x_AXIS.wpt". The name also decides the
  // side. What cannot be opened ends in an error, with the core still in the folder it started in
  // and on the Axis side.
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
      {"a result of navmeld", "dod/dod_harborCombined.wpt", {"enter dod", "select dod_harborCombined.wpt"}, maps,
       Side::Axis, "none", "none",
       {"Not chosen, a merged result: wptview shows \"dod_harborCombined.wpt\""}},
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
    // The folder is entered under the short name and reported by its full path, and the full path
    // is what the core, the banner and the watch on the folder must use.
    launcher2.folders["dod"] = maps;
    launcher2.lockedFolders = {"locked"};
    // Listed by the path on the command line, because the core asks what the target is before it
    // enters the folder.
    launcher2.files = {"dod/x_AXIS.wpt", "dod/x_allies.WPT", "here_axis.wpt", "dod/x.wpt", "dod/notes.txt",
                       "dod/dod_harborCombined.wpt"};
    launcher2.others = {"dod/pipe_axis.wpt"};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    core2.start(c.target);
    Events seen;
    // Status lines are left out here and compared through the captions below, so the events of a
    // case stay short.
    for (const std::string& e : events2)
      if (e.rfind("status ", 0) != 0) seen.push_back(e);
    EXPECT_EQ(seen, c.events);
    EXPECT_EQ(core2.folder(), c.folder);
    EXPECT_EQ(view2.watched, c.folder);
    // The banner names the folder that was entered: start() settles the folder before it writes
    // the first lines, instead of writing a banner and correcting it.
    EXPECT_EQ(view2.captions[1], "navmeld merges the .wpt files of " + c.folder);
    EXPECT_EQ(view2.selected, c.side);
    EXPECT_EQ(core2.chosenAxisFile(), c.axis);
    EXPECT_EQ(core2.chosenAlliesFile(), c.allies);
    // Skips the two banners and the Axis pattern line that every start writes, and then looks at
    // as many labels as the case expects lines.
    std::vector<std::string> lines(view2.captions.begin() + 3, view2.captions.end());
    lines.resize(c.lines.size());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(view2.errors.size(), !seen.empty() && seen.back() == "error" ? 1u : 0u);
  }
}

TEST_F(CoreTest, StartMessagesNameWhatCouldNotBeOpened) {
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
  // One launcher serves all three cases, since a failed start changes nothing in it; the view is
  // new each time so that `errors` holds one message.
  for (const auto& c : cases) {
    Events events2;
    FakeView view2(&events2);
    MeldpanelCore core2(&view2, &launcher, kFolder);
    core2.start(c.target);
    EXPECT_EQ(view2.errors, std::vector<std::string>{c.message});
    EXPECT_EQ(core2.folder(), kFolder);
  }
}

TEST_F(CoreTest, ChosenFolderBecomesTheWorkingFolderAndClearsTheChoices) {
  launcher.folders["/srv/maps"] = "/srv/maps";
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  events.clear();
  core.folderChosen("/srv/maps");
  EXPECT_EQ(events, (Events{"enter /srv/maps", "status navmeld merges the .wpt files of /srv/maps",
                            "status Choices cleared: choose both files anew"}));
  EXPECT_EQ(core.folder(), "/srv/maps");
  EXPECT_EQ(view.watched, "/srv/maps");
  // The panel is full, so the two new lines sit on labels 4 and 5. The folder line is the upper
  // one, and its folder may be shortened in the middle as in the banner.
  EXPECT_EQ(view.lines[4].parts.back().shorten, Shorten::Middle);
  // The side stays, listed anew in the new folder; nothing is chosen.
  EXPECT_EQ(view.pattern, "*allies*.wpt");
  EXPECT_EQ(core.chosenAxisFile(), "none");
  EXPECT_EQ(core.chosenAlliesFile(), "none");
  EXPECT_FALSE(view.combineEnabled);

  // Without choices to clear, no line says so.
  events.clear();
  // Choosing the folder that is already shown enters it again and writes its line, but this time
  // there is no choice to clear.
  core.folderChosen("/srv/maps");
  EXPECT_EQ(events, (Events{"enter /srv/maps", "status navmeld merges the .wpt files of /srv/maps"}));

  // A folder that cannot be entered changes nothing.
  choose("c_axis.wpt", "d_allies.wpt");
  events.clear();
  // The fake refuses this folder because the test did not list it. The folder is entered before
  // anything is given up, so the choices, the watch and the enabled Combine all survive.
  core.folderChosen("/root");
  EXPECT_EQ(events, (Events{"enter /root", "error"}));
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
    launcher2.mapnames = {{"forest_axis.wpt", "dod_forest"}, {"forest_allies.wpt", "dod_forest"},
                          {"link_axis.wpt", "dod_forest"},   {"anzio_allies.wpt", "dod_anzio"},
                          {"blank_allies.wpt", ""},          {"cut_allies.wpt", "dod_cut"}};
    launcher2.refusals["text_allies.wpt"].verdict = WaypointCheck::Verdict::NotWaypointFile;
    launcher2.refusals["cut_allies.wpt"].verdict = WaypointCheck::Verdict::CutShort;
    launcher2.refusals["locked_allies.wpt"] = refused(WaypointCheck::Verdict::Unreadable, "Permission denied");
    launcher2.sameFiles = {"link_axis.wpt", "forest_allies.wpt"};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    core2.formLoad();
    view2.entry = c.axis;
    core2.filFilesDblClick();
    core2.optAlliesClick();
    // The Axis choice and the switch of sides are dropped, which leaves the events of the Allies
    // choice alone.
    events2.clear();
    view2.entry = c.allies;
    core2.filFilesDblClick();
    std::vector<std::string> lines;
    for (const std::string& e : events2)
      if (e.rfind("status ", 0) == 0) lines.push_back(e.substr(7));
    // The choice itself is told first and the note after it; a note never takes the place of the
    // choice.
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
  // No Allies file is chosen at this point, so the note has to come from the one file and cannot
  // wait for a pair.
  launcher.refusals["text_axis.wpt"].verdict = WaypointCheck::Verdict::NotWaypointFile;
  doubleClick("text_axis.wpt");
  EXPECT_EQ(lastStatus(), "Note: navmeld refuses text_axis.wpt: not a waypoint file");
}

// Combine reads both files again, as navmeld will read them, and refuses
// one that navmeld would refuse: a file can have changed since its choice.
TEST_F(CoreTest, CombineRefusesWhatNavmeldWouldRefuse) {
  using Verdict = WaypointCheck::Verdict;
  struct Case {
    const char* what;
    std::map<std::string, WaypointCheck> refusals;
    // Puts dod_acombined.wpt in the folder. The name is the Axis file's map name, dod_a, with
    // "combined.wpt" after it, and the message says "in place of the earlier one" just when that
    // file is there.
    bool earlierResult;
    const char* status;
    const char* message;
  };
  // The message depends on which side is refused. With a bad Allies file navmeld would still write
  // the Axis file alone, so the result is named; with a bad Axis file it would write nothing. If
  // both are bad, the message describes both while the status line names the Axis file. A null
  // message means that just the status line is compared.
  const Case cases[] = {
      {"the Allies file cut short", {{"b_allies.wpt", refused(Verdict::CutShort)}}, true,
       "Combine refused: b_allies.wpt: cut short",
       "The Allies file b_allies.wpt is cut short: it ends before its last section does. navmeld would refuse it and "
       "write the Axis file alone as dod_acombined.wpt, in place of the earlier one. Nothing was written or started; "
       "choose another Allies file."},
      {"the Allies file too big, no earlier result", {{"b_allies.wpt", refused(Verdict::TooManyWaypoints, "", 7, 600)}},
       false, "Combine refused: b_allies.wpt: too many waypoints",
       "The Allies file b_allies.wpt holds 600 waypoints, and navmeld takes 511 at most from a file. navmeld would "
       "refuse it and write the Axis file alone as dod_acombined.wpt. Nothing was written or started; choose another "
       "Allies file."},
      {"the Axis file too new", {{"a_axis.wpt", refused(Verdict::TooNew, "", 9, 3)}}, true,
       "Combine refused: a_axis.wpt: too new",
       "The Axis file a_axis.wpt is of version 9, and navmeld reads versions up to 7. navmeld would refuse it. Nothing "
       "was written or started; choose another Axis file."},
      {"both, one unreadable",
       {{"a_axis.wpt", refused(Verdict::Unreadable, "Input/output error")},
        {"b_allies.wpt", refused(Verdict::Corrupted, "", 7, -4)}},
       true, "Combine refused: a_axis.wpt: unreadable",
       "The Axis file a_axis.wpt cannot be read: Input/output error. The Allies file b_allies.wpt is corrupted: its "
       "waypoint count is -4. navmeld would refuse both. Nothing was written or started; choose other files."},
      {"not a waypoint file", {{"b_allies.wpt", refused(Verdict::NotWaypointFile)}}, false,
       "Combine refused: b_allies.wpt: not a waypoint file", nullptr},
      {"too large", {{"b_allies.wpt", refused(Verdict::TooLarge)}}, false, "Combine refused: b_allies.wpt: too large to load",
       nullptr},
      {"changed", {{"b_allies.wpt", refused(Verdict::Changed)}}, false, "Combine refused: b_allies.wpt: changed as it was read",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    launcher2.files = {"a_axis.wpt", "b_allies.wpt"};
    if (c.earlierResult) launcher2.files.insert("dod_acombined.wpt");
    launcher2.mapnames = {{"a_axis.wpt", "dod_a"}, {"b_allies.wpt", "dod_a"}};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    loadAndChoose(&core2, &view2, "a_axis.wpt", "b_allies.wpt");
    // Both loaded when chosen; now one does not.
    launcher2.refusals = c.refusals;
    events2.clear();
    core2.cmdCombineClick();
    // The complete list of events: after the check come the status line and the message box, with
    // no write and no start.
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
    bool earlierResult;
    const char* question;
  };
  // A question says what would be merged, where it would go and whether that replaces a file. One
  // file under one name and one file under two names are worded differently, because in the second
  // case the user cannot see from the names that they are the same.
  const Case cases[] = {
      {"two maps", "forest_axis.wpt", "anzio_allies.wpt", true,
       "The two files name different maps: the Axis file forest_axis.wpt the map dod_forest, the Allies file "
       "anzio_allies.wpt the map dod_anzio. navmeld names the result after the Axis file's map and would write it "
       "into dod_forestcombined.wpt, which replaces the earlier one.\n\nCombine the files of two maps?"},
      {"a map and none", "forest_axis.wpt", "blank_allies.wpt", false,
       "The two files name different maps: the Axis file forest_axis.wpt the map dod_forest, the Allies file "
       "blank_allies.wpt the map (no map name). navmeld names the result after the Axis file's map and would write "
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
    for (bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (yes ? ", Yes" : ", No"));
      Events events2;
      FakeView view2(&events2);
      FakeLauncher launcher2(&events2);
      launcher2.files = {c.axis, c.allies};
      if (c.earlierResult) launcher2.files.insert("dod_forestcombined.wpt");
      launcher2.mapnames = {{"forest_axis.wpt", "dod_forest"}, {"forest_allies.wpt", "dod_forest"},
                            {"link_axis.wpt", "dod_forest"},   {"anzio_allies.wpt", "dod_anzio"},
                            {"blank_allies.wpt", ""},          {"axis_allies.wpt", "dod_forest"}};
      launcher2.sameFiles = {"link_axis.wpt", "forest_allies.wpt"};
      MeldpanelCore core2(&view2, &launcher2, kFolder);
      loadAndChoose(&core2, &view2, c.axis, c.allies);
      events2.clear();
      // Exactly one answer: a second question would find the queue empty and fail the test. After
      // a Yes the files are read again, and as nothing has changed the same question must not come
      // back.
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
        // Yes reads both once more, then combines.
        ASSERT_GE(events2.size(), 4u);
        // Just the first four events are compared; the remaining steps are the same as for a
        // Combine without a question. The size is asserted above so that begin() + 4 stays within
        // the list.
        EXPECT_EQ(Events(events2.begin(), events2.begin() + 4),
                  (Events{"check " + c.axis + " + " + c.allies, "ask", "check " + c.axis + " + " + c.allies,
                          "write input.txt"}));
        EXPECT_EQ(view2.consoles.size(), 1u);
      }
    }
  }
}

// The files can change while the question waits: after a Yes they are read
// once more, and what would now be refused, or asked anew, is.
TEST_F(CoreTest, FilesThatChangeWhileTheQuestionWaitsAreReadAgain) {
  // Two files of different maps, so that pressing Combine is sure to ask and gives `whileAsked`
  // its moment to change something.
  launcher.mapnames = {{"f_axis.wpt", "dod_forest"}, {"a_allies.wpt", "dod_anzio"}};
  core.formLoad();
  choose("f_axis.wpt", "a_allies.wpt");

  // Cut short meanwhile: refused after all.
  view.whileAsked = [&] { launcher.refusals["a_allies.wpt"].verdict = WaypointCheck::Verdict::CutShort; };
  view.answers = {true};
  combine();
  // One question and then a refusal: a file that no longer loads stops the merge without asking
  // anything else.
  EXPECT_EQ(view.questions.size(), 1u);
  EXPECT_EQ(lastStatus(), "Combine refused: a_allies.wpt: cut short");
  EXPECT_TRUE(launcher.written.empty());

  // Another map meanwhile: that question is asked too.
  launcher.refusals.clear();
  view.questions.clear();
  view.whileAsked = [&] { launcher.mapnames["a_allies.wpt"] = "dod_kalt"; };
  // Yes to the map that was there at first, then No to the one that came in its place. The Yes
  // holds for what the question said and does not cover a new pair of maps.
  view.answers = {true, false};
  combine();
  ASSERT_EQ(view.questions.size(), 2u);
  EXPECT_NE(view.questions[0].find("the map dod_anzio"), std::string::npos) << view.questions[0];
  EXPECT_NE(view.questions[1].find("the map dod_kalt"), std::string::npos) << view.questions[1];
  EXPECT_EQ(lastStatus(), "Combine cancelled: nothing was written");
  EXPECT_TRUE(launcher.written.empty());
}

TEST_F(CoreTest, OutcomeSaysWhenTheResultReplacedAnEarlierOne) {
  // Both files name the same map, so nothing is asked, and the expected result is dod_x with
  // "combined.wpt" after it.
  launcher.mapnames = {{"x_axis.wpt", "dod_x"}, {"x_allies.wpt", "dod_x"}};
  // The earlier result is in the folder for all cases of the loop. The fake does not change the
  // set when a program "runs", so it does not have to be put back between cases.
  launcher.files = {"dod_xcombined.wpt"};
  core.formLoad();
  choose("x_axis.wpt", "x_allies.wpt");
  struct Case {
    std::string output;
    int exitStatus;
    const char* line;
    const char* message;  // nullptr: none
  };
  // Whether a file was replaced has two parts: it was there before the start, and navmeld saved
  // under that very name. If nothing was written, the message says instead that the earlier file
  // is as it was.
  const Case cases[] = {
      {"Saving dod_xcombined.wpt\nDone!\n", 0, "Done: dod_xcombined.wpt written (replaced the earlier one)",
       nullptr},
      {"could not load x_allies.wpt!\nSaving dod_xcombined.wpt\nDone!\n", 1,
       "Failed: dod_xcombined.wpt now holds the Axis file alone",
       "navmeld failed (exit status 1) on x_axis.wpt + x_allies.wpt.\n\nWritten: dod_xcombined.wpt, with the Axis "
       "file x_axis.wpt alone; it replaced the earlier one.\nNot merged: the Allies file x_allies.wpt.\n\nIts console "
       "shows what navmeld printed."},
      {"x_axis.wpt is not a ZARVOK waypoint file!\n", 1, "Failed: nothing was written (exit status 1)",
       "navmeld failed (exit status 1) on x_axis.wpt + x_allies.wpt.\n\nNothing was written; the earlier "
       "dod_xcombined.wpt is as it was.\n\nIts console shows what navmeld printed."},
      {"Saving dod_xcombined.wpt\nDone!\n", -1, "Failed, no exit status: dod_xcombined.wpt written",
       "navmeld ended without an exit status on x_axis.wpt + x_allies.wpt.\n\nWritten: dod_xcombined.wpt, in place "
       "of the earlier one. navmeld was ended before it said whether both files were merged.\n\nIts console shows "
       "what navmeld printed."},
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
    EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
    EXPECT_EQ(lastStatus(), c.line);
    EXPECT_EQ(view.consoleViews.back()->messages,
              c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  // Without an earlier result, the message says nothing of one.
  launcher.files.erase("dod_xcombined.wpt");
  // The same failure as the second case above, this time with no earlier result, so both "now
  // holds" and "it replaced the earlier one" must be gone.
  doubleClick("x_allies.wpt");
  ConsoleCore* console = combine();
  launcher.lastSession->chunks = {"could not load x_allies.wpt!\nSaving dod_xcombined.wpt\nDone!\n"};
  launcher.lastSession->exitStatus = 1;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(lastStatus(), "Failed: dod_xcombined.wpt written with the Axis file alone");
  EXPECT_EQ(view.consoleViews.back()->messages,
            (std::vector<std::string>{"navmeld failed (exit status 1) on x_axis.wpt + x_allies.wpt.\n\nWritten: "
                                      "dod_xcombined.wpt, with the Axis file x_axis.wpt alone.\nNot merged: the "
                                      "Allies file x_allies.wpt.\n\nIts console shows what navmeld printed."}));
}

TEST_F(CoreTest, SwitchingSidesSelectsTheSidesChosenFile) {
  core.formLoad();
  doubleClick("a_axis.wpt");
  events.clear();
  core.optAlliesClick();
  core.optAxisClick();
  // Switching to Allies selects nothing, as that side has no choice yet; switching back selects
  // the Axis file again.
  EXPECT_EQ(events, (Events{"status File name must be *allies*.wpt", "status File name must be *axis*.wpt",
                            "select a_axis.wpt"}));
}

TEST_F(CoreTest, ConsolesOfTwoFoldersNameTheirFolder) {
  // The first folder is listed as well, because the test goes back to it at the end and the fake
  // lets nobody into a folder it does not know.
  launcher.folders = {{"/srv/dod", "/srv/dod"}, {kFolder, kFolder}};
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  std::vector<std::string> titles;
  titles.push_back(combine()->title());
  core.folderChosen("/srv/dod");
  choose("a_axis.wpt", "b_allies.wpt");
  titles.push_back(combine()->title());
  doubleClick("b_allies.wpt");
  titles.push_back(combine()->title());
  core.folderChosen(kFolder);
  choose("a_axis.wpt", "b_allies.wpt");
  titles.push_back(combine()->title());
  // As long as a single folder has been used, the title leaves it out; from the second folder on,
  // titles end in the folder's own name. Numbers count consoles with the same pair and folder in
  // their title: the second one in dod gets "(2)", while the last has none because the first title
  // did not say "in maps".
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
    doubleClick("b_allies.wpt");
    titles.push_back(combine()->title());
  }
  // A pair that shares one side with an earlier one is a pair of its own.
  core.optAxisClick();
  launcher.files.insert("c_axis.wpt");
  doubleClick("c_axis.wpt");
  titles.push_back(combine()->title());
  // The Axis side is still selected here, so this puts a_axis.wpt back before the Allies file is
  // changed.
  doubleClick("a_axis.wpt");
  core.optAlliesClick();
  launcher.files.insert("c_allies.wpt");
  doubleClick("c_allies.wpt");
  titles.push_back(combine()->title());
  // The first pair once more. Its count goes on at 4, although consoles of two other pairs were
  // opened in between.
  doubleClick("b_allies.wpt");
  titles.push_back(combine()->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"navmeld: a_axis.wpt + b_allies.wpt",
                                              "navmeld: a_axis.wpt + b_allies.wpt (2)",
                                              "navmeld: a_axis.wpt + b_allies.wpt (3)",
                                              "navmeld: c_axis.wpt + b_allies.wpt",
                                              "navmeld: a_axis.wpt + c_allies.wpt",
                                              "navmeld: a_axis.wpt + b_allies.wpt (4)"}));
}

// --- What a screen reader is told ------------------------------------------

// Each thing the user does is told once, all its lines in one notice, and
// the list is named after its side; the window's start is not told.
TEST_F(CoreTest, EachStepIsToldAsOneNoticeAndTheListNamedAfterItsSide) {
  launcher.files = {"a_axis.wpt", "my b_allies.wpt", "b_allies.wpt"};
  launcher.mapnames = {{"a_axis.wpt", "dod_anzio"}, {"b_allies.wpt", "dod_kalt"}};
  core.formLoad();
  // The load writes three status lines, and none of them may be told.
  EXPECT_EQ(view.said, std::vector<std::string>{});
  EXPECT_EQ(view.listName, "Axis waypoint files");
  doubleClick("a_axis.wpt");
  core.optAlliesClick();
  EXPECT_EQ(view.listName, "Allies waypoint files");
  doubleClick("my b_allies.wpt");
  doubleClick("b_allies.wpt");
  // No for the first Combine below and Yes for the second. The Yes is followed by another reading
  // of the files but by no second question, so two answers are enough.
  view.answers = {false, true};
  combine();
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  launcher.lastSession->chunks = {"Saving dod_anziocombined.wpt\nDone!\n"};
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  // One entry for each step, however many lines it wrote: the lines of a step are joined by line
  // breaks, such as the Allies choice and its note, or the three lines of a Combine that started.
  EXPECT_EQ(view.said, (std::vector<std::string>{
                           "AXIS waypoint file = a_axis.wpt",
                           kAlliesPattern,
                           "Not chosen, the name has a blank: \"my b_allies.wpt\"",
                           "ALLIES waypoint file = b_allies.wpt\nNote: different maps: dod_anzio and dod_kalt",
                           "Combine cancelled: nothing was written",
                           "Running...\nI hope this worked!\n" + std::string(kAgainHint),
                           "Done: dod_anziocombined.wpt written",
                       }));
  // Once started, the keyboard is back on the list.
  EXPECT_EQ(view.listFocused, 1);
  // A start on a file tells its choice, a folder chosen what it changed.
  view.said.clear();
  launcher.folders["/home/me/other"] = "/home/me/other";
  core.folderChosen("/home/me/other");
  EXPECT_EQ(view.said, (std::vector<std::string>{"navmeld merges the .wpt files of /home/me/other\nChoices "
                                                 "cleared: choose both files anew"}));
  Events events2;
  FakeView view2(&events2);
  FakeLauncher launcher2(&events2);
  // The target is listed by its full path, and its folder below can be entered. Of all the lines
  // that this start writes, just the choice is told.
  launcher2.files = {"/home/me/maps/x_axis.wpt"};
  launcher2.folders["/home/me/maps"] = "/home/me/maps";
  MeldpanelCore core2(&view2, &launcher2, kFolder);
  core2.start("/home/me/maps/x_axis.wpt");
  EXPECT_EQ(view2.said, std::vector<std::string>{"AXIS waypoint file = x_axis.wpt"});
}

// A message box is read out by itself: the lines of a step that shows one
// are not told as well.
TEST_F(CoreTest, WhatAMessageBoxSaysIsNotToldAgain) {
  core.formLoad();
  choose("a_axis.wpt", "b_allies.wpt");
  view.said.clear();
  launcher.files.erase("a_axis.wpt");
  combine();
  EXPECT_EQ(view.errors.size(), 1u);
  // A Combine that failed does not move the keyboard to the list; a started one does.
  EXPECT_EQ(view.listFocused, 0);
  launcher.files.insert("a_axis.wpt");
  ConsoleCore* console = combine();
  ASSERT_TRUE(console);
  // Drops the notice of the successful start, so that what follows must leave the list empty.
  view.said.clear();
  launcher.lastSession->chunks = {"a_axis.wpt is not a ZARVOK waypoint file!\n"};
  launcher.lastSession->exitStatus = 1;
  EXPECT_EQ(console->consoleReadable(), ConsoleCore::State::Ended);
  EXPECT_EQ(view.consoleViews.back()->messages.size(), 1u);
  core.folderChosen("/nowhere");
  core.start("/nowhere/x.txt");
  // The missing Axis file, the folder that cannot be entered and the target that is not there. The
  // failed run's message went to the console's own view and is not among these three.
  EXPECT_EQ(view.errors.size(), 3u);
  EXPECT_EQ(view.said, std::vector<std::string>{});
}

#ifdef _WIN32
// Names reach navmeld in the ANSI code page (1252 under the tests): a name
// it cannot spell exactly is refused, one it can is handed on in its bytes.
TEST_F(CoreTest, NameOutsideTheCodePageIsRefusedAndOneInsideHandedOnInItsBytes) {
  // The expected bytes hold for code page 1252 alone, so on a system set up otherwise the test
  // stops here with a clear reason.
  ASSERT_EQ(GetACP(), 1252u);
  core.formLoad();
  for (const char* name : {"\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0_axis.wpt",  // карта
                           "\xE6\x97\xA5\xE6\x9C\xAC_axis.wpt"}) {              // 日本
    doubleClick(name);
    EXPECT_EQ(lastStatus(), std::string("Not chosen, outside the code page: \"") + name + "\"");
    EXPECT_EQ(core.chosenAxisFile(), "none");
  }
  // The literal is split before the "e" because that letter is a hexadecimal digit and would be
  // read as part of the escape.
  choose("Jos\xC3\xA9_axis.wpt", "Stra\xC3\x9F" "e_allies.wpt");  // José, Straße
  combine();
  // One byte for each accented letter, E9 and DF, where the core's own names have two bytes of
  // UTF-8.
  EXPECT_EQ(launcher.written["input.txt"], "Jos\xE9_axis.wpt\r\nStra\xDF" "e_allies.wpt\r\n \r\n");
}

// A listed name that Windows takes for a device is shown, and refused when
// chosen: opening it would open the device (AUX, a serial port) and hang.
TEST_F(CoreTest, DeviceNamesAreNeverOpened) {
  core.formLoad();
  choose("good_axis.wpt", "good_allies.wpt");
  events.clear();
  doubleClick("aux.allies.wpt");
  // There is no "check" event: the name alone is enough to refuse it, and the file is not read.
  // The selection then goes back to the file that the side keeps.
  EXPECT_EQ(events, (Events{"status Not chosen, a Windows device name: \"aux.allies.wpt\"", "select good_allies.wpt"}));
  EXPECT_EQ(core.chosenAlliesFile(), "good_allies.wpt");

  // Nor is the command line's: not even looked at.
  Events events2;
  FakeView view2(&events2);
  FakeLauncher launcher2(&events2);
  // The launcher knows this path as an ordinary file, so the refusal can come from nothing but the
  // name. The extension does not help: COM1 with anything after the dot is still the device.
  launcher2.files = {"C:\\maps\\COM1.x_axis.wpt"};
  MeldpanelCore core2(&view2, &launcher2, kFolder);
  core2.start("C:\\maps\\COM1.x_axis.wpt");
  EXPECT_EQ(core2.chosenAxisFile(), "none");
  EXPECT_EQ(view2.errors, (std::vector<std::string>{"meldpanel cannot open C:\\maps\\COM1.x_axis.wpt: its name is a "
                                                    "Windows device name. It shows the folder it was started in."}));
  for (const std::string& e : events2) EXPECT_EQ(e.rfind("check", 0), std::string::npos) << e;
}

// In a double-byte code page a character's lead byte can come last in one
// read of the console, its second byte first in the next.
TEST(CodePageTest, LeadBytesOfDoubleByteCodePagesWaitForTheirSecond) {
  // `tail` is the number of bytes at the end that wait for a second byte. The last byte alone
  // cannot tell: 82 can be a first or a second half in code page 932, so the bytes have to be
  // paired from the start. Two of them make one whole character (tail 0), three make one and a
  // half (tail 1).
  const struct {
    unsigned codePage;
    const char* bytes;
    size_t tail;
  } cases[] = {
      {932, "ab\x82", 1},          // the first half of Shift-JIS \x82\xA0 (a hiragana)
      {932, "ab\x82\xA0", 0},
      {932, "\x82", 1},
      {932, "\x82\xA0\x82", 1},
      {932, "\x95\x5C", 0},        // a kanji whose second byte is '\\'
      {932, "\x95\x5C\x95", 1},
      {932, "\x82\x82", 0},        // a second byte that could also lead
      {932, "\x82\x82\x82", 1},
      {932, "\xB1", 0},            // a half-width katakana: one byte
      {936, "x\xC4", 1},           // GBK
      {949, "x\xB0\xA1\xB0", 1},   // Korean
      {950, "\xA4\xA4", 0},        // Big5
      {1252, "ab\x82", 0},         // one byte, one character
      {1252, "\x95", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(incompleteCharacterTailIn(c.bytes, c.codePage), c.tail) << c.codePage << ": " << c.bytes;
}

TEST(CodePageTest, OnlyExactFormsPass) {
  const struct {
    const char* text;
    bool spelled;
    const char* bytes;
  } cases[] = {
      {"plain_axis.wpt", true, "plain_axis.wpt"},
      {"Jos\xC3\xA9", true, "Jos\xE9"},
      {"\xC5\xA0\xC3\xA1rka", true, "\x8A\xE1rka"},  // Šárka: Š is 0x8A in 1252
      {"\xD0\xBA", false, ""},                          // к
      {"\xC4\x81", false, ""},                          // ā, whose best fit would be a
      {"\xE2\x82\xAC", true, "\x80"},                   // €
      {"bad\xC3", false, ""},                            // no UTF-8
  };
  for (const auto& c : cases) {
    std::string bytes;
    // `bytes` is looked at just when the text can be spelled. In that case turning the bytes back
    // must give the same text again, which is what makes the form exact.
    EXPECT_EQ(toCodePage(c.text, &bytes), c.spelled) << c.text;
    if (c.spelled) {
      EXPECT_EQ(bytes, c.bytes);
      EXPECT_EQ(fromCodePage(bytes), c.text);
    }
  }
}
#endif

TEST(CommandLineTest, FormsAreToldApart) {
  using Action = CommandLine::Action;
  // "--" ends the options, so what follows is a target even if it begins with a dash, and a single
  // "-" is a target too. A long option may be cut short, as "--he" shows. An option that asks for
  // help or the version wins over a folder given beside it, and targets on both sides of "--" are
  // counted together.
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
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.target, c.target);
    EXPECT_EQ(line.error, c.error);
  }
  // rfind() with position 0 looks at the start of the text and nowhere else, so this asks whether
  // the text begins with the usage line.
  EXPECT_EQ(helpText().rfind("Usage: meldpanel [FOLDER | FILE.wpt]\n", 0), 0u);
  // The project's version, then one line that names the licence.
  const std::string version = versionText();
  // The version is joined to the text by the compiler, which works because CMAKE_PROJECT_VERSION
  // is defined as a string literal.
  const std::string firstLine = "meldpanel " CMAKE_PROJECT_VERSION "\n";
  EXPECT_EQ(version.substr(0, firstLine.size()), firstLine) << version;
  EXPECT_NE(version.find("MIT License", firstLine.size()), std::string::npos) << version;
  EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2) << version;
}

TEST(ConsolePlacementTest, BesideTheMainWindowWhereThereIsRoom) {
  // A console of 656 x 448 that may shrink to 176 x 148 and moves by 24. Two steps, 48, are what
  // it stays short of its room by: 1024 x 468 below the main window in the third case gives a
  // height of 468 - 48 = 420.
  const ConsoleLayout layout = {656, 448, 176, 148, 24};
  const struct {
    const char* what;
    ScreenRect area, main;
    int index;
    ScreenRect place;
  } cases[] = {
      {"right of it", {0, 0, 1920, 1040}, {100, 100, 386, 363}, 0, {486, 0, 656, 448}},
      {"the next a step on", {0, 0, 1920, 1040}, {100, 100, 386, 363}, 1, {510, 24, 656, 448}},
      // Two steps less than the room, so that the next console does not
      // sit exactly on it.
      {"below it, when the right is narrow", {0, 0, 1024, 768}, {0, 0, 600, 300}, 0, {0, 300, 656, 420}},
      {"left of it", {0, 0, 1024, 768}, {600, 0, 424, 768}, 0, {0, 0, 552, 448}},
      {"above it", {0, 0, 1024, 768}, {0, 400, 1024, 368}, 0, {0, 0, 656, 352}},
      {"shrunk into the room beside it", {0, 0, 800, 600}, {0, 0, 386, 363}, 0, {386, 0, 366, 448}},
      {"a free area that starts off the origin", {50, 30, 1870, 1000}, {50, 30, 386, 363}, 0, {436, 30, 656, 448}},
      {"no room anywhere: the corner", {0, 0, 400, 300}, {0, 0, 386, 290}, 0, {0, 0, 352, 252}},
      {"no room, the next a step on", {0, 0, 400, 300}, {0, 0, 386, 290}, 1, {24, 24, 352, 252}},
      // 25 steps down reach the room's bottom: down starts over, right goes on.
      {"starting over at the bottom of the room", {0, 0, 1920, 1040}, {100, 100, 386, 363}, 25, {1086, 0, 656, 448}},
  };
  // The last case traced: the room right of the main window begins at 486 and is 1434 x 1040. Down
  // there are (1040 - 448) / 24 + 1 = 25 places, so index 25 is back at the top. Across there are
  // (1434 - 656) / 24 + 1 = 33, so it goes on to 486 + 25 * 24 = 1086.
  for (const auto& c : cases) {
    // A part to keep in sight with no width is left out, so these cases test the main window's
    // sides and the fallback to the corner alone.
    const ScreenRect place = placeConsole(c.area, c.main, {0, 0, 0, 0}, layout, c.index);
    EXPECT_EQ(place, c.place) << c.what << ": " << place.left << "," << place.top << " " << place.width << "x"
                              << place.height;
    EXPECT_GE(place.left, c.area.left) << c.what;
    EXPECT_GE(place.top, c.area.top) << c.what;
    EXPECT_LE(place.right(), c.area.right()) << c.what;
    EXPECT_LE(place.bottom(), c.area.bottom()) << c.what;
  }
}

// Where no side of the main window has room, the console goes beside its
// status panel, over the rest of the main window, and never over the panel.
TEST(ConsolePlacementTest, NeverOverTheStatusPanel) {
  // In each of the first three cases the sides of the main window are too small even for the
  // minimum, so the panel's sides are tried. In the first, 152 pixels are left to the right of the
  // panel, less than 176; above it are 640 x 214, and two steps less in each direction give 592 x
  // 166.
  const struct {
    const char* what;
    ScreenRect area, main, panel;
    ConsoleLayout layout;
    ScreenRect place;
  } cases[] = {
      // Qt at twice the scale on 1280 x 800, in its pixels: the main window
      // in the middle leaves 127 pixels on either side.
      {"at 2x on 1280 x 800: above the panel", {0, 0, 640, 400}, {127, 14, 386, 372}, {135, 214, 353, 153},
       {656, 448, 176, 148, 24}, {0, 0, 592, 166}},
      // Win32 at 192 dpi on 1024 x 768: no side of the window has room.
      {"at 192 dpi on 1024 x 768: above the panel", {0, 0, 1024, 738}, {0, 0, 756, 694}, {16, 355, 706, 306},
       {1280, 800, 320, 200, 46}, {0, 0, 932, 263}},
      {"right of the panel", {0, 0, 800, 600}, {0, 0, 700, 600}, {0, 300, 400, 250}, {656, 448, 176, 148, 24},
       {400, 0, 352, 448}},
      // Beside the main window still comes first.
      {"beside the main window", {0, 0, 1920, 1040}, {100, 100, 386, 363}, {108, 260, 353, 153},
       {656, 448, 176, 148, 24}, {486, 0, 656, 448}},
  };
  for (const auto& c : cases) {
    const ScreenRect place = placeConsole(c.area, c.main, c.panel, c.layout, 0);
    EXPECT_EQ(place, c.place) << c.what << ": " << place.left << "," << place.top << " " << place.width << "x"
                              << place.height;
    // Two rectangles overlap when each begins before the other ends, both across and down. Edges
    // that merely touch do not count, so a console that starts exactly at panel.right() passes.
    const bool overPanel = place.left < c.panel.right() && c.panel.left < place.right() &&
                           place.top < c.panel.bottom() && c.panel.top < place.bottom();
    EXPECT_FALSE(overPanel) << c.what;
    EXPECT_GE(place.width, c.layout.minimumWidth) << c.what;
    EXPECT_GE(place.height, c.layout.minimumHeight) << c.what;
  }
}

// --- Status lines -------------------------------------------------------------

#define kEllipsis "\xE2\x80\xA6"

// A measure of one unit for each character, so a width is a count.
std::function<bool(const std::string&)> fitsIn(size_t characters) {
  // The limit is captured by value, so the returned function can be used after this one has
  // returned.
  return [characters](const std::string& text) {
    size_t count = 0;
    // In UTF-8 the bytes after a character's first have 10 as their top two bits. Counting the
    // others counts characters: an accented letter of two bytes counts once, and so does the
    // three-byte ellipsis.
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count <= characters;
  };
}

TEST(StatusLineTest, OnlyTheNamesAreShortened) {
  // Three shapes of line: one name between fixed words, two names that have to share the room, and
  // a name with a reason at the end that is cut from its end.
  const StatusLine done = StatusLine("Done: ").name("dod_abcdefghijklmnopqrstuvwcombined.wpt").add(" written");
  const StatusLine maps = StatusLine("Note: different maps: ").name("dod_first_long_name").add(" and ").name("dod_b");
  const StatusLine reason = StatusLine("Note: cannot read ").name("x_axis.wpt").add(": ").add("A long reason", Shorten::End);
  const struct {
    const StatusLine* line;
    size_t width;
    const char* shown;
  } cases[] = {
      {&done, 60, "Done: dod_abcdefghijklmnopqrstuvwcombined.wpt written"},
      {&done, 30, "Done: dod_a" kEllipsis "mbined.wpt written"},
      {&done, 22, "Done: do" kEllipsis "d.wpt written"},
      {&done, 15, "Done: " kEllipsis " written"},
      // Too little room even for the words: the line's start.
      {&done, 10, "Done: dod" kEllipsis},
      // Each name to the same length; a shorter one stays whole.
      {&maps, 38, "Note: different maps: d" kEllipsis "name and dod_b"},
      {&maps, 36, "Note: different maps: d" kEllipsis "me and d" kEllipsis "_b"},
      {&reason, 34, "Note: cannot read x_" kEllipsis ".wpt: A long" kEllipsis},
  };
  // At width 30 the fixed words of `done` take 6 + 8, which leaves 16 for the name: 5 from its
  // start, the ellipsis and 10 from its end. For `maps` at 36 the words take 27. Names of 5 each
  // would need 37 in all, so both get 4 and one place stays unused.
  for (const auto& c : cases) EXPECT_EQ(fitStatusLine(*c.line, fitsIn(c.width)), c.shown) << c.width;
  // Characters are never cut in two.
  const StatusLine accents = StatusLine("x ").name("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  // Six places: two for "x ", one for the ellipsis and three for whole letters of two bytes each.
  // A cut made by counting bytes would leave half a letter.
  EXPECT_EQ(fitStatusLine(accents, fitsIn(6)), "x \xC3\xA9" kEllipsis "\xC3\xA9\xC3\xA9");
}

// Every line that says how a choice or a merge went begins with its
// verdict, and keeps it and the words around the names whole in a label of
// some fifty characters, however long the names: map names of 23 and of 60
// letters (the latter cut to 31 in the file, whole in the file's name).
TEST_F(CoreTest, VerdictsShowWholeWithLongNames) {
  using Verdict = WaypointCheck::Verdict;
  for (size_t letters : {size_t(23), size_t(60)}) {
    std::string map = "dod_";
    // Letters from a to z, starting over after z, until the name has the wanted length.
    for (size_t k = 0; map.size() < letters; ++k) map += char('a' + k % 26);
    const std::string axis = map + "_axis.wpt", allies = map + "_allies.wpt", other = map + "x_allies.wpt";
    // substr() gives the whole name when it is shorter than 31, so the stored name differs from
    // the file's just for the 60-letter map.
    const std::string stored = map.substr(0, 31), result = stored + "combined.wpt";
    Events events2;
    FakeView view2(&events2);
    FakeLauncher launcher2(&events2);
    launcher2.files = {axis, allies, other, result};
    // The third file's map name is cut to 20 letters, shorter than `stored` at both lengths, so
    // choosing it brings up the note of two maps.
    launcher2.mapnames = {{axis, stored}, {allies, stored}, {other, stored.substr(0, 20)}};
    MeldpanelCore core2(&view2, &launcher2, kFolder);
    std::vector<StatusLine> lines;
    // The panel holds six lines, so they have to be collected in between, before later ones push
    // them out. Lines that merely state the file name pattern are left out, as they are no
    // verdict. A line still in the panel at the next call is collected again, which does no harm.
    auto keep = [&] {
      for (const StatusLine& line : view2.lines)
        if (!line.parts.empty() && line.parts[0].text.rfind("File name", 0) != 0) lines.push_back(line);
    };
    loadAndChoose(&core2, &view2, axis, other);  // a note of two maps
    view2.entry = allies;
    core2.filFilesDblClick();
    view2.entry = "a " + allies;
    core2.filFilesDblClick();  // refused
    keep();
    launcher2.refusals[allies] = refused(Verdict::CutShort);
    core2.cmdCombineClick();  // refused
    launcher2.refusals.clear();
    // Both files now name the same map, so no question comes up, and `result` is already in the
    // folder, which gives the longer outcome line about a replaced file.
    core2.cmdCombineClick();
    ASSERT_EQ(view2.consoles.size(), 1u);
    launcher2.lastSession->chunks = {"Saving " + result + "\nDone!\n"};
    view2.consoles.back()->consoleReadable();  // done, replaced
    keep();
    view2.entry = allies;
    core2.filFilesDblClick();
    core2.cmdCombineClick();
    launcher2.lastSession->chunks = {"could not load x!\nSaving " + result + "\nDone!\n"};
    launcher2.lastSession->exitStatus = 1;
    view2.consoles.back()->consoleReadable();  // failed, Axis alone
    keep();
    // Makes sure that the loop below has lines to look at; with none collected it would pass
    // without testing anything.
    ASSERT_GE(lines.size(), 12u);
    for (const StatusLine& line : lines) {
      SCOPED_TRACE(line.whole());
      const std::string shown = fitStatusLine(line, fitsIn(50));
      // The first part is the verdict; whatever is never shortened shows.
      EXPECT_EQ(shown.rfind(line.parts[0].text, 0), 0u) << shown;
      for (const StatusPart& part : line.parts) {
        if (part.shorten == Shorten::Never) {
          EXPECT_NE(shown.find(part.text), std::string::npos) << shown;
        }
      }
      EXPECT_TRUE(fitsIn(50)(shown)) << shown;
    }
  }
}

// --- The folder and the real launcher ----------------------------------------

TEST(WildcardTest, MatchesWholeNamesWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // The pattern has to cover the whole name, so a ".bak" at the end is no match. '*' may stand for
  // nothing ("axis.wpt") and '?' stands for exactly one character. "axisaxis.wptx.wpt" takes a
  // second try: the first ".wpt" is not at the end of the name.
  const Case cases[] = {
      {"dod_axis.wpt", "*axis*.wpt", true},      {"X_AXIS.WPT", "*axis*.wpt", true},
      {"axis.wpt", "*axis*.wpt", true},          {"dod_axis.wpt.bak", "*axis*.wpt", false},
      {"dod_axs.wpt", "*axis*.wpt", false},      {"axisaxis.wptx.wpt", "*axis*.wpt", true},
      {"dod_allies.wpt", "*allies*.wpt", true},  {"dod_allies.wpt", "*axis*.wpt", false},
      {"a.wpt", "?.wpt", true},                  {"ab.wpt", "?.wpt", false},
      {"", "*", true},                           {"", "?", false},
      {"\xC3\x84xis_axis.wpt", "*axis*.wpt", true},
  };
  for (const Case& c : cases) EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

// A scratch folder with helpers to fill it, for tests that need real files. put() makes empty
// files, which is enough where name and kind are all that counts.
class FolderTest : public testing::Test {
 protected:
  void put(const std::string& name) {
    FILE* f = std::fopen(dir.file(name).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  void makeFolder(const std::string& name) {
#ifdef _WIN32
    // The Windows mkdir() takes no access mode, hence the two forms.
    ASSERT_EQ(::mkdir(dir.file(name).c_str()), 0);
#else
    ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0755), 0);
#endif
  }
  TempDir dir;
};

TEST_F(FolderTest, ListsThePlainMatchingFilesSortedWithoutRegardToCase) {
  // Next to the three names that match there is one for each reason to be left out: the other
  // side, no side, another extension and a further extension after .wpt.
  for (const char* name : {"dod_b_allies.wpt", "X_AXIS.WPT", "dod_a_axis.wpt", "dod_Axis.wpt", "other.wpt",
                           "axis_notes.txt", "dod_c_axis.wpt.bak"})
    put(name);
  makeFolder("old_axis.wpt");
#ifndef _WIN32
  // Links count by what they lead to: the one to a plain file is listed, while those to nothing
  // and to a folder are not. The FIFO fits the pattern as well, but it is no plain file.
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
  EXPECT_EQ(names, (std::vector<std::string>{"dod_a_axis.wpt", "dod_Axis.wpt", "link_axis.wpt", "X_AXIS.WPT"}));
#endif
  // The same vector is used again, and expecting just the Allies file shows that a listing
  // replaces the old names instead of adding to them.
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
  // Starting at 1000 keeps all numbers at four digits, so the order of the names as text is also
  // their order as numbers, and the first and last can be named below.
  for (int i = 0; i < 300; ++i) put("m" + std::to_string(1000 + i) + "_axis.wpt");
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(listMatchingFiles(dir.path(), "*AXIS*.WPT", &names, &error)) << error;
  ASSERT_EQ(names.size(), 300u);
  EXPECT_EQ(names.front(), "m1000_axis.wpt");
  EXPECT_EQ(names.back(), "m1299_axis.wpt");
}

// The real launcher works in the working folder.
// What the launcher checks of the script's input file before it starts
// navmeld on what meldpanel wrote: every byte, and no byte more.
TEST_F(FolderTest, InputFileMustHoldExactlyWhatWasWritten) {
  const std::string written = "a_axis.wpt\r\nb_allies.wpt\r\n \r\n";
  const struct {
    std::string held;
    bool holds;
  } cases[] = {
      {written, true},
      {written + "x", false},  // one byte more
      {written + written, false},
      {written.substr(0, written.size() - 1), false},
      {"", false},
      {"c_axis.wpt\r\nb_allies.wpt\r\n \r\n", false},  // as long, other bytes
  };
  for (const auto& c : cases) {
    // The file is written anew for each case, so nothing is left over from a longer one before it.
    ASSERT_TRUE(writeBytes(dir.file("input.txt"), c.held));
    // Opened in binary mode, because in text mode Windows would turn CR LF into LF and the bytes
    // would no longer compare as written.
    FILE* file = std::fopen(dir.file("input.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string error;
    EXPECT_EQ(holdsExactly(file, "input.txt", written, &error), c.holds) << c.held.size() << " bytes";
    if (c.holds) {
      // Back at the start for the program that reads it.
      char first = 0;
      // Checking the file moves its read position. Without going back to the start, navmeld would
      // find its input already at an end.
      EXPECT_EQ(std::fread(&first, 1, 1, file), 1u);
      EXPECT_EQ(first, 'a');
    } else {
      EXPECT_EQ(error, "input.txt no longer holds what meldpanel wrote: it was changed before navmeld started");
    }
    std::fclose(file);
  }
}

// The real launcher is given bare names and looks them up in the working folder, so each test runs
// with the scratch folder as the working folder of the whole process. The old one is saved first
// and restored in TearDown(), which runs before `dir` is destroyed, so the process no longer
// stands in the folder by then.
class RealLauncherTest : public FolderTest {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_TRUE(getcwd(buffer, sizeof buffer));
    saved_ = buffer;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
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
  // Written under a bare name and read back by its full path, which shows that the launcher wrote
  // into the working folder; the line ends must have come through unchanged.
  EXPECT_EQ(readFileBytes(dir.file("input.txt")), "a\r\nb\r\n \r\n");
  // A folder has this name, so it cannot be opened for writing. This fails in the same way for any
  // user, which taking away access rights would not.
  EXPECT_FALSE(launcher->writeFile("folder_axis.wpt", "x", &error));
  EXPECT_FALSE(error.empty());

  error.clear();
  // No runme.bat was written in this test. The start has to fail by itself and name the script, so
  // that the user can tell what is not there.
  EXPECT_EQ(launcher->startScript("runme.bat", "", &error), nullptr);
  EXPECT_NE(error.find("runme.bat"), std::string::npos) << error;
}

// The real launcher reads a file as navmeld does, with its loader, and
// says nothing on standard output; the store is left empty.
TEST_F(RealLauncherTest, ChecksFilesWithNavmeldsOwnLoader) {
  using Verdict = WaypointCheck::Verdict;
  // Two waypoints, each with a path to the other. The faulty files are made from this one by
  // changing a single thing, so each verdict has one possible cause.
  WptFile good;
  good.mapname = "dod_k";
  good.waypoints.resize(2);
  good.waypoints[0].paths = {1};
  good.waypoints[1].paths = {0};
  WptFile many = good;
  // Just the count that the file states is changed; there are still two waypoints behind it. The
  // verdict must come from that number, before so many are read.
  many.count = 600;
  WptFile newer = good;
  newer.version = 9;
  ASSERT_TRUE(writeBytes(dir.file("k_axis.wpt"), encodeWpt(good)));
  ASSERT_TRUE(writeBytes(dir.file("k_allies.wpt"), encodeWpt(good)));
  // The first 300 bytes. The file's version and count are still readable, and that is why the
  // check below expects CutShort together with count 2 and version 7.
  ASSERT_TRUE(writeBytes(dir.file("cut_allies.wpt"), encodeWpt(good).substr(0, 300)));
  ASSERT_TRUE(writeBytes(dir.file("many_allies.wpt"), encodeWpt(many)));
  ASSERT_TRUE(writeBytes(dir.file("new_allies.wpt"), encodeWpt(newer)));
  ASSERT_TRUE(writeBytes(dir.file("text_allies.wpt"), "not a waypoint file"));
  makeFolder("folder_allies.wpt");
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());

  // From here until finish(), whatever is printed to standard output is caught, so a loader
  // message that slipped through would be found at the end of the test.
  StdoutCapture out;
  const std::vector<WaypointCheck> pair = launcher->checkWaypointFiles({"k_axis.wpt", "k_allies.wpt"});
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_EQ(pair[0].verdict, Verdict::Loads);
  EXPECT_EQ(pair[0].mapname, "dod_k");
  EXPECT_EQ(pair[1].verdict, Verdict::Loads);
  const struct {
    const char* name;
    Verdict verdict;
    int32_t count, version;
  } cases[] = {
      {"cut_allies.wpt", Verdict::CutShort, 2, 7},         {"many_allies.wpt", Verdict::TooManyWaypoints, 600, 7},
      {"new_allies.wpt", Verdict::TooNew, 2, 9},           {"text_allies.wpt", Verdict::NotWaypointFile, 0, 0},
      {"folder_allies.wpt", Verdict::Unreadable, 0, 0},    {"gone_allies.wpt", Verdict::Unreadable, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each bad file is checked as the second of a pair, behind a good one, as navmeld would meet a
    // bad Allies file. The first must load all the same.
    const std::vector<WaypointCheck> checks = launcher->checkWaypointFiles({"k_axis.wpt", c.name});
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].verdict, Verdict::Loads);
    EXPECT_EQ(checks[1].verdict, c.verdict);
    EXPECT_EQ(checks[1].count, c.count);
    EXPECT_EQ(checks[1].version, c.version);
    EXPECT_EQ(checks[1].mapname, "");
  }
  // The system's reason for a file that does not open.
#ifdef _WIN32
  // In the words of Windows.
  EXPECT_EQ(launcher->checkWaypointFiles({"gone_allies.wpt"})[0].reason,
            systemErrorText(ERROR_FILE_NOT_FOUND, kUtf8CodePage));
  EXPECT_EQ(launcher->checkWaypointFiles({"folder_allies.wpt"})[0].reason,
            systemErrorText(ERROR_ACCESS_DENIED, kUtf8CodePage));
#else
  EXPECT_EQ(launcher->checkWaypointFiles({"gone_allies.wpt"})[0].reason, "No such file or directory");
  EXPECT_EQ(launcher->checkWaypointFiles({"folder_allies.wpt"})[0].reason, "it is not a regular file");
#endif
  // After a refused first file, the next is read as a first file.
  EXPECT_EQ(launcher->checkWaypointFiles({"text_allies.wpt", "k_allies.wpt"})[1].verdict, Verdict::Loads);
  EXPECT_EQ(out.finish(), "");
  // The loader fills this global store. Whatever the checks loaded into it must be cleared again,
  // or one check would leave its waypoints for the next.
  EXPECT_EQ(g_store.waypointCount, 0);
}

// The whole core against the real launcher in a scratch folder: Combine
// refuses a chosen file that went, and writes and starts nothing.
TEST_F(RealLauncherTest, ChosenFileThatWentStopsCombineBeforeAnythingIsWritten) {
  // Empty files are enough: a file that navmeld refuses can still be chosen, and Combine notices
  // that one is gone before it reads either of them.
  put("a_axis.wpt");
  put("b_allies.wpt");
  std::unique_ptr<Launcher> launcher = makeScriptLauncher(dir.path());
  Events events;
  FakeView view(&events);
  // The core borrows the launcher, which stays with the test and outlives it.
  MeldpanelCore core(&view, launcher.get(), dir.path());
  loadAndChoose(&core, &view, "a_axis.wpt", "b_allies.wpt");
  ASSERT_EQ(std::remove(dir.file("a_axis.wpt").c_str()), 0);
  core.cmdCombineClick();
  EXPECT_EQ(view.captions[5], "Combine failed: a_axis.wpt is gone");
  ASSERT_EQ(view.errors.size(), 1u);
  EXPECT_NE(view.errors[0].find(dir.path()), std::string::npos);
  // The folder holds the remaining file and nothing else, so neither input.txt nor runme.bat was
  // written.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"b_allies.wpt"}));
  EXPECT_TRUE(view.consoles.empty());
}

}  // namespace

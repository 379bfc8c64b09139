// The behaviour of meldpanel's window and of its console windows, with no
// window toolkit in it: the window's state and handlers (Load, the two
// option clicks, the list's double-click, Combine, a folder chosen), the
// six-line status panel, and what a console does with the bytes of a
// started navmeld up to the outcome line in the main window.
//
// Each toolkit's window is a thin view of it: it implements MeldpanelView
// (and ConsoleView for its console windows), turns its controls' events
// into calls of the handlers below, and holds no handler logic of its own.
// Everything outside the process (the working folder and its files, the two
// hand-off files, the started script and its console) goes through Launcher
// and ConsoleSession, whose real implementation is makeScriptLauncher() and
// whose test fake lives beside the tests.
//
// Text is std::string: UTF-8 on Windows, where the views and the launcher
// talk to the system in wide characters; on POSIX systems the bytes of
// names as they are (UTF-8 in practice). Names reach navmeld, and its
// output comes back, in the system's code page (code_page.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// The outside world of the hand-off.

// One started script: the program and its console. Destroying it ends the
// session (and a program still on it); see script_launcher.h.
class ConsoleSession {
 public:
  virtual ~ConsoleSession() = default;
  // Types `keys` into the console's input; Enter is "\r". False with the
  // reason in *error when the console no longer takes input.
  virtual bool typeKeys(const std::string& keys, std::string* error) = 0;
  // What an event loop waits on: a file descriptor that polls readable on
  // POSIX, an event HANDLE on Windows.
  virtual intptr_t waitHandle() const = 0;
  // Raw console bytes, without blocking: the count read, 0 when nothing is
  // there now, -1 once the console has closed and all was read.
  virtual long readOutput(char* buffer, size_t size) = 0;
  // True once the program has ended, with its exit status (-1 unknown).
  virtual bool ended(int* exitStatus) = 0;
};

// The working folder, its files, writing the hand-off files and starting
// the script; names are relative to the working folder.
class Launcher {
 public:
  enum class PathKind { Missing, Folder, PlainFile, Other };

  virtual ~Launcher() = default;
  // What stands at `path` (links followed).
  virtual PathKind kindOf(const std::string& path) = 0;
  // Makes `folder` the working folder; its full path in *entered. False
  // with the reason when it cannot be entered; then nothing changed.
  virtual bool enterFolder(const std::string& folder, std::string* entered, std::string* error) = 0;
  // True when `name` is a plain file (or a link to one) in the working folder.
  virtual bool isPlainFile(const std::string& name) = 0;
  // The map name in the header of the waypoint file `name`, as its bytes;
  // false when it cannot be read or is no waypoint file.
  virtual bool readMapName(const std::string& name, std::string* mapname) = 0;
  // True when the two names lead to one and the same file.
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;
  // Creates or replaces `name` with exactly `bytes`; false with the reason.
  virtual bool writeFile(const std::string& name, const std::string& bytes, std::string* error) = 0;
  // Starts the script `scriptName` on a console of meldpanel's own, its
  // program reading the script's input file, which must hold exactly
  // `inputBytes` (what meldpanel wrote there): that file is opened once and
  // handed to the program open, so nothing written later can take its place.
  // nullptr with the reason (naming the script, its input or its program)
  // when nothing started.
  virtual std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, const std::string& inputBytes,
                                                      std::string* error) = 0;
};

// The real launcher: combine_files.h and script_launcher.h, with the script's
// program looked up in programFolder (the folder of meldpanel itself) only.
std::unique_ptr<Launcher> makeScriptLauncher(const std::string& programFolder);

// ---------------------------------------------------------------------------
// Console windows.

// What a console window shows. Implemented by each toolkit's console window.
class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  // Appends text to the transcript; line ends are "\n".
  virtual void appendText(const std::string& text) = 0;
  // Brings the console back from minimized and to the front.
  virtual void restoreAndRaise() = 0;
};

class MeldpanelCore;

// The toolkit-free half of one console window: reads the session, keeps the
// transcript, adds the end line "[The program has ended, exit status N.]"
// and tells the main window's core the outcome. Owned by its console window;
// destroying it ends the session.
class ConsoleCore {
 public:
  // What a read found, so that the view knows whether to keep waiting on
  // waitHandle() or to poll checkEnd() (the console can close a moment
  // before the program's end can be collected).
  enum class State { Running, Closed, Ended };

  ConsoleCore(std::unique_ptr<ConsoleSession> session, std::string title, MeldpanelCore* owner);
  ~ConsoleCore();
  ConsoleCore(const ConsoleCore&) = delete;
  ConsoleCore& operator=(const ConsoleCore&) = delete;

  // Ties the core to its window; text read before that is in transcript().
  void attach(ConsoleView* view) { view_ = view; }
  ConsoleView* view() const { return view_; }

  // The window's title, naming the pair: "navmeld: AXIS + ALLIES".
  const std::string& title() const { return title_; }
  intptr_t waitHandle() const { return session_->waitHandle(); }
  ConsoleSession* session() const { return session_.get(); }

  // Handler for "the wait handle is ready": reads everything there is and
  // shows it, then looks for the end once the console has closed.
  State consoleReadable();
  // Looks whether the program has ended; on the end, adds the end line,
  // tells the owner, and returns true (also on every later call).
  bool checkEnd();

  // A line of meldpanel's own below the program's output: "\n[NOTE]\n".
  void addNote(const std::string& note);

  bool hasEnded() const { return ended_; }
  int exitStatus() const { return exitStatus_; }
  // Everything shown so far, line ends as "\n".
  const std::string& transcript() const { return transcript_; }
  // The name navmeld printed after "Saving " (its last such line); empty
  // when it printed none.
  std::string savedName() const;
  // True when navmeld said "Done!" after that line: the result is in place.
  bool resultWritten() const;

 private:
  void show(const std::string& text);

  std::unique_ptr<ConsoleSession> session_;
  std::string title_;
  MeldpanelCore* owner_;
  ConsoleView* view_ = nullptr;
  std::string pending_;  // bytes of a character not complete yet
  std::string transcript_;
  bool closed_ = false;
  bool ended_ = false;
  int exitStatus_ = -1;
};

// Turns console bytes (in the system's code page) into text: carriage
// returns go, and the bytes of a character cut off at the end of a read
// wait in *pending for the next one.
std::string decodeConsoleBytes(std::string* pending, const char* bytes, size_t size);


// ---------------------------------------------------------------------------
// The main window.

enum class Side { Axis, Allies };

// How a status line is shortened when it does not fit its label: the folder
// banner in the middle (its end names the folder), every other line at its
// end. The view shows the whole text as a tooltip when it shortens it.
enum class Elide { End, Middle };

// What the main window's core needs of the window. Implemented by each
// toolkit's window (and by a fake in the tests).
class MeldpanelView {
 public:
  virtual ~MeldpanelView() = default;
  // Sets the caption of status label `index` (0 to 6).
  virtual void setLabelCaption(int index, const std::string& text, Elide elide) = 0;
  virtual void setCombineEnabled(bool enabled) = 0;
  // Shows `side` as the selected option, without running any handler.
  virtual void selectOption(Side side) = 0;
  // Sets the list's pattern (e.g. "*axis*.wpt") and lists the folder anew.
  virtual void setListPattern(const std::string& pattern) = 0;
  // The pattern the list reports now.
  virtual std::string listPattern() = 0;
  // Lists the folder anew with the same pattern, keeping the selected
  // entry selected when it is still there.
  virtual void refreshList() = 0;
  // The bare file name of the list's selected entry; empty when none.
  virtual std::string chosenListEntry() = 0;
  // Selects the entry `name` when the list shows it; otherwise nothing is
  // selected.
  virtual void selectListEntry(const std::string& name) = 0;
  // Watches `folder` (the working folder) for files added, removed or
  // renamed, and no other folder; reported through folderChanged().
  virtual void watchFolder(const std::string& folder) = 0;
  // Shows an error message to the user without waiting for them.
  virtual void showError(const std::string& message) = 0;
  // Opens a console window for `console`, minimized and without the focus
  // taken from the main window; the window owns `console` and ends its
  // session when it is closed. It attaches itself (ConsoleCore::attach).
  virtual void openConsole(std::unique_ptr<ConsoleCore> console) = 0;
};

// The window's state and handlers. The view calls the handlers from its
// controls' events; the core changes the view through MeldpanelView.
class MeldpanelCore {
 public:
  static const int kLabelCount = 7;

  // `folder` is the working folder, named in the second banner line.
  MeldpanelCore(MeldpanelView* view, Launcher* launcher, std::string folder);

  // Opens the window on what the command line named (empty: nothing): a
  // folder becomes the working folder; a .wpt file makes its folder the
  // working folder and is chosen on its side (Axis when its name matches
  // "*axis*.wpt", else Allies when it matches "*allies*.wpt", else only
  // selected in the list). Then runs the Load. Anything else, or a folder
  // that cannot be entered, is named in a message, and the window opens on
  // the folder it was started in.
  void start(const std::string& target);
  // The window's Load: the two banner lines, the Axis option selected (and
  // its handling run), Combine disabled; the folder watched.
  void formLoad();
  // The Click of optAxis / optAllies (the view calls it only when the
  // option becomes selected). The side's chosen file is selected in the
  // list when it is listed.
  void optAxisClick();
  void optAlliesClick();
  // The DblClick of filFiles, and Enter on a list entry. A name holding
  // whitespace is refused, since navmeld reads names word by word, and so
  // is one that the system's code page cannot spell, since navmeld reads
  // names in it. A choice that leaves both sides chosen notes two files of
  // different maps, one file on both sides, and a file that is no
  // waypoint file.
  void filFilesDblClick();
  // The Click of cmdCombine: checks that both files are still there, writes
  // "input.txt" and "runme.bat", starts the script on a console, types three
  // Enter keys into it. A failure shows a status line and a message, and
  // leaves Combine enabled.
  void cmdCombineClick();
  // The user chose `folder` (the Folder button): it becomes the working
  // folder; the list, the watcher and the banner follow, and the choices of
  // both sides are cleared. One that cannot be entered changes nothing and
  // is named in a message.
  void folderChosen(const std::string& folder);
  // Files were added, removed or renamed in the working folder.
  void folderChanged();
  // Called by a console's core when its program has ended: the outcome
  // line, which says what was written, and on failure its console restored
  // and raised.
  void programEnded(ConsoleCore* console, int exitStatus);

  // Writes one line into the status panel: labels 0 to 5 fill from the top;
  // once full, every caption moves up one label and the new line goes last.
  // Before the Load there is no panel, and nothing is written.
  void appendStatus(const std::string& text, Elide elide = Elide::End);

  const std::string& chosenAxisFile() const { return axisFile_; }
  const std::string& chosenAlliesFile() const { return alliesFile_; }
  const std::string& labelCaption(int index) const { return captions_[index]; }
  const std::string& folder() const { return folder_; }

 private:
  void selectSide(Side side);
  void choose(const std::string& name);
  void noteChoice(const std::string& name);
  void combineFailed(const std::string& statusLine, const std::string& message);

  MeldpanelView* view_;
  Launcher* launcher_;
  std::string folder_;
  // The selected option; none before the Load selects Axis.
  std::optional<Side> side_;
  std::string axisFile_;
  std::string alliesFile_;
  int16_t nextLine_ = 0;
  int16_t lineCount_ = 0;
  std::string captions_[kLabelCount];
  Elide elides_[kLabelCount] = {};
  // Consoles opened for each pair, so that a later one's title differs.
  std::map<std::string, int> consolesOfPair_;
};

// The file names of `folder` that a list box shows for `pattern`: plain files
// (links to plain files included), matched by the wildcards '*' and '?'
// without regard to ASCII case, sorted by name without regard to case. False
// with the reason in *error when the folder cannot be read.
bool listMatchingFiles(const std::string& folder, const std::string& pattern, std::vector<std::string>* names,
                       std::string* error);

// The behaviour of meldpanel's window, with no window toolkit in it: the
// window's state and handlers (Load, the two option clicks, the list's
// double-click, Combine, a folder chosen) and the six-line status panel.
//
// What the status panel gains from one thing the user does (a handler run,
// or a program's end) is told as one notice through a screen reader
// (MeldpanelView::announce), unless a message box says it: a box is read
// out by itself. The Load's lines are not told; they are the window's start.
//
// Each toolkit's window is a thin view of it: it implements MeldpanelView
// (and ConsoleView for its console windows), turns its controls' events
// into calls of the handlers below, and holds no handler logic of its own.
// Everything outside the process goes through the Launcher (launcher.h).
//
// Text is std::string: UTF-8 on Windows, where the views and the launcher
// talk to the system in wide characters; on POSIX systems the bytes of
// names as they are (UTF-8 in practice). Names reach navmeld, and its
// output comes back, in the system's code page (code_page.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console_core.h"
#include "launcher.h"
#include "main_window_view.h"

// The window's state and handlers. The view calls the handlers from its
// controls' events; the core changes the view through MeldpanelView.
class MeldpanelCore : public ConsoleOwner {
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
  // option becomes selected). The list is named after the side, and the
  // side's chosen file is selected in it when it is listed.
  void optAxisClick();
  void optAlliesClick();
  // The DblClick of filFiles, and Enter on a list entry. A name holding
  // whitespace is refused, since navmeld reads names word by word, and so
  // is one that the system's code page cannot spell, since navmeld reads
  // names in it, and on Windows one that names a device, which is never
  // opened; after a refusal the list selects the side's chosen file. A
  // chosen file is loaded as navmeld loads it, and one that navmeld would
  // refuse is noted with the reason; a choice that leaves both sides
  // chosen notes two files of different maps and one file on both sides.
  void filFilesDblClick();
  // The Click of cmdCombine: checks that both files are still there and
  // loads both as navmeld will, refusing a file navmeld would refuse; asks
  // before it combines files of two maps, or one file with itself; then
  // writes "input.txt" and "runme.bat", starts the script on a console and
  // types three Enter keys into it. The keyboard then goes to the list,
  // where the next choice is made. A refusal, a No and a failure write
  // nothing and leave Combine enabled; a refusal and a failure say why in
  // a status line and a message.
  void cmdCombineClick();
  // The Click of cmdPicture: wptview shows the picture of the last result
  // written (Launcher::showPicture); where it cannot start, a status line
  // and a message say why.
  void cmdPictureClick();
  // The user chose `folder` (the Folder button): it becomes the working
  // folder; the list, the watcher and the banner follow, and the choices of
  // both sides are cleared. One that cannot be entered changes nothing and
  // is named in a message; an empty one is a chooser cancelled, which
  // changes nothing. Either way the keyboard is then on the list, as after
  // every message and question: on the side's chosen file.
  void folderChosen(const std::string& folder);
  // Files were added, removed or renamed in the working folder.
  void folderChanged();
  // Called by a console's core when its program has ended: the outcome
  // line, which says first how it went, then what was written (and whether
  // that replaced an earlier result), as navmeld's exit status tells, and
  // how many warnings navmeld printed, with up to two lines that name them.
  // With warnings, or on failure, its console is restored and raised; a
  // failure also has a message, which names the cause navmeld printed and
  // carries the console's last lines. A result written can be shown with
  // the Picture button.
  void programEnded(ConsoleCore* console, int exitStatus) override;

  // Writes one line into the status panel: labels 0 to 5 fill from the top;
  // once full, every caption moves up one label and the new line goes last.
  // Before the Load there is no panel, and nothing is written.
  void appendStatus(const StatusLine& line);

  const std::string& chosenAxisFile() const { return axisFile_; }
  const std::string& chosenAlliesFile() const { return alliesFile_; }
  const std::string& folder() const { return folder_; }

 private:
  class Handling;

  void showError(const std::string& message);
  void showPicture(const std::string& name);
  void backToList();
  void selectSide(Side side);
  void choose(const std::string& name);
  void refuseChoice(const StatusLine& line);
  void noteChoice(const WaypointCheck& check, const std::string& name);
  bool checkBeforeCombine(CombineRun* run);
  std::string combineQuestion(const CombineRun& run);
  void combineFailed(const StatusLine& statusLine, const std::string& message);
  std::string consoleTitle();

  MeldpanelView* view_;
  Launcher* launcher_;
  std::string folder_;
  // The selected option; none before the Load selects Axis.
  std::optional<Side> side_;
  std::string axisFile_;
  std::string alliesFile_;
  // What the loader made of each side's file when it was chosen.
  WaypointCheck axisCheck_, alliesCheck_;
  // The result that the Picture button shows; empty when none.
  std::string picture_;
  int16_t nextLine_ = 0;
  int16_t lineCount_ = 0;
  StatusLine captions_[kLabelCount];
  // The lines written while handling what the user did, not told yet, and
  // how deep handlers run inside one another (Handling).
  std::vector<std::string> untold_;
  int handlingDepth_ = 0;
  // Consoles opened for each title, so that a later one's title differs,
  // and the folders they were opened in.
  std::map<std::string, int> consolesOfTitle_;
  std::set<std::string> consoleFolders_;
};

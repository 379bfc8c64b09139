#include "main_window_core.h"

#include <utility>

#include "code_page.h"
#include "combine_files.h"
#include "folder_files.h"
#include "name_rules.h"
#include "result_check.h"
#include "waypoint_file.h"

namespace {

const char kBanner1[] = "meldpanel: the waypoint file combiner";
const char kBanner2[] = "navmeld merges the .wpt files of ";
const char kAxisPattern[] = "*axis*.wpt";
const char kAlliesPattern[] = "*allies*.wpt";
const char kNone[] = "none";

// navmeld reads each name as one whitespace-delimited word, so a name
// holding white space would reach it cut in two.
bool holdsWhiteSpace(const std::string& name) {
  for (char c : name)
    if (isNameSpace(c)) return true;
  return false;
}

std::string shown(const std::string& name) { return shownName(name); }

std::string mapShown(const std::string& mapname) {
  return mapname.empty() ? std::string("(no map name)") : shown(fromCodePage(mapname));
}

// Why navmeld would refuse a file, in a few words: a status line has room
// for little more than the verdict and the name.
std::string shortReason(const WaypointCheck& check) {
  switch (check.refusal) {
    case LoadRefusal::kNone:
      return std::string();
    case LoadRefusal::kCannotOpen:
      return "unreadable";
    case LoadRefusal::kNotWaypointFile:
      return "not a waypoint file";
    case LoadRefusal::kTooManyWaypoints:
      return "too many waypoints";
    case LoadRefusal::kTooNew:
      return "too new";
    case LoadRefusal::kCorrupted:
      return "corrupted";
    case LoadRefusal::kCutShort:
      return "cut short";
    case LoadRefusal::kNoMemory:
      return "too large to load";
    case LoadRefusal::kChanged:
      break;
  }
  return "changed as it was read";
}

// The same as the words that follow the file's name in a message.
std::string reasonSentence(const WaypointCheck& check) {
  switch (check.refusal) {
    case LoadRefusal::kNone:
      return std::string();
    case LoadRefusal::kCannotOpen:
      return "cannot be read: " + check.reason;
    case LoadRefusal::kNotWaypointFile:
      return "is not a waypoint file: it does not begin as one";
    case LoadRefusal::kTooManyWaypoints:
      return "holds " + std::to_string(check.count) + " waypoints, and navmeld takes " +
             std::to_string(kMaxWaypointsPerFile) + " at most from a file";
    case LoadRefusal::kTooNew:
      return "is of version " + std::to_string(check.version) + ", and navmeld reads versions up to " +
             std::to_string(kNewestVersion);
    case LoadRefusal::kCorrupted:
      return "is corrupted: its waypoint count is " + std::to_string(check.count);
    case LoadRefusal::kCutShort:
      return "is cut short: it ends before its last section does";
    case LoadRefusal::kNoMemory:
      return "holds more links than there is memory for";
    case LoadRefusal::kChanged:
      break;
  }
  return "changed while it was read";
}

// The file navmeld writes for the Axis file's map name.
std::string resultFileFor(const std::string& axisMapname) {
  return fromCodePage(resultName(axisMapname.c_str())) + ".wpt";
}

}  // namespace

// Marks a handler's run: once the outermost one ends, the lines it wrote
// are told as one notice.
class MeldpanelCore::Handling {
 public:
  explicit Handling(MeldpanelCore* core) : core_(core) { ++core_->handlingDepth_; }
  ~Handling() {
    if (--core_->handlingDepth_ > 0 || core_->untold_.empty()) return;
    std::string notice;
    for (const std::string& line : core_->untold_) notice += (notice.empty() ? "" : "\n") + line;
    core_->untold_.clear();
    core_->view_->announce(notice);
  }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  MeldpanelCore* core_;
};

MeldpanelCore::MeldpanelCore(MeldpanelView* view, Launcher* launcher, std::string folder)
    : view_(view), launcher_(launcher), folder_(std::move(folder)) {}

void MeldpanelCore::appendStatus(const StatusLine& line) {
  // Before the Load has counted its lines there is no panel to write in.
  if (lineCount_ == 0) return;
  if (nextLine_ == lineCount_) {
    for (int j = 0; j < lineCount_; ++j) {
      captions_[j] = captions_[j + 1];
      view_->setLabelCaption(j, captions_[j]);
    }
    nextLine_ = int16_t(lineCount_ - 1);
  }
  captions_[nextLine_] = line;
  view_->setLabelCaption(nextLine_, line);
  ++nextLine_;
  untold_.push_back(line.whole());
}

void MeldpanelCore::showError(const std::string& message) {
  view_->showError(message);
  // The box is read out, and says more than the lines.
  untold_.clear();
}

void MeldpanelCore::start(const std::string& target) {
  Handling handling(this);
  std::string problem, fileToChoose, error;
  std::string parent, last;
  splitFilePath(target, &parent, &last);
  if (!target.empty() && opensADevice(last)) {
    // Never looked at: opening it would open the device.
    problem = "meldpanel cannot open " + shown(target) + ": its name is a Windows device name.";
  } else if (!target.empty()) {
    const PathKind kind = launcher_->kindOf(target);
    std::string folder = target;
    if (kind == PathKind::PlainFile && matchesWildcard(target, "*.wpt")) {
      folder = parent;
      fileToChoose = last;
    }
    if (kind == PathKind::Folder || !fileToChoose.empty()) {
      if (!folder.empty() && !launcher_->enterFolder(folder, &folder_, &error)) {
        problem = "meldpanel cannot open the folder " + shown(folder) + ": " + error + ".";
        fileToChoose.clear();
      }
    } else {
      problem = "meldpanel cannot open " + shown(target) + ": " +
                (kind == PathKind::Missing ? "there is no such folder or file."
                                                     : "it is neither a folder nor a .wpt file.");
    }
  }
  formLoad();
  if (!fileToChoose.empty()) {
    if (matchesWildcard(fileToChoose, kAxisPattern)) {
      choose(fileToChoose);
    } else if (matchesWildcard(fileToChoose, kAlliesPattern)) {
      selectSide(Side::Allies);
      choose(fileToChoose);
    } else if (endsWithIgnoringCase(fileToChoose, "combined.wpt")) {
      // navmeld's result, opened here by a user who wants to look at it.
      appendStatus(StatusLine("Not chosen, a merged result: wptview shows \"").name(shown(fileToChoose)).add("\""));
      view_->selectListEntry(fileToChoose);
    } else {
      appendStatus(StatusLine("Not chosen, names neither side: \"").name(shown(fileToChoose)).add("\""));
      view_->selectListEntry(fileToChoose);
    }
  }
  if (!problem.empty()) showError(problem + " It shows the folder it was started in.");
}

void MeldpanelCore::formLoad() {
  Handling handling(this);
  nextLine_ = 0;
  lineCount_ = 6;
  axisFile_ = kNone;
  alliesFile_ = kNone;
  axisCheck_ = alliesCheck_ = WaypointCheck();
  appendStatus(kBanner1);
  appendStatus(StatusLine(kBanner2).name(shown(folder_)));
  view_->watchFolder(folder_);
  view_->selectOption(Side::Axis);
  optAxisClick();
  view_->setCombineEnabled(false);
  // What the window opens with is read with it.
  untold_.clear();
}

void MeldpanelCore::selectSide(Side side) {
  view_->selectOption(side);
  if (side == Side::Axis)
    optAxisClick();
  else
    optAlliesClick();
}

void MeldpanelCore::optAxisClick() {
  Handling handling(this);
  side_ = Side::Axis;
  view_->setListPattern(kAxisPattern);
  view_->setListName("Axis waypoint files");
  appendStatus("File name must be " + view_->listPattern());
  if (axisFile_ != kNone) view_->selectListEntry(axisFile_);
}

void MeldpanelCore::optAlliesClick() {
  Handling handling(this);
  side_ = Side::Allies;
  view_->setListPattern(kAlliesPattern);
  view_->setListName("Allies waypoint files");
  appendStatus("File name must be " + view_->listPattern());
  if (alliesFile_ != kNone) view_->selectListEntry(alliesFile_);
}

void MeldpanelCore::filFilesDblClick() {
  Handling handling(this);
  const std::string name = view_->chosenListEntry();
  // A double-click beside the entries chooses nothing.
  if (name.empty()) return;
  choose(name);
}

void MeldpanelCore::choose(const std::string& name) {
  std::string bytes;
  if (holdsWhiteSpace(name)) {
    refuseChoice(StatusLine("Not chosen, the name has a blank: \"").name(shown(name)).add("\""));
  } else if (!toCodePage(name, &bytes)) {
    refuseChoice(StatusLine("Not chosen, outside the code page: \"").name(shown(name)).add("\""));
  } else if (opensADevice(name)) {
    refuseChoice(StatusLine("Not chosen, a Windows device name: \"").name(shown(name)).add("\""));
  } else if (side_) {
    const WaypointCheck check = launcher_->checkWaypointFiles({name}).front();
    if (side_ == Side::Allies) {
      alliesFile_ = name;
      alliesCheck_ = check;
      appendStatus(StatusLine("ALLIES waypoint file = ").name(shown(name)));
    } else {
      axisFile_ = name;
      axisCheck_ = check;
      appendStatus(StatusLine("AXIS waypoint file = ").name(shown(name)));
    }
    view_->selectListEntry(name);
    noteChoice(check, name);
  }
  view_->setCombineEnabled(axisFile_ != kNone && alliesFile_ != kNone);
}

void MeldpanelCore::refuseChoice(const StatusLine& line) {
  appendStatus(line);
  // The list shows which file the side keeps.
  const std::string& kept = side_ == Side::Allies ? alliesFile_ : axisFile_;
  view_->selectListEntry(kept == kNone ? std::string() : kept);
}

void MeldpanelCore::noteChoice(const WaypointCheck& check, const std::string& name) {
  // Notes only: the user may have reasons, and Combine stays theirs to
  // press; it refuses what navmeld would refuse.
  if (check.refusal == LoadRefusal::kCannotOpen) {
    appendStatus(StatusLine("Note: cannot read ").name(shown(name)).add(": ").add(check.reason, Shorten::End));
    return;
  }
  if (check.refusal != LoadRefusal::kNone) {
    appendStatus(StatusLine("Note: navmeld refuses ").name(shown(name)).add(": " + shortReason(check)));
    return;
  }
  if (axisFile_ == kNone || alliesFile_ == kNone || axisCheck_.refusal != LoadRefusal::kNone ||
      alliesCheck_.refusal != LoadRefusal::kNone)
    return;
  if (launcher_->sameFile(axisFile_, alliesFile_)) {
    appendStatus("Note: both sides are the same file");
  } else if (axisCheck_.mapname != alliesCheck_.mapname) {
    appendStatus(StatusLine("Note: different maps: ")
                     .name(mapShown(axisCheck_.mapname))
                     .add(" and ")
                     .name(mapShown(alliesCheck_.mapname)));
  }
}

std::string MeldpanelCore::combineQuestion(const CombineRun& run) {
  const std::string into =
      " into " + shown(run.result) + (run.replaces ? ", which replaces the earlier one" : std::string());
  if (launcher_->sameFile(axisFile_, alliesFile_)) {
    const std::string which = axisFile_ == alliesFile_
                                  ? "Both sides are the same file, " + shown(axisFile_)
                                  : "The Axis file " + shown(axisFile_) + " and the Allies file " +
                                        shown(alliesFile_) + " are one and the same file";
    return which + ": navmeld would merge it with itself" + into + ".\n\nCombine the file with itself?";
  }
  if (axisCheck_.mapname != alliesCheck_.mapname)
    return "The two files name different maps: the Axis file " + shown(axisFile_) + " the map " +
           mapShown(axisCheck_.mapname) + ", the Allies file " + shown(alliesFile_) + " the map " +
           mapShown(alliesCheck_.mapname) + ". navmeld names the result after the Axis file's map and would write it" +
           into + ".\n\nCombine the files of two maps?";
  return std::string();
}

bool MeldpanelCore::checkBeforeCombine(CombineRun* run) {
  // A chosen file can have gone since it was chosen; navmeld would then
  // fail, and write over an earlier result with half of the pair.
  for (const auto& [side, name] : {std::pair{"Axis", axisFile_}, std::pair{"Allies", alliesFile_}}) {
    if (!launcher_->isPlainFile(name)) {
      combineFailed(StatusLine("Combine failed: ").name(shown(name)).add(" is gone"),
                    std::string("The ") + side + " file " + shown(name) + " is gone from " + shown(folder_) +
                        ". Nothing was written or started; choose another " + side + " file.");
      return false;
    }
  }
  // What navmeld will read, read as navmeld reads it; asked about once more
  // after a Yes, since the files can change while the question waits.
  std::string asked;
  for (;;) {
    const std::vector<WaypointCheck> checks = launcher_->checkWaypointFiles({axisFile_, alliesFile_}, &run->checked);
    axisCheck_ = checks[0];
    alliesCheck_ = checks[1];
    run->axis = axisFile_;
    run->allies = alliesFile_;
    run->result = resultFileFor(axisCheck_.mapname);
    run->replaces = launcher_->kindOf(run->result) == PathKind::PlainFile;
    const bool axisLoads = axisCheck_.refusal == LoadRefusal::kNone,
               alliesLoads = alliesCheck_.refusal == LoadRefusal::kNone;
    if (!axisLoads || !alliesLoads) {
      const std::string& name = axisLoads ? alliesFile_ : axisFile_;
      std::string message;
      if (!axisLoads) message += "The Axis file " + shown(axisFile_) + " " + reasonSentence(axisCheck_) + ". ";
      if (!alliesLoads) message += "The Allies file " + shown(alliesFile_) + " " + reasonSentence(alliesCheck_) + ". ";
      if (!axisLoads && !alliesLoads)
        message += "navmeld would refuse both. Nothing was written or started; choose other files.";
      else if (!axisLoads)
        message += "navmeld would refuse it. Nothing was written or started; choose another Axis file.";
      else
        message += "navmeld would refuse it and write the Axis file alone as " + shown(run->result) +
                   (run->replaces ? ", in place of the earlier one" : "") +
                   ". Nothing was written or started; choose another Allies file.";
      combineFailed(StatusLine("Combine refused: ")
                        .name(shown(name))
                        .add(": " + shortReason(axisLoads ? alliesCheck_ : axisCheck_)),
                    message);
      return false;
    }
    const std::string question = combineQuestion(*run);
    if (question.empty() || question == asked) return true;
    if (!view_->askYesNo(question)) {
      appendStatus("Combine cancelled: nothing was written");
      return false;
    }
    asked = question;
  }
}

void MeldpanelCore::cmdCombineClick() {
  Handling handling(this);
  CombineRun run;
  if (!checkBeforeCombine(&run)) return;
  std::string error;
  // Kept to be put back should navmeld's result not hold what was checked.
  if (!keepEarlierResult(*launcher_, &run, &error)) {
    combineFailed(StatusLine("Combine failed: cannot read ").name(shown(run.result)),
                  "Cannot read the earlier " + shown(run.result) + " in " + shown(folder_) + " to keep it: " + error +
                      ". Nothing was written or started.");
    return;
  }
  // The next step is a choice in the list; the focus goes there rather
  // than on from the button that is disabled.
  view_->focusList();
  view_->setCombineEnabled(false);
  // navmeld opens the names as the bytes of the system's code page; a name
  // was chosen only when it has them.
  std::string axisBytes, alliesBytes;
  toCodePage(axisFile_, &axisBytes);
  toCodePage(alliesFile_, &alliesBytes);
  const std::string input = inputFileText(axisBytes, alliesBytes);
  const std::string files[2][2] = {{kInputFileName, input}, {kScriptFileName, scriptFileText()}};
  for (const auto& file : files) {
    if (!launcher_->writeFile(file[0], file[1], &error)) {
      combineFailed("Combine failed: cannot write " + file[0],
                    "Cannot write " + file[0] + " in " + shown(folder_) + ": " + error + ".");
      return;
    }
  }
  appendStatus("Running...");
  std::unique_ptr<ConsoleSession> session = launcher_->startScript(kScriptFileName, input, &error);
  if (!session) {
    // The reason names the script, its input or its program, e.g.
    // "runme.bat is refused: ...".
    combineFailed(StatusLine("Combine failed: ").add(error, Shorten::End), error + ".");
    return;
  }
  ConsoleSession* started = session.get();
  auto console = std::make_unique<ConsoleCore>(std::move(session), consoleTitle(), this, run);
  ConsoleCore* shownConsole = console.get();
  view_->openConsole(std::move(console));
  appendStatus("I hope this worked!");
  // Three Enter keys into the program's own console, one after the other;
  // navmeld's key wait takes one, the rest go with the console.
  if (!started->typeKeys("\r\r\r", &error)) shownConsole->addNote(error);
  // Combine waits for a choice; the panel says so.
  appendStatus("To combine again, double-click a file");
}

std::string MeldpanelCore::consoleTitle() {
  consoleFolders_.insert(folder_);
  std::string title = "navmeld: " + shown(axisFile_) + " + " + shown(alliesFile_);
  // Consoles of two folders are told apart by the folder's last part.
  if (consoleFolders_.size() > 1) {
    std::string parent, last;
    splitFilePath(folder_, &parent, &last);
    title += " in " + shown(last.empty() ? folder_ : last);
  }
  // A later console of the same title is told apart by its number.
  const int opened = ++consolesOfTitle_[title];
  if (opened > 1) title += " (" + std::to_string(opened) + ")";
  return title;
}

void MeldpanelCore::folderChosen(const std::string& folder) {
  Handling handling(this);
  std::string entered, error;
  if (!launcher_->enterFolder(folder, &entered, &error)) {
    showError("meldpanel cannot open the folder " + shown(folder) + ": " + error + ". It still shows " +
              shown(folder_) + ".");
    return;
  }
  folder_ = entered;
  const bool hadChoices = axisFile_ != kNone || alliesFile_ != kNone;
  axisFile_ = kNone;
  alliesFile_ = kNone;
  axisCheck_ = alliesCheck_ = WaypointCheck();
  appendStatus(StatusLine(kBanner2).name(shown(folder_)));
  view_->watchFolder(folder_);
  view_->setListPattern(side_ == Side::Allies ? kAlliesPattern : kAxisPattern);
  view_->setCombineEnabled(false);
  if (hadChoices) appendStatus("Choices cleared: choose both files anew");
}

void MeldpanelCore::folderChanged() { view_->refreshList(); }

void MeldpanelCore::programEnded(ConsoleCore* console, int exitStatus) {
  Handling handling(this);
  const std::string name = console->savedName();
  const bool written = !name.empty() && console->resultWritten();
  const CombineRun& run = console->run();
  const bool replaced = written && run.replaces && name == run.result;
  if (exitStatus == 0 && written) {
    // navmeld opened the files again by name: what it merged is checked
    // against what was checked before it started.
    const ResultVerdict verdict = checkResult(*launcher_, run, name);
    if (!verdict.holdsCheckedMerge) {
      appendStatus(verdict.line);
      if (ConsoleView* view = console->view()) {
        view->restoreAndRaise();
        view->showMessage(verdict.message + "\n\nIts console shows what navmeld printed.");
        untold_.clear();
      }
      return;
    }
  }
  if (exitStatus == 0) {
    if (name.empty())
      appendStatus("Done: navmeld has ended");
    else
      appendStatus(StatusLine("Done: ").name(shown(name)).add(replaced ? " written (replaced the earlier one)" : " written"));
    return;
  }
  const std::string status = exitStatus > 0 ? "exit status " + std::to_string(exitStatus) : "no exit status";
  std::string message = (exitStatus > 0 ? "navmeld failed (" + status + ")" : std::string("navmeld ended without an exit status")) +
                        " on " + shown(run.axis) + " + " + shown(run.allies) + ".\n\n";
  StatusLine line;
  if (!written) {
    line = "Failed: nothing was written (" + status + ")";
    message += "Nothing was written" +
               (run.replaces ? "; the earlier " + shown(run.result) + " is as it was" : std::string()) + ".";
  } else if (exitStatus > 0) {
    // navmeld fails after writing only when the second file could not be
    // loaded: it then writes the first file alone.
    line = StatusLine("Failed: ").name(shown(name)).add(replaced ? " now holds the Axis file alone"
                                                               : " written with the Axis file alone");
    message += "Written: " + shown(name) + ", with the Axis file " + shown(run.axis) + " alone" +
               (replaced ? "; it replaced the earlier one" : "") + ".\nNot merged: the Allies file " +
               shown(run.allies) + ".";
  } else {
    line = StatusLine("Failed, no exit status: ").name(shown(name)).add(" written");
    message += "Written: " + shown(name) + (replaced ? ", in place of the earlier one" : "") +
               ". navmeld was ended before it said whether both files were merged.";
  }
  appendStatus(line);
  if (ConsoleView* view = console->view()) {
    view->restoreAndRaise();
    view->showMessage(message + "\n\nIts console shows what navmeld printed.");
    untold_.clear();
  }
}

void MeldpanelCore::combineFailed(const StatusLine& statusLine, const std::string& message) {
  appendStatus(statusLine);
  view_->setCombineEnabled(true);
  showError(message);
}

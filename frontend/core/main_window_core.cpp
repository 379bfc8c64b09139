#include "main_window_core.h"

#include <utility>

#include "code_page.h"
#include "combine_files.h"
#include "folder_files.h"
#include "merge_status.h"
#include "navmeld_output.h"
#include "name_rules.h"
#include "result_check.h"
#include "waypoint_file.h"

namespace {

const char kBanner1[] = "meldpanel: the waypoint file combiner";
const char kBanner2[] = "navmeld merges the .wpt files of ";
const char kAxisPattern[] = "*axis*.wpt";
const char kAlliesPattern[] = "*allies*.wpt";
const char kNone[] = "none";
// What a failed write of the hand-off files suggests.
const char kWriteHint[] =
    "meldpanel and navmeld write into the folder shown; where it cannot be written, copy the two waypoint files "
    "into a folder of your own and choose it with Folder...";
// How many of navmeld's last lines a message about its end repeats.
const size_t kLastLinesShown = 6;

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

// Why navmeld refuses a file: a few words for a status line, which has
// room for little more than the verdict and the name, and the sentence
// that follows the file's name in a message, where {count}, {version},
// {reason}, {most} and {newest} stand for what the check found and
// navmeld's limits.
struct RefusalWords {
  LoadRefusal refusal;
  const char* shortReason;
  const char* sentence;
};
const RefusalWords kRefusals[] = {
    {LoadRefusal::kCannotOpen, "unreadable", "cannot be read: {reason}"},
    {LoadRefusal::kNotWaypointFile, "not a waypoint file", "is not a waypoint file: it does not begin as one"},
    {LoadRefusal::kTooManyWaypoints, "too many waypoints",
     "holds {count} waypoints, and navmeld takes {most} at most from a file"},
    {LoadRefusal::kTooNew, "too new", "is of version {version}, and navmeld reads versions up to {newest}"},
    {LoadRefusal::kCorrupted, "corrupted", "is corrupted: its waypoint count is {count}"},
    {LoadRefusal::kCutShort, "cut short", "is cut short: it ends before its last section does"},
    {LoadRefusal::kNoMemory, "too large to load", "holds more links than there is memory for"},
    {LoadRefusal::kChanged, "changed as it was read", "changed while it was read"},
};

const RefusalWords* wordsFor(LoadRefusal refusal) {
  for (const RefusalWords& words : kRefusals)
    if (words.refusal == refusal) return &words;
  return nullptr;
}

std::string shortReason(const WaypointCheck& check) {
  const RefusalWords* words = wordsFor(check.refusal);
  return words ? words->shortReason : std::string();
}

std::string reasonSentence(const WaypointCheck& check) {
  const RefusalWords* words = wordsFor(check.refusal);
  if (!words) return std::string();
  const std::pair<const char*, std::string> values[] = {
      {"{count}", std::to_string(check.count)},
      {"{version}", std::to_string(check.version)},
      {"{reason}", check.reason},
      {"{most}", std::to_string(kMaxWaypointsPerFile)},
      {"{newest}", std::to_string(kNewestVersion)},
  };
  std::string sentence = words->sentence;
  for (const auto& [key, value] : values) {
    const size_t at = sentence.find(key);
    if (at != std::string::npos) sentence.replace(at, std::string(key).size(), value);
  }
  return sentence;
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
  backToList();
}

void MeldpanelCore::backToList() {
  // After a dialog the next step is a choice: the keyboard goes to the
  // list, on the side's chosen file, which the list then names.
  const std::string& kept = side_ == Side::Allies ? alliesFile_ : axisFile_;
  view_->focusList(kept == kNone ? std::string() : kept);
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
      appendStatus(StatusLine("Not chosen, a merged result: \"").name(shown(fileToChoose)).add("\""));
      view_->selectListEntry(fileToChoose);
      picture_ = fileToChoose;
      view_->setPictureEnabled(true);
      showPicture(fileToChoose);
    } else {
      appendStatus(StatusLine("Not chosen, names neither side: \"").name(shown(fileToChoose)).add("\""));
      view_->selectListEntry(fileToChoose);
    }
  }
  if (!problem.empty()) showError(problem + " It shows the folder it was started in.");
  // The window opens with the keyboard on the list, on the file chosen.
  backToList();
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
  picture_.clear();
  view_->setPictureEnabled(false);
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
  if (launcher_->isSameFileOrFolder(axisFile_, alliesFile_)) {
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
  if (launcher_->isSameFileOrFolder(axisFile_, alliesFile_)) {
    const std::string which = axisFile_ == alliesFile_
                                  ? "Both sides are the same file, " + shown(axisFile_)
                                  : "The Axis file " + shown(axisFile_) + " and the Allies file " +
                                        shown(alliesFile_) + " are one and the same file";
    return which + ": navmeld would merge it with itself" + into + ".\n\nCombine the file with itself?";
  }
  // "names the map dod_harbor", then "names dod_flash"; a header without
  // one "names no map".
  auto names = [](const std::string& mapname, const char* what) {
    return mapname.empty() ? std::string("names no map") : "names " + std::string(what) + mapShown(mapname);
  };
  if (axisCheck_.mapname != alliesCheck_.mapname)
    return "The two files name different maps. The Axis file " + shown(axisFile_) + " " +
           names(axisCheck_.mapname, "the map ") + "; the Allies file " + shown(alliesFile_) + " " +
           names(alliesCheck_.mapname, "") + ". navmeld names the result after the Axis file's map and would write it" +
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
    const bool yes = view_->askYesNo(question);
    backToList();
    if (!yes) {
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
  backToList();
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
      // Such as the examples' folder where a package installs them.
      combineFailed("Combine failed: cannot write " + file[0],
                    "Cannot write " + file[0] + " in " + shown(folder_) + ": " + error +
                        ". " + kWriteHint);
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
  if (folder.empty()) {
    backToList();
    return;
  }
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
  backToList();
  // The result shown so far is in the folder left.
  picture_.clear();
  view_->setPictureEnabled(false);
  if (hadChoices) appendStatus("Choices cleared: choose both files anew");
}

void MeldpanelCore::folderChanged() { view_->refreshList(); }

namespace {

// A box about navmeld's end may stand over the console's last lines, so it
// shows them itself.
std::string withLastLines(std::string message, const std::string& transcript) {
  message += "\n\nnavmeld's last lines:";
  for (const std::string& printed : lastOutputLines(transcript, kLastLinesShown)) message += "\n" + shown(printed);
  return message;
}

}  // namespace

void MeldpanelCore::programEnded(ConsoleCore* console, int exitStatus) {
  Handling handling(this);
  const CombineRun& run = console->run();
  const std::string& transcript = console->transcript();
  // What was written is what navmeld's exit status says (merge_status.h).
  // Its "Saving NAME" line only names the file, since navmeld may read a
  // map name other than the one checked; without it, the checked one does.
  std::string name = console->savedName();
  if (name.empty()) name = run.result;
  const bool replaced = run.replaces && name == run.result;
  const std::vector<NavmeldWarning> warnings = navmeldWarnings(transcript);
  const NavmeldFailure failure = navmeldFailure(transcript);
  const std::string pair = shown(run.axis) + " + " + shown(run.allies);
  const std::string status = exitStatus >= 0 ? "exit status " + std::to_string(exitStatus) : "no exit status";
  StatusLine line;
  std::string message;  // empty: all went well
  bool wroteSomething = true;
  if (exitStatus == kMerged) {
    // navmeld opened the files again by name: what it merged is checked
    // against what was checked before it started.
    const ResultVerdict verdict = checkResult(*launcher_, run, name);
    if (!verdict.holdsCheckedMerge) {
      appendStatus(verdict.line);
      if (ConsoleView* view = console->view()) {
        view->restoreAndRaise();
        view->showMessage(withLastLines(verdict.message, transcript));
        untold_.clear();
      }
      return;
    }
    // With a count of warnings after it, the shorter words leave the name
    // room in the label.
    const char* how = !replaced ? " written" : warnings.empty() ? " written (replaced the earlier one)"
                                                                 : " replaced the earlier one";
    line = name.empty() ? StatusLine("Done: navmeld has ended") : StatusLine("Done: ").name(shown(name)).add(how);
  } else if (exitStatus == kFirstFileAlone) {
    line = StatusLine("Failed: ").name(shown(name)).add(replaced ? " now holds the Axis file alone"
                                                                 : " written with the Axis file alone");
    message = "navmeld could not merge " + pair + " (" + status + ").\n\nWritten: " + shown(name) +
              ", with the Axis file " + shown(run.axis) + " alone" + (replaced ? "; it replaced the earlier one" : "") +
              ".\nNot merged: the Allies file " + shown(run.allies) +
              (failure.what.empty() ? std::string() : " (navmeld: " + shown(failure.whole()) + ")") + ".";
  } else if (exitStatus == kNothingWritten || exitStatus == kUsage) {
    wroteSomething = false;
    if (failure.what.empty())
      line = "Failed: nothing was written (" + status + ")";
    else
      line = StatusLine("Failed: ")
                 .add(shown(failure.what))
                 .name(shown(failure.name))
                 .add(failure.reason.empty() ? std::string() : " (" + shown(failure.reason) + ")", Shorten::End);
    message = "navmeld failed on " + pair + " (" + status + ")" +
              (failure.what.empty() ? std::string(".") : ": it " + shown(failure.whole()) + ".") +
              "\n\nNothing was written" +
              (run.replaces ? "; the earlier " + shown(run.result) + " is as it was" : std::string()) + ".";
  } else {
    // Ended by a signal, or a status that says nothing of what was
    // written: navmeld's writer leaves the earlier file or the whole new
    // one, never a part.
    line = StatusLine("Failed, " + status + ": ").name(shown(name)).add(" may or may not be new");
    message = "navmeld ended on " + pair + " with " + (exitStatus >= 0 ? status : "no exit status") +
              ", before it said what it wrote.\n\n" + shown(name) + " is " +
              (run.replaces ? "the earlier file as it was" : "not there") + " or the whole new result.";
  }
  if (wroteSomething) line.add(warningCount(warnings.size()));
  if (exitStatus == kMerged || exitStatus == kFirstFileAlone) {
    picture_ = name;
    view_->setPictureEnabled(!name.empty());
  }
  appendStatus(line);
  const std::vector<StatusLine> named = wroteSomething ? warningLines(warnings, 2) : std::vector<StatusLine>();
  for (const StatusLine& warning : named) appendStatus(warning);
  if (message.empty() && named.empty()) return;
  // The whole list of warnings, or what went wrong, in sight; warnings
  // alone ask nothing of the user, so the keyboard stays where it is.
  ConsoleView* view = console->view();
  if (!view) return;
  if (message.empty()) {
    view->restore();
    return;
  }
  view->restoreAndRaise();
  for (const StatusLine& warning : named) message += (&warning == &named.front() ? "\n\n" : "\n") + warning.whole();
  view->showMessage(withLastLines(message, transcript));
  untold_.clear();
}

void MeldpanelCore::cmdPictureClick() {
  Handling handling(this);
  if (!picture_.empty()) showPicture(picture_);
}

void MeldpanelCore::showPicture(const std::string& name) {
  std::string error;
  if (launcher_->showPicture(name, &error)) {
    appendStatus(StatusLine("Picture: wptview shows ").name(shown(name)));
    return;
  }
  appendStatus(StatusLine("No picture: ").add(error, Shorten::End));
  showError("wptview cannot show the picture of " + shown(name) + ": " + error + ".");
}

void MeldpanelCore::combineFailed(const StatusLine& statusLine, const std::string& message) {
  appendStatus(statusLine);
  view_->setCombineEnabled(true);
  showError(message);
}

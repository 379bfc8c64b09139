#include "main_window_core.h"

#include <utility>

#include "code_page.h"
#include "combine_files.h"
#include "folder_files.h"
#include "name_rules.h"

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

// A name as one line of a label: control characters shown as '?'.
std::string shown(const std::string& name) {
  std::string line = name;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return line;
}

}  // namespace

MeldpanelCore::MeldpanelCore(MeldpanelView* view, Launcher* launcher, std::string folder)
    : view_(view), launcher_(launcher), folder_(std::move(folder)) {}

void MeldpanelCore::appendStatus(const std::string& text, Elide elide) {
  // Before the Load has counted its lines there is no panel to write in.
  if (lineCount_ == 0) return;
  if (nextLine_ == lineCount_) {
    for (int j = 0; j < lineCount_; ++j) {
      captions_[j] = captions_[j + 1];
      elides_[j] = elides_[j + 1];
      view_->setLabelCaption(j, captions_[j], elides_[j]);
    }
    nextLine_ = int16_t(lineCount_ - 1);
  }
  captions_[nextLine_] = text;
  elides_[nextLine_] = elide;
  view_->setLabelCaption(nextLine_, text, elide);
  ++nextLine_;
}

void MeldpanelCore::start(const std::string& target) {
  std::string problem, fileToChoose, error;
  if (!target.empty()) {
    const Launcher::PathKind kind = launcher_->kindOf(target);
    std::string folder = target, name;
    if (kind == Launcher::PathKind::PlainFile && matchesWildcard(target, "*.wpt")) {
      splitFilePath(target, &folder, &name);
      fileToChoose = name;
    }
    if (kind == Launcher::PathKind::Folder || !fileToChoose.empty()) {
      if (!folder.empty() && !launcher_->enterFolder(folder, &folder_, &error)) {
        problem = "meldpanel cannot open the folder " + folder + ": " + error + ".";
        fileToChoose.clear();
      }
    } else {
      problem = "meldpanel cannot open " + target + ": " +
                (kind == Launcher::PathKind::Missing ? "there is no such folder or file."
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
      appendStatus("Not chosen, a merged result: wptview shows \"" + shown(fileToChoose) + "\"");
    } else {
      appendStatus("Not chosen, the name names neither side: \"" + shown(fileToChoose) + "\"");
    }
    view_->selectListEntry(fileToChoose);
  }
  if (!problem.empty()) view_->showError(problem + " It shows the folder it was started in.");
}

void MeldpanelCore::formLoad() {
  nextLine_ = 0;
  lineCount_ = 6;
  axisFile_ = kNone;
  alliesFile_ = kNone;
  appendStatus(kBanner1);
  appendStatus(kBanner2 + folder_, Elide::Middle);
  view_->watchFolder(folder_);
  view_->selectOption(Side::Axis);
  optAxisClick();
  view_->setCombineEnabled(false);
}

void MeldpanelCore::selectSide(Side side) {
  view_->selectOption(side);
  if (side == Side::Axis)
    optAxisClick();
  else
    optAlliesClick();
}

void MeldpanelCore::optAxisClick() {
  side_ = Side::Axis;
  view_->setListPattern(kAxisPattern);
  appendStatus("File name must be " + view_->listPattern());
  if (axisFile_ != kNone) view_->selectListEntry(axisFile_);
}

void MeldpanelCore::optAlliesClick() {
  side_ = Side::Allies;
  view_->setListPattern(kAlliesPattern);
  appendStatus("File name must be " + view_->listPattern());
  if (alliesFile_ != kNone) view_->selectListEntry(alliesFile_);
}

void MeldpanelCore::filFilesDblClick() {
  const std::string name = view_->chosenListEntry();
  // A double-click beside the entries chooses nothing.
  if (name.empty()) return;
  choose(name);
}

void MeldpanelCore::choose(const std::string& name) {
  std::string bytes;
  if (holdsWhiteSpace(name)) {
    appendStatus("Not chosen, the name has a blank: \"" + shown(name) + "\"");
  } else if (!toCodePage(name, &bytes)) {
    appendStatus("Not chosen, the name is outside the system's code page: \"" + shown(name) + "\"");
  } else if (side_) {
    if (side_ == Side::Allies) {
      alliesFile_ = name;
      appendStatus("ALLIES waypoint file = " + shown(name));
    } else {
      axisFile_ = name;
      appendStatus("AXIS waypoint file = " + shown(name));
    }
    noteChoice(name);
  }
  view_->setCombineEnabled(axisFile_ != kNone && alliesFile_ != kNone);
}

void MeldpanelCore::noteChoice(const std::string& name) {
  // Notes only: the user may have reasons, and Combine stays theirs.
  std::string chosenMap;
  if (!launcher_->readMapName(name, &chosenMap)) {
    appendStatus("Note: " + shown(name) + " is not a waypoint file");
    return;
  }
  if (axisFile_ == kNone || alliesFile_ == kNone) return;
  if (launcher_->sameFile(axisFile_, alliesFile_)) {
    appendStatus("Note: both sides are the same file");
    return;
  }
  std::string axisMap, alliesMap;
  if (launcher_->readMapName(axisFile_, &axisMap) && launcher_->readMapName(alliesFile_, &alliesMap) &&
      axisMap != alliesMap) {
    auto mapShown = [](const std::string& mapname) {
      return mapname.empty() ? std::string("(no map name)") : shown(fromCodePage(mapname));
    };
    appendStatus("Note: the files name different maps: " + mapShown(axisMap) + " and " + mapShown(alliesMap));
  }
}

void MeldpanelCore::cmdCombineClick() {
  // A chosen file can have gone since it was chosen; navmeld would then
  // fail, and write over an earlier result with half of the pair.
  for (const auto& [side, name] : {std::pair{"Axis", axisFile_}, std::pair{"Allies", alliesFile_}}) {
    if (!launcher_->isPlainFile(name)) {
      combineFailed("Combine failed: " + shown(name) + " is gone",
                    std::string("The ") + side + " file " + name + " is gone from " + folder_ +
                        ". Nothing was written or started; choose another " + side + " file.");
      return;
    }
  }
  view_->setCombineEnabled(false);
  // navmeld opens the names as the bytes of the system's code page; a name
  // was chosen only when it has them.
  std::string axisBytes, alliesBytes;
  toCodePage(axisFile_, &axisBytes);
  toCodePage(alliesFile_, &alliesBytes);
  const std::string input = inputFileText(axisBytes, alliesBytes);
  const std::string files[2][2] = {{kInputFileName, input}, {kScriptFileName, scriptFileText()}};
  std::string error;
  for (const auto& file : files) {
    if (!launcher_->writeFile(file[0], file[1], &error)) {
      combineFailed("Combine failed: cannot write " + file[0],
                    "Cannot write " + file[0] + " in " + folder_ + ": " + error + ".");
      return;
    }
  }
  appendStatus("Running...");
  std::unique_ptr<ConsoleSession> session = launcher_->startScript(kScriptFileName, input, &error);
  if (!session) {
    // The reason names the script, its input or its program, e.g.
    // "runme.bat is refused: ...".
    combineFailed("Combine failed: " + error, error + ".");
    return;
  }
  ConsoleSession* started = session.get();
  // A later console of the same pair is told apart by its number.
  std::string title = "navmeld: " + axisFile_ + " + " + alliesFile_;
  const int opened = ++consolesOfPair_[title];
  if (opened > 1) title += " (" + std::to_string(opened) + ")";
  auto console = std::make_unique<ConsoleCore>(std::move(session), title, this);
  ConsoleCore* shownConsole = console.get();
  view_->openConsole(std::move(console));
  appendStatus("I hope this worked!");
  // Three Enter keys into the program's own console, one after the other;
  // navmeld's key wait takes one, the rest go with the console.
  if (!started->typeKeys("\r\r\r", &error)) shownConsole->addNote(error);
}

void MeldpanelCore::folderChosen(const std::string& folder) {
  std::string entered, error;
  if (!launcher_->enterFolder(folder, &entered, &error)) {
    view_->showError("meldpanel cannot open the folder " + folder + ": " + error + ". It still shows " + folder_ +
                     ".");
    return;
  }
  folder_ = entered;
  const bool hadChoices = axisFile_ != kNone || alliesFile_ != kNone;
  axisFile_ = kNone;
  alliesFile_ = kNone;
  appendStatus(kBanner2 + folder_, Elide::Middle);
  view_->watchFolder(folder_);
  view_->setListPattern(side_ == Side::Allies ? kAlliesPattern : kAxisPattern);
  view_->setCombineEnabled(false);
  if (hadChoices) appendStatus("Choices cleared: choose the Axis and Allies files of this folder");
}

void MeldpanelCore::folderChanged() { view_->refreshList(); }

void MeldpanelCore::programEnded(ConsoleCore* console, int exitStatus) {
  const std::string name = console->savedName();
  const bool written = !name.empty() && console->resultWritten();
  if (exitStatus == 0) {
    appendStatus(name.empty() ? std::string("Done: navmeld has ended") : "Done: " + shown(name) + " written");
    return;
  }
  // navmeld fails after writing only when the second file could not be
  // loaded: it then writes the first file alone, over an earlier result.
  std::string line = exitStatus > 0 ? "navmeld failed (exit status " + std::to_string(exitStatus) + "): "
                                    : std::string("navmeld failed without an exit status: ");
  if (!written)
    line += "nothing was written";
  else if (exitStatus > 0)
    line += shown(name) + " was written with the Axis file alone";
  else
    line += shown(name) + " was written";
  appendStatus(line + "; see its console");
  if (console->view()) console->view()->restoreAndRaise();
}

void MeldpanelCore::combineFailed(const std::string& statusLine, const std::string& message) {
  appendStatus(statusLine);
  view_->setCombineEnabled(true);
  view_->showError(message);
}

// The fakes of meldpanel's core tests: a fake view of the main window and
// of its consoles, a fake launcher and the sessions it starts, all noting
// what they saw in one list of events; and a measure of text for status
// lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "main_window_core.h"
#include "waypoint_writer.h"

// What the fakes saw, in order, across the view and the launcher.
using Events = std::vector<std::string>;

// A session whose console prints `chunks` (an empty chunk: nothing there at
// that read), then closes; the program's end is seen `endPolls` looks after
// the close.
class FakeSession : public ConsoleSession {
 public:
  FakeSession(Events* events, bool* destroyed) : events_(events), destroyed_(destroyed) {}
  ~FakeSession() override {
    if (destroyed_) *destroyed_ = true;
  }
  bool typeKeys(const std::string& keys, std::string* error) override {
    events_->push_back("type " + keys);
    if (!typeError.empty()) {
      *error = typeError;
      return false;
    }
    typed += keys;
    return true;
  }
  intptr_t waitHandle() const override { return 42; }
  long readOutput(char* buffer, size_t size) override {
    if (chunks.empty()) return closes ? -1 : 0;
    std::string& chunk = chunks.front();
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
  bool ended(int* status) override {
    if (endPolls > 0) {
      --endPolls;
      return false;
    }
    *status = exitStatus;
    return true;
  }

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

class FakeLauncher : public Launcher {
 public:
  explicit FakeLauncher(Events* events) : events_(events) {}
  PathKind kindOf(const std::string& path) override {
    if (folders.count(path) || lockedFolders.count(path)) return PathKind::Folder;
    if (files.count(path)) return PathKind::PlainFile;
    return others.count(path) ? PathKind::Other : PathKind::Missing;
  }
  bool enterFolder(const std::string& folder, std::string* entered, std::string* error) override {
    events_->push_back("enter " + folder);
    if (!folders.count(folder)) {
      *error = "Permission denied";
      return false;
    }
    *entered = folders[folder];
    return true;
  }
  bool isPlainFile(const std::string& name) override { return files.count(name) > 0; }
  std::vector<WaypointCheck> checkWaypointFiles(const std::vector<std::string>& names, CheckedMerge* merge) override {
    std::string checked;
    std::vector<WaypointCheck> checks;
    bool allLoaded = true;
    for (const std::string& name : names) {
      checked += (checked.empty() ? "" : " + ") + name;
      auto refused = refusals.find(name);
      WaypointCheck check = refused == refusals.end() ? WaypointCheck() : refused->second;
      auto found = mapnames.find(name);
      if (check.refusal == LoadRefusal::kNone && found != mapnames.end()) check.mapname = found->second;
      allLoaded = allLoaded && check.refusal == LoadRefusal::kNone;
      checks.push_back(check);
    }
    events_->push_back("check " + checked);
    if (merge) {
      *merge = CheckedMerge();
      if (names.size() == 2 && allLoaded) {
        merge->store = mergeOf(names[0], names[1]);
        merge->firstCount = int32_t(waypoints[names[0]].size());
        checkedPair = names;
      }
    }
    return checks;
  }
  bool readFile(const std::string& name, std::string* bytes, std::string* error) override {
    events_->push_back("read " + name);
    auto refused = readErrors.find(name);
    if (refused != readErrors.end()) {
      *error = refused->second;
      return false;
    }
    auto found = fileBytes.find(name);
    *bytes = found != fileBytes.end() ? found->second : "earlier " + name;
    return true;
  }
  // The result navmeld wrote: the merge of the pair last checked, as the
  // files hold it now (waypoints, mapnames), described as navmeld does.
  std::unique_ptr<WaypointStore> loadResult(const std::string& name, FileStamp* identity,
                                            std::string* error) override {
    events_->push_back("load " + name);
    if (!loadError.empty()) {
      *error = loadError;
      return nullptr;
    }
    std::unique_ptr<WaypointStore> store = mergeOf(checkedPair.at(0), checkedPair.at(1));
    setCombinedDescription(*store);
    identity->file = resultIdentity;
    return store;
  }
  bool isFileOf(const std::string& name, const FileStamp& identity) override {
    events_->push_back("look at " + name);
    return removal != Removal::kAnotherFile && identity.file == resultIdentity;
  }
  Removal removeFile(const std::string& name, const FileStamp& identity, std::string* error) override {
    events_->push_back("remove " + name);
    removedIdentity = identity.file;
    if (removal == Removal::kFailed) *error = "Permission denied";
    return removal;
  }
  // A store that holds the two files as they are now: the first's map name,
  // and a record of each file's flags after the other.
  std::unique_ptr<WaypointStore> mergeOf(const std::string& first, const std::string& second) {
    auto store = std::make_unique<WaypointStore>();
    for (const std::string& name : {first, second})
      for (uint32_t flags : waypoints[name]) store->records[store->waypointCount++] = WaypointRecord{flags, {0, 0, 0}};
    std::snprintf(store->mapname, sizeof store->mapname, "%s", mapnames[first].c_str());
    store->pairs[0] = PairEntry{-1, -1};
    return store;
  }
  bool isSameFileOrFolder(const std::string& a, const std::string& b) override {
    return a == b || (sameFiles.count(a) && sameFiles.count(b));
  }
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
  std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, const std::string& inputBytes,
                                              std::string* error) override {
    events_->push_back("start " + scriptName);
    startedWithInput = inputBytes;
    if (!startError.empty()) {
      *error = startError;
      return nullptr;
    }
    auto session = std::make_unique<FakeSession>(events_, &sessionDestroyed);
    sessionDestroyed = false;
    session->typeError = typeError;
    lastSession = session.get();
    return session;
  }
  bool showPicture(const std::string& name, std::string* error) override {
    events_->push_back("picture " + name);
    if (!pictureError.empty()) {
      *error = pictureError;
      return false;
    }
    return true;
  }

  std::set<std::string> files;
  std::set<std::string> others;                   // neither file nor folder
  std::map<std::string, std::string> folders;     // as given -> as entered
  std::set<std::string> lockedFolders;            // folders that cannot be entered
  std::map<std::string, std::string> mapnames;    // any other name: a waypoint file without one
  std::map<std::string, WaypointCheck> refusals;  // what navmeld's loader refuses, and why
  std::set<std::string> sameFiles;                // names of one and the same file
  std::string startedWithInput;
  std::map<std::string, std::string> writeErrors;
  std::string startError;
  std::string typeError;  // given to every session started
  std::string pictureError;  // why wptview cannot start; empty: it starts
  std::map<std::string, std::string> written;
  // The waypoints' flags of each waypoint file, a record for each; what
  // navmeld merges is what stands here when its result is loaded.
  std::map<std::string, std::vector<uint32_t>> waypoints;
  std::vector<std::string> checkedPair;           // the pair of the last check that kept its store
  std::map<std::string, std::string> fileBytes;   // what readFile gives; any other name: "earlier NAME"
  std::map<std::string, std::string> readErrors;
  std::string loadError;                          // why navmeld's result cannot be loaded
  uint64_t resultIdentity = 7;                    // the identity of the result loaded
  Removal removal = Removal::kRemoved;            // what removeFile finds; kAnotherFile: isFileOf too
  uint64_t removedIdentity = 0;                   // the identity removeFile was given
  FakeSession* lastSession = nullptr;
  bool sessionDestroyed = false;

 private:
  Events* events_;
};

class FakeConsoleView : public ConsoleView {
 public:
  void appendText(const std::string& more) override { text += more; }
  void restoreAndRaise() override { ++raised; }
  void restore() override { ++restored; }
  void showMessage(const std::string& message) override { messages.push_back(message); }
  std::string text;
  int raised = 0;
  int restored = 0;  // without the keyboard
  std::vector<std::string> messages;
};

// A window with a list whose entries the test sets.
class FakeView : public MeldpanelView {
 public:
  explicit FakeView(Events* events) : events_(events) {}
  void setLabelCaption(int index, const StatusLine& line) override {
    // A new line lands on an empty label, or on label 5 once the panel
    // moves up; the captions moved up are not new.
    const std::string text = line.whole();
    if (!text.empty() && (index == 5 || captions.at(size_t(index)).empty())) events_->push_back("status " + text);
    captions.at(size_t(index)) = text;
    lines.at(size_t(index)) = line;
  }
  void setCombineEnabled(bool enabled) override { combineEnabled = enabled; }
  void setPictureEnabled(bool enabled) override { pictureEnabled = enabled; }
  void selectOption(Side side) override { selected = side; }
  void setListPattern(const std::string& newPattern) override {
    pattern = newPattern;
    ++listings;
  }
  std::string listPattern() override { return pattern; }
  void setListName(const std::string& name) override { listName = name; }
  void focusList(const std::string& name) override {
    ++listFocused;
    focusedWithCombine.push_back(combineEnabled);
    focusedOn.push_back(name);
    if (!name.empty()) entry = name;
  }
  void refreshList() override { ++listings; }
  std::string chosenListEntry() override { return entry; }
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
  bool askYesNo(const std::string& question) override {
    questions.push_back(question);
    events_->push_back("ask");
    if (whileAsked) whileAsked();
    if (answers.empty()) {
      ADD_FAILURE() << "asked unexpectedly: " << question;
      return false;
    }
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void openConsole(std::unique_ptr<ConsoleCore> console) override {
    events_->push_back("open " + console->title());
    consoleViews.push_back(std::make_unique<FakeConsoleView>());
    console->attach(consoleViews.back().get());
    consoles.push_back(std::move(console));
  }

  std::vector<std::string> captions = std::vector<std::string>(7);
  std::vector<StatusLine> lines = std::vector<StatusLine>(7);
  bool combineEnabled = true;  // the core must disable it on Load
  bool pictureEnabled = true;  // the core must disable it on Load too
  Side selected = Side::Allies;
  std::string pattern;
  std::string listName;
  int listFocused = 0;
  std::vector<bool> focusedWithCombine;  // whether Combine was enabled at each focusList
  std::vector<std::string> focusedOn;    // the entry asked for at each focusList
  std::vector<std::string> said;  // the notices told, in order
  std::string watched;
  int listings = 0;
  std::string entry;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  std::deque<bool> answers;  // Yes or No, one for each question expected
  std::function<void()> whileAsked;  // what changes while a question waits
  std::vector<std::unique_ptr<FakeConsoleView>> consoleViews;
  std::vector<std::unique_ptr<ConsoleCore>> consoles;

 private:
  Events* events_;
};

// Both sides chosen on a core that has not loaded yet, as a user does it.
inline void loadAndChoose(MeldpanelCore* core, FakeView* view, const std::string& axis, const std::string& allies) {
  core->formLoad();
  view->entry = axis;
  core->filFilesDblClick();
  core->optAlliesClick();
  view->entry = allies;
  core->filFilesDblClick();
}

// A measure of one unit for each character, so a width is a count.
inline std::function<bool(const std::string&)> fitsIn(size_t characters) {
  return [characters](const std::string& text) {
    size_t count = 0;
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count <= characters;
  };
}

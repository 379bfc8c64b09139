// The outside world of meldpanel's hand-off, behind one interface: the
// working folder and its files, the two hand-off files, the started
// script with its console, and wptview started on a result. The real launcher is makeScriptLauncher()
// (launcher.cpp: the folder through folder_files.h, the script started
// through script_start.h); the tests have a fake of it.
//
// Only the program's own folder is trusted: the program named in a script
// is looked up in the folder of the running meldpanel executable, never in
// the working directory or the search path, and the only program a script
// may name is navmeld (script_file.h); wptview too is started from there
// alone. No command interpreter is involved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "checked_merge.h"
#include "console_session.h"
#include "folder_files.h"
#include "path_kind.h"
#include "waypoint_file.h"

// What navmeld's own loader makes of a waypoint file.
struct WaypointCheck {
  // What the loader refuses it for; kNone when navmeld loads it, kCannotOpen
  // with the system's words in `reason`.
  LoadRefusal refusal = LoadRefusal::kNone;
  std::string mapname;  // the map name of its header, as its bytes
  std::string reason;
  // The header's version and waypoint count: what a refusal for a version
  // too new, too many waypoints or a negative count names.
  int32_t version = 0, count = 0;
};

// The working folder, its files, writing the hand-off files and starting
// the script; names are relative to the working folder.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // What stands at `path` (links followed).
  virtual PathKind kindOf(const std::string& path) = 0;
  // Makes `folder` the working folder; its full path in *entered. False
  // with the reason when it cannot be entered; then nothing changed.
  virtual bool enterFolder(const std::string& folder, std::string* entered, std::string* error) = 0;
  // True when `name` is a plain file (or a link to one) in the working folder.
  virtual bool isPlainFile(const std::string& name) = 0;
  // Loads the waypoint files `names` as navmeld does, with its loader and
  // its limits: the first into an empty store, each later one appended to
  // it (or, after one that was refused, loaded as a first file); one check
  // for each name. Reads each file whole; changes nothing. When `merge` is
  // given and both of two names loaded, the store is kept there, with what
  // the first file brought; otherwise it is cleared.
  virtual std::vector<WaypointCheck> checkWaypointFiles(const std::vector<std::string>& names,
                                                        CheckedMerge* merge = nullptr) = 0;
  // Reads the plain file `name` whole; false with the reason.
  virtual bool readFile(const std::string& name, std::string* bytes, std::string* error) = 0;
  // Loads the waypoint file `name` alone, as a viewer loads a merged file
  // (up to kMaxSlots waypoints), into a store of its own, and gives the
  // identity of the file it read; null with the reason when it cannot.
  virtual std::unique_ptr<WaypointStore> loadResult(const std::string& name, FileStamp* identity,
                                                    std::string* error) = 0;
  // True when `name` is still the file of `identity` (isFileOfIdentity,
  // folder_files.h).
  virtual bool isFileOf(const std::string& name, const FileStamp& identity) = 0;
  // Removes `name` when it is still the file of `identity`
  // (removeIfSameFile, folder_files.h).
  virtual Removal removeFile(const std::string& name, const FileStamp& identity, std::string* error) = 0;
  // True when the two names lead to one and the same file or folder
  // (isSameFileOrFolder, folder_files.h).
  virtual bool isSameFileOrFolder(const std::string& a, const std::string& b) = 0;
  // Creates or replaces `name` with exactly `bytes`; false with the reason.
  virtual bool writeFile(const std::string& name, const std::string& bytes, std::string* error) = 0;
  // Starts the script `scriptName` on a console of meldpanel's own, its
  // program reading what the script's input file holds, which must be
  // exactly `inputBytes` (what meldpanel wrote there): the program is handed
  // those bytes through a channel of its own, so nothing written to the file
  // or put at its name afterwards can change what it reads.
  // nullptr with the reason (naming the script, its input or its program)
  // when nothing started.
  virtual std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, const std::string& inputBytes,
                                                      std::string* error) = 0;
  // Starts `wptview --show NAME` from the program folder, which draws the
  // waypoint file `name` and has the system's viewer show the picture;
  // nothing waits for it. False with the reason when it could not start.
  virtual bool showPicture(const std::string& name, std::string* error) = 0;
};

// The real launcher, with the script's program looked up in programFolder
// (the folder of meldpanel itself) only.
std::unique_ptr<Launcher> makeScriptLauncher(const std::string& programFolder);

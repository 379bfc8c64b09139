// The real launcher: the working folder through folder_files.h, the hand-off
// files through combine_files.h, the waypoint files through navmeld's own
// loader, the script started through script_start.h and wptview through
// program_start.h.
#include "launcher.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "code_page.h"
#include "combine_files.h"
#include "folder_files.h"
#include "input_file.h"
#include "messages.h"
#include "program_folder.h"
#include "program_start.h"
#include "script_start.h"
#include "waypoint_file.h"
#include "waypoint_store.h"

namespace {

// Adapts the Launcher interface to free functions that handle folders, files, waypoint loading and
// program starts. It keeps no state but the program folder, so a checked merge or a file's
// identity goes back to the caller, who hands the identity in again for a later comparison or
// removal. Names for the waypoint loader and the plain read are first converted to the system's
// code page. Both methods that load waypoint files swap the message sink around the loader and
// reset it before they return.
class RealLauncher : public Launcher {
 public:
  explicit RealLauncher(std::string programFolder) : programFolder_(std::move(programFolder)) {}
  PathKind kindOf(const std::string& path) override { return kindOfPath(path); }
  bool enterFolder(const std::string& folder, std::string* entered, std::string* error) override {
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::enterFolder(folder, entered, error);
  }
  bool isPlainFile(const std::string& name) override { return isPlainFileName(name); }
  std::vector<WaypointCheck> checkWaypointFiles(const std::vector<std::string>& names,
                                                CheckedMerge* merge) override {
    // The loader's own messages are navmeld's; the verdicts say the same.
    setMessageSink([](const char*, void*) {}, nullptr);
    std::vector<WaypointCheck> checks;
    // A store of the check's own, gone with it unless it is kept.
    auto store = std::make_shared<WaypointStore>();
    CheckedMerge kept;
    bool loaded = false;
    for (const std::string& name : names) {
      WaypointCheck check;
      LoadedFileInfo info{};
      std::string bytes;
      // navmeld opens the bytes of the code page; a name without them was
      // never chosen.
      if (!toCodePage(name, &bytes)) {
        check.refusal = LoadRefusal::kCannotOpen;
        check.reason = "the name is outside the system's code page";
        // The loader is not called here to set the flag, so it is cleared by hand; otherwise the
        // next name would be appended as if this one had loaded.
        loaded = false;
      } else {
        // `loaded` goes in as the append flag and comes out as this file's outcome, so each name
        // depends on the one before it.
        loaded = loadWaypointFile(*store, bytes.c_str(), loaded, &info);
        check.refusal = info.refusal;
        check.reason = fromCodePage(info.openError);
        check.version = info.version;
        check.count = info.count;
        // Version and count are copied even for a refused file, since messages name them; the map
        // name stays empty then.
        if (loaded) check.mapname = info.mapname;
      }
      // `checks` is still empty only during the first name, so this records the store before the
      // second file is appended: with files of 2 and 3 waypoints, firstCount is 2 while the store
      // ends at 5.
      if (checks.empty() && loaded) {
        kept.firstCount = store->waypointCount;
        kept.firstPairs = store->pairCount;
      }
      checks.push_back(check);
    }
    setMessageSink(nullptr, nullptr);
    if (merge) {
      // One name, three names or any refusal leaves kept.store null, and the caller's merge is
      // then reset, counts included.
      const bool bothLoaded = checks.size() == 2 && checks[0].refusal == LoadRefusal::kNone &&
                              checks[1].refusal == LoadRefusal::kNone;
      if (bothLoaded) kept.store = std::move(store);
      *merge = kept.store ? kept : CheckedMerge();
    }
    return checks;
  }
  bool readFile(const std::string& name, std::string* bytes, std::string* error) override {
    std::string path;
    int64_t size = 0;
    if (!toCodePage(name, &path)) {
      *error = "the name is outside the system's code page";
      return false;
    }
    FILE* file = openRegularFile(path.c_str(), &size, error);
    if (!file) return false;
    // Cleared only after the open succeeded, so a file that does not open leaves *bytes as it was.
    bytes->clear();
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart, and must be asked
    // before fclose. After a failure *bytes holds the part read so far.
    const bool read = !std::ferror(file);
    std::fclose(file);
    if (!read) *error = "it cannot be read";
    return read;
  }
  std::unique_ptr<WaypointStore> loadResult(const std::string& name, FileStamp* identity,
                                            std::string* error) override {
    std::string path;
    if (!toCodePage(name, &path)) {
      *error = "the name is outside the system's code page";
      return nullptr;
    }
    setMessageSink([](const char*, void*) {}, nullptr);
    auto store = std::make_unique<WaypointStore>();
    LoadedFileInfo info{};
    // Loaded as a first file, with kMaxSlots as the limit because two files that each keep to the
    // per-file limit can together exceed it.
    const bool loaded = loadWaypointFile(*store, path.c_str(), false, &info, kMaxSlots);
    setMessageSink(nullptr, nullptr);
    if (!loaded) {
      *error = info.refusal == LoadRefusal::kCannotOpen ? fromCodePage(info.openError) : "it does not load";
      return nullptr;
    }
    *identity = info.stamp;
    return store;
  }
  bool isFileOf(const std::string& name, const FileStamp& identity) override {
    return isFileOfIdentity(name, identity);
  }
  Removal removeFile(const std::string& name, const FileStamp& identity, std::string* error) override {
    return removeIfSameFile(name, identity, error);
  }
  bool isSameFileOrFolder(const std::string& a, const std::string& b) override { return ::isSameFileOrFolder(a, b); }
  bool writeFile(const std::string& name, const std::string& bytes, std::string* error) override {
    return writeFileBytes(name, bytes, error);
  }
  std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, const std::string& inputBytes,
                                              std::string* error) override {
    // Here :: is needed because the member of the same name hides the four-argument function.
    return ::startScript(scriptName, programFolder_, inputBytes, error);
  }
  bool showPicture(const std::string& name, std::string* error) override {
    // Beside meldpanel, as navmeld is, and never from the search path.
    const std::string program = programFolder_ + kFolderSeparator + "wptview" + kExecutableSuffix;
    // Asked first so that a missing program is reported by its full path; one that is there but
    // cannot run fails in startProgram.
    if (!isProgramFile(program)) {
      *error = program + " is not there";
      return false;
    }
    // "--": a name that begins with '-' is no option.
    return startProgram(program, {"--show", "--", name}, error);
  }

 private:
  // Used for both the script's program and wptview; showPicture adds the separator itself.
  std::string programFolder_;
};

}  // namespace

std::unique_ptr<Launcher> makeScriptLauncher(const std::string& programFolder) {
  return std::make_unique<RealLauncher>(programFolder);
}

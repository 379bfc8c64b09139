// The real launcher: the working folder through folder_files.h, the hand-off
// files through combine_files.h, the waypoint files through navmeld's own
// loader, and the script started through script_start.h.
#include "launcher.h"

#include <memory>
#include <utility>

#include "code_page.h"
#include "combine_files.h"
#include "folder_files.h"
#include "messages.h"
#include "script_start.h"
#include "waypoint_file.h"
#include "waypoint_store.h"

namespace {

class RealLauncher : public Launcher {
 public:
  explicit RealLauncher(std::string programFolder) : programFolder_(std::move(programFolder)) {}
  PathKind kindOf(const std::string& path) override { return kindOfPath(path); }
  bool enterFolder(const std::string& folder, std::string* entered, std::string* error) override {
    return ::enterFolder(folder, entered, error);
  }
  bool isPlainFile(const std::string& name) override { return isPlainFileName(name); }
  std::vector<WaypointCheck> checkWaypointFiles(const std::vector<std::string>& names) override {
    // The loader's own messages are navmeld's; the verdicts say the same.
    setMessageSink([](const char*, void*) {}, nullptr);
    std::vector<WaypointCheck> checks;
    // A store of the check's own, gone with it.
    const auto store = std::make_unique<WaypointStore>();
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
        loaded = false;
      } else {
        loaded = loadWaypointFile(*store, bytes.c_str(), loaded, &info);
        check.refusal = info.refusal;
        check.reason = fromCodePage(info.openError);
        check.version = info.version;
        check.count = info.count;
        if (loaded) check.mapname = info.mapname;
      }
      checks.push_back(check);
    }
    setMessageSink(nullptr, nullptr);
    return checks;
  }
  bool sameFile(const std::string& a, const std::string& b) override { return ::sameFile(a, b); }
  bool writeFile(const std::string& name, const std::string& bytes, std::string* error) override {
    return writeFileBytes(name, bytes, error);
  }
  std::unique_ptr<ConsoleSession> startScript(const std::string& scriptName, const std::string& inputBytes,
                                              std::string* error) override {
    return ::startScript(scriptName, programFolder_, inputBytes, error);
  }

 private:
  std::string programFolder_;
};

}  // namespace

std::unique_ptr<Launcher> makeScriptLauncher(const std::string& programFolder) {
  return std::make_unique<RealLauncher>(programFolder);
}

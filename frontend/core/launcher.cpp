// The real launcher: the working folder through folder_files.h, the hand-off
// files through combine_files.h, the header of a waypoint file through the
// waypoint library, and the script started by the platform half.
#include "launcher.h"

#include <cstdio>
#include <utility>

#include "combine_files.h"
#include "folder_files.h"
#include "waypoint_header.h"

namespace {

class RealLauncher : public Launcher {
 public:
  explicit RealLauncher(std::string programFolder) : programFolder_(std::move(programFolder)) {}
  PathKind kindOf(const std::string& path) override { return kindOfPath(path); }
  bool enterFolder(const std::string& folder, std::string* entered, std::string* error) override {
    return ::enterFolder(folder, entered, error);
  }
  bool isPlainFile(const std::string& name) override { return isPlainFileName(name); }
  bool readMapName(const std::string& name, std::string* mapname) override {
    FILE* file = openPlainFile(name);
    if (!file) return false;
    WaypointHeader header;
    const bool read = readWaypointHeader(file, &header);
    std::fclose(file);
    if (read) *mapname = header.mapname;
    return read;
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

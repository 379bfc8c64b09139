// wptview: shows what a waypoint file holds, or what navmeld would write from
// two, as a plain-text report on standard output and, with -o, as an SVG
// picture. Writes no waypoint file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "merge_view.h"
#include "output_file.h"
#include "process_setup.h"
#include "waypoint_report.h"
#include "waypoint_svg.h"

namespace {

const char kVersion[] = "wptview 1.0\n";
const char kUsage[] = "usage: wptview [-o PICTURE.svg] FILE [SECOND]\n";
const char kHelp[] =
    "Reports what a waypoint file (.wpt) holds, or, given two, what navmeld would\n"
    "write from them: the first loaded, the second appended after it with its\n"
    "indices shifted. No waypoint file is written.\n"
    "\n"
    "  -o PICTURE.svg  also draw it: a top view of the waypoints, their links,\n"
    "                  warnings and a tooltip on each waypoint\n"
    "  --help          show this help\n"
    "  --version       show the version\n"
    "\n"
    "The report goes to standard output, errors to standard error. Exit status:\n"
    "0 when the files were loaded (warnings included), 1 when a file was refused\n"
    "or could not be read or the picture could not be written, 2 for a usage error.\n";

struct Options {
  std::vector<std::string> files;
  std::string picture;  // empty: none
};

int usageError(const std::string& message) {
  std::fprintf(stderr, "wptview: %s\n%sTry 'wptview --help'.\n", message.c_str(), kUsage);
  return 2;
}

bool endsWithSvg(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".svg";
}

// Returns -1 when the program goes on, or the exit status.
int parseArguments(int argc, char** argv, Options* options) {
  bool optionsEnd = false;
  bool pictureGiven = false;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      options->files.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--version") {
      std::fputs(kVersion, stdout);
      return 0;
    } else if (arg.compare(0, 2, "-o") == 0) {
      if (pictureGiven) return usageError("-o is given more than once");
      if (arg.size() > 2) {
        options->picture = arg.substr(2);
      } else if (k + 1 < argc) {
        options->picture = argv[++k];
      } else {
        return usageError("-o needs the name of the picture");
      }
      pictureGiven = true;
      if (options->picture.empty()) return usageError("-o needs the name of the picture");
    } else {
      return usageError("unknown option " + arg);
    }
  }
  if (options->files.empty()) return usageError("no waypoint file given");
  if (options->files.size() > 2) return usageError("at most two waypoint files, not " + std::to_string(options->files.size()));
  if (pictureGiven) {
    // Guards the waypoint files against a mistyped command line such as
    // "wptview -o first.wpt second.wpt", which would replace the first.
    if (!endsWithSvg(options->picture)) return usageError("the picture's name must end in .svg: " + options->picture);
    for (const std::string& file : options->files) {
      std::error_code error;
      if (std::filesystem::equivalent(options->picture, file, error))
        return usageError("the picture would replace " + file);
    }
  }
  return -1;
}

// The loader's message, one line of standard error each, with the file's
// name in front where the message does not name it.
void reportRefusal(const std::string& path, const std::vector<std::string>& lines) {
  if (lines.empty()) std::fprintf(stderr, "wptview: %s: not loaded\n", path.c_str());
  for (const std::string& line : lines) {
    if (line.find(path) != std::string::npos)
      std::fprintf(stderr, "wptview: %s\n", line.c_str());
    else
      std::fprintf(stderr, "wptview: %s: %s\n", path.c_str(), line.c_str());
  }
}

// Written whole or not at all (output_file.h), so that a failed write leaves
// an earlier picture of that name as it was.
bool writePicture(const std::string& name, const MergeView& view) {
  bool created = false;
  std::string error;
  bool written = writeFileReplacing(
      name,
      [&](FILE* file) {
        created = true;
        return writeSvg(file, view);
      },
      &error);
  if (!written)
    std::fprintf(stderr, "wptview: could not %s %s: %s\n", created ? "write" : "create", name.c_str(), error.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (!prepareProcess()) return 1;
  Options options;
  int status = parseArguments(argc, argv, &options);
  if (status >= 0) return status;

  MergeView view;
  std::string refused;
  std::vector<std::string> error;
  if (!loadMergeView(options.files, &view, &refused, &error)) {
    reportRefusal(refused, error);
    return 1;
  }
  std::string report = reportText(view);
  bool reported = std::fwrite(report.data(), 1, report.size(), stdout) == report.size() && std::fflush(stdout) == 0;
  if (!reported) std::fprintf(stderr, "wptview: could not write the report: %s\n", std::strerror(errno));
  // A report cut short (its reader gone, as with `| head`) still leaves the
  // picture whole.
  bool drawn = options.picture.empty() || writePicture(options.picture, view);
  return reported && drawn ? 0 : 1;
}

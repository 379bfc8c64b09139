// wptview: shows what a waypoint file holds, or what navmeld would write from
// two, as a plain-text report on standard output and, with -o, as an SVG
// picture, of every height or of one range (-z); with --show, as that
// picture alone, in the system's viewer. Writes no waypoint file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "argument_scanner.h"
#include "input_file.h"
#include "key_wait.h"
#include "merge_view.h"
#include "name_rules.h"
#include "navmeld_version.h"
#include "output_file.h"
#include "picture_viewer.h"
#include "printable_text.h"
#include "process_setup.h"
#include "program_arguments.h"
#include "program_text.h"
#include "waypoint_report.h"
#include "waypoint_svg.h"

namespace {

const char kVersion[] = "wptview " NAVMELD_VERSION "\n" NAVMELD_LICENSE_LINE "\n";
const char kUsage[] = "Usage: wptview [-o PICTURE.svg | --show] [-z MIN:MAX] FILE [SECOND]\n";
const char kHelp[] =
    "Reports what a waypoint file (.wpt) holds, or, given two, what navmeld would\n"
    "write from them: the first loaded, the second appended after it with its\n"
    "indices shifted. No waypoint file is written. One file may be a merge\n"
    "that navmeld wrote, of up to 1022 waypoints.\n"
    "\n"
    "  -o PICTURE.svg, --output=PICTURE.svg\n"
    "                  also draw it: a top view of the waypoints, their links,\n"
    "                  warnings and a tooltip on each waypoint\n"
    "  --show          draw it into a new folder of the user's cache and open\n"
    "                  the picture in the system's viewer, without the report\n"
    "  -z MIN:MAX, --z=MIN:MAX\n"
    "                  draw only the waypoints whose height (z) is from MIN to\n"
    "                  MAX, and the links between them: one floor of the map;\n"
    "                  either side may be left empty (\"-z 200:\", \"-z :-50\")\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n"
    "\n"
    "Put \"--\" before names that begin with '-'. The report goes to standard\n"
    "output, errors to standard error. Exit status: 0 when the files were loaded\n"
    "(warnings included), 1 when a file was refused or could not be read, the\n"
    "picture could not be written or no viewer could be started, 2 for a usage\n"
    "error.\n";

const std::vector<ProgramOption> kOptions = {
    {"output", 'o', "PICTURE.svg"}, {"show", 0, nullptr}, {"z", 'z', "MIN:MAX"}};
enum { kOutput, kShow, kHeights };

struct Options {
  enum class Action { Run, Help, Version, Usage };
  Action action = Action::Run;
  std::string error;  // Usage: what is wrong, one line
  std::vector<std::string> files;
  std::string picture;  // empty: none
  bool show = false;
  HeightRange heights;
};

const ProgramTexts kTexts = {"wptview", kUsage, std::string(kUsage) + kHelp, kVersion};

// A usage error of wptview's own reading of its command line; false.
bool usageError(Options* options, const std::string& message) {
  options->action = Options::Action::Usage;
  options->error = message;
  return false;
}

// One side of MIN:MAX: a finite number, or nothing for no bound.
bool parseHeight(const std::string& text, float unbounded, float* height) {
  if (text.empty()) {
    *height = unbounded;
    return true;
  }
  char* end = nullptr;
  errno = 0;
  *height = std::strtof(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno == 0 && std::isfinite(*height);
}

// False, with a usage error, when the range is not good.
bool parseHeightRange(const std::string& text, Options* options) {
  HeightRange* heights = &options->heights;
  const size_t colon = text.find(':');
  const float inf = std::numeric_limits<float>::infinity();
  if (colon == std::string::npos || text == ":" || !parseHeight(text.substr(0, colon), -inf, &heights->low) ||
      !parseHeight(text.substr(colon + 1), inf, &heights->high))
    return usageError(options, "-z needs MIN:MAX, two heights of which one may be left out, not '" + text + "'");
  if (heights->low > heights->high) return usageError(options, "-z " + text + " is empty: MIN is above MAX");
  heights->limited = true;
  return true;
}

// Reads the command line into *options; false when wptview does not run
// (options->action says why).
bool parseArguments(const std::vector<std::string>& args, Options* options) {
  const ScannedArguments scanned = scanArguments(args, kOptions);
  if (takeSharedOutcome(scanned, options)) return false;
  for (const ScannedArguments::Given& given : scanned.options) {
    switch (given.option) {
      case kOutput:
        if (!options->picture.empty()) return usageError(options, "-o is given more than once");
        if (given.value.empty()) return usageError(options, "-o needs the name of the picture");
        options->picture = given.value;
        break;
      case kShow:
        options->show = true;
        break;
      case kHeights: {
        if (options->heights.limited) return usageError(options, "-z is given more than once");
        if (!parseHeightRange(given.value, options)) return false;
        break;
      }
    }
  }
  options->files = scanned.operands;
  if (options->files.empty()) return usageError(options, "no waypoint file given");
  if (options->files.size() > 2) return usageError(options, "at most two waypoint files, not " + std::to_string(options->files.size()));
  const bool pictureGiven = !options->picture.empty();
  if (options->show && pictureGiven) return usageError(options, "--show opens a picture of its own: give -o or --show");
  if (options->heights.limited && !pictureGiven && !options->show)
    return usageError(options, "-z chooses what the picture draws: give -o or --show too");
  if (pictureGiven) {
    // Guards the waypoint files against a mistyped command line such as
    // "wptview -o first.wpt second.wpt", which would replace the first.
    if (!endsWithIgnoringCase(options->picture, ".svg")) return usageError(options, "the picture's name must end in .svg: " + options->picture);
    for (const std::string& file : options->files)
      if (isSameRegularFile(options->picture, file)) return usageError(options, "the picture would replace " + file);
  }
  return true;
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
// an earlier picture of that name as it was. False, with what failed in
// *failure.
bool writePicture(const std::string& name, const std::function<bool(FILE*)>& draw, std::string* failure) {
  bool created = false;
  std::string error;
  const WriteOutcome outcome = writeFileReplacing(
      name,
      [&](FILE* file) {
        created = true;
        return draw(file);
      },
      &error);
  if (outcome == WriteOutcome::kNotWritten) {
    *failure = std::string("could not ") + (created ? "write " : "create ") + name + ": " + error;
    return false;
  }
  // In place all the same: the picture is there to be shown.
  if (outcome == WriteOutcome::kWrittenNotFlushed)
    std::fprintf(stderr, "wptview: %s\n", notFlushedWarning(name, error).c_str());
  return true;
}

// The picture's name in its folder: the first file's, ".wpt" made ".svg".
std::string shownPictureName(const std::string& file) {
#ifdef _WIN32
  const size_t slash = file.find_last_of("/\\:");
#else
  const size_t slash = file.rfind('/');
#endif
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (endsWithIgnoringCase(name, ".wpt")) name.resize(name.size() - 4);
  // A name that is none, or too long for ".svg" behind it within the 255
  // bytes of a name, gives way to a plain one.
  if (name.empty() || name == "." || name == ".." || name.size() > 251) name = "picture";
  return name + ".svg";
}

// --show's failure to show anything: on standard error, and where the user
// sees it when standard error shows nowhere (picture_viewer.h).
int showFailed(const std::string& message) {
  std::fprintf(stderr, "wptview: %s\n", message.c_str());
  std::fflush(stderr);
  tellUser(message);
  return 1;
}

// --show: the picture drawn into a folder of its own and opened by the
// system's viewer.
int showPicture(const std::string& name, const std::function<bool(FILE*)>& draw) {
  std::string folder, error;
  if (!enterNewPictureFolder(name, &folder, &error)) return showFailed("no folder for the picture: " + error);
  if (!writePicture(name, draw, &error)) return showFailed(error);
  if (!openWithViewer(name, &error))
    return showFailed(name + " is drawn in " + folder + ", but no viewer could be started: " + error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!prepareProcess()) return 1;
  std::vector<std::string> args;
  // Bound to no code page: on Windows every name reaches it whole.
  std::string refusal;
  if (!programArguments(argc, argv, "wptview", &args, NameBytes::kUtf8, &refusal)) {
    tellUser(refusal);  // as the shell's "View picture" starts it, nothing shows standard error
    return 1;
  }
  Options options;
  if (!parseArguments(args, &options)) {
    const int status = answerSharedAction(options, kTexts);
    // Started without a file on a console of its own, as a double-click
    // starts it: that console would close before its usage could be read.
    if (args.empty() && aloneOnConsole()) {
      std::fputs("\nwptview runs in a command prompt, given a waypoint file (.wpt).\n"
                 "Press any key to close this window.\n",
                 stderr);
      std::fflush(stderr);
      waitForKeyPress();
    }
    return status;
  }

  MergeView view;
  std::string refused;
  std::vector<std::string> error;
  const std::string shownName = options.show ? shownPictureName(options.files[0]) : std::string();
  if (!loadMergeView(options.files, &view, &refused, &error)) {
    reportRefusal(refused, error);
    // Started from a file manager, standard error shows nowhere: the
    // picture says it.
    if (options.show)
      showPicture(shownName, [&](FILE* file) {
        return writeMessageSvg(file, "wptview cannot draw " + printablePath(refused), error);
      });
    return 1;
  }
  const auto drawView = [&](FILE* file) { return writeSvg(file, view, options.heights); };
  if (options.show) return showPicture(shownName, drawView);
  std::string report = reportText(view);
  bool reported = std::fwrite(report.data(), 1, report.size(), stdout) == report.size() && std::fflush(stdout) == 0;
  if (!reported) std::fprintf(stderr, "wptview: could not write the report: %s\n", std::strerror(errno));
  // A report cut short (its reader gone, as with `| head`) still leaves the
  // picture whole.
  std::string failure;
  bool drawn = options.picture.empty() || writePicture(options.picture, drawView, &failure);
  if (!drawn) std::fprintf(stderr, "wptview: %s\n", failure.c_str());
  return reported && drawn ? 0 : 1;
}

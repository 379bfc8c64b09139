#include "console_driver.h"

#include <cstdio>

#include "key_wait.h"
#include "merge_status.h"
#include "waypoint_file.h"
#include "waypoint_store.h"
#include "waypoint_writer.h"

bool readWord(FILE* in, std::string* word, bool* cut) {
  word->clear();
  *cut = false;
  int c = std::getc(in);
  for (size_t blanks = 0; c != EOF && isNameSpace(char(c)); c = std::getc(in))
    if (++blanks > kMaxNameLength) return false;
  for (; c != EOF && !isNameSpace(char(c)); c = std::getc(in)) {
    // A NUL would end the name that is opened before the name that was read.
    if (c == '\0') {
      *cut = true;
      return true;
    }
    word->push_back(char(c));
    if (word->size() == kMaxNameLength) {
      *cut = true;
      break;
    }
  }
  return !word->empty();
}

namespace {

// A name as it was read: shown with "..." behind it when it was not read
// whole, and then never opened.
struct Name {
  std::string text;
  bool whole = true;
};

// Prompts have no line end: flush so that a person sees them before typing.
bool askForName(FILE* in, const char* prompt, Name* name) {
  std::printf("%s", prompt);
  std::fflush(stdout);
  bool cut = false;
  if (readWord(in, &name->text, &cut)) {
    name->whole = !cut;
    if (cut) name->text += "...";
    return true;
  }
  std::printf("ERROR: No file name given!\n");
  return false;
}

bool load(WaypointStore& store, const Name& name, bool second) {
  return name.whole ? loadWaypointFile(store, name.text.c_str(), second) : refuseNameNotReadWhole(name.text.c_str());
}

// Names and describes the result of the files loaded and writes it: the
// result is written whether or not the second file could be loaded. Returns
// the exit status that says what was written.
int writeResult(WaypointStore& store, bool bothLoaded) {
  std::string output = resultName(store.mapname);
  setCombinedDescription(store);
  if (!writeCombinedFile(store, output.c_str(), true)) return kNothingWritten;
  return bothLoaded ? kMerged : kFirstFileAlone;
}

int merge(WaypointStore& store, FILE* in) {
  Name first, second;
  if (!askForName(in, "Please enter the name of the first .wpt file to combine:", &first)) return kNothingWritten;
  if (!load(store, first, false)) return kNothingWritten;
  if (!askForName(in, "Please enter the name of the second .wpt file to combine:", &second))
    return kNothingWritten;
  return writeResult(store, load(store, second, true));
}

}  // namespace

int runConsoleMerge(WaypointStore& store, FILE* in) {
  const int status = merge(store, in);
  std::printf("Press any key to exit\n");
  std::fflush(stdout);
  waitForKeyPress();
  return status;
}

int runCommandMerge(WaypointStore& store, const std::string& first, const std::string& second) {
  const int status = loadWaypointFile(store, first.c_str(), false)
                         ? writeResult(store, loadWaypointFile(store, second.c_str(), true))
                         : kNothingWritten;
  std::fflush(stdout);
  return status;
}

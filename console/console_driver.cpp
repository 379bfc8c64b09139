#include "console_driver.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "key_wait.h"
#include "waypoint_file.h"
#include "waypoint_store.h"
#include "waypoint_writer.h"

bool readWord(FILE* in, std::string* word, bool* cut) {
  word->clear();
  *cut = false;
  int c;
  do {
    c = std::getc(in);
  } while (c != EOF && std::isspace(c));
  for (; c != EOF && !std::isspace(c); c = std::getc(in)) {
    word->push_back(char(c));
    if (word->size() == kMaxNameLength) {
      *cut = true;
      break;
    }
  }
  return !word->empty();
}

std::string resultName(const char* mapname) {
  std::string name = mapname;
  for (char& c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || std::strchr("/\\:*?\"<>|", c)) c = '_';
  }
  return name + "combined";
}

namespace {

// Prompts have no line end: flush so that a person sees them before typing.
// A name cut at the bound is shown with "..." behind it; the loader then
// refuses it like any name that cannot be opened.
bool askForName(FILE* in, const char* prompt, std::string* name) {
  std::printf("%s", prompt);
  std::fflush(stdout);
  bool cut = false;
  if (readWord(in, name, &cut)) {
    if (cut) *name += "...";
    return true;
  }
  std::printf("ERROR: No file name given!\n");
  return false;
}

bool merge(FILE* in) {
  std::string first, second;
  if (!askForName(in, "Please enter the name of the first .wpt file to combine:", &first)) return false;
  if (!loadWaypointFile(first.c_str(), false)) return false;
  if (!askForName(in, "Please enter the name of the second .wpt file to combine:", &second)) return false;
  // The result is written whether or not the second file could be loaded.
  bool bothLoaded = loadWaypointFile(second.c_str(), true);

  std::string output = resultName(g_store.mapname);
  std::snprintf(g_store.description, sizeof g_store.description, "Combined waypoints for\n\n%s\n",
                g_store.mapname);
  bool written = writeCombinedFile(output.c_str(), true);
  return bothLoaded && written;
}

}  // namespace

int runConsoleMerge(FILE* in) {
  bool merged = merge(in);
  std::printf("Press any key to exit\n");
  std::fflush(stdout);
  waitForKeyPress();
  return merged ? 0 : 1;
}

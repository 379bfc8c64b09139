// What meldpanel reads in navmeld's console output to tell the user: the
// warnings navmeld printed, grouped by kind, and the reason it printed for
// a failure. These are words for people, so they only ever add to what the
// window says; what navmeld wrote is told by its exit status alone
// (merge_status.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "status_line.h"

enum class WarningKind {
  NotFlushed,    // the result is in place, but a power cut may still lose it
  NoPaths,       // a waypoint of the result with no path of its own
  NotReached,    // a waypoint of the result that no path leads to
  PairsDropped,  // pair entries of an input file that did not fit
  Other,         // a warning meldpanel does not know: shown as printed
};

struct NavmeldWarning {
  WarningKind kind = WarningKind::Other;
  int waypoint = -1;  // NoPaths, NotReached
  // The file it names (NotFlushed, PairsDropped), or the warning's words
  // after "WARNING: " (Other).
  std::string text;
  int count = 0;  // PairsDropped: how many entries
};

// Each line of `transcript` that begins "WARNING: ", in order.
std::vector<NavmeldWarning> navmeldWarnings(const std::string& transcript);

// ", 1 warning", ", 2 warnings"; empty for none.
std::string warningCount(size_t count);

// At most `maxLines` status lines that name the warnings, one for each kind
// (the lost flush first, as the one that matters most): "Waypoints 32 and
// 65 have no paths". A line names a few of its kind; what is not named is
// counted at the end of the last one: ", and 5 more: see the console".
std::vector<StatusLine> warningLines(const std::vector<NavmeldWarning>& warnings, size_t maxLines);

// The reason navmeld printed for its last failure, in three parts:
// "could not write " + "dod_xcombined.wpt" + "Is a directory". Empty `what`
// when it printed none.
struct NavmeldFailure {
  std::string what;    // "could not write ", "could not create ", "could not load "
  std::string name;    // the file it names, if any
  std::string reason;  // navmeld's words for why, without "ERROR: " and "!"
  // The whole: "could not write dod_xcombined.wpt (Is a directory)".
  std::string whole() const;
};
NavmeldFailure navmeldFailure(const std::string& transcript);

// The last `count` lines that navmeld printed, blank lines and meldpanel's
// notes in "[...]" left out.
std::vector<std::string> lastOutputLines(const std::string& transcript, size_t count);

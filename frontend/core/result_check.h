// What meldpanel keeps of a merge from its check until navmeld has ended,
// and the check of navmeld's result against it. navmeld opens the two files
// again by their names, so a file renamed, replaced or rewritten after the
// check would be merged as if it had been checked. Once navmeld says it
// wrote its result, the result is loaded back with the same loader and
// compared with the merge of the bytes that were checked; a result that
// holds anything else is not kept: the earlier result is put back, or,
// when there was none, the new one is removed.
//
// Checked afterwards rather than handing navmeld the checked bytes: navmeld
// takes names on its standard input and opens them, as it does when a user
// runs it by hand, and names its result after the first file's map; it
// would need a second way in for the bytes. This check needs nothing of
// navmeld but the result it writes.
#pragma once

#include <string>

#include "checked_merge.h"
#include "console_core.h"
#include "launcher.h"
#include "status_line.h"
#include "waypoint_store.h"

// Which file's part of a result is not what was checked.
enum class MergePart { kNone, kFirst, kSecond };

// kNone when `written` holds exactly the checked merge with the description
// navmeld gives it (setCombinedDescription). Else the first file's part
// when its map name, its waypoints, their links or its pair entries differ
// (a first file of another size moves everything after it), or the
// description; else the second file's.
MergePart differingPart(const CheckedMerge& checked, const WaypointStore& written);

// Before navmeld starts: reads the earlier result, when `run->result` names
// a file, into run->earlier, so that it can be put back. False with the
// reason when there is one that cannot be read.
bool keepEarlierResult(Launcher& launcher, CombineRun* run, std::string* error);

// What a result turned out to be once navmeld has ended.
struct ResultVerdict {
  bool holdsCheckedMerge = true;
  // When it does not: the outcome line and the message that says which
  // file changed and what became of the result.
  StatusLine line;
  std::string message;
};

// After navmeld ended with its result `written` (the name it printed):
// loads it and compares it with run.checked. One that does not hold the
// checked merge is undone, only while `written` is still the very file that
// was loaded (its identity), never over another put at the name since: the
// earlier result written back when one was kept under that name, else
// `written` removed. A result of another name, which only a
// changed first file gives, is left, since nothing of what stood there was
// kept.
ResultVerdict checkResult(Launcher& launcher, const CombineRun& run, const std::string& written);

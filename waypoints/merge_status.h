// navmeld's exit status, which says what a merge wrote: the one word between
// navmeld and the programs that run it (meldpanel), so that none of them has
// to read navmeld's messages to learn the outcome.
#pragma once

enum MergeStatus {
  kMerged = 0,          // both files loaded, the result written
  kNothingWritten = 1,  // a file refused before the result, or the result not written
  kUsage = 2,           // a wrong command line: nothing read, nothing written
  kFirstFileAlone = 3,  // the second file refused: the result holds the first file alone
};

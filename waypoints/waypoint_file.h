// The ".wpt" waypoint file format, versions up to 7, and its loader.
//
// A file is these sections with no gaps, all integers little-endian:
//   header, 52 bytes: "WPTFILE\0", version (int32), flags (uint32, ignored),
//     count (int32), map name (32 bytes, NUL-terminated);
//   description, version 5 and later: 256 bytes, NUL-terminated;
//   pair table, version 7 and later: entries of two int32 waypoint indices,
//     ended by an entry whose first value is -1 (itself stored), at most 50
//     entries in all;
//   count waypoint records of 16 bytes (flags, three origin words);
//   link section, per waypoint: an int16 count n and n int16 target indices
//     (its paths), then, in version 6 and later and only for waypoints with
//     the way bit, its way list in the same form.
// Indices inside a file are local to it: 0 is the file's first record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input_file.h"
#include "name_rules.h"
#include "waypoint_header.h"
#include "waypoint_store.h"

constexpr int kRecordSize = 16;
constexpr int kPairEntrySize = 8;
// The most waypoints navmeld takes from one input file, so that two fill at
// most 1022 of the store's slots.
constexpr int kMaxWaypointsPerFile = 511;
constexpr int kNewestVersion = 7;
constexpr int kFirstVersionWithDescription = 5;
constexpr int kFirstVersionWithWays = 6;
constexpr int kFirstVersionWithPairs = 7;

// Loads one file into `store`. The first file (second = false) resets the
// store, takes over its map name and fills slots from 0; the second is
// appended, every index it holds shifted by the number of waypoints already
// held. Prints its own messages; returns true when the file was loaded.
// Only regular files are read; anything else is refused as a file that cannot
// be opened. The file is read once, and checked as it is read: a file that
// ends too soon, or that was written to while it was read ("ERROR: NAME
// changed while it was read!"), is refused and its load undone; so is, with
// the same message and before it is read, a file that another program has
// open for writing (or mapped writable) when it is opened (input_file.h
// says how far the system tells). A refused
// file leaves the waypoints, links, pair table and map name as they were,
// with one exception: a first file whose links cannot all be stored (no
// memory for them), or that changed while it was read, leaves the store
// empty, with its own map name. navmeld loads its first file into the store
// as the program started it, so that is the state it had.
// When `info` is given, a loaded file's version, count and map name are
// stored there, and a refused file's reason, with the version and count of
// its header when it has one: so that a program that checks a file before
// navmeld reads it (meldpanel) can say why navmeld would refuse it.
//
// A file of more than `maxWaypoints` waypoints is refused. navmeld keeps the
// default; a viewer that reads one file alone, such as a merged file, may
// allow up to kMaxSlots. A second file is never given more slots than are
// left.
enum class LoadRefusal {
  kNone,
  kCannotOpen,        // not there, not a regular file, not readable: openError says why
  kNotWaypointFile,   // no "WPTFILE" header
  kTooManyWaypoints,  // count above the limit
  kTooNew,            // version above kNewestVersion
  kCorrupted,         // a negative count
  kCutShort,          // the file ends before its last section does
  kNoMemory,          // its links do not fit in memory
  kChanged,           // written to while it was read
};
struct LoadedFileInfo {
  int32_t version;
  int32_t count;
  char mapname[kMapNameSize];
  LoadRefusal refusal;
  std::string openError;
  // The file that was opened, as it was then; its identity tells it from a
  // file put at the name later.
  FileStamp stamp;
};
//
// The file is read through `reading` (input_file.h): the system's in the
// programs, a stand-in of a test's own in tests.
bool loadWaypointFile(WaypointStore& store, const char* path, bool second, LoadedFileInfo* info = nullptr,
                      int32_t maxWaypoints = kMaxWaypointsPerFile, FileReading& reading = systemFileReading());

// What loadWaypointFile prints for a file that cannot be opened, for a name
// that must not be opened at all because it was not read whole (cut at a
// bound, or at a NUL byte). `shownName` is the name as it is to be shown.
// Opens nothing; returns false.
bool refuseNameNotReadWhole(const char* shownName);

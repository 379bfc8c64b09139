// Writes the whole store as one version-7 waypoint file, printing a warning
// for each waypoint that has no path of its own or that no path leads to.
#pragma once

#include <string>

#include "waypoint_store.h"

// Writes `store` to `name`, with ".wpt" appended when appendExtension is set.
// The file is written whole, flushed to the disk and only then put in place
// (output_file.h), so an earlier file of that name survives a failure.
// Prints its own messages, a failure followed by a line with its reason in
// brackets ("(No space left on device)"); returns true when the file was
// written, which it is too when it stands in place but its folder could not
// be flushed: then a warning that says so comes before "Done!".
bool writeCombinedFile(const WaypointStore& store, const char* name, bool appendExtension);

// The description of a combined file, which names the store's map:
// "Combined waypoints for\n\n%s\n", cut to what a description holds; and
// setting it, as navmeld does before it writes.
std::string combinedDescription(const WaypointStore& store);
void setCombinedDescription(WaypointStore& store);

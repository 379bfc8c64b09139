// Writes the whole store as one version-7 waypoint file, printing a warning
// for each waypoint that has no path of its own or that no path leads to.
#pragma once

// Writes g_store to `name`, with ".wpt" appended when appendExtension is set.
// The file is written under a temporary name and put in place only when every
// write succeeded, so an earlier file of that name survives a failure.
// Prints its own messages; returns true when the file was written.
bool writeCombinedFile(const char* name, bool appendExtension);

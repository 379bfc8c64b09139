// Text from a waypoint file (map names, descriptions), whose bytes can be
// anything, made printable on one line: valid UTF-8 stays as it is, a
// backslash becomes "\\", tab, line feed and carriage return become "\t",
// "\n" and "\r", and every other control byte and every byte that is not part
// of valid UTF-8 becomes "\xNN". Nothing is lost: the bytes can be read back.
#pragma once

#include <string>

std::string printableText(const std::string& bytes);

// The same for a file's path as the user gave it, whose backslashes (the
// folder separators of Windows) stay as they are.
std::string printablePath(const std::string& bytes);

/*
 * Replaces unsuitable characters of a map name, adds the suffix, and checks the finished name
 * against Windows' device names.
 */
#include "name_rules.h"

#include <cstring>

bool namesWindowsDevice(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = lowerAscii(c);
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (stem == device) return true;
  if (stem.size() < 4 || (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0)) return false;
  std::string number = stem.substr(3);
  // A digit, or a superscript one, two or three (as Windows-1252 or UTF-8).
  for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\xb9", "\xb2", "\xb3",
                            "\xc2\xb9", "\xc2\xb2", "\xc2\xb3"})
    if (number == digit) return true;
  return false;
}

std::string resultName(const char* mapname) {
  std::string name = mapname;
  for (char& c : name) {
    // Unsigned, since where char is signed a code-page letter such as 0xe9 is negative and would
    // pass for a control character.
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || std::strchr("/\\:*?\"<>|", c)) c = '_';
  }
  name += "combined";
  // Checked last, as the suffix counts: "CON" has become "CONcombined", no device, but "CON."
  // still has the stem "con".
  return namesWindowsDevice(name) ? "_" + name : name;
}

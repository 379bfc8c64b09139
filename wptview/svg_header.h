// The lines above the map of wptview's picture, and above the message of a
// picture that has none: the title, the files' names beside or under it,
// and the notes, each fitted into the picture's width.
#pragma once

#include <string>
#include <vector>

#include "svg_out.h"
#include "text_metrics.h"

// A line of text above the map.
struct HeaderLine {
  std::string text;  // printable, not yet escaped
  TextStyle style;
  const char* colour;
  const char* role;  // its class in the picture, or null
  bool alignedRight = false;
  double baseline = 0;
};

struct Note {
  std::string text;  // printable
  const char* colour;
  const char* role;  // its class in the picture
};

// The lines above the map, each within `left` to `right`: the title (the
// map's name) and the files' names beside it where both fit, else under
// it; then the notes, one below the other. Returns the baseline of the last.
double placeHeader(std::vector<HeaderLine>* header, const std::string& title, const std::string& files,
                   const std::vector<Note>& notes, double left, double right);

// Writes the lines, each within `left` to `right`.
void writeHeader(SvgOut& out, const std::vector<HeaderLine>& header, double left, double right);

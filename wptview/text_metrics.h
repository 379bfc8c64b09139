// How wide a line of the picture's text is, and how a text is fitted into a
// width: the metrics of DejaVu Sans, the picture's first font, a twentieth
// wider, so that a text measured here also fits in Verdana or another sans
// font that a viewer may use in its place. Text is printable UTF-8
// (printable_text.h); a letter beyond ASCII counts as wide as the font's
// size, as wide as the widest letters of most fonts.
#pragma once

#include <string>
#include <vector>

struct TextStyle {
  double size = 10;  // pixels
  bool bold = false;
};

double textWidth(const std::string& text, const TextStyle& style);

// `text` as at most `maxLines` lines no wider than `width` each: the text
// itself when it fits on one line; else broken at blanks where it can be
// and between letters where a word is wider than a line, and when that
// takes more lines, with the middle of the text given way to "…".
std::vector<std::string> fitLines(const std::string& text, const TextStyle& style, double width, size_t maxLines);

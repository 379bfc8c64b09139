#include "svg_header.h"

namespace {

// The title's first baseline, and the least room between the title and the
// files' names beside it.
constexpr double kTitleBaseline = 32, kTitleGap = 24;
const TextStyle kTitleStyle{18, true}, kSubtitleStyle{12, false}, kNoteStyle{13, false};

}  // namespace

// The lines above the map, each within `left` to `right`: the title (the
// map's name) and the files' names beside it where both fit, else under
// it; then the notes, one below the other. Returns the baseline of the last.
double placeHeader(std::vector<HeaderLine>* header, const std::string& title, const std::string& files,
                   const std::vector<Note>& notes, double left, double right) {
  const double room = right - left;
  // From one baseline to the next: the last line's descent, this one's
  // height.
  double y = kTitleBaseline, previous = 0;
  auto below = [&](const TextStyle& style) {
    if (previous > 0) y += 0.25 * previous + 1.1 * style.size;
    previous = style.size;
  };
  for (const std::string& line : fitLines(title, kTitleStyle, room, 2)) {
    below(kTitleStyle);
    header->push_back({line, kTitleStyle, "#000000", "title", false, y});
  }
  // A title that takes two lines is wider than the room alone.
  const bool beside = textWidth(title, kTitleStyle) + kTitleGap + textWidth(files, kSubtitleStyle) <= room;
  if (beside && !files.empty()) {
    header->push_back({files, kSubtitleStyle, "#000000", "files", true, y});
  } else if (!files.empty()) {
    for (const std::string& line : fitLines(files, kSubtitleStyle, room, 3)) {
      below(kSubtitleStyle);
      header->push_back({line, kSubtitleStyle, "#000000", "files", false, y});
    }
  }
  for (const Note& note : notes) {
    for (const std::string& line : fitLines(note.text, kNoteStyle, room, 3)) {
      below(kNoteStyle);
      header->push_back({line, kNoteStyle, note.colour, note.role, false, y});
    }
  }
  return y;
}

void writeHeader(SvgOut& out, const std::vector<HeaderLine>& header, double left, double right) {
  for (const HeaderLine& line : header) {
    out << "<text";
    if (line.role) out << " class=\"" << line.role << "\"";
    out << " x=\"" << (line.alignedRight ? right : left) << "\" y=\"" << line.baseline << "\" font-size=\""
        << line.style.size << "\"" << (line.style.bold ? " font-weight=\"bold\"" : "")
        << (line.alignedRight ? " text-anchor=\"end\"" : "") << " fill=\"" << line.colour << "\">"
        << xmlEscaped(line.text) << "</text>\n";
  }
}


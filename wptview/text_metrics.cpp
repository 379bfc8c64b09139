/*
 * Measures text from tables of advance widths and breaks it into lines for a given width. Both
 * work on letters, each a string of its own UTF-8 bytes, so that no letter is cut in two. fitLines
 * tries the text as it is, then broken by breakLines, then with its middle replaced by an ellipsis
 * and broken anew for each length tried.
 */
#include "text_metrics.h"

#include <cstdint>

#include "name_rules.h"

namespace {

// Advance widths of ' ' to '~' in DejaVu Sans 2.37 and DejaVu Sans Bold, in
// 1/2048 of the font's size.
const uint16_t kRegular[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,  1303, 1303, 1303,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294,
    1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403,
    1251, 1403, 799,  690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186,
    569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
const uint16_t kBold[95] = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,  1425, 1425, 1425,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503, 1700, 1399,
    1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741, 1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579,
    1483, 1485, 936,  748,  936,  1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362,
    702,  2134, 1458, 1407, 1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};
constexpr double kUnits = 2048;
constexpr double kSpare = 1.05;  // for a viewer's other font

// UTF-8 continuation bytes have the form 10xxxxxx: of the two bytes 0xC3 0xA9, the first starts
// the letter and the second continues it.
bool startsLetter(char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }

// The text's letters (code points), each as its bytes.
std::vector<std::string> lettersOf(const std::string& text) {
  std::vector<std::string> letters;
  for (char c : text) {
    // A continuation byte with no letter before it starts one, since back() needs a vector that is
    // not empty.
    if (startsLetter(c) || letters.empty())
      letters.emplace_back(1, c);
    else
      letters.back() += c;
  }
  return letters;
}

double letterWidth(const std::string& letter, const TextStyle& style) {
  const unsigned char c = static_cast<unsigned char>(letter[0]);
  // The tables start at the blank, so 'A' (0x41) is entry 33. A digit 0 at size 10 comes to 1303 /
  // 2048 * 10 * 1.05, about 6.68 pixels.
  const double units = c >= 0x20 && c < 0x7f ? (style.bold ? kBold : kRegular)[c - 0x20] : kUnits;
  return units / kUnits * style.size * kSpare;
}

// Greedy breaking: as many words as fit on each line, a word wider than a
// line broken between letters.
std::vector<std::string> breakLines(const std::vector<std::string>& letters, const TextStyle& style, double width) {
  std::vector<std::string> lines;
  std::string line, word;
  double lineWidth = 0, wordWidth = 0;
  const double space = letterWidth(" ", style);
  auto endLine = [&] {
    lines.push_back(line);
    line.clear();
    lineWidth = 0;
  };
  auto placeWord = [&] {
    // Blanks in a row find the word empty here, so they count as a single break.
    if (word.empty()) return;
    if (!line.empty() && lineWidth + space + wordWidth > width) endLine();
    if (!line.empty()) {
      line += ' ';
      lineWidth += space;
    }
    line += word;
    lineWidth += wordWidth;
    word.clear();
    wordWidth = 0;
  };
  for (const std::string& letter : letters) {
    if (letter == " ") {
      placeWord();
      continue;
    }
    const double w = letterWidth(letter, style);
    // A word that fills a line by itself is cut there.
    if (!word.empty() && wordWidth + w > width) {
      // What is gathered so far closes its line and the rest starts the next: "abcdefghij" in the
      // width of "abcde" gives "abcde" and "fghij".
      placeWord();
      endLine();
    }
    word += letter;
    wordWidth += w;
  }
  placeWord();
  // A text of blanks alone still gives one line, an empty one.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

double textWidth(const std::string& text, const TextStyle& style) {
  double width = 0;
  for (const std::string& letter : lettersOf(text)) width += letterWidth(letter, style);
  return width;
}

std::vector<std::string> fitLines(const std::string& text, const TextStyle& style, double width, size_t maxLines) {
  if (textWidth(text, style) <= width) return {text};
  const std::vector<std::string> letters = lettersOf(text);
  std::vector<std::string> lines = breakLines(letters, style, width);
  if (lines.size() <= maxLines) return lines;
  // The most letters that fit with the ellipsis between the two ends.
  auto shortened = [&](size_t kept) {
    // The start takes the odd letter: of 5 kept, 3 come from the start and 2 from the end.
    std::vector<std::string> part(letters.begin(), letters.begin() + long(kept - kept / 2));
    part.push_back(kEllipsis);
    part.insert(part.end(), letters.end() - long(kept / 2), letters.end());
    return breakLines(part, style, width);
  };
  // Keeping no letter leaves the ellipsis alone on one line, which fits when maxLines is at least
  // 1. The upper bound is never tried, as all the letters took too many lines even without the
  // ellipsis.
  size_t low = 0, high = letters.size();  // shortened(low) fits, shortened(high) does not
  while (high - low > 1) {
    const size_t middle = low + (high - low) / 2;
    if (shortened(middle).size() <= maxLines)
      low = middle;
    else
      high = middle;
  }
  return shortened(low);
}

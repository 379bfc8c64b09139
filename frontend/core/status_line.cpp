#include "status_line.h"

#include <algorithm>

#include "code_page.h"
#include "name_rules.h"

namespace {

// Where each character of the UTF-8 text starts, and its end last: a
// character is never cut in two.
std::vector<size_t> characterStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// The number of characters of the text's longest start of at most `keep`
// characters that ends a word (the next character is a blank); 0 when the
// first word alone is longer.
size_t wholeWords(const std::string& text, const std::vector<size_t>& starts, size_t keep) {
  for (size_t n = std::min(keep, starts.size() - 1); n > 0; --n)
    if (text[starts[n]] == ' ') return n;
  return 0;
}

// `text` cut to `keep` characters, "…" in place of the rest. A part cut at
// its end keeps whole words only.
std::string cut(const std::string& text, Shorten shorten, size_t keep) {
  const std::vector<size_t> starts = characterStarts(text);
  const size_t characters = starts.size() - 1;
  if (shorten == Shorten::Never || characters <= keep) return text;
  if (shorten == Shorten::End) return text.substr(0, starts[wholeWords(text, starts, keep)]) + kEllipsis;
  // A third of what shows from the start, the rest from the end, where a
  // folder's own name, a file's side and its ".wpt" stand.
  const size_t head = keep / 3, tail = keep - head;
  return text.substr(0, starts[head]) + kEllipsis + text.substr(starts[characters - tail]);
}

std::string withPartsCut(const StatusLine& line, size_t keep) {
  std::string text;
  for (const StatusPart& part : line.parts) text += cut(part.text, part.shorten, keep);
  return text;
}

// The largest n in [0, count) for which fitsAt(n) holds, given that it
// holds up to some n and not beyond; -1 when it holds for none.
long largestFitting(size_t count, const std::function<bool(size_t)>& fitsAt) {
  long low = -1, high = long(count);  // fitsAt(low) holds or low is -1; fitsAt(high) fails
  while (high - low > 1) {
    const long middle = low + (high - low) / 2;
    if (fitsAt(size_t(middle)))
      low = middle;
    else
      high = middle;
  }
  return low;
}

}  // namespace

StatusLine& StatusLine::add(const std::string& text, Shorten shorten) {
  parts.push_back({text, shorten});
  return *this;
}

std::string StatusLine::whole() const {
  std::string text;
  for (const StatusPart& part : parts) text += part.text;
  return text;
}

std::string fitStatusLine(const StatusLine& line, const std::function<bool(const std::string&)>& fits) {
  const std::string text = line.whole();
  if (fits(text)) return text;
  size_t longest = 0;
  for (const StatusPart& part : line.parts)
    if (part.shorten != Shorten::Never) longest = std::max(longest, characterStarts(part.text).size() - 1);
  // The whole text does not fit, so a cut to `longest` characters, which
  // cuts nothing, does not either.
  const long keep = largestFitting(longest, [&](size_t n) { return fits(withPartsCut(line, n)); });
  if (keep >= 0) return withPartsCut(line, size_t(keep));
  // Even the words around the names are too long: the line's first words
  // show, or, when even its first word is too long, that word's start.
  const std::vector<size_t> starts = characterStarts(text);
  std::vector<size_t> wordEnds;
  for (size_t n = 1; n + 1 < starts.size(); ++n)
    if (text[starts[n]] == ' ' && text[starts[n - 1]] != ' ') wordEnds.push_back(starts[n]);
  const long words =
      largestFitting(wordEnds.size(), [&](size_t n) { return fits(text.substr(0, wordEnds[n]) + kEllipsis); });
  if (words >= 0) return text.substr(0, wordEnds[size_t(words)]) + kEllipsis;
  const long head =
      largestFitting(starts.size() - 1, [&](size_t n) { return fits(text.substr(0, starts[n]) + kEllipsis); });
  return head >= 0 ? text.substr(0, starts[size_t(head)]) + kEllipsis : std::string();
}

std::string shownName(const std::string& name) {
  std::string line = name;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shownText(line);
}

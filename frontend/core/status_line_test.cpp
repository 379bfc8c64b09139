// Tests of status lines shortened to fit their label.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "meldpanel_fakes.h"
#include "name_rules.h"
#include "status_line.h"

namespace {

// `text` with each "..." written as the ellipsis the lines use.
std::string shown(std::string text) {
  for (size_t at = text.find("..."); at != std::string::npos; at = text.find("...", at))
    text.replace(at, 3, kEllipsis);
  return text;
}

// A measure in which each byte is one unit wide, so that a wide letter (é is
// two bytes, "…" three) takes more room than a narrow one.
std::function<bool(const std::string&)> fitsInBytes(size_t bytes) {
  return [bytes](const std::string& text) { return text.size() <= bytes; };
}

// A measure in which "m" is two units and every other character, "…" too,
// one: "…" in place of an "m" takes less room than the "m".
std::function<bool(const std::string&)> fitsInUnitsWithWideM(size_t units) {
  return [units](const std::string& text) {
    size_t count = 0;
    for (char c : text) count += c == 'm' ? 2 : (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count <= units;
  };
}

bool isUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST(StatusLineTest, OnlyTheNamesAreShortenedAndNoWordIsCut) {
  const StatusLine done = StatusLine("Done: ").name("dod_abcdefghijklmnopqrstuvwcombined.wpt").add(" written");
  const StatusLine maps = StatusLine("Note: different maps: ").name("dod_first_long_name").add(" and ").name("dod_b");
  const StatusLine reason =
      StatusLine("Note: cannot read ").name("x_axis.wpt").add(": ").add("A long reason", Shorten::End);
  const StatusLine denied =
      StatusLine("Note: cannot read ").name("dod_allies.wpt").add(": ").add("Permission denied", Shorten::End);
  const StatusLine plain = StatusLine("Combine refused: the file is gone");
  const struct {
    const StatusLine* line;
    size_t width;
    const char* shown;
  } cases[] = {
      {&done, 60, "Done: dod_abcdefghijklmnopqrstuvwcombined.wpt written"},
      {&done, 30, "Done: dod_a...mbined.wpt written"},
      {&done, 22, "Done: do...d.wpt written"},
      {&done, 15, "Done: ... written"},
      // Too little room even for the words around the name: the first words.
      {&done, 10, "Done:..."},
      // Each name to the same length; a shorter one stays whole.
      {&maps, 38, "Note: different maps: d...name and dod_b"},
      {&maps, 36, "Note: different maps: d...me and d..._b"},
      // A reason cut at its end keeps whole words.
      {&reason, 34, "Note: cannot read x_....wpt: A long..."},
      {&reason, 31, "Note: cannot read x....wpt: A..."},
      {&denied, 51, "Note: cannot read dod_allies.wpt: Permission denied"},
      {&denied, 45, "Note: cannot read dod_allies.wpt: Permission..."},
      {&denied, 37, "Note: cannot read dod...es.wpt: ..."},
      // A line with no name: its first words.
      {&plain, 33, "Combine refused: the file is gone"},
      {&plain, 32, "Combine refused: the file is..."},
      {&plain, 20, "Combine refused:..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitStatusLine(*c.line, fitsIn(c.width)), shown(c.shown)) << c.line->whole() << " in " << c.width;
}

// Characters are never cut in two, however the text is cut: by a name's
// middle, or as the last resort, at a first word too long for the label.
TEST(StatusLineTest, CharactersAreNeverCutInTwo) {
  const StatusLine accents = StatusLine("x ").name("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(fitStatusLine(accents, fitsIn(6)), shown("x \xC3\xA9...\xC3\xA9\xC3\xA9"));
  const StatusLine word = StatusLine("D\xC3\xA9j\xC3\xA0 vu");
  const struct {
    size_t bytes;
    const char* shown;
  } cases[] = {
      {7, "D\xC3\xA9j..."},
      {6, "D\xC3\xA9..."},  // "Dé…", the é whole
      {5, "D..."},  // room for the é's first byte only: no é at all
      {4, "D..."},
      {3, "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(fitStatusLine(word, fitsInBytes(c.bytes)), shown(c.shown)) << c.bytes;
  for (const StatusLine* line : {&accents, &word})
    for (size_t bytes = 0; bytes < line->whole().size(); ++bytes)
      EXPECT_TRUE(isUtf8(fitStatusLine(*line, fitsInBytes(bytes)))) << bytes;
}

// Where "…" is narrower than the letter it stands for, a cut of a single
// letter can fit although the whole text does not: the most that fits is
// found up to that cut.
TEST(StatusLineTest, ANarrowEllipsisInPlaceOfOneLetter) {
  const StatusLine name = StatusLine("x ").name("mmmmmm");
  const StatusLine word = StatusLine("mmmm");
  const StatusLine words = StatusLine("mm mmm");
  const struct {
    const StatusLine* line;
    size_t units;
    const char* shown;
  } cases[] = {
      {&name, 14, "x mmmmmm"},
      {&name, 13, "x m...mmmm"},  // five of six letters
      {&name, 11, "x m...mmm"},
      {&word, 7, "mmm..."},  // three of four letters
      {&word, 5, "mm..."},
      {&words, 10, "mm..."},  // whole words
      {&words, 4, "m..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fitStatusLine(*c.line, fitsInUnitsWithWideM(c.units)), shown(c.shown)) << c.line->whole() << " in "
                                                                                       << c.units;
}

}  // namespace

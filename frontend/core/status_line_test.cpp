// Tests of status lines shortened to fit their label.
#include <gtest/gtest.h>

#include <string>

#include "meldpanel_fakes.h"
#include "status_line.h"

namespace {

#define kEllipsis "\xE2\x80\xA6"

TEST(StatusLineTest, OnlyTheNamesAreShortened) {
  const StatusLine done = StatusLine("Done: ").name("dod_abcdefghijklmnopqrstuvwcombined.wpt").add(" written");
  const StatusLine maps = StatusLine("Note: different maps: ").name("dod_first_long_name").add(" and ").name("dod_b");
  const StatusLine reason = StatusLine("Note: cannot read ").name("x_axis.wpt").add(": ").add("A long reason", Shorten::End);
  const struct {
    const StatusLine* line;
    size_t width;
    const char* shown;
  } cases[] = {
      {&done, 60, "Done: dod_abcdefghijklmnopqrstuvwcombined.wpt written"},
      {&done, 30, "Done: dod_a" kEllipsis "mbined.wpt written"},
      {&done, 22, "Done: do" kEllipsis "d.wpt written"},
      {&done, 15, "Done: " kEllipsis " written"},
      // Too little room even for the words: the line's start.
      {&done, 10, "Done: dod" kEllipsis},
      // Each name to the same length; a shorter one stays whole.
      {&maps, 38, "Note: different maps: d" kEllipsis "name and dod_b"},
      {&maps, 36, "Note: different maps: d" kEllipsis "me and d" kEllipsis "_b"},
      {&reason, 34, "Note: cannot read x_" kEllipsis ".wpt: A long" kEllipsis},
  };
  for (const auto& c : cases) EXPECT_EQ(fitStatusLine(*c.line, fitsIn(c.width)), c.shown) << c.width;
  // Characters are never cut in two.
  const StatusLine accents = StatusLine("x ").name("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(fitStatusLine(accents, fitsIn(6)), "x \xC3\xA9" kEllipsis "\xC3\xA9\xC3\xA9");
}

}  // namespace

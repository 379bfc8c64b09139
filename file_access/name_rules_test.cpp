#include "name_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultNameTest, MapNameBecomesABareFileName) {
  struct Case {
    const char* mapname;
    const char* name;
  };
  const Case cases[] = {
      {"dod_harbor", "dod_harborcombined"},
      {"", "combined"},
      {"../../etc/x", ".._.._etc_xcombined"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_icombined"},
      {"tab\there\x7f\x01", "tab_here__combined"},
      {"caf\xe9 .x", "caf\xe9 .xcombined"},  // code-page letters and blanks stay
  };
  for (const Case& c : cases) EXPECT_EQ(resultName(c.mapname), c.name) << c.mapname;
}

TEST(ResultNameTest, NeverNamesAWindowsDevice) {
  struct Case {
    const char* mapname;
    const char* name;
  };
  const Case cases[] = {
      // The part before the first dot, in any case, also with blanks behind.
      {"CON.", "_CON.combined"},
      {"con.x", "_con.xcombined"},
      {"Prn.a.b", "_Prn.a.bcombined"},
      {"AUX.", "_AUX.combined"},
      {"nul.", "_nul.combined"},
      {"CON .x", "_CON .xcombined"},
      {"COM1.", "_COM1.combined"},
      {"com9.", "_com9.combined"},
      {"COM0.", "_COM0.combined"},
      {"LPT1.", "_LPT1.combined"},
      {"lpt9.", "_lpt9.combined"},
      {"COM\xb9.", "_COM\xb9.combined"},  // a superscript one, in Windows-1252
      {"LPT\xc2\xb3.", "_LPT\xc2\xb3.combined"},  // a superscript three, in UTF-8
      {"CONIN$.", "_CONIN$.combined"},
      {"conout$.", "_conout$.combined"},
      {"CON:.x", "CON_.xcombined"},  // no longer a device once ':' is replaced
      // Not devices: these keep their name byte for byte.
      {"CON", "CONcombined"},
      {"CONSOLE.x", "CONSOLE.xcombined"},
      {"COM10.x", "COM10.xcombined"},
      {"COM.x", "COM.xcombined"},
      {"LPTX.x", "LPTX.xcombined"},
      {"xCON.x", "xCON.xcombined"},
      {".CON", ".CONcombined"},
      {"dod_harbor", "dod_harborcombined"},
  };
  for (const Case& c : cases) EXPECT_EQ(resultName(c.mapname), c.name) << c.mapname;
}

TEST(DeviceNameTest, ThePartBeforeTheFirstDotCounts) {
  for (const char* name : {"aux.axis.wpt", "AUX.allies.wpt", "con", "Nul .wpt", "com7.x_axis.wpt", "lpt0",
                           "CONIN$.wpt", "conout$", "COM\xc2\xb2.wpt"})
    EXPECT_TRUE(namesWindowsDevice(name)) << name;
  for (const char* name : {"auxiliary_axis.wpt", "x.aux.wpt", "com10.wpt", "console.wpt", "", ".aux", "lpt.wpt"})
    EXPECT_FALSE(namesWindowsDevice(name)) << name;
}

}  // namespace

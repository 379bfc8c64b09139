// Tests of the hand-off files read back: the script lines accepted and
// refused, where its program is looked up, and the check of its input file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <string>

#include "script_file.h"
#include "test_support.h"
#include "wpt_builder.h"

namespace {

// The line end may be CRLF, LF or none, and blanks around '<' are optional: "navmeld<input.txt"
// splits at the '<' just as the spaced form does.
TEST(ParseScript, AcceptsTheOneLineForm) {
  const struct {
    const char* text;
    const char* program;
    const char* input;
  } cases[] = {
      {"navmeld.exe < input.txt\r\n", "navmeld.exe", "input.txt"},
      {"navmeld.exe < input.txt", "navmeld.exe", "input.txt"},
      {"navmeld.exe < input.txt\n", "navmeld.exe", "input.txt"},
      {"navmeld<input.txt\r\n", "navmeld", "input.txt"},
      {"  navmeld.exe \t<\t names.txt  \r\n", "navmeld.exe", "names.txt"},
  };
  for (const auto& c : cases) {
    ScriptCommand command;
    std::string error;
    ASSERT_TRUE(parseScript(c.text, &command, &error)) << c.text << ": " << error;
    EXPECT_EQ(command.program, c.program);
    EXPECT_EQ(command.inputFile, c.input);
  }
}

// Only one line end is dropped, so of "\r\n\r\n" a CRLF remains and counts as a second line.
// "navmeld.exe extra" keeps a blank inside the program name, and "navmeld.exe <" leaves the input
// name empty.
TEST(ParseScript, RefusesEverythingElse) {
  const char* cases[] = {
      "",
      "\r\n",
      "navmeld.exe\r\n",
      "navmeld.exe < input.txt\r\n\r\n",
      "@echo off\r\nnavmeld.exe < input.txt\r\n",
      "navmeld.exe < input.txt\r\ndel *.wpt\r\n",
      "navmeld.exe < input.txt\rx",
      "navmeld.exe < input.txt > out.txt\r\n",
      "navmeld.exe < input.txt | more\r\n",
      "navmeld.exe < input.txt & calc\r\n",
      "navmeld.exe < a.txt < b.txt\r\n",
      "navmeld.exe extra < input.txt\r\n",
      "< input.txt\r\n",
      "navmeld.exe <\r\n",
      "..\\navmeld.exe < input.txt\r\n",
      "bin/navmeld < input.txt\r\n",
      "C:navmeld.exe < input.txt\r\n",
      "\"navmeld.exe\" < input.txt\r\n",
      "%COMSPEC% < input.txt\r\n",
      "navmeld.exe < ../input.txt\r\n",
      "navmeld.exe < in put.txt\r\n",
      "navmeld.exe < input.txt;x\r\n",
  };
  for (const char* text : cases) {
    ScriptCommand command;
    std::string error;
    EXPECT_FALSE(parseScript(text, &command, &error)) << '"' << text << '"';
    // A refusal must give its reason too, since readScript builds its own message from it.
    EXPECT_FALSE(error.empty()) << text;
  }
}

#ifndef _WIN32
// POSIX only: it sets execute bits with chmod and relies on the empty kExecutableSuffix, by which
// navmeld.exe is looked up as navmeld.
TEST(ResolveProgram, InTheProgramFolderOnly) {
  TempDir work, programs;
  // An executable shell script `name` in `folder`.
  auto program = [](const TempDir& folder, const std::string& name) {
    ASSERT_TRUE(writeBytes(folder.file(name), "#!/bin/sh\nexit 0\n"));
    ASSERT_EQ(chmod(folder.file(name).c_str(), 0755), 0);
  };
  // Decoys in a folder that resolveProgram is not given: programs is still empty, so the lookup
  // must fail.
  program(work, "navmeld");
  program(work, "navmeld.exe");
  std::string path, error;
  EXPECT_FALSE(resolveProgram("navmeld.exe", programs.path(), &path, &error));
  EXPECT_EQ(error, "there is no program navmeld in " + programs.path());

  program(programs, "navmeld");
  ASSERT_TRUE(resolveProgram("navmeld.exe", programs.path(), &path, &error)) << error;
  EXPECT_EQ(path, programs.file("navmeld"));
  EXPECT_FALSE(resolveProgram("NAVMELD.EXE", programs.path(), &path, &error));  // names keep their case
  // Only the suffix is matched in any case: navmeld.EXE becomes navmeld, while NAVMELD.EXE became
  // NAVMELD, another name.
  ASSERT_TRUE(resolveProgram("navmeld.EXE", programs.path(), &path, &error)) << error;
  ASSERT_TRUE(resolveProgram("navmeld", programs.path(), &path, &error)) << error;

  // A plain file, refused for want of an execute bit.
  ASSERT_TRUE(writeBytes(programs.file("notes"), "not a program"));
  EXPECT_FALSE(resolveProgram("notes", programs.path(), &path, &error));
  // A folder with mode 0755 has execute bits as well, so it is the plain-file test that refuses
  // it.
  ASSERT_EQ(mkdir(programs.file("folder").c_str(), 0755), 0);
  EXPECT_FALSE(resolveProgram("folder", programs.path(), &path, &error));
  // Without its suffix ".exe" leaves an empty name, refused before a path is built from it.
  EXPECT_FALSE(resolveProgram(".exe", programs.path(), &path, &error));
  // An empty folder is refused up front; joined as it is, it would give "/navmeld", a file in the
  // root.
  EXPECT_FALSE(resolveProgram("navmeld", "", &path, &error));
}
#endif

// What is checked of the script's input file before navmeld starts on what
// meldpanel wrote: every byte, and no byte more.
TEST(HoldsExactly, InputFileMustHoldExactlyWhatWasWritten) {
  TempDir dir;
  const std::string written = "a_axis.wpt\r\nb_allies.wpt\r\n \r\n";
  const struct {
    std::string held;
    bool holds;
  } cases[] = {
      {written, true},
      {written + "x", false},  // one byte more
      {written + written, false},
      {written.substr(0, written.size() - 1), false},
      {"", false},
      {"c_axis.wpt\r\nb_allies.wpt\r\n \r\n", false},  // as long, other bytes
  };
  // written is 29 bytes, so holdsExactly asks for 30: the longer files fill all 30, the shortened
  // one gives 28. The last case also gives 29 and differs in its first byte alone, which only
  // comparing the contents can tell.
  for (const auto& c : cases) {
    ASSERT_TRUE(writeBytes(dir.file("input.txt"), c.held));
    // Binary mode, as text mode on Windows would turn CRLF into LF and the exact case would no
    // longer match.
    FILE* file = std::fopen(dir.file("input.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string error;
    EXPECT_EQ(holdsExactly(file, "input.txt", written, &error), c.holds) << c.held.size() << " bytes";
    if (c.holds) {
      // Back at the start for the program that reads it.
      char first = 0;
      EXPECT_EQ(std::fread(&first, 1, 1, file), 1u);
      EXPECT_EQ(first, 'a');
    } else {
      // A file that is too short is a mismatch, not a read error, so "cannot read" must not appear
      // here.
      EXPECT_EQ(error, "input.txt no longer holds what meldpanel wrote: it was changed before navmeld started");
    }
    std::fclose(file);
  }
}

}  // namespace

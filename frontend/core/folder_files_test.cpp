// Tests of the working folder's listing: the wildcard match, and the
// files listed of a scratch folder.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "folder_files.h"
#include "test_support.h"

namespace {

// Checks the wildcard match on a table of names, then the listing on real files. The FolderTest
// tests each get a scratch folder of their own, which put and makeFolder fill before
// listMatchingFiles reads it. Links and a FIFO are made only off Windows, so the expected list
// differs by platform.
TEST(WildcardTest, MatchesWholeNamesWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // "axisaxis.wptx.wpt" makes the matcher go back: the first ".wpt" is followed by "x", so the
  // second '*' takes in more until the last ".wpt" ends the name. The bytes C3 84 are one UTF-8
  // letter, which the first '*' takes in byte by byte.
  const Case cases[] = {
      {"dod_axis.wpt", "*axis*.wpt", true},      {"X_AXIS.WPT", "*axis*.wpt", true},
      {"axis.wpt", "*axis*.wpt", true},          {"dod_axis.wpt.bak", "*axis*.wpt", false},
      {"dod_axs.wpt", "*axis*.wpt", false},      {"axisaxis.wptx.wpt", "*axis*.wpt", true},
      {"dod_allies.wpt", "*allies*.wpt", true},  {"dod_allies.wpt", "*axis*.wpt", false},
      {"a.wpt", "?.wpt", true},                  {"ab.wpt", "?.wpt", false},
      {"", "*", true},                           {"", "?", false},
      {"\xC3\x84xis_axis.wpt", "*axis*.wpt", true},
  };
  for (const Case& c : cases) EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

class FolderTest : public testing::Test {
 protected:
  // A failed ASSERT leaves only this helper, not the test that called it.
  void put(const std::string& name) {
    FILE* f = std::fopen(dir.file(name).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  void makeFolder(const std::string& name) {
#ifdef _WIN32
    ASSERT_EQ(::mkdir(dir.file(name).c_str()), 0);
#else
    ASSERT_EQ(::mkdir(dir.file(name).c_str(), 0755), 0);
#endif
  }
  TempDir dir;
};

TEST_F(FolderTest, ListsThePlainMatchingFilesSortedWithoutRegardToCase) {
  for (const char* name : {"dod_b_allies.wpt", "X_AXIS.WPT", "dod_a_axis.wpt", "dod_Axis.wpt", "other.wpt",
                           "axis_notes.txt", "dod_c_axis.wpt.bak"})
    put(name);
  makeFolder("old_axis.wpt");
#ifndef _WIN32
  // Link targets are relative to the link's own folder, so the working folder does not matter. All
  // four names fit the pattern, but only link_axis.wpt leads to a plain file.
  ASSERT_EQ(symlink("dod_a_axis.wpt", dir.file("link_axis.wpt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.wpt", dir.file("broken_axis.wpt").c_str()), 0);
  ASSERT_EQ(symlink("old_axis.wpt", dir.file("folderlink_axis.wpt").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo_axis.wpt").c_str(), 0644), 0);
#endif
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(listMatchingFiles(dir.path(), "*axis*.wpt", &names, &error)) << error;
#ifdef _WIN32
  EXPECT_EQ(names, (std::vector<std::string>{"dod_a_axis.wpt", "dod_Axis.wpt", "X_AXIS.WPT"}));
#else
  // '_' sorts before 'x', which puts "dod_a_axis.wpt" ahead of "dod_Axis.wpt"; by raw bytes
  // "X_AXIS.WPT" would come first.
  EXPECT_EQ(names, (std::vector<std::string>{"dod_a_axis.wpt", "dod_Axis.wpt", "link_axis.wpt", "X_AXIS.WPT"}));
#endif
  // The same vector is passed again: the new result must replace the old one, not add to it.
  ASSERT_TRUE(listMatchingFiles(dir.path(), "*allies*.wpt", &names, &error)) << error;
  EXPECT_EQ(names, (std::vector<std::string>{"dod_b_allies.wpt"}));
}

TEST_F(FolderTest, FolderThatCannotBeReadSaysSo) {
  std::vector<std::string> names{"stale"};
  std::string error;
  EXPECT_FALSE(listMatchingFiles(dir.file("missing"), "*", &names, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(FolderTest, ManyFilesAreAllListed) {
  // Numbers from 1000 to 1299 have equal width, so name order is number order.
  for (int i = 0; i < 300; ++i) put("m" + std::to_string(1000 + i) + "_axis.wpt");
  std::vector<std::string> names;
  std::string error;
  ASSERT_TRUE(listMatchingFiles(dir.path(), "*AXIS*.WPT", &names, &error)) << error;
  ASSERT_EQ(names.size(), 300u);
  EXPECT_EQ(names.front(), "m1000_axis.wpt");
  EXPECT_EQ(names.back(), "m1299_axis.wpt");
}

}  // namespace

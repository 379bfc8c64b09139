// End-to-end tests of the wptview program: its exit statuses, what it prints
// on standard output and standard error, the report of the example pair, and
// its picture as a real XML parser (xmllint) reads it.
//
// The same cases run against wptview.exe under Wine when WPTVIEW_WINE_RUN
// names the command that runs a Windows program: its text output ends every
// line with "\r\n" there.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "wpt_builder.h"

namespace {

#ifdef WPTVIEW_WINE_RUN
const std::vector<std::string> kCommand = {WPTVIEW_WINE_RUN, WPTVIEW_PATH};
const std::vector<std::string> kNavmeld = {WPTVIEW_WINE_RUN, NAVMELD_PATH};
const char kLineEnd[] = "\r\n";
const char kSeparator[] = "\\";
#else
const std::vector<std::string> kCommand = {WPTVIEW_PATH};
const std::vector<std::string> kNavmeld = {NAVMELD_PATH};
const char kLineEnd[] = "\n";
const char kSeparator[] = "/";
#endif

// `text` with its line ends as the program under test writes them.
std::string lines(const std::string& text) { return withLineEnds(text, kLineEnd); }

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

WptFile smallFile() {
  WptFile f;
  f.mapname = "dod_small";
  f.waypoints = {waypointAt(0, 0, {1}), waypointAt(100, 0, {0})};
  return f;
}

// "Карты José": letters of no single code page. wptview reads a file in
// such a folder and writes its picture there, and its report and picture
// name them as they are.
const std::string kFolderOfAnyLetters = "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD1\x8B Jos\xC3\xA9";
const std::string kPictureOfAnyLetters = "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0.svg";  // "карта.svg"

class WptviewTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const WptFile& file) { ASSERT_TRUE(writeBytes(dir_.file(name), encodeWpt(file))); }
  ProgramRun run(std::vector<std::string> args) {
    std::vector<std::string> command = kCommand;
    command.insert(command.end(), args.begin(), args.end());
    return runDetachedApart(command, dir_.path(), "");
  }
  TempDir dir_;
};

TEST_F(WptviewTest, ExitStatusesAndWhereTheTextGoes) {
  put("a.wpt", smallFile());
  put("b.wpt", smallFile());
  ASSERT_TRUE(writeBytes(dir_.file("junk.wpt"), std::string(100, 'j')));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errorStart;  // the start of standard error; empty: nothing there
    bool report;             // a report on standard output
  };
  const Case cases[] = {
      {{"a.wpt"}, 0, "", true},
      {{"a.wpt", "b.wpt"}, 0, "", true},
      {{"--", "a.wpt"}, 0, "", true},
      {{"a.wpt", "-o", "p.svg"}, 0, "", true},
      {{"-op.svg", "a.wpt", "b.wpt"}, 0, "", true},
      {{"missing.wpt"}, 1, "wptview: could not load missing.wpt!\n", false},
      {{"a.wpt", "junk.wpt"}, 1, "wptview: junk.wpt is not a ZARVOK waypoint file!\n", false},
      {{"a.wpt", "-o", "no/such/folder/p.svg"}, 1, "wptview: could not create no/such/folder/p.svg: ", true},
      {{}, 2, "wptview: no waypoint file given\nUsage: wptview", false},
      {{"a.wpt", "b.wpt", "a.wpt"}, 2, "wptview: at most two waypoint files, not 3\n", false},
      {{"-x", "a.wpt"}, 2,
       "wptview: unknown option '-x'\nUsage: wptview [-o PICTURE.svg | --show] [-z MIN:MAX] FILE [SECOND]\n"
       "Try 'wptview --help' for more information.\n",
       false},
      {{"a.wpt", "--bogus"}, 2, "wptview: unknown option '--bogus'\n", false},
      {{"--show=yes", "a.wpt"}, 2, "wptview: option '--show' takes no value\n", false},
      {{"a.wpt", "-o"}, 2, "wptview: option '-o' needs a value (PICTURE.svg)\n", false},
      {{"a.wpt", "-o", ""}, 2, "wptview: -o needs the name of the picture\n", false},
      {{"-o", "p.svg", "-o", "q.svg", "a.wpt"}, 2, "wptview: -o is given more than once\n", false},
      {{"a.wpt", "-o", "p.png"}, 2, "wptview: the picture's name must end in .svg: p.png\n", false},
      // A slip that would have replaced the first waypoint file.
      {{"-o", "a.wpt", "b.wpt"}, 2, "wptview: the picture's name must end in .svg: a.wpt\n", false},
      {{"a.wpt", "-o", "p.svg", "--z", "-10:100.5"}, 0, "", true},
      {{"a.wpt", "-z", "-10:", "--out", "p.svg"}, 0, "", true},
      {{"a.wpt", "-z-10:100", "-op.svg"}, 0, "", true},
      {{"a.wpt", "--z=20:", "-o", "p.svg"}, 0, "", true},
      {{"a.wpt", "--z", ":-3", "-o", "p.svg"}, 0, "", true},
      {{"a.wpt", "--z", "0:100"}, 2, "wptview: -z chooses what the picture draws: give -o or --show too\n", false},
      {{"--show", "a.wpt", "-o", "p.svg"}, 2, "wptview: --show opens a picture of its own: give -o or --show\n",
       false},
      {{"a.wpt", "-o", "p.svg", "--z", "5:1"}, 2, "wptview: -z 5:1 is empty: MIN is above MAX\n", false},
      {{"a.wpt", "-o", "p.svg", "--z", "100"}, 2,
       "wptview: -z needs MIN:MAX, two heights of which one may be left out, not '100'\n", false},
      {{"a.wpt", "-o", "p.svg", "--z", ":"}, 2, "wptview: -z needs MIN:MAX, two heights of which", false},
      {{"a.wpt", "-o", "p.svg", "--z", "0:1:2"}, 2, "wptview: -z needs MIN:MAX, two heights of which", false},
      {{"a.wpt", "-o", "p.svg", "--z", "low:high"}, 2, "wptview: -z needs MIN:MAX, two heights of which", false},
      {{"a.wpt", "-o", "p.svg", "--z", "0:inf"}, 2, "wptview: -z needs MIN:MAX, two heights of which", false},
      {{"a.wpt", "-o", "p.svg", "--z", "0:1e99"}, 2, "wptview: -z needs MIN:MAX, two heights of which", false},
      {{"a.wpt", "-o", "p.svg", "--z"}, 2, "wptview: option '--z' needs a value (MIN:MAX)\n", false},
      {{"a.wpt", "-o", "p.svg", "-z"}, 2, "wptview: option '-z' needs a value (MIN:MAX)\n", false},
      {{"a.wpt", "-o", "p.svg", "--z", "0:1", "--z=2:3"}, 2, "wptview: -z is given more than once\n", false},
  };
  const std::string original = readFileBytes(dir_.file("a.wpt"));
  for (const Case& c : cases) {
    std::string name = c.args.empty() ? "(none)" : c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    ProgramRun r = run(c.args);
    EXPECT_EQ(r.exitStatus, c.status) << name;
    if (c.errorStart.empty())
      EXPECT_EQ(r.errors, "") << name;
    else
      EXPECT_EQ(r.errors.substr(0, lines(c.errorStart).size()), lines(c.errorStart)) << name;
    EXPECT_EQ(r.output.rfind(lines("file 1: "), 0) == 0, c.report) << name << ": " << r.output;
    if (!c.report) {
      EXPECT_EQ(r.output, "") << name;
    }
  }
  EXPECT_EQ(readFileBytes(dir_.file("a.wpt")), original);
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "junk.wpt", "p.svg"}));
}

TEST_F(WptviewTest, HelpAndVersion) {
  ProgramRun help = run({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(help.output.rfind(lines("Usage: wptview [-o PICTURE.svg | --show] [-z MIN:MAX] FILE [SECOND]\n"), 0),
            0u);
  EXPECT_NE(help.output.find("Exit status"), std::string::npos);
  EXPECT_NE(help.output.find("-z MIN:MAX, --z=MIN:MAX"), std::string::npos);
  ProgramRun shortHelp = run({"-h"});
  EXPECT_EQ(shortHelp.exitStatus, 0) << shortHelp.errors;
  EXPECT_EQ(shortHelp.output, help.output) << shortHelp.errors;
  // The version and the licence line; that it is the project's version is
  // wptview_version_is_the_project_version's to check.
  ProgramRun version = run({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.output.rfind("wptview ", 0), 0u) << version.output;
  EXPECT_NE(version.output.find(lines("\nCopyright (c) ")), std::string::npos) << version.output;
#ifndef WPTVIEW_WINE_RUN
  // Written to a full disk, the help is an error.
  ProgramRun full = runDetachedApart({"/bin/sh", "-c", std::string(WPTVIEW_PATH) + " --help >/dev/full"},
                                     dir_.path(), "");
  EXPECT_EQ(full.exitStatus, 1);
  EXPECT_EQ(full.errors, "wptview: cannot write to standard output\n");
#endif
}

TEST_F(WptviewTest, PictureNamedByEveryFormOfTheOption) {
  put("a.wpt", smallFile());
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-o", "p1.svg", "a.wpt"},
                                                    {"-op2.svg", "a.wpt"},
                                                    {"--output=p3.svg", "a.wpt"},
                                                    {"a.wpt", "--output", "p4.svg"}}) {
    ProgramRun r = run(arguments);
    EXPECT_EQ(r.exitStatus, 0) << r.errors;
  }
  for (const char* picture : {"p1.svg", "p2.svg", "p3.svg", "p4.svg"})
    EXPECT_NE(readFileBytes(dir_.file(picture)).find("<svg"), std::string::npos) << picture;
  EXPECT_EQ(run({"--output=", "a.wpt"}).exitStatus, 2);
  EXPECT_EQ(run({"a.wpt", "--output"}).exitStatus, 2);
}

// wptview --show: the picture drawn into a new folder of the user's cache
// and handed to the system's viewer, here a stand-in that notes what it got:
// an xdg-open on PATH on Linux; under Wine the program that Windows opens
// .svg files with, set in the registry for the test.
class ShowTest : public WptviewTest {
 protected:
  enum class Viewer { kNone, kFailing, kWorking };

  void SetUp() override {
#ifdef WPTVIEW_WINE_RUN
    // The program that opens .svg files is one for the whole Wine prefix:
    // one test at a time sets it.
    lock_ = open((std::string(WPTVIEW_WINE_RUN) + ".svg-viewer-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(flock(lock_, LOCK_EX), 0);
#endif
    // Windows always has its LOCALAPPDATA folder.
    ASSERT_TRUE(std::filesystem::create_directory(cache_));
  }
#ifdef WPTVIEW_WINE_RUN
  void TearDown() override {
    setViewer(Viewer::kNone);
    if (lock_ >= 0) close(lock_);
  }
  int lock_ = -1;

  static std::string windowsPath(const std::string& path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
  }
  void setViewer(Viewer viewer) {
    const std::vector<std::string> reg = {WPTVIEW_WINE_RUN, "reg"};
    auto run = [&](std::vector<std::string> arguments) {
      arguments.insert(arguments.begin(), reg.begin(), reg.end());
      return runDetached(arguments, dir_.path(), "").exitStatus;
    };
    run({"delete", "HKCR\\.svg", "/f"});
    run({"delete", "HKCR\\navmeld.test.picture", "/f"});
    if (viewer == Viewer::kNone) return;
    const std::string program = viewer == Viewer::kWorking ? windowsPath(VIEWER_STUB_PATH) : "Z:\\no\\such\\viewer.exe";
    ASSERT_EQ(run({"add", "HKCR\\.svg", "/ve", "/d", "navmeld.test.picture", "/f"}), 0);
    ASSERT_EQ(run({"add", "HKCR\\navmeld.test.picture\\shell\\open\\command", "/ve", "/d",
                   "\"" + program + "\" \"" + windowsPath(log_) + "\" \"%1\"", "/f"}),
              0);
  }
  // Windows' LOCALAPPDATA is set by Wine whatever the environment holds: a
  // command interpreter sets it for wptview.exe. Its line holds no quotes,
  // which would reach it escaped: "set" takes the rest up to "&&", blanks
  // included, and no other name in it holds a blank.
  ProgramRun show(const std::vector<std::string>& arguments, Viewer viewer) {
    setViewer(viewer);
    std::string line = "set LOCALAPPDATA=" + windowsPath(cache_) + "&& " + windowsPath(WPTVIEW_PATH) + " --show";
    for (const std::string& argument : arguments) line += " " + argument;
    ProgramRun r = runDetachedApart({WPTVIEW_WINE_RUN, "cmd", "/c", line}, dir_.path(), "");
    // The shell starts the viewer and returns.
    for (int k = 0; k < 300 && viewer == Viewer::kWorking && !fileExists(log_); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return r;
  }
  // The path that the viewer got, as a path of this system: the stand-in
  // also notes whether it could open the file.
  std::string shown() {
    const std::vector<std::string> got = splitLines(readFileBytes(log_));
    if (got.size() != 2) return "";
    EXPECT_EQ(got[1], "readable");
    std::string path = got[0].substr(got[0].rfind("Z:", 0) == 0 ? 2 : 0);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
#else
  // `environment` as /usr/bin/env takes it: the cache folder by default.
  ProgramRun show(const std::vector<std::string>& arguments, Viewer viewer,
                  std::vector<std::string> environment = {}) {
    const std::string stubs = dir_.file("stubs");
    std::filesystem::remove_all(stubs);
    EXPECT_TRUE(std::filesystem::create_directory(stubs));
    if (viewer != Viewer::kNone) {
      const std::string xdgOpen = stubs + "/xdg-open";
      EXPECT_TRUE(writeBytes(xdgOpen, "#!/bin/sh\nprintf '%s\\n' \"$@\" >'" + log_ + "'\nexit " +
                                          (viewer == Viewer::kWorking ? "0" : "3") + "\n"));
      EXPECT_EQ(chmod(xdgOpen.c_str(), 0755), 0);
    }
    if (environment.empty()) environment = {"XDG_CACHE_HOME=" + cache_};
    std::vector<std::string> command = {"/usr/bin/env"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {"PATH=" + stubs, WPTVIEW_PATH, "--show"});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runDetachedApart(command, dir_.path(), "");
  }
  std::string shown() {
    const std::vector<std::string> got = splitLines(readFileBytes(log_));
    return got.size() == 1 ? got[0] : "";
  }
#endif
  // The folders of pictures in the cache.
  std::vector<std::string> pictureFolders() {
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(cache_ + "/wptview"))
      folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    return folders;
  }
  // The user's cache, "Šárka карта": letters of no single code page, so
  // that Windows names the folder in UTF-16 only.
  const std::string cache_ = dir_.file("\xC5\xA0\xC3\xA1rka \xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0");
  const std::string log_ = dir_.file("viewer.log");
};

TEST_F(ShowTest, ThePictureGoesToTheViewer) {
  const std::string name = "Jos\xC3\xA9_for\xC3\xAAt";  // "José_forêt", which Windows-1252 spells
  const std::string file = name + ".wpt";
  put(file, smallFile());
  // The picture that -o draws of the same file.
  ProgramRun drawn = run({file, "-o", "expected.svg"});
  ASSERT_EQ(drawn.exitStatus, 0) << drawn.errors;
  const std::string expected = readFileBytes(dir_.file("expected.svg"));

  struct Failure {
    Viewer viewer;
    std::string reason;  // empty: the system's own words
  };
#ifdef WPTVIEW_WINE_RUN
  const Failure failures[] = {{Viewer::kNone, ""}, {Viewer::kFailing, ""}};
#else
  const Failure failures[] = {{Viewer::kNone, "xdg-open was not found (the package xdg-utils has it)\n"},
                              {Viewer::kFailing, "xdg-open failed (exit status 3)\n"}};
#endif
  for (const Failure& failure : failures) {
    ProgramRun r = show({file}, failure.viewer);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.output, "");
    // The name as it is, in UTF-8 under Wine too.
    EXPECT_EQ(r.errors.rfind("wptview: " + name + ".svg is drawn in ", 0), 0u) << r.errors;
    const size_t at = r.errors.find(".svg is drawn in ");
    const size_t folder = r.errors.find("wptview" + std::string(kSeparator) + "show-");
    const size_t reason = r.errors.find(", but no viewer could be started: ");
    EXPECT_TRUE(at < folder && folder < reason && reason != std::string::npos) << r.errors;
    if (!failure.reason.empty() && reason != std::string::npos) {
      EXPECT_EQ(r.errors.substr(reason + 34), failure.reason);
    }
  }
  std::remove(log_.c_str());

  // The report is not printed; the viewer gets the picture's whole path,
  // in a folder of its own in the cache.
  ProgramRun r = show({file}, Viewer::kWorking);
  EXPECT_EQ(r.exitStatus, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(r.output, "");
  const std::string path = shown();
  const std::string folder = cache_ + "/wptview/show-";
  ASSERT_EQ(path.rfind(folder, 0), 0u) << path;
  EXPECT_EQ(path.substr(path.rfind('/')), "/" + name + ".svg") << path;
  EXPECT_EQ(path.substr(folder.size()).find('/'), path.rfind('/') - folder.size()) << path;
  EXPECT_EQ(readFileBytes(path), expected);
  ProgramRun wellFormed = runDetachedApart({XMLLINT_PATH, "--noout", path}, dir_.path(), "");
  EXPECT_EQ(wellFormed.exitStatus, 0) << wellFormed.errors;
  // Each picture in a folder of its own: the ones that found no viewer stay
  // until they are a day old.
  EXPECT_EQ(pictureFolders().size(), 3u);

  // A height range, as with -o.
  std::remove(log_.c_str());
  ASSERT_EQ(show({"--z", ":5", file}, Viewer::kWorking).exitStatus, 0);
  EXPECT_NE(readFileBytes(shown()).find(">Only z up to 5: 0 of 2 waypoints"), std::string::npos);
}

// Names of picture folders as wptview names them: "show-" and six letters
// or digits on Linux, the process and a count on Windows.
#ifdef WPTVIEW_WINE_RUN
const char* const kFolderNames[] = {"show-12-3456", "show-12-3457", "show-12-3458",
                                    "show-12-3459", "show-12-3460", "show-12-3461"};
#else
const char* const kFolderNames[] = {"show-Old123", "show-Old124", "show-Old125",
                                    "show-Old126", "show-Old127", "show-Old128"};
#endif
const char kMark[] = "wptview-picture";

// Sets the times of `path` (of a link itself, not what it leads to) to
// `age` seconds ago.
void makeOld(const std::string& path, time_t age) {
  const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A folder as wptview leaves one: its mark, naming the picture, and the
// picture; made two days old.
void plantPictureFolder(const std::string& folder, const std::string& picture) {
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_TRUE(writeBytes(folder + "/" + kMark, picture + "\n"));
  ASSERT_TRUE(writeBytes(folder + "/" + picture, "picture"));
  makeOld(folder, 2 * 86400);
}

// The folders of earlier pictures go once they are a day old, with their
// picture and their mark; nothing else of the cache goes: no folder that
// wptview did not name or mark as its own, none that holds more than it
// wrote there, nor what a link there leads to.
TEST_F(ShowTest, PicturesOlderThanADayAreRemoved) {
  put("a.wpt", smallFile());
  const std::string pictures = cache_ + "/wptview";
  ASSERT_TRUE(std::filesystem::create_directories(pictures));
  struct Planted {
    std::string name;
    std::string mark;                // its content; empty: no mark
    std::vector<std::string> files;  // besides the mark
    time_t age;
    bool removed;
  };
  const Planted planted[] = {
      {kFolderNames[0], "p.svg\n", {"p.svg"}, 2 * 86400, true},
      {kFolderNames[1], "p.svg\n", {"p.svg"}, 23 * 3600, false},     // not a day old
      {kFolderNames[2], "", {"p.svg"}, 2 * 86400, false},            // no mark
      {kFolderNames[3], "p.svg\n", {"p.svg", "notes.txt"}, 2 * 86400, false},  // a file besides
      {kFolderNames[4], "../p.svg\n", {"p.svg"}, 2 * 86400, false},  // a mark that wptview never writes
      {"show-old", "p.svg\n", {"p.svg"}, 2 * 86400, false},          // a name that wptview never gives
      {"other-old", "p.svg\n", {"p.svg"}, 2 * 86400, false},
  };
  std::vector<std::string> left;
  for (const Planted& p : planted) {
    const std::string folder = pictures + "/" + p.name;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    if (!p.mark.empty()) {
      ASSERT_TRUE(writeBytes(folder + "/" + kMark, p.mark));
    }
    for (const std::string& file : p.files) ASSERT_TRUE(writeBytes(folder + "/" + file, "mine"));
    makeOld(folder, p.age);
    if (!p.removed) left.push_back(p.name);
  }
  // A mark that names a folder: it stays, and so does the mark.
  const std::string namesAFolder = pictures + "/" + kFolderNames[5];
  ASSERT_TRUE(std::filesystem::create_directories(namesAFolder + "/p.svg"));
  ASSERT_TRUE(writeBytes(namesAFolder + "/p.svg/mine.txt", "mine"));
  ASSERT_TRUE(writeBytes(namesAFolder + "/" + kMark, "p.svg\n"));
  makeOld(namesAFolder, 2 * 86400);
  left.push_back(kFolderNames[5]);
#ifndef WPTVIEW_WINE_RUN
  // A link named as wptview names its folders, to a folder that looks like
  // one of them.
  const std::string elsewhere = dir_.file("elsewhere");
  plantPictureFolder(elsewhere, "keep.svg");
  std::filesystem::create_directory_symlink(elsewhere, pictures + "/show-Link12");
  makeOld(pictures + "/show-Link12", 2 * 86400);
  left.push_back("show-Link12");
#else
  // Wine shows a link of this system to Windows programs as the folder it
  // leads to: the mark, which a folder of the user's lacks, keeps it.
  const std::string elsewhere = dir_.file("photos");
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  ASSERT_TRUE(writeBytes(elsewhere + "/holiday.jpg", "photo"));
  std::filesystem::create_directory_symlink(elsewhere, pictures + "/show-12-3462");
  makeOld(pictures + "/show-12-3462", 2 * 86400);
  makeOld(elsewhere, 2 * 86400);
  left.push_back("show-12-3462");
#endif

  ProgramRun r = show({"a.wpt"}, Viewer::kWorking);
  ASSERT_EQ(r.exitStatus, 0) << r.errors;
  const std::string path = shown();
  ASSERT_EQ(path.rfind(pictures + "/", 0), 0u) << path;
  const std::string made = path.substr(pictures.size() + 1, path.rfind('/') - pictures.size() - 1);
  left.push_back(made);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(pictureFolders(), left);
  for (const Planted& p : planted) {
    if (p.removed) continue;
    for (const std::string& file : p.files)
      EXPECT_EQ(readFileBytes(pictures + "/" + p.name + "/" + file), "mine") << p.name;
    if (!p.mark.empty()) {
      EXPECT_EQ(readFileBytes(pictures + "/" + p.name + "/" + kMark), p.mark) << p.name;
    }
  }
#ifndef WPTVIEW_WINE_RUN
  EXPECT_EQ(readFileBytes(elsewhere + "/keep.svg"), "picture");
  EXPECT_TRUE(fileExists(elsewhere + "/" + kMark));
#else
  EXPECT_EQ(readFileBytes(elsewhere + "/holiday.jpg"), "photo");
#endif
  EXPECT_EQ(readFileBytes(namesAFolder + "/p.svg/mine.txt"), "mine");
  EXPECT_EQ(readFileBytes(namesAFolder + "/" + kMark), "p.svg\n");
  // The new folder holds its mark, which names its picture.
  EXPECT_EQ(readFileBytes(pictures + "/" + made + "/" + kMark), "a.svg\n");
}

#ifndef WPTVIEW_WINE_RUN
// A cache folder wptview that is a link to another folder: the picture is
// made there, as the user set it, but nothing is removed through the link,
// not even a folder that looks like one of wptview's own.
TEST_F(ShowTest, NothingIsRemovedThroughALinkedCacheFolder) {
  put("a.wpt", smallFile());
  const std::string elsewhere = dir_.file("photos");
  ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
  plantPictureFolder(elsewhere + "/show-photos", "holiday.jpg");
  std::filesystem::create_directory_symlink(elsewhere, cache_ + "/wptview");

  ProgramRun r = show({"a.wpt"}, Viewer::kWorking);
  ASSERT_EQ(r.exitStatus, 0) << r.errors;
  // The viewer gets the folder's path as the system has it.
  const std::string path = shown();
  EXPECT_EQ(path.rfind(elsewhere + "/show-", 0), 0u) << path;
  EXPECT_NE(readFileBytes(path).find("<svg"), std::string::npos) << path;
  EXPECT_EQ(readFileBytes(elsewhere + "/show-photos/holiday.jpg"), "picture");
  EXPECT_EQ(readFileBytes(elsewhere + "/show-photos/" + kMark), "holiday.jpg\n");
}
#endif

#ifdef WPTVIEW_WINE_RUN
// A junction named as wptview names its folders, or as its cache folder, to
// a folder that looks like one of wptview's: nothing is removed through it.
TEST_F(ShowTest, NothingIsRemovedThroughAJunction) {
  put("a.wpt", smallFile());
  const std::string pictures = cache_ + "/wptview";
  struct Case {
    std::string junction, target, planted;
  };
  const Case cases[] = {
      {pictures + "/" + kFolderNames[0], dir_.file("photos"), dir_.file("photos")},
      {pictures, dir_.file("cache-elsewhere"), dir_.file("cache-elsewhere") + "/" + kFolderNames[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.junction);
    std::filesystem::remove_all(pictures);
    if (c.junction != pictures) {
      ASSERT_TRUE(std::filesystem::create_directory(pictures));
    }
    std::filesystem::create_directories(std::filesystem::path(c.planted).parent_path());
    plantPictureFolder(c.planted, "holiday.jpg");
    ProgramRun made = runDetached(
        {WPTVIEW_WINE_RUN, "cmd", "/c", "mklink", "/J", windowsPath(c.junction), windowsPath(c.target)}, dir_.path(),
        "");
    if (!std::filesystem::exists(c.junction))
      GTEST_SKIP() << "this Wine makes no junction (mklink /J: " << made.output << made.errors << ")";
    makeOld(c.junction, 2 * 86400);
    ProgramRun r = show({"a.wpt"}, Viewer::kWorking);
    EXPECT_EQ(r.exitStatus, 0) << r.errors;
    EXPECT_EQ(readFileBytes(c.planted + "/holiday.jpg"), "picture");
    EXPECT_EQ(readFileBytes(c.planted + "/" + kMark), "holiday.jpg\n");
  }
}
#endif

// The right-click "View picture" of a file in a folder of letters of no
// single code page: the picture is drawn and shown.
TEST_F(ShowTest, AFileInAFolderOfAnyLettersIsShown) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file(kFolderOfAnyLetters)));
  put(kFolderOfAnyLetters + "/dod_harborcombined.wpt", smallFile());
#ifdef WPTVIEW_WINE_RUN
  // The whole path, as the shell gives it. Its blank cannot reach wptview.exe
  // through show()'s command interpreter: it runs without one, its picture
  // in the prefix's own LOCALAPPDATA, whose folder the test removes.
  const std::string file = windowsPath(dir_.file(kFolderOfAnyLetters + "/dod_harborcombined.wpt"));
  setViewer(Viewer::kWorking);
  ProgramRun r = runDetachedApart({WPTVIEW_WINE_RUN, WPTVIEW_PATH, "--show", file}, dir_.path(), "");
  for (int k = 0; k < 300 && !fileExists(log_); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
#else
  const std::string file = dir_.file(kFolderOfAnyLetters + "/dod_harborcombined.wpt");
  ProgramRun r = show({file}, Viewer::kWorking);
#endif
  EXPECT_EQ(r.exitStatus, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
#ifdef WPTVIEW_WINE_RUN
  // The prefix's folder, as a path of this system.
  const std::vector<std::string> got = splitLines(readFileBytes(log_));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], "readable");
  const ProgramRun unix = runDetachedApart({WPTVIEW_WINE_RUN, "winepath", "-u", got[0]}, dir_.path(), "");
  ASSERT_EQ(unix.exitStatus, 0) << unix.errors;
  const std::string path = splitLines(unix.output).at(0);
#else
  const std::string path = shown();
#endif
  ASSERT_NE(path.find("/wptview/show-"), std::string::npos) << path;
  EXPECT_EQ(path.substr(path.rfind('/')), "/dod_harborcombined.svg");
  EXPECT_NE(readFileBytes(path).find(">" + file + "</text>"), std::string::npos);
#ifdef WPTVIEW_WINE_RUN
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
#endif
}

// A file that cannot be drawn is shown all the same: as a picture of the
// message, since standard error shows nowhere when a file manager starts
// wptview.
TEST_F(ShowTest, ARefusedFileShowsItsMessage) {
  ASSERT_TRUE(writeBytes(dir_.file("junk.wpt"), std::string(100, 'j')));
  ProgramRun r = show({"junk.wpt"}, Viewer::kWorking);
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.errors, lines("wptview: junk.wpt is not a ZARVOK waypoint file!\n"));
  const std::string path = shown();
  ASSERT_NE(path, "");
  EXPECT_EQ(path.substr(path.rfind('/')), "/junk.svg");
  ProgramRun text = runDetachedApart({XMLLINT_PATH, "--xpath", "string(/*/*[local-name()='title'])", path},
                                     dir_.path(), "");
  EXPECT_EQ(text.output, "wptview cannot draw junk.wpt\n") << text.errors;
  EXPECT_NE(readFileBytes(path).find(">junk.wpt is not a ZARVOK waypoint file!</text>"), std::string::npos);
}

#ifndef WPTVIEW_WINE_RUN
// The cache folder: XDG_CACHE_HOME when it names one by an absolute path,
// else ~/.cache, made when it is missing.
TEST_F(ShowTest, TheCacheFolderOfTheUser) {
  put("a.wpt", smallFile());
  const std::string home = dir_.file("home");
  ASSERT_TRUE(std::filesystem::create_directory(home));
  const std::vector<std::string> environments[] = {{"-u", "XDG_CACHE_HOME", "HOME=" + home},
                                                   {"XDG_CACHE_HOME=cache", "HOME=" + home},
                                                   {"XDG_CACHE_HOME=", "HOME=" + home}};
  for (const std::vector<std::string>& environment : environments) {
    SCOPED_TRACE(environment[0]);
    std::remove(log_.c_str());
    ProgramRun r = show({"a.wpt"}, Viewer::kWorking, environment);
    EXPECT_EQ(r.exitStatus, 0) << r.errors;
    EXPECT_EQ(shown().rfind(home + "/.cache/wptview/show-", 0), 0u) << shown();
  }
  struct stat made;
  ASSERT_EQ(stat((home + "/.cache").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  EXPECT_EQ(std::filesystem::exists(cache_ + "/wptview"), false);
  // A home that is no folder: nowhere to write, and a message.
  ASSERT_TRUE(writeBytes(dir_.file("plain"), ""));
  ProgramRun none = show({"a.wpt"}, Viewer::kWorking, {"-u", "XDG_CACHE_HOME", "HOME=" + dir_.file("plain")});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_EQ(none.errors, "wptview: no folder for the picture: cannot make the folder " + dir_.file("plain") +
                             "/.cache: Not a directory\n");
}
#endif

TEST_F(WptviewTest, RefusalsCarryTheLoadersMessage) {
  WptFile tooNew = smallFile();
  tooNew.version = 8;
  put("new.wpt", tooNew);
  WptFile tooMany = smallFile();
  tooMany.count = 600;
  put("many.wpt", tooMany);
  std::string cut = encodeWpt(smallFile());
  ASSERT_TRUE(writeBytes(dir_.file("cut.wpt"), cut.substr(0, cut.size() - 3)));
  put("a.wpt", smallFile());
  struct Case {
    std::vector<std::string> args;
    std::string errors;
  };
  const Case cases[] = {
      {{"new.wpt"},
       "wptview: new.wpt: Incompatible ZARVOK waypoint file version!\nwptview: new.wpt: Waypoints not loaded!\n"},
      {{"a.wpt", "many.wpt"}, "wptview: many.wpt: Waypoint file use 600 waypoints! 512 per waypoint file is MAX!\n"},
      {{"cut.wpt", "a.wpt"}, "wptview: cut.wpt: ERROR: Waypoint file corrupted!\n"},
  };
  // Only regular files are read: a folder or a FIFO is refused at once.
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file("folder.wpt")));
  std::vector<Case> more(std::begin(cases), std::end(cases));
  more.push_back({{"a.wpt", "folder.wpt"}, "wptview: could not load folder.wpt!\n"});
#ifndef WPTVIEW_WINE_RUN
  ASSERT_EQ(mkfifo(dir_.file("fifo.wpt").c_str(), 0600), 0);
  more.push_back({{"fifo.wpt"}, "wptview: could not load fifo.wpt!\n"});
#endif
  for (const Case& c : more) {
    ProgramRun r = run(c.args);
    EXPECT_EQ(r.exitStatus, 1) << c.args[0];
    EXPECT_EQ(r.errors, lines(c.errors));
    EXPECT_EQ(r.output, "");
  }
}

// The report of the example pair, its warnings checked against what navmeld
// itself prints when it merges the same pair.
TEST_F(WptviewTest, ReportOfTheExamplePair) {
  for (const char* name : {"dod_harbor_axis.wpt", "dod_harbor_allies.wpt"})
    ASSERT_TRUE(writeBytes(dir_.file(name), readFileBytes(std::string(EXAMPLES_DIR) + "/" + name)));
  ProgramRun r = run({"dod_harbor_axis.wpt", "dod_harbor_allies.wpt"});
  ASSERT_EQ(r.exitStatus, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  std::vector<std::string> report = splitLines(r.output);
  const std::vector<std::string> start = {
      "file 1: dod_harbor_axis.wpt",
      "  version: 7",
      "  map name: dod_harbor",
      "  description: dod_harbor, Axis side",
      "  waypoints: 33, indices 0 to 32",
      "file 2: dod_harbor_allies.wpt",
      "  version: 7",
      "  map name: dod_harbor",
      "  description: dod_harbor, Allies side",
      "  waypoints: 33, indices 33 to 65",
      "merge: as navmeld would write it (version 7), nothing written",
      "map name: dod_harbor",
      "description: Combined waypoints for\\n\\ndod_harbor\\n",
      "waypoints: 66",
      "path links: 200",
      "way links: 10",
      "pair entries: 6",
  };
  ASSERT_GT(report.size(), start.size());
  EXPECT_EQ(std::vector<std::string>(report.begin(), report.begin() + long(start.size())), start);
  std::set<std::string> all(report.begin(), report.end());
  for (const char* line : {"pair 3: 33 62", "way bit: 12 waypoints: 12 13 14 15 16 17 45 46 47 48 49 50",
                           "exempt: 4 waypoints: 30 31 63 64", "warnings: 2",
                           "waypoint 32: file 1 index 32, x -200 y 0 z 96, flags 0x00000001, paths (0): none, "
                           "reached from (1): 5",
                           "waypoint 30: file 1 index 30, x -1400 y 0 z 48, flags 0x00004001 exempt, paths (0): none, "
                           "reached from (0): none"})
    EXPECT_EQ(all.count(line), 1u) << line;

  for (const char* line : {"  file 1, waypoint 32", "  file 2, waypoint 32",
                           "warnings in file 1: 1 (has got no paths: 1, no paths leading to it: 0)",
                           "warnings in file 2: 1 (has got no paths: 1, no paths leading to it: 0)"})
    EXPECT_EQ(all.count(line), 1u) << line;
  EXPECT_EQ(all.count("note"), 0u);
  std::vector<std::string> warnings;
  for (const std::string& line : report)
    if (line.rfind("WARNING", 0) == 0) warnings.push_back(line);
  ProgramRun navmeld = runDetached(kNavmeld, dir_.path(), "dod_harbor_axis.wpt\ndod_harbor_allies.wpt\n");
  std::vector<std::string> printed;
  for (const std::string& line : splitLines(navmeld.output))
    if (line.rfind("WARNING", 0) == 0) printed.push_back(line);
  EXPECT_EQ(printed, (std::vector<std::string>{"WARNING: Waypoint 32 has got no paths!",
                                               "WARNING: Waypoint 65 has got no paths!"}));
  EXPECT_EQ(warnings, printed);
}

// The two files' map names, and the note when they differ or when both
// names are one file; the note stands in the picture's title area too.
TEST_F(WptviewTest, MapNamesAndTheirNote) {
  WptFile forest = smallFile(), anzio = smallFile();
  forest.mapname = "dod_forest";
  anzio.mapname = "dod_anzio";
  put("dod_forest_axis.wpt", forest);
  put("dod_forest_allies.wpt", forest);
  put("dod_anzio_allies.wpt", anzio);
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> mapnames;
    std::string note;  // empty: none
  };
  const Case cases[] = {
      {{"dod_forest_axis.wpt", "dod_forest_allies.wpt"}, {"dod_forest", "dod_forest"}, ""},
      {{"dod_forest_axis.wpt", "dod_anzio_allies.wpt"},
       {"dod_forest", "dod_anzio"},
       "the files name different maps: dod_forest and dod_anzio; navmeld names the result after the first"},
      {{"dod_anzio_allies.wpt", "dod_forest_axis.wpt"},
       {"dod_anzio", "dod_forest"},
       "the files name different maps: dod_anzio and dod_forest; navmeld names the result after the first"},
      {{"dod_forest_axis.wpt", "./dod_forest_axis.wpt"},
       {"dod_forest", "dod_forest"},
       "both names are one file: dod_forest_axis.wpt and ./dod_forest_axis.wpt; navmeld would merge it with itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files[1]);
    ProgramRun r = run({c.files[0], c.files[1], "-o", "p.svg"});
    ASSERT_EQ(r.exitStatus, 0) << r.errors;
    std::vector<std::string> mapnames, notes;
    for (const std::string& line : splitLines(r.output)) {
      if (line.rfind("  map name: ", 0) == 0) mapnames.push_back(line.substr(12));
      if (line.rfind("note: ", 0) == 0) notes.push_back(line.substr(6));
    }
    EXPECT_EQ(mapnames, c.mapnames);
    EXPECT_EQ(notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
    ProgramRun note = runDetachedApart({XMLLINT_PATH, "--xpath", "string(//*[@class='note'])", dir_.file("p.svg")},
                                       dir_.path(), "");
    EXPECT_EQ(note.output, c.note.empty() ? "\n" : "Note: " + c.note + "\n");
  }
}

// One file by two names is told by its identity, whatever letters the name
// holds: as the note, and as a picture that would replace an input.
TEST_F(WptviewTest, OneFileByTwoNamesOfAnyLetters) {
  const std::string name = "Jos\xC3\xA9_for\xC3\xAAt.svg";  // "José_forêt.svg", a waypoint file all the same
  put(name, smallFile());
  ProgramRun twice = run({name, "./" + name});
  ASSERT_EQ(twice.exitStatus, 0) << twice.errors;
  EXPECT_NE(twice.output.find("\nnote: both names are one file: "), std::string::npos) << twice.output;
  ProgramRun replace = run({name, "-o", "./" + name});
  EXPECT_EQ(replace.exitStatus, 2);
  EXPECT_NE(replace.errors.find("the picture would replace "), std::string::npos) << replace.errors;
  EXPECT_EQ(readFileBytes(dir_.file(name)), encodeWpt(smallFile()));
}

TEST_F(WptviewTest, NamesOfAnyLettersAreRead) {
  ASSERT_TRUE(std::filesystem::create_directory(dir_.file(kFolderOfAnyLetters)));
  put(kFolderOfAnyLetters + "/dod_harborcombined.wpt", smallFile());
  const std::string file = kFolderOfAnyLetters + kSeparator + "dod_harborcombined.wpt";
  ProgramRun r = run({file, "-o", kFolderOfAnyLetters + kSeparator + kPictureOfAnyLetters});
  ASSERT_EQ(r.exitStatus, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  ASSERT_FALSE(r.output.empty());
  EXPECT_EQ(splitLines(r.output)[0], "file 1: " + file);
  EXPECT_NE(readFileBytes(dir_.file(kFolderOfAnyLetters + "/" + kPictureOfAnyLetters)).find(">" + file + "</text>"),
            std::string::npos);
}

// navmeld's merge of two full files, 1022 waypoints, reported alone with
// the warnings navmeld printed; as one of two files it is refused, as navmeld
// would refuse it.
TEST_F(WptviewTest, MergedFileOfAnySizeIsReported) {
  WptFile axis, allies;
  axis.mapname = allies.mapname = "dod_big";
  for (int i = 0; i < 511; ++i) {
    std::vector<int16_t> next;
    if (i % 100 != 99) next.push_back(int16_t((i + 1) % 511));  // a few dead ends
    axis.waypoints.push_back(waypointAt(float(32 * (i % 32)), float(32 * (i / 32)), next));
    allies.waypoints.push_back(waypointAt(float(32 * (i % 32)), float(32 * (i / 32)), next, 0, {}, 300));
  }
  put("dod_big_axis.wpt", axis);
  put("dod_big_allies.wpt", allies);
  ProgramRun navmeld = runDetached(kNavmeld, dir_.path(), "dod_big_axis.wpt\ndod_big_allies.wpt\n");
  ASSERT_EQ(navmeld.exitStatus, 0) << navmeld.output;
  std::vector<std::string> printed;
  for (const std::string& line : splitLines(navmeld.output))
    if (line.rfind("WARNING", 0) == 0) printed.push_back(line);
  EXPECT_EQ(printed.size(), 20u);

  ProgramRun r = run({"dod_bigcombined.wpt", "-o", "big.svg", "--z", ":100"});
  ASSERT_EQ(r.exitStatus, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  const std::vector<std::string> report = splitLines(r.output);
  std::set<std::string> all(report.begin(), report.end());
  for (const char* line : {"  waypoints: 1022, indices 0 to 1021", "waypoints: 1022",
                           "note: navmeld would refuse this file as an input: 1022 waypoints, 511 at most",
                           "warnings in file 1: 20 (has got no paths: 10, no paths leading to it: 10)"})
    EXPECT_EQ(all.count(line), 1u) << line;
  std::vector<std::string> warnings;
  for (const std::string& line : report)
    if (line.rfind("WARNING", 0) == 0) warnings.push_back(line);
  EXPECT_EQ(warnings, printed);
  ProgramRun wellFormed = runDetachedApart({XMLLINT_PATH, "--noout", dir_.file("big.svg")}, dir_.path(), "");
  EXPECT_EQ(wellFormed.exitStatus, 0) << wellFormed.errors;
  EXPECT_NE(readFileBytes(dir_.file("big.svg")).find(">Only z up to 100: 511 of 1022 waypoints"), std::string::npos);

  ProgramRun two = run({"dod_bigcombined.wpt", "dod_big_allies.wpt"});
  EXPECT_EQ(two.exitStatus, 1);
  EXPECT_EQ(two.errors,
            lines("wptview: dod_bigcombined.wpt: Waypoint file use 1022 waypoints! 512 per waypoint file is MAX!\n"));
  EXPECT_EQ(two.output, "");
}

// What a renderer draws of a tall and narrow map and of a wide and flat
// one stays within the picture: every point of every outline that
// rsvg-convert makes of the picture, its text's letters included, lies
// between the picture's left and right edges.
TEST_F(WptviewTest, RenderedPicturesStayWithinTheirEdges) {
  struct Case {
    std::string mapname;
    float halfWidth, halfHeight;
  };
  for (const Case& c : {Case{"dod_long_corridor_final", 300, 2500}, Case{"dod_wide_open_plains", 4000, 150}}) {
    SCOPED_TRACE(c.mapname);
    WptFile file;
    file.mapname = c.mapname;
    for (int i = 0; i < 30; ++i)
      file.waypoints.push_back(waypointAt(c.halfWidth * float(std::sin(i * 1.7)),
                                          c.halfHeight * float(std::cos(i * 0.9)), {int16_t((i + 1) % 30)}));
    put(c.mapname + "_axis.wpt", file);
    put(c.mapname + "_allies.wpt", file);
    ProgramRun r = run({c.mapname + "_axis.wpt", c.mapname + "_allies.wpt", "-o", "p.svg"});
    ASSERT_EQ(r.exitStatus, 0) << r.errors;
    const std::string picture = readFileBytes(dir_.file("p.svg"));
    const size_t width = picture.find(" width=\"");
    ASSERT_NE(width, std::string::npos);
    const double pictureWidth = std::atof(picture.c_str() + width + 8);
    ProgramRun rendered = runDetachedApart({RSVG_CONVERT_PATH, "-f", "svg", dir_.file("p.svg")}, dir_.path(), "");
    ASSERT_EQ(rendered.exitStatus, 0) << rendered.errors;
    double left = 1e9, right = -1e9;
    size_t points = 0;
    const std::string& drawn = rendered.output;
    for (size_t at = drawn.find(" d=\""); at != std::string::npos; at = drawn.find(" d=\"", at + 1)) {
      std::istringstream path(drawn.substr(at + 4, drawn.find('"', at + 4) - at - 4));
      // Commands, then pairs of numbers: x and y.
      std::vector<double> numbers;
      for (std::string word; path >> word;) {
        if (std::isalpha(static_cast<unsigned char>(word[0]))) continue;
        numbers.push_back(std::atof(word.c_str()));
      }
      for (size_t k = 0; k + 1 < numbers.size(); k += 2, ++points) {
        left = std::min(left, numbers[k]);
        right = std::max(right, numbers[k]);
      }
    }
    EXPECT_GT(points, 1000u);
    EXPECT_GE(left, 0);
    EXPECT_LE(right, pictureWidth);
  }
}

// A picture that cannot be written names the cause, and leaves an earlier
// picture of its name as it was and nothing else.
TEST_F(WptviewTest, FailedPictureSaysWhyAndKeepsTheEarlierOne) {
  // The picture outgrows the limit on file sizes and the small file system,
  // the report does not.
  WptFile big = smallFile();
  for (int k = 0; k < 4; ++k) big.waypoints.push_back(waypointAt(float(k), float(k), {0}));
  put("big.wpt", big);
  struct Case {
    const char* what;
    long sizeLimit;      // on the files wptview writes, when above 0
    bool folderAtName;   // a folder stands at the picture's name
    bool fullFolder;     // the picture goes into a file system without room for it
    const char* reason;  // as wptview prints it
  };
#ifdef WPTVIEW_WINE_RUN
  // What Wine says: the host's limit on file sizes fails its write of the
  // picture's large buffer with a general failure (see also navmeld's test
  // of a failed write).
  const Case cases[] = {
      {"size limit", 4096, false, false, "General failure"},
      {"folder at the name", 0, true, false, "Access denied"},
  };
#else
  const Case cases[] = {
      {"size limit", 4096, false, false, "File too large"},
      {"folder at the name", 0, true, false, "Is a directory"},
      {"full file system", 0, false, true, "No space left on device"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir full;
    std::unique_ptr<SmallFileSystem> small;
    if (c.fullFolder) {
      small.reset(new SmallFileSystem(full.path(), 8 * 1024));
      if (!small->mounted()) {
        std::printf("skipped: %s\n", small->why().c_str());
        continue;
      }
    }
    const std::string picture = c.fullFolder ? full.file("p.svg") : dir_.file("p.svg");
    const std::string earlier = "earlier";
    std::filesystem::remove_all(picture);
    if (c.folderAtName) {
      ASSERT_TRUE(std::filesystem::create_directory(picture));
      ASSERT_TRUE(writeBytes(picture + "/keep", earlier));
    } else {
      ASSERT_TRUE(writeBytes(picture, earlier));
    }
    const std::string shown = c.fullFolder ? picture : "p.svg";
    std::vector<std::string> command = kCommand;
    command.insert(command.end(), {"big.wpt", "-o", shown});
    ProgramRun r = runDetached(command, dir_.path(), "", c.sizeLimit);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.output.find(lines("wptview: could not write " + shown + ": " + c.reason + "\n")), std::string::npos)
        << r.output;
    EXPECT_EQ(readFileBytes(c.folderAtName ? picture + "/keep" : picture), earlier);
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"big.wpt", "p.svg"}));
    if (c.fullFolder) {
      EXPECT_EQ(full.entries(), std::vector<std::string>{"p.svg"});
    }
  }
}

// The picture reaches the disk before it has any name, and its name after
// the rename, as strace sees it; under Wine, whose server renames it out of
// the trace's sight, it is flushed while it has its temporary name.
TEST_F(WptviewTest, PictureReachesTheDiskBeforeItsName) {
  put("a.wpt", smallFile());
  std::vector<std::string> command = kCommand, calls;
  command.insert(command.end(), {"a.wpt", "-o", "p.svg"});
  std::string why;
  if (!traceFileCalls(command, dir_.path(), &calls, &why)) GTEST_SKIP() << why;
  EXPECT_TRUE(fileExists(dir_.file("p.svg")));
  std::string trace;
  for (const std::string& call : calls) trace += call + "\n";
#ifdef WPTVIEW_WINE_RUN
  EXPECT_TRUE(flushedUnderTemporaryName(calls, dir_.path())) << trace;
#else
  EXPECT_EQ(flushOrderFault(calls, dir_.path(), "p.svg"), "") << trace;
#endif
}

// The picture as xmllint reads it.
class PictureTest : public WptviewTest {
 protected:
  void SetUp() override {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WptFile first;
    first.mapname = "a<b&c\xff";
    first.description = "one < two & \xe9t\xe9\nthree";
    first.pairs = {{0, 3}};
    first.waypoints = {
        waypointAt(0, 0, {1}),                          // 0: both ways with 1
        waypointAt(100, 0, {0, 2, 2}),                  // 1: one way to 2
        waypointAt(100, 100, {}),                       // 2: a dead end
        waypointAt(0, 100, {0}),                        // 3: no path leads here
        waypointAt(50, 50, {}, 0x00004000u),            // 4: exempt
        waypointAt(200, 0, {6}, kWptWayBit, {6}),       // 5: a way to 6, one way only
        waypointAt(200, 100, {5}, kWptWayBit),          // 6
        waypointAt(nan, 50, {0}),                       // 7: cannot be placed
    };
    WptFile second;
    second.waypoints = {waypointAt(300, 0, {1}), waypointAt(300, 100, {0})};  // 8 and 9
    put("first.wpt", first);
    put("second.wpt", second);
    ProgramRun r = run({"first.wpt", "second.wpt", "-o", "pic.svg"});
    ASSERT_EQ(r.exitStatus, 0) << r.errors;
    svg_ = dir_.file("pic.svg");
  }
  // What xmllint --xpath prints for the expression, without its final line end.
  std::string xpath(const std::string& expression) {
    ProgramRun r = runDetachedApart({XMLLINT_PATH, "--xpath", expression, svg_}, dir_.path(), "");
    EXPECT_EQ(r.exitStatus, 0) << expression << ": " << r.errors;
    if (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
    return r.output;
  }
  // The ids of the elements that the expression selects.
  std::set<std::string> ids(const std::string& elements) {
    std::set<std::string> found;
    // xmllint prints each attribute as id="VALUE".
    std::string text = xpath(elements + "/@id");
    for (size_t at = text.find("id=\""); at != std::string::npos; at = text.find("id=\"", at)) {
      size_t start = at + 4, end = text.find('"', start);
      found.insert(text.substr(start, end - start));
      at = end;
    }
    return found;
  }
  double number(const std::string& expression) { return std::atof(xpath("number(" + expression + ")").c_str()); }
  // The links that the <path> elements of the groups draw, as "FROM-TO" (the
  // lower end first unless `directed`): the steps of their polylines, each
  // point a waypoint's centre.
  std::set<std::string> linksOf(const std::vector<std::string>& groups, bool directed) {
    std::vector<std::pair<double, double>> centres;
    for (int i = 0; i < 10; ++i) {
      const std::string dot = "//*[@id='wp" + std::to_string(i) + "']/*[local-name()='circle'][last()]";
      centres.push_back({number(dot + "/@cx"), number(dot + "/@cy")});
    }
    auto waypointAt = [&](double x, double y) {
      for (size_t i = 0; i < centres.size(); ++i)
        if (std::fabs(centres[i].first - x) <= 1 && std::fabs(centres[i].second - y) <= 1) return int(i);
      ADD_FAILURE() << "no waypoint at " << x << " " << y;
      return -1;
    };
    std::set<std::string> links;
    for (const std::string& id : groups) {
      // xmllint prints each attribute as d="VALUE".
      std::string text;
      for (char c : xpath("//*[@id='" + id + "']/*/@d")) {
        if (c == 'M')
          text += " M ";  // a run starts
        else
          text += c == '"' || c == '=' || c == 'd' ? ' ' : c;
      }
      std::istringstream in(text);
      int previous = -1;
      for (std::string word; in >> word;) {
        if (word == "M") {
          previous = -1;
          continue;
        }
        std::string y;
        in >> y;
        const int here = waypointAt(std::atof(word.c_str()), std::atof(y.c_str()));
        if (previous >= 0) {
          const int a = directed ? previous : std::min(previous, here), b = directed ? here : std::max(previous, here);
          links.insert(std::to_string(a) + "-" + std::to_string(b));
        }
        previous = here;
      }
    }
    return links;
  }
  std::string svg_;
};

TEST_F(PictureTest, IsWellFormed) {
  ProgramRun r = runDetachedApart({XMLLINT_PATH, "--noout", svg_}, dir_.path(), "");
  EXPECT_EQ(r.exitStatus, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
}

TEST_F(PictureTest, HoldsEveryWaypointInItsFilesColour) {
  std::set<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.insert("wp" + std::to_string(i));
  EXPECT_EQ(ids("//*[@class and contains(concat(' ', @class, ' '), ' waypoint ')]"), expected);
  EXPECT_EQ(ids("//*[contains(@class, 'file2')]"), (std::set<std::string>{"wp8", "wp9"}));
  EXPECT_EQ(xpath("string(//*[@id='wp0']/*[local-name()='circle']/@fill)"), "#ff8080");
  EXPECT_EQ(xpath("string(//*[@id='wp9']/*[local-name()='circle']/@fill)"), "#80ff80");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(xpath("string(//*[@id='wp" + std::to_string(i) + "']/*[local-name()='text'])"), std::to_string(i));
}

TEST_F(PictureTest, TopViewWithYUp) {
  auto cx = [&](int i) { return number("//*[@id='wp" + std::to_string(i) + "']/*[local-name()='circle'][last()]/@cx"); };
  auto cy = [&](int i) { return number("//*[@id='wp" + std::to_string(i) + "']/*[local-name()='circle'][last()]/@cy"); };
  EXPECT_GT(cx(1), cx(0) + 10);
  EXPECT_DOUBLE_EQ(cy(1), cy(0));
  EXPECT_LT(cy(3), cy(0) - 10);  // y 100 is above y 0
  EXPECT_DOUBLE_EQ(cx(3), cx(0));
  EXPECT_GT(cx(8), cx(5));
  // The waypoint without a finite x stands below the map.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9}) EXPECT_GT(cy(7), cy(i) + 20) << i;
}

TEST_F(PictureTest, LinksArrowheadsWaysAndPairs) {
  EXPECT_EQ(linksOf({"file1-paths", "file2-paths"}, false), (std::set<std::string>{"0-1", "5-6", "8-9"}));
  EXPECT_EQ(linksOf({"file1-paths-one-way"}, true),
            (std::set<std::string>{"1-2", "3-0", "7-0"}));
  EXPECT_EQ(xpath("count(//*[@id='file2-paths-one-way'])"), "0");
  EXPECT_EQ(linksOf({"file1-ways-one-way"}, true), (std::set<std::string>{"5-6"}));
  EXPECT_EQ(xpath("count(//*[@id='file1-ways'])"), "0");
  EXPECT_EQ(xpath("string(//*[@id='file1-ways-one-way']/@stroke-dasharray)").empty(), false);
  EXPECT_EQ(linksOf({"file1-pairs"}, false), (std::set<std::string>{"0-3"}));
  // A triangle for each link that runs one way only.
  auto triangles = [&](const std::string& id) {
    std::string d = xpath("//*[@id='" + id + "']/*/@d");
    return std::count(d.begin(), d.end(), 'Z');
  };
  EXPECT_EQ(triangles("file1-path-arrowheads"), 3);
  EXPECT_EQ(triangles("file1-way-arrowheads"), 1);
  EXPECT_EQ(xpath("count(//*[@id='links']//*[local-name()='line'])"), "0");
}

TEST_F(PictureTest, RingsAndHollowWaypoints) {
  EXPECT_EQ(ids("//*[local-name()='circle'][@class='ring-no-paths']/.."), (std::set<std::string>{"wp2"}));
  EXPECT_EQ(ids("//*[local-name()='circle'][@class='ring-not-reached']/.."), (std::set<std::string>{"wp3", "wp7"}));
  EXPECT_EQ(ids("//*[local-name()='circle'][@class='hollow']/.."), (std::set<std::string>{"wp4"}));
  // Exempt, so no warning; but a dead end that no path leads to all the same.
  EXPECT_EQ(ids("//*[local-name()='circle'][@class='ring-no-paths-exempt']/.."), (std::set<std::string>{"wp4"}));
  EXPECT_EQ(ids("//*[local-name()='circle'][@class='ring-not-reached-exempt']/.."), (std::set<std::string>{"wp4"}));
}

TEST_F(PictureTest, TooltipsAndEscapedMapName) {
  EXPECT_EQ(xpath("string(//*[@id='wp2']/*[local-name()='title'])"),
            "Waypoint 2 (file 1, its waypoint 2)\n"
            "x 100, y 100, z 16\n"
            "flags 0x00000000\n"
            "paths to (0): none\n"
            "reached from: 1\n"
            "WARNING: Waypoint 2 has got no paths!");
  EXPECT_EQ(xpath("string(//*[@id='wp5']/*[local-name()='title'])"),
            "Waypoint 5 (file 1, its waypoint 5)\n"
            "x 200, y 0, z 16\n"
            "flags 0x00200000, way bit\n"
            "paths to (1): 6\n"
            "ways to (1): 6\n"
            "reached from: 6");
  EXPECT_EQ(xpath("string(//*[@id='wp7']/*[local-name()='title'])"),
            "Waypoint 7 (file 1, its waypoint 7)\n"
            "x nan, y 50, z 16\n"
            "not drawn to scale: x or y is not finite\n"
            "flags 0x00000000\n"
            "paths to (1): 0\n"
            "reached from: none\n"
            "WARNING: No paths leading to waypoint 7 !");
  EXPECT_EQ(xpath("string(//*[@id='wp9']/*[local-name()='title'])").substr(0, 36), "Waypoint 9 (file 2, its waypoint 1)\n");
  // The bytes of the map name, as text: the markup characters escaped in the
  // file and read back by the parser, the byte that is not UTF-8 spelt out.
  EXPECT_EQ(xpath("string(/*/*[local-name()='title'])"), "a<b&c\\xff: first.wpt + second.wpt");
  EXPECT_EQ(xpath("string(//*[@id='legend']/*[local-name()='text'][1])"), "Map: a<b&c\\xff");
  EXPECT_EQ(xpath("string(//*[@id='legend']/*[local-name()='text'][3])"),
            "    description: one < two & \\xe9t\\xe9\\nthree");
}

}  // namespace

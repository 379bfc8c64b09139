// End-to-end tests of the navmeld program: scripted standard input, its
// exact output, the file it writes and its exit status.
//
// The same cases run against navmeld.exe under Wine when NAVMELD_WINE_RUN
// names the command that runs a Windows program: its standard output is in
// the text mode of Windows, so every line ends with "\r\n" there.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "merge_status.h"
#include "test_support.h"
#include "wpt_builder.h"

namespace {

#ifdef NAVMELD_WINE_RUN
const std::vector<std::string> kCommand = {NAVMELD_WINE_RUN, NAVMELD_PATH};
const char kLineEnd[] = "\r\n";
#else
const std::vector<std::string> kCommand = {NAVMELD_PATH};
const char kLineEnd[] = "\n";
#endif

// `text` with its line ends as the program under test writes them.
std::string lines(const std::string& text) { return withLineEnds(text, kLineEnd); }

const char kFirstPrompt[] = "Please enter the name of the first .wpt file to combine:";
const char kSecondPrompt[] = "Please enter the name of the second .wpt file to combine:";
const char kPressAnyKey[] = "Press any key to exit\n";

WptWaypoint waypoint(uint32_t flags, std::vector<int16_t> paths, std::vector<int16_t> ways = {}) {
  WptWaypoint w;
  w.flags = flags;
  w.origin[0] = 0x44000000u + flags;
  w.origin[1] = 0x0a1a0a0du;  // CR LF, Ctrl-Z, LF: what a text-mode read or write would change
  w.paths = std::move(paths);
  w.ways = std::move(ways);
  return w;
}

// Axis: three waypoints, a way between 0 and 1, waypoint 2 unreached.
WptFile axisFile(const std::string& mapname) {
  WptFile f;
  f.mapname = mapname;
  f.description = "axis";
  f.pairs = {{0, 1}};
  f.waypoints = {waypoint(0x00200000u, {1}, {1}), waypoint(0x00200000u, {0}, {0}), waypoint(0, {0})};
  return f;
}

// Allies: two waypoints; its 1 has no paths and is a camp (exempt).
WptFile alliesFile() {
  WptFile f;
  f.version = 6;
  f.mapname = "ignored";
  f.waypoints = {waypoint(0, {1, 0}), waypoint(0x00004000u, {})};
  return f;
}

// What navmeld writes for axisFile + alliesFile.
std::string mergedBytes(const std::string& mapname) {
  WptFile f;
  f.mapname = mapname;
  f.description = "Combined waypoints for\n\n" + mapname + "\n";
  f.pairs = {{0, 1}};
  f.waypoints = {waypoint(0x00200000u, {1}, {1}), waypoint(0x00200000u, {0}, {0}), waypoint(0, {0}),
                 waypoint(0, {4, 3}), waypoint(0x00004000u, {})};
  return encodeWpt(f);
}

// What navmeld writes when the second file fails: axisFile alone.
std::string firstAloneBytes(const std::string& mapname) {
  WptFile f = axisFile(mapname);
  f.description = "Combined waypoints for\n\n" + mapname + "\n";
  return encodeWpt(f);
}

class NavmeldTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const WptFile& file) { ASSERT_TRUE(writeBytes(dir_.file(name), encodeWpt(file))); }
  ProgramRun run(const std::string& input, long fileSizeLimit = 0) {
    return runDetached(kCommand, dir_.path(), input, fileSizeLimit);
  }
  TempDir dir_;
};

TEST_F(NavmeldTest, MergesTwoFilesIntoTheCombinedFile) {
  put("dod_x_axis.wpt", axisFile("dod_x"));
  put("dod_x_allies.wpt", alliesFile());
  ProgramRun r = run("dod_x_axis.wpt\r\ndod_x_allies.wpt\r\n \r\n");
  EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) + "loading waypoint file: dod_x_axis.wpt\n" + kSecondPrompt +
                                "loading waypoint file: dod_x_allies.wpt\n"
                                "Saving dod_xcombined.wpt\n"
                                "WARNING: No paths leading to waypoint 2 !\n"
                                "Done!\n" +
                                kPressAnyKey));
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir_.file("dod_xcombined.wpt")), mergedBytes("dod_x"));
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"dod_x_allies.wpt", "dod_x_axis.wpt", "dod_xcombined.wpt"}));
}

// navmeld FIRST SECOND: the dialogue's merge, messages, result and exit
// status, without its prompts and key wait.
TEST_F(NavmeldTest, TwoNamesOnTheCommandLineRunTheSameMerge) {
  put("dod_x_axis.wpt", axisFile("dod_x"));
  put("dod_x_allies.wpt", alliesFile());
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string output;
    const char* result;  // the bytes expected of dod_xcombined.wpt: "merged", "first", or none
  };
  const Case cases[] = {
      {{"dod_x_axis.wpt", "dod_x_allies.wpt"}, 0,
       "loading waypoint file: dod_x_axis.wpt\nloading waypoint file: dod_x_allies.wpt\nSaving dod_xcombined.wpt\n"
       "WARNING: No paths leading to waypoint 2 !\nDone!\n",
       "merged"},
      {{"dod_x_axis.wpt", "missing.wpt"}, kFirstFileAlone,
       "loading waypoint file: dod_x_axis.wpt\nloading waypoint file: missing.wpt\ncould not load missing.wpt!\n"
       "Saving dod_xcombined.wpt\nWARNING: No paths leading to waypoint 2 !\nDone!\n",
       "first"},
      {{"missing.wpt", "dod_x_allies.wpt"}, kNothingWritten, "loading waypoint file: missing.wpt\ncould not load missing.wpt!\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    std::remove(dir_.file("dod_xcombined.wpt").c_str());
    std::vector<std::string> command = kCommand;
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun r = runDetachedApart(command, dir_.path(), "not a name\n");
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    EXPECT_EQ(r.output, lines(c.output));
    EXPECT_EQ(r.errors, "");
    const std::string result = std::string(c.result);
    if (result.empty()) {
      EXPECT_FALSE(fileExists(dir_.file("dod_xcombined.wpt")));
    } else {
      EXPECT_EQ(readFileBytes(dir_.file("dod_xcombined.wpt")),
                result == "merged" ? mergedBytes("dod_x") : firstAloneBytes("dod_x"));
    }
  }
}

TEST_F(NavmeldTest, WrongCommandLineIsAUsageError) {
  put("a.wpt", axisFile("m"));
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"a.wpt"}, "two waypoint files are needed, not 1"},
      {{"a.wpt", "a.wpt", "a.wpt"}, "two waypoint files are needed, not 3"},
      {{"--bogus", "a.wpt", "a.wpt"}, "unknown option '--bogus'"},
      {{"a.wpt", "a.wpt", "-x"}, "unknown option '-x'"},
      {{"--help=me"}, "option '--help' takes no value"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command = kCommand;
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun r = runDetachedApart(command, dir_.path(), "a.wpt\na.wpt\n");
    EXPECT_EQ(r.exitStatus, 2) << c.error;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.errors, lines(std::string("navmeld: ") + c.error +
                              "\nUsage: navmeld\n   or: navmeld FIRST.wpt SECOND.wpt\n"
                              "Try 'navmeld --help' for more information.\n"));
  }
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"a.wpt"});
  std::string helpText;
  for (const char* help : {"--help", "-h", "--he"}) {
    std::vector<std::string> command = kCommand;
    command.push_back(help);
    ProgramRun r = runDetachedApart(command, dir_.path(), "");
    EXPECT_EQ(r.exitStatus, 0) << help;
    EXPECT_EQ(r.output.rfind(lines("Usage: navmeld\n"), 0), 0u) << r.output;
    EXPECT_NE(r.output.find(lines("\n  -h, --help ")), std::string::npos) << r.output;
    if (helpText.empty()) helpText = r.output;
    EXPECT_EQ(r.output, helpText) << help;
  }
#ifndef NAVMELD_WINE_RUN
  // Written to a full disk, the help is an error.
  ProgramRun full = runDetachedApart({"/bin/sh", "-c", std::string(NAVMELD_PATH) + " --help >/dev/full"},
                                     dir_.path(), "");
  EXPECT_EQ(full.exitStatus, 1);
  EXPECT_EQ(full.errors, "navmeld: cannot write to standard output\n");
#endif
}

TEST_F(NavmeldTest, ExistingResultIsReplaced) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), std::string(5000, 'x')));
  ProgramRun r = run("a.wpt b.wpt");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), mergedBytes("m"));
}

TEST_F(NavmeldTest, FirstFileThatCannotBeLoadedEndsTheDialogue) {
  ProgramRun r = run("nothing.wpt\nb.wpt\n");
  EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) +
                                "loading waypoint file: nothing.wpt\n"
                                "could not load nothing.wpt!\n" +
                                kPressAnyKey));
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(NavmeldTest, SecondFileThatIsRefusedStillWritesTheFirst) {
  put("a.wpt", axisFile("dod_y"));
  WptFile big;
  big.waypoints.assign(512, waypoint(0, {0}));
  put("big.wpt", big);
  ProgramRun r = run("a.wpt\nbig.wpt\n");
  EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                                "loading waypoint file: big.wpt\n"
                                "Waypoint file use 512 waypoints! 512 per waypoint file is MAX!\n"
                                "Saving dod_ycombined.wpt\n"
                                "WARNING: No paths leading to waypoint 2 !\n"
                                "Done!\n" +
                                kPressAnyKey));
  EXPECT_EQ(r.exitStatus, kFirstFileAlone);
  EXPECT_EQ(readFileBytes(dir_.file("dod_ycombined.wpt")), firstAloneBytes("dod_y"));
}

TEST_F(NavmeldTest, EmptyMapNameWritesCombinedWpt) {
  put("a.wpt", axisFile(""));
  put("b.wpt", alliesFile());
  ProgramRun r = run("a.wpt\nb.wpt\n");
  EXPECT_EQ(r.exitStatus, 0);
  std::string bytes = readFileBytes(dir_.file("combined.wpt"));
  EXPECT_EQ(bytes, mergedBytes(""));
  EXPECT_EQ(bytes.substr(52, 26), std::string("Combined waypoints for\n\n\n") + '\0');
}

TEST_F(NavmeldTest, MapNameCannotLeadOutOfTheWorkingDirectory) {
  put("a.wpt", axisFile("../escape"));
  put("b.wpt", alliesFile());
  ProgramRun r = run("a.wpt\nb.wpt\n");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_NE(r.output.find(lines("Saving .._escapecombined.wpt\n")), std::string::npos) << r.output;
  // The header and the description keep the map name as it is.
  EXPECT_EQ(readFileBytes(dir_.file(".._escapecombined.wpt")), mergedBytes("../escape"));
}

TEST_F(NavmeldTest, InputThatEndsBeforeANameWritesNothing) {
  put("a.wpt", axisFile("m"));
  ProgramRun none = run("  \n");
  EXPECT_EQ(none.output, lines(std::string(kFirstPrompt) + "ERROR: No file name given!\n" + kPressAnyKey));
  EXPECT_EQ(none.exitStatus, 1);

  ProgramRun one = run("a.wpt\n");
  EXPECT_EQ(one.output, lines(std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                                  "ERROR: No file name given!\n" + kPressAnyKey));
  EXPECT_EQ(one.exitStatus, 1);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"a.wpt"});
}

// Each failed write names its cause on the line after navmeld's message,
// and leaves the earlier result as it was and nothing else.
TEST_F(NavmeldTest, FailedWriteSaysWhyAndKeepsTheEarlierResult) {
  struct Case {
    const char* what;
    int paths;           // of the second file's first waypoint: the result's size
    long sizeLimit;      // on the files navmeld writes, when above 0
    bool folderAtName;   // a folder stands at the result's name
    bool fullFolder;     // the working folder is a file system with no room for the result
    const char* reason;  // as navmeld prints it
  };
#ifdef NAVMELD_WINE_RUN
  // What Wine says: the host's limit on file sizes cuts a write short
  // without a Windows error, which the C runtime reads as an invalid
  // argument. A full folder cannot be had there, as the Wine server renames
  // files outside the test's own mounts.
  const Case cases[] = {
      {"size limit", 4000, 4096, false, false, "(Invalid argument)"},
      {"folder at the name", 1, 0, true, false, "(Access denied)"},
  };
#else
  const Case cases[] = {
      // A result twice the limit, and one just past it, whose last bytes
      // the C library may still hold when the file is closed.
      {"size limit", 4000, 4096, false, false, "(File too large)"},
      {"size limit, just past it", 2100, 4096, false, false, "(File too large)"},
      {"folder at the name", 1, 0, true, false, "(Is a directory)"},
      {"full file system", 20000, 0, false, true, "(No space left on device)"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir full;
    std::unique_ptr<SmallFileSystem> small;
    std::string folder = dir_.path(), names = "a.wpt\nb.wpt\n", shown = "";
    if (c.fullFolder) {
      small.reset(new SmallFileSystem(full.path(), 16 * 1024));
      if (!small->mounted()) {
        std::printf("skipped: %s\n", small->why().c_str());
        continue;
      }
      // The files are read from elsewhere; the result is written there.
      folder = full.path();
      shown = dir_.path() + "/";
      names = shown + "a.wpt\n" + shown + "b.wpt\n";
    }
    put("a.wpt", axisFile("m"));
    WptFile large = alliesFile();
    large.waypoints[0].paths.assign(size_t(c.paths), 0);  // the result outgrows the room
    put("b.wpt", large);
    const std::string result = folder + "/mcombined.wpt";
    const std::string earlier = "an earlier result";
    std::filesystem::remove_all(result);
    if (c.folderAtName) {
      ASSERT_TRUE(std::filesystem::create_directory(result));
      ASSERT_TRUE(writeBytes(result + "/keep", earlier));
    } else {
      ASSERT_TRUE(writeBytes(result, earlier));
    }
    ProgramRun r = runDetached(kCommand, folder, names, c.sizeLimit);
    EXPECT_EQ(r.output, lines(std::string(kFirstPrompt) + "loading waypoint file: " + shown + "a.wpt\n" +
                              kSecondPrompt + "loading waypoint file: " + shown + "b.wpt\n"
                              "Saving mcombined.wpt\n"
                              "WARNING: No paths leading to waypoint 2 !\n"
                              "ERROR: Could not write mcombined.wpt!\n" +
                              c.reason + "\n" + kPressAnyKey));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(readFileBytes(c.folderAtName ? result + "/keep" : result), earlier);
    if (c.fullFolder) {
      EXPECT_EQ(full.entries(), std::vector<std::string>{"mcombined.wpt"});
    } else {
      EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
    }
  }
}

#ifdef NAVMELD_WINE_RUN
// The result reaches the disk before it gets its name: it is flushed while
// it still has its temporary one (the Wine server renames it, out of the
// trace's sight).
TEST_F(NavmeldTest, ResultIsFlushedBeforeItIsRenamed) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  std::vector<std::string> command = kCommand, calls;
  command.insert(command.end(), {"a.wpt", "b.wpt"});
  std::string why;
  if (!traceFileCalls(command, dir_.path(), &calls, &why)) GTEST_SKIP() << why;
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), mergedBytes("m"));
  std::string trace;
  for (const std::string& call : calls) trace += call + "\n";
  EXPECT_TRUE(flushedUnderTemporaryName(calls, dir_.path())) << trace;
}
#endif

TEST_F(NavmeldTest, NameAtTheBoundIsCutAndRefused) {
  put("a.wpt", axisFile("m"));
  const std::string cut = std::string(4096, 'n') + "...";
  ProgramRun first = run(std::string(3 * 4096, 'n') + " a.wpt\n");
  EXPECT_EQ(first.output, lines(std::string(kFirstPrompt) + "loading waypoint file: " + cut + "\ncould not load " +
                                    cut + "!\n" + kPressAnyKey));
  EXPECT_EQ(first.exitStatus, 1);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"a.wpt"});

  // A second name cut short fails like any second file: the first is written.
  ProgramRun second = run("a.wpt\n" + std::string(5000, 'n') + "\n");
  EXPECT_EQ(second.output, lines(std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                                     "loading waypoint file: " + cut + "\ncould not load " + cut +
                                     "!\nSaving mcombined.wpt\nWARNING: No paths leading to waypoint 2 !\nDone!\n" +
                                     kPressAnyKey));
  EXPECT_EQ(second.exitStatus, kFirstFileAlone);
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), firstAloneBytes("m"));
}

// A NUL byte would end the name that is opened before the name that was
// read. Such a name is refused unopened, shown up to the NUL with "..."
// behind it, and nothing after it is read: not even a file named as shown
// ("a.wpt...") is opened.
TEST_F(NavmeldTest, NameWithANulByteIsNeverOpened) {
  put("a.wpt", axisFile("m"));
  put("a.wpt...", axisFile("shown"));
  put("b.wpt", alliesFile());
  const std::string nul(1, '\0');
  const std::string firstRefused = std::string(kFirstPrompt) +
                                   "loading waypoint file: a.wpt...\ncould not load a.wpt...!\n" + kPressAnyKey;
  const std::string secondRefused = std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                                    "loading waypoint file: b.wpt...\ncould not load b.wpt...!\n"
                                    "Saving mcombined.wpt\nWARNING: No paths leading to waypoint 2 !\nDone!\n" +
                                    kPressAnyKey;
  struct Case {
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      // The word reaches the bound only with the bytes behind the NUL.
      {"a.wpt" + nul + std::string(4090, 'x') + "\nb.wpt\n", firstRefused},
      // Longer: the rest of it must not become the second name.
      {"a.wpt" + nul + std::string(5000, 'x') + " b.wpt\n", firstRefused},
      {"a.wpt" + nul + "\nb.wpt\n", firstRefused},
      {"a.wpt\nb.wpt" + nul + "b.wpt\n", secondRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    std::remove(dir_.file("mcombined.wpt").c_str());
    ProgramRun r = run(c.input);
    EXPECT_EQ(r.output, lines(c.output));
    bool secondName = c.output == secondRefused;
    EXPECT_EQ(r.exitStatus, secondName ? kFirstFileAlone : kNothingWritten);
    EXPECT_EQ(fileExists(dir_.file("mcombined.wpt")), secondName);
    if (secondName) {
      EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), firstAloneBytes("m"));
    }
    EXPECT_FALSE(fileExists(dir_.file("showncombined.wpt")));
  }
}

// Map names that make a Windows device of the result's name: there, the
// bytes would go to the device itself; a folder copied there from Linux
// would hold a file that cannot be opened.
TEST_F(NavmeldTest, ResultNameNeverNamesAWindowsDevice) {
  put("b.wpt", alliesFile());
  struct Case {
    const char* mapname;
    const char* result;
  };
  const Case cases[] = {
      {"CON.", "_CON.combined.wpt"},   {"aux.x", "_aux.xcombined.wpt"}, {"COM1.", "_COM1.combined.wpt"},
      {"LPT1.", "_LPT1.combined.wpt"}, {"PRN.", "_PRN.combined.wpt"},   {"CONOUT$.", "_CONOUT$.combined.wpt"},
      {"NUL.", "_NUL.combined.wpt"},   {"CON", "CONcombined.wpt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapname);
    put("a.wpt", axisFile(c.mapname));
    ProgramRun r = run("a.wpt\nb.wpt\n");
    EXPECT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find(lines("Saving " + std::string(c.result) + "\nWARNING: No paths leading to waypoint 2 !\nDone!\n")),
              std::string::npos)
        << r.output;
    EXPECT_EQ(readFileBytes(dir_.file(c.result)), mergedBytes(c.mapname));
    std::remove(dir_.file(c.result).c_str());
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt"}));
  }
}

// navmeld started as the world may start it: with descriptors closed, output
// into a pipe that is closed early, endless or special input, a memory limit,
// signals. Each run has a time limit, so a navmeld that blocks fails the test
// instead of hanging it. The first two cases run under Wine as well; the
// rest are about POSIX files, signals and terminals.
class NavmeldHostileTest : public NavmeldTest {
 protected:
  struct Start {
    std::string input = "a.wpt\nb.wpt\n";  // names, written to a file for standard input
    const char* inputPath = nullptr;        // read from here instead
    bool closeInput = false;
    bool closeOutput = false;               // descriptors 1 and 2
    bool outputPipe = false;                // into a page-sized pipe; *readEnd gets its end
    long addressSpace = 0;                  // a limit on the memory it may map
    bool withoutProc = false;               // in a mount namespace without /proc
    long failingCall = -1;                  // this system call fails with failingErrno
    int failingErrno = EIO;
  };

  // Starts navmeld in the folder, in a session of its own (no terminal).
  pid_t start(const Start& how, int* readEnd = nullptr) {
    const std::string names = io_.file("names");
    EXPECT_TRUE(writeBytes(names, how.input));
    DetachedStart detached;
    detached.command = kCommand;
    detached.folder = dir_.path();
    detached.inputPath = how.inputPath ? how.inputPath : names;
    detached.outputPath = io_.file("output");
    detached.closeInput = how.closeInput;
    detached.closeOutput = how.closeOutput;
    detached.outputPipe = how.outputPipe;
    detached.addressSpace = how.addressSpace;
    detached.withoutProc = how.withoutProc;
    detached.failingCall = how.failingCall;
    detached.failingErrno = how.failingErrno;
    return startDetached(detached, readEnd);
  }

  // The wait status once it has ended; a navmeld that is still running after
  // a minute is killed and the test fails.
  int waitFor(pid_t pid) {
    int status = waitForEnd(pid);
    if (status == -1) ADD_FAILURE() << "navmeld did not end";
    return status;
  }

  std::string output() { return readFileBytes(io_.file("output")); }

  // Two files of 511 waypoints without paths: writing their merge prints
  // some 90 KB of warnings, which a page-sized pipe that nobody reads stops
  // halfway, with the temporary file open.
  void putLoudPair() {
    WptFile first;
    first.mapname = "m";
    first.waypoints.assign(511, waypoint(0, {}));
    put("a.wpt", first);
    put("b.wpt", first);
  }
  std::string loudPairMerged() {
    WptFile merged;
    merged.mapname = "m";
    merged.description = "Combined waypoints for\n\nm\n";
    merged.waypoints.assign(1022, waypoint(0, {}));
    return encodeWpt(merged);
  }

  TempDir io_;  // standard input and output of the runs, outside the folder
};

TEST_F(NavmeldHostileTest, ClosedStandardDescriptorsNeverLandInTheResult) {
  // Enough warnings to fill the output buffer while the result is written.
  putLoudPair();
  Start noOutput;
  noOutput.closeOutput = true;
  int status = waitFor(start(noOutput));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), loudPairMerged());
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));

  Start noInput;
  noInput.closeInput = true;
  status = waitFor(start(noInput));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output(), lines(std::string(kFirstPrompt) + "ERROR: No file name given!\n" + kPressAnyKey));
}

TEST_F(NavmeldHostileTest, EndlessInputEndsTheDialogueAtOnce) {
  Start zeros;
  zeros.inputPath = "/dev/zero";
  int status = waitFor(start(zeros));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The name ends at its first byte, a NUL: shown as nothing and "...".
  EXPECT_EQ(output(),
            lines(std::string(kFirstPrompt) + "loading waypoint file: ...\ncould not load ...!\n" + kPressAnyKey));
  EXPECT_TRUE(dir_.entries().empty());

  // White space without end counts against the bound as well.
  put("a.wpt", axisFile("m"));
  Start blanks;
  blanks.input = std::string(3 * 4096, ' ') + "a.wpt\nb.wpt\n";
  status = waitFor(start(blanks));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output(), lines(std::string(kFirstPrompt) + "ERROR: No file name given!\n" + kPressAnyKey));
}

#ifndef NAVMELD_WINE_RUN
// Wine does not take key presses from the terminal while standard input is
// redirected, so navmeld.exe's key wait is tested on a Windows console of
// its own instead (key_wait_win32_test.cpp).

// Reads from the pseudo-terminal until `text` has appeared or time is up.
bool readUntil(int master, const std::string& text, std::string* seen) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen->find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen->append(buffer, size_t(n));
  }
  return true;
}

// Starts navmeld in `folder` on a new pseudo-terminal, with standard input
// read from the file `names`; *master is the terminal's other end. -1 when
// the terminal cannot be made.
// With ignoreHangUp, navmeld starts with SIGHUP ignored, as nohup starts it.
pid_t startOnTerminal(const std::string& folder, const std::string& names, int* master, bool ignoreHangUp = false) {
  pid_t pid = forkpty(master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    rlimit noCore{0, 0};  // a signal that dumps core leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    if (ignoreHangUp) signal(SIGHUP, SIG_IGN);
    int in = open(names.c_str(), O_RDONLY);
    if (in < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(in, 0);
    execl(NAVMELD_PATH, NAVMELD_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Reads the terminal into *seen until `pid` ends, within a generous bound;
// true when it ended, with its wait status, and false when it had to be
// killed.
bool readUntilEnd(pid_t pid, int master, std::string* seen, int* status) {
  pid_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((done = waitpid(pid, status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    char buffer[512];
    if (poll(&p, 1, 20) > 0) {
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) seen->append(buffer, size_t(n));
    }
  }
  if (done == pid) return true;
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}

TEST_F(NavmeldTest, CommandFormEndsWithoutAKeyOnATerminal) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir_.path().c_str()) != 0) _exit(127);
    execl(NAVMELD_PATH, NAVMELD_PATH, "a.wpt", "b.wpt", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GE(pid, 0);
  std::string seen;
  int status = 0;
  const bool ended = readUntilEnd(pid, master, &seen, &status);
  close(master);
  ASSERT_TRUE(ended) << "waited on its terminal: " << seen;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(seen.find("Press any key"), std::string::npos) << seen;
  EXPECT_TRUE(fileExists(dir_.file("mcombined.wpt")));
}

TEST_F(NavmeldTest, KeyWaitReadsTheTerminalNotStandardInput) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  // More input than the two names: none of it may answer the key wait.
  ASSERT_TRUE(writeBytes(dir_.file("names.txt"), "a.wpt\nb.wpt\n \n\n\nmore\n"));

  int master = -1;
  pid_t pid = startOnTerminal(dir_.path(), dir_.file("names.txt"), &master);
  ASSERT_GE(pid, 0);
  std::string seen;
  ASSERT_TRUE(readUntil(master, "Press any key to exit", &seen)) << seen;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended without a key press";

  ASSERT_EQ(write(master, "k", 1), 1);
  const bool ended = readUntilEnd(pid, master, &seen, &status);
  ASSERT_TRUE(ended) << "did not end on a key press";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string afterWait = seen.substr(seen.find("Press any key to exit") + 21);
  EXPECT_EQ(afterWait.find('k'), std::string::npos) << "the key was echoed: " << seen;
  close(master);
  EXPECT_TRUE(fileExists(dir_.file("mcombined.wpt")));
}
TEST_F(NavmeldHostileTest, SpecialFilesAreRefusedWithoutBlocking) {
  put("a.wpt", axisFile("m"));
  ASSERT_EQ(mkfifo(dir_.file("fifo.wpt").c_str(), 0644), 0);
  Start fifoFirst;
  fifoFirst.input = "fifo.wpt\nb.wpt\n";
  int status = waitFor(start(fifoFirst));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output(), std::string(kFirstPrompt) + "loading waypoint file: fifo.wpt\ncould not load fifo.wpt!\n" +
                          kPressAnyKey);

  Start deviceSecond;
  deviceSecond.input = "a.wpt\n/dev/urandom\n";
  status = waitFor(start(deviceSecond));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFirstFileAlone);
  EXPECT_NE(output().find("could not load /dev/urandom!\nSaving mcombined.wpt\n"), std::string::npos) << output();
}

TEST_F(NavmeldHostileTest, ClosedPipeDoesNotCutTheWriteShort) {
  putLoudPair();
  int out = -1;
  Start piped;
  piped.outputPipe = true;
  pid_t pid = start(piped, &out);
  std::string seen;
  EXPECT_TRUE(readUntil(out, "Saving mcombined.wpt", &seen)) << seen;
  close(out);  // as `navmeld | head -1` does
  int status = waitFor(pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), loudPairMerged());
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
}

TEST_F(NavmeldHostileTest, SignalDuringTheWriteRemovesTheTemporaryFile) {
  putLoudPair();
  const std::string earlier = "an earlier result";
  ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), earlier));
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    int out = -1;
    Start piped;
    piped.outputPipe = true;
    pid_t pid = start(piped, &out);
    std::string seen;
    EXPECT_TRUE(readUntil(out, "Saving mcombined.wpt", &seen)) << seen;
    // Nobody reads on: navmeld stops in the middle of the write.
    EXPECT_TRUE(isWritingIn(pid, dir_.path()));
    kill(pid, signal);
    int status = waitFor(pid);
    close(out);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
    EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), earlier);
  }
}

// No handler sees SIGKILL (nor the memory killer, nor a power cut): the
// result is written without a name of its own until it is whole, so no part
// of one is ever left; only a kill in the moment between its naming and its
// rename leaves it whole under its temporary name. With /proc, and without
// it, where the nameless file is linked by its descriptor.
class KilledWriteTest : public NavmeldHostileTest {
 protected:
  void killAtRandomMoments(bool withoutProc) {
    // Two files of 511 waypoints with 10 000 paths each: a 20 MB result.
    WptFile large;
    large.mapname = "m";
    large.waypoints.assign(511, waypoint(0, std::vector<int16_t>(10000, 1)));
    put("a.wpt", large);
    put("b.wpt", large);
    WptFile merged = large;
    merged.description = "Combined waypoints for\n\nm\n";
    for (WptWaypoint& w : large.waypoints) w.paths.assign(10000, 512);
    merged.waypoints.insert(merged.waypoints.end(), large.waypoints.begin(), large.waypoints.end());
    const std::string whole = encodeWpt(merged);
    const std::string earlier = "an earlier result";
    std::mt19937 random(std::random_device{}());
    Start how;
    how.withoutProc = withoutProc;
    int cut = 0;
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), earlier));
      pid_t pid = start(how);
      while (!isWritingIn(pid, dir_.path()) && !hasEnded(pid))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
      kill(pid, SIGKILL);
      int status = waitFor(pid);
      ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 126) << "no mount namespace without /proc";
      const bool namedNotPlaced = removeNamedButNotPlaced(dir_.path(), whole);
      EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
      const std::string result = readFileBytes(dir_.file("mcombined.wpt"));
      if (namedNotPlaced) {
        EXPECT_EQ(result, earlier);
      } else if (result == earlier) {
        ++cut;
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
      } else {
        EXPECT_TRUE(result == whole) << "a result of " << result.size() << " bytes";
      }
    }
    EXPECT_GT(cut, 0) << "no run was killed in the middle of its write";
  }
};

TEST_F(KilledWriteTest, KilledAtAnyMomentOfALargeWriteLeavesNoTemporaryFile) { killAtRandomMoments(false); }

TEST_F(KilledWriteTest, WithoutProcTooNoPartOfTheResultIsLeft) {
  std::string why;
  if (!enterOwnMountNamespace(&why)) GTEST_SKIP() << why;
  killAtRandomMoments(true);
}

TEST_F(NavmeldHostileTest, MemoryThatRunsOutFailsTheMergeWithOneMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under a memory limit";
#endif
  put("a.wpt", axisFile("m"));
  // 67 MB of link nodes, under a limit of 40 MB for everything.
  WptFile huge;
  huge.waypoints.assign(511, waypoint(0, std::vector<int16_t>(32767, 0)));
  put("b.wpt", huge);
  Start limited;
  limited.addressSpace = long(40) << 20;
  int status = waitFor(start(limited));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFirstFileAlone);
  EXPECT_EQ(output(), std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                          "loading waypoint file: b.wpt\n"
                          "ZARVOK - Error allocating memory for path!"
                          "Saving mcombined.wpt\n"
                          "WARNING: No paths leading to waypoint 2 !\n"
                          "Done!\n" +
                          kPressAnyKey);
  // The second file failed as a whole: the result holds the first alone.
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), firstAloneBytes("m"));
}

TEST_F(NavmeldHostileTest, HangUpThatTheStarterIgnoresStaysIgnored) {
  // Started as `nohup navmeld`: a hang-up at the key wait does not end it,
  // and a key still does.
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  ASSERT_TRUE(writeBytes(io_.file("names"), "a.wpt\nb.wpt\n"));
  int master = -1;
  pid_t pid = startOnTerminal(dir_.path(), io_.file("names"), &master, true);
  ASSERT_GE(pid, 0);
  std::string seen;
  ASSERT_TRUE(readUntil(master, "Press any key to exit", &seen)) << seen;
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended by the hang-up";
  ASSERT_EQ(write(master, "k", 1), 1);
  status = waitFor(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(master);
}

// The result reaches the disk before it has any name, and its name after
// the rename, as strace sees it.
TEST_F(NavmeldHostileTest, ResultReachesTheDiskBeforeItsName) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), "an earlier result"));
  std::vector<std::string> command = kCommand, calls;
  command.insert(command.end(), {"a.wpt", "b.wpt"});
  std::string why;
  if (!traceFileCalls(command, dir_.path(), &calls, &why)) GTEST_SKIP() << why;
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), mergedBytes("m"));
  std::string trace;
  for (const std::string& call : calls) trace += call + "\n";
  EXPECT_EQ(flushOrderFault(calls, dir_.path(), "mcombined.wpt"), "") << trace;
}

// A flush of the new file that fails is a failed write: it never gets a
// name. A flush of the folder that fails after the rename leaves the new
// result in place: written, with a warning that a power cut may lose it.
TEST_F(NavmeldHostileTest, FailedFlushSaysWhatIsOnTheDisk) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  const std::string earlier = "an earlier result";
  const std::string head = std::string(kFirstPrompt) + "loading waypoint file: a.wpt\n" + kSecondPrompt +
                           "loading waypoint file: b.wpt\n"
                           "Saving mcombined.wpt\n"
                           "WARNING: No paths leading to waypoint 2 !\n";
  struct Case {
    const char* what;
    long call;
    int status;
    std::string tail;
    std::string result;
  };
  const Case cases[] = {
      {"the file's flush", SYS_fdatasync, kNothingWritten,
       "ERROR: Could not write mcombined.wpt!\n(Input/output error)\n", earlier},
      {"the folder's", SYS_fsync, kMerged,
       "WARNING: mcombined.wpt was written, but its folder could not be flushed to the disk (Input/output "
       "error); a power cut may still lose it!\nDone!\n",
       mergedBytes("m")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), earlier));
    Start failing;
    failing.failingCall = c.call;
    int status = waitFor(start(failing));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(output(), head + c.tail + kPressAnyKey);
    EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), c.result);
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
  }
  // With the second file refused, the result holds the first alone, and the
  // status says so whatever the folder's flush did.
  ASSERT_TRUE(writeBytes(dir_.file("b.wpt"), "not a waypoint file"));
  Start failing;
  failing.failingCall = SYS_fsync;
  int status = waitFor(start(failing));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kFirstFileAlone);
  EXPECT_NE(output().find("WARNING: mcombined.wpt was written, but its folder could not be flushed to the disk "
                          "(Input/output error); a power cut may still lose it!\nDone!\n"),
            std::string::npos)
      << output();
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), firstAloneBytes("m"));
}

// Whether navmeld is built with AddressSanitizer, whose leak check at the
// program's end reads /proc (the tests are built with the same flags).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakCheckNeedsProc = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakCheckNeedsProc = true;
#else
constexpr bool kLeakCheckNeedsProc = false;
#endif
#else
constexpr bool kLeakCheckNeedsProc = false;
#endif

// Without /proc and without the right to link a file by its descriptor
// (linkat fails with ENOENT, as the system has it then), the result is made
// under a temporary name of its own and written all the same.
TEST_F(NavmeldHostileTest, WithoutProcOrTheRightToLinkTheResultIsStillWritten) {
  std::string why;
  if (!enterOwnMountNamespace(&why)) GTEST_SKIP() << why;
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  ASSERT_TRUE(writeBytes(dir_.file("mcombined.wpt"), "an earlier result"));
  Start how;
  how.withoutProc = true;
  how.failingCall = SYS_linkat;
  how.failingErrno = ENOENT;
  const int status = waitFor(start(how));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_NE(WEXITSTATUS(status), 126) << "no mount namespace without /proc";
  if (kLeakCheckNeedsProc) {
    // The sanitizer's leak check fails the run at its end without /proc
    // (it cannot even read its options then): what navmeld said counts.
    EXPECT_NE(output().find("Saving mcombined.wpt\n"), std::string::npos) << output();
    EXPECT_NE(output().find("Done!\n"), std::string::npos) << output();
  } else {
    EXPECT_EQ(WEXITSTATUS(status), kMerged) << output();
  }
  EXPECT_EQ(readFileBytes(dir_.file("mcombined.wpt")), mergedBytes("m"));
  EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt", "mcombined.wpt"}));
}

// Another program writes to a file while navmeld reads it, switching it
// between two versions without end: through a shared mapping, whose written
// pages move neither the file's size nor its times, or with pwrite. Every
// run refuses the file; none merges a mixture of the two.
TEST_F(NavmeldHostileTest, FileThatAnotherProgramWritesIsRefusedEveryTime) {
  // Two versions of a 2 MB file, of one size, differing in every target.
  WptFile first;
  first.mapname = "m";
  first.waypoints.assign(500, waypoint(0, std::vector<int16_t>(2000, 1)));
  WptFile second = first;
  for (WptWaypoint& w : second.waypoints) w.paths.assign(2000, 2);
  const std::string versions[2] = {encodeWpt(first), encodeWpt(second)};
  put("b.wpt", alliesFile());
  std::vector<std::string> command = kCommand;
  command.insert(command.end(), {"a.wpt", "b.wpt"});
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "shared mapping" : "pwrite");
    ASSERT_TRUE(writeBytes(dir_.file("a.wpt"), versions[0]));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = fork();
    if (writer == 0) {
      const size_t size = versions[0].size();
      int fd = open(dir_.file("a.wpt").c_str(), O_RDWR);
      void* view = mapped ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : nullptr;
      if (fd < 0 || view == MAP_FAILED) _exit(1);
      if (mapped) close(fd);
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (int v = 1;; v = 1 - v) {
        if (mapped)
          std::memcpy(view, versions[v].data(), size);
        else if (pwrite(fd, versions[v].data(), size, 0) != ssize_t(size))
          _exit(1);
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer did not start";
    close(ready[0]);
    int refused = 0, merged = 0;
    for (int run = 0; run < 200; ++run) {
      ProgramRun r = runDetached(command, dir_.path(), "");
      if (r.exitStatus == 1 && r.output == "loading waypoint file: a.wpt\nERROR: a.wpt changed while it was read!\n")
        ++refused;
      else if (r.exitStatus == 0)
        ++merged;
      else
        ADD_FAILURE() << r.exitStatus << ": " << r.output;
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(refused, 200) << merged << " runs merged the file as it changed";
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"a.wpt", "b.wpt"}));
  }
}

// Every signal that ends navmeld on request, typed on its terminal or sent
// by another program, puts the terminal back as it was before the key wait.
TEST_F(NavmeldHostileTest, EndingSignalAtTheKeyWaitRestoresTheTerminal) {
  put("a.wpt", axisFile("m"));
  put("b.wpt", alliesFile());
  ASSERT_TRUE(writeBytes(io_.file("names"), "a.wpt\nb.wpt\n"));
  struct Case {
    const char* key;  // typed on the terminal; null: sent with kill()
    int signal;
  };
  const Case cases[] = {{"\x03", SIGINT},  {"\x1c", SIGQUIT},  // Ctrl-C, Ctrl-backslash
                        {nullptr, SIGHUP},  {nullptr, SIGINT},  {nullptr, SIGQUIT}, {nullptr, SIGTERM},
                        {nullptr, SIGUSR1}, {nullptr, SIGUSR2}, {nullptr, SIGALRM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.key ? " typed" : " sent"));
    int master = -1;
    pid_t pid = startOnTerminal(dir_.path(), io_.file("names"), &master);
    ASSERT_GE(pid, 0);
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    std::string seen;
    ASSERT_TRUE(readUntil(master, "Press any key to exit", &seen)) << seen;
    termios settings;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {  // until the key wait has switched echo off
      ASSERT_EQ(tcgetattr(terminal, &settings), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while ((settings.c_lflag & ECHO) && std::chrono::steady_clock::now() < deadline);
    ASSERT_FALSE(settings.c_lflag & ECHO);

    if (c.key) {
      ASSERT_EQ(write(master, c.key, 1), 1);
    } else {
      ASSERT_EQ(kill(pid, c.signal), 0);
    }
    int status = waitFor(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    ASSERT_EQ(tcgetattr(terminal, &settings), 0);
    EXPECT_TRUE(settings.c_lflag & ECHO);
    EXPECT_TRUE(settings.c_lflag & ICANON);
    close(terminal);
    close(master);
  }
}
#endif

}  // namespace

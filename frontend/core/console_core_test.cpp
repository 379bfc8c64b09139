// Tests of a console's core: the end told to its owner, and the console's
// bytes turned into text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console_core.h"
#include "meldpanel_fakes.h"

namespace {

// A console's core with an owner of its own, not the main window's.
TEST(ConsoleCoreTest, TellsItsOwnerOfTheEndOnce) {
  struct Owner : ConsoleOwner {
    void programEnded(ConsoleCore* console, int exitStatus) override {
      ends.push_back(console->title() + " " + std::to_string(exitStatus));
    }
    std::vector<std::string> ends;
  } owner;
  Events events;
  auto session = std::make_unique<FakeSession>(&events, nullptr);
  session->chunks = {"Saving mcombined.wpt\r\nDone!\r\n"};
  session->endPolls = 1;
  session->exitStatus = 3;
  ConsoleCore console(std::move(session), "navmeld: a + b", &owner);
  EXPECT_EQ(console.consoleReadable(), ConsoleCore::State::Closed);
  EXPECT_TRUE(owner.ends.empty());
  EXPECT_TRUE(console.checkEnd());
  EXPECT_TRUE(console.checkEnd());
  EXPECT_EQ(owner.ends, std::vector<std::string>{"navmeld: a + b 3"});
  EXPECT_EQ(console.savedName(), "mcombined.wpt");
}

TEST(ConsoleTextTest, CarriageReturnsGoAndCutCharactersWait) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {{"a\r\nb\r\n"}, {"a\nb\n"}},
      {{"a\r", "\nb"}, {"a", "\nb"}},
#ifdef _WIN32
      // navmeld prints in the ANSI code page (1252 under the tests); the
      // console shows meldpanel's UTF-8.
      {{"caf\xE9!"}, {"caf\xC3\xA9!"}},
      {{"\x80 5"}, {"\xE2\x82\xAC 5"}},
#else
      {{"caf\xE9!"}, {"caf\xE9!"}},  // bytes of no character cut off pass as they are
      // UTF-8: "ü" (C3 BC) and "€" (E2 82 AC) cut across reads.
      {{"gr\xC3", "\xBCn"}, {"gr", "\xC3\xBCn"}},
      {{"\xE2", "\x82", "\xAC!"}, {"", "", "\xE2\x82\xAC!"}},
      {{"x\xF0\x9F", "\x98\x80"}, {"x", "\xF0\x9F\x98\x80"}},
      // A broken sequence is not held back.
      {{"\xBC\xBC", "z"}, {"\xBC\xBC", "z"}},
      {{"\xC3z"}, {"\xC3z"}},
#endif
  };
  for (const Case& c : cases) {
    std::string pending;
    std::vector<std::string> texts;
    for (const std::string& read : c.reads) texts.push_back(decodeConsoleBytes(&pending, read.data(), read.size()));
    EXPECT_EQ(texts, c.texts);
  }
}

}  // namespace

/*
 * Checks where messages go by collecting them in a vector, one element for each sink call, so the
 * comparisons cover how the text is divided as well as its wording.
 */
#include "messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "waypoint_file.h"
#include "waypoint_store.h"
#include "wpt_builder.h"

namespace {

void collect(const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); }

TEST(MessagesTest, SinkReceivesEachMessageAndStandardOutputNothing) {
  TempDir dir;
  WptFile file;
  // A version past the newest one the loader accepts: it prints its opening line, then the
  // refusal, whose two lines are one message.
  file.version = 8;
  std::string path = dir.file("new%s.wpt");  // a % in the path is text, not a format
  ASSERT_TRUE(writeBytes(path, encodeWpt(file)));
  WaypointStore store{};

  std::vector<std::string> messages;
  StdoutCapture out;
  setMessageSink(collect, &messages);
  EXPECT_FALSE(loadWaypointFile(store, path.c_str(), false));
  // The sink holds a pointer to the local vector, so it is unset before the vector goes away.
  setMessageSink(nullptr, nullptr);
  printMessage("back on %s\n", "stdout");
  EXPECT_EQ(out.finish(), "back on stdout\n");
  EXPECT_EQ(messages, (std::vector<std::string>{"loading waypoint file: " + path + "\n",
                                                "Incompatible ZARVOK waypoint file version!\nWaypoints not loaded!\n"}));
}

TEST(MessagesTest, LongMessagesArriveWhole) {
  std::vector<std::string> messages;
  // Long enough that a small fixed formatting buffer would cut it.
  std::string name(5000, 'n');
  setMessageSink(collect, &messages);
  printMessage("could not load %s!\n", name.c_str());
  setMessageSink(nullptr, nullptr);
  EXPECT_EQ(messages, (std::vector<std::string>{"could not load " + name + "!\n"}));
}

}  // namespace

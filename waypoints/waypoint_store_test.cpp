#include "waypoint_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "link_pool.h"
#include "test_support.h"

namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { clearStore(); }
  void TearDown() override {
    setLinkNodeLimit(0);
    clearStore();
  }
};

std::vector<std::vector<int16_t>> nodesOf(const LinkNode* node) {
  std::vector<std::vector<int16_t>> nodes;
  for (; node; node = node->next)
    nodes.push_back({node->entries[0], node->entries[1], node->entries[2], node->entries[3]});
  return nodes;
}

using Nodes = std::vector<std::vector<int16_t>>;

TEST_F(StoreTest, AppendsFillNodesOfFourInOrder) {
  for (int t : {7, 3, 9, 3, 12}) appendPath(0, int16_t(t));
  EXPECT_EQ(nodesOf(g_store.pathHeads[0]), (Nodes{{7, 3, 9, 3}, {12, -1, -1, -1}}));
  EXPECT_EQ(countLinks(g_store.pathHeads[0]), 5u);
  EXPECT_EQ(g_store.pathHeads[1], nullptr);
}

TEST_F(StoreTest, AppendPathStoresAnyValue) {
  appendPath(2, 1000);  // names no waypoint: stored all the same
  appendPath(2, -5);
  EXPECT_EQ(nodesOf(g_store.pathHeads[2]), (Nodes{{1000, -5, -1, -1}}));
}

TEST_F(StoreTest, AppendingMinusOneChangesNothingVisible) {
  for (int t : {1, 2, 3, 4}) appendPath(0, int16_t(t));
  appendPath(0, -1);  // no empty entry: a new node that reads as empty
  EXPECT_EQ(countLinks(g_store.pathHeads[0]), 4u);
  appendPath(0, 5);  // fills the empty node's first entry
  EXPECT_EQ(nodesOf(g_store.pathHeads[0]), (Nodes{{1, 2, 3, 4}, {5, -1, -1, -1}}));
}

TEST_F(StoreTest, AppendWayNeedsBothEndsInUseWithTheWayBit) {
  g_store.waypointCount = 3;
  g_store.records[0].flags = kWayBit;
  g_store.records[1].flags = kWayBit;
  g_store.records[2].flags = 0;
  g_store.records[3].flags = kWayBit;  // beyond waypointCount

  struct Case {
    int16_t from, to;
    bool stored;
  };
  const Case cases[] = {
      {0, 1, true},  {1, 0, true},   {0, 0, true},    // both ends way waypoints
      {0, 2, false}, {2, 0, false},                   // one end lacks the bit
      {0, 3, false}, {3, 0, false},                   // index equal to waypointCount
      {-1, 0, false}, {0, -1, false}, {0, 1023, false},
  };
  StdoutCapture out;
  for (const Case& c : cases) {
    size_t before = c.from >= 0 ? countLinks(g_store.wayHeads[c.from]) : 0;
    appendWay(c.from, c.to);
    if (c.from >= 0) {
      EXPECT_EQ(countLinks(g_store.wayHeads[c.from]), before + (c.stored ? 1 : 0))
          << c.from << " -> " << c.to;
    }
  }
  EXPECT_EQ(out.finish(), "");
  EXPECT_EQ(nodesOf(g_store.wayHeads[0]), (Nodes{{1, 0, -1, -1}}));
  for (int slot = 0; slot < kMaxSlots; ++slot) EXPECT_EQ(g_store.pathHeads[slot], nullptr);
}

TEST_F(StoreTest, ResetClearsTablesAndKeepsCountersAndTexts) {
  g_store.waypointCount = 2;
  g_store.records[1] = WaypointRecord{kWayBit, {1, 2, 3}};
  g_store.pairs[0] = PairEntry{4, 5};
  g_store.pairCount = 7;
  g_store.linksHeld = true;
  std::snprintf(g_store.mapname, sizeof g_store.mapname, "dod_x");
  std::snprintf(g_store.description, sizeof g_store.description, "text");
  appendPath(1, 0);
  appendWay(1, 1);

  resetStore();

  EXPECT_EQ(g_store.waypointCount, 0);
  EXPECT_EQ(g_store.records[1].flags, 0u);
  EXPECT_EQ(g_store.records[1].origin[2], 0u);
  EXPECT_EQ(g_store.pathHeads[1], nullptr);
  EXPECT_EQ(g_store.wayHeads[1], nullptr);
  for (const PairEntry& pair : g_store.pairs) {
    EXPECT_EQ(pair.first, -1);
    EXPECT_EQ(pair.second, -1);
  }
  EXPECT_EQ(g_store.pairCount, 7);
  EXPECT_TRUE(g_store.linksHeld);
  EXPECT_STREQ(g_store.mapname, "dod_x");
  EXPECT_STREQ(g_store.description, "text");

  // The lists start afresh after a reset.
  appendPath(1, 9);
  EXPECT_EQ(nodesOf(g_store.pathHeads[1]), (Nodes{{9, -1, -1, -1}}));
}

TEST_F(StoreTest, ResetBeforeAnyLoadOnlyClearsTables) {
  appendPath(0, 1);  // linksHeld is still false: the node is not released
  const LinkNode* node = g_store.pathHeads[0];
  resetStore();
  EXPECT_EQ(g_store.pathHeads[0], nullptr);
  EXPECT_EQ(node->entries[0], 1);  // still readable: nothing was freed
}

TEST_F(StoreTest, AllocationFailureIsReportedOnceUntilCleared) {
  g_store.waypointCount = 1;
  g_store.records[0].flags = kWayBit;
  setLinkNodeLimit(1);
  StdoutCapture out;
  for (int t : {1, 2, 3, 4}) appendPath(0, int16_t(t));  // one node holds these
  EXPECT_FALSE(linkAllocationFailed());
  const int16_t more[] = {5, 6, 7, 8, 9};
  appendPaths(0, more, 5);
  appendPath(0, 10);
  appendWay(0, 0);
  EXPECT_TRUE(linkAllocationFailed());
  clearLinkAllocationFailure();
  appendWay(0, 0);
  EXPECT_EQ(out.finish(),
            "ZARVOK - Error allocating memory for path!"
            "ZARVOK - Error allocating memory for ways!");
  EXPECT_EQ(nodesOf(g_store.pathHeads[0]), (Nodes{{1, 2, 3, 4}}));
  EXPECT_EQ(g_store.wayHeads[0], nullptr);
}

TEST_F(StoreTest, LongChainsSpanManyPoolBlocks) {
  // Far more nodes than one block holds; every entry stays in order.
  const int links = 32767;
  for (int slot = 0; slot < 20; ++slot)
    for (int k = 0; k < links; ++k) appendPath(int16_t(slot), int16_t(k));
  for (int slot = 0; slot < 20; ++slot) {
    int expected = 0;
    bool inOrder = true;
    forEachLink(g_store.pathHeads[slot], [&](int16_t t) { inOrder = inOrder && t == expected++; });
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, links);
  }
}

}  // namespace

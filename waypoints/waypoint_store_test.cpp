#include "waypoint_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_pool.h"
#include "store_snapshot.h"
#include "test_support.h"

namespace {

class StoreTest : public ::testing::Test {
 protected:
  WaypointStore store{};
};

std::vector<std::vector<int16_t>> nodesOf(const LinkNode* node) {
  std::vector<std::vector<int16_t>> nodes;
  for (; node; node = node->next)
    nodes.push_back({node->entries[0], node->entries[1], node->entries[2], node->entries[3]});
  return nodes;
}

using Nodes = std::vector<std::vector<int16_t>>;

// The records that a way list may be kept from at once: only those in use.
// Around the ones in use here lie more records with the way bit, as the
// memory around the store may hold anything.
TEST(WayTargetsTest, OnlyRecordsInUseAreRead) {
  WaypointRecord records[48] = {};
  for (WaypointRecord& record : records) record.flags = kWayBit;
  const WaypointRecord* inUse = records + 16;
  const int32_t count = 16;
  const struct {
    std::vector<int16_t> targets;
    bool all;
  } cases[] = {
      {{}, true},
      {{0, 1, 2}, true},
      {{5, 3, 4, 4}, true},
      {{15}, true},
      {{-1, 0, 1}, false},  // below the first record
      {{-3, -2, -1}, false},
      {{-16}, false},
      {{14, 15, 16}, false},  // past the last in use
      {{16}, false},
      {{0, 2}, false},  // a gap: each is checked on its own
  };
  for (const auto& c : cases)
    EXPECT_EQ(allWayTargets(inUse, count, c.targets.data(), c.targets.size()), c.all)
        << ::testing::PrintToString(c.targets);
  records[16 + 4].flags = 0;
  const int16_t across[] = {3, 4, 5};
  EXPECT_FALSE(allWayTargets(inUse, count, across, 3));
}

TEST_F(StoreTest, AppendsFillNodesOfFourInOrder) {
  for (int t : {7, 3, 9, 3, 12}) appendPath(store, 0, int16_t(t));
  EXPECT_EQ(nodesOf(store.pathHeads[0]), (Nodes{{7, 3, 9, 3}, {12, -1, -1, -1}}));
  EXPECT_EQ(countLinks(store.pathHeads[0]), 5u);
  EXPECT_EQ(store.pathHeads[1], nullptr);
}

TEST_F(StoreTest, AppendPathStoresAnyValue) {
  appendPath(store, 2, 1000);  // names no waypoint: stored all the same
  appendPath(store, 2, -5);
  EXPECT_EQ(nodesOf(store.pathHeads[2]), (Nodes{{1000, -5, -1, -1}}));
}

TEST_F(StoreTest, AppendingMinusOneChangesNothingVisible) {
  for (int t : {1, 2, 3, 4}) appendPath(store, 0, int16_t(t));
  appendPath(store, 0, -1);  // no empty entry: a new node that reads as empty
  EXPECT_EQ(countLinks(store.pathHeads[0]), 4u);
  appendPath(store, 0, 5);  // fills the empty node's first entry
  EXPECT_EQ(nodesOf(store.pathHeads[0]), (Nodes{{1, 2, 3, 4}, {5, -1, -1, -1}}));
}

TEST_F(StoreTest, AppendWayNeedsBothEndsInUseWithTheWayBit) {
  store.waypointCount = 3;
  store.records[0].flags = kWayBit;
  store.records[1].flags = kWayBit;
  store.records[2].flags = 0;
  store.records[3].flags = kWayBit;  // beyond waypointCount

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
    size_t before = c.from >= 0 ? countLinks(store.wayHeads[c.from]) : 0;
    appendWay(store, c.from, c.to);
    if (c.from >= 0) {
      EXPECT_EQ(countLinks(store.wayHeads[c.from]), before + (c.stored ? 1 : 0))
          << c.from << " -> " << c.to;
    }
  }
  EXPECT_EQ(out.finish(), "");
  EXPECT_EQ(nodesOf(store.wayHeads[0]), (Nodes{{1, 0, -1, -1}}));
  for (int slot = 0; slot < kMaxSlots; ++slot) EXPECT_EQ(store.pathHeads[slot], nullptr);
}

TEST_F(StoreTest, ResetClearsTablesAndKeepsCountersAndTexts) {
  store.waypointCount = 2;
  store.records[1] = WaypointRecord{kWayBit, {1, 2, 3}};
  store.pairs[0] = PairEntry{4, 5};
  store.pairCount = 7;
  store.linksHeld = true;
  std::snprintf(store.mapname, sizeof store.mapname, "dod_x");
  std::snprintf(store.description, sizeof store.description, "text");
  appendPath(store, 1, 0);
  appendWay(store, 1, 1);

  resetStore(store);

  EXPECT_EQ(store.waypointCount, 0);
  EXPECT_EQ(store.records[1].flags, 0u);
  EXPECT_EQ(store.records[1].origin[2], 0u);
  EXPECT_EQ(store.pathHeads[1], nullptr);
  EXPECT_EQ(store.wayHeads[1], nullptr);
  for (const PairEntry& pair : store.pairs) {
    EXPECT_EQ(pair.first, -1);
    EXPECT_EQ(pair.second, -1);
  }
  EXPECT_EQ(store.pairCount, 7);
  EXPECT_TRUE(store.linksHeld);
  EXPECT_STREQ(store.mapname, "dod_x");
  EXPECT_STREQ(store.description, "text");

  // The lists start afresh after a reset.
  appendPath(store, 1, 9);
  EXPECT_EQ(nodesOf(store.pathHeads[1]), (Nodes{{9, -1, -1, -1}}));
}

// The pool is capped at two nodes, and the two are handed out; whether the
// reset gave them back shows in whether two more can be had after it.
class ResetTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    clearLinkAllocationFailure(store);
    setLinkNodeLimit(store.links, 2);
    for (int t : {1, 2, 3, 4, 5}) appendPath(store, 0, int16_t(t));
    ASSERT_EQ(nodesOf(store.pathHeads[0]).size(), 2u);
  }
  // Appends five links to slot 1; returns what the appends printed.
  std::string appendFive() {
    StdoutCapture out;
    for (int t : {6, 7, 8, 9, 10}) appendPath(store, 1, int16_t(t));
    return out.finish();
  }
};

TEST_F(ResetTest, ResetBeforeAnyLoadOnlyClearsTables) {
  ASSERT_FALSE(store.linksHeld);
  resetStore(store);
  EXPECT_EQ(store.pathHeads[0], nullptr);
  // Both nodes are still handed out, so none is left for the new links.
  EXPECT_EQ(appendFive(), "ZARVOK - Error allocating memory for path!");
  EXPECT_EQ(store.pathHeads[1], nullptr);
}

TEST_F(ResetTest, ResetAfterALoadGivesTheNodesBack) {
  store.linksHeld = true;  // as a completed load leaves it
  resetStore(store);
  EXPECT_EQ(store.pathHeads[0], nullptr);
  EXPECT_EQ(appendFive(), "");
  EXPECT_EQ(nodesOf(store.pathHeads[1]), (Nodes{{6, 7, 8, 9}, {10, -1, -1, -1}}));
}

TEST_F(StoreTest, AllocationFailureIsReportedOnceUntilCleared) {
  store.waypointCount = 1;
  store.records[0].flags = kWayBit;
  setLinkNodeLimit(store.links, 1);
  StdoutCapture out;
  for (int t : {1, 2, 3, 4}) appendPath(store, 0, int16_t(t));  // one node holds these
  EXPECT_FALSE(linkAllocationFailed(store));
  const int16_t more[] = {5, 6, 7, 8, 9};
  appendPaths(store, 0, more, 5);
  appendPath(store, 0, 10);
  appendWay(store, 0, 0);
  EXPECT_TRUE(linkAllocationFailed(store));
  clearLinkAllocationFailure(store);
  appendWay(store, 0, 0);
  EXPECT_EQ(out.finish(),
            "ZARVOK - Error allocating memory for path!"
            "ZARVOK - Error allocating memory for ways!");
  EXPECT_EQ(nodesOf(store.pathHeads[0]), (Nodes{{1, 2, 3, 4}}));
  EXPECT_EQ(store.wayHeads[0], nullptr);
}

TEST_F(StoreTest, LongChainsSpanManyPoolBlocks) {
  // Far more nodes than one block holds; every entry stays in order.
  const int links = 32767;
  for (int slot = 0; slot < 20; ++slot)
    for (int k = 0; k < links; ++k) appendPath(store, int16_t(slot), int16_t(k));
  for (int slot = 0; slot < 20; ++slot) {
    int expected = 0;
    bool inOrder = true;
    forEachLink(store.pathHeads[slot], [&](int16_t t) { inOrder = inOrder && t == expected++; });
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, links);
  }
}

// Appending many targets at once stores exactly what appending them one by
// one stores, node for node, and keeps the count of each list: with empty
// entries (-1) among them or not, onto an empty list, a part-filled tail, or
// a tail that an appended -1 left empty, and across the pool's blocks.
TEST_F(StoreTest, AppendingManyAtOnceIsAppendingEachInTurn) {
  std::vector<int16_t> longRun;
  for (int k = 0; k < 300000; ++k) longRun.push_back(int16_t(k % 1000));
  struct Case {
    std::vector<int16_t> first, then;  // appended one by one, then at once
  };
  const Case cases[] = {
      {{}, {1, 2, 3, 4, 5, 6, 7}},
      {{9}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {{9, 8, 7}, {1, 2}},
      {{1, 2, 3, 4, -1}, {5, 6, 7, 8, 9}},
      {{}, {-1, 1, -1, -1, 2, 3, 4, 5, -1}},
      {{1, 2}, {3, -1, 4, 5, 6, 7, 8, 9, 10}},
      {{1}, longRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.then.size());
    clearStore(store);
    for (int16_t t : c.first) appendPath(store, 0, t);
    for (int16_t t : c.first) appendPath(store, 1, t);
    for (int16_t t : c.then) appendPath(store, 0, t);
    appendPaths(store, 1, c.then.data(), c.then.size());
    EXPECT_TRUE(nodesOf(store.pathHeads[1]) == nodesOf(store.pathHeads[0]));
    EXPECT_EQ(store.pathLinks[1], int32_t(countLinks(store.pathHeads[1])));
    EXPECT_EQ(store.pathLinks[0], store.pathLinks[1]);
    // The tail is the last node: later appends go on behind it.
    appendPath(store, 0, 77);
    appendPath(store, 1, 77);
    EXPECT_TRUE(nodesOf(store.pathHeads[1]) == nodesOf(store.pathHeads[0]));
  }
}

// Way links are kept when both ends are way waypoints in use, however the
// targets lie: together among way waypoints (decided for all at once from
// their range) or not.
TEST_F(StoreTest, WayTargetsAreCheckedWhateverTheirRange) {
  store.waypointCount = 8;
  for (int i = 0; i < 8; ++i) store.records[i].flags = i == 5 ? 0 : kWayBit;
  struct Case {
    std::vector<int16_t> targets, kept;
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {{4, 3, 2, 1, 0, 4, 3}, {4, 3, 2, 1, 0, 4, 3}},
      {{4, 5, 6}, {4, 6}},         // 5 lacks the way bit
      {{6, 7, 8}, {6, 7}},         // 8 is not in use
      {{-1, 0, 1}, {0, 1}},        // -1 is no waypoint
      {{7, 0, 7, 0}, {7, 0, 7, 0}},  // 5 lies between, but is not named
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targets.size());
    for (int16_t from : {int16_t(0), int16_t(5)}) {
      store.wayHeads[from] = store.wayTails[from] = nullptr;
      store.wayLinks[from] = 0;
      appendWays(store, from, c.targets.data(), c.targets.size());
    }
    EXPECT_EQ(linksOf(store.wayHeads[0]), c.kept);
    EXPECT_EQ(store.wayLinks[0], int32_t(c.kept.size()));
    EXPECT_EQ(store.wayHeads[5], nullptr);  // no way link starts at 5
  }
}

// A first file's load over a store that holds links keeps the old ones until
// it is done, and then gives their nodes back.
TEST_F(StoreTest, LoadThatReplacesTheLinksGivesTheirNodesBackWhenDone) {
  setLinkNodeLimit(store.links, 10);
  LoadCheckpoint checkpoint;
  beginLoad(store, false, &checkpoint);
  store.waypointCount = 1;
  for (int t = 0; t < 16; ++t) appendPath(store, 0, int16_t(t));  // 4 nodes
  finishLoad(store, checkpoint);

  beginLoad(store, false, &checkpoint);
  EXPECT_EQ(store.pathHeads[0], nullptr);
  store.waypointCount = 1;
  for (int t = 0; t < 20; ++t) appendPath(store, 0, int16_t(100 + t));  // 5 more
  EXPECT_FALSE(linkAllocationFailed(store));
  finishLoad(store, checkpoint);
  EXPECT_EQ(countLinks(store.pathHeads[0]), 20u);

  // Only now are the first 4 nodes free again: 5 more fit beside the 5.
  store.waypointCount = 2;
  StdoutCapture out;
  for (int t = 0; t < 20; ++t) appendPath(store, 1, int16_t(t));
  EXPECT_EQ(out.finish(), "");
  EXPECT_EQ(linksOf(store.pathHeads[0]).front(), 100);
}

}  // namespace

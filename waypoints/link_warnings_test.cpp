#include "link_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The warnings of each waypoint of a store whose path lists are `paths`,
// one letter each: '-' none, 'p' no paths, 'r' not reached, 'b' both.
std::string warningsOf(const std::vector<std::vector<int16_t>>& paths, uint32_t exemptOne = 0) {
  WaypointStore store{};
  store.waypointCount = int32_t(paths.size());
  for (size_t k = 0; k < paths.size(); ++k)
    for (int16_t target : paths[k]) appendPath(store, int16_t(k), target);
  if (exemptOne) store.records[0].flags = exemptOne;
  PathCensus census;
  takePathCensus(store, &census);
  std::string letters;
  for (int32_t i = 0; i < store.waypointCount; ++i) {
    const unsigned w = linkWarnings(store, census, i);
    letters += w == 0 ? '-' : w == kNoPathsWarning ? 'p' : w == kNotReachedWarning ? 'r' : 'b';
  }
  return letters;
}

// The census stops reading the lists once every waypoint is known to be
// reached; until then, a target seen before, a waypoint's path to itself and
// a target that names no waypoint bring that moment no nearer.
TEST(LinkWarningsTest, EveryWaypointReachedIsSeenAndNoneBefore) {
  const struct {
    std::vector<std::vector<int16_t>> paths;
    const char* warnings;
  } cases[] = {
      {{{1}, {0}}, "--"},
      {{{1}, {}}, "rp"},
      {{{}}, "b"},
      {{{0}}, "-"},                     // a path to itself reaches it
      {{{1, 1}, {2}, {0}}, "---"},      // 1 twice before 0 is reached
      {{{0, 0}, {0}, {1}}, "--r"},      // 0 itself, twice
      {{{1, 2}, {2, 2, 2, 2, 2}, {}}, "r-p"},
      {{{5, 1000, 3}, {0}, {1}}, "--r"},  // targets past the last waypoint
      {{{2, 1}, {0}}, "--"},              // the target just past it
      {{{2, 2, 2, 2, 2, 2, 2, 2, 1}, {0}, {}}, "--p"},  // across nodes
      // Everyone reached by the first list: the rest need not be read.
      {{{0, 1, 2}, {}, {}}, "-pp"},
  };
  for (const auto& c : cases) EXPECT_EQ(warningsOf(c.paths), c.warnings) << ::testing::PrintToString(c.paths);
}

TEST(LinkWarningsTest, ExemptWaypointsGetNeither) {
  for (uint32_t bit : {0x80000000u, 0x00004000u, 0x00000800u}) EXPECT_EQ(warningsOf({{}, {}}, bit), "-b") << bit;
}

TEST(LinkWarningsTest, TextsAsNavmeldPrintsThem) {
  EXPECT_EQ(linkWarningText(32, kNoPathsWarning), "WARNING: Waypoint 32 has got no paths!\n");
  EXPECT_EQ(linkWarningText(7, kNotReachedWarning), "WARNING: No paths leading to waypoint 7 !\n");
}

}  // namespace

// What the tests of wptview's parts share (wptview/*_test.cpp): waypoint
// files written into a scratch folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "wpt_builder.h"

class ViewTest : public ::testing::Test {
 protected:
  // Writes `file` as `name` in the scratch folder; its path.
  std::string put(const std::string& name, const WptFile& file) {
    std::string path = dir_.file(name);
    EXPECT_TRUE(writeBytes(path, encodeWpt(file)));
    return path;
  }
  TempDir dir_;
};

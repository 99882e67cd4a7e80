/*
 * Checks natural sorting of paths, in which runs of digits compare by numeric value and ties such
 * as "2" against "02" keep a fixed order.
 */
#include "intake/natural_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tamberlo::intake::NaturalLess;

TEST(NaturalOrder, NumbersByValue) {
  std::vector<std::string> paths = {"ch/10.png", "ch/2.png",   "ch/1.png",  "ch/02.png",
                                    "ch/b1.png", "ch/a10.png", "ch/a9.png", "ch/100.png"};
  tamberlo::intake::SortNaturally(paths);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"ch/1.png", "ch/2.png", "ch/02.png", "ch/10.png",
                                      "ch/100.png", "ch/a9.png", "ch/a10.png", "ch/b1.png"}));
  EXPECT_FALSE(NaturalLess("x7", "x7"));
  EXPECT_TRUE(NaturalLess("x", "x1"));
  // The numbers here exceed 64 bits, so a digit run must be compared by length and digits, not by
  // parsing it.
  EXPECT_TRUE(NaturalLess("page99999999999999999999.png", "page100000000000000000000.png"));
}

}  // namespace

/*
 * Checks that 64 new GUIDs differ from one another, that each has its version and variant bits
 * set, and that null is refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "objbase.h"

TEST(CoCreateGuid, GivesDistinctVersion4Guids) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    GUID g{};
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    EXPECT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(&g), sizeof g)).second);
  }
  EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER);
}

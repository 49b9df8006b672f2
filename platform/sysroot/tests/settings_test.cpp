/*
 * Checks that a setting reads as the caller's default until one is stored, and that a second store
 * replaces the first.
 */
#include <gtest/gtest.h>

#include "../sysdb.h"
#include "temp_sysroot.h"

TEST(SysSettings, DefaultUntilSetThenStored) {
  vx::test::TempSysRoot root;
  EXPECT_EQ(vx::SysSetting("user.name", "Alice"), "Alice");
  ASSERT_TRUE(vx::SetSysSetting("user.name", "Bob"));
  EXPECT_EQ(vx::SysSetting("user.name", "Alice"), "Bob");
  ASSERT_TRUE(vx::SetSysSetting("user.name", "Carol"));
  EXPECT_EQ(vx::SysSetting("user.name", "Alice"), "Carol");
}

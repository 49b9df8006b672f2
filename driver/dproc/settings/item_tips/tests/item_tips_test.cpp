// The tooltip texts of combo items: per control and key, the newest first.
#include "item_tips/item_tips.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ItemTips, TextsByControlAndKey) {
  ItemTip_ResetCache();
  EXPECT_EQ(ItemTip_FindText(1001, 3), nullptr);
  WCHAR* a = ItemTip_AddText(1001, 3, 8);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[8], 0);  // room for eight and the terminator, zero-filled
  a[0] = u'A';
  WCHAR* b = ItemTip_AddText(1001, 4, 8);
  b[0] = u'B';
  WCHAR* c = ItemTip_AddText(1002, 3, 8);
  c[0] = u'C';
  EXPECT_EQ(ItemTip_FindText(1001, 3), a);
  EXPECT_EQ(ItemTip_FindText(1001, 4), b);
  EXPECT_EQ(ItemTip_FindText(1002, 3), c);
  WCHAR* newer = ItemTip_AddText(1001, 3, 8);
  EXPECT_EQ(ItemTip_FindText(1001, 3), newer);  // the newest of the pair
  ItemTip_ResetCache();
  EXPECT_EQ(ItemTip_FindText(1001, 4), nullptr);
  ItemTip_ResetCache();  // an empty cache stays empty
  EXPECT_EQ(ItemTip_AddText(1, 1, SIZE_MAX), nullptr);
}

}  // namespace

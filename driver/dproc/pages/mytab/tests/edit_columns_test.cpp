// The My Tab edit dialog's work on the arrangement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mytab/edit_columns.h"

namespace {

using V = std::vector<int32_t>;
constexpr auto L = MyTabColumn::kLeft;
constexpr auto R = MyTabColumn::kRight;

// Groups without a name are not listed but stored again.
TEST(MyTabEdit, GroupsWithoutANameSurviveAnEdit) {
  // The stored form is the left column's keys, -1, the right column's keys, then 0. The predicate
  // below names only keys under 4000, so 4242 and 5151 are the unlisted ones.
  const int32_t stored[] = {1063, 4242, 1001, -1, 1208, 5151, 0};
  MyTabColumns c = MyTab_SplitArrangement(stored, 7, [](int32_t key) { return key < 4000; });
  EXPECT_EQ(c.left, (V{1063, 1001}));
  EXPECT_EQ(c.right, (V{1208}));
  // Row numbers count listed groups only: row 0 is 1063, and 1001 is row 1 although 4242 stands
  // between them in the stored list.
  ASSERT_TRUE(MyTab_RemoveFromColumn(c, L, 0));
  // An unlisted group keeps its column but not its place: 4242 stood before 1001 and is now
  // written after it, at the column's end.
  EXPECT_EQ(MyTab_JoinArrangement(c), (V{1001, 4242, -1, 1208, 5151, 0}));
  // A stored list cut short still reads as far as it goes.
  EXPECT_EQ(MyTab_JoinArrangement(MyTab_SplitArrangement(stored, 2, nullptr)), (V{1063, 4242, -1, 0}));
}

TEST(MyTabEdit, TheButtonsMoves) {
  const int32_t stored[] = {1063, 1001, -1, 1208, 0};
  struct Case {
    const char *what;
    // Returns whether the arrangement changed; a refused move must leave both columns as they
    // were, which the cases with false check through `after`.
    std::function<bool(MyTabColumns &)> move;
    bool done;
    V after;
  } cases[] = {
      {"to left, at the end", [](MyTabColumns &c) { return MyTab_AddToColumn(c, L, 2113); }, true,
       V{1063, 1001, 2113, -1, 1208, 0}},
      {"to right, before row 0", [](MyTabColumns &c) { return MyTab_AddToColumn(c, R, 2113, 0); }, true,
       V{1063, 1001, -1, 2113, 1208, 0}},
      {"a placed group is not placed twice", [](MyTabColumns &c) { return MyTab_AddToColumn(c, L, 1208); }, false,
       V{1063, 1001, -1, 1208, 0}},
      {"key 0 is no group", [](MyTabColumns &c) { return MyTab_AddToColumn(c, L, 0); }, false,
       V{1063, 1001, -1, 1208, 0}},
      {"up", [](MyTabColumns &c) { return MyTab_MoveInColumn(c, L, 1, -1); }, true, V{1001, 1063, -1, 1208, 0}},
      {"up on the first row", [](MyTabColumns &c) { return MyTab_MoveInColumn(c, L, 0, -1); }, false,
       V{1063, 1001, -1, 1208, 0}},
      {"down on the last row", [](MyTabColumns &c) { return MyTab_MoveInColumn(c, L, 1, 1); }, false,
       V{1063, 1001, -1, 1208, 0}},
      {"other column", [](MyTabColumns &c) { return MyTab_MoveToOtherColumn(c, L, 0); }, true,
       V{1001, -1, 1208, 1063, 0}},
      {"delete", [](MyTabColumns &c) { return MyTab_RemoveFromColumn(c, R, 0); }, true, V{1063, 1001, -1, 0}},
      {"delete past the end", [](MyTabColumns &c) { return MyTab_RemoveFromColumn(c, R, 1); }, false,
       V{1063, 1001, -1, 1208, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Split afresh for each case, so no move sees the result of an earlier one. Without a
    // predicate every group is listed, and rows match the stored order.
    MyTabColumns columns = MyTab_SplitArrangement(stored, 5, nullptr);
    EXPECT_EQ(c.move(columns), c.done);
    EXPECT_EQ(MyTab_JoinArrangement(columns), c.after);
  }
}

// The zoom group's text gets the zoom range in its number places only; any
// other conversion in the model's text stays as it stands.
TEST(MyTabEdit, ItemNames) {
  // The first %d takes the lower bound, the second the upper, and %% becomes a single percent
  // sign.
  EXPECT_EQ(MyTab_ComposeItemName(1178, u"Zoom (%d-%d%%)", u"", 25, 400), u"Zoom (25-400%)");
  // With one %d only the lower bound is used. %s and %n have no arguments behind them, so they
  // must be copied as text and not interpreted.
  EXPECT_EQ(MyTab_ComposeItemName(1178, u"Zoom %s %n %d", u"", 25, 400), u"Zoom %s %n 25");
  EXPECT_EQ(MyTab_ComposeItemName(2113, u"Date/Time", u"PageNumber", 0, 0), u"Date/Time, PageNumber");
  EXPECT_EQ(MyTab_ComposeItemName(2113, u"Date/Time", u"", 0, 0), u"Date/Time");
  // The second name is joined on for 2113 but ignored for 1208, even when it is not empty.
  EXPECT_EQ(MyTab_ComposeItemName(1208, u"Watermark", u"x", 0, 0), u"Watermark");
}

}  // namespace

// What the My Tab edit dialog does to the arrangement: the two column lists
// it shows, the moves of its buttons, and the arrangement it stores.  Keys
// the lists cannot show (groups without a name in the model) are kept aside
// and stored again, so an edit never loses a group it did not touch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MyTabColumns {
  std::vector<int32_t> left, right;              // shown, in order
  std::vector<int32_t> leftKept, rightKept;      // not shown, stored behind
};

// Splits an arrangement (left keys, -1, right keys, 0; at most `count`
// entries read) by whether a key has a name to show.
MyTabColumns MyTab_SplitArrangement(const int32_t *arrangement, size_t count,
                                    const std::function<bool(int32_t key)> &named);
// The arrangement to store: left keys, -1, right keys, 0.
std::vector<int32_t> MyTab_JoinArrangement(const MyTabColumns &columns);

enum class MyTabColumn { kLeft, kRight };
// Adds a group of the item list to a column, before row `at` (or at the
// end); false for key 0 or a group already placed in either column.
bool MyTab_AddToColumn(MyTabColumns &columns, MyTabColumn column, int32_t key, int at = -1);
// Moves row `row` of a column by `step` rows (up -1, down +1); false at the
// column's edge.
bool MyTab_MoveInColumn(MyTabColumns &columns, MyTabColumn column, size_t row, int step);
// Moves row `row` to the end of the other column.
bool MyTab_MoveToOtherColumn(MyTabColumns &columns, MyTabColumn column, size_t row);
// Takes row `row` out of its column.
bool MyTab_RemoveFromColumn(MyTabColumns &columns, MyTabColumn column, size_t row);

// A group's name in the lists: the model's text of its key, for the zoom
// group the text with the model's zoom range put in (only its two number
// places are filled; the text is never a format of its own), for the date
// group its text and that of the page-number group joined.
std::u16string MyTab_ComposeItemName(int32_t key, const std::u16string &text, const std::u16string &nextText,
                                     int zoomMin, int zoomMax);

/*
 * Edits a two-column arrangement held in plain vectors, with no window involved. The split turns
 * the flat list into four vectors, the add, move and remove functions change the shown ones, and
 * the join flattens all four again. Keys and rows are checked before a vector changes, so a false
 * result leaves the columns as they were.
 */
#include "mytab/edit_columns.h"

#include <algorithm>

#include "text_format/text_format.h"

namespace {
constexpr int32_t kZoomGroup = 1178;
constexpr int32_t kDateGroup = 2113;

std::vector<int32_t> &Of(MyTabColumns &c, MyTabColumn column) {
  return column == MyTabColumn::kLeft ? c.left : c.right;
}
}  // namespace

MyTabColumns MyTab_SplitArrangement(const int32_t *arrangement, size_t count,
                                    const std::function<bool(int32_t)> &named) {
  MyTabColumns c;
  bool right = false;
  // With 5, 7, -1, 9, 0 and no name for 7, left gets 5, leftKept 7 and right 9. A kept key that
  // stood between shown ones is joined behind them.
  for (size_t i = 0; arrangement && i < count && arrangement[i] != 0; ++i) {
    const int32_t key = arrangement[i];
    if (key == -1) {
      right = true;
      continue;
    }
    const bool shown = !named || named(key);
    (right ? (shown ? c.right : c.rightKept) : (shown ? c.left : c.leftKept)).push_back(key);
  }
  return c;
}

std::vector<int32_t> MyTab_JoinArrangement(const MyTabColumns &c) {
  std::vector<int32_t> out(c.left);
  out.insert(out.end(), c.leftKept.begin(), c.leftKept.end());
  // Written even when a column is empty, so two empty columns give -1, 0 and the split still finds
  // the border.
  out.push_back(-1);
  out.insert(out.end(), c.right.begin(), c.right.end());
  out.insert(out.end(), c.rightKept.begin(), c.rightKept.end());
  out.push_back(0);
  return out;
}

bool MyTab_AddToColumn(MyTabColumns &c, MyTabColumn column, int32_t key, int at) {
  if (key == 0 || key == -1) return false;
  for (const auto *list : {&c.left, &c.right, &c.leftKept, &c.rightKept})
    if (std::find(list->begin(), list->end(), key) != list->end()) return false;
  std::vector<int32_t> &to = Of(c, column);
  // A negative row or one past the end appends.
  const auto where = at < 0 || static_cast<size_t>(at) > to.size() ? to.end() : to.begin() + at;
  to.insert(where, key);
  return true;
}

bool MyTab_MoveInColumn(MyTabColumns &c, MyTabColumn column, size_t row, int step) {
  std::vector<int32_t> &list = Of(c, column);
  // Signed and wide, so that row 0 with step -1 gives -1 instead of wrapping round as a size_t.
  const long long target = static_cast<long long>(row) + step;
  if (row >= list.size() || target < 0 || target >= static_cast<long long>(list.size())) return false;
  std::swap(list[row], list[static_cast<size_t>(target)]);
  return true;
}

bool MyTab_MoveToOtherColumn(MyTabColumns &c, MyTabColumn column, size_t row) {
  std::vector<int32_t> &from = Of(c, column);
  if (row >= from.size()) return false;
  const int32_t key = from[row];
  from.erase(from.begin() + static_cast<long>(row));
  Of(c, column == MyTabColumn::kLeft ? MyTabColumn::kRight : MyTabColumn::kLeft).push_back(key);
  return true;
}

bool MyTab_RemoveFromColumn(MyTabColumns &c, MyTabColumn column, size_t row) {
  std::vector<int32_t> &list = Of(c, column);
  if (row >= list.size()) return false;
  list.erase(list.begin() + static_cast<long>(row));
  return true;
}

std::u16string MyTab_ComposeItemName(int32_t key, const std::u16string &text, const std::u16string &nextText,
                                     int zoomMin, int zoomMax) {
  if (key == kZoomGroup) {
    char16_t out[256];
    Fmt_Text(out, text.c_str(), {static_cast<int32_t>(zoomMin), static_cast<int32_t>(zoomMax)});
    return out;
  }
  if (key == kDateGroup && !nextText.empty()) return text + u", " + nextText;
  return text;
}

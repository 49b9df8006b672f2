// Where My Tab puts the copies of the arranged groups: two columns in the
// child dialog's dialog units, groups one below the other, controls the
// model lacks taking no height; and the scrolling of the result.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "mytab/clones/template_scan.h"
#include "windows.h"

struct MyTabLayoutInput {
  const MyTabControlRecord *records = nullptr;
  size_t count = 0;
  bool notice = false;       // the notice panel above the columns is shown
  bool selectColor = false;  // the model's colour entry is "UI_SelectColor"
  std::function<bool(int32_t id)> available;  // null: every control is
};

struct MyTabPlacement {
  int32_t id = 0;
  bool placed = false;  // false: no item or a class that gets no clone
  RECT units{};         // dialog units of the child dialog
};

struct MyTabLayout {
  std::vector<MyTabPlacement> places;  // one per control record
  int contentBottom = 0;
  int contentHeight = 0;  // the bottom and the gap below it
  RECT separator{};       // the line between the columns (x, y, width, height)
};

// Lays the records out in order (each group's key first).
MyTabLayout MyTab_LayoutClones(const MyTabLayoutInput &input);

// The window class a scanned item's clone is made of; null: no clone.
const char16_t *MyTab_CloneClassName(WORD classOrdinal);

// ---- Scrolling (pixels).
struct MyTabScrollRange {
  bool shown = false;
  int pageSize = 0;
  int maximum = 0;
  int pageStep = 0;
};
// The scroll bar a content of `contentHeight` dialog units needs, with the
// child dialog's conversion of vertical dialog units to pixels.  The page
// is the height of the view the content shows in, `viewPixels` (195 units
// when 0): the child's units may be larger than those of the page whose
// viewport it covers, and the bar's end must show the content's end.
MyTabScrollRange MyTab_ScrollRangeFor(int contentHeight, const std::function<int(int)> &unitsToPixels,
                                      int viewPixels = 0);
// A position kept inside 0 .. maximum - page size.
int MyTab_ClampScroll(int position, const MyTabScrollRange &range);
// The position a scroll-bar request asks for (SB_* code, thumb position).
int MyTab_ScrollRequest(int code, int thumb, int position, const MyTabScrollRange &range);
// The position a mouse wheel turn of `delta` asks for.
int MyTab_WheelRequest(int delta, int position);
// The position that brings a focused group 4 pixels inside the viewport
// (screen rectangles), clamped to 0 .. maximum.
int MyTab_FocusScroll(int position, const RECT &viewport, const RECT &group, int maximum);

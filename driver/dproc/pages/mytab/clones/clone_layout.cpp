/*
 * Turns the scanned template items of the arranged groups into dialog-unit rectangles in two
 * columns, and works out how the result scrolls. The layout walks the records once, in order: a
 * group key picks the column and sets an origin, and the controls after it are placed relative to
 * that origin until the next key. The scroll helpers keep no state: they work on pixel positions,
 * and a requested position may lie out of range until MyTab_ClampScroll has limited it.
 */
#include "mytab/clones/clone_layout.h"

#include <algorithm>

namespace {

constexpr int kLeftX = 17, kRightX = 149;
constexpr int kLeftEdge = 132, kRightEdge = 264;
constexpr int kNoticeHeight = 68;
constexpr int kGap = 4;
constexpr int kSeparatorX = 139;
constexpr int kScrollLimit = 195;
constexpr int kLineStep = 20;

struct Column {
  int x, edge, bottom;
};

struct Offset {
  int dx, dy;
};

enum class GroupRule { kNone, kAlways, kFirstOfColumn, kRightAlign };

// The offset stays in force for the key and the controls that follow it in its group. kRightAlign
// gets zeros here because its shift depends on the item's width, which only MyTab_LayoutClones
// knows.
GroupRule GroupOffset(int32_t key, Offset *out) {
  switch (key) {
    case 1036: *out = {12, 0}; return GroupRule::kAlways;
    case 1014:
    case 1018: *out = {46, 5}; return GroupRule::kAlways;
    case 1298: case 2213: case 1310: case 1009: case 1167: case 1168:
    case 2256: case 2257: case 2258: case 2259: *out = {0, 5}; return GroupRule::kFirstOfColumn;
    case 1295:
    case 1834:
    case 2355: *out = {0, 0}; return GroupRule::kRightAlign;
    default: *out = {0, 0}; return GroupRule::kNone;
  }
}

Offset ControlOffset(int32_t id) {
  switch (id) {
    case 2264: case 2262: case 2501: case 2528: case 3551: case 2596: case 3349: case 3434: return {5, 1};
    case 2354: return {0, 5};
    default: return {0, 0};
  }
}

}  // namespace

const char16_t *MyTab_CloneClassName(WORD classOrdinal) {
  switch (classOrdinal) {
    case kMyTabButton: return u"Button";
    case kMyTabEdit: return u"Edit";
    case kMyTabStatic: return u"Static";
    case kMyTabListBox: return u"ListBox";
    case kMyTabScrollBar: return u"ScrollBar";
    case kMyTabComboBox: return u"ComboBox";
    case kMyTabUpDown: return u"msctls_updown32";
    case kMyTabTrackBar: return u"msctls_trackbar32";
    case kMyTabProgress: return u"msctls_progress32";
    default: return nullptr;
  }
}

MyTabLayout MyTab_LayoutClones(const MyTabLayoutInput &input) {
  MyTabLayout out;
  const int start = 1 + (input.notice ? kNoticeHeight : 0);
  Column columns[2] = {{kLeftX, kLeftEdge, start}, {kRightX, kRightEdge, start}};
  const int firstTop = start + kGap;
  // `pending` is the height given up by unavailable controls of the current group. With a key
  // ending at 15, an unavailable control ending at 27 and a last one ending at 39 it is 12: the
  // last control moves up by 12 and the column closes at 27.
  int current = 0, pending = 0, groupTop = firstTop;
  POINT origin{};
  Offset group{};
  out.places.resize(input.count);
  for (size_t i = 0; i < input.count; ++i) {
    const MyTabControlRecord &r = input.records[i];
    MyTabPlacement &place = out.places[i];
    place.id = r.id;
    if (!r.item) continue;
    const MyTabItem item = MyTab_ReadItem(r.item);
    if (!MyTab_CloneClassName(item.classOrdinal)) continue;
    const Offset own = ControlOffset(r.id);
    POINT relative{};
    if (item.flags & kMyTabGroupKey) {
      // The old group's column must be closed before `current` changes, or the height would come
      // off the wrong column.
      columns[current].bottom -= pending;
      pending = 0;
      current = item.flags & kMyTabRightColumn ? 1 : 0;
      groupTop = columns[current].bottom + kGap;
      origin = {item.x, item.y};
      switch (GroupOffset(r.id, &group)) {
        case GroupRule::kFirstOfColumn:
          // A first group of 1298 without the notice starts at 5 + 5 = 10; further down the column
          // the extra 5 is dropped.
          if (groupTop != firstTop) group = {0, 0};
          break;
        case GroupRule::kRightAlign:
          // Puts the key's right side on the column edge: in the right column a width of 50 gives
          // 264 - (50 + 149) = 65, so it runs from 214 to 264.
          group.dx = columns[current].edge - (item.cx + columns[current].x + own.dx);
          break;
        default: break;
      }
    } else {
      relative = {item.x - origin.x, item.y - origin.y};
    }
    Column &column = columns[current];
    RECT rc;
    rc.left = column.x + group.dx + own.dx + relative.x;
    rc.top = groupTop + group.dy + own.dy + relative.y;
    rc.right = rc.left + item.cx;
    rc.bottom = rc.top + item.cy;
    const bool combo = item.classOrdinal == kMyTabComboBox;
    // A combo's template height holds its drop-down list.
    const int layoutBottom =
        combo ? rc.top + (r.id == 1053 || (item.style & CBS_OWNERDRAWVARIABLE) ? 27 : 16) : rc.bottom;
    const bool available = !input.available || input.available(r.id);
    // Only the part reaching below the column's bottom counts, so an unavailable control beside a
    // taller one gives up nothing.
    if (!available) pending += std::max(0, layoutBottom - column.bottom);
    // Forgets the shift gathered so far: this control keeps its template distance from the key,
    // and the column keeps that height.
    if (r.id == 3107 && !combo) pending = 0;
    if (combo && r.id == 1833 && available && input.selectColor) pending = 0;
    column.bottom = std::max<int>(column.bottom, layoutBottom);
    rc.right = std::min<LONG>(rc.right, column.edge);
    rc.top -= pending;
    rc.bottom -= pending;
    place.placed = true;
    place.units = rc;
  }
  columns[current].bottom -= pending;
  out.contentBottom = std::max(columns[0].bottom, columns[1].bottom);
  const int notice = input.notice ? kNoticeHeight : 0;
  out.separator = RECT{kSeparatorX, notice + kGap, 1, out.contentBottom - notice};
  out.contentHeight = out.contentBottom + kGap;
  return out;
}

MyTabScrollRange MyTab_ScrollRangeFor(int contentHeight, const std::function<int(int)> &unitsToPixels,
                                      int viewPixels) {
  MyTabScrollRange r;
  const int view = viewPixels > 0 ? viewPixels : unitsToPixels(kScrollLimit);
  const int maximum = unitsToPixels(contentHeight + 2);
  if (contentHeight <= kScrollLimit && (viewPixels <= 0 || maximum <= view)) return r;
  r.shown = true;
  r.pageSize = view;
  r.maximum = maximum;
  // A page keeps a fifth of the view in sight, but never exceeds the whole travel: a view of 400
  // steps 320 for a maximum of 1000, and 100 for a maximum of 500.
  r.pageStep = std::min(r.maximum - r.pageSize, r.pageSize - r.pageSize / 5);
  return r;
}

int MyTab_ClampScroll(int position, const MyTabScrollRange &range) {
  // The lower limit is applied last, so an empty range or content shorter than the page gives 0.
  const int p = std::min(position, range.maximum - range.pageSize);
  return p < 0 ? 0 : p;
}

int MyTab_ScrollRequest(int code, int thumb, int position, const MyTabScrollRange &range) {
  switch (code) {
    case SB_LINEUP: return position - kLineStep;
    case SB_LINEDOWN: return position + kLineStep;
    case SB_PAGEUP: return position - range.pageStep;
    case SB_PAGEDOWN: return position + range.pageStep;
    case SB_THUMBTRACK: return thumb;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range.maximum;
    default: return position;
  }
}

// A standard wheel notch of 120 moves 30 pixels, towards the top when positive.
int MyTab_WheelRequest(int delta, int position) { return position - delta / 4; }

int MyTab_FocusScroll(int position, const RECT &viewport, const RECT &group, int maximum) {
  int p = position;
  // With a viewport of 100 to 300, a group ending at 320 adds 24, and a group starting at 90 takes
  // off 14.
  if (viewport.bottom < group.bottom + kGap) p += group.bottom - viewport.bottom + kGap;
  if (group.top < viewport.top + kGap) p -= viewport.top - group.top + kGap;
  return std::clamp(p, 0, std::max(0, maximum));
}

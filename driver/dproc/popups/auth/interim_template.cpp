/*
 * Turns a linked list of item descriptors into an in-memory dialog template, then arranges the
 * created controls in pixels. MidSrv_BuildDialogTemplate writes control ids into the descriptors
 * while it emits the controls through Writer, at provisional positions where items overlap.
 * MidSrvAuthDlg_Layout walks the same list once the dialog exists, finds the controls by those
 * ids, and moves, shows and stacks them in columns; it hands date items to
 * MidSrvAuthDlg_LayoutDateTime. The order is therefore fixed: build on the descriptors, create the
 * dialog, then lay it out with the same descriptors.
 */
#include "auth/interim_template.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Predefined window class atoms of the dialog template format; Item writes one after 0xFFFF in
// place of a class name.
constexpr WORD kButtonAtom = 0x0080, kEditAtom = 0x0081, kStaticAtom = 0x0082, kComboAtom = 0x0085;
constexpr short kHeaderCx = 180;

// With length -1 the converted count includes the terminator, so a count of 1 means empty text and
// 0 a failure; both give an empty string. The last resize drops the terminator again.
std::u16string FromAnsi(const char* text) {
  const int chars = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (chars <= 1) return {};
  std::u16string out(static_cast<size_t>(chars), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), chars);
  out.resize(static_cast<size_t>(chars - 1));
  return out;
}

// The template's bytes: the header, then items each on a 4-byte boundary.
class Writer {
 public:
  // The order of the writes is the template format's own: header, menu, class, title, then point
  // size and typeface. The last two must be there because DS_SETFONT is set; without them the
  // dialog manager would read the first item's bytes as font data. The item count stays 0 until
  // Finish.
  Writer() {
    DLGTEMPLATE h{};
    h.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    h.dwExtendedStyle = WS_EX_TOPMOST;
    h.x = 22, h.y = 17, h.cx = kHeaderCx, h.cy = 23;
    Put(&h, sizeof h);
    Word(0);  // no menu
    Word(0);  // the default class
    Text(u"???");
    Word(9);
    Text(u"MS Shell Dlg");
  }
  // Tmpl_AddItem: style, extended style, rectangle, id, class, text.
  void Item(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, int id, WORD atom,
            const char16_t* className, const std::u16string& text) {
    while (bytes_.size() % 4) bytes_.push_back(0);
    // The padding has to come before the item is written, since the texts of the header or the
    // previous item can end on an odd word. WS_VISIBLE is not added here: a control whose caller
    // leaves it out stays hidden until the layout shows it.
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD;
    item.dwExtendedStyle = exStyle;
    item.x = x, item.y = y, item.cx = cx, item.cy = cy;
    item.id = static_cast<WORD>(id);
    Put(&item, sizeof item);
    // The class is either a terminated string or the pair 0xFFFF and atom; when className is
    // given, atom is ignored.
    if (className) {
      Text(className);
    } else {
      Word(0xFFFF);
      Word(atom);
    }
    Text(text.c_str());
    Word(0);  // no creation data
    ++count_;
  }
  void Button(DWORD style, short x, short y, short cx, short cy, int id, const std::u16string& text) {
    Item(style, 0, x, y, cx, cy, id, kButtonAtom, nullptr, text);
  }
  void CheckBox(DWORD style, short x, short y, short cx, short cy, int id, const std::u16string& text) {
    Item(style | BS_AUTOCHECKBOX | WS_TABSTOP, 0, x, y, cx, cy, id, 0, u"Button", text);
  }
  void Radio(DWORD style, short x, short y, short cx, short cy, int id, const std::u16string& text) {
    Item(style | BS_AUTORADIOBUTTON | WS_TABSTOP, 0, x, y, cx, cy, id, 0, u"Button", text);
  }
  void Edit(DWORD style, short x, short y, short cx, short cy, int id, bool password) {
    Item(style | WS_BORDER | ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0), 0, x, y, cx, cy, id, kEditAtom, nullptr,
         u"");
  }
  void Static(DWORD style, short x, short y, short cx, short cy, int id, const std::u16string& text) {
    Item(style, 0, x, y, cx, cy, id, kStaticAtom, nullptr, text);
  }
  void GroupBox(DWORD style, short x, short y, short cx, short cy, int id, const std::u16string& text) {
    Item(style | BS_GROUPBOX, 0, x, y, cx, cy, id, kButtonAtom, nullptr, text);
  }
  void DropList(DWORD style, short x, short y, short cx, short cy, int id) {
    Item(style | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0, x, y, cx, cy, id, kComboAtom, nullptr, u"");
  }

  // Fills in what is known only at the end, the item count and the height, then moves the buffer
  // out, so a Writer serves for one template. With y0 = 28 the initial height 23 is below 50 and
  // becomes 55.
  std::vector<BYTE> Finish(short y0) {
    auto* h = reinterpret_cast<DLGTEMPLATE*>(bytes_.data());
    h->cdit = static_cast<WORD>(count_);
    if (h->cy < y0 + 22) h->cy = static_cast<short>(y0 + 27);
    return std::move(bytes_);
  }

 private:
  void Put(const void* data, size_t n) {
    const auto* p = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  void Word(WORD w) { Put(&w, sizeof w); }
  // Writes the terminator as well, so an empty string still takes one zero word, which the format
  // needs. A null pointer is not allowed.
  void Text(const char16_t* text) {
    for (; *text; ++text) Word(static_cast<WORD>(*text));
    Word(0);
  }
  std::vector<BYTE> bytes_;
  int count_ = 0;
};

// The cap keeps the width products inside a short: the largest, 14 * 1000 + 5 = 14005, is below
// 32767.
short Len(const std::u16string& s) { return static_cast<short>(std::min<size_t>(s.size(), 1000)); }

}  // namespace

// Takes at most max bytes, so a field filled to its end without a terminator can be read. The
// explicit length leaves the terminator out of the count, so no trimming is needed as in FromAnsi.
// Empty or unconvertible text gives an empty string.
std::u16string MidSrv_FromUtf8(const char* text, size_t max) {
  const size_t n = strnlen(text, max);
  if (!n) return {};
  const int chars = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0);
  if (chars <= 0) return {};
  std::u16string out(static_cast<size_t>(chars), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(n), out.data(), chars);
  return out;
}

// The numbers match what the build emits: 3 for a frame with two radio buttons, 16 for a date (six
// captions, three separators, five edits, one drop list, one frame), 2 for an input with its
// label. Kinds 7 and 8 have no controls.
int MidSrv_TemplateItemCount(int kind) {
  switch (kind) {
    case 3: return 3;
    case 4: return 16;
    case 7:
    case 8: return 0;
    default: return kind >= 1 && kind <= 10 ? 2 : 0;
  }
}

// Each range spans 500 ids, so 6750 gives kind 3. Ids from 7500 to 8499 belong to no range and
// give 0, like ids below 5500 or above 9499.
int MidSrv_KindOfControlId(int id) {
  if (id >= 5500 && id <= 5999) return 1;
  if (id >= 6000 && id <= 6499) return 2;
  if (id >= 6500 && id <= 6999) return 3;
  if (id >= 7000 && id <= 7499) return 4;
  if (id >= 8500 && id <= 8999) return 9;
  if (id >= 9000 && id <= 9499) return 10;
  return 0;
}

// The star marks entry state 3, except on fixed text, which takes no entry.
std::u16string MidSrv_ItemLabel(const MidSrvItemDesc* d) {
  std::u16string label = MidSrv_FromUtf8(d->item->szLabel, sizeof d->item->szLabel);
  if (d->item->byEntryState == 3 && d->kind != kMidSrvFixedText) label += u" *";
  return label;
}

// Returns an empty vector when the list is longer than kMidSrvMaxItems, before any descriptor is
// changed. A null list is valid and yields just the fixed controls. Otherwise inputId, labelId and
// frameId are set as a side effect, and the later layout depends on them.
std::vector<BYTE> MidSrv_BuildDialogTemplate(MidSrvItemDesc* descs) {
  int items = 0;
  for (const MidSrvItemDesc* d = descs; d; d = d->next)
    if (++items > kMidSrvMaxItems) return {};
  Writer w;
  w.Item(WS_DISABLED | WS_TABSTOP | BS_NOTIFY | BS_OWNERDRAW, 0, 5, 13, 14, 14, kInterimStopIcon, 0, u"Button", u"");
  w.CheckBox(WS_VISIBLE | WS_GROUP | WS_TABSTOP, 29, 13, 168, 10, kInterimPublicUser, u"Public user");
  w.GroupBox(0, 5, 17, 500, 17, kInterimFrame, u"");
  // Input ids count up separately for each kind, while captions, frames and both halves of a fixed
  // text draw on the one label counter. A new control must take its id from a counter, or it would
  // collide with a later item's.
  int label = kInterimLabelBase, text1 = kInterimText1Base, number = kInterimNumberBase, choice = kInterimChoiceBase;
  int date = kInterimDateBase, selection = kInterimSelectionBase, text9 = kInterimText9Base, text10 = kInterimText10Base;
  short y0 = 28;
  for (MidSrvItemDesc* d = descs; d; d = d->next) {
    const std::u16string text = MidSrv_ItemLabel(d);
    const MidSrvItem& item = *d->item;
    switch (d->kind) {
      case kMidSrvText:
      case kMidSrvText9:
      case kMidSrvText10: {
        int& counter = d->kind == kMidSrvText ? text1 : d->kind == kMidSrvText9 ? text9 : text10;
        d->inputId = counter++;
        d->labelId = label++;
        const uint8_t style = item.text.byInputStyle;
        // The ids are already used up here, so the numbering of later items does not depend on the
        // style. The layout finds no control for these ids and skips the moves, but still reserves
        // the height.
        if (d->kind == kMidSrvText && style != 1 && style != 2) break;  // ids, no controls
        w.Edit(WS_TABSTOP, 5, static_cast<short>(y0 + 10), 118, 10, d->inputId,
               d->kind == kMidSrvText && style == 2);
        w.Static(0, 5, y0, static_cast<short>(5 * Len(text)), 8, d->labelId, text);
        break;
      }
      case kMidSrvNumber: {
        d->inputId = number++;
        d->labelId = label++;
        const uint8_t style = item.number.byInputStyle;
        if (style != 1 && style != 2) break;
        w.Edit(WS_TABSTOP, 5, static_cast<short>(y0 + 10), 118, 10, d->inputId, style == 2);
        w.Static(0, 5, y0, static_cast<short>(5 * Len(text)), 8, d->labelId, text);
        break;
      }
      case kMidSrvChoice: {
        // The frame takes the label's place and its id, so labelId is 0. The two radio buttons
        // have consecutive ids, hence the step of 2.
        d->frameId = label++;
        d->labelId = 0;
        d->inputId = choice;
        choice += 2;
        const std::u16string first = MidSrv_FromUtf8(item.choice.szFirst, 32), second = MidSrv_FromUtf8(item.choice.szSecond, 32);
        w.GroupBox(0, 5, y0, static_cast<short>(14 * Len(text) + 5), 38, d->frameId, text);
        // WS_GROUP on the first button alone ties the pair together; without it, two choice items
        // in a row would form one group and clear each other's selection.
        w.Radio(WS_GROUP, 9, static_cast<short>(y0 + 15), static_cast<short>(14 * Len(first)), 10, d->inputId, first);
        w.Radio(0, 9, static_cast<short>(y0 + 25), static_cast<short>(14 * Len(second)), 10, d->inputId + 1, second);
        break;
      }
      case kMidSrvDate: {
        // A date uses six consecutive input ids (year, month, day, hour, minute, zone) and ten
        // label ids: offsets 0 to 5 for captions, 6 and 7 for the date separators, 8 for the time
        // separator, and the next one for the frame. LayoutDateTime addresses the controls by
        // these offsets, so both must change together.
        d->inputId = date;
        date += 6;
        d->labelId = label;
        label += 9;
        const char* names[6] = {"Year", "Month", "Day", "Hour", "Minute", "Timezone"};
        for (int i = 0; i < 6; ++i)
          w.Static(SS_CENTERIMAGE, 27, static_cast<short>(y0 + 18), 5, 10, d->labelId + i, FromAnsi(names[i]));
        const short top = static_cast<short>(y0 + 16), second = static_cast<short>(y0 + 26);
        w.Edit(WS_TABSTOP, 7, top, 20, 10, d->inputId + 0, false);
        w.Static(SS_CENTER | SS_CENTERIMAGE, 27, static_cast<short>(y0 + 18), 5, 10, d->labelId + 6, u"/");
        w.Edit(WS_TABSTOP, 32, top, 12, 10, d->inputId + 1, false);
        w.Static(SS_CENTER | SS_CENTERIMAGE, 44, static_cast<short>(y0 + 18), 5, 10, d->labelId + 7, u"/");
        w.Edit(WS_TABSTOP, 49, top, 12, 10, d->inputId + 2, false);
        w.Edit(WS_TABSTOP, 32, second, 12, 10, d->inputId + 3, false);
        w.Static(SS_CENTER | SS_CENTERIMAGE, 44, static_cast<short>(y0 + 28), 5, 10, d->labelId + 8, u":");
        w.Edit(WS_TABSTOP, 49, second, 12, 10, d->inputId + 4, false);
        w.DropList(0, 70, top, 12, 10, d->inputId + 5);
        d->frameId = label++;
        w.GroupBox(0, 5, y0, 105, 38, d->frameId, text);
        break;
      }
      case kMidSrvFixedText:
        // Two statics share one spot; the layout hides the first and shows the second.
        d->labelId = label++;
        d->inputId = label++;
        w.Static(WS_VISIBLE, 5, y0, static_cast<short>(5 * Len(text)), 8, d->labelId, text);
        w.Static(WS_VISIBLE, 5, y0, static_cast<short>(5 * Len(text)), 8, d->inputId, u"");
        break;
      case kMidSrvSelection: {
        d->inputId = selection++;
        size_t longest = 0;
        // The count comes from the item's data, so it is clamped before it indexes the entries.
        const int count = std::min<int>(item.selection.byCount, kMidSrvMaxChoices);
        for (int i = 0; i < count; ++i)
          longest = std::max(longest, MidSrv_FromUtf8(item.selection.entries[i].szLabel, 136).size());
        // The width allows 14 units for two characters: a longest entry of 20 or 21 characters
        // gives 140. This is the one kind that advances y0, by 12, which also moves the bottom
        // controls and raises the dialog height.
        w.DropList(0, 9, static_cast<short>(y0 + 15), static_cast<short>(14 * (longest / 2)), 10, d->inputId);
        const short old = y0;
        y0 = static_cast<short>(y0 + 12);
        d->labelId = label++;
        w.Static(0, 7, static_cast<short>(old + 6), static_cast<short>(5 * Len(text)), 8, d->labelId, text);
        break;
      }
      default: break;
    }
  }
  const short x = kHeaderCx;
  // The bottom controls largely overlap here and are spread out by the layout. Their order in the
  // template still matters, as it sets the tab order.
  w.Button(WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, x - 100, y0 + 2, 42, 10, kInterimVerify, u"Verify");
  w.Item(WS_DISABLED | BS_OWNERDRAW, 0, x - 100, y0 + 2, 20, 20, kInterimHintIcon, 0, u"Button", u"");
  w.Item(WS_VSCROLL | ES_READONLY | ES_MULTILINE, 0, x - 80, y0 + 2, 42, 22, kInterimHintText, kEditAtom, nullptr,
         u"");
  w.Static(WS_VISIBLE | WS_GROUP | SS_ETCHEDHORZ, x - 100, y0 + 2, 42, 10, kInterimLine, u"");
  w.Button(WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, x - 100, y0 + 2, 42, 10, IDOK, u"OK");
  w.Button(WS_VISIBLE | WS_GROUP | WS_TABSTOP, x - 50, y0 + 2, 42, 10, IDCANCEL, u"CANCEL");
  return w.Finish(y0);
}

// ---- Layout.

namespace {

// Pixel measures, unlike the dialog units of the template: line height, gap, column width, the
// height at which a new column starts, and the greatest width of a date row.
constexpr int kLine = 13, kGap = 5, kColumnWidth = 496, kHeightLimit = 600, kDateLimit = 800;

// A missing control gives an all-zero rectangle, so its width and height count as 0 and the layout
// goes on.
RECT ClientRectOf(HWND dialog, int id) {
  RECT r{};
  HWND c = GetDlgItem(dialog, id);
  if (!c) return r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Does nothing for an id without a control. Placing also shows by default, so a caller that wants
// a placed control hidden must hide it after the layout.
void Place(HWND dialog, int id, int x, int y, int cx, int cy, bool show = true) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return;
  MoveWindow(c, x, y, cx, cy, FALSE);
  ShowWindow(c, show ? SW_SHOW : SW_HIDE);
}

int Height(HWND dialog, int id) {
  const RECT r = ClientRectOf(dialog, id);
  return r.bottom - r.top;
}

// Measures with the dialog's own font; a fresh device context would otherwise use the system font
// and give the wrong width. The old font is selected back before the context is released.
int Extent(HWND dialog, const std::u16string& text) {
  if (text.empty()) return 0;
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return size.cx;
}

void SetLabel(HWND dialog, int id, const InterimLabelSource& labels, int key) {
  if (HWND c = GetDlgItem(dialog, id)) SetWindowTextW(c, labels.Label(key).c_str());
}

}  // namespace

// Type 1 gives date and time, 2 the date alone, 3 the time alone; other values give all six parts
// with the zone. For 2, date is true and time false, so parts 0 to 2 are present.
void MidSrv_DateParts(int dateType, bool (&present)[6]) {
  const bool date = dateType != 3, time = dateType != 2;
  present[0] = present[1] = present[2] = date;
  present[3] = present[4] = time;
  present[5] = dateType < 1 || dateType > 3;
}

int MidSrvAuthDlg_DateLabelWidth(HWND dialog, const InterimLabelSource& labels) {
  int widest = 0;
  for (int key = 1; key <= 5; ++key) widest = std::max(widest, Extent(dialog, labels.Label(key)));
  return widest;
}

int MidSrvAuthDlg_ZoneLabelWidth(HWND dialog, const InterimLabelSource& labels) {
  return Extent(dialog, labels.Label(6));
}

// Lays out one row of captions above inputs and returns the outer rectangle, from which the caller
// takes the next y and the column's right edge. With y = 0 and a line height of 13, captions start
// at 20, inputs run from 40 to 59 and the frame ends at 72.
RECT MidSrvAuthDlg_LayoutDateTime(HWND dialog, const MidSrvItemDesc* d, int x, int y, int lineHeight, int maxWidth,
                                  int iconWidth, const InterimLabelSource& labels) {
  const int m = 6, H = lineHeight;
  const int labelTop = y + H + 7, labelHeight = (y + 2 * H + 13) - labelTop;
  const int inputTop = y + 2 * H + 14, inputBottom = y + 3 * H + 20, inputHeight = inputBottom - inputTop;
  int w = std::max(48, MidSrvAuthDlg_DateLabelWidth(dialog, labels));
  int wz = std::max(112, MidSrvAuthDlg_ZoneLabelWidth(dialog, labels));
  // If the row is too wide, all six parts get one equal width. With w = 120, wz = 112 and a limit
  // of 800, the sum 600 + 112 + 144 = 856 is too much, so both become 656 / 6 = 109.
  if (5 * w + wz + 2 * m + 132 > maxWidth) w = wz = (maxWidth - 2 * m - 132) / 6;
  bool present[6];
  // The value is read as a MidSrvDateValue without a check, so it must be set before the layout
  // and the descriptor must be a date.
  MidSrv_DateParts(static_cast<const MidSrvDateValue*>(d->value)->byDateType, present);
  const int in = d->inputId, lb = d->labelId;
  // r is the right edge reached so far. Absent date parts do not advance it, so a time-only row
  // starts at the left; the time parts advance it even when hidden. With x = 0, w = 48 and all
  // parts present, year starts at 6, month at 72, day at 138, hour at 210, minute at 276 and zone
  // at 348.
  int r = x + m - 1;
  // The zone is a drop list and keeps the height it already has; the edits get the common input
  // height.
  auto part = [&](int index, int left, int key) {
    Place(dialog, lb + index, left, labelTop, index == 5 ? wz : w, labelHeight, present[index]);
    Place(dialog, in + index, left, inputTop, index == 5 ? wz : w, index == 5 ? Height(dialog, in + index) : inputHeight,
          present[index]);
    if (present[index]) SetLabel(dialog, lb + index, labels, key);
  };
  auto separator = [&](int index, int left, bool show, int key) {
    Place(dialog, lb + index, left, inputTop, 16, inputHeight, show);
    if (show) SetLabel(dialog, lb + index, labels, key);
  };
  if (present[0]) {
    part(0, x + m, 1);
    r = x + m + w;
  } else {
    part(0, x + m, 1);
  }
  separator(6, r + 1, present[1], 7);
  if (present[1]) r += 17;
  part(1, r + 1, 2);
  if (present[1]) r = r + 1 + w;
  separator(7, r + 1, present[2], 7);
  if (present[2]) r += 17;
  part(2, r + 1, 3);
  if (present[2]) r = r + 1 + w + 24;
  part(3, r, 4);  // the hour is placed always
  r = r + w;
  separator(8, r + 1, present[4], 8);
  r += 17;
  part(4, r + 1, 5);
  r = r + 1 + w;
  part(5, r + 24, 6);
  r = r + 24 + wz;
  // The returned right edge is never less than a full column, while the frame is drawn narrower by
  // iconWidth.
  const int right = std::max(x + kColumnWidth, r + 6);
  Place(dialog, d->frameId, x, y, right - x - iconWidth, inputBottom + H - y);
  return RECT{x, y, right, inputBottom + H};
}

void MidSrvAuthDlg_Layout(HWND dialog, const MidSrvItemDesc* descs, const InterimLabelSource& labels) {
  const int H = kLine, G = kGap;
  // The icon's size must be read first, since the left margin of the whole form derives from it.
  const RECT stop = ClientRectOf(dialog, kInterimStopIcon);
  const int stopW = stop.right - stop.left, stopH = stop.bottom - stop.top;
  Place(dialog, kInterimStopIcon, 10, 17, stopW, stopH);
  const int iconW = stopW + 2;
  Place(dialog, kInterimPublicUser, 10 + iconW, 17, kColumnWidth, H + 2);
  const int x0 = 10 + iconW + 8, Y0 = 17 + stopH + G + 20;
  int x = x0, y = Y0, R = 0, largest = -1;
  RECT dialogRect{}, publicRect{};
  GetWindowRect(dialog, &dialogRect);
  GetWindowRect(GetDlgItem(dialog, kInterimPublicUser), &publicRect);
  // The check box was just placed at client y 17, so this is the height of caption and top border
  // plus 12. It must be measured after that placement; it serves both the column limit and the
  // final window height.
  const int d = publicRect.top - dialogRect.top - 5;
  const int inputW = kColumnWidth - iconW;
  bool any = false;
  for (const MidSrvItemDesc* item = descs; item; item = item->next) {
    if (item->kind == 7 || item->kind == 8) continue;
    any = true;
    // The first pass tries the current column, the second repeats the placement at the top of a
    // new one and is always accepted, so an item too tall for a column cannot loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const int top = y;
      int right = x + kColumnWidth;
      switch (item->kind) {
        case 1: case 2: case 9: case 10:
          // One such item takes 15 + 1 + 19 + 5 = 40 pixels.
          Place(dialog, item->labelId, x, y, inputW, H + 2);
          y += H + 2 + 1;
          Place(dialog, item->inputId, x, y, inputW, H + 6);
          y += H + 6 + G;
          break;
        case 3:
          Place(dialog, item->frameId, x, y, inputW, 4 * H + 13);
          Place(dialog, item->inputId, x + 8, y + H + 5, 472 - iconW, H + 4);
          Place(dialog, item->inputId + 1, x + 8, y + H + 5 + H + 4 + 2, 472 - iconW, H + 4);
          y += 4 * H + 13 + G;
          break;
        case 4: {
          const RECT r = MidSrvAuthDlg_LayoutDateTime(dialog, item, x, y, H, kDateLimit, iconW, labels);
          right = r.right;
          y = r.bottom + G;
          break;
        }
        case 5:
          Place(dialog, item->labelId, x, y, inputW, H + 2, false);
          Place(dialog, item->inputId, x, y, inputW, H + 2);
          y += H + 2 + G;
          break;
        case 6:
          Place(dialog, item->labelId, x, y, inputW, H + 2);
          y += H + 2 + 1;
          Place(dialog, item->inputId, x, y, inputW, Height(dialog, item->inputId));
          // A drop list reports its closed height, which follows its font, so the height is asked
          // of the control and not computed.
          y += Height(dialog, item->inputId) + G;
          break;
        default: break;
      }
      R = std::max(R, right);
      // An item that passes the height limit goes to the top of a new column.
      if (attempt == 0 && y + d + H + G + H / 2 > kHeightLimit && top != Y0) {
        x = R + 20;
        y = Y0;
        continue;
      }
      // Remembers the lowest end over all columns; the bottom controls must clear the tallest
      // column, not just the last one.
      largest = std::max(largest, y);
      break;
    }
  }
  if (!any) {
    R = x + kColumnWidth;
    y = Y0;
  } else {
    if (largest >= 0) y = largest;
    y += G;
    // R changes meaning here, from the columns' right edge to the frame's, and after adding 25 to
    // the window width. The controls below subtract the 25 again: Verify ends at R - 195 + 170 = R
    // - 25, in line with the frame. Without items the frame is not placed and stays hidden.
    R = std::max(500, R - 18);
    Place(dialog, kInterimFrame, 10 + iconW, Y0 - 20, R - (10 + iconW), y - (Y0 - 20));
    R += 25;
  }
  Place(dialog, kInterimVerify, R - 195, y + 10, 170, H + H / 2);
  y = y + 10 + H + H / 2;
  const RECT hint = ClientRectOf(dialog, kInterimHintIcon);
  const int hintW = hint.right - hint.left, hintH = hint.bottom - hint.top;
  Place(dialog, kInterimHintIcon, 10, y + 10, hintW, hintH);
  const int textH = Height(dialog, kInterimHintText);
  Place(dialog, kInterimHintText, 10 + hintW + 2, y + 10, (R - 25) - (10 + hintW + 2), textH);
  y = y + 10 + textH;
  Place(dialog, kInterimLine, 10, y + 10, R - 25 - 10, 1);
  y += 16;
  Place(dialog, IDOK, R - 195, y, 80, 19);
  Place(dialog, IDCANCEL, R - 105, y, 80, 19);
  const int height = y + 19 + d;
  RECT desk{};
  // Centres the window on the primary monitor, whose size the desktop window's rectangle gives.
  GetWindowRect(GetDesktopWindow(), &desk);
  const int dw = desk.right - desk.left, dh = desk.bottom - desk.top;
  MoveWindow(dialog, (dw - R) / 2, (dh - height) / 2, R, height, FALSE);
}

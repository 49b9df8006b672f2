/*
 * Turns plain function calls into window messages for the list boxes, combo boxes, check boxes,
 * edits, up-downs and trackbars of a dialog. Nearly all calls pass through one local sender that
 * addresses the control by its id, so callers need no control handles and no state is kept here.
 * The combo helpers build on each other: item data is read as a pointer to an option entry, and
 * selecting by value or reading the selected value looks inside that entry. The entries are only
 * borrowed, so they must outlive the items that point to them.
 */
#include "dialog_helpers/dialog_items.h"

#include <cstring>

#include "commctrl.h"

namespace {
LRESULT Send(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
}
}  // namespace

LRESULT Dlg_AddListString(HWND d, int id, LPCWSTR text) {
  return Send(d, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
// An index of -1 appends. Unlike LB_ADDSTRING, this message does not sort, even in a list box with
// the sort style.
LRESULT Dlg_InsertListString(HWND d, int id, int index, LPCWSTR text) {
  return Send(d, id, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text));
}
LRESULT Dlg_SetListItemData(HWND d, int id, int index, LPARAM data) {
  return Send(d, id, LB_SETITEMDATA, WPARAM(index), data);
}
LRESULT Dlg_GetListItemData(HWND d, int id, int index) { return Send(d, id, LB_GETITEMDATA, WPARAM(index), 0); }
LRESULT Dlg_GetListCount(HWND d, int id) { return Send(d, id, LB_GETCOUNT, 0, 0); }
// An index of -1 clears the selection; the message then answers LB_ERR although nothing failed.
LRESULT Dlg_SetListCurSel(HWND d, int id, int index) { return Send(d, id, LB_SETCURSEL, WPARAM(index), 0); }
// The message carries no buffer size, so the caller must provide room for the whole text and its
// terminator.
LRESULT Dlg_GetListText(HWND d, int id, int index, LPWSTR buffer) {
  return Send(d, id, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
}
LRESULT Dlg_ResetList(HWND d, int id) { return Send(d, id, LB_RESETCONTENT, 0, 0); }
LRESULT Dlg_InsertComboString(HWND d, int id, int index, LPCWSTR text) {
  return Send(d, id, CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text));
}
LRESULT Dlg_SetComboItemData(HWND d, int id, int index, LPARAM data) {
  return Send(d, id, CB_SETITEMDATA, WPARAM(index), data);
}
LRESULT Dlg_GetComboItemData(HWND d, int id, int index) { return Send(d, id, CB_GETITEMDATA, WPARAM(index), 0); }
LRESULT Dlg_SetComboCurSel(HWND d, int id, int index) { return Send(d, id, CB_SETCURSEL, WPARAM(index), 0); }
LRESULT Dlg_GetComboCurSel(HWND d, int id) { return Send(d, id, CB_GETCURSEL, 0, 0); }
LRESULT Dlg_GetComboCount(HWND d, int id) { return Send(d, id, CB_GETCOUNT, 0, 0); }
LRESULT Dlg_GetComboText(HWND d, int id, int index, LPWSTR buffer) {
  return Send(d, id, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer));
}
LRESULT Dlg_ResetCombo(HWND d, int id) { return Send(d, id, CB_RESETCONTENT, 0, 0); }

const void *Dlg_GetComboEntry(HWND d, int id, int index) {
  // Also catches CB_ERR (-1), which a combo without a selection gives as its index.
  if (index < 0) return nullptr;
  const LRESULT data = Dlg_GetComboItemData(d, id, index);
  // CB_ERR is the answer for an index past the last item; it must be caught here or -1 would be
  // returned as a pointer.
  if (data == 0 || data == CB_ERR) return nullptr;
  return reinterpret_cast<const void *>(data);
}

namespace {
// 4 bytes of size + 32 bytes of keyword = 36.
constexpr size_t kEntryValueAt = 36;  // after the size and the keyword
int32_t EntryValue(const void *entry) {
  int32_t v = 0;
  // Copying the bytes makes no demand on the entry's alignment.
  std::memcpy(&v, static_cast<const BYTE *>(entry) + kEntryValueAt, sizeof v);
  return v;
}
}  // namespace

// Items without an entry are skipped. With no match `found` stays -1, which CB_SETCURSEL takes as
// "clear the selection". A failed count (-1) just skips the loop.
int Dlg_SelectComboByValue(HWND d, int id, int32_t value) {
  const int n = static_cast<int>(Dlg_GetComboCount(d, id));
  int found = -1;
  for (int i = 0; i < n && found < 0; ++i)
    if (const void *e = Dlg_GetComboEntry(d, id, i); e && EntryValue(e) == value) found = i;
  Dlg_SetComboCurSel(d, id, found);
  return found;
}

// `*value` is left untouched when the answer is false.
bool Dlg_GetComboSelValue(HWND d, int id, int32_t *value) {
  const void *e = Dlg_GetComboEntry(d, id, static_cast<int>(Dlg_GetComboCurSel(d, id)));
  if (!e) return false;
  *value = EntryValue(e);
  return true;
}
LRESULT Dlg_GetCheck(HWND d, int id) { return Send(d, id, BM_GETCHECK, 0, 0); }
LRESULT Dlg_SetCheck(HWND d, int id, int state) { return Send(d, id, BM_SETCHECK, WPARAM(state), 0); }
LRESULT Dlg_LimitEditText(HWND d, int id, int maximum) { return Send(d, id, EM_LIMITTEXT, WPARAM(maximum), 0); }
LRESULT Dlg_SetFocusItem(HWND d, int id) {
  // The final 1 says that wParam is a window handle rather than a direction. Going through the
  // dialog, unlike a bare SetFocus, also keeps its default button up to date.
  return SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, id)), 1);
}
LRESULT Dlg_SetUpDownBuddy(HWND d, int id, int buddyId) {
  return Send(d, id, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(d, buddyId)), 0);
}
// Both paths answer the base in force before the call, since UDM_SETBASE returns the previous one.
LRESULT Dlg_SetUpDownBase(HWND d, int id, int base) {
  LRESULT current = Send(d, id, UDM_GETBASE, 0, 0);
  if (current == base) return current;
  return Send(d, id, UDM_SETBASE, WPARAM(base), 0);
}
LRESULT Dlg_SetUpDownRange(HWND d, int id, int16_t upper, int16_t lower) {
  // The upper end goes in the low word and the lower end in the high word. The WORD casts keep a
  // negative end from spilling into the other half: -5 travels as 0xFFFB.
  return Send(d, id, UDM_SETRANGE, 0, MAKELPARAM(WORD(upper), WORD(lower)));
}
LRESULT Dlg_SetUpDownRange32(HWND d, int id, int32_t upper, int32_t lower) {
  // Here the lower end comes first, in wParam, the reverse of the 16-bit message.
  return Send(d, id, UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}
int Dlg_SetUpDownPos(HWND d, int id, int16_t position) {
  LRESULT previous = Send(d, id, UDM_SETPOS, 0, LPARAM(WORD(position)));
  // A previous position of 0xFFFF comes back as -1.
  return int16_t(WORD(previous));
}
int32_t Dlg_SetUpDownPos32(HWND d, int id, int32_t position) {
  return static_cast<int32_t>(Send(d, id, UDM_SETPOS32, 0, position));
}
LRESULT Cmn_SetTrackbarPos(HWND d, int id, int position) { return Send(d, id, TBM_SETPOS, 1, position); }
LRESULT Dlg_SetTrackbarRange(HWND d, int id, int minimum, int maximum) {
  // The minimum is the low word here. Ends beyond 16 bits wrap: 70000 becomes 4464.
  return Send(d, id, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
}
LRESULT Dlg_GetTrackbarPos(HWND d, int id) { return Send(d, id, TBM_GETPOS, 0, 0); }
LRESULT Dlg_SetTrackbarPageSize(HWND d, int id, int size) { return Send(d, id, TBM_SETPAGESIZE, 0, size); }
LRESULT Dlg_SetTrackbarLineSize(HWND d, int id, int size) { return Send(d, id, TBM_SETLINESIZE, 0, size); }

// On 64-bit builds the upper half of the value is dropped.
int ToIntId(intptr_t value) { return static_cast<int>(value); }

// Plain comparisons let a negative char simply fail; isxdigit would need a cast to unsigned char
// first.
int Cmn_IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ? 1 : 0;
}

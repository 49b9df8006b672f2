// Numeric edit filtering, the identity texts and notification address a job
// carries, and the duplicate-entry tests of the overlay form
// and colour-profile list dialogs.
#include <commctrl.h>

#include <cstring>
#include <cwctype>

#include "dialog_helpers/dialog_helpers.h"

// Cuts the text at the first character that is not allowed, in the caller's buffer as well as in
// the control: "12a4" becomes "12" with the caret at 2. Text that passes is not written back, so a
// call made from the edit's change notification does not set the text off again endlessly.
void Dlg_FilterNumericEdit(HWND dialog, int controlId, WCHAR *text, int allowMinus, int allowDot) {
  if (!text) return;
  size_t i = 0;
  for (; text[i]; ++i) {
    const WCHAR c = text[i];
    if ((c >= u'0' && c <= u'9') || (allowMinus && c == u'-') || (allowDot && c == u'.')) continue;
    text[i] = 0;
    SetDlgItemTextW(dialog, controlId, text);
    // Setting the text moves the caret to the start; this puts it back at the cut.
    SendDlgItemMessageW(dialog, controlId, EM_SETSEL, i, static_cast<LPARAM>(i));
    return;
  }
}

// Null and empty texts pass. Refused are control characters (below 0x20, 0x7F and 0x80 to 0x9F)
// and both straight quote marks.
int Identity_IsSafeText(const WCHAR *text) {
  for (size_t i = 0; text && text[i]; ++i) {
    const char16_t c = text[i];
    if (c < 0x20 || c == 0x7F || c == u'"' || c == u'\'' || (c >= 0x80 && c < 0xA0)) return 0;
  }
  return 1;
}

// An empty address passes. Otherwise there must be exactly one "@", neither first nor last: "a@b"
// passes, "@b", "a@" and "a@b@c" do not. More than 128 bytes fail, because the conversion then
// does not fit the buffer.
int Email_IsValidAddress(const WCHAR *address) {
  if (!address || !address[0]) return 1;
  char bytes[129] = {};
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, address, -1, bytes, sizeof bytes, nullptr, &lossy);
  // A text the code page cannot hold is not a valid address.
  if (n <= 0 || lossy) return 0;
  const int length = n - 1;
  int ats = 0;
  for (int i = 0; i < length; ++i) {
    const BYTE b = static_cast<BYTE>(bytes[i]);
    // The second byte of a double-byte character can be 0x40 too, so such text is refused before
    // it could be miscounted as an "@".
    if (IsDBCSLeadByte(b)) return 0;
    if (b != 0x40) continue;
    if (i == 0 || i == length - 1 || ats == 1) return 0;
    ++ats;
  }
  return ats == 1 ? 1 : 0;
}

// Reads the leading digits only, so "12a" gives 12 even without the filter. `out` may be null for
// a mere check and is written only on success.
bool Dlg_ReadDigits(HWND dialog, int controlId, bool filter, uint32_t lo, uint32_t hi, uint32_t *out) {
  WCHAR text[65] = {};
  GetDlgItemTextW(dialog, controlId, text, 65);
  if (filter) Dlg_FilterNumericEdit(dialog, controlId, text, 0, 0);
  uint64_t v = 0;
  int digits = 0;
  // Checking against `hi` at each digit keeps `v` within 32 bits before the next multiplication,
  // so 64 digits cannot overflow it. With hi = 99, "100" stops at its third digit.
  for (const WCHAR *p = text; *p >= u'0' && *p <= u'9'; ++p, ++digits)
    if ((v = v * 10 + uint64_t(*p - u'0')) > hi) return false;
  if (!digits || v < lo) return false;
  if (out) *out = static_cast<uint32_t>(v);
  return true;
}

namespace {

constexpr int kTextChars = 260;

// Control ids: the list being edited, the second list to compare with, and the edit holding the
// name.
struct ListIds {
  int own, other, edit;
};

void RowText(HWND list, int row, int column, WCHAR (&out)[kTextChars]) {
  // Cleared first, so a row that cannot be read gives an empty text.
  out[0] = 0;
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = out;
  item.cchTextMax = kTextChars;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  out[kTextChars - 1] = 0;
}

// Letter case ignored (ASCII and the platform's case mapping).
bool SameNoCase(const WCHAR *a, const WCHAR *b) {
  // A failed comparison answers 0 and so counts as different.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL;
}

// A row matches only when both column 0 (name) and column 2 (location) agree. A `skipRow` of -1
// skips no row.
bool ListHas(HWND list, int skipRow, const WCHAR *name, const WCHAR *location) {
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) {
    if (r == skipRow) continue;
    WCHAR n[kTextChars], l[kTextChars];
    RowText(list, r, 0, n);
    RowText(list, r, 2, l);
    if (SameNoCase(n, name) && SameNoCase(l, location)) return true;
  }
  return false;
}

// Tests the name typed in the edit together with the location of the selected row. Without a list
// or a selection there is nothing to compare, and the entry counts as unique.
int IsEntryUnique(HWND dialog, ListIds ids) {
  HWND own = GetDlgItem(dialog, ids.own);
  if (!own) return 1;
  const int selected = static_cast<int>(SendMessageW(own, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (selected < 0) return 1;
  WCHAR name[kTextChars] = {};
  GetDlgItemTextW(dialog, ids.edit, name, kTextChars);
  WCHAR location[kTextChars];
  RowText(own, selected, 2, location);
  // The selected row is the entry itself and would match its own name, so it is left out here; the
  // other list is searched in full.
  if (ListHas(own, selected, name, location)) return 0;
  HWND other = GetDlgItem(dialog, ids.other);
  return other && ListHas(other, -1, name, location) ? 0 : 1;
}

}  // namespace

int FormList_IsEntryUnique(HWND dialog) { return IsEntryUnique(dialog, {1568, 1563, 1572}); }
int ProfileList_IsEntryUnique(HWND dialog) { return IsEntryUnique(dialog, {1538, 1533, 1543}); }

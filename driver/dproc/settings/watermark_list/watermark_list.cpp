/*
 * Reads the dialog's watermark list box: rows carry entry pointers as item data, and both the
 * counts and the selection go through the same row lookup.
 */
#include "watermark_list/watermark_list.h"

#include "winuser.h"

namespace {

HWND List(HWND dialog) { return dialog ? GetDlgItem(dialog, kWatermarkListId) : nullptr; }

int CountEntries(HWND dialog, bool shared) {
  HWND list = List(dialog);
  // A failed count is negative, so the loop does not run and the result is 0.
  const LRESULT rows = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  int n = 0;
  for (LRESULT i = 0; i < rows; ++i)
    if (const WatermarkListEntry* e = WMark_ListEntry(dialog, static_cast<int>(i))) n += (e->shared != 0) == shared;
  return n;
}

}  // namespace

int WMark_CountPublic(HWND dialog) { return CountEntries(dialog, true); }
int WMark_CountPrivate(HWND dialog) { return CountEntries(dialog, false); }

const WatermarkListEntry* WMark_ListEntry(HWND dialog, int row) {
  HWND list = List(dialog);
  if (!list || row < 0) return nullptr;
  const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  // Rows without data and rows the list box rejects both end as null, so callers need a single
  // test.
  return data == 0 || data == LB_ERR ? nullptr : reinterpret_cast<const WatermarkListEntry*>(data);
}

const WatermarkListEntry* WMark_CurrentEntry(HWND dialog) {
  HWND list = List(dialog);
  const LRESULT sel = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  return sel == LB_ERR ? nullptr : WMark_ListEntry(dialog, static_cast<int>(sel));
}

// Reaching a sheet's pages and reading its lists as a person does: the page
// made from a dialog template, shown by clicking its tab, and the text of a
// combo box item.  Header only.
#pragma once
#include <string>

#include "commctrl.h"
#include "prsht.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace vx::test {

// The dialog template a sheet page was made from; 0 when none.
inline int PageTemplate(HWND page) {
  const auto* psp = page ? reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER)) : nullptr;
  if (!psp || !IS_INTRESOURCE(psp->pszTemplate)) return 0;
  return static_cast<int>(reinterpret_cast<ULONG_PTR>(psp->pszTemplate));
}

// Shows the page of `sheet` made from template `id`; null when it has none.
inline HWND ShowPage(HWND sheet, int id) {
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const int n = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    if (!vx::ui::ClickTab(tabs, i)) continue;
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (PageTemplate(page) == id) return page;
  }
  return nullptr;
}

// The text of item `i` of a combo box; empty when it has none.
inline std::u16string ComboText(HWND combo, int i) {
  const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n <= 0 || n >= 300) return {};
  WCHAR t[300] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
  return t;
}

}  // namespace vx::test

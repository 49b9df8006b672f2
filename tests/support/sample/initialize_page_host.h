// The Initialize page as a host adds it: no sheet of the driver lists the
// page, so a host makes it from template 161 with the exported procedure
// and the sheet object of a page already shown.
#pragma once
#include "commctrl.h"
#include "prsht.h"
#include "vx/ui_script.h"
#include "windows.h"

namespace vx::test {

// Adds the page to the open sheet, from the sheet object of the current page
// `current`, and shows it; null when a step fails.
inline HWND AddInitializePage(HWND sheet, HWND current) {
  const auto *context = reinterpret_cast<const PROPSHEETPAGEW *>(GetWindowLongPtrW(current, DWLP_USER));
  if (!context) return nullptr;
  HMODULE templates = GetModuleHandleW(u"VORDEX_S.DLL");
  HMODULE procs = GetModuleHandleW(u"VORDEX_U.DLL");
  auto proc = reinterpret_cast<DLGPROC>(reinterpret_cast<void *>(GetProcAddress(procs, "Prc_DocInitializeProc")));
  if (!templates || !proc) return nullptr;
  PROPSHEETPAGEW psp{};
  psp.dwSize = sizeof psp;
  psp.hInstance = templates;
  psp.pszTemplate = MAKEINTRESOURCEW(161);
  psp.pfnDlgProc = proc;
  psp.lParam = context->lParam;
  HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
  if (!page || !SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(page))) return nullptr;
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  if (!vx::ui::ClickTab(tabs, count - 1)) return nullptr;
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

}  // namespace vx::test

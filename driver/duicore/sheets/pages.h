// The page list of a sheet: which pages the document and printer sheets
// show, their captions, and the dialog procedure every page runs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/devoption.h"
#include "records/sheet_state.h"
#include "windows.h"
#include "prsht.h"

// ---- The page list of a sheet.  One entry per page (128 bytes, 20 of them
// in the sheet state).
enum : DWORD { kPageHasHelp = 1, kPageUseIconId = 2, kPageOwnModule = 4 };
struct SheetPageEntry {
  DLGPROC pfnDlgProc;
  DWORD dwDialogId;  // also the template id in the resource module
  BYTE abReserved12[4];
  HMODULE hModule;  // with kPageOwnModule
  WORD wIconId;     // with kPageUseIconId
  BYTE abReserved26[2];
  DWORD dwFlags;
  WCHAR szCaption[48];  // empty: the template's own caption
};
static_assert(sizeof(SheetPageEntry) == 128 && offsetof(SheetPageEntry, hModule) == 16);
static_assert(offsetof(SheetPageEntry, wIconId) == 24 && offsetof(SheetPageEntry, szCaption) == 32);
constexpr int kMaxSheetPages = 20;
inline SheetPageEntry* Udc_PageEntries(SheetState* s) { return reinterpret_cast<SheetPageEntry*>(s->abPageEntries); }
inline HPROPSHEETPAGE* Udc_PageHandle(SheetState* s, int i) {
  return reinterpret_cast<HPROPSHEETPAGE*>(s->abPageHandles[i]);
}

// The My Tab management record: the access class (0 administrator, 1 user,
// 2 client of a printer connection), then the modes of the three classes.
struct MyTabManagement {
  BYTE accessClass;
  BYTE adminMode;
  BYTE userMode;
  BYTE clientMode;
};
void Udc_BuildPageList(SheetState* s, const char16_t* printerName, int kind);
BOOL Udc_GetMyTabMode(const char16_t* printerName, const DevOption* devOption, MyTabManagement* record, BYTE* mode);
BOOL Udc_SetPageCaptions(SheetPageEntry* pages, int count, HANDLE printer);
void Udc_GetPageCaptionKeys(const SheetPageEntry* pages, int index, char* section, char* entry);
INT_PTR Udc_PageDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const char* exportName);

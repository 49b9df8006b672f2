// Small steps the document pages share: telling the sheet that a setting
// changed, the page's logo paint, and context help for a control.
#pragma once
#include "windows.h"

#include <cstddef>
#include <cstdint>

#include "sheet/sheet.h"

// The first steps of a document page's WM_INITDIALOG: keeps the page
// context, sets the common and the page's own control texts, gives the page
// its tooltip window and hint icon places (unless it runs inside My Tab) and
// shows its hints.  Answers the page context.
const PageContext *Page_InitDocumentPage(HWND page, LPARAM lParam, int pageId, int pageTexts);

// The sheet lights its Apply button for the page (for the My Tab page when
// `page` is its child dialog).
void Page_NotifyChanged(HWND page);
// WM_PAINT of the Other page: the device module's logo of the document
// pages over the page's client area.  Always 1.
int Page_OnPaintLogo(HWND page, WPARAM wParam, LPARAM lParam);
// The device module's logo of `kind` over the page's client area, into a
// paint DC the caller holds (nothing while that module is not bound).
void Page_DrawLogo(HWND page, HDC dc, int kind);
// WM_PAINT of the Layout and Finish pages: the device module's logo over
// the page's client area (nothing while that module is not bound).  Always 1.
int Page_OnPaintLogoLayout(HWND page, WPARAM wParam, LPARAM lParam);
// The same for the Cover Page page (the cover logo).
int Page_OnPaintLogoCover(HWND page, WPARAM wParam, LPARAM lParam);
// WM_HELP (the item window of the HELPINFO) and WM_CONTEXTMENU (the control
// under the point, hint icons included) with the page's help table.
void Page_ShowControlHelp(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table);
// Shows `check` in a check box (1 when nonzero); nothing without the control.
void Dlg_ShowCheck(HWND page, int id, int check);
// 1 when the check box reads checked; `fallback` without the control.
BYTE Dlg_ReadCheck(HWND page, int id, BYTE fallback);

// WM_DRAWITEM of the items every document page frame carries: the hint
// icon 1015, the setting-icon panel 1123, the page picture 1235 (drawn in
// its popup state while the sheet's status value is set) and the page's
// hint icon places.  TRUE when the item was one of them.
BOOL Page_DrawFrameItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item, int pageId,
                        const int *hintPlaces, size_t placeCount);
// A setting a page shows in one control: the control, whether it is a combo
// (else a check box), the field in OEMDEV (offset and width: 1 byte read
// unsigned, 2 bytes read signed) and its preview hold (-1: none).
struct PageSetting {
  int id;
  bool combo;
  size_t offset, bytes;
  int hold;
};
#define VX_PAGE_FIELD(f) offsetof(OEMDEV, f), sizeof(OEMDEV::f)
int32_t PageSetting_Get(const OEMDEV *oem, const PageSetting &s);
void PageSetting_Put(OEMDEV *oem, const PageSetting &s, int32_t value);
// The setting of control `id` in `table`; null when none.
template <size_t N>
const PageSetting *PageSetting_Find(const PageSetting (&table)[N], int id) {
  for (const PageSetting &s : table)
    if (s.id == id) return &s;
  return nullptr;
}

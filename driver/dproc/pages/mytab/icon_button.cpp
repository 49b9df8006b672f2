/*
 * Paints a push button by hand in answer to its custom-draw notification: the icon first, then the
 * caption, then the focus mark. A dialog passes in its notifications, the control is looked up in
 * the caller's pairs, and a match is painted from the notification's own record. Nothing is kept
 * between calls, and the text colour and background mode are put back afterwards.
 */
#include "mytab/icon_button.h"

#include "text_blocks/text_block.h"
#include "wingdi.h"

namespace {

// The height of an icon's colour picture (its mask's half for a monochrome
// icon); 16 when it cannot be read.
int IconHeight(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return 16;
  BITMAP bm{};
  int height = 16;
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) height = bm.bmHeight;
  else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bm, &bm)) height = bm.bmHeight / 2;
  // GetIconInfo creates both bitmaps for the caller, so they are deleted here or each repaint
  // would leak GDI handles.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return height;
}

}  // namespace

void MyTab_DrawIconButton(const NMCUSTOMDRAW *draw, int x, int y, int iconId) {
  if (!draw || !draw->hdc) return;
  HWND button = draw->hdr.hwndFrom;
  const RECT &item = draw->rc;
  // Icons of the module are shared: loaded, never destroyed.
  if (HICON icon = LoadIconW(Module_GetDialogResModule(), MAKEINTRESOURCEW(iconId))) {
    // With item.top 10, item.bottom 34 and a 16 pixel icon, y becomes 10 + (24 - 16) / 2 = 14.
    if (y == -1) y = item.top + (item.bottom - item.top - IconHeight(icon)) / 2;
    DrawIconEx(draw->hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
  }
  WCHAR text[128] = {};
  if (button) GetWindowTextW(button, text, 128);
  RECT area{item.left + 3, item.top + 3, item.right - 2, item.bottom - 2};
  area.left = item.left + 19;
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  const LRESULT ui = button ? SendMessageW(button, WM_QUERYUISTATE, 0, 0) : 0;
  if (ui & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
  const int oldMode = SetBkMode(draw->hdc, TRANSPARENT);
  const bool enabled = !(draw->uItemState & CDIS_DISABLED);
  const COLORREF oldColour = SetTextColor(draw->hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  DrawTextW(draw->hdc, text, -1, &area, format);
  SetTextColor(draw->hdc, oldColour);
  SetBkMode(draw->hdc, oldMode);
  if (draw->uItemState & CDIS_FOCUS) {
    RECT focus = item;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(draw->hdc, &focus);
  }
}

bool MyTab_CustomDrawIconButtons(HWND dialog, const NMHDR *nm, const int *icons) {
  if (!nm || nm->code != UINT(NM_CUSTOMDRAW)) return false;
  const auto *draw = reinterpret_cast<const NMCUSTOMDRAW *>(nm);
  if (draw->dwDrawStage != CDDS_PREPAINT) return false;
  for (const int *p = icons; p && p[0]; p += 2) {
    if (static_cast<UINT_PTR>(p[0]) != nm->idFrom) continue;
    MyTab_DrawIconButton(draw, draw->rc.left + 5, -1, p[1]);
    // The dialog procedure's own return value only says the message was handled; CDRF_SKIPDEFAULT
    // has to travel through DWLP_MSGRESULT, or the control would go on with its default drawing.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, CDRF_SKIPDEFAULT);
    return true;
  }
  return false;
}

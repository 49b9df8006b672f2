// Custom draw of report list views: the per-row and per-cell stages of the
// NM_CUSTOMDRAW notice (its common part is in commctrl.h) and what the
// parent answers for them.
#pragma once
#include "commctrl.h"

#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000

#define CDRF_NEWFONT 0x00000002
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020

// A list view's notice: the text colours of the row or cell (CLR_DEFAULT
// keeps the control's own) and the cell's column.
typedef struct tagNMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;

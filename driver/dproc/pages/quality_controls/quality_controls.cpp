#include "quality_controls/quality_controls.h"

#include "dialog_helpers/owner_draw.h"
#include "features/option_records.h"
#include "help_files/help_files.h"
#include "option_host/option_host.h"
#include "page_kit/page_kit.h"
#include "records/oemdev.h"
#include "stop_icons/stop_icons.h"

namespace {
constexpr int kColorMatchList = 1028;
constexpr int kIconSize = 16;
constexpr int kHelpTopic = 6000;
constexpr int kLogoKind = 6;
constexpr int kIcmMethodItem = 10;  // the host's option item of the ICM method
constexpr BYTE kChoiceIcm = 7;      // the colour-matching choice that uses the ICM method
}  // namespace

void QualityList_DrawItem(HWND page, const DRAWITEMSTRUCT *item) {
  if (!item) return;
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const int colour = (item->itemState & ODS_DISABLED)   ? COLOR_GRAYTEXT
                       : (item->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHTTEXT
                                                          : COLOR_WINDOWTEXT;
    const COLORREF oldColour = SetTextColor(item->hDC, GetSysColor(colour));
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    const int half = LOWORD(GetDialogBaseUnits()) / 2;
    const RECT &r = item->rcItem;
    const int left = r.left + half, top = r.top + (r.bottom - r.top - kIconSize) / 2;
    const auto *entry = reinterpret_cast<const OptionTextRecord *>(item->itemData);
    if (entry && item->itemData != static_cast<ULONG_PTR>(LB_ERR)) {
      if (entry->head.mark) {
        // A shared system icon: drawn, never destroyed.
        if (HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(entry->head.icon)))
          DrawIconEx(item->hDC, left, top, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
      }
      RECT text{left + kIconSize + half, r.top, r.right, r.bottom};
      DrawTextW(item->hDC, entry->text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SetBkMode(item->hDC, oldMode);
    SetTextColor(item->hDC, oldColour);
  }
  if (item->itemAction == ODA_FOCUS) Dlg_DrawFocusRect(item, 0);
  (void)page;
}

int QualityPage_StoreColorMatch(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kColorMatchList)) return 1;
  const LRESULT at = SendDlgItemMessageW(page, kColorMatchList, LB_GETCURSEL, 0, 0);
  if (at < 0) return 0;
  const auto *entry =
      reinterpret_cast<const OptionTextRecord *>(SendDlgItemMessageW(page, kColorMatchList, LB_GETITEMDATA, at, 0));
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!entry || reinterpret_cast<LRESULT>(entry) == LB_ERR || !oem) return 0;
  oem->nColorMatch = static_cast<BYTE>(entry->head.value & 0xFF);
  if (Sheet_IsUICoreSheet(context)) return 1;
  if (oem->nColorMatch == kChoiceIcm) {
    if (oem->ColorICM.nMethod == 1) oem->ColorICM.nMethod = 2;
  } else {
    oem->ColorICM.nMethod = 1;
  }
  Sheet_SetHostItemSel(context, kIcmMethodItem, oem->ColorICM.nMethod - 1);
  return 1;
}

int QualityPage_ShowHelp(HWND page, const PageContext *, const NMHDR *) {
  Help_Show(page, HELP_CONTEXT, kHelpTopic);
  return 0;
}

void Page_DrawLogoQuality(HWND page, const PAINTSTRUCT *paint) {
  if (paint) Page_DrawLogo(page, paint->hdc, kLogoKind);
}

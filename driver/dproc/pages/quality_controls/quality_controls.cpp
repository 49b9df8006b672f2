/*
 * Draws the rows of the colour-matching list and stores the picked one, and also paints the logo
 * and opens the help of the page around it. Each row carries a pointer to its option record as
 * item data: drawing takes text and icon from that record, storing takes its value. For hosts
 * other than the UI core, storing also brings the ICM method into line with the choice and shows
 * it in the host's own option item.
 */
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

namespace {
// The entry's system icon: a shared one, drawn and never destroyed.
void DrawEntryIcon(HDC dc, int x, int y, const void *data) {
  const auto *entry = static_cast<const OptionTextRecord *>(data);
  if (HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(entry->head.icon)))
    DrawIconEx(dc, x, y, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}
}  // namespace

void QualityList_DrawItem(HWND, const DRAWITEMSTRUCT *item) {
  if (!item) return;
  const auto *entry = reinterpret_cast<const OptionTextRecord *>(item->itemData);
  // LB_ERR in place of a pointer means the row has no record, so it is drawn without text like a
  // null one.
  if (item->itemData == static_cast<ULONG_PTR>(LB_ERR)) entry = nullptr;
  // Rows without an icon keep its room, so the texts line up.
  Dlg_DrawMarkedRow(item, entry ? entry->text : nullptr, false, true,
                    entry && entry->head.mark ? DrawEntryIcon : nullptr, entry);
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
  // Choice 7 raises method 1 to 2 and leaves a higher method as the user set it; another choice
  // goes back to 1.
  if (oem->nColorMatch == kChoiceIcm) {
    if (oem->ColorICM.nMethod == 1) oem->ColorICM.nMethod = 2;
  } else {
    oem->ColorICM.nMethod = 1;
  }
  // Methods count from 1 and the item's selections from 0, so method 2 selects 1.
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

int Page_OnPaintLogoQuality(HWND page, WPARAM, LPARAM) {
  PAINTSTRUCT paint{};
  if (BeginPaint(page, &paint)) Page_DrawLogoQuality(page, &paint);
  EndPaint(page, &paint);
  return 1;
}

// The paper size group of the Basics page: the original and output size
// combos, the custom size popup that the custom size item opens, and the
// clamping of an accepted custom size to the model's range.
#include <cstring>

#include "basics/basics_states.h"
#include "basics/basics_shared.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "locale_defaults/locale_defaults.h"
#include "stop_icons/stop_icons.h"
#include "fixups/fixups.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "paper_lists/paper_lists.h"
#include "paper_sizes/paper_sizes.h"
#include "popup_launcher/popup_launcher.h"
#include "records/by_feature/paper_list.h"

namespace basics {

namespace {

// Runs both paper size combos through one handler, OnSize, which a SizeGroup points at the fields
// of the original or the output size. The handler remembers the old values, marks them as held in
// the preview overrides, writes the choice, opens the custom size popup where needed and then lets
// the constraint run keep or refuse the result. Combo items point into the sheet's paper lists, so
// FillSizes has to run before ShowSizes and again whenever those lists are rebuilt.
constexpr int32_t kCustomPaper = 256;

// Fills a size combo from a paper list; the custom size item goes last.
void Fill(HWND page, int id, PaperListEntry *list, int count) {
  // An absent or empty list returns before the reset, so the combo keeps the items it had.
  if (!Dlg_HasItem(page, id) || !list || count <= 0) return;
  Dlg_ResetCombo(page, id);
  PaperListEntry *custom = nullptr;
  for (int i = 0; i < count; ++i) {
    // The custom entry is set aside and added after the loop: papers 9, 256, 11 appear as 9, 11,
    // 256. If the list held several, the last would be shown.
    if (list[i].paperId == kCustomPaper) {
      custom = &list[i];
      continue;
    }
    const int at = static_cast<int>(Dlg_InsertComboString(page, id, -1, list[i].name));
    // The item points at the list entry itself, which the selection helpers read as an option
    // head; the list has to stay in place as long as the items do.
    if (at >= 0) Dlg_SetComboItemData(page, id, at, reinterpret_cast<LPARAM>(&list[i]));
  }
  if (custom) {
    const int at = static_cast<int>(Dlg_InsertComboString(page, id, -1, custom->name));
    if (at >= 0) Dlg_SetComboItemData(page, id, at, reinterpret_cast<LPARAM>(custom));
  }
}

// Selects the current size; an id the list lacks falls back to the sheet's
// default once.
void Select(HWND page, const PageContext *context, int id, SHORT OEMDEV::*field) {
  if (!Dlg_HasItem(page, id)) return;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  SelectByValue(page, id, oem->*field);
  if (Dlg_GetComboCurSel(page, id) >= 0) {
    if (id == kOriginalSize) Basics_SetServerPaperSize(context, oem->nPaperSize);
    return;
  }
  // This changes the setting and not just the display: the default is written into the DEVMODE. If
  // the list lacks the default too, the combo ends up with no selection.
  if (const OEMDEV *defaults = Sheet_InitDefaultPrivateDevMode(context)) {
    oem->*field = defaults->*field;
    SelectByValue(page, id, oem->*field);
  }
}

// What one of the two size combos edits.
struct SizeGroup {
  int id;
  SHORT OEMDEV::*paper;
  OemSize16 OEMDEV::*mm;
  OemSize32 OEMDEV::*in;
  PreviewOverrideSlot holdPaper, holdMm, holdIn;
  DWORD popupKind;
  LONG PageServiceArea::*lastPaper;
  LONG PageServiceArea::*enterToggle;
};
constexpr SizeGroup kOriginal = {kOriginalSize,
                                 &OEMDEV::nPaperSize,
                                 &OEMDEV::sizInUserDefPaperMM,
                                 &OEMDEV::sizInUserDefPaperIN,
                                 kOvrPaperSize,
                                 kOvrInUserSizeMM,
                                 kOvrInUserSizeIN,
                                 0,
                                 &PageServiceArea::nLastOriginalPaper,
                                 &PageServiceArea::bEnterToggleOriginal};
constexpr SizeGroup kOutput = {kOutputSize,
                               &OEMDEV::nOutPaperSize,
                               &OEMDEV::sizOutUserDefPaperMM,
                               &OEMDEV::sizOutUserDefPaperIN,
                               kOvrOutPaperSize,
                               kOvrOutUserSizeMM,
                               kOvrOutUserSizeIN,
                               2,
                               &PageServiceArea::nLastOutputPaper,
                               &PageServiceArea::bEnterToggleOutput};
// The two bits form one value, 0 for the original and 2 for the output size, so they are cleared
// as a whole before a kind is put in.
constexpr DWORD kSizePopupKindBits = 0x3;

// The values a size change puts back when it is refused or cancelled.
struct Remembered {
  SHORT paper;
  OemSize16 mm;
  OemSize32 in;
  OemSize16 server;
};

template <typename T>
void Hold(PageWorkArea *work, PreviewOverrideSlot slot, const T &value) {
  // The slot is a fixed byte array, so a type too large for it has to fail at compile time, not
  // overrun the next entry.
  static_assert(sizeof(T) <= sizeof(PreviewOverrideEntry::abValue));
  if (!work) return;
  PreviewOverrideEntry &e = work->previewOverrides.entries[slot];
  std::memcpy(e.abValue, &value, sizeof value);
  e.bSet = 1;
}

void ReleaseHolds(PageWorkArea *work, const SizeGroup &g) {
  if (!work) return;
  // Only the marks are cleared, the bytes stay. Every return of OnSize after the holds are set has
  // to come through here, or an old size would stay marked as held.
  for (PreviewOverrideSlot slot : {g.holdPaper, g.holdMm, g.holdIn}) work->previewOverrides.entries[slot].bSet = 0;
}

void PutBack(const PageContext *context, const SizeGroup &g, const Remembered &r, bool withServer) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  oem->*g.paper = r.paper;
  oem->*g.mm = r.mm;
  oem->*g.in = r.in;
  // The server paper and the public DEVMODE's paper size go back only on request: OnSize asks for
  // it when the constraint run refuses an original size, never for the output size.
  if (withServer) {
    oem->sizServerPaper = r.server;
    if (DEVMODEW *pub = Sheet_GetPublicDevMode(context)) pub->dmPaperSize = r.paper;
  }
}

const PaperListEntry *CustomEntry(const PageContext *context) {
  const PaperListEntry *list = Page_GetCustomPaperList(context), *found = nullptr;
  const int n = Page_GetCustomPaperCount(context);
  for (int i = 0; list && i < n; ++i)
    if (list[i].paperId == kCustomPaper) found = &list[i];
  return found;
}

int OnSize(HWND page, const PageContext *context, const SizeGroup &g) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  PageServiceArea *area = Area(context);
  const bool original = g.id == kOriginalSize;
  const int sel = static_cast<int>(Dlg_GetComboCurSel(page, g.id));
  const DevCapHeader *item = ItemOption(page, g.id, sel);
  // Without a selected item nothing has been held or written yet, so there is nothing to undo.
  if (!item) return 1;
  // Has to be copied before the choice is written below; every way back, and the test for a change
  // at the end, uses it.
  const Remembered old = {oem->*g.paper, oem->*g.mm, oem->*g.in, oem->sizServerPaper};
  if (area) {
    const LONG last = old.paper;  // the service area is packed: store by copy
    std::memcpy(&(area->*g.lastPaper), &last, sizeof last);
  }
  Hold(work, g.holdPaper, old.paper);
  Hold(work, g.holdMm, old.mm);
  Hold(work, g.holdIn, old.in);
  oem->*g.paper = static_cast<SHORT>(item->nValue);

  bool skipped = false, accepted = false, settled = false, showAgain = false;
  if (item->nValue == kCustomPaper) {
    const PaperListEntry *custom = original ? CustomEntry(context) : nullptr;
    // The original size takes the mark from the sheet's custom paper list, the output size from
    // the combo item's own dwReserved.
    const bool marked = original ? custom && custom->head.mark : item->dwReserved != 0;
    // A marked custom size is tested before the popup opens, so the user does not enter a size for
    // nothing. Only kCstRefused stops here; kCstDeclined still leads to the popup.
    if (marked && Constraints(page, static_cast<WORD>(g.id)) == kCstRefused) {
      PutBack(context, g, old, false);
      Select(page, context, g.id, g.paper);
      // The old size is back and shown, so the second constraint run below is left out.
      settled = true;
    } else {
      // When this Enter already served another selection, the custom size stays chosen without a
      // popup and without the constraint run below.
      skipped = SecondEnter(area, g.enterToggle);
      if (!skipped) {
        if (work) work->dwPopupOrigin = (work->dwPopupOrigin & ~kSizePopupKindBits) | g.popupKind;
        if (WithStatus(context, UserDefinedPaperDlg_Open, page, reinterpret_cast<LPARAM>(context)) == 1) {
          Changed(page, oem);
          accepted = true;
        } else {
          // Only the paper id is put back on cancel. The constraint run below still follows, now
          // for the old paper.
          oem->*g.paper = old.paper;
          Select(page, context, g.id, g.paper);
        }
        if (work) work->dwPopupOrigin &= ~kSizePopupKindBits;
      }
    }
  } else if (original) {
    // Choosing the standard paper already set ends here, with no constraint run and no report. The
    // custom size does not take this way, so choosing it again reopens the popup.
    if (item->nValue == old.paper || !ApplyOriginalSize(page, context)) {
      ReleaseHolds(work, g);
      return 1;
    }
  }
  if (!settled && !skipped) {
    if (!original) {
      // The output size is applied only now, from the combo, which a cancelled popup has already
      // set back to the old paper.
      ApplyOutputSize(page, context);
      ShowFitZoom(page, context, false);
    }
    const unsigned answer = Constraints(page, static_cast<WORD>(g.id));
    if (Refused(answer)) {
      PutBack(context, g, old, original);
      // The derived sizes are worked out again after the old values are back, since they follow
      // from them.
      Basics_RecalcPaperSizes(context);
      // A custom size the popup took: the page shows itself whole again.
      if (accepted) {
        showAgain = true;
      } else {
        if (original) Constraints(page, 0);
        Select(page, context, g.id, g.paper);
      }
    } else if (accepted) {
      // The clamping comes before the recalculation, so the derived sizes start from the limited
      // custom size.
      Basics_ClampCustomSize(Cap(), oem->*g.mm, &(oem->*g.in));
      Basics_RecalcPaperSizes(context);
    }
  }
  ReleaseHolds(work, g);
  if (Page_IsMyTabIdle(page, context)) Hints(page, context);
  // A refused or cancelled choice equals the old paper and skips the staple and punch corrections.
  // A custom size edited from 256 to 256 skips them too, but was already reported when the popup
  // was accepted.
  if (oem->*g.paper != old.paper) {
    Fix_StapleMode(context);
    Fix_PunchNum(oem);
    Changed(page, oem);
  }
  ShowFitZoom(page, context, original);
  Basics_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  return showAgain ? kSizeShowPageAgain : 1;
}

}  // namespace

void FillSizes(HWND page, const PageContext *context) {
  Fill(page, kOriginalSize, Page_GetCustomPaperList(context), Page_GetCustomPaperCount(context));
  Fill(page, kOutputSize, Page_GetServerFormList(context), Page_GetServerFormCount(context));
}

void ShowSizes(HWND page, const PageContext *context) {
  Select(page, context, kOriginalSize, &OEMDEV::nPaperSize);
  Select(page, context, kOutputSize, &OEMDEV::nOutPaperSize);
}

int ApplyOriginalSize(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kOriginalSize)) return 1;
  // Answers 0 when the sheet has no paper list, whereas a page without the combo or without a
  // selection answers 1.
  if (!Page_GetCustomPaperList(context) || Page_GetCustomPaperCount(context) <= 0) return 0;
  LONG v = 0;
  if (!SelectedValue(page, kOriginalSize, &v)) return 1;  // no selection: the setting stays
  return Basics_ReadOriginalSize(context, v);
}

int ApplyOutputSize(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kOutputSize)) return 1;
  LONG v = 0;
  if (!SelectedValue(page, kOutputSize, &v)) return 1;
  Sheet_GetPrivateDevMode(context)->nOutPaperSize = static_cast<SHORT>(v);
  // The derived sizes depend on the output paper, so they are recalculated as soon as it is
  // written.
  Basics_RecalcPaperSizes(context);
  return 1;
}

int OnOriginalSize(HWND page, const PageContext *context) { return OnSize(page, context, kOriginal); }
int OnOutputSize(HWND page, const PageContext *context) { return OnSize(page, context, kOutput); }

void DrawOriginalSizeItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  (void)page;
  if (static_cast<int>(item->itemID) < 0) {
    Dlg_DrawFocusRect(item, 0);
    return;
  }
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    Dlg_FillItemBackground(item, 0);
    const auto *shown = reinterpret_cast<const PaperListEntry *>(item->itemData);
    const PaperListEntry *list = Page_GetCustomPaperList(context);
    const int count = Page_GetCustomPaperCount(context);
    for (int i = 0; shown && list && i < count; ++i) {
      // The item's own entry supplies only the paper id; name, mark and icon come from the sheet's
      // current list.
      if (list[i].paperId != shown->paperId) continue;
      WCHAR name[48];
      std::memcpy(name, list[i].name, sizeof name);
      // The copy takes a fixed 48 characters, so the last one is set to 0 to end a name that fills
      // the field.
      name[47] = 0;
      // An unmarked entry passes 0 in place of its icon and shows just the name.
      Cmn_DrawIconText(item, list[i].head.mark ? LOWORD(list[i].head.icon) : 0, name);
      break;
    }
  }
  // Comes after the background fill, which would cover the rectangle, and also serves a plain
  // focus change where nothing else is drawn.
  if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && item->hwndItem == GetFocus()))
    Dlg_DrawFocusRect(item, 0);
}

}  // namespace basics

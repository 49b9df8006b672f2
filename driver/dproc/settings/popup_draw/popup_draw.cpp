/*
 * Answers the drawing of owner-drawn option items by handing them all to one shared painter, and
 * paints hint-icon buttons from the current model's records or, for control 1015, through the page
 * helper.
 */
#include "popup_draw/popup_draw.h"

#include <winuser.h>

#include "context/model_context.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/owner_draw.h"
#include "devcap/devcap.h"
#include "features/option_records.h"
#include "hint_panel/hint_panel.h"
#include "stop_icons/stop_icons.h"

// The lists these items come from keep their texts where the entry head says.
static_assert(offsetof(OptionTextRecord, text) == offsetof(OptionEntryHead, szDisplay));
// An item reaches the painter as a bare pointer, so a record whose text moved must fail here at
// build time.
static_assert(offsetof(DevCapOption, szDisplay) == offsetof(OptionEntryHead, szDisplay));
static_assert(offsetof(ProfileOptionRecord, text) == offsetof(OptionEntryHead, szDisplay));

void Popup_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item) { Stamp_DrawOwnerItem(window, item); }

void ColorAdj_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item) { Popup_DrawOwnerItem(window, item); }
void ColorAdj_DrawComboItem(HWND window, const DRAWITEMSTRUCT *item) { Popup_DrawOwnerItem(window, item); }
void Page_DrawOwnerItem(HWND window, const DRAWITEMSTRUCT *item) { Stamp_DrawOwnerItem(window, item); }

// The icon is drawn before the dialog is asked for the control, so an answer of 0 does not mean
// that the draw call was skipped.
int Popup_PlaceHintIcon(HWND dialog, const DRAWITEMSTRUCT *item) {
  if (!item) return 0;
  const ModelContext *ctx = Ctx_Current();
  StopIcon_Draw(dialog, static_cast<int>(item->CtlID), item, Ctx_HintRecords(ctx));
  return Dlg_HasItem(dialog, static_cast<int>(item->CtlID));
}

int Popup_DrawHintIcon(HWND, const DRAWITEMSTRUCT *item) {
  if (!item || item->CtlID != 1015) return 0;
  Page_DrawHintIcon(item);
  return 1;
}

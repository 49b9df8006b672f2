// The hint panel of the pages and popups: a bulb (control 1015) and a
// read-only text (control 1016) that say why a setting is restricted or
// what the user still has to do.  The text joins the dialog's own lines and
// the hints the constraint engine attached to the page or dialog id; a
// panel with nothing to say collapses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

#include "records/devoption.h"
#include "sheet/sheet.h"

constexpr int kHintIconControl = 1015;
constexpr int kHintTextControl = 1016;
constexpr size_t kHintPanelUnits = 2048;

// The export's body: selects the model of the page's printer and fills the
// panel with the My Tab check.  The answer carries no meaning.
int DispHintControl_Impl(HWND dialog, const PageContext *page, int id);
// Fills, shows or collapses the panel of `id`; with `checkMyTab` set it
// leaves the panel alone while the page runs inside an active My Tab.
void Hint_ShowPageHint(HWND dialog, const PageContext *page, uint16_t id, int checkMyTab);
// Appends the dialog-specific lines of `id` to `buffer` (kHintPanelUnits);
// 1 when a rule added text.
int Hint_BuildDialogHint(HWND dialog, const PageContext *page, uint16_t id, WCHAR *buffer);
// Sets a control's text through a zero-filled buffer of `bytes`: the text is
// cut to fit and each backslash-"n" becomes CR LF.
void Hint_SetItemText(HWND dialog, uint16_t controlId, const WCHAR *text, int bytes);
// Places or collapses the panel of `id` (the layout of the first dialog that
// showed or hid it).
void Hint_PlacePanel(HWND dialog, const PageContext *page, uint16_t id);
void Hint_HidePanel(HWND dialog, const PageContext *page, uint16_t id);
HGLOBAL Hint_FindPageLayout(uint16_t id);
// The bulb of a WM_DRAWITEM, centred in the item.
void Page_DrawHintIcon(const DRAWITEMSTRUCT *item);
// Hint text `n` into `buffer` of `count` units, from that entry only; each
// backslash-"n" becomes a space and a line feed.
void HintText_Load(int n, WCHAR *buffer, size_t count);

int Dlg_GetListCurSel(HWND dialog, int controlId);
// 1 when `text` is not null, n > 0 and its first n characters are spaces.
int Text_IsBlank(const WCHAR *text, int n);
// The device settings a page or popup works on: item 1 of a job popup's
// parameter block, else those of the page's sheet.
DevOption *Popup_GetDeviceOptions(HWND dialog);

// What dialogs of other parts decide for their own rules; null entries add
// no text.
struct HintPanelServices {
  // The Edit Easy Set dialog's lines (its list 1907 and name 1901).
  int (*easySetEditHint)(HWND dialog, const PageContext *page, WCHAR *buffer, size_t capacity);
  // The device settings the middle-server sign-in dialog (188) carries.
  const DevOption *(*middleServerDeviceOptions)(HWND dialog);
};
void HintPanel_SetServices(const HintPanelServices &services);
HintPanelServices HintPanel_GetServices();

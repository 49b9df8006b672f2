// Small routines the pages and popups share for their controls: showing,
// enabling and focusing items, putting the model's texts on controls,
// number and page-number texts, a label under a trackbar, list selections,
// right-click hit tests, centring a window and drawing owner-drawn items.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "builtin_tables/builtin_tables.h"
#include "lookup_misses/code_place.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

// ---- Controls.
// 0 when the item does not exist.
int Dlg_ShowItem(HWND dialog, int itemId, int show);
// Shows and enables, or hides and disables, a window; a window hidden this
// way is one its page hid (an option the model does not offer, a rule of the
// page), which the information icons' refresh leaves hidden.
void Cmn_ShowWindowEnable(HWND window, int show);
int Cmn_IsHiddenByPage(HWND window);
// Disables, or enables only a visible window: a hidden control stays hidden
// and disabled.
void Cmn_EnableWindowIfVisible(HWND window, int enable);
void Dlg_EnableItem(HWND dialog, int itemId, int enable);
void Dlg_FocusItem(HWND dialog, int itemId);
int Cmn_IsKeyDown(int virtualKey);
int Cmn_IsEnterKeyDown();

// ---- Texts from control-text tables.  A table ends at its first record with
// an empty name or a first control id of 0, whichever comes first.
// A record the model left empty keeps the template's wording and is a
// lookup miss of the table's node, noted at the caller's place, when the
// window has one of its controls.
// Skips records 1 to 5 (the other texts of the view toggle button).
int Dlg_SetControlTexts(HWND page, const ControlTextRecord *table,
                        const CodePlace &where = CodePlace::current());
int Dlg_SetControlTextsForPage(HWND page, const ControlTextRecord *table, int templateId, const PageContext *ctx,
                               const CodePlace &where = CodePlace::current());
// Record 0's text becomes the window's title.
int Dlg_SetDialogTexts(HWND window, const ControlTextRecord *table,
                       const CodePlace &where = CodePlace::current());
// The page-number sample of a private section, into `output` (`length`
// characters); unchanged when no memory can be had.
void Dm_FormatPageNumber(const OEMDEV *oemdev, WCHAR *output, size_t length);
void Dlg_SetPageNumberText(HWND dialog, const PageContext *page, int itemId);
// The number under the format of the table record named `key` (compared
// over keyLength bytes with case); "%d" (lower end) or "+%d" for an empty
// text.
void Dlg_SetNumberText(HWND dialog, const PageContext *page, const char *key, size_t keyLength,
                       const ControlTextRecord *table, int number, int itemId, int lowerEnd);
void Dlg_AlignToTrackbar(HWND dialog, const PageContext *page, int trackbarId, int labelId);

// ---- List selections.
int Dlg_IsAuthOptionSelected(HWND dialog, const DeviceOptionEntry *table);
int Dlg_IsPublicUserSelected(HWND dialog, const DeviceOptionEntry *table);
int Ctx_IsUserAuthDisabled(const DevOption *devOption, const DeviceOptionEntry *table);
// 1 when the installable option `feature` (keyword compared with case)
// currently selects the value named `option`; 0 for a missing argument or
// option.
int Opt_IsSelected(const DevOption *devOption, const DeviceOptionEntry *table, const char *feature,
                   const char *option);
// Simple authentication: the current model's "SimpleAuthentication" (or
// no-password type 2) with the device's "OpSimpleAuth" on; the device then
// takes the logon name without a password.
int Auth_IsSimpleAuthEnabled(const DevOption *devOption);
// 1 when the model fixes secure printing (switch 1 or 2) and the device
// option or the record's own field turns it on.
struct CmnDevCap;
int Opt_IsFixSecurePrint(const CmnDevCap *cap, const DevOption *devOption, const DeviceOptionEntry *table);
// Secure printing fixed for the job: as above, unless the administrator's
// fixed settings hold the output method (then that setting rules).
int Opt_IsFixSecurePrintOutput(const CmnDevCap *cap, const DevOption *devOption, const DeviceOptionEntry *table,
                               const FixSettingRecord *fixed);
// The same for a printer: its stored fixed settings when it has a record,
// the device options alone otherwise.
int Opt_IsFixSecurePrintFor(const CmnDevCap *cap, const DevOption *devOption, const DeviceOptionEntry *table,
                            HANDLE printer);
// The position of a feature in the device-option table, -1 when absent.
int Opt_FindFeature(const void *ignored, const DeviceOptionEntry *table, const char *feature);
// 1 when the device lets public users print.
int Opt_IsPublicUserAllowed(const void *ignored, const DevOption *devOption, const DeviceOptionEntry *table);
// The device's user authentication as a number: 1 off, 2 general server,
// 3 engine, 4 internal server, 5 engine and general server, 6 engine and
// internal server; 0 for anything else.
int Auth_GetUserAuthMode(const DevOption *devOption, const DeviceOptionEntry *table);
// 1 when the device option "DevUserAuthentication" offers `option`.
int Opt_HasUserAuthOption(const DeviceOptionEntry *table, const char *option);
// Item data of the custom paper list's remembered entry, or 0 (none).
LRESULT Dlg_GetListSelectionData(HWND dialog);

// ---- Windows and points.
void Cmn_CenterWindowOnDesktop(HWND window);
void Cmn_RectScreenToClient(HWND window, RECT *rect);
void Cmn_ScreenToClientRect(HWND window, RECT *rect);
// 1 when the item is missing or not visible.
int Dlg_IsItemHidden(HWND dialog, int itemId);
// 1 when the printer's installable option or device setting `feature`
// currently has the option `option` (the current model's option table).
int IsDeviceOptionValue(const DevOption *devOption, const char *feature, const char *option);
// The id list ends at its first entry of 0 or less.
int Dlg_IsPointOnListedControl(HWND dialog, HWND clicked, DWORD messagePos, const int *ids);
HWND Dlg_HitTestHintControls(HWND page, HWND clicked, DWORD messagePos);

// ---- Owner-drawn items.
void Cmn_DrawIconText(const DRAWITEMSTRUCT *item, int iconId, const WCHAR *text);
BOOL Cmn_DrawIconTextFixedIndent(const DRAWITEMSTRUCT *item, int iconId, const WCHAR *text);
void Cmn_DrawIconBitmapItem(const DRAWITEMSTRUCT *item, int iconId, int imageId, int maskId, int imageIndex,
                            const WCHAR *text, int size, int stripWidth);
void Cmn_DrawBitmapItem(const DRAWITEMSTRUCT *item, int imageId, int maskId, int imageIndex, const WCHAR *text);
void Cmn_DrawBitmapPairItem(const DRAWITEMSTRUCT *item, int imageId, int maskId, int imageIndex, const WCHAR *text,
                            int overlayImageId, int overlayMaskId);
// The same for strips whose 32 x 32 cells lie side by side: cell k starts at
// x = 32k.
void Cmn_DrawBitmapRowItem(const DRAWITEMSTRUCT *item, int imageId, int maskId, int cell, const WCHAR *text,
                           int overlayImageId, int overlayMaskId);

// ---- Numeric edits and duplicate list entries.
// Cuts `text` (the edit's current text, changed in place) at its first
// character that is not a digit (nor "-" with allowMinus, "." with
// allowDot), writes the cut text back to the control and puts the caret at
// the cut; nothing is written when every character is accepted.
void Dlg_FilterNumericEdit(HWND dialog, int controlId, WCHAR *text, int allowMinus, int allowDot);
// The whole number typed in an edit: its leading digits, read without
// overflow (with `filter` the edit's text is first cut at its first other
// character, as Dlg_FilterNumericEdit does); false when there is no digit or
// the number lies outside [lo, hi].
bool Dlg_ReadDigits(HWND dialog, int controlId, bool filter, uint32_t lo, uint32_t hi, uint32_t *out);
// 1 when the entry being edited in the Overlay Form file Management dialog
// (or the colour-profile management dialogs) duplicates no other form
// (profile): no other row of its own list, and no row of the other list,
// has the edited file name and the selected row's location (letter case
// ignored).  1 when no row is selected.
int FormList_IsEntryUnique(HWND dialog);
int ProfileList_IsEntryUnique(HWND dialog);

// 1 when a user or department name may go into a job header: no line
// break, quote or control character.
int Identity_IsSafeText(const WCHAR *text);
// The one rule for a notification address, wherever it is typed: empty, or
// in single-byte characters of the ANSI code page with exactly one at sign
// that is neither first nor last.  Double-byte characters and a text the
// code page cannot hold make it invalid; quotes and apostrophes are taken
// (the job header blanks what would break its quoted value).
int Email_IsValidAddress(const WCHAR *address);

// What the Layout page's popups share: their state kept with the window
// (never in the model context, so two sheets of one model keep their own),
// the opening steps, the constraint runs and the help messages.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "strformat.h"

#include "builtin_tables/control_text_ids.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

namespace layoutdlg {

struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;       // handed to every constraint run
  int dialogId = 0;
  bool spinWrites = false;  // an up-down is writing its buddy edit
  // The backup of the dialog this one was opened from, given back when this
  // one closes (KeepNestedBackup).
  std::vector<uint8_t> outerBackup;
};

// Keeps the parameter, sets the shared and the dialog's own texts and
// creates the stop-icon tooltip window.
State *Open(HWND dialog, LPARAM parameter, int dialogId, ControlTextTable texts);
State *StateOf(HWND dialog);
void Close(HWND dialog);
const PageContext *Page(HWND dialog);
OEMDEV *Settings(HWND dialog);
// Copies the private section into the popup backup.
void KeepBackup(HWND dialog);
// The same for a popup opened from another popup that keeps the backup for
// its own Cancel: the outer backup is kept aside and given back when this
// popup closes, so that Cancel of the outer popup still restores what it
// found.
void KeepNestedBackup(HWND dialog);
// A constraint run for `control` (0: the whole dialog); true when the
// engine refused the change.
bool Refused(HWND dialog, int control);
void Hints(HWND dialog);
// A click of check box `id` into `field` (1 checked, else 0), undone with
// the box when the engine refuses it; then the hint panel.
void OnCheckClick(HWND dialog, int id, BYTE *field);
// Disables `ids` when the sheet does not allow changes.
void LockReadOnly(HWND dialog, const int *ids, size_t count);
// The range message of an amount: the model's text 2, two line feeds and
// text `tailText` with the limits in `limits`, formatted only where the
// texts take exactly those numbers (otherwise shown as they stand); the
// focus then goes to `focusId`.
void RangeMessage(HWND dialog, int tailText, std::initializer_list<vx::FmtArg> limits, int focusId);
// UDN_DELTAPOS of an up-down whose buddy edit the dialog formats itself:
// the new position, held to the up-down's range, is written into `edit` as
// `format` shows it, with spinWrites set so that the edit's change notice
// does not move the up-down again.  False for another notice.
bool SpinBuddy(HWND dialog, const NMHDR *header, int edit, void (*format)(int32_t value, WCHAR *out, size_t capacity));
// WM_HELP and WM_CONTEXTMENU through the help-id table; true when handled.
bool OnHelpMessage(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table);

// The Layout page's paper preview for page `pageId` in a popup's summary,
// never the printer's picture (the page's choice is kept).
void DrawPaperSummary(HWND dialog, const DRAWITEMSTRUCT *item, int pageId);

// One control of the developer's text-fit check: `kind` 1 push button,
// 2 static, 3 check box, 4 radio button, 5 group box; a combo box gives
// the `label` its items are reported under and their extra margin.
struct ClipItem {
  int id = 0, kind = 0;
  const WCHAR *label = nullptr;
  int extra = 0;
};
// The Help button: while the developer's keys are held and the printer
// asks for it, the check of whether the texts of `items` fit their
// controls, framed as `section` (true); otherwise help topic `context`.
bool HelpOrClipTest(HWND dialog, DWORD context, const WCHAR *section, std::initializer_list<ClipItem> items);

}  // namespace layoutdlg

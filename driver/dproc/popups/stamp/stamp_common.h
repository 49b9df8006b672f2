// What the stamp dialogs share: their state kept with the window (the sheet,
// the tooltip window of their constraint runs and their own copy of the
// private section for Cancel), option combos filled from the model's lists,
// and the message order every popup follows.
#pragma once
#include <windows.h>

#include "features/builtin_list_ids.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

namespace stamp {

struct State {
  const PageContext *page = nullptr;
  HWND tip = nullptr;
  OEMDEV backup{};  // the private section as it was when the dialog opened
  int rangeMin = 0;  // a number range the dialog holds to while it is open
  int rangeMax = 0;
  int lastUnchecked = -1;  // the print-item box the user cleared last (-1: none)
};

// Makes the state of a dialog opening over `page` and takes its copy.
State *Attach(HWND dialog, LPARAM page);
State *StateOf(HWND dialog);
void Detach(HWND dialog);
OEMDEV *Settings(HWND dialog);
// Puts the copy back and ends the dialog with 2.
void CancelDialog(HWND dialog);

// Fills combo `id` with the entries of `list` in list order (item data = the
// entry) and selects the one whose value is `value` (none when no entry has
// it).
void FillCombo(HWND dialog, int id, BuiltinList list, int32_t value);
// The display text of the entry of `list` whose value is `value`; null when
// none has it.
const WCHAR *ListText(BuiltinList list, int32_t value);
// The display text of the selected entry; null without a selection.
const WCHAR *SelectedText(HWND dialog, int id);

// The constraint run for `control` (0: the whole dialog) with the dialog's
// tooltip window; true when the change was refused.
bool Refused(HWND dialog, int control, HWND tip);

// The model's texts: the shared table, then the dialog's own.
void SetTexts(HWND dialog, int dialogId, int ownTable);

// WM_HELP and WM_CONTEXTMENU through the table; true when `message` was one.
bool OnHelp(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table);

}  // namespace stamp

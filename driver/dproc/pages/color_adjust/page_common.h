// What the Color Adjust tab pages share: the model's colour-adjust kind, the
// settings groups the frame's mode and object choose, the option combos, the
// constraint run and the notices after a change.
#pragma once
#include <windows.h>

#include <cstddef>

#include "builtin_tables/builtin_tables.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "records/oemdev.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"

namespace coladj {

// The model's "Dlg_ColorAdjust" switch as the pages read it.
struct Kind {
  bool type2;  // the figure object has its own set
  bool type3;  // one set serves every object
  bool mono;
};
Kind ModelKind();

// WM_INITDIALOG: keeps the page context in the window and the window in
// its slot of the work area (the slot's offset in ColorAdjustSlots: the
// record is packed, so the slot is written bytewise).
void Bind(HWND page, LPARAM context, size_t slotOffset);
// The page context kept in the window, or null before WM_INITDIALOG.
PageContext *Context(HWND page);
OEMDEV *Settings(const PageContext *page);
PageWorkArea *Work(const PageContext *page);
// The frame's window (the work area's slot, else the page's parent).
HWND Frame(HWND page, const PageContext *context);

// The object (0 text, 1 photo, 2 figure) whose set is edited: -1 outside
// per-object mode, -2 for a mode value that is neither mode.
int CurrentObject(const OEMDEV *oem);
// The object selected in the frame's object list, -1 when none is.
int FrameObject(HWND page, const PageContext *context);
// The set of an object in per-object mode (object 2 only for type 2), or
// the all-objects set for object -1; null otherwise.
OemColorAdjustSet *ObjectSet(OEMDEV *oem, int object, Kind kind);

// A model option list (null when the model has none).
const OptionRecord *List(BuiltinList list);
inline const OptionRecord *Next(const OptionRecord *r) {
  return reinterpret_cast<const OptionRecord *>(reinterpret_cast<const BYTE *>(r) + r->size);
}
// Fills a combo with every entry of the list at its own index, the entry as
// item data.  Answers the number of items.
int FillCombo(HWND page, int id, const OptionRecord *list);
// Selects the first item whose entry's value is `value` (-1: none).
void SelectValue(HWND page, int id, LONG value);
// The value of the selected item's entry; false without a selection.
bool SelectedValue(HWND page, int id, LONG *value);

// A constraint run in mode 0 for `control` (0: the whole page).
unsigned RunConstraints(HWND page, WORD control);
inline bool Refused(unsigned answer) { return answer == 100 || answer == 101; }
// PSM_CHANGED to the frame and the EasySet selection marked modified.
void NotifyChanged(HWND page, const PageContext *context);
// The sheet's header picture redrawn after a change (the sheet's own
// picture routine when the sheet has one).
void InvalidatePicture(HWND page);
// The hint panel of the page.
void ShowHints(HWND page, int pageId);
// Stores the hint icons' rectangles and gives them fresh tooltips.
void PrepareHintIcons(HWND page);
// The texts of the page from the model's control-text table.
void SetTexts(HWND page, const PageContext *context, int pageId, ControlTextTable table);
// WM_MEASUREITEM of an owner-drawn combo: a height of 20 or less becomes 16.
BOOL MeasureItem(LPARAM lParam);
// WM_HELP and WM_CONTEXTMENU with the page's help table (pairs ended by 0, 0).
void ShowHelp(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table);
// Shows and enables, or hides and disables, the listed controls.
void ShowItems(HWND page, const int *ids, size_t count, bool show);
// Hides the row `gone` for good, folded to no size (nothing is beside it
// any more), and moves the controls `below` up into its place, so that no
// empty band is left where it stood.
void CloseRow(HWND page, const int *gone, size_t goneCount, const int *below, size_t belowCount);
// Disables the listed controls (a hidden control stays hidden).
void DisableItems(HWND page, const int *ids, size_t count);
// Moves the focus to a control unless it has it.
void FocusItem(HWND page, int id);
// A Default command from the button or forwarded by the frame.
inline bool IsDefaultCommand(WPARAM wParam) {
  return LOWORD(wParam) == 1032 && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0);
}
// The end of a Default: the frame's mode and object shown again, the page's
// controls reselected, and when a value changed the constraint run, hints
// and change notices; then the frame's update and the sheet's picture.
void FinishDefault(HWND page, const PageContext *context, int pageId, bool changed, void (*reselect)(HWND page));
// A setting changed from a control: `store` writes the control's choice,
// the constraints run for the control, and a refusal puts the field back
// and calls `reselect` (which puts back whatever else the store wrote and
// shows the field again); then the hints of `pageId` (0: none) and, when
// the field now differs, the change notices.
template <typename T, typename Store, typename Reselect>
void ApplyChange(HWND page, const PageContext *context, T &field, WORD control, int pageId, Store store,
                 Reselect reselect) {
  const T before = field;
  store();
  if (Refused(RunConstraints(page, control))) {
    field = before;
    reselect();
  }
  if (pageId) ShowHints(page, pageId);
  if (field != before) NotifyChanged(page, context);
}
// The messages every tab page answers alike: help, and the frame's refresh
// and check (whose answer also goes into DWLP_MSGRESULT).  True when the
// message was one of them, with *result set.
bool CommonMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const DWORD *help, void (*refresh)(HWND),
                   BOOL (*validate)(HWND), INT_PTR *result);
// The signed integer an edit holds: digits after an optional minus sign, and
// nothing else; false otherwise.
bool ReadSignedEdit(HWND page, int id, int *value);

}  // namespace coladj

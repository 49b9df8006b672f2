// The common behaviour of the drop-down combo boxes of pages and popups:
// the extended keyboard interface, the old item back when a drop-down is
// cancelled (Escape, or a click elsewhere), the constraint engine's
// explanation beside a conflicting item while the list is dropped, and the
// full text of an item that does not fit the list of a few combos.
//
// The drop-down state and the item tooltip belong to each dialog, so a
// popup opened while a page's list is dropped leaves the page's state alone.
#pragma once
#include <cstdint>

#include "windows.h"

#include "records/sheet_state.h"
#include "sheet/sheet.h"

// The common hook of pages and popups.  Running it twice for one message has
// the effect of running it once.
void PageHook_Combo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void Combo_TrackDropDown(HWND dialog, WPARAM wParam, LPARAM lParam);
void ItemTip_OnDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What a dialog remembers of its dropped list: the combo, the item it had
// before, and the item tooltip shown beside the list.
struct ComboDropState {
  WORD droppedId;      // control whose list is dropped, 0 when none
  int selectionBefore; // its selection when the list dropped, -1 when none
  HWND tipCombo;       // combo whose items the tooltip follows
  UINT_PTR timer;
  HWND tooltip;
  int lastIndex;
};
// The dialog's state, or null when it never had one.
const ComboDropState *Combo_GetDropState(HWND dialog);

// ---- Full item texts of single combos (fold 1053, finish tray 1179 and
// mode 1144 of the Finish page; 1350 and 2180 of two dialogs).
#pragma pack(push, 1)
struct ComboTipEntry {
  int32_t controlId;  // -1 ends the table
  LONG_PTR previous;  // the control's window procedure before
};
#pragma pack(pop)
static_assert(sizeof(ComboTipEntry) == 12);

// Page variant: the table of the page's work area.
int ComboTip_CreateTable(const PageContext *context, HWND dialog, int n);
int ComboTip_Subclass(const PageContext *context, HWND dialog, int controlId);
void ComboTip_ReleaseTable(const PageContext *context, HWND dialog);
void ComboTip_ClearTable(const PageContext *context);
void ComboTip_DestroyWindowCtx(const PageContext *context);
// Dialog variant: a popup that keeps its own block in DWLP_USER with the
// table at its start.
int ComboTip_CreateTableDlg(ComboTipTable *table, int n);
int ComboTip_SubclassDlg(ComboTipTable *table, HWND dialog, int controlId);
void ComboTip_ReleaseTableDlg(ComboTipTable *table, HWND dialog);
// Popup variant whose DWLP_USER value is a work area: the table is the work
// area's (create and release it with the dialog variant on that table).
int ComboTip_SubclassWork(PageWorkArea *work, HWND dialog, int controlId);

ComboTipEntry *ComboTip_FindSubclass(const ComboTipTable *table, int controlId);
ComboTipEntry *ComboTip_FindByWindow(const ComboTipTable *table, HWND dialog, HWND combo);
void ComboTip_Track(HWND combo, HWND list, HWND tooltip);
// 1 when the text fits the dropped list of `combo` (always for combos
// without this tooltip).
int Page_ComboTextFits(HWND combo, HWND list, const WCHAR *text);

// ---- A tooltip per item of one combo (the EasySet area keeps one with its
// list): texts by item index, shown beside the dropped list while the mouse
// is on an item that lies inside the visible list.
struct ComboItemTipEntry;
struct ComboItemTip {
  ComboItemTipEntry *entries;  // newest first
  HWND combo;
  HWND dialog;
  UINT_PTR timer;
  HWND tooltip;
  int lastIndex;
};
void ComboItemTip_Init(ComboItemTip *tip);
// Frees the texts, stops the timer, destroys the tooltip and starts over.
void ComboItemTip_Reset(ComboItemTip *tip);
// A zeroed text of room for n characters and the end for item `index`, or
// null when memory is short.
WCHAR *ComboItemTip_AddText(ComboItemTip *tip, int index, size_t n);
void ComboItemTip_OnCommand(ComboItemTip *tip, HWND dialog, WPARAM wParam, LPARAM lParam);
void ComboItemTip_Show(ComboItemTip *tip, HWND dialog, UINT_PTR timer);

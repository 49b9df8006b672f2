// The Per Page Setting dialog: the user's ten per-page setting lists, the
// list the job uses, and the entries of the shown list (page numbers with
// their own print type, paper source, staple, punch, tab sheet and caption).
#pragma once
#include <windows.h>

#include <cstddef>

#include "per_page/per_page_records.h"

constexpr int kPerPageDialogId = 137;

INT_PTR CALLBACK PerPageSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the dialog's launcher slot.
void PerPagePopups_Install();

// What an open Per Page Setting dialog edits, for the sub-dialogs it opens:
// its ten working lists, the index of the list shown and the selected row
// (1..count an entry, 0 the start or end row).  False when `owner` is not
// that dialog (or has no list shown).
struct PerPageOpenLists {
  PerPageList *const *lists = nullptr;
  int listIndex = 0;
  int row = 0;
};
bool PerPage_OpenLists(HWND owner, PerPageOpenLists *out);

// The tab positions of a list's tab-sheet entries: for entry i (in list
// order) its first page, or -1 for an entry without a tab sheet or without
// a page number, and its position 1..nNumberOfTab (0 for no position).  An
// entry with its own position keeps it; the others follow the previous
// tab sheet (by first page, then list order).  `capacity` entries at most.
void PerPage_TabSequence(const PerPageList *list, int *firstPages, int *positions, size_t capacity);
// The list view's icon of an entry (null: the start or end row) for the
// job's duplex code; -1 for none.
int PerPage_RowIcon(const PerPageEntry *entry, int duplex);

// What the Per Page Setting dialog tells the dialogs it opens: the lists it
// edits and the tab positions of a list's entries.
#pragma once
#include <windows.h>

#include <cstddef>

#include "per_page/per_page_records.h"

constexpr int kPerPageDialogId = 137;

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

// The Per Page Setting dialog: the user's ten per-page setting lists, the
// list the job uses, and the entries of the shown list (page numbers with
// their own print type, paper source, staple, punch, tab sheet and caption).
#pragma once
#include <windows.h>

#include <cstddef>

#include "per_page/per_page_records.h"
#include "per_page/per_page_rows.h"

INT_PTR CALLBACK PerPageSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the dialog's launcher slot.
void PerPagePopups_Install();

// The list view's icon of an entry (null: the start or end row) for the
// job's duplex code; -1 for none.
int PerPage_RowIcon(const PerPageEntry *entry, int duplex);

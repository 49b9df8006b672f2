// Index Paper Setting (template 140): the tab paper of the per-page list
// being edited, beside a picture that explains its measurements.
#pragma once
#include <windows.h>

#include "per_page/per_page_records.h"
#include "sheet/sheet.h"

constexpr int kIndexPaperDialogId = 140;

// The largest gap in millimetres between the tabs of `tabs` tabs on the tab
// paper of id `paperId` (1 is Letter): the tabs must still fit the sheet.
int IndexPaper_MaxGap(int paperId, int tabs);

// The texts of the summary picture: the four measurement names and the
// labels of the tabs drawn ("i/n").
struct TabSummaryLabels {
  WCHAR label[4][32];  // top space, bottom space, gap, text position
  int32_t tabCount;
  WCHAR tabLabel[5][32];
  BYTE reserved[124];  // unused, keeps the block at its 704 bytes
};
static_assert(sizeof(TabSummaryLabels) == 704);
void IndexPaper_FillSummaryLabels(const TabPaper &paper, TabSummaryLabels *out);

// The tab paper the dialog edits: that of the list shown by the Per Page
// Setting dialog `owner` (the dialog's working copy); null when `owner` is
// not that dialog.
TabPaper *IndexPaper_EditedTabPaper(HWND owner);

INT_PTR CALLBACK IndexPaperSettingDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the per-page popups' launcher slots.
void PerPagePopups_InstallIndexPaper();

// The Finish page of the document sheet: staple, punch, centre staple and
// erase, fold, trim, division finishing, the finish tray and its mode,
// upper load, tandem, perfect binding and the paper arrangement.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocFinishingProc_T2.
INT_PTR Prc_DocFinishingProc_T2_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The first finishing variant is off in this build: it selects the model
// instance and answers 0.
INT_PTR Prc_DocFinishingProc_T1_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The enable rules of the page's controls (also for the Finish controls My
// Tab hosts).
void FinishT2_UpdateControlStates(HWND page, const PageContext *context);
void FinishT2_UpdateControlStatesForMyTab(HWND window, const PageContext *context);
int FinishT2_OnSetActive(HWND page, const PageContext *context);
// 1 when a check refused and the page must stay.
int FinishT2_OnKillActive(HWND page, const PageContext *context);
// 1 when one of the staple, punch, finish tray and tray mode combos has no
// selection (the others are stored).
int Finish_ValidateFinishingCombos(HWND page, const PageContext *context);

// The picture pair of a fold mode (image, mask).
void Finish_FoldPicture(int mode, int *image, int *mask);

// My Tab places the fold-page edit (placing 1 before, 0 after): a change
// the edit reports meanwhile is the placement's own, not the user's.
void Finish_PlacingFoldPageEdit(const PageContext *context, int placing);

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Finish_HelpPairs();

// The Cover Page page of the document sheet: front and back covers,
// transparency interleave, per-page lists, post-inserter covers and carbon
// copy.
#pragma once
#include "windows.h"

#include "sheet/sheet.h"

// The page procedure behind the export Prc_DocCoverPageProc_T2.
INT_PTR Prc_DocCoverPageProc_T2_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The other two cover variants are off in this build: each selects the model
// instance and answers 0.
INT_PTR Prc_DocCoverPageProc_Off_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// The enable rules of the page's controls (also for the copies My Tab hosts).
void CoverT2_UpdateControlStates(HWND page, const PageContext *context);
void CoverT2_UpdateControlStatesForMyTab(HWND window, const PageContext *context);
int CoverT2_OnSetActive(HWND page, const PageContext *context);

// Whether the current model's duplex list leaves "Booklet" (resp.
// "Booklet_Noreduction") unmarked, and its N-up list leaves every poster
// ("2x2", "3x3", "4x4") unmarked: 1 when so, else 0.
int OptList_IsBookletUnmarked();
int OptList_IsBookletNoReductionUnmarked();
int OptList_IsPosterUnmarked();

// The page's help pairs (control id, help id; -1 none), ended by 0, 0.
const DWORD *Cover_HelpPairs();

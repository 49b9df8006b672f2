// The Color Setting popups of the Quality page.  The dialog window belongs to
// the UI module; every message it gets is offered here first, and one frame
// does the work for all of them, driven by a table per handler set: which
// controls it has, which lists fill them, which settings they show and store,
// what Default brings back and which controls a locked sheet greys.
#pragma once
#include <cstddef>
#include <cstdint>

#include "colour_dialog/colour_controls.h"
#include "windows.h"

// A byte range of the private section that Default copies from the sheet's
// default section.
struct ColorCopyRange {
  uint16_t offset;
  uint16_t length;
};

struct ColorHelpPair {
  DWORD control;
  DWORD context;
};

// One handler set.  Every id list ends at 0.
struct ColorDialogTable {
  uint16_t hintId;                  // the page id the hint panel and constraint engine see
  const ColorDialogControls* controls;  // its combos and check boxes, and how Graphics follows
  const uint16_t* ownerDrawn;       // owner-drawn combos (WM_MEASUREITEM, WM_DRAWITEM)
  const uint16_t* iconButtons;      // drawn by the UI module's stop/information icon service
  const uint16_t* disable;          // greyed when the sheet forbids changes
  const ColorCopyRange* defaults;   // Default's field set; ends at length 0
  const ColorHelpPair* help;        // ends at {0, 0}
  bool activate;                    // WM_ACTIVATE runs the whole-dialog check and shows again
};

// The handler sets, by the dialog template they serve.
extern const ColorDialogTable kColorDialog123;    // per-object RGB sources
extern const ColorDialogTable kColorDialog123T3;  // the same, with the shorter disable table
extern const ColorDialogTable kColorDialog125;    // a common RGB source
extern const ColorDialogTable kColorDialog2506;
extern const ColorDialogTable kColorDialog2508;
extern const ColorDialogTable kColorDialog2530;
extern const ColorDialogTable kColorDialog2590;

// The frame: treats one message of a colour dialog after `table`, sets
// *handled (when given) for every message it treats and answers the result
// the dialog procedure returns.
INT_PTR ColorDlg_Run(const ColorDialogTable& table, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                     int* handled);

// The handler sets as the dialog hook calls them.
INT_PTR DDColorDlg123_Proc(HWND, UINT, WPARAM, LPARAM, int*);
INT_PTR DDColorDlg123T3_Proc(HWND, UINT, WPARAM, LPARAM, int*);
INT_PTR DDColorDlg125_Proc(HWND, UINT, WPARAM, LPARAM, int*);
INT_PTR DDColorDlg2506_Proc(HWND, UINT, WPARAM, LPARAM, int*);
INT_PTR DDColorDlg2508_Proc(HWND, UINT, WPARAM, LPARAM, int*);
INT_PTR DDColorDlg2530_Proc(HWND, UINT, WPARAM, LPARAM, int*);
INT_PTR DDColorDlg2590_Proc(HWND, UINT, WPARAM, LPARAM, int*);

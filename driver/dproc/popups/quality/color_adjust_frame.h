// The Color Adjust dialog (template 146): the mode (all objects at once, or
// per object with the object list) and the tab pages of the colour
// adjustment, which pages exist and which one shows depending on the sheet,
// the model's switches and the mode.
#pragma once
#include <windows.h>

// What decides the frame's pages.
struct ColorAdjFrameKind {
  bool uiCore;  // a sheet of the UI core (else a sheet of another host)
  bool mfp;     // "_PRP_QUALTY_MFP_C" on
  bool prn;     // "_PRP_QUALTY_PRN_C" on
  bool icc;     // "ColorAdjustIccProf" on
  bool type2, type3, mono;  // the "Dlg_ColorAdjust" type
  bool figure;  // per-object mode with the figure object chosen
};

// The templates of the pages the frame makes, in tab order; answers their
// number (at most 5).
int ColorAdj_PageSet(const ColorAdjFrameKind &kind, int (&templates)[5]);
// The template of the page at tab index `tab` (3 and more as 0).
int ColorAdj_PageAtTab(const ColorAdjFrameKind &kind, int tab);
// False only when the standalone figure page carries the adjustment.
bool ColorAdj_TabsInUse(const ColorAdjFrameKind &kind);

INT_PTR CALLBACK ColorAdjustDlg_Proc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
// Puts the dialog behind its launcher and its services behind the pages'
// frame calls.
void ColorAdjustFrame_Install();

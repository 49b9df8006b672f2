// The common colour dialog.  It is a modal dialog (caption "Color") with
// three edits for the red, green and blue parts of the colour, answered by a
// test's script like every other dialog: type the parts into
// COLOR_RED/COLOR_GREEN/COLOR_BLUE and press IDOK.  With CC_RGBINIT the
// edits start at rgbResult; the 16 custom colours are kept as given, and the
// chosen colour replaces the first custom colour that is white.
#pragma once
#include "windef.h"
#include "winnt.h"
#include "winuser.h"

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagCHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // 16 entries
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

// Control ids of the colour dialog's edits.
#define COLOR_RED 706
#define COLOR_GREEN 707
#define COLOR_BLUE 708

#ifdef __cplusplus
extern "C" {
#endif
// TRUE with rgbResult set after OK; FALSE after Cancel or for a bad
// structure (CommDlgExtendedError tells which: 0 for a cancel).
BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc);
DWORD WINAPI CommDlgExtendedError(void);
#ifdef __cplusplus
}
#endif
#define ChooseColor ChooseColorW
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002

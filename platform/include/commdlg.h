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

// ---------------------------------------------------------------------------
// The explorer-style open and save dialogs.  Each is a modal dialog (caption
// lpstrTitle, else "Open" or "Save As") whose file-name edit (edt1) takes
// what the user types: a name (relative to the dialog's folder: the initial
// folder, else the folder of the initial file name, else the current
// directory) or a whole path.  A test's script types into edt1 and presses
// IDOK, as with every other dialog; the file-type list (cmb1) holds the
// filter's descriptions.  With OFN_ENABLEHOOK the hook runs as a child dialog
// below the standard controls, from lpTemplateName of hInstance with
// OFN_ENABLETEMPLATE (an empty one otherwise), its WM_INITDIALOG carrying the
// OPENFILENAMEW.  It gets CDN_INITDONE once shown, CDN_SELCHANGE whenever the
// file name changes in an open dialog (standing in for the selection of a
// file in the list) and CDN_FILEOK before the dialog ends; a non-zero
// DWLP_MSGRESULT at CDN_FILEOK keeps the dialog open.  CDM_GETFILEPATH,
// CDM_GETFOLDERPATH and CDM_GETSPEC, sent to the dialog (the hook's parent),
// answer the full path, its folder and the typed name.
//
// On OK: a name without extension gets lpstrDefExt; the folder must exist
// (and with OFN_FILEMUSTEXIST the file); with OFN_OVERWRITEPROMPT an
// existing file is only taken after a Yes to the question "<name> already
// exists.\nDo you want to replace it?" (MB_YESNO | MB_ICONWARNING).  A
// refusal shows a message box and the dialog stays.
typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;  // pairs of description and pattern, ended by a second NUL
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based
  LPWSTR lpstrFile;    // in: initial name; out: the chosen path
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
static_assert(sizeof(OPENFILENAMEW) == 152, "OPENFILENAMEW size");

typedef struct _OFNOTIFYW {
  NMHDR hdr;
  LPOPENFILENAMEW lpOFN;
  LPWSTR pszFile;
} OFNOTIFYW, *LPOFNOTIFYW;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)

#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)

// Controls of the open and save dialogs.
#define chx1 0x0410
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define stc32 0x045f
#define lst1 0x0460
#define cmb1 0x0470
#define edt1 0x0480

#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

#ifdef __cplusplus
extern "C" {
#endif
// TRUE with lpstrFile (and nFileOffset, nFileExtension, lpstrFileTitle)
// set after OK; FALSE after Cancel (CommDlgExtendedError 0) or for a bad
// structure, a missing template or a chosen path longer than nMaxFile.
BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn);
#ifdef __cplusplus
}
#endif
#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW

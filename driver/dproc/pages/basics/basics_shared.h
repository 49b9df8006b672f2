// What the files of the Basics page share: the control ids and the steps
// every change handler takes (constraint run, hints, change report).
#pragma once
#include "windows.h"

#include "devcap/devcap.h"
#include "records/sheet_state.h"
#include "sheet/sheet.h"

namespace basics {

constexpr int kPageId = 100;

enum : int {
  kOriginalSize = 1000,
  kOutputSize = 1040,
  kZoom = 1033,
  kZoomSpin = 1206,
  kZoomAuto = 1227,
  kZoomManual = 1228,
  kOutputMethod = 1138,
  kOutputMethodLabel = 1136,
  kOutputMethodHint = 1140,
  kUserSetting = 1285,
  kAuthentication = 2170,
  kMediaType = 1003,
  kTrayPaperIcon = 1108,
  kAutoPaperSetting = 1898,
};

constexpr SHORT kAutoTrayBuiltin = 7;
// Disabled, in this order, when the sheet may not change settings; ended by 0.
extern const int kReadOnlyIds[34];

CmnDevCap *Cap();
// The automatic tray's value.
SHORT AutoTray();
// Whether a device option has the given value.
bool Selected(const DevOption *device, const char *feature, const char *option);
PageServiceArea *Area(const PageContext *context);
// Reports a change to the sheet and to EasySet.
void Changed(HWND page, OEMDEV *oem);
HWND Tooltip(HWND page);
unsigned Constraints(HWND page, WORD control);
bool Refused(unsigned answer);
void Hints(HWND page, const PageContext *context);
void SelectByValue(HWND page, int id, LONG value);
bool SelectedValue(HWND page, int id, LONG *value);
// The combo item's option head (null for none or an error).
const DevCapHeader *ItemOption(HWND page, int id, int index);
// Writes the fit-to-paper zoom into the zoom edit when the zoom fits the
// paper and the fit zoom is above 0 (and, with `onlyWhenDiffers`, differs
// from the edit's value).
void ShowFitZoom(HWND page, const PageContext *context, bool onlyWhenDiffers);
// Whether Enter confirmed this selection a second time: of two selections
// confirmed by one press of Enter only the first opens a popup.
bool SecondEnter(PageServiceArea *area, LONG PageServiceArea::*toggle);
// Opens a popup with the sheet's status value 1 while it is open.
int WithStatus(const PageContext *context, int (*open)(HWND, LPARAM), HWND page, LPARAM parameter);

// Paper sizes.
void FillSizes(HWND page, const PageContext *context);
void ShowSizes(HWND page, const PageContext *context);
int ApplyOriginalSize(HWND page, const PageContext *context);
int ApplyOutputSize(HWND page, const PageContext *context);
// A size chosen in its combo: 1, or kSizeShowPageAgain when the custom
// size popup took a size the rules then refused: the paper is back, and the
// page must show itself whole again.
constexpr int kSizeShowPageAgain = 2;
int OnOriginalSize(HWND page, const PageContext *context);
int OnOutputSize(HWND page, const PageContext *context);
// An item of the original size combo: the custom paper list entry of its
// paper, with its icon while the entry is marked.
void DrawOriginalSizeItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item);

// Output method and user settings.
void FillOutputMethods(HWND page);
void ShowOutputMethod(HWND page, const PageContext *context);
int ApplyOutputMethod(HWND page, const PageContext *context);
int OnOutputMethod(HWND page, const PageContext *context);
int OnUserSetting(HWND page, const PageContext *context);
int OnAuthentication(HWND page, const PageContext *context);
void DrawOutputMethodItem(HWND page, const DRAWITEMSTRUCT *item);
void UpdateOutputMethodStates(HWND page, const PageContext *context);
// The sheet's user box list: made at WM_INITDIALOG, stored at PSN_APPLY,
// released at WM_DESTROY.
void MakeUserBoxes(const PageContext *context);
void SaveUserBoxes(const PageContext *context);
void ReleaseUserBoxes(const PageContext *context);

}  // namespace basics

namespace basics {
// A yes/no question of the change texts: entry 1, then `textId`.
int AskChange(int textId);
void ShowHelp(UINT message, WPARAM wParam, LPARAM lParam, HWND page);
void RegisterWithMyTab(HWND page, const PageContext *context);
void UnregisterFromMyTab(HWND page, const PageContext *context);
void MarkMyTabModified(HWND page, const PageContext *context);
void HostOrientation(const PageContext *context, BYTE orientation);
void HostCopies(const PageContext *context, const OEMDEV *oem);
void HostItemByName(const PageContext *context, int item, const WCHAR *name);
}  // namespace basics

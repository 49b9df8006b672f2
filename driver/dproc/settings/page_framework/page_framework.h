// What every property page and popup of the UI module shares: the popup
// parameter block and its window mark, the fixed order of common hooks that
// sees each message before the page's own switch, and the constraint run
// after a change (with the refused change put back).
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

#include "sheet/sheet.h"

// ---- Popup parameter block (112 bytes) for popups opened without a page.
struct PopupParam {
  uint32_t marker;  // kPopupMarker
  int32_t kind;
  int32_t ownerKind;
  void *owner;
  uint32_t count;  // 1..10
  void *items[10];
};
static_assert(sizeof(PopupParam) == 112, "PopupParam is 112 bytes");

constexpr uint32_t kPopupMarker = 0x504F5050;  // "PPOP"

int PopupParam_Init(PopupParam *block, int32_t kind, uint32_t count);
int PopupParam_SetOwner(PopupParam *block, int32_t ownerKind, void *owner);
int PopupParam_SetItem(PopupParam *block, uint32_t index, void *value);
void *PopupParam_GetItem(const PopupParam *block, uint32_t index);
void *PopupParam_GetOwner(const PopupParam *block, int32_t ownerKind);
// The block when it is a valid block of the kind (0: any kind), else null.
PopupParam *PopupParam_Check(PopupParam *block, int32_t kind);

void Wnd_SetUserData(HWND window, LONG_PTR value);
void Popup_MarkWindow(HWND window);
int Popup_IsPopupWindow(HWND window);

// ---- A page's model instance: the first step of every page procedure.  At
// WM_INITDIALOG the printer of the sheet that `lParam` (the page's
// PROPSHEETPAGE) names selects it; otherwise, or without a printer, the
// driver name a sibling module reports; with neither the thread keeps its
// current model.
void Page_BindInstance(UINT message, LPARAM lParam);

// 1 when the sheet of the page (its PROPSHEETPAGE in DWLP_USER) shows the
// My Tab page, so pages refresh fully at every activation; 0 for a window
// without page or sheet.
uint32_t Page_GetRefreshFlag(HWND page);

// ---- The common hooks of a page, in the order they see a message.
typedef INT_PTR (*PageHookFn)(HWND, UINT, WPARAM, LPARAM);
// The device module's dialog hook (its export DDProc_DlgProc), given the
// template id the dialog was made from: sets *handled when it took the
// message, and the caller then answers the hook's result as its own.
typedef INT_PTR(WINAPI *DDProcDlgHook)(int dialogId, HWND, UINT, WPARAM, LPARAM, int *handled);
using DeviceDialogHookFn = DDProcDlgHook;

struct PageHookChain {
  // Init/destroy, tab tooltips, EasySet, then paper lists and header in the
  // page's own order.  Null entries are skipped.
  PageHookFn before[5];
  WORD pageId;
  // The device module's hook (the pages name Page_DeviceDialogHook); null for none.
  DeviceDialogHookFn device;
  // Combo tooltips and user settings.
  PageHookFn after[2];
};

// Offers the message to the hooks in order.  Answers 1 with *result set when
// the device module's hook handled it: the remaining hooks and the page's
// switch must not see it.  Answers 0 otherwise.
int Page_RunHookChain(const PageHookChain &chain, HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                      INT_PTR *result);

// The device module's dialog hook as loaded in the process, or null.
DeviceDialogHookFn Page_BindDeviceDialogHook();
// The device module's dialog hook looked up at each call: a chain kept for
// the life of the process holds this one, since the device module may be
// unloaded and loaded again (elsewhere) while the chain lives.  Without the
// module the message is left to the page.
INT_PTR WINAPI Page_DeviceDialogHook(int dialogId, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam,
                                     int *handled);

// ---- Constraint run after a change.
// Answers of a mode-0 run.
enum : unsigned {
  kCstDeclined = 100,      // the user declined the change in the confirmation box
  kCstRefused = 101,       // the change was refused after a warning
  kCstListConfirmed = 103,
  kCstListDeclined = 104,
  kCstCompleted = 199,
};
typedef unsigned(WINAPI *ConstraintRunFn)(int mode, HWND page, HWND tooltip, WORD controlId, int listIndex,
                                          void *extra);
// Runs the constraint engine: the runner set below, else the UI module's
// export "DoConstraints" bound by name; 0 while neither is there (as a run
// for a page without sheet answers).
unsigned Page_DoConstraints(int mode, HWND page, HWND tooltip, WORD controlId, int listIndex, void *extra);
// The UI module's export of the constraint run, as other modules bind it.
extern "C" int WINAPI DoConstraints(int mode, HWND page, HWND tooltip, WORD controlId, int listIndex, void *host);
// Puts a runner in place of the export (null: the export again).  For
// hosts that run the engine themselves and for tests.
void Page_SetConstraintRunner(ConstraintRunFn run);
// A settings control changed: runs the constraints for it and, when the run
// refused or the user declined the change, calls `restore` so the control
// and its setting go back to the previous value.  Answers the run's code.
unsigned Page_ApplyControlChange(HWND page, HWND tooltip, WORD controlId, int listIndex,
                                 void (*restore)(HWND page, WORD controlId, void *data), void *data);

// ---- The page context of a window and the My Tab state pages consult.
struct MyTabBlock;
struct PageWorkArea;

// DWLP_USER of the window, or, for a window without page context, the
// current model's stand-by context (cleared at every such call) whose sheet
// object answers "no sheet" to every accessor.  Null only without a model
// context.
PageContext *Page_GetContextOrDummy(HWND window);
// Null for a marked popup; otherwise the My Tab block of the work area of
// `context` (the window's context when null), or null without one.
MyTabBlock *Page_GetMyTabBlock(HWND window, const PageContext *context);
// 1 when the page runs inside My Tab and no modal popup has suspended it.
int Page_IsInActiveMyTab(const PageContext *context);
// 0 only while the Enter key is down and a modal popup opened from the
// sheet's My Tab is open; 1 otherwise.
int Page_IsMyTabIdle(HWND window, const PageContext *context);
// Sets window value `index` of the page, or of its parent when the page runs
// inside an active My Tab (the notification then came through My Tab).
void Page_SetMsgResult(HWND page, const PageContext *context, int index, LONG_PTR value);
// Takes the control's rectangle out of the update region of the window that
// paints it: the top-level window when the sheet shows My Tab, else the
// dialog.
void Dlg_ValidateItemRect(const PageWorkArea *work, HWND dialog, int controlId);

// ---- The page's tooltip window for the constraint engine.  One window per
// dialog: made at the first call, owned by the dialog and reused by every
// later call, so refreshing a page never adds windows.
HWND Page_ConstraintToolWnd(HWND dialog);

// ---- Services of other parts of the driver that the common refresh calls.
// A null entry is skipped (a fix-up then counts as "nothing changed").
struct PageServices {
  // Gives the stop-icon records of the dialog fresh tooltip windows.
  void (*recreateStopIconTooltips)(HWND dialog);
  // Fills the hint panel of a page.
  void (*dispHintControl)(HWND page, int pageId);
  // The fix-ups of bits 0x01 to 0x40 (given the context) and 0x80 (given the
  // private section), in bit order; each answers non-zero when it changed a
  // setting.
  int (*fixups[7])(const PageContext *context);
  int (*fixPunchNum)(OEMDEV *oemdev);
  void (*easySetMarkModified)(HWND page, OEMDEV *oemdev);
  void (*updatePositionMasks)(HWND page, const PageContext *context, int mode);
  // Whether the printer fixes secure printing as its output (the work
  // area's secure-print check area is the service's to use).
  int (*isFixSecurePrintOutput)(const PageContext *context);
  // Opens the User Setting dialog of this build over the page; 1 when the
  // user confirmed it.
  int (*openUserSettingDialog)(HWND page, const PageContext *context);
};
void Page_SetServices(const PageServices &services);
const PageServices &Page_Services();

// The common refresh of a page after a change that affects other settings,
// and of My Tab's hosted pages: clears the staple and punch conflict marks,
// runs the constraints for the whole page, the fix-ups of `fixups` (bits
// 0x01 N-up and 0x02 booklet for other hosts, 0x04 binding, 0x08 page
// layout, 0x10 booklet order, 0x20 layout mode, 0x40 staple mode, 0x80 punch
// number) and the position masks.  Does nothing while My Tab updates its
// hosted pages itself.  Always 1.
int Page_RefreshAfterChange(HWND page, const PageContext *context, WORD pageId, int showHint, int rerunConstraints,
                            uint32_t fixups);

// Switches off what a 32-bit application printing through the spooler's
// bridge process cannot carry, and tells the user (when the printer shows
// constraint messages).  1 when a notice was shown.
int Page_ResetForSplwow64(HWND page);

// The checks the first page of a sheet runs when it opens (WM_INITDIALOG):
// the bridge-process reset of every page, then once per sheet the User
// Setting dialog when the job lacks what secure printing or the box needs,
// and the notice when the device authenticates users and the job carries no
// login; finally the model's own media names.
void Page_CheckUserSettingsAtInit(HWND page, const PageContext *context);

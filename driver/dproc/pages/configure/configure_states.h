// What the Configure page's files share below the page procedure: control
// ids, the per-page window state, the option list and choice combo, the
// enabling of the page's controls and the services of other parts of the
// driver.
#pragma once
#include <cstddef>
#include <cstdint>

#include "commctrl.h"
#include "windows.h"

#include "configure/configure_options.h"
#include "devcom/link/device_items.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "sheet/sheet.h"

struct CmnDevCap;

namespace cfg {

constexpr int kPageId = 156;
enum : int {
  kFrame = 1200, kPicture = 1104, kOptionGroup = 1329, kOptionList = 1078, kOptionIcon = 2502, kChoiceLabel = 1079,
  kChoices = 1081, kMediaGroup = 1845, kMediaList = 1844, kMediaSetting = 1847, kCustomMedia = 3361,
  kRefreshIcon = 1120, kRefresh = 1062, kAcquisition = 1858, kConsumables = 1843, kKeyCheck = 2187, kKeyEdit = 2188,
  kWebLabel = 1840, kWebUtility = 1841, kWebIcon = 2222, kStartUp = 1842, kHintIcon = 1015, kHintText = 1016,
};

// The window state of one open page.
struct PageState {
  const PageContext *context;
  WNDPROC oldOptionList;
  WNDPROC oldMediaList;
  HWND constraintTip;
  HWND valueTip;
  TOOLINFOW tool;
  int valueTipShown;
  int savedChoiceSel;
  int mediaRowCount;
  int interimAtActivation;
  int valueColumnX;
};
// The window property that holds a page's state.
inline constexpr const WCHAR *kStateProp = u"VxConfigurePage";
PageState *StateOf(HWND page);
// The selected row of list 1078 (LB_ERR without one).
int SelectedRow(HWND page);
const DeviceOptionEntry *Table();
CmnDevCap *Cap();
HWND ConstraintTip(HWND page);
// The option index of the selected row, -1 without one.
int SelectedOptionIndex(HWND page);
// Option list (selection kept), choices, the whole page's constraints and
// the hint panel, from the record.
void RefreshFromRecord(HWND page, const PageContext *context);
void RefillMediaList(HWND page, const PageContext *context);

}  // namespace cfg


// Messages of secrets that can't be stored: the model enciphers nothing, or
// the text has characters outside the printer's code page.
constexpr int kMsgNoCipher = 620;
constexpr int kMsgNot1252 = 621;
// The text in code page 1252 (`capacity` bytes, terminated); 0 and a
// cleared `out` when a character has no place in it.
int CfgText_ToCodePage1252(const WCHAR *text, char *out, int capacity);

// Refills list 1078 (its top row kept; callers keep the selection), the
// choice combo of the selected row, and the enabling of the page's controls.
void CfgPage_FillOptionList(HWND page, const PageContext *context);
void CfgPage_FillChoiceCombo(HWND page, const PageContext *context);
void CfgPage_UpdateControlStates(HWND page, const PageContext *context);
// The key and web-utility controls' enabling.
void CfgKey_UpdateStates(HWND page, const PageContext *context);

// ---- Services of other parts of the driver.  A null entry answers as a
// printer without the service: no tray table, and a device that does not
// answer.
enum CfgAcquisition : int {
  kCfgAcquireAtActivation,  // options, trays, encryption and machine; two change flags
  kCfgAcquireRefresh,       // the same with cancel, defaults-restored and auth-changed flags
  kCfgAcquireQuiet,         // after the Acquisition Setting dialog; no flags
};
// One acquisition's answers, cleared before the service is asked.
struct CfgAnswers {
  int optionCount;
  MibOptionItem options[kDevOptionChoices];
  int trayCount;
  TrayStatusItem trays[kDevTrayMediaSlots];
  int authAnswered;      // the device's authentication settings were put into the record
  int keyAnswered;       // the device answered its encryption key
  char keyMode[32];      // "FactoryDefault", "UserDefined", "Unidentified"
  char keyText[32];
  int customMediaCount;  // answers of the device's custom media (at most 20)
  struct {
    char keyword[32];
    WCHAR name[128];
  } customMedia[kCustomMediaSlots];
};
// What `acquire` answers when the memory for the acquisition could not be
// had: the trigger's handler ends at once, as without answers.
constexpr int kCfgAcquireNoMemory = -1;
struct CfgPageServices {
  // Asks the device; 1 when it answered (kCfgAcquireNoMemory: nothing was
  // asked).  `flags` are the trigger's change flags (0: cancelled for
  // Refresh, or the first change flag; 1: defaults restored or the second
  // change flag; 2: authentication changed).
  int (*acquire)(CfgAcquisition kind, HWND page, const PageContext *context, CfgAnswers *answers, int flags[3]);
  // The tray media table (list view 1844).
  void (*initMediaColumns)(HWND page, int controlId, BOOL columns);
  int (*fillMediaRows)(HWND page, const PageContext *context, int controlId);
  void (*drawMediaRow)(HWND page, const DRAWITEMSTRUCT *item, int columns, int controlId, BOOL focus, BOOL grey);
  // Writes what the Acquisition Setting dialog left in the work area for
  // the sheet's apply (the read community).
  int (*applyPending)(const PageContext *context);
};
void CfgPage_SetServices(const CfgPageServices &services);
const CfgPageServices &CfgPage_Services();

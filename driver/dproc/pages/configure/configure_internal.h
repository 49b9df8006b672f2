// What the Configure page's files share: control ids, the per-page window
// state and the steps of device acquisition, key, web utility and
// authentication that the page procedure calls.
#pragma once
#include "commctrl.h"
#include "configure/configure_page.h"

struct CmnDevCap;

namespace cfg {

constexpr int kPageId = 156;
enum : int {
  kFrame = 1200, kPicture = 1104, kOptionGroup = 1329, kOptionList = 1078, kOptionIcon = 2502, kChoiceLabel = 1079,
  kChoices = 1081, kMediaGroup = 1845, kMediaList = 1844, kMediaSetting = 1847, kCustomMedia = 3361,
  kRefreshIcon = 1120, kRefresh = 1062, kAcquisition = 1858, kKeyCheck = 2187, kKeyEdit = 2188,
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
PageState *StateOf(HWND page);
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

// Device acquisition.
// The activation's acquisition; 0 when the page must not be refreshed.
int CfgDevice_AcquireAtActivation(HWND page, const PageContext *context);
int CfgDevice_OnRefresh(HWND page, const PageContext *context);
int CfgDevice_OnAcquisitionSetting(HWND page, const PageContext *context);
void CfgDevice_LoadReadCommunity(const PageContext *context);
void CfgDevice_StoreDriverLogin(HWND page, const PageContext *context);
void CfgDevice_FreeUsbStatus(void *status);

// Encryption key and web utility.
void CfgKey_InitEditLimit(HWND page);
void CfgKey_ShowAtActivation(HWND page, const PageContext *context);
int CfgKey_OnCheck(HWND page, const PageContext *context);
int CfgKey_OnTyped(HWND page, const PageContext *context);
// The leaving check and store: false keeps the page.
bool CfgKey_CheckAndStore(HWND page, const PageContext *context);
void CfgKey_Store(HWND page, const PageContext *context);
void CfgKey_UpdateStates(HWND page, const PageContext *context);
int CfgWeb_OnChosen(HWND page, const PageContext *context);
bool CfgWeb_Store(HWND page, const PageContext *context);
int CfgWeb_OnStartUp(HWND page, const PageContext *context);

// User authentication.
int CfgAuth_InterimNow(const PageContext *context);
void CfgAuth_OnApply(HWND page, const PageContext *context);

// The Configure page of the printer sheet: the printer's installable
// options (one row per option of two or more choices, name and choice), the
// media of each input tray, reading both from the device, the device's
// encryption key, its web utility and what a changed user-authentication
// mode does to the user's stored sign-in state.  Everything it edits lives in
// the sheet's device-option record, stored with the printer's device part
// when the sheet is applied.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

#include "devcom/link/device_items.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "sheet/sheet.h"

// The page procedure behind the export Prc_PrnDeviceOptionProc.
INT_PTR Prc_PrnDeviceOptionProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// 1 when list 1078 has a selected row of the device option `keyword`.
int CfgPage_IsOptionRowSelected(HWND page, const PageContext *context, const char *keyword);
// Refills list 1078 (its top row kept; callers keep the selection), the
// choice combo of the selected row, and the enabling of the page's controls.
void CfgPage_FillOptionList(HWND page, const PageContext *context);
void CfgPage_FillChoiceCombo(HWND page, const PageContext *context);
void CfgPage_UpdateControlStates(HWND page, const PageContext *context);

// ---- The option rows and choices, over a device-option table.
// The row text of entry `entry`: its name, a tab and its current choice
// (the name and the tab when no choice has the stored position).  False
// for an option of fewer than two choices, which gets no row.
bool CfgOpt_RowText(const DeviceOptionEntry &entry, const DevOption &options, int entry_index, WCHAR *out,
                    size_t capacity);
// The number of choices of an entry.
int CfgOpt_ChoiceCount(const DeviceOptionEntry &entry);
// The entry whose position equals `index`, or -1.
int CfgOpt_EntryOfIndex(const DeviceOptionEntry *table, LRESULT index);
// Stores choice `choiceIndex` (a choice's position value) for option
// `entry` and applies the input-tray rule for "OpInTray" options; false
// (nothing stored) when the option has no such choice.
bool CfgOpt_StoreChoice(const DeviceOptionEntry *table, DevOption &options, int entry, LRESULT choiceIndex);
// The input-tray rule: trays build on one another, so installing tray N
// installs every lower-numbered tray and removing it removes every higher one.
void CfgPage_CascadeInputTrays(const DeviceOptionEntry *table, DevOption &options, int entry);

// ---- What a device acquisition answered, mapped into the record.
// Option answers are in table order; each takes the first choice whose
// keyword equals the answer ignoring case.  1 when a choice changed.
int CfgPage_MapOptionAnswers(const DeviceOptionEntry *table, const MibOptionItem *answers, int count,
                             DevOption &options);
// Tray answers (at most the record's ten trays): each column's keyword, or
// the tray's default when empty, looked up in its media list ignoring case;
// `mediaDialogType` is the model's "Dlg_MediaType" (1 takes the weight, 3
// neither colour nor hole).
void CfgPage_MapTrayAnswers(const MediaTypeLists &lists, const DevOption &defaults, int mediaDialogType,
                            const TrayStatusItem *answers, int count, DevOption &options);
// "FactoryDefault" 1, "UserDefined" 2, "Unidentified" 3 (case ignored),
// anything else 0.
int DevCom_EncryptionModeFromText(const char *text);
// Sets the first `count` statuses (at most 20) to 2, "ask the device".
void DevOpt_InitResultFlags(int32_t *statuses, int count);

// ---- Start Up.
// The URL of the device's web page for `address`: "http://host/" for a host
// name or an IPv4 literal, "http://[v6]/" for an IPv6 literal (its zone
// dropped); false, and nothing built, for anything else (a user part, a
// path, a query, spaces, a port).
bool CfgWeb_BuildUrl(const char *address, WCHAR *out, size_t capacity);

// ---- The user authentication mode at apply: the stored intermediate-server
// state is reset when the use of the intermediate server changed since the
// page was activated and no working copy of the sign-in form is stored.
// Each step's failure is logged; 1 when every step succeeded.
int CfgAuth_ResetInterimState(HANDLE printer, const WCHAR *vendor);
// 1 when the device-option record uses the intermediate server (mode 4, or 6
// without the user's "AuthUseEngine").
int CfgAuth_UsesInterimServer(const DevOption *options, const DeviceOptionEntry *table, int authUseEngine);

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
struct CfgPageServices {
  // Asks the device; 1 when it answered.  `flags` are the trigger's change
  // flags (0: cancelled for Refresh, or the first change flag; 1: defaults
  // restored or the second change flag; 2: authentication changed).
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

// The steps of device acquisition, key, web utility and authentication that
// the Configure page procedure calls (the ids, window state and control
// states they share are in configure_states.h).
#pragma once
#include "commctrl.h"
#include "configure/configure_states.h"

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

// The decisions and tables the web-service layer shares: whether user
// authentication and account track are in force, whether authentication
// goes to the external server, the device's kind codes and the device
// options they select, the language code and result messages sent to and
// shown for the device, the interface-version tests and whether the device's
// answers are cached.  Nothing here talks to the device.
#pragma once
#include <cstdint>

#include "devcom/rlva_client.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "windows.h"

struct CmnDevCap;

// ---- Option tests.
int DevCom_IsUserAuthActive(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table,
                            int engineOverride);
int DevCom_IsAccountTrackActive(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table);
// The current model's "SingleSignOn" switch and "DevSingleSignOn" = "DevSSO_Ena".
int DevCom_IsSsoEnabled(const DevOption* options);
int DevCom_UsesExternalServerAuth(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table,
                                  int engineOverride);
int DevOpt_GetPopupAuthAtPrint(const DevOption* options);

// ---- Kind codes.
// "None" 1, "Server" 2, "Device" 3, "MiddleServer" 4, "DeviceAndServer" 5,
// "DeviceAndExtServer" 6 (exact); else 0.
int RLVA_GetAuthServerKind(const RlvaAuthCapability* capability);
// "None" 1, "AccountPassword" 2, "Password" 3, "OnWithUserAuthentication" 4,
// "UserSelection" 5 (exact); else 0.
int RLVA_GetAccountTrackKind(const RlvaAuthCapability* capability);
// "FactoryDefault" 1, "UserDefined" 2, "Unidentified" 3 (ASCII case
// ignored); else and for null 0.
int RLVA_GetEncryptionKeyKind(const char* text);
// The device options the device's capability selects (authentication,
// account track, public user and single sign-on; the last two only with an
// authentication option), in the current model's device-option table.  0
// when neither an authentication nor an account-track option follows,
// without touching anything; else 1, *changed (when given) telling whether a
// choice changed.
int DevCom_ApplyAuthCapabilityToOptions(const RlvaAuthCapability* capability, const char* ssoService,
                                        DevOption* options, int* changed);

// ---- Texts.
// The language code the device is asked in (at most size - 1 characters).
void RLVA_GetLanguageCode(char* buffer, DWORD size);
// The same for a given UI language code: "ZH-TW" and "ZH-CN" (any case) as
// "Zh_Tw" and "Zh_Cn", a code of the device's table in the table's
// spelling, any other as it is.
void RLVA_LanguageCodeFor(const char* uiCode, char* buffer, DWORD size);
// The message of a device result: the first matching row's text, message
// 424's when that row has none; results no row names give message 422's.
// A check that never reached the device (kVerifyNotChecked) gives 421.
const WCHAR* RLVA_GetErrorMessage(int32_t code, const char* detail);
// The text of the first row of a message id, or null.
const WCHAR* RLVA_GetMessageById(int32_t id);

// ---- Interface versions (compared exactly).
int DevCom_IsWakeUpVersion(double version);
int DevCom_IsVersion63(double version);
// 4.2 -> 1, 5.0 -> 2, 5.21 -> 3, 6.0 -> 4, 6.2 -> 5, 6.3 -> 6, else 0.
int DevCom_GetVersionCode(double version);
// The simple-login value of a login: 0 for a simple-login model whose device
// options turn simple login on at version 6.3, else 1.
int DevCom_GetSimpleLoginFlag(double version, const DevOption* options);

// ---- The device-information cache.
// 1 when the model caches device answers ("DeviceInfoCache") and the
// installed machine type and phase say "Enable".
int DevCom_IsDeviceInfoCacheEnabled(const DevOption* options, HANDLE printer);
// As above; when 1, also new local buffers of 260 characters with the
// printer's and its driver's names (the caller frees them).  0 when either
// buffer cannot be had or either name is empty.
int DevCom_PrepareDeviceInfoCache(const DevOption* options, WCHAR** driverName, WCHAR** printerName,
                                  HANDLE printer);

// The device conversations at the printer-initialise event and when the
// property sheets open: a device query through the device-dependent module
// that refreshes the printer's options and trays, then a web-service
// conversation for the authentication settings, the encryption key and the
// sheet's header/footer and overlay answers.  Each operation has a
// standard form, which asks the device, and a group-cached form, which asks
// through the device-dependent module's cached query and the per-user
// device-information cache.
//
// The same code runs in VORDEX_U and VORDEX_D.
#pragma once
#include <cstdint>
#include <memory>

#include "devcom/link/device_link.h"
#include "devcom/session/rlva_session.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

struct PageWorkArea;

// Request masks of the device queries.
inline constexpr uint32_t kMaskPrinterEventStd = 0x1C377;
inline constexpr uint32_t kMaskPrinterEventGrp = 0x1FB77;
inline constexpr uint32_t kMaskSheetStd = 0x1C377;
inline constexpr uint32_t kMaskSheetGrp = 0x1DF77;
inline constexpr uint32_t kMaskCreateDC = 0x27;
inline constexpr uint32_t kMaskSimpleLogin = 0x20000;
// Added to a code when the web-service step of the printer event fails.
inline constexpr int kBidiRelvaneFailed = 16;

// The cached answers a group-cached query leaves for the web-service step.
struct BidiCachedAnswers {
  uint8_t config[20];
  uint8_t auth[744];
  uint8_t encryption[8];
  uint8_t customPapers[5600];
};

// The exports' bodies (the printer handle selects the model first).
int Bidi_PrnterEvent_Initialize_Impl(HANDLE printer, const WCHAR* printerName, RlvaComObject* com, OEMDEV* dev,
                                     DevOption* devOption);
int Bidi_DocumentPropertySheets_Init_Impl(HANDLE printer, const WCHAR* printerName, RlvaComObject* com,
                                          DevOption* devOption, PageWorkArea* work, OEMDEV* dev);
int Bidi_DevicePropertySheets_Init_Impl(HANDLE printer);
int Bidi_DocumentEvent_CreateDC_Impl(HANDLE printer, const WCHAR* printerName, DevOption* devOption);

// The variants.
int Bidi_PrinterEventInitStd(HANDLE printer, const WCHAR* name, RlvaComObject* com, OEMDEV* dev, DevOption* opt);
int Bidi_PrinterEventInitGrp(HANDLE printer, const WCHAR* name, RlvaComObject* com, OEMDEV* dev, DevOption* opt);
int Bidi_DocSheetsInitStd(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                          PageWorkArea* work, OEMDEV* dev);
int Bidi_DocSheetsInitGrp(HANDLE printer, const WCHAR* name, RlvaComObject* com, DevOption* opt,
                          PageWorkArea* work, OEMDEV* dev);

// The web-service conversations the variants run after their query.
int DevCom_AcquireEncryptionAtPrinterEvent(double version, RlvaComObject* com, HANDLE printer, const char* address,
                                           OEMDEV* dev, DevOption* opt, int engineOverride);
int DevCom_AcquireEncryptionAtPrinterEventGrp(double version, RlvaComObject* com, HANDLE printer,
                                              const char* address, OEMDEV* dev, DevOption* opt, int engineOverride,
                                              const int32_t* groupStatus, const BidiCachedAnswers* cached);
int DevCom_AcquireSheetDeviceData(double version, const char* devicePassword, RlvaComObject* com, HANDLE printer,
                                  const char* address, DevOption* opt, PageWorkArea* work, OEMDEV* dev);
int DevCom_AcquireSheetDeviceDataGrp(double version, const char* devicePassword, RlvaComObject* com,
                                     HANDLE printer, const char* address, DevOption* opt, PageWorkArea* work,
                                     OEMDEV* dev, const int32_t* groupStatus, const BidiCachedAnswers* cached);

// The group-cached query of the acquisitions: the printer's community, the
// interface version's code, the network path without the model check and
// without option or tray items; the configuration and capability land in
// `answers`.
int DevCom_QueryDeviceOptionsCached(uint32_t mask, const char* address, HANDLE printer, const WCHAR* printerName,
                                    DevOption* opt, int32_t* groupStatus, int useCache, BidiCachedAnswers* answers);
// A session made without asking the device, from the object's or the
// cached configuration; with `checkConfiguration` the sign-on texts are
// completed for devices that authenticate through a server.
RlvaSession* DevCom_OpenConfiguredSession(int cacheMode, const WCHAR* printerName, const WCHAR* driverName,
                                          double version, RlvaComObject* com, const char* address, HANDLE printer,
                                          DevOption* opt, int checkConfiguration, const int32_t* groupStatus,
                                          const void* config, const void* auth);

// The driver's own device password in code page 1252: the sheet's copy
// when it holds one, else the stored one; wiped when it goes.
struct BidiSecret {
  char text[73] = {};
  ~BidiSecret();
};
void Bidi_DriverPasswordText(HANDLE printer, const PageWorkArea* work, BidiSecret& out);
// Sets the first `count` statuses (at most 20) to 2, "ask the device".
void DevOpt_InitResultFlags(int32_t* statuses, int count);
// One status per renewal group of the device module, each set by
// DevOpt_InitResultFlags; false without the module's count or memory (the
// count then tells which).
struct BidiGroupStatus {
  std::unique_ptr<int32_t[]> status;
  int count = 0;
  bool Make();
};
// The sheet's middle-server reset flag before a conversation (0 without a
// sheet, the interim switch or the value).
int32_t Bidi_ResetFlagBefore(HANDLE printer, const PageWorkArea* work);
// After a conversation: the sheet's interim form follows a renewed update
// count, or a reset flag that turned 1 (`resetBefore` read before it).
void DevCom_RefreshInterimForm(HANDLE printer, PageWorkArea* work, int32_t resetBefore);
// Once per sheet (the work area's flag): the user's stored identity loaded
// into `dev`, a filled-in login name dropped when it breaks the recipient
// name's limits.
void Bidi_LoadUserStoreOnce(HANDLE printer, PageWorkArea* work, OEMDEV* dev, const DevOption* opt, int external);
// Once per sheet: the interim form read into the work area and copied to
// its temporary twin (models with the interim switch).
void Bidi_CopyInterimOnce(HANDLE printer, PageWorkArea* work);
// The user-authentication mode code of the device options.
int Bidi_GetUserAuthMode(const DevOption* opt);
// The interface version the device options report for the current model.
double Bidi_RelvaneVersion(const DevOption* opt);
// The user's "AuthUseEngine" choice (0 unless the Other page is on).
int Bidi_AuthUseEngine(HANDLE printer);
// Stores the session's sign-on host name when single sign-on is on; false
// when it cannot be stored.
bool Bidi_StoreSsoHost(HANDLE printer, const DevOption* opt, const RlvaSession* session);
// Enciphers the device's key (at most 20 characters) into the options.
void Bidi_StoreKey(HANDLE printer, const RlvaEncryptionSetting& setting, DevOption* opt);
// The device query over the network path without the model check, asking
// for option and tray items unless told not to, through the device
// module's cache when one is given (kQueryOk on success).
int Bidi_QueryDevice(uint32_t mask, const char* address, const WCHAR* name, DevOption* opt, const char* community,
                     const DeviceQueryCache* cache = nullptr, int askItems = 1);
// The simple-login bit for the current model's masks (0 or 0x20000).
uint32_t Bidi_SimpleLoginBits();
// The driver password, when the model and the device let the driver log in
// on its own: the model's "RLVADriverUserPassword", the device's driver-login
// flag and a stored password all hold.  Else null: the caller logs in.
const char* Bidi_DriverPassword(const RlvaSession* session, const char* password);

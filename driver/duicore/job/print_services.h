// The services of device communication, the settings module's popups and
// the user store that the print-time steps call, in one place.  Each entry
// is called at the step's own place; its default answers as a printer
// without that service does (the device conversations go to the
// device-dependent module, whose entries answer "no device"), so the steps
// run whole while those parts are missing.  Tests replace entries.
#pragma once
#include <cstdint>

#include "devcap/devcap.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "records/oemdev.h"
#include "windows.h"

struct UdcPrintServices {
  // ---- The device-dependent module's communication object and device
  // conversations at print start.
  void* (*createComObject)();
  void (*deleteComObject)(void* com);
  int (*getAuthCapability)(HANDLE printer, const char16_t* printerName, void* com, DevOption* devOption,
                           void* answer, int answerBytes, OEMDEV* dev);
  int (*isCommunicate)(HANDLE printer, DevOption* devOption, void* com, const char* address, int* kind);
  // 0 when verified; else a result code, with the error-detail name in
  // `detail` (`detailChars` bytes).
  int (*verifyAndEncryptKey)(HANDLE printer, const char* address, void* com, OEMDEV* dev, DevOption* devOption,
                             char* detail, int detailChars, int external, int popup, int cipherType, int keyId,
                             int modelId, int capability);
  int (*getEncryptionKey)(HANDLE printer, const char* address, void* com, OEMDEV* dev, DevOption* devOption,
                          int capability);
  // 1 when signed on; else *result gives the failure.
  int (*singleSignOn)(HANDLE printer, DevOption* devOption, void* com, const char* address, int* kind, int* result);
  // The authentication kind the device reported through the object: "None"
  // 1, "Server" 2, "Device" 3, "MiddleServer" 4, "DeviceAndServer" 5,
  // "DeviceAndExtServer" 6, anything else 0.
  int (*deviceAuthKind)(const void* com);

  // ---- The settings module's popups: export `name` of module `u` called
  // with the address of its pointer block; 1 is OK, 2 cancelled, any other
  // answer (kPopupNotShown when the export is missing) that it could not be
  // shown.
  int (*popup)(HMODULE u, const char* name, void* block);
  // Its edit-field limits: non-zero when the text fits (missing: fits).
  int (*checkString)(HMODULE u, const char* keyword, const char16_t* text, int maxChars, HANDLE printer);
  int (*checkMinMax)(HMODULE u, const char* keyword, const char16_t* text, HANDLE printer);

  // ---- The user store: loads the user's stored identities and job options
  // into `dev`; *loginUsed is set when the Windows logon name was taken.  1
  // when every group was read.
  int (*loadUserStore)(HANDLE printer, const char16_t* vendor, OEMDEV* dev, int external, int defaultLogin,
                       int* loginUsed, const CmnDevCap* cap, const DevOption* devOption,
                       const DeviceOptionEntry* table);
};

constexpr int kPopupNotShown = -1;

// A popup a print job needs: 1 OK, 2 cancelled.  A popup that cannot be
// shown counts as cancelled, and the user is told that the job stops for
// it (the model's caption, message box) and the debug log says which popup.
int Udc_ShowJobPopup(HMODULE u, const char* name, void* block);

// The services in use, and replacing them (entries left null take their
// default).
UdcPrintServices Udc_PrintServices();
void Udc_SetPrintServices(const UdcPrintServices& services);
UdcPrintServices Udc_DefaultPrintServices();

// ---- Answers made from the model and the job's device options.
// What the current model's capability record says of authentication (all
// off without one).
struct UdcAuthCaps {
  bool userAuth;          // user authentication supported
  bool accountTrack;      // account track supported
  bool middleServer;      // middle-server (external) authentication supported
  bool sendMiddleRecord;  // the middle-server answers go to the graphics module
  bool extended;          // single sign-on and the device's encryption key
  bool logonName;         // without a stored user name the logon name is used
  int32_t overlayKind;    // 1 or 2: how the job's overlay form is set
};
UdcAuthCaps Udc_AuthCaps();
const DeviceOptionEntry* Udc_OptionTable();
bool Udc_OptionIs(const DevOption* devOption, const char* feature, const char* option);
// Secure print is fixed for the printer's jobs: the model and the device
// options fix it and the administrator's fixed settings (printer data
// "DD-FixSetting") do not hold the output method.
bool Udc_IsFixSecurePrint(HANDLE printer, const DevOption* devOption);
// The model's capability record, or null.
const CmnDevCap* Udc_Cap();
// The job needs the secure-print entry: device reachable, the user-setting
// popup off, secure print fixed or chosen, and the id or password missing.
int Sec_NeedsSecurePrintEntry(HANDLE printer, const DevOption* devOption, const OEMDEV* dev);

// The device link: the device-dependent module's side of every device
// conversation.  The device's network address, one device query mapped into
// the printer's device options, wake-on-LAN, the USB printing-port test and
// the option-info buffer that carries a query's questions and answers.  The
// operations bind the device-dependent module's exports by name at every
// call and keep no state between calls.
#pragma once
#include <cstdint>

#include "devcom/link/device_items.h"
#include "model_defaults/model_defaults.h"
#include "records/devoption.h"
#include "windows.h"

struct CmnDevCap;

// The device-dependent module bound by the model load, or null.  Inside
// the device-dependent module itself it is that module.
HMODULE Get_DDProcModule();
// Set by the device-dependent module when it is loaded (null when it goes).
void DevCom_SetOwnDeviceModule(HMODULE module);

// ---- USB printing ports.
// 1 when a device of the enumerator "USBPRINT" has the hardware value
// "PortName" equal to portName (ASCII case ignored); the whole text is
// compared, so a list of ports is no USB port.
int DevCom_IsUsbPrinterPort(const WCHAR* portName);
int DevCom_IsUsbPrinter(HANDLE printer);
// Status and attributes of the printer and whether it holds a job; 1 when
// read (each out pointer may be null).
int DevCom_GetPrinterState(HANDLE printer, DWORD* status, DWORD* attributes, int* jobsQueued);

// ---- The device's address.
enum DeviceAddressResult {
  kAddrOk = 0,
  kAddrMissingArgument = 1,
  kAddrNoExport = 2,
  kAddrCannotOpen = 3,
  kAddrNone = 4,
  kAddrUsbNoBidi = 5,
  kAddrUsbOffline = 6,
  kAddrUsbPaused = 7,
  kAddrUsbJobs = 8,
  kAddrUsbJobsKept = 9,  // callers treat it as 0; the outputs are written
};
// The address as ANSI text (at most addressSize - 1 characters, zero-filled)
// and *isUsb when the printer sits on a USB printing port instead; usbCheck
// asks for the USB test when the device module knows no address.
int DevCom_GetDeviceAddress(int usbCheck, HMODULE ddModule, const WCHAR* printerName, const DevOption* devOption,
                            int* isUsb, char* address, DWORD addressSize);

// ---- One device query.
enum DeviceQueryResult {
  kQueryOk = 0,
  kQueryMissingArgument = 1,
  kQueryNoExport = 2,
  kQueryCannotOpen = 3,
  kQueryNotThisModel = 10,
  kQueryNoLibrary = 11,
  kQueryRefused = 12,
  kQueryNoMemory = 13,
  kQueryUsbOptionsFailed = 14,
  kQueryUsbTraysFailed = 15,
  kQueryCommunicationFailed = 17,
};
// Request bits of a query.
enum : uint32_t {
  kReqLibraryVersion = 0x1,
  kReqCommunication = 0x2,
  kReqDeviceName = 0x4,
  kReqRenewalInfo = 0x400,
  kReqAuthCapability = 0x800,
  kReqRelvaneConfig = 0x1000,
  kReqEncryption = 0x2000,
  kReqCustomPapers = 0x8000,
};
struct DeviceQueryCache {
  int32_t* groupStatus;  // null, or one status per renewal group
  int interfaceVersionCode;
  int useCache;
  void* config;       // 20 bytes
  void* auth;         // 744 bytes
  void* encryption;   // 8 bytes
  void* customPapers; // 5,600 bytes: 20 entries of 280
};
// Asks the device (USB or network) and maps its answers into devOption,
// which changes only when the answer is 0.  Registered custom papers beyond
// the device's count are cleared together with their media texts.
int DevCom_QueryDeviceOptions(uint32_t requestBits, int skipModelCheck, int isUsb, const char* address,
                              HMODULE ddModule, const WCHAR* printerName, int askOptions, int askTrays,
                              CmnDevCap* capability, const DeviceOptionEntry* deviceOptionTable,
                              const MediaTypeLists* trayMediaLists, DevOption* devOption, int* changed,
                              int* trayMapped, const char* community, const DeviceQueryCache* cache);

// The value of the item whose keyword equals `keyword` (ASCII case ignored)
// in a chain of media-type records; 0 with nothing found for an empty or
// missing keyword.
int DevCom_FindMediaValue(const MediaTypeListItem* list, const char* keyword, LONG* value);

// ---- Wake-up.
void DevCom_SendWakeOnLan(HMODULE ddModule, const char* address, const char* community, const char* macText);
void DevCom_GetNetWakeup(HMODULE ddModule, const char* address, const char* community);

// ---- Printer data by printer name.
int DevCom_SetPrinterDWordByName(const WCHAR* printerName, const WCHAR* valueName, DWORD value);
// The value, or 0; reading creates nothing.
DWORD DevCom_GetPrinterDWordByName(const WCHAR* printerName, const WCHAR* valueName);
int DevCom_SetWakeOnCall(const WCHAR* printerName, DWORD tick);
DWORD DevCom_GetWakeOnCall(const WCHAR* printerName);
int DevCom_SetWakeUpDevice(const WCHAR* printerName, DWORD value);
// 1 when the DWORD value exists and holds 0 or 1.
int DevCom_HasPrinterFlag(const WCHAR* printerName, const WCHAR* valueName);
// "NoPassWord": only 0 and 1 are written; other values read as 0.
int DevCom_SetNoPassWord(const WCHAR* printerName, DWORD value);
DWORD DevCom_GetNoPassWord(const WCHAR* printerName);

// ---- The questions and answers of one query.
struct OptionInfoBuffer {
  int32_t optionCount;
  MibOptionItem* options;
  int32_t trayCount;
  TrayStatusItem* trays;
  int32_t settingsApplied;
  int32_t extraValid;
  char* extra;  // 64 bytes
};
void DevCom_InitOptionInfo(OptionInfoBuffer* buffer);
// Option names from the model's device-option table, tray names from the
// capability record (the first 10 physical trays also into devOption); 0
// when memory runs out (blocks already made stay for DevCom_FreeOptionInfo).
int DevCom_PrepareOptionInfo(OptionInfoBuffer* buffer, DevOption* devOption, const CmnDevCap* capability,
                             const DeviceOptionEntry* deviceOptionTable);
void DevCom_FreeOptionInfo(OptionInfoBuffer* buffer);
void DevCom_ClearOptionInfo(OptionInfoBuffer* buffer);

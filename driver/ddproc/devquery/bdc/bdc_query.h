// The device-information queries through the bidirectional library: the
// main query driven by request bits (uncached, or cached per printer and
// kept fresh by the device's renewal stamps), the answer copies, the entry
// papers and the wake-up calls.
#pragma once
#include "devcom/link/device_items.h"
#include <cstdint>

#include "bdc_link.h"
#include "../mib.h"
#include "../usb_status.h"

enum BdcRequestBits : uint32_t {
  kBdcLibVersion = 0x1, kBdcComm = 0x2, kBdcName = 0x4, kBdcFirmware = 0x8, kBdcMemory = 0x10,
  kBdcOptions = 0x20, kBdcInputTrays = 0x40, kBdcOutputTrays = 0x80, kBdcMediaPath = 0x100,
  kBdcFinisher = 0x200, kBdcRenewal = 0x400, kBdcAuth = 0x800, kBdcRelvane = 0x1000, kBdcEncryption = 0x2000,
  kBdcNet = 0x4000, kBdcEntryPapers = 0x8000, kBdcOptionalFunctions = 0x10000, kBdcSimpleLogin = 0x20000,
};

// The arguments of the main query, in the export's order.
struct BdcQueryArgs {
  uint32_t bits;
  int skipModelCheck;
  const char* address;
  int* status;
  int optionCount;
  MibOptionItem* options;
  int trayCount;
  TrayStatusItem* trays;
  const char* community;
  int* commResult;
  HANDLE printer;
  int32_t* groupStatus;  // six int
  int relvaneKind;
  int variant;  // 1: variant A, else B
  void* relvaneOut;
  void* authOut;
  void* encryptionOut;
  void* entryPapersOut;  // up to 20 raw 280-byte entries
  unsigned* entryPaperCount;
};


constexpr unsigned kBdcEntryPaperCopies = 20;

BOOL BdcQuery_GetPrinterInfo(const BdcQueryArgs& args);
// The three answer copies: a zero-filled fixed global block of the answer's
// size, or null.
HGLOBAL BdcQuery_CopyRelvaneConf(const char* address, const char* community, int kind);
HGLOBAL BdcQuery_CopyAuthCapability(const char* address, const char* community);
HGLOBAL BdcQuery_CopyEncryptionSetting(const char* address, const char* community);
void BdcQuery_SendWOL(const char* address, const char* community, const char* mac);
void BdcQuery_NetWakeup(const char* address, const char* community);
// *count gives the capacity of `out` in entries and answers the entries
// written.
int BdcQuery_EntryPaperNameStatus(const char* address, int* count, EntryPaperItem* out, const char* community,
                                  HANDLE printer, int32_t* groupStatus, const vx::bdc::EntryPaperEntry* prefetched,
                                  int prefetchedCount);
int BdcQuery_IsEnable();
// The folder the device module was loaded from, without a trailing backslash.
bool BdcQuery_ModuleFolder(WCHAR (&folder)[MAX_PATH]);

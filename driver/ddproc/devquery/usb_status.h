// Status of a USB-attached device: a PJL status request printed as a RAW
// job, the device's INI reply read into a status block, and the mapping of
// that block to option and tray keywords.
#pragma once
#include "devcom/link/device_items.h"
#include <cstdint>
#include <string>

#include "mib.h"
#include "windows.h"

struct DeviceStatusEntry {
  char key[256];
  char value[256];
};

struct DeviceStatusBlock {
  DeviceStatusEntry* entries;  // always the block + 16
  uint64_t count;
};
static_assert(sizeof(DeviceStatusBlock) == 16);


// The request text for a reply file (no terminator is sent).
std::string UsbStat_FormatRequest(const char* replyPath);
DeviceStatusBlock* UsbStat_QueryPrinterStatus(HANDLE printer);
DeviceStatusBlock* UsbStat_ReadStatusFile(const char* path);
void UsbStat_FreeBlock(DeviceStatusBlock* block);

// Which tables answer: the plain ones, or (models whose database sets
// "DDPROC_MIBMerge") the series ones, in which a device is known by its
// model text together with the printer's hardware id, and rows may belong to
// one series of the product line.  The series is found anew by every call
// from its own block and printer, so concurrent queries never mix series.
struct CmnDevCap;
struct UsbStatVariant {
  bool series;
  HANDLE printer;              // for the hardware-id match of the series tables
  const CmnDevCap* cap = nullptr;  // the model's machine types
};
BOOL UsbStat_IsSupportedModel(const UsbStatVariant& variant, const DeviceStatusBlock* block);
// The series the answering device belongs to (empty when the device is
// not one of the series table); for tests.
std::string UsbStat_SeriesOf(HANDLE printer, const DeviceStatusBlock* block);
BOOL UsbStat_MapOptions(const UsbStatVariant& variant, const DeviceStatusBlock* block, UINT count,
                        MibOptionItem* items);
BOOL UsbStat_MapTrays(const UsbStatVariant& variant, const DeviceStatusBlock* block, UINT count,
                      TrayStatusItem* items);

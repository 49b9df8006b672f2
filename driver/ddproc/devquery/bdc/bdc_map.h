// Turning the answers a device object holds into the callers' option and
// tray keywords, the device's MAC address into printer data and entry-paper
// media codes into keywords.  Two table sets exist: the plain one and, for
// models whose database turns "DDPROC_MIBMerge" on, the merged one whose rows
// may belong to one group of models (the model mask).
#pragma once
#include <cstdint>

#include "bdc_link.h"
#include "bdc_tables.h"
#include "devcap/devcap.h"
#include "qmd/qmd_file.h"
#include "../mib.h"
#include "../usb_status.h"

// What one query call knows of the device's model.  The model mask is found
// by each call from its own device's identifier, so concurrent queries for
// different devices never see each other's model.
struct BdcMapContext {
  bool merged = false;
  uint32_t modelClass = 0;  // plain: OR of class bits; merged: class number
  uint32_t modelMask = 0;   // merged only; 0 when the device matched no row
};
BdcMapContext BdcMap_Classify(const BdcDevice* device, bool merged);

// The five values the option keyword rows test.
struct BdcClassValues {
  uint32_t modelClass, optionBits, finisherBits, hardDisk, mediaPathBits;
};
BdcClassValues BdcMap_ClassValues(const BdcMapContext& ctx, const BdcDevice* device);

void BdcMap_OptionItems(const BdcMapContext& ctx, const BdcDevice* device, unsigned count, MibOptionItem* items);
void BdcMap_WlanItems(HANDLE printer, const BdcDevice* device, unsigned count, MibOptionItem* items);
// Stores "<BDC>" and the wireless interface's MAC address, enciphered by the
// model's cipher, as printer data "MacAddress"; the stored length, or 0.
int BdcMap_StoreMacAddress(HANDLE printer, const BdcDevice* device);
void BdcMap_MemoryResourceItems(const BdcDevice* device, unsigned count, MibOptionItem* items);
void BdcMap_SimpleAuthItems(const BdcDevice* device, unsigned count, MibOptionItem* items);
void BdcMap_TrayItems(const BdcMapContext& ctx, const BdcDevice* device, unsigned count, TrayStatusItem* items);
// The media keyword of an entry paper's media type code into `out` (128
// bytes); 1 when one was copied, else 0 with `out` unchanged.
int BdcMap_EntryPaperMedia(const BdcMapContext& ctx, uint32_t mediaType, char* out);

// The module's model data, opened for the driver of the calling module (the
// caller closes it); null when it cannot be had.
QmdFile* DD_OpenModelDataForCaller();

// Whether the printer's hardware id names a device model that the model data
// `cap` serves with the merged tables' group `modelMask`.
bool BdcMap_HardwareIdMatches(HANDLE printer, const CmnDevCap* cap, uint32_t modelMask);

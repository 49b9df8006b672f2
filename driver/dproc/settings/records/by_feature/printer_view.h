// The description of the printer drawing that the pages hand the
// device-dependent module: which options are installed, the input tray, the
// output tray and the folding and post-inserter choices (193 bytes, packed,
// little-endian, zero where unused).
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct PrinterViewInfo {
  uint8_t bDocumentPage;   // 1 for a document page; 0 (device page): only the two pointers follow
  void *pDeviceOptionTable;  // the model's installable device options
  void *pDevOption;          // the sheet's device settings
  char szInTray[32];         // keyword of the selected input tray, empty when none matches
  // One flag per output tray: 0x102, 0x10F, 0x110, 0x112, 0x114, 0x111,
  // 0x113, 0x115, 0x116, 0x117, 0x118 or 0x11F, 0x119.
  int32_t outBin[12];
  int32_t bCenterStapleFold;
  int32_t bPITray1;          // a post-inserter cover feeds from "PITray1"
  int32_t bPITray2;
  int32_t fold3, fold4, fold5, fold6;
  int32_t bTrim;
  int32_t fold15, fold13, fold14, fold1, fold2, fold7, fold8, fold9, fold10, fold11, fold12;
  int32_t bFolding;
  int32_t fold18, fold19, fold20, fold21;
};
#pragma pack(pop)
static_assert(sizeof(PrinterViewInfo) == 193);
static_assert(offsetof(PrinterViewInfo, pDeviceOptionTable) == 1 && offsetof(PrinterViewInfo, pDevOption) == 9);
static_assert(offsetof(PrinterViewInfo, szInTray) == 17 && offsetof(PrinterViewInfo, outBin) == 49);
static_assert(offsetof(PrinterViewInfo, bCenterStapleFold) == 97);
static_assert(offsetof(PrinterViewInfo, bPITray1) == 101 && offsetof(PrinterViewInfo, bPITray2) == 105);
static_assert(offsetof(PrinterViewInfo, fold3) == 109 && offsetof(PrinterViewInfo, bTrim) == 125);
static_assert(offsetof(PrinterViewInfo, fold15) == 129 && offsetof(PrinterViewInfo, fold12) == 169);
static_assert(offsetof(PrinterViewInfo, bFolding) == 173 && offsetof(PrinterViewInfo, fold21) == 189);

// The printer's resident fonts as the graphics module holds them (one
// record each, in the PDEV's device-font table) and the font queries GDI
// makes for them.
#pragma once
#include <cstdint>
#include <vector>

#include "pdev.h"
#include "winddi.h"

namespace vx::render {

#pragma pack(push, 1)
struct DeviceFontRecord {
  IFIMETRICS* metrics;    // 0: a copy of the font resource's
  FD_GLYPHSET* glyphSet;  // 8
  XFORML xform;           // 16: the last font transform seen by the metrics query
  uint16_t widthBytes;    // 40
  uint16_t* widths;       // 42: chFirstChar .. chLastChar + 1, font units; none for fixed pitch
  char name[16];          // 50: the PCL XL font name (blank-padded, no terminator needed)
  uint8_t markers[3];     // 66
  uint8_t reserved69;
  uint16_t symbolSet;  // 70
  uint8_t boldSim;     // 72
  uint8_t italicSim;   // 73
};
#pragma pack(pop)
static_assert(sizeof(DeviceFontRecord) == 74);
static_assert(offsetof(DeviceFontRecord, widthBytes) == 40);
static_assert(offsetof(DeviceFontRecord, widths) == 42);
static_assert(offsetof(DeviceFontRecord, symbolSet) == 70);
static_assert(offsetof(DeviceFontRecord, boldSim) == 72);
constexpr uint32_t kMaxDeviceFonts = 128;

// Makes the table of the printer's fonts empty; the table is loaded from the
// font module's resources when a device font is first asked for (a font
// whose resource is missing or malformed is left out; with no memory for the
// table nothing is loaded).
void Pdev_LoadDeviceFonts(PDEV* pdev);
// Frees every font record and the table.
void Pdev_FreeDeviceFonts(PDEV* pdev);
// The PCL XL symbol set of device font `index` (from 0).
uint16_t Txt_DeviceFontSymbolSet(uint32_t index);

// The device-font count of the job's settings, at most 128.
uint32_t Txt_DeviceFontCount(const PDEV* pdev);
// Record `index` (from 0) when the table holds it with metrics, else null.
DeviceFontRecord* Txt_DeviceFont(PDEV* pdev, uint32_t index);

LONG Txt_QueryFontData(PDEV* pdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, FD_DEVICEMETRICS* pv);


}  // namespace vx::render

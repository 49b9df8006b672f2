// The watermark list of the Watermark Setting dialog (list box 1681): each
// row's item data is an entry of the printer's shared list or of the user's
// own, with its watermark.
#pragma once
#include <cstdint>

#include <windef.h>

#include "records/oemdev.h"

constexpr int kWatermarkListId = 1681;

#pragma pack(push, 1)
struct WatermarkListEntry {
  int32_t shared;  // 1: the printer's shared list; 0: the user's own
  WatermarkRecord record;
};
#pragma pack(pop)

// The entries of the dialog's list that are shared, and those that are the
// user's own (0 without the list).
int WMark_CountPublic(HWND dialog);
int WMark_CountPrivate(HWND dialog);
// The entry of a row, and of the selected row; null for no list, no such
// row or selection, or item data 0 or -1.
const WatermarkListEntry* WMark_ListEntry(HWND dialog, int row);
const WatermarkListEntry* WMark_CurrentEntry(HWND dialog);

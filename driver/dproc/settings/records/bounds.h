// Checked access to the counts and indexes stored inside the shared records.
// The records come from printer data, settings files and other processes'
// DEVMODEs, so a stored count or position is never used as an index before
// it is held against the array it indexes.
#pragma once
#include <stddef.h>

#include "records/devoption.h"
#include "records/oemdev.h"

// Installable options in use: the stored count, held to the model's number
// of options and to the record's 64 selected-value slots.
inline size_t DevOption_OptionCount(const DevOption &d, size_t modelOptions) {
  size_t n = d.OptionCount;
  if (n > modelOptions) n = modelOptions;
  if (n > size_t(kDevOptionChoices)) n = kDevOptionChoices;
  return n;
}

// Selected value index of installable option `option`, or -1 when the option
// lies outside the record or the stored index is negative.
inline long DevOption_Choice(const DevOption &d, size_t option) {
  if (option >= size_t(kDevOptionChoices)) return -1;
  long v = d.nOptionChoice[option];
  return v < 0 ? -1 : v;
}

// The custom media slot that a media option value names (1001 to 1020 for
// the first side, 1021 to 1040 for the second), or null for any other value.
inline const CustomMediaSlot *DevOption_CustomMediaFor(const DevOption &d, long mediaValue) {
  long n = mediaValue > 1020 ? mediaValue - 1020 : mediaValue - 1000;
  if (mediaValue < 1001 || mediaValue > 1040 || n < 1 || n > kCustomMediaSlots) return nullptr;
  return &d.CustomMedia[n - 1];
}

// Tray media record `slot` (0 to 9), or null.
inline const DevTrayMedia *DevOption_TrayMedia(const DevOption &d, long slot) {
  if (slot < 0 || slot >= kDevTrayMediaSlots) return nullptr;
  return &d.TrayMedia[slot];
}

// Paper type record of tray slot `slot` (0 to 9), or null.
inline const PaperTypeInfo *OEMDev_PaperTypeSlot(const OEMDEV &o, long slot) {
  if (slot < 0 || slot >= kPaperTypeSlots) return nullptr;
  return &o.PTInfoEach[slot];
}

// Rows of the substitute-font table in use: the stored count held to the 27
// rows of the arrays.
inline size_t OEMDev_SubFontRows(const OEMDEV &o) {
  size_t n = o.SubFontEntryNum;
  return n > size_t(kSubFontRows) ? size_t(kSubFontRows) : n;
}

// Number (1 to 10) of the per-page setting list the job uses, or 0 when the
// job uses none or the stored number is out of range.
inline int OEMDev_PerPageList(const OEMDEV &o) {
  if (!o.CoverMFP.bUsePerPageSet) return 0;
  int n = o.CoverMFP.nPerPageList;
  return (n >= 1 && n <= 10) ? n : 0;
}

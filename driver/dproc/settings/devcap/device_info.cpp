// Single facts of a model: device information, the kind of paper-size
// pictures, the machine information table, the user-interface language and
// the numeric ranges of edit fields.
#include <cstring>

#include "devcap/devcap_common.h"
#include "devcap/devcap_internal.h"

namespace devcap {
namespace {

// Accepts null on either side and then answers false, since DevCap_Equal tests both pointers
// first.
bool Is(const char* value, const char* named) { return DevCap_Equal(value, named); }

// Called once for each pair, in node order. A repeated key overwrites the earlier result, an
// unknown key is passed over, and a field whose key is absent keeps the value it had before the
// walk.
void DevInfoPair(void* ctx, const char* key, const char* v) {
  CmnDevCap& c = *static_cast<CmnDevCap*>(ctx);
  if (Is(key, "PrintRatePPM")) {
    c.nDevInfo_PrintRatePPM = Qmd_AtoI(v);
  } else if (Is(key, "PrintRate")) {
    c.nDevInfo_PrintRate = Qmd_AtoI(v);
  } else if (Is(key, "PrintRateUnit")) {
    c.byDevInfo_PrintRateUnit = Is(v, "CPS") ? 2 : Is(v, "LPM") ? 3 : Is(v, "IPM") ? 4 : 1;
  } else if (Is(key, "MachineEncryption")) {
    c.byDevInfo_MachineEncryption = Is(v, "AES") ? 1 : 2;
  } else if (Is(key, "dmColor")) {
    c.byDevInfo_dmColor = Is(v, "UI_SelectColor") ? 3 : Is(v, "DMCOLOR_MONOCHROME") ? 2 : 1;
  } else if (Is(key, "Staple")) {
    c.bDevInfo_Staple = Is(v, "TRUE");
  } else if (Is(key, "ColorDevice")) {
    c.bDevInfo_ColorDevice = Is(v, "TRUE");
  } else if (Is(key, "PDLType")) {
    // Both start at 0 so that a number the parser doesn't set is stored as 0.
    SHORT first = 0, second = 0;
    Qmd_ParseTwoNumbers(v, &first, &second);
    c.wDevInfo_PDLType1 = static_cast<uint16_t>(first);
    c.wDevInfo_PDLType2 = static_cast<uint16_t>(second);
  } else if (Is(key, "PrintableWidth")) {
    c.nDevInfo_PrintableWidth = Qmd_AtoI(v);
  }
}

// The range of a node: maximum, minimum, default; false when the node is
// missing or its record cannot be read.
bool ReadRange(QmdFile* file, const char* name, LONG out[3]) {
  // Zeroed before anything can fail, because LoadRange ignores the result and uses the three
  // numbers anyway.
  out[0] = out[1] = out[2] = 0;
  NodeInfo node = FindNode(file, name);
  if (!node.found) return false;
  if (!Qmd_ReadRange(file, node.offset + QMD_INLINE_AT, out)) {
    // Cleared again in case the failed read had already stored some of the numbers.
    out[0] = out[1] = out[2] = 0;
    return false;
  }
  return true;
}

// The parameters are minimum then maximum, but the node's numbers come maximum first, hence the
// crossed indices below. When the node can't be read, both fields stay as they are.
void ReadRange16(QmdFile* file, const char* name, uint16_t* min, uint16_t* max) {
  LONG r[3];
  if (!ReadRange(file, name, r)) return;
  *max = static_cast<uint16_t>(r[0]);
  *min = static_cast<uint16_t>(r[1]);
}

// A node with two u32 (minimum, maximum) behind its descriptor.
void ReadTwoValues(QmdFile* file, const char* name, uint16_t* min, uint16_t* max) {
  // These nodes hold the minimum first, the reverse of ReadRange, so the two readers can't be
  // swapped for each other. `v` has no initial value and is used only after the whole read has
  // succeeded.
  NodeInfo node = FindNode(file, name);
  DWORD v[2];
  if (!node.found || !Qmd_ReadBytes(file, node.offset + QMD_INLINE_AT, sizeof(v), v)) return;
  *min = static_cast<uint16_t>(v[0]);
  *max = static_cast<uint16_t>(v[1]);
}

}  // namespace

void LoadSizeRanges(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  ReadRange16(file, "Copies", &cap->wCopiesMin, &cap->wCopiesMax);
  ReadRange16(file, "UserPaper_Width", &cap->wUserPaperWidthMin, &cap->wUserPaperWidthMax);
  ReadRange16(file, "UserPaper_Length", &cap->wUserPaperLengthMin, &cap->wUserPaperLengthMax);
  ReadTwoValues(file, "UserLongLengthPaper_Width", &cap->wUserLongLengthPaperWidthMin,
                &cap->wUserLongLengthPaperWidthMax);
  ReadTwoValues(file, "UserLongLengthPaper_Length", &cap->wUserLongLengthPaperLengthMin,
                &cap->wUserLongLengthPaperLengthMax);
  ReadTwoValues(file, "UserLargePaper_Width", &cap->wUserLargePaperWidthMin, &cap->wUserLargePaperWidthMax);
  ReadTwoValues(file, "UserLargePaper_Length", &cap->wUserLargePaperLengthMin, &cap->wUserLargePaperLengthMax);
  ReadRange16(file, "NME_StartNumber", &cap->wNME_StartNumberMin, &cap->wNME_StartNumberMax);
}

void LoadRange(QmdFile* file, CmnDevCap* cap, Range which) {
  if (!cap) return;
  struct Spec {
    const char* node;
    // Member pointers let one table serve all the ranges; they are applied to `cap` below.
    int32_t CmnDevCap::*max;
    int32_t CmnDevCap::*min;
    int32_t defaultMax, defaultMin;  // 0: none
  };
  // Indexed by the value of Range, so the rows must stay in the order of that enum. A row added or
  // moved on one side only would fill the wrong fields.
  static const Spec kSpecs[] = {
      {"Dnst_Density", &CmnDevCap::nDnst_DensityMax, &CmnDevCap::nDnst_DensityMin, 0, 0},
      {"ColAdj_Brightness", &CmnDevCap::nColAdj_BrightnessMax, &CmnDevCap::nColAdj_BrightnessMin, 0, 0},
      {"ColAdj_Contrast", &CmnDevCap::nColAdj_ContrastMax, &CmnDevCap::nColAdj_ContrastMin, 0, 0},
      {"Zoom", &CmnDevCap::nZoomMax, &CmnDevCap::nZoomMin, 400, 25},
      {"CPE_StartNumber", &CmnDevCap::nCPE_StartNumberMax, &CmnDevCap::nCPE_StartNumberMin, 0, 0},
      {"RoundOffCol_ThresholdVal", &CmnDevCap::nRoundOffCol_ThresholdValMax,
       &CmnDevCap::nRoundOffCol_ThresholdValMin, 20, 1},
      {"FoldPageFinish", &CmnDevCap::nFoldPageFinishMax, &CmnDevCap::nFoldPageFinishMin, 6, 1},
      {"TabPaperTextPosRange", &CmnDevCap::nTabPaperTextPosMax, &CmnDevCap::nTabPaperTextPosMin, 0, 0},
  };
  const Spec& s = kSpecs[static_cast<size_t>(which)];
  LONG r[3];
  ReadRange(file, s.node, r);
  cap->*s.max = r[0];
  cap->*s.min = r[1];
  if (which == Range::TabPaperTextPosRange) cap->nTabPaperTextPosDefault = r[2];
  // Each bound takes its built-in value on its own when the model gives none.
  if (s.defaultMax && cap->*s.max < 1) cap->*s.max = s.defaultMax;
  // With "Zoom" giving maximum 200 and minimum 0, the result is 25 to 200; with the node missing
  // it is 25 to 400. Negative bounds are replaced too.
  if (s.defaultMin && cap->*s.min < 1) cap->*s.min = s.defaultMin;
}

void LoadDevInfo(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  // Set before the walk, so that a "dmColor" pair can replace it and a model without one still
  // gets a valid code.
  cap->byDevInfo_dmColor = 1;
  DevCap_ForEachPair(file, "DevInfo", DevInfoPair, cap);
}

void LoadPaperSizeFigure(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  cap->bPaperSizeFigureMFP = 0;
  DevCap_ForEachPair(
      file, "PaperSizeFigure",
      [](void* ctx, const char* key, const char* value) {
        // Only ever sets the flag: once a pair says MFP, a later "FigureType" with another value
        // doesn't clear it.
        if (Is(key, "FigureType") && Is(value, "MFP")) static_cast<CmnDevCap*>(ctx)->bPaperSizeFigureMFP = 1;
      },
      cap);
}

void LoadMachineInfo(QmdFile* file, CmnDevCap* cap) {
  // An existing table is kept, which avoids leaking it and its value arrays. To load again, the
  // old one must be freed and the pointer set to null first.
  if (!cap || cap->pMachineInfo) return;
  NodeInfo node = FindNode(file, "MachineInfo");
  if (!node.found) return;
  const DWORD n = EntryCount(file, node);
  auto* table = static_cast<MachineInfoEntry*>(AllocList(n, sizeof(MachineInfoEntry)));
  if (!table) return;
  // Handed to the record before it is filled, so a table left incomplete by a failed read still
  // has an owner.
  cap->pMachineInfo = table;
  cap->nMachineInfoCount = static_cast<int32_t>(n + 1);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdMachineRecord r{};
    // Stopping here leaves the remaining entries zero, with null `values`, which
    // DevCap_MachineText accepts.
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadBytes(file, at, sizeof(r), &r)) break;
    MachineInfoEntry& e = table[i];
    CopyText(e.name, r.name, sizeof(r.name));
    // Only the values that lie in the block are taken.
    const DWORD c = DevCap_FittingCount(file, r.valueCount, r.values, sizeof(QmdMachineValue));
    // Even with no values this allocates the ending entry, so `values` is then non-null and
    // valueCount is 1.
    e.values = static_cast<MachineInfoValue*>(AllocList(c, sizeof(MachineInfoValue)));
    if (!e.values) continue;
    e.valueCount = static_cast<LONG>(c + 1);
    for (DWORD j = 0; j < c; ++j) {
      QmdMachineValue v{};
      if (!Qmd_ReadBytes(file, r.values + j * sizeof(v), sizeof(v), &v)) break;
      CopyText(e.values[j].key, v.key, sizeof(v.key));
      CopyText(e.values[j].text, v.text, sizeof(v.text));
    }
  }
}

}  // namespace devcap

// Errs towards yes: whatever can't be read yields 1. It returns 0 only if the switch is off, the
// machine node is missing, or all values were read and no key matched.
int DevCap_DeviceInfoCacheMayBeOn(QmdFile* file) {
  using namespace devcap;
  // The switch as the feature pass sets it: the last pair of the key wins.
  int on = 0;
  if (!DevCap_ForEachPair(
          file, "FeatureSetting",
          [](void* ctx, const char* key, const char* value) {
            // Any value other than "Enable" sets it back to 0, so Enable followed by Disable ends
            // as off.
            if (Is(key, "DeviceInfoCache")) *static_cast<int*>(ctx) = Is(value, "Enable") ? 1 : 0;
          },
          &on))
    return 1;
  if (!on) return 0;
  // Some machine's "Cache" list; any value whose key holds the word, in any
  // case, counts, so that no list the lookup would take is missed.
  NodeInfo node = FindNode(file, "MachineInfo");
  if (!node.found) return 0;
  const DWORD n = EntryCount(file, node);
  for (DWORD i = 0; i < n; ++i) {
    DWORD at = 0;
    QmdMachineRecord r{};
    // LoadMachineInfo just stops at such a record; here the unread rest might hold a cache key, so
    // the answer has to be yes.
    if (!EntryOffset(file, node, i, &at) || !Qmd_ReadBytes(file, at, sizeof(r), &r)) return 1;
    const DWORD c = DevCap_FittingCount(file, r.valueCount, r.values, sizeof(QmdMachineValue));
    for (DWORD j = 0; j < c; ++j) {
      QmdMachineValue v{};
      if (!Qmd_ReadBytes(file, r.values + j * sizeof(v), sizeof(v), &v)) return 1;
      // One byte longer than the field, so a key filling all 32 bytes is still terminated for
      // strstr. "MyCache" becomes "mycache" and matches.
      char key[sizeof v.key + 1] = {};
      for (size_t k = 0; k < sizeof v.key && v.key[k]; ++k)
        key[k] = v.key[k] >= 'A' && v.key[k] <= 'Z' ? char(v.key[k] - 'A' + 'a') : v.key[k];
      if (std::strstr(key, "cache")) return 1;
    }
  }
  return 0;
}

namespace devcap {

void LoadCountry(QmdFile* file, CmnDevCap* cap) {
  if (!cap) return;
  NodeInfo node = FindNode(file, "Country");
  DWORD at = 0;
  DWORD record[2] = {};
  // The tests run left to right, so slot 0 is asked for only when there is an entry. Both DWORDs
  // must be readable although only the first is used; on any failure `nCountry` keeps its value.
  if (!node.found || !EntryCount(file, node) || !EntryOffset(file, node, 0, &at) ||
      !Qmd_ReadBytes(file, at, sizeof(record), record))
    return;
  cap->nCountry = static_cast<int32_t>(record[0]);
}

}  // namespace devcap

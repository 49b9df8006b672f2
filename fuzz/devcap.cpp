// Arbitrary bytes as a model database file: build the capability record of a
// model from it (every feature switch, list, range and table), read every
// list to its end, then free it all.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "builtin_tables/builtin_tables.h"
#include "devcap/devcap.h"

namespace {

int NoCountry() { return 81; }

// Counts the entries before the first with an empty keyword; a null list counts as zero. There is
// no other bound, so a list without that end entry is read past its end.
template <class T>
size_t Walk(const T* list) {
  size_t n = 0;
  while (list && list[n].h.szKeyword[0]) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char16_t* const kKeys[] = {u"", u"VX-C3020", u"VX-C4030", u"VX-C6050", u"VX-C7060", u"VX-M4030", u"VX-C8070", u"VX-C9080", u"VX-M3020"};
  // The input's length picks the model, so the bytes stay whole: 11 bytes give 11 % 9 = 2,
  // VX-C4030.
  QmdFile* f = Qmd_OpenImage(data, size, kKeys[size % std::size(kKeys)]);
  if (!f) return 0;
  // The call with null yields the size in bytes, from which the record count follows; the second
  // call fills the buffer.
  std::vector<TrayRecord> trays(Builtin_TrayRecords(nullptr) / sizeof(TrayRecord));
  Builtin_TrayRecords(trays.data());
  DevCapEnv env;
  env.userCountryCode = NoCountry;
  env.inTrayTable = trays.data();
  CmnDevCap* cap = Load_CmnDevCapEx(f, env);
  // Closed before the null check, so both paths release it, and before the walks, so the lists
  // must not depend on the open file.
  Qmd_Close(f);
  if (!cap) return 0;
  size_t total = Walk(cap->pPaperSize) + Walk(cap->pOutPaperSize) + Walk(cap->pMediaType2) + Walk(cap->pInTray) +
                 Walk(cap->pOutputTray) + Walk(cap->pMediaWeight) + Walk(cap->pMediaColor) + Walk(cap->pResolution) +
                 Walk(cap->pStaple) + Walk(cap->pHolePunch) + Walk(cap->pJobRetention) + Walk(cap->pFCoverTray) +
                 Walk(cap->pPerPageListPaperSrc) + Walk(cap->pTabPaperPaperSize) + Walk(cap->pCollate) +
                 Walk(cap->pMediaTypeList_Tray) + Walk(cap->pNME_Density) + Walk(cap->pSmoothing_op) +
                 Walk(cap->pBindingEdge_MFP) + Walk(cap->pTwoColors) + Walk(cap->pSelectColor) +
                 Walk(cap->pCustomMediaType) + Walk(cap->pDoubleSides);
  for (int32_t i = 0; i < cap->nEasySetIconCount; ++i) total += cap->pEasySetIcon[i].wIconNumber;
  for (int32_t i = 0; i < cap->nMachineInfoCount; ++i) {
    const MachineInfoEntry& m = cap->pMachineInfo[i];
    // A null value array is skipped whatever its count says.
    for (LONG j = 0; m.values && j < m.valueCount; ++j) total += strlen(m.values[j].text);
  }
  // The volatile store keeps the reads above from being optimised away.
  volatile size_t sink = total;
  (void)sink;
  Delete_CmnDevCap(cap);
  return 0;
}

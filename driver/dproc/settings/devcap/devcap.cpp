// Building and freeing the capability record.  The build order matters where
// a loader reads what an earlier one built: the switches come first (the
// two-colour list depends on one), the input trays come before the lists
// derived from them, and "ALL_InTray" updates the tray codes before the cover
// and insert tray lists take them.
#include "devcap/devcap.h"

#include "context/model_context.h"
#include "devcap/devcap_internal.h"

using namespace devcap;

// Takes the tables from whichever context is current at the call, so the model's context has to be
// selected before its record is loaded.
DevCapEnv DevCap_ContextEnv() {
  DevCapEnv env;
  ModelContext* ctx = Ctx_Current();
  env.inTrayTable = ctx->trayRecords;
  env.bindingEdgeList = Ctx_OptionList(ctx, BL_MFPBindingEdgeList);
  return env;
}

CmnDevCap* Load_CmnDevCap(QmdFile* file) { return Load_CmnDevCapEx(file, DevCap_ContextEnv()); }

CmnDevCap* Load_CmnDevCapEx(QmdFile* file, const DevCapEnv& env) {
  // The memory comes zero-filled, so a list whose loader finds nothing keeps a null pointer, which
  // the walks below take as an empty list.
  auto* cap = static_cast<CmnDevCap*>(CtxHeap_Alloc(sizeof(CmnDevCap)));
  if (!cap) return nullptr;

  Qmd_LoadFeatureSetting(file, cap, env);
  Qmd_LoadMyTabSetting(file, cap);

  LoadSizeRanges(file, cap);
  LoadNmeDensity(file, cap);
  LoadDevInfo(file, cap);
  LoadMachineInfo(file, cap);
  LoadPaperSizeFigure(file, cap);

  LoadPaperSize(file, cap);
  LoadOutPaperSize(file, cap);
  LoadMediaType2(file, cap);
  LoadInTray(file, cap);
  // Fills the environment's tray table and not the record, which is why it takes no `cap`.
  // LoadCoverTray is handed the same table further down.
  LoadAllInTray(file, env.inTrayTable);
  LoadMediaTypeListTray(file, cap);

  LoadOptionList(file, cap, OptionList::OutputTray);
  LoadOptionList(file, cap, OptionList::MediaWeight);
  LoadOptionList(file, cap, OptionList::MediaColor);
  LoadResolution(file, cap);
  LoadCountry(file, cap);
  LoadOptionList(file, cap, OptionList::Combination);
  LoadOptionList(file, cap, OptionList::Folding);
  LoadRange(file, cap, Range::FoldPageFinish);
  LoadRange(file, cap, Range::TabPaperTextPosRange);

  for (OptionList list : {OptionList::HolePunch, OptionList::OutputOrder, OptionList::PerPageListPrintType,
                          OptionList::MediaPrePunched, OptionList::Staple, OptionList::PerPageListStaple,
                          OptionList::OutputMethod, OptionList::JobRetention, OptionList::OvlForm_Location,
                          OptionList::Prof_Location})
    LoadOptionList(file, cap, list);

  for (CoverTray tray : {CoverTray::Front, CoverTray::Back, CoverTray::SeparatePage, CoverTray::OHPInterleave,
                         CoverTray::InsertFront, CoverTray::InsertBack, CoverTray::PerPageSource})
    LoadCoverTray(file, cap, tray, env.inTrayTable);

  LoadTabPaperPaperSize(file, cap);
  LoadCollate(file, cap);
  LoadOptionList(file, cap, OptionList::OHP_Interleave);
  LoadOptionList(file, cap, OptionList::PaperArrangement);
  LoadLevelList(file, cap, false);
  LoadLevelList(file, cap, true);

  LoadRange(file, cap, Range::Dnst_Density);
  LoadRange(file, cap, Range::ColAdj_Brightness);
  LoadRange(file, cap, Range::ColAdj_Contrast);
  LoadBindingEdge(file, cap, env.bindingEdgeList);
  LoadRange(file, cap, Range::Zoom);
  LoadOptionList(file, cap, OptionList::DoubleSides);

  LoadOptionList(file, cap, OptionList::SelectColor);
  LoadSelectColor2(file, cap);

  LoadRange(file, cap, Range::CPE_StartNumber);
  LoadCustomMediaType(file, cap);
  LoadRange(file, cap, Range::RoundOffCol_ThresholdVal);
  LoadEasySetIcons(file, cap);
  LoadTwoColors(file, cap);
  return cap;
}

// Each list is an allocation of its own, so a list field added to the record needs its own
// FreeList here, before the record itself is freed.
int Delete_CmnDevCap(CmnDevCap* cap) {
  if (!cap) return 0;
  // The value lists hang off the elements of pMachineInfo, so they must go before the array that
  // holds their pointers.
  if (cap->pMachineInfo) {
    for (int32_t i = 0; i < cap->nMachineInfoCount; ++i) FreeList(cap->pMachineInfo[i].values);
  }
  FreeList(cap->pMachineInfo);
  FreeList(cap->pPaperSize);
  FreeList(cap->pOutPaperSize);
  FreeList(cap->pMediaType2);
  FreeList(cap->pInTray);
  FreeList(cap->pOutputTray);
  FreeList(cap->pMediaWeight);
  FreeList(cap->pMediaColor);
  FreeList(cap->pResolution);
  FreeList(cap->pCombination);
  FreeList(cap->pFolding);
  FreeList(cap->pHolePunch);
  FreeList(cap->pOutputOrder);
  FreeList(cap->pPerPageListPrintType);
  FreeList(cap->pMediaPrePunched);
  FreeList(cap->pStaple);
  FreeList(cap->pPerPageListStaple);
  FreeList(cap->pOutputMethod);
  FreeList(cap->pJobRetention);
  FreeList(cap->pOvlForm_Location);
  FreeList(cap->pProf_Location);
  FreeList(cap->pFCoverTray);
  FreeList(cap->pBCoverTray);
  FreeList(cap->pSeparatePageTray);
  FreeList(cap->pOHPIntTray);
  FreeList(cap->pPIFrontCover);
  FreeList(cap->pPIBackCover);
  FreeList(cap->pPerPageListPaperSrc);
  FreeList(cap->pTabPaperPaperSize);
  FreeList(cap->pCollate);
  FreeList(cap->pOHP_Interleave);
  FreeList(cap->pPaperArrangement);
  FreeList(cap->pMediaTypeList_Tray);
  FreeList(cap->pNME_Density);
  FreeList(cap->pSmoothing_op);
  FreeList(cap->pThinning_op);
  FreeList(cap->pBindingEdge_MFP);
  FreeList(cap->pTwoColors);
  FreeList(cap->pEasySetIcon);
  FreeList(cap->pDoubleSides);
  FreeList(cap->pSelectColor);
  FreeList(cap->pCustomMediaType);
  CtxHeap_Free(cap);
  return 1;
}

namespace {
// Returns the first entry with the value, or null, also for a null list. Entries are stepped by
// their stated size, and a size of 0 ends the walk, which would otherwise never advance.
const DevCapFinishOption* FindFinishOption(const DevCapFinishOption* list, int32_t value) {
  for (const DevCapFinishOption* e = list; e && e->h.szKeyword[0] && e->h.dwSize;
       e = reinterpret_cast<const DevCapFinishOption*>(reinterpret_cast<const uint8_t*>(e) + e->h.dwSize))
    if (e->h.nValue == value) return e;
  return nullptr;
}
}  // namespace

int Finish_HasOption(const DevCapFinishOption* list, int32_t value) { return FindFinishOption(list, value) ? 1 : 0; }

// Codes 15, 16 and 17 map to binding[0], [1] and [2]. The answer points into the list itself, so
// it lasts only as long as the record.
const BindingFinishEntry* Finish_BindingVariant(const DevCapFinishOption* list, int32_t value, int code) {
  if (code < 15 || code > 17) return nullptr;
  const DevCapFinishOption* e = FindFinishOption(list, value);
  return e ? &e->binding[code - 15] : nullptr;
}

// Chooses between two sources. Without bCapBindingEdge the option's own variant is returned and
// `room` stays untouched, though it must still be given. With it, the option found by value
// supplies the keyword that selects a row of the context's table.
const BindingFinishEntry* Finish_PunchVariant(const CmnDevCap* cap, int32_t value, int code,
                                              BindingFinishEntry* room) {
  if (!cap || !room) return nullptr;
  if (!cap->bCapBindingEdge) return Finish_BindingVariant(cap->pHolePunch, value, code);
  if (code < 15 || code > 17) return nullptr;
  const DevCapFinishOption* e = FindFinishOption(cap->pHolePunch, value);
  const ModelContext* ctx = Ctx_Current();
  if (!e || !ctx) return nullptr;
  // sizeof does not evaluate its operand, so this is valid even when punchPositions is null.
  static_assert(sizeof room->values == sizeof ctx->punchPositions->groups[0]);
  // The comparison is bounded by the field, because a keyword that fills it has no terminator.
  for (const FinishPositionRecord* row = ctx->punchPositions; row && row->keyword[0]; ++row)
    if (strncmp(row->keyword, e->h.szKeyword, sizeof row->keyword) == 0) {
      // Code 17, for instance, copies groups[2]. Copying into `room` gives the values the entry
      // type that callers read.
      memcpy(room->values, row->groups[code - 15], sizeof room->values);
      return room;
    }
  // An option without a row in the table has no variant here; its own binding values are not used
  // in place of one.
  return nullptr;
}

// Matches rows to options by keyword, where the lookups above go by value. Staples and punches run
// through the same steps, and a null list or table is skipped.
void Qmd_FillStaplePunchEntries(CmnDevCap* cap, const FinishPositionRecord* staples,
                                const FinishPositionRecord* punches) {
  if (!cap) return;
  auto fill = [](DevCapFinishOption* list, const FinishPositionRecord* rows) {
    for (const FinishPositionRecord* row = rows; list && row && row->keyword[0]; ++row) {
      // One byte longer than the field, so a keyword of 32 characters is still terminated for
      // strcmp.
      char name[33] = {};
      memcpy(name, row->keyword, 32);
      for (DevCapFinishOption* e = list; e->h.szKeyword[0]; ++e) {
        if (strcmp(e->h.szKeyword, name) != 0) continue;
        static_assert(sizeof(e->binding) == sizeof(row->groups));
        // Replaces all three binding variants at once. The assertion above ties the two layouts
        // together, so changing one without the other stops the build.
        memcpy(e->binding, row->groups, sizeof(e->binding));
        // Only the first option of a keyword is filled. If two rows share a keyword, both write to
        // that same option and the later row wins.
        break;
      }
    }
  };
  fill(cap->pStaple, staples);
  fill(cap->pHolePunch, punches);
}

/*
 * Builds the table of settings that constraint rules refer to, and answers lookups in it.
 * Cst_BuildItemTable walks the source rows, leaves out those the model's capabilities exclude,
 * expands the device-option row into one item per installed option, and attaches an option list
 * where one is found. Meanwhile it stores the positions of frequently needed items in the current
 * context, so these positions belong to the table built last. The binding-edge functions later
 * change the keyword and option list of one item together. The text helpers bridge the ANSI
 * keywords of the rows and the UTF-16 keywords of the items.
 */
#include "constraint/engine/cst_items.h"

#include <cstring>

#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "features/vocabulary.h"
#include "heapapi.h"
#include "model_load/model_load.h"
#include "sheet/sheet.h"
#include "stringapiset.h"

namespace {

bool Is(const char* a, const char* b) { return Keyword_EqualsNoCase(a, b); }

bool IsAny(const char* keyword, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (Is(keyword, n)) return true;
  return false;
}

OptionRecord* AsList(const void* list) { return static_cast<OptionRecord*>(const_cast<void*>(list)); }

// The device-dependent module's option list of a device-dependent item.
OptionRecord* DeviceDependentList(const WCHAR* keyword, uint32_t flag) {
  typedef void* (*ItemTableFn)(const WCHAR*, DWORD);
  const DeviceModuleBinding& dd = ModelLoad_DeviceModule();
  // Export names and entry pointers share one index, so the function is found by name; an export
  // that is not bound is passed over and the item ends up without a list.
  for (size_t i = 0; i < kDeviceModuleExports; ++i)
    if (!strcmp(kDeviceModuleExportNames[i], "DDProc_FeatureNameItemTable") && dd.entry[i])
      return static_cast<OptionRecord*>(reinterpret_cast<ItemTableFn>(dd.entry[i])(keyword, flag));
  return nullptr;
}

// The option list of a built item and the context positions it sets.
void AssignOptions(ModelContext* ctx, ConstraintItem* item, int index, uint32_t deviceDependent) {
  const CmnDevCap* cap = ctx->devCap;
  char kw[33];
  Cst_WideToAnsi(item->szKeyword, kw, sizeof kw);
  int32_t* pos = ctx->cachedItemPositions;
  // Takes a pointer to a capability member, so that a context without capabilities yields a null
  // list in every branch below instead of a null dereference.
  auto capList = [&](auto member) -> OptionRecord* { return cap ? AsList(cap->*member) : nullptr; };

  // This test comes first, so a device-dependent item skips the keyword branches and the positions
  // they record. The positions set by the second chain at the end are still recorded for it.
  if (deviceDependent) {
    item->pOptions = DeviceDependentList(item->szKeyword, deviceDependent);
  } else if (Is(kw, "PaperSize")) {
    item->pOptions = capList(&CmnDevCap::pPaperSize);
    pos[CstItem_PaperSize] = index;
    // The flag describes the output paper list but is worked out here, so it stays 0 for a table
    // without a PaperSize row that reaches this branch.
    ctx->paperSizeTwice = Option_FindByKeyword(capList(&CmnDevCap::pOutPaperSize), "PaperSizeTwice") ? 1 : 0;
  } else if (Is(kw, "OutPaperSize")) {
    item->pOptions = capList(&CmnDevCap::pOutPaperSize);
    pos[CstItem_OutPaperSize] = index;
  } else if (Is(kw, "InTray")) {
    item->pOptions = capList(&CmnDevCap::pInTray);
  } else if (Is(kw, "FCoverTray")) {
    item->pOptions = capList(&CmnDevCap::pFCoverTray);
  } else if (Is(kw, "BCoverTray")) {
    item->pOptions = capList(&CmnDevCap::pBCoverTray);
  } else if (Is(kw, "SeparatePageTray")) {
    item->pOptions = capList(&CmnDevCap::pSeparatePageTray);
  } else if (Is(kw, "OHPIntTray")) {
    item->pOptions = capList(&CmnDevCap::pOHPIntTray);
  } else if (Is(kw, "PIFrontCover_op")) {
    item->pOptions = capList(&CmnDevCap::pPIFrontCover);
  } else if (Is(kw, "PIBackCover_op")) {
    item->pOptions = capList(&CmnDevCap::pPIBackCover);
  } else if (IsAny(kw, {"MediaType", "MediaType_Tray1", "MediaType_Tray2", "MediaType_Tray3", "MediaType_Tray4"})) {
    item->pOptions = capList(&CmnDevCap::pMediaType2);
  } else if (Is(kw, "Resolution")) {
    item->pOptions = capList(&CmnDevCap::pResolution);
    pos[CstItem_Resolution] = index;
  } else if (Is(kw, "Combination_op")) {
    item->pOptions = capList(&CmnDevCap::pCombination);
  } else if (Is(kw, "Staple_op")) {
    item->pOptions = capList(&CmnDevCap::pStaple);
    pos[CstItem_StapleOp] = index;
  } else if (Is(kw, "HolePunch_op")) {
    item->pOptions = capList(&CmnDevCap::pHolePunch);
    pos[CstItem_HolePunchOp] = index;
  } else if (Is(kw, "Folding_op")) {
    item->pOptions = capList(&CmnDevCap::pFolding);
  } else if (Is(kw, "OutputTray")) {
    item->pOptions = capList(&CmnDevCap::pOutputTray);
  } else if (Is(kw, "OutputOrder")) {
    item->pOptions = capList(&CmnDevCap::pOutputOrder);
  } else if (Is(kw, "Collate")) {
    item->pOptions = capList(&CmnDevCap::pCollate);
  } else if (Is(kw, "OHP_Interleave_op")) {
    item->pOptions = capList(&CmnDevCap::pOHP_Interleave);
  } else if (Is(kw, "PaperArrangement")) {
    item->pOptions = capList(&CmnDevCap::pPaperArrangement);
  } else if (Is(kw, "OutputMethod") && IsUITypeEnabled("_DLG_USRSET_TYPE2")) {
    item->pOptions = capList(&CmnDevCap::pOutputMethod);
  } else if (Is(kw, "PerPageListPrintType") && !IsUITypeEnabled("_PRP_COVER_TYPE1")) {
    item->pOptions = capList(&CmnDevCap::pPerPageListPrintType);
  } else if (Is(kw, "PerPageListPaperSrc") && !IsUITypeEnabled("_PRP_COVER_TYPE1")) {
    item->pOptions = capList(&CmnDevCap::pPerPageListPaperSrc);
  } else if (Is(kw, "PerPageListStaple") && !IsUITypeEnabled("_PRP_COVER_TYPE1")) {
    item->pOptions = capList(&CmnDevCap::pPerPageListStaple);
  } else if (Is(kw, "PerPagePunch") && !IsUITypeEnabled("_PRP_COVER_TYPE1")) {
    item->pOptions = capList(&CmnDevCap::pHolePunch);
  } else if (Is(kw, "PerPageStaple") && !IsUITypeEnabled("_PRP_COVER_TYPE1")) {
    item->pOptions = capList(&CmnDevCap::pStaple);
  } else if (Is(kw, "MediaTypeList_Tray") && IsUITypeEnabled("_PRP_CONFIG_TYPE2")) {
    item->pOptions = capList(&CmnDevCap::pMediaTypeList_Tray);
  } else if (Is(kw, "NME_Density")) {
    item->pOptions = capList(&CmnDevCap::pNME_Density);
  } else if (Is(kw, "SelectColor")) {
    item->pOptions = capList(&CmnDevCap::pSelectColor);
  } else if (Is(kw, "TwoColors")) {
    item->pOptions = capList(&CmnDevCap::pTwoColors);
  } else {
    // Any keyword without a branch of its own takes its list from the model's feature table; an
    // unknown one gets null.
    FeatureTableEntry* f = Feature_Find(ctx->featureTable, kw);
    item->pOptions = f ? f->list : nullptr;
  }

  // A separate chain, because these items need their position recorded wherever their option list
  // came from.
  if (Is(kw, "UserPaper_Width")) pos[CstItem_UserPaperWidth] = index;
  else if (Is(kw, "UserPaper_Length")) pos[CstItem_UserPaperLength] = index;
  else if (Is(kw, "OutUserPaper_Width")) pos[CstItem_OutUserPaperWidth] = index;
  else if (Is(kw, "OutUserPaper_Length")) pos[CstItem_OutUserPaperLength] = index;
  else if (Is(kw, "ColAdj_Smoothing")) pos[CstItem_ColAdjSmoothing] = index;
  else if (Is(kw, "HeaderFooter")) pos[CstItem_HeaderFooter] = index;
  else if (Is(kw, "PerPageListStaple") && !IsUITypeEnabled("_PRP_COVER_TYPE1")) pos[CstItem_PerPageListStaple] = index;
  else if (Is(kw, "PerPageListHolePunch") && !IsUITypeEnabled("_PRP_COVER_TYPE1"))
    pos[CstItem_PerPageListHolePunch] = index;
}

// A zero ends the linked controls and the pages of a row early, at ten at most. Unused places keep
// the zeros of the fresh allocation, so `item` must be zeroed memory.
void FillCommon(ConstraintItem* item, const ConstraintItemSource& row, int32_t hintId) {
  item->nCtrlId = static_cast<uint32_t>(row.control);
  for (int i = 0; i < 10 && row.linked[i]; ++i) item->anSubCtrlId[i] = row.linked[i];
  item->nHintId = hintId;
  for (int i = 0; i < 10 && row.pages[i]; ++i) item->anDlgId[i] = static_cast<uint32_t>(row.pages[i]);
  item->nCtrlKind = row.kind;
  item->bDevDepend = static_cast<int32_t>(row.deviceDependent);
  // Has to be set explicitly: the zero from the allocation would read as a pending value of 0.
  item->nPendingValue = -1;
}

// The order matters: Cst_SetBindingEdgeKeyword picks the option list by the index of the name, 1
// for portrait and 2 for landscape.
const char* const kBindingEdgeNames[] = {"BindingEdge_MFP", "BindingEdge_PRN_Portrait", "BindingEdge_PRN_Landscape"};

}  // namespace

void Cst_AnsiToWide(const char* text, WCHAR* out, size_t count) {
  if (!out || !count) return;
  // Clearing the whole buffer first leaves an empty string for null text and terminates shorter
  // ones.
  memset(out, 0, count * sizeof(WCHAR));
  if (!text) return;
  size_t n = strnlen(text, count - 1);
  // Keywords are ASCII, which every code page maps to itself.
  size_t ascii = 0;
  while (ascii < n && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
  if (ascii == n) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  } else {
    // Only text with a byte of 0x80 or above depends on the system code page and needs the
    // conversion call.
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), out, static_cast<int>(count - 1));
  }
  out[count - 1] = 0;
}

void Cst_WideToAnsi(const WCHAR* text, char* out, size_t count) {
  if (!out || !count) return;
  memset(out, 0, count);
  if (!text) return;
  // Counts at most count - 1 units, so one byte is left for the terminator and longer text is cut.
  size_t n = 0;
  while (n < count - 1 && text[n]) ++n;
  size_t ascii = 0;
  while (ascii < n && text[ascii] < 0x80) ++ascii;
  if (ascii == n) {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(text[i]);
  } else if (n) {
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(n), out, static_cast<int>(count - 1), nullptr, nullptr);
  }
  out[count - 1] = 0;
}

// Equal text over all n units counts as a match even without a terminator, so with n = 31 a
// difference in the 32nd unit goes unnoticed. A null pointer equals nothing, not even another
// null.
bool Cst_WideEquals(const WCHAR* a, const WCHAR* b, size_t n) {
  if (!a || !b) return false;
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

bool Cst_WideEqualsNoCase(const WCHAR* a, const char* ansi, size_t n) {
  if (!a || !ansi) return false;
  // Folds only a to z. Other characters must have the same number on both sides, as the ANSI bytes
  // are widened without a code page.
  auto fold = [](unsigned c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  for (size_t i = 0; i < n; ++i) {
    unsigned ca = a[i], cb = static_cast<unsigned char>(ansi[i]);
    if (fold(ca) != fold(cb)) return false;
    if (!ca) return true;
  }
  return true;
}

size_t Cst_ItemCount(const ConstraintItem* items) {
  // The model's own table is counted once, when it is built.
  const ModelContext* ctx = Ctx_Current();
  // The stored count is used only for the very table the context holds; any other table is scanned
  // up to its first empty keyword.
  if (items && items == ctx->constraintItemTable) return static_cast<size_t>(ctx->constraintItemCount);
  size_t n = 0;
  while (items && items[n].szKeyword[0]) ++n;
  return n;
}

int32_t Cst_GetItemHintId(const ConstraintItemSource* row) {
  if (!row) return 0;
  const CmnDevCap* cap = Ctx_Current()->devCap;
  // Without capabilities nothing can be ruled out, so the row keeps its hint.
  if (!cap) return row->hintId;
  struct Rule {
    const char* keyword;
    int32_t CmnDevCap::*on;
  };
  // Ties a keyword to the capability switch that must be on for its hint to show. With
  // bCapTonerSave at 0, TonerSave gets hint 0; with it on, the row's own hint id. Keywords not
  // listed keep theirs.
  static const Rule kRules[] = {
      {"PaperOption1", &CmnDevCap::bCapPaperOption1},     {"PaperOption2", &CmnDevCap::bCapPaperOption2},
      {"OHP_Interleave", &CmnDevCap::bCapOHP_Interleave}, {"OHP_Interleave_op", &CmnDevCap::bCapOHP_Interleave},
      {"OHPIntTray", &CmnDevCap::bCapOHP_Interleave},     {"TonerSave", &CmnDevCap::bCapTonerSave},
      {"ColorSeparation", &CmnDevCap::bCapColorSeparation}, {"CarbonCopy", &CmnDevCap::bCapCarbonCopy},
      {"CC_CopyTray1", &CmnDevCap::bCapCC_CopyTray1},     {"CC_CopyTray2", &CmnDevCap::bCapCC_CopyTray2},
      {"CC_CopyTray3", &CmnDevCap::bCapCC_CopyTray3},     {"CC_CopyTray4", &CmnDevCap::bCapCC_CopyTray4},
      {"CC_CopyTray5", &CmnDevCap::bCapCC_CopyTray5},     {"CC_CopyTrayLCT", &CmnDevCap::bCapCC_CopyTrayLCT},
      {"CC_CopyTrayManual", &CmnDevCap::bCapCC_CopyTrayManual},
  };
  for (const Rule& r : kRules)
    if (Is(row->keyword, r.keyword)) return cap->*r.on ? row->hintId : 0;
  return row->hintId;
}

int Cst_IsItemExcluded(const ConstraintItemSource* row) {
  if (!row) return 1;
  const CmnDevCap* cap = Ctx_Current()->devCap;
  // With no capabilities loaded every row is kept; only a null row is excluded.
  if (!cap) return 0;
  const char* kw = row->keyword;
  const bool number = cap->bCapHeaderFooterNumber_Num != 0;
  // The NME rows are decided before the UI type test below, so they depend on the number
  // capability under every UI type.
  if (IsAny(kw, {"NME_Type", "NME_PagetoPrint", "NME_StartNumber", "NME_Color"})) return !number;
  if (Is(kw, "NME_Density")) return !IsUITypeEnabled("_PRP_QUALTY_MFP_M") || !number;
  // The remaining exclusions apply to this UI type only; under others the rows stay whatever the
  // colour capabilities say.
  if (!IsUITypeEnabled("_PRP_QUALTY_MFP_C")) return 0;
  if (IsAny(kw, {"WM_Color", "DevOvlSurfaceSelColor", "DevOvlBackSelColor"})) return cap->nCapWatermarkColor == 2;
  if (IsAny(kw, {"CSE_CP_Color", "CPE_CP_Color", "CPE_SS_Color"})) return cap->nCapCopyProtectColor == 2;
  if (IsAny(kw, {"DPE_DateTimeColor", "DPE_PageNumColor"})) return cap->nCapDateTimePageColor == 0;
  if (Is(kw, "HFE_TextColor")) return cap->nCapHeaderFooterColor == 0;
  if (Is(kw, "SelectColor_RB")) return cap->nCapSelectColorUI == 0;
  if (IsAny(kw, {"ColAdj_ColorMatchType", "ColAdj_PureBlack", "ColAdj_Saturation", "ColAdj_Cyan", "ColAdj_Magenta",
                 "ColAdj_Yellow", "ColAdj_Black"}))
    return cap->bCapDlg_ColorAdjustMono != 0;
  return 0;
}

// Works in two steps, first counting the rows and then filling the items. The table is returned
// but not stored in the context, while the item count and positions are, so the caller must
// install it for Cst_ItemCount and the position lookups to agree.
ConstraintItem* Cst_BuildItemTable(const ConstraintItemSource* rows, const DeviceOptionEntry* deviceOptions) {
  ModelContext* ctx = Ctx_Current();
  if (!rows) return nullptr;
  size_t options = 0;
  if (deviceOptions)
    while (options < static_cast<size_t>(kMaxDeviceOptions) && deviceOptions[options].head.keyword[0]) ++options;
  size_t count = 0;
  // The device-option row counts once per option: 50 rows including it, with 4 options, give 49 +
  // 4 = 53. Rows excluded later are counted too, so this is an upper limit.
  for (const ConstraintItemSource* r = rows; r->keyword[0]; ++r) count += Is(r->keyword, "OptionSetting") ? options : 1;

  // GPTR zeroes the memory, and the one extra item therefore ends the table with an empty keyword.
  // The block comes from GlobalAlloc and has to be released with GlobalFree.
  auto* items = static_cast<ConstraintItem*>(GlobalAlloc(GPTR, (count + 1) * sizeof(ConstraintItem)));
  if (!items) return nullptr;
  // Positions left from an earlier table would point at the wrong items. The reset follows the
  // allocation, so a failed build leaves the context's positions as they were.
  for (int32_t& p : ctx->cachedItemPositions) p = -1;
  ctx->paperSizeTwice = 0;

  size_t next = 0;
  for (const ConstraintItemSource* r = rows; r->keyword[0]; ++r) {
    const int32_t hint = Cst_GetItemHintId(r);
    if (Is(r->keyword, "OptionSetting")) {
      // Device options bring their own list and bypass AssignOptions, so none of them gets a
      // cached position.
      for (size_t o = 0; o < options; ++o) {
        ConstraintItem* item = &items[next++];
        FillCommon(item, *r, hint);
        Cst_AnsiToWide(deviceOptions[o].head.keyword, item->szKeyword, 32);
        item->bDevOption = 1;
        item->pOptions = deviceOptions[o].list;
      }
      continue;
    }
    // `next` does not advance for an excluded row. A gap would have an empty keyword and end the
    // table early for every scan.
    if (Cst_IsItemExcluded(r)) continue;
    ConstraintItem* item = &items[next];
    FillCommon(item, *r, hint);
    Cst_AnsiToWide(r->keyword, item->szKeyword, 32);
    Cst_AnsiToWide(r->option, item->szOption, 32);
    // Needs the item's final index, since that is what goes into the cached positions; `next` may
    // move on only afterwards.
    AssignOptions(ctx, item, static_cast<int>(next), r->deviceDependent);
    ++next;
  }
  ctx->constraintItemCount = static_cast<int32_t>(next);
  return items;
}

int Cst_FindItemIndexByControlId(const ConstraintItem* items, uint32_t controlId) {
  for (size_t i = 0; items && items[i].szKeyword[0]; ++i)
    if (items[i].nCtrlId == controlId) return static_cast<int>(i);
  return -1;
}

int Cst_FindItemByControlId(const ConstraintItem* items, uint16_t controlId) {
  return Cst_FindItemIndexByControlId(items, controlId);
}

int Cst_FindSourceRowByControlId(uint32_t controlId) {
  // This kind of context has no item rows to search.
  if (Ctx_Variant() == ContextVariant::Prefix) return -1;
  ModelContext* ctx = Ctx_Current();
  const ConstraintItemSource* rows = ctx->constraintItemSources;
  if (!rows) {
    // A table not made yet: its rows are the built-in ones, whose controls
    // no change of the table touches.
    return ctx->constraintSourcesOnDemand ? Builtin_ConstraintItemSourceRow(controlId) : -1;
  }
  for (size_t i = 0; rows[i].keyword[0]; ++i)
    if (static_cast<uint32_t>(rows[i].control) == controlId) return static_cast<int>(i);
  return -1;
}

int Cst_BindingEdgeItem() {
  ModelContext* ctx = Ctx_Current();
  int32_t& pos = ctx->cachedItemPositions[CstItem_BindingEdge];
  // The position is a reference into the context, so a successful search is kept. A failed one
  // leaves -1 and is repeated on the next call.
  if (pos < 0) pos = Cst_FindItemIndexByControlId(ctx->constraintItemTable, 1046);
  return pos;
}

int Cst_SetBindingEdgeKeyword(ConstraintItem* items, const char* name) {
  if (!name) return 0;
  int which = -1;
  for (int i = 0; i < 3; ++i)
    if (Is(name, kBindingEdgeNames[i])) which = i;
  // An unknown name changes nothing and answers 0.
  if (which < 0) return 0;
  // Modules that hold only the leading part of the context have no item rows.
  if (Ctx_Variant() == ContextVariant::Prefix) return 1;
  ModelContext* ctx = Ctx_Current();
  int row = Cst_FindSourceRowByControlId(1046);
  // The source row gets the new name as well as the item, independently of whether an item table
  // was passed.
  if (row >= 0) Ctx_SetConstraintSourceKeyword(ctx, row, name);
  if (items) {
    int32_t& pos = ctx->cachedItemPositions[CstItem_BindingEdge];
    // The position found in `items` is cached in the context, and a cached one is used on `items`
    // unchecked, so the argument has to be the context's own table.
    if (pos < 0) pos = Cst_FindItemIndexByControlId(items, 1046);
    if (pos >= 0) {
      ConstraintItem* item = &items[pos];
      Cst_AnsiToWide(name, item->szKeyword, 32);
      // Keyword and list change together, because option values are only meaningful within the
      // list of the current keyword. Portrait takes the left-edge list, landscape the top-edge
      // list, and the MFP name the capability list.
      if (which == 1) item->pOptions = Ctx_OptionList(ctx, BL_LeftBindingEdgeList);
      else if (which == 2) item->pOptions = Ctx_OptionList(ctx, BL_TopBindingEdgeList);
      else item->pOptions = ctx->devCap ? AsList(ctx->devCap->pBindingEdge_MFP) : nullptr;
    }
  }
  return 1;
}

int Cst_SelectBindingEdgeList(const CmnDevCap* cap, const OEMDEV* dm) {
  if (!dm) return 0;
  const char* name = "BindingEdge_MFP";
  // Only an orientation of 1 selects the landscape name; both 0 and the -1 of a layout without a
  // list select portrait. Models without this capability keep the MFP name.
  if (cap && cap->bCapBindingEdge)
    name = Dm_GetBindingOrientation(dm) == 1 ? "BindingEdge_PRN_Landscape" : "BindingEdge_PRN_Portrait";
  Cst_SetBindingEdgeKeyword(Ctx_Current()->constraintItemTable, name);
  return 1;
}

int Cst_GetTraySlot(uint16_t trayValue) {
  ModelContext* ctx = Ctx_Current();
  if (!ctx->trayRecords || !ctx->devCap || !ctx->devCap->pInTray) return -1;
  // The first tray record supplies the value of the automatic tray, which has no slot.
  const int32_t autoValue = static_cast<uint16_t>(ctx->trayRecords[0].value);
  if (trayValue == autoValue) return -1;
  int slot = 0;
  // Entries vary in length, so the walk advances by each entry's size. A size of 0 ends it, as the
  // pointer would otherwise never move.
  for (const OptionRecord* e = AsList(ctx->devCap->pInTray); e->keyword[0] && e->size;
       e = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(e) + e->size)) {
    if (e->value == trayValue) return slot < kPaperTypeSlots ? slot : -1;
    // The automatic tray takes up no slot wherever it stands in the list. With list values 15, 1,
    // 2 and 15 as the automatic one, tray 1 is slot 0 and tray 2 is slot 1.
    if (e->value != autoValue) ++slot;
  }
  return -1;
}

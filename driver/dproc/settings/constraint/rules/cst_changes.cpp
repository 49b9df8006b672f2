#include "constraint/rules/cst_changes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/rules/cst_confirm.h"
#include "constraint/rules/cst_finishing.h"
#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_paper.h"
#include "constraint/rules/cst_perpage.h"
#include "dialog_helpers/dialog_helpers.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "host/host.h"
#include "machine_types/machine_types.h"
#include "text_blocks/text_block.h"
#include "winbase.h"
#include "winuser.h"

namespace {

// Room for every record the rules can add, plus the closing record.
constexpr size_t kNoticeRecords = 20;
constexpr size_t kAutoRecords = 12;

struct ListBuilder {
  ChangeRecord* list;
  size_t count;
  size_t capacity;
  int* hasChanges;
  // Adds a record for control `c` when its item exists and is bound.
  void Add(uint32_t c, int32_t value) {
    ConstraintItem* items = Cst_Items();
    AddItem(c, items ? Cst_FindItemIndexByControlId(items, c) : -1, value);
  }
  // `itemOnly`: the record needs the item, not its binding, and has the
  // value type `type`.
  void AddItem(uint32_t c, int32_t item, int32_t value, int32_t type = 0, bool itemOnly = false) {
    ConstraintItem* items = Cst_Items();
    if (!items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return;
    if (!list || (!itemOnly && !items[item].pValue) || count + 1 >= capacity) return;
    list[count++] = {c, items[item].pValue, itemOnly ? type : items[item].nValueType, value, item};
    *hasChanges = 1;
  }
};

ChangeRecord* AllocList(size_t records) {
  return static_cast<ChangeRecord*>(LocalAlloc(LPTR, records * sizeof(ChangeRecord)));
}

// Entry `n` of the change notices, appended to the run's change text.
struct NoticeText {
  LPCWSTR block;
  WCHAR* text;
  size_t capacity;
  bool Empty() const { return !text || !text[0]; }
  // `ifSet`: an empty entry adds no line; it is still noted as missing,
  // since the rule that holds changes the settings without a word.
  void Append(DWORD n, bool ifSet = false, const CodePlace& where = CodePlace::current()) {
    if (!text) return;
    LPCWSTR e = Ctx_TextEntry(block, n, where);
    if (ifSet && !e[0]) return;
    Text_AppendLine(text, capacity, e);
  }
  // The first notice of a box is preceded by the heading; "shortened" drops
  // the heading's last two characters.
  void Lead(bool shortened) {
    if (!Empty() || !text) return;
    Append(1);
    if (shortened) {
      size_t n = 0;
      while (n < capacity && text[n]) ++n;
      text[n >= 2 ? n - 2 : 0] = 0;
    }
  }
};

bool PosterWithManualZoom(const OEMDEV* dm, const CmnDevCap* cap) {
  return dm->bNup && dm->nNup >= 7 && dm->nNup <= 9 && cap->bCapPoster && dm->bScaleAuto == 0;
}

bool CopyProtectColour(const OEMDEV* dm, const CmnDevCap* cap, uint16_t c) {
  return (c == 1060 || c == 1061 || c == 1833) && cap->nCapCopyProtect == 256 &&
         (dm->nColorMode == 1 || dm->nColorMode == 2) && dm->nCPE_CP_Color != 1;
}

bool LongPaperOutput(const OEMDEV* dm, const CmnDevCap* cap) {
  return cap->bCapUseLargeCustomPaper && Cst_IsLongCustomPaper(cap, dm) &&
         (dm->nOutPaperSize == 357 || dm->nOutPaperSize == 358);
}

const ConstraintItem* ItemAt(int32_t item) {
  ConstraintItem* items = Cst_Items();
  if (!items || item < 0 || static_cast<size_t>(item) >= Cst_ItemCount(items)) return nullptr;
  return &items[item];
}

void SelectCombo(const CstPage* page, uint32_t c, int32_t value, bool byItemData) {
  HWND combo = page && page->window ? GetDlgItem(page->window, static_cast<int>(c)) : nullptr;
  if (!combo) return;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    const bool match = byItemData ? data == value
                                  : data && data != -1 && reinterpret_cast<const OptionRecord*>(data)->value == value;
    if (match) {
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

}  // namespace

int Cst_IsPunchInUse(const CstPage* page) {
  if (!page || !page->dm) return 0;
  const OEMDEV* dm = page->dm;
  const int punch = dm->bPunch ? 1 : 0;
  const CmnDevCap* cap = Ctx_Current()->devCap;
  if (IsUITypeEnabled("_PRP_COVER_TYPE1") || !cap || !cap->bCapPerPageSetting || !dm->CoverMFP.bUsePerPageSet ||
      !cap->bCapPPS_HolePunch)
    return punch;
  // The list numbers are 1 to 10; another number stands for the first list.
  const int32_t n = dm->CoverMFP.nPerPageList;
  const PerPageWorkList list = PerPage_SheetList(page->work, n >= 1 && n <= 10 ? n - 1 : 0);
  for (int32_t l = 0; list.entries && l < list.count; ++l) {
    int16_t code;
    memcpy(&code, list.entries + size_t(l) * kPerPageEntryBytes + 76, sizeof code);
    if (code == 1 || (code == 255 && punch)) return 1;
  }
  return punch;
}

namespace {
CstRelvaneVersionFn g_relvaneVersion = DevCom_GetRelvaneVersion;
}  // namespace

void Cst_SetRelvaneVersionSource(CstRelvaneVersionFn source) {
  g_relvaneVersion = source ? source : DevCom_GetRelvaneVersion;
}

double Cst_RelvaneVersion(const CmnDevCap* cap, const DevOption* options, const DeviceOptionEntry* table) {
  return g_relvaneVersion(cap, options, table);
}

int Cst_AppendFinishingWarning(const CstPage* page, uint16_t c, LPCWSTR block, WCHAR* text, size_t capacity) {
  const ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap || !block || !text) return 0;
  const OEMDEV* dm = page->dm;
  const uint8_t code = static_cast<uint8_t>(Cst_BindingCode(dm));
  int m = 0;
  if (c == 1047)
    m = Staple_GetBindingWarning(cap, dm->nStapleMode, code);
  else if (c == 1610 && !IsUITypeEnabled("_PRP_COVER_TYPE1") && Ctx_Current()->cstPerPageColumn == 3) {
    // The staple column of the per-page entry being edited.
    uint16_t staple;
    memcpy(&staple, PerPage_EditState(page)->entry + 74, sizeof staple);
    uint8_t edited = 0;
    if (PerPage_MapStapleCode(staple, &edited)) m = Staple_GetBindingWarning(cap, edited, code);
  } else if (c == 1050)
    m = Punch_GetBindingWarning(cap, static_cast<uint8_t>(dm->nPunchNum), static_cast<uint8_t>(Cst_PunchEdgeCode(dm)));
  else if (c == 3104 && dm->nOverlay_Switch_op == 4)
    m = page->options && page->options->OverlayShared ? 149 : 148;
  if (m <= 0) return 0;
  if (!text[0]) Text_AppendLine(text, capacity, Ctx_TextEntry(block, m == 149 ? 2 : 1));
  Text_AppendLine(text, capacity, Ctx_TextEntry(block, static_cast<DWORD>(m)));
  return 1;
}

void Cst_WriteItemValue(const CstPage* page, int32_t item, void* field, int32_t value) {
  const ConstraintItem* it = ItemAt(item);
  if (!it || !field) return;
  if (page && page->apiChanges) {
    CstApiChangeList* changes = page->apiChanges;
    const int32_t old = Cst_ReadBoundValue(field, item);
    if (old != value) {
      if (changes->growable && changes->count >= changes->capacity) {
        const size_t grown = changes->capacity ? changes->capacity * 2 : 16;
        void* bigger = grown > SIZE_MAX / sizeof(CstApiChange)
                           ? nullptr
                           : realloc(changes->entries, grown * sizeof(CstApiChange));
        if (bigger) {
          changes->entries = static_cast<CstApiChange*>(bigger);
          changes->capacity = grown;
        }
      }
      if (changes->entries && changes->count < changes->capacity) {
        CstApiChange& c = changes->entries[changes->count++];
        memcpy(c.keyword, it->szKeyword, sizeof c.keyword);
        c.type = it->nValueType;
        c.oldValue = old;
        c.newValue = value;
        c.item = item;
      } else {
        changes->overflow = 1;
      }
    }
  }
  Cst_WriteBoundValue(item, field, value);
}

void Cst_FreeChangeList(ChangeRecord** list) {
  if (list && *list) LocalFree(*list);
  if (list) *list = nullptr;
}

namespace {

// What the notice and automatic-change rules ask of the run, the host and
// the sheet.
struct RuleFacts {
  const OEMDEV* dm;
  const DevOption* options;
  const CmnDevCap* cap;
  const CstRunState* run;
  const DeviceOptionEntry* table;
  bool wow;    // the 64-bit print host for 32-bit applications
  bool spool;  // EMF spooling on in the device options
  bool Selects(const char* feature, const char* option) const {
    return Opt_IsSelected(options, table, feature, option) != 0;
  }
  // The job's per-page list (CoverMFP.nPerPageList, 1 to 10) uses tab paper.
  bool SheetListTabPaper(const CstPage* page) const {
    const int32_t n = dm->CoverMFP.nPerPageList;
    if (n < 1 || n > 10) return false;
    return PerPage_ListHasTabPaper(PerPage_SheetList(page->work, n - 1)) != 0;
  }
  bool EditedTabPaper(const CstPage* page) const {
    return dm->CoverMFP.bUsePerPageSet && PerPage_EditedEntryHasTabPaper(page);
  }
};

RuleFacts FactsOf(const CstPage* page, const CmnDevCap* cap) {
  ModelContext* ctx = Ctx_Current();
  return {page->dm,
          page->options,
          cap,
          &ctx->cstRun,
          static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable),
          Cmn_IsHostSplwow64() != 0,
          page->options && page->options->EMFSpool};
}

// The paper's width and height in dots at the given resolutions (the
// user-defined size for a user-defined paper).
void PaperDots(const OEMDEV* dm, int32_t dpiH, int32_t dpiV, uint32_t* w, uint32_t* h) {
  const bool user = dm->nPaperSize == 256;
  const int32_t cx = user ? dm->sizInUserDefPaperMM.cx : dm->sizPaper.cx;
  const int32_t cy = user ? dm->sizInUserDefPaperMM.cy : dm->sizPaper.cy;
  *w = Cst_DotsFromTenthMm(static_cast<uint32_t>(cx < 0 ? 0 : cx), static_cast<uint32_t>(dpiH < 0 ? 0 : dpiH));
  *h = Cst_DotsFromTenthMm(static_cast<uint32_t>(cy < 0 ? 0 : cy), static_cast<uint32_t>(dpiV < 0 ? 0 : dpiV));
}

// The device-overlay settings that raster printing at 1200 dpi cannot keep
// (front colour, back colour, front placement, back placement).
struct DeviceOverlayConflicts {
  bool frontColour, backColour, frontPlacement, backPlacement;
};
DeviceOverlayConflicts DeviceOverlayConflictsOf(const OEMDEV* dm) {
  const OemDevOvlInfo& o = dm->DevOvlInfo;
  const bool front = o.bDevOvlSurfacePrint == 1;
  const bool back = o.bDevOvlBackPrint == 1 && o.bDevOvlSameSurface == 0;
  return {front && o.DevOvlSurface.nDevOvlColor == 1, back && o.DevOvlBack.nDevOvlColor == 1,
          front && o.DevOvlSurface.nDevOvlPlacement == 2, back && o.DevOvlBack.nDevOvlPlacement == 2};
}

}  // namespace

int Cst_NoticeRules(const CstPage* page, uint16_t c, ChangeRecord** list, WCHAR* text, size_t capacity, int show,
                    int* hasChanges) {
  int dummy = 0;
  if (!hasChanges) hasChanges = &dummy;
  *hasChanges = 0;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap) return 0;
  const OEMDEV* dm = page->dm;
  const RuleFacts f = FactsOf(page, cap);
  const CstRunState& run = ctx->cstRun;
  HGLOBAL blockHandle = ctx->chgMessageStrBlock;
  auto* block = blockHandle ? static_cast<LPCWSTR>(GlobalLock(blockHandle)) : nullptr;
  NoticeText n{block, text, capacity};
  int answer = 0, count = 0;
  // Each rule that holds adds its notice (lead shortened, entry if set).
  auto notice = [&](DWORD e, const CodePlace& where = CodePlace::current()) {
    n.Lead(true), n.Append(e, true, where), ++count, answer = 1;
  };

  // 1, 2. Staple and punch positions the binding edge does not allow.
  const uint8_t code = static_cast<uint8_t>(Cst_BindingCode(dm));
  int stapleValue = -1, punchValue = -1;
  const bool bindingChange = c == 1046 || dm->nBinding == 14;
  const int32_t stapleItem = ctx->cachedItemPositions[CstItem_StapleOp];
  const int32_t punchItem = ctx->cachedItemPositions[CstItem_HolePunchOp];
  if (bindingChange && ItemAt(stapleItem) && ItemAt(stapleItem)->nPendingValue == -1) {
    int v = 0;
    if (const int r = Staple_GetBindingChange(cap, dm->nStapleMode, code, &v)) {
      stapleValue = v & 0xFF, ++count;
      if (dm->bStaple) n.Lead(false), n.Append(static_cast<DWORD>(r)), answer = 1;
    }
  }
  if (bindingChange && ItemAt(punchItem) && ItemAt(punchItem)->nPendingValue == -1) {
    int v = 0;
    if (const int r = Punch_GetBindingChange(cap, static_cast<uint8_t>(dm->nPunchNum), code, &v)) {
      punchValue = v & 0xFF, ++count;
      if (Cst_IsPunchInUse(page)) n.Lead(false), n.Append(static_cast<DWORD>(r)), answer = 1;
    }
  }
  // 3, 4. EMF spooling switched on for a connection: what it cannot do with
  // the host, the system and the copy protection.
  const bool spool = f.spool;
  const bool host64 = c == 2266 && f.wow;
  const bool overlay2 = cap->nCapOverlay_DlgType == 2;
  if (c == 2266 && run.uiCoreSheet && !run.vistaOrLater && run.connection && cap->bCapEMFSpool &&
      (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3) && spool && dm->bCopyProtect &&
      dm->nCSE_CopyProtectOp == 2)
    notice(168);
  if (host64 && run.connection && run.uiCoreSheet && run.vistaOrLater && spool) notice(overlay2 ? 164 : 153);
  // 5, 6. A host form that cannot print with a watermark, tab paper or the
  // copy protection through the 64-bit print host.
  const bool hostForm = (c == 1149 || c == 1164 || c == 1208 || c == 1610) && run.connection && run.uiCoreSheet &&
                        f.wow && run.vistaOrLater;
  if (hostForm && overlay2 && dm->nOverlay_Switch_op == 2 && (dm->bWmk || f.EditedTabPaper(page))) notice(162);
  if (hostForm && !overlay2 && dm->bOverlay &&
      (dm->bWmk || f.EditedTabPaper(page) || (dm->bCopyProtect && cap->nCapCopyProtect == 256)))
    notice(160);
  // 7. Not counted: alone it makes no list and is asked even with notices
  // off.
  if (host64 && run.connection && run.uiCoreSheet && !run.vistaOrLater && spool) {
    static constexpr DWORD kOverlay2[] = {163, 164, 154}, kOther[] = {152, 153};
    n.Lead(true);
    if (overlay2)
      for (DWORD e : kOverlay2) n.Append(e, true);
    else
      for (DWORD e : kOther) n.Append(e, true);
    answer = 1;
  }
  // 8, 9. Secure printing fixed while EMF spooling is on (only as the first
  // notice of the run).
  const bool older = run.uiCoreSheet && run.connection && !run.vistaOrLater;
  if (c == 2583 && older && spool && f.options->FixSecurePrint && cap->nCapFixSecurePrint && n.Empty()) notice(149);
  if (older && cap->nCapFixSecurePrint == 2 && f.Selects("OpFixSecurePrint", "EnaOpFixSecurePrint") && spool &&
      n.Empty())
    notice(149);
  // 10. The user-setting popup cannot be shown through the print host.
  const bool popup = IsUITypeEnabled("_PRP_CONFIG_TYPE2") && cap->bCapEMFSpool && spool &&
                     f.options->PopupUserSettingDlg && f.wow && run.uiCoreSheet && !run.vistaOrLater &&
                     run.connection;
  if (popup) n.Lead(true), n.Append(159), ++count, answer = 1;
  // 11.
  if (c == 2266 && cap->bCapEMFSpool && spool && cap->bCapChkBlankRatio) notice(166);
  // 12. The blank-page check cannot tell watermarked or tab pages.
  auto blankRatio = [&] {
    if (!run.vistaOrLater || !cap->bCapChkBlankRatio || !dm->bChkBlankRatio) return false;
    if (c != 1208 && c != 1092 && c != 1159 && c != 1222 && c != 1610) return false;
    if (dm->bWmk) return true;
    if (c == 1610) return f.EditedTabPaper(page);
    return c != 1208 && dm->CoverMFP.bUsePerPageSet && f.SheetListTabPaper(page);
  };
  if (blankRatio()) notice(167);
  // 13 to 17.
  const bool poster = (c == 1227 || c == 1228) && PosterWithManualZoom(dm, cap);
  if (poster) notice(73);
  const bool posterNup = c == 1779 && PosterWithManualZoom(dm, cap);
  if (posterNup) notice(74);
  const bool pages = c == 3168 && cap->nCapSoftOverlay_DlgType == 2 && dm->bEnable2p && dm->nOverlay != 2;
  if (pages) notice(165);
  const bool longPaper = c == 1000 && LongPaperOutput(dm, cap);
  if (longPaper) {
    n.Append(dm->nOutPaperSize == 357 ? 170 : 171);
    n.Append(172);
    ++count, answer = 1;
  }
  const bool colour = CopyProtectColour(dm, cap, c);
  if (colour) n.Append(1), n.Append(173), ++count, answer = 1;
  // 18. Single sign-on needs a device of interface version 5 with a general
  // authentication server.
  auto singleSignOn = [&] {
    if (c != 1081 || !f.Selects("DevSingleSignOn", "DevSSO_Ena")) return false;
    const int mode = Auth_GetUserAuthMode(f.options, f.table);
    return Cst_RelvaneVersion(cap, f.options, f.table) < 5.0 || (mode != 2 && mode != 5);
  };
  const bool sso = singleSignOn();
  if (sso) n.Append(1), n.Append(176), ++count, answer = 1;
  // 19. A paper too long for 1200 dpi halftones at the job's resolution.
  int32_t raster = -1;
  if (c == 1000 && Cst_Is1200Bit(dm)) {
    raster = Cst_GetRasterResolutionValue(dm);
    uint32_t w = 0, h = 0;
    PaperDots(dm, dm->nResoH, dm->nResoV, &w, &h);
    if (raster == -1 || (w <= 32767 && h <= 32767)) {
      raster = -1;
    } else {
      if (run.uiCoreSheet) n.Lead(true), n.Append(202), answer = 1;
      ++count;
    }
  }
  // 20 to 23. Device overlays in colour or behind the page cannot be
  // printed at the raster resolution.
  DeviceOverlayConflicts ovl{};
  if (c == 1013 && Cst_IsRaster1200(dm) && dm->nOverlay_Switch_op == 3) ovl = DeviceOverlayConflictsOf(dm);
  if (ovl.frontColour) n.Append(1), n.Append(182), ++count, answer = 1;
  if (ovl.backColour) n.Lead(false), n.Append(183), ++count, answer = 1;
  if (ovl.frontPlacement) n.Lead(false), n.Append(184), ++count, answer = 1;
  if (ovl.backPlacement) n.Lead(false), n.Append(185), ++count, answer = 1;
  if (blockHandle && block) GlobalUnlock(blockHandle);
  if (count == 0) return answer;
  ChangeRecord* records = AllocList(kNoticeRecords);
  if (!records) return answer;
  if (list) *list = records;
  ListBuilder b{records, 0, kNoticeRecords, hasChanges};
  if (stapleValue >= 0) b.AddItem(1047, stapleItem, stapleValue);
  if (punchValue >= 0) b.AddItem(1050, punchItem, punchValue);
  if (popup) b.Add(2585, 0);
  // The overlay goes off with what it cannot print with, whatever rule
  // announced it.
  if (run.connection && run.uiCoreSheet && run.vistaOrLater && dm->bOverlay &&
      (dm->bWmk || f.EditedTabPaper(page) || (dm->bCopyProtect && cap->nCapCopyProtect == 256)))
    b.Add(1205, 0);
  if (blankRatio()) b.Add(2597, 0);
  if (poster) b.Add(1779, 0);
  if (posterNup) b.Add(1025, 1);
  if (pages) b.Add(1272, 2);
  if (longPaper) b.Add(1040, ctx->defaultOEMDEV.nPaperSize);
  if (colour) b.Add(2157, 1);
  if (sso) {
    WCHAR keyword[32];
    Cst_AnsiToWide("DevSingleSignOn", keyword, 32);
    b.AddItem(1081, Cst_FindKeywordItem(keyword), 0, kCstValueInt32, true);
  }
  if (raster != -1) b.Add(1013, raster);
  if (ovl.frontColour) b.Add(3119, 0);
  if (ovl.backColour) b.Add(3131, 0);
  if (ovl.frontPlacement) b.Add(3125, 0);
  if (ovl.backPlacement) b.Add(3137, 0);
  if (!list) LocalFree(records);
  return show ? answer : 0;
}

int Cst_AutoChangeRules(const CstPage* page, uint16_t c, ChangeRecord** list, int* hasChanges) {
  int dummy = 0;
  if (!hasChanges) hasChanges = &dummy;
  *hasChanges = 0;
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  ChangeRecord* records = AllocList(kAutoRecords);
  if (!records) return 0;
  if (list) *list = records;
  if (!page || !page->dm || !cap) {
    if (!list) LocalFree(records);
    return 0;
  }
  const OEMDEV* dm = page->dm;
  const RuleFacts f = FactsOf(page, cap);
  const CstRunState& run = ctx->cstRun;
  const bool emf = cap->bCapEMFSpool && f.spool;
  ListBuilder b{records, 0, kAutoRecords, hasChanges};
  if (!run.vistaOrLater && run.connection && f.wow && run.uiCoreSheet && emf) b.Add(1159, 0);
  if (!run.vistaOrLater && run.connection && run.uiCoreSheet && emf) b.Add(1276, 0), b.Add(1205, 0);
  if (run.connection && run.uiCoreSheet && run.vistaOrLater && emf) b.Add(1205, 0);
  // The host-form switch of models with both overlay kinds, where the print
  // host cannot make or print host forms.
  if (cap->nCapOverlay_DlgType == 2 && run.uiCoreSheet && run.connection && f.wow) {
    const int op = dm->nOverlay_Switch_op;
    const bool off = (!run.vistaOrLater && emf && (op == 1 || op == 4)) || (emf && op == 2) ||
                     (run.vistaOrLater && dm->bWmk && op == 2) ||
                     (run.vistaOrLater && dm->CoverMFP.bUsePerPageSet && f.SheetListTabPaper(page) && op == 2);
    if (off) b.Add(3104, 0);
  }
  if (run.uiCoreSheet && run.connection && !run.vistaOrLater && Opt_IsFixSecurePrint(cap, f.options, f.table))
    b.Add(2266, 0);
  if (LongPaperOutput(dm, cap)) b.Add(1040, ctx->defaultOEMDEV.nPaperSize);
  if (CopyProtectColour(dm, cap, c)) b.Add(2157, 1);
  // 1200 dpi halftones give way to the raster resolution without the
  // accelerator, or with it for a paper too long for them.
  if (c == 1013 && Cst_Is1200Bit(dm)) {
    uint32_t w = 0, h = 0;
    PaperDots(dm, 1200, 1200, &w, &h);
    const bool tooLarge = w > 32767 || h > 32767;
    if (f.Selects("OpAcceleratorUnit", "DisOpAcceleratorUnit") ||
        (tooLarge && f.Selects("OpAcceleratorUnit", "EnaOpAcceleratorUnit"))) {
      const int32_t raster = Cst_GetRasterResolutionValue(dm);
      if (raster != -1) b.Add(1013, raster);
    }
  }
  if (!list) LocalFree(records);
  return 0;
}

int Cst_ApplyChangeList(const CstPage* page, uint16_t, const ChangeRecord* list) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  int answer = 0;
  for (const ChangeRecord* r = list; r && r->nCtrlId; ++r) {
    const uint32_t c = r->nCtrlId;
    enum { kNone, kCombo, kItemData, kCheck } kind = kNone;
    switch (c) {
      case 1047: case 1050: case 3104: case 1025: case 1272: case 1040:
      case 1013: case 3119: case 3131: case 3125: case 3137:
        kind = kCombo;
        break;
      case 2157:
        // Only models with that copy-protect kind have the colour; the
        // record is skipped on the others and the walk goes on.
        kind = cap && cap->nCapCopyProtect == 256 ? kCombo : kNone;
        break;
      case 1081:
        kind = kItemData;
        break;
      case 2266: case 1159: case 1276: case 1205: case 2189: case 2190:
      case 2585: case 2597: case 1779: case 1871: case 1872:
        kind = kCheck;
        break;
      default:
        break;
    }
    if (kind == kNone || !ItemAt(r->nItem)) continue;
    Cst_WriteItemValue(page, r->nItem, r->pField, r->nValue);
    if (page && page->apiChanges) continue;  // no window to move
    if (kind == kCheck) {
      if (page && page->window) CheckDlgButton(page->window, static_cast<int>(c), r->nValue ? BST_CHECKED : BST_UNCHECKED);
    } else {
      SelectCombo(page, c, r->nValue, kind == kItemData);
      answer = 1;
    }
  }
  return answer;
}

#include "constraint/run/cst_run.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "constraint/run/cst_apply.h"
#include "constraint/engine/cst_binding.h"
#include "constraint/rules/cst_changes.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/rules/cst_confirm.h"
#include "constraint/rules/cst_control_rules.h"
#include "constraint/engine/cst_eval.h"
#include "constraint/run/cst_hints.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/rules/cst_perpage.h"
#include "constraint/engine/cst_records.h"
#include "context/instances.h"
#include "context/ui_type.h"
#include "context/ptr_list.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "item_tips/item_tips.h"
#include "option_host/option_host.h"
#include "records/devmode.h"
#include "sheet/sheet.h"
#include "sysinfoapi.h"
#include "text_blocks/text_block.h"
#include "text_format/box_text.h"
#include "user_helpers/user_helpers.h"
#include "winbase.h"
#include "winspool.h"
#include "winuser.h"

namespace {

bool IsCustomClass(int32_t option) {
  return option == CST_OPT_USERPAPER || option == CST_OPT_USERLONG || option == CST_OPT_USERLARGE;
}

// The buffers of one run; a run that cannot have them changes nothing.
struct RunBuffers {
  int32_t* changedMarks = nullptr;
  int32_t* slotItems = nullptr;
  int32_t* slotOptions = nullptr;
  int32_t* slotResults = nullptr;
  int32_t* refusalNumbers = nullptr;
  int32_t* changeNumbers = nullptr;
  WCHAR* refusalText = nullptr;
  WCHAR* changeText = nullptr;
  bool Alloc(int32_t records) {
    const SIZE_T n = static_cast<SIZE_T>(records > 0 ? records : 1) * sizeof(int32_t);
    for (int32_t** p : {&changedMarks, &slotItems, &slotOptions, &slotResults, &refusalNumbers, &changeNumbers})
      if (!(*p = static_cast<int32_t*>(GlobalAlloc(GPTR, n)))) return false;
    refusalText = static_cast<WCHAR*>(GlobalAlloc(GPTR, kCstBoxTextUnits * sizeof(WCHAR)));
    changeText = static_cast<WCHAR*>(GlobalAlloc(GPTR, kCstBoxTextUnits * sizeof(WCHAR)));
    if (!refusalText || !changeText) return false;
    for (int32_t i = 0; i < records; ++i) slotItems[i] = -1, slotOptions[i] = -1;
    return true;
  }
  ~RunBuffers() {
    for (void* p : {static_cast<void*>(changedMarks), static_cast<void*>(slotItems), static_cast<void*>(slotOptions),
                    static_cast<void*>(slotResults), static_cast<void*>(refusalNumbers),
                    static_cast<void*>(changeNumbers), static_cast<void*>(refusalText),
                    static_cast<void*>(changeText)})
      if (p) GlobalFree(p);
  }
};

// The message that carbon copy was switched off for want of a tray.
constexpr DWORD kMsgCarbonCopyWithoutTray = 288;
// Units of one entry of a model's message block.
constexpr size_t kMessageEntryUnits = 290;

// A locked text block for the time of a run.
struct LockedBlock {
  HGLOBAL handle;
  LPCWSTR text;
  explicit LockedBlock(HGLOBAL h) : handle(h), text(h ? static_cast<LPCWSTR>(GlobalLock(h)) : nullptr) {}
  ~LockedBlock() {
    if (text) GlobalUnlock(handle);
  }
};

bool HasControl(const CstPage* page, uint32_t id) {
  return page && page->window && id > 0 && GetDlgItem(page->window, static_cast<int>(id));
}

// The option index a refusal compares: a custom paper class stands for the
// list entry of the job's current paper size.
int32_t RefusalOption(const CstPage* page, int32_t target, int32_t option) {
  if (!IsCustomClass(option)) return option;
  const ModelContext* ctx = Ctx_Current();
  const ConstraintItem* items = Cst_Items();
  int32_t current;
  if (target == ctx->cachedItemPositions[CstItem_PaperSize])
    current = page->dm->nPaperSize;
  else if (target == ctx->cachedItemPositions[CstItem_OutPaperSize])
    current = page->dm->nOutPaperSize;
  else
    return CST_OPT_NONE;
  const OptionRecord* list = items[target].pOptions;
  for (int32_t i = 0; i < Cst_OptionCount(list); ++i)
    if (reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(list) + size_t(i) * list->size)
            ->value == current)
      return i;
  return CST_OPT_NONE;
}

int OsIsVistaOrLater() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExW(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion > 5 ? 1 : 0;
}

int Loop(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, int showMessages, int changed,
         bool api) {
  ModelContext* ctx = Ctx_Current();
  ConstraintItem* items = ctx->constraintItemTable;
  if (!items || !page || !page->dm) return CST_RESULT_NONE;
  // 1. Publish the run's record set and take its buffers.
  ctx->cstRun.records = ctx->constraintData.records;
  ctx->cstRun.recordCount = ctx->constraintData.records ? ctx->constraintData.header.recordCount : 0;
  ctx->cstRun.items = items;
  ctx->cstRun.hints = Ctx_HintRecords(ctx);
  const ConstraintRecord* records = ctx->cstRun.records;
  const int32_t recordCount = ctx->cstRun.recordCount;
  RunBuffers buf;
  if (!buf.Alloc(recordCount)) return CST_RESULT_NONE;
  if (!Cst_IsPerPageControl(controlId)) ctx->cstPerPageColumn = -2;
  if (!changed) PtrList_Clear(&ctx->markedOptions);
  Cst_ResetHostOptionFlags();
  int result = CST_RESULT_DONE;

  LockedBlock cst(ctx->cstMessageStrBlock), chg(ctx->chgMessageStrBlock);
  CstMessageBox refusals{buf.refusalText, kCstBoxTextUnits, buf.refusalNumbers, 0, recordCount, cst.text};
  CstMessageBox changes{buf.changeText, kCstBoxTextUnits, buf.changeNumbers, 0, recordCount, chg.text};

  // 2. Refusal of the change.
  if (changed) {
    const int forbidden = Cst_CollectRefusals(page, controlId, printerSide, &refusals);
    const int refusedByControl =
        Cst_ControlRules(page, controlId, refusals.text, refusals.capacity, 1);
    if (forbidden) {
      const CstGroup forbid = Cst_GetGroup(CST_RULE_FORBID);
      for (int32_t r = forbid.first; records && r < forbid.first + forbid.count; ++r) {
        const int32_t target = Cst_GetTargetItem(items, printerSide, r);
        if (target < 0) continue;
        int32_t option = Cst_OptionIndexOf(records[r].alternative.option, target);
        if (option == CST_OPT_NONE || option == CST_OPT_EMPTY || option == CST_OPT_DEFAULTPAPER) continue;
        option = RefusalOption(page, target, option);
        if (option == CST_OPT_NONE) continue;
        if (Cst_RefuseRecord(page, controlId, target, option, refusals.text, api ? 0 : 1) == CST_RESULT_REFUSED)
          return CST_RESULT_REFUSED;
      }
    }
    if (refusedByControl) {
      if (!api) Cst_ShowRefusalBox(refusals.text);
      return CST_RESULT_REFUSED;
    }
  } else {
    Cst_ApplyFixedSettings(page, controlId);
    Cst_ResetLayoutOptionFlags();
  }

  // 3. A corrected per-page entry chosen in the Per Page Setting dialog.
  if (!printerSide && !api && PerPage_IsEditedEntryChanged(page, controlId)) {
    if (!PerPage_ConfirmEntryChange(page)) return CST_RESULT_PERPAGE_DECLINED;
    result = CST_RESULT_PERPAGE_CONFIRMED;
    const CstGroup perPage = Cst_GetGroup(CST_RULE_PERPAGE);
    for (int32_t r = perPage.first; records && r < perPage.first + perPage.count; ++r) {
      const int32_t target = Cst_GetTargetItem(items, printerSide, r);
      if (target < 0 || items[target].nCtrlKind == kCstCtrlPerPageColumn || items[target].nPendingValue == -1)
        continue;
      if (items[target].pValue) Cst_WriteBoundValue(target, items[target].pValue, items[target].nPendingValue);
      items[target].nPendingValue = -1;
    }
  }

  // 4. Changes the rules make as a consequence.
  int found = Cst_CollectChanges(page, controlId, printerSide, buf.changedMarks, &changes, showMessages, changed);
  ChangeRecord* noticeList = nullptr;
  int noticeChanges = 0;
  if (Cst_UsesRuleSetTwo(page, controlId))
    found |= Cst_NoticeRules(page, controlId, &noticeList, changes.text, changes.capacity, showMessages,
                             &noticeChanges);

  // 5. Confirmation.
  if (changed && found && !api && !Cst_ConfirmChanges(page, changes.text)) {
    for (const int slot : {CstItem_StapleOp, CstItem_HolePunchOp}) {
      const int32_t item = ctx->cachedItemPositions[slot];
      if (item >= 0 && static_cast<size_t>(item) < Cst_ItemCount(items)) items[item].nPendingValue = -1;
    }
    // The selected list is no longer changed by the constraints.
    if (controlId == 1159) PerPage_ClearListMark(page->dm->CoverMFP.nPerPageList - 1);
    Cst_FreeChangeList(&noticeList);
    return CST_RESULT_DECLINED;
  }

  // 6. Values into the settings and the controls.
  for (const DWORD type : {CST_RULE_SET, CST_RULE_PERPAGE}) {
    const CstGroup group = Cst_GetGroup(type);
    for (int32_t r = group.first; records && r < group.first + group.count; ++r) {
      const int32_t target = Cst_GetTargetItem(items, printerSide, r);
      if (target < 0) continue;
      if (items[target].nCtrlKind == kCstCtrlPerPageColumn) {
        if (!api) Cst_ApplyPerPageValue(page, controlId, target, &buf.changedMarks[r]);
        continue;
      }
      const int32_t option = Cst_OptionIndexOf(records[r].alternative.option, target);
      if (option == CST_OPT_NONE || IsCustomClass(option)) continue;
      if (!api) {
        Cst_ApplyPendingValue(page, controlId, r, target, &buf.changedMarks[r]);
      } else if (buf.changedMarks[r]) {
        if (items[target].nPendingValue != -1)
          Cst_WriteItemValue(page, target, items[target].pValue, items[target].nPendingValue);
        items[target].nPendingValue = -1;
        buf.changedMarks[r] = 0;
      }
    }
  }

  // 7. Change lists of the built-in rules.
  if (noticeList && noticeChanges) Cst_ApplyChangeList(page, controlId, noticeList);
  Cst_FreeChangeList(&noticeList);
  ChangeRecord* autoList = nullptr;
  int autoChanges = 0;
  Cst_AutoChangeRules(page, controlId, &autoList, &autoChanges);
  if (autoList && autoChanges) Cst_ApplyChangeList(page, controlId, autoList);
  Cst_FreeChangeList(&autoList);

  // 8. The per-page lists of the document pages against the rules.
  if (!printerSide && !IsUITypeEnabled("_PRP_COVER_TYPE1") && PerPage_ValidateLists(page, controlId, 1) && changed &&
      !api)
    PerPage_ShowChangedNotice(page);

  // 11. Overlay page options (before the forbidden marks, which may
  // override them).
  if (!api) Cst_UpdateOverlayPageOptions(page, controlId);

  // 12. Forbidden marks for the next run's refusal check.  The run of the
  // settings API keeps them too (they are model state, not page state): its
  // refusals depend on them.
  CstMarkSlots slots{buf.slotItems, buf.slotOptions, buf.slotResults, recordCount};
  // The combo item tips are built again from this run's marks.
  if (!api) ItemTip_ResetCache();
  const CstGroup forbid = Cst_GetGroup(CST_RULE_FORBID);
  for (int32_t r = forbid.first; records && r < forbid.first + forbid.count; ++r) {
    const int32_t target = Cst_GetTargetItem(items, printerSide, r);
    if (target < 0) continue;
    const int32_t option = Cst_OptionIndexOf(records[r].alternative.option, target);
    if (option == CST_OPT_NONE) continue;
    if (items[target].nCtrlKind == kCstCtrlPerPageColumn)
      PerPage_BindEntryItems(page, controlId, items, PerPage_EditState(page)->entry);
    int32_t holds = 0;
    if (Cst_EvaluateRecord(page, controlId, r, 255, 0, nullptr, &holds) == CST_EVAL_DONE)
      Cst_MarkOption(page, &slots, target, option, holds);
  }

  if (api) return result;

  // 9, 10. Disabled marks, hint flags and the controls they enable.
  Cst_UpdateDisabledAndHints(page, controlId, printerSide, ctx->cstRun.hints);
  Cst_ResetPageHints();
  for (const DWORD type : {CST_RULE_SET, CST_RULE_PERPAGE}) {
    const CstGroup group = Cst_GetGroup(type);
    for (int32_t r = group.first; records && r < group.first + group.count; ++r) {
      const int32_t target = Cst_GetTargetItem(items, printerSide, r);
      if (target < 0 || (type == CST_RULE_SET && !HasControl(page, items[target].nCtrlId))) continue;
      const int32_t option = Cst_OptionIndexOf(records[r].alternative.option, target);
      if (option == CST_OPT_NONE || IsCustomClass(option)) continue;
      Cst_RunRecordActions(page, tooltip, controlId, r, ctx->cstRun.hints, target, option, nullptr, nullptr,
                           nullptr);
    }
  }

  // 13. The hint panel.
  const CstGroup panel = Cst_GetGroup(CST_RULE_PANEL);
  for (int32_t r = panel.first; records && r < panel.first + panel.count; ++r) {
    int evaluated = 0;
    int32_t holds = 0, first = -1;
    if (Cst_RunRecordActions(page, tooltip, controlId, r, ctx->cstRun.hints, 0, 0, &evaluated, &holds, &first))
      Cst_ForwardPanelHints(page, r, first, holds, evaluated);
  }

  // 14. The per-control rules' marks and corrections; fixed settings cannot
  // be changed on the page; repaint.
  Cst_ControlRules(page, controlId, nullptr, 0, 0);
  Cst_DisableFixedSettings(page, controlId);
  Cst_RefreshHints(page, tooltip, controlId, printerSide, ctx->cstRun.hints);
  Cst_InvalidatePage(page->window);
  return result;
}

}  // namespace

bool Cst_IsPerPageColumnControl(uint16_t id) { return id == 1610; }
bool Cst_IsPerPageControl(uint16_t id) { return id == 1610 || id == 1539; }
bool Cst_IsPerPageSwitch(uint16_t id) { return id == 1159; }

bool Cst_UsesRuleSetTwo(const CstPage* page, uint16_t id) {
  static constexpr uint16_t kIds[] = {1000, 1013, 1060, 1061, 1078, 1081, 1092, 1138, 1149, 1159, 1164, 1208, 1222,
                                      1227, 1228, 1230, 1610, 1779, 1833, 1871, 1872, 2189, 2190, 2266, 2583, 2585,
                                      3168};
  for (uint16_t k : kIds)
    if (k == id) return true;
  return Cst_IsBindingDependentControl(page, id) != 0;
}

int Cst_RefreshControl(HWND page, int id) {
  HWND control = page ? GetDlgItem(page, id) : nullptr;
  if (!control || !GetWindowLongPtrW(page, DWLP_USER)) return 0;
  RECT rc{};
  GetWindowRect(control, &rc);
  MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
  ValidateRect(page, &rc);
  InvalidateRect(control, nullptr, FALSE);
  return 1;
}

void Cst_InvalidatePage(HWND page) {
  if (page) InvalidateRect(page, nullptr, FALSE);
}

int Cst_MainLoop(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, int showMessages,
                 int changed) {
  return Loop(page, tooltip, controlId, printerSide, showMessages, changed, false);
}

int Cst_RunPage(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, int showMessages,
                uint16_t companion) {
  ModelContext* ctx = Ctx_Current();
  ctx->cstRun.facts = 1;
  ctx->cstRun.vistaOrLater = OsIsVistaOrLater();
  ctx->cstRun.uiCoreSheet = page->uiCoreSheet;
  const int changed = controlId != 0;
  if (changed) Cst_InvalidatePage(page->window);
  if (companion) Cst_RefreshControl(page->window, companion);
  const int result = Cst_MainLoop(page, tooltip, controlId, printerSide, showMessages, changed);
  // A hosting sheet shows the paper, orientation, media and source itself.
  if (!page->uiCoreSheet && !printerSide && page->context) Host_SyncOptionItems(page->context);
  if (companion) Cst_RefreshControl(page->window, companion);
  return result;
}

namespace {

// Steps shared by both runs: the list index, the binding of the items and
// the option cache.  False when the sheet lacks what a run reads.
bool BeginRun(const CstPage* page, uint16_t controlId, int listIndex) {
  ModelContext* ctx = Ctx_Current();
  ctx->cstRun.workArea = nullptr;
  ctx->cstListIndex = listIndex < 0 ? -1 : listIndex;
  ctx->cstRun.customLists = 0;
  // A sheet without its settings, device options or work area, or a model
  // without items, has nothing a run could read or change.
  if (!page || !page->dm || !page->options || !page->work || !ctx->constraintItemTable) return false;
  ctx->cstRun.customLists = page->work->customListsBuilt;
  // The binding reads which sheet the page belongs to (the colour mode's
  // keyword), so the run states it first.
  ctx->cstRun.uiCoreSheet = page->uiCoreSheet;
  Cst_BeginOptionCache();  // without the cache every look-up walks its list
  Cst_BindItems(page->window, controlId, ctx->constraintItemTable, page->dm, page->options, page->work,
                static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  // A change of the per-page entry being edited: its columns are the values.
  if (controlId == 1610 && !IsUITypeEnabled("_PRP_COVER_TYPE1"))
    PerPage_BindEntryItems(page, controlId, ctx->constraintItemTable, PerPage_EditState(page)->entry);
  ctx->cstRun.fixSetting = &page->work->fixSetting;
  return true;
}

// The facts of the printer a run records: RAW data only, reached as a
// connection, whether the user may administer it, the system version and
// whether the driver prints in monochrome only.  Every way into the engine
// records them from its own printer; a run without a printer records none
// of the printer's facts (nothing is kept from an earlier run).
void RecordPrinterFacts(HANDLE printer) {
  ModelContext* ctx = Ctx_Current();
  if (printer == INVALID_HANDLE_VALUE) printer = nullptr;
  WCHAR name[260] = {};
  if (printer) Cmn_GetPrinterName(printer, name, 260);
  ctx->cstRun.canOpen = Prn_CanAdminister(name);
  ctx->cstRun.rawOnly = printer ? Cmn_IsRawOnlyPrinter(printer) : 0;
  ctx->cstRun.connection = printer ? Cmn_IsPrinterKeyMissing(printer) : 0;
  ctx->cstRun.vistaOrLater = OsIsVistaOrLater();
  // A model without the colour choice on the colour quality page prints as
  // the monochrome driver does.
  const CmnDevCap* cap = ctx->devCap;
  ctx->cstRun.mono = (printer && Prn_IsMonoDriver(printer, nullptr)) ||
                             (IsUITypeEnabled("_PRP_QUALTY_MFP_C") && cap && cap->nCapSelectColorUI == 0)
                         ? 1
                         : 0;
  ctx->cstRun.facts = 1;
}

void EndRun() {
  ModelContext* ctx = Ctx_Current();
  Cst_EndOptionCache();
  ctx->cstRun.workArea = nullptr;
}

}  // namespace

int Cst_Run(int mode, HWND window, HWND tooltip, uint16_t controlId, int listIndex, void*, uint16_t companion) {
  const auto* context = window ? reinterpret_cast<const PageContext*>(GetWindowLongPtrW(window, DWLP_USER)) : nullptr;
  if (!context) return CST_RESULT_NONE;
  CstPage page{window,  Sheet_GetPrivateDevMode(context), Sheet_GetDeviceOptions(context), Sheet_GetWorkArea(context),
               Sheet_IsUICoreSheet(context), nullptr, context};
  if (!BeginRun(&page, controlId, listIndex)) {
    EndRun();
    return CST_RESULT_NONE;
  }
  RecordPrinterFacts(Sheet_GetPrinterHandle(context));
  const int showMessages = page.options->DisplayConstMsg != 0;
  // A sheet of the UI core edits the printer's settings when its device-sheet
  // byte is set; another host when it is a printer host.
  const int printerSide =
      page.uiCoreSheet ? (Sheet_GetKindByte(context) != 0 ? 1 : 0) : Sheet_GetHostKind(context) == 2 ? 1 : 0;
  // Mode 1 asks the hosting sheet's object, which this build has not.
  const int result = mode == 0 ? Cst_RunPage(&page, tooltip, controlId, printerSide, showMessages, companion)
                               : CST_RESULT_NONE;
  EndRun();
  return result;
}

int Cst_DoConstraints(int mode, HWND window, HWND tooltip, uint16_t controlId, int listIndex, void* host) {
  const auto* context = window ? reinterpret_cast<const PageContext*>(GetWindowLongPtrW(window, DWLP_USER)) : nullptr;
  if (!context) return CST_RESULT_NONE;
  HANDLE printer = Sheet_GetPrinterHandle(context);
  if (printer && printer != INVALID_HANDLE_VALUE && !Inst_SelectByPrinterHandle(printer)) return CST_RESULT_NONE;
  return Cst_Run(mode, window, tooltip, controlId, listIndex, host, 0);
}

int Cst_RunWithoutDialogs(const CstPage* page, uint16_t controlId, int listIndex, int printerSide) {
  if (!page || !page->apiChanges) return CST_RESULT_NONE;
  CstPage copy = *page;
  copy.window = nullptr;
  // The settings API's page object is a sheet object as a page's is: the
  // run binds and judges by the sheet it stands for.
  if (copy.context) copy.uiCoreSheet = Sheet_IsUICoreSheet(copy.context);
  if (!BeginRun(&copy, controlId, listIndex)) {
    EndRun();
    return CST_RESULT_NONE;
  }
  RecordPrinterFacts(copy.context ? Sheet_GetPrinterHandle(copy.context) : nullptr);
  const int result = Loop(&copy, nullptr, controlId, printerSide, 0, controlId != 0, true);
  EndRun();
  return result;
}

int Cst_DropOptionForbiddenSettings(const CstPage* page, const OEMDEV* defaults, WCHAR* told, size_t units) {
  if (told && units) told[0] = 0;
  ModelContext* ctx = Ctx_Current();
  if (!page || !defaults || !ctx) return 0;
  CstPage copy = *page;
  copy.apiChanges = nullptr;
  if (!BeginRun(&copy, 0, -1)) {
    EndRun();
    return 0;
  }
  ctx->cstRun.records = ctx->constraintData.records;
  ctx->cstRun.recordCount = ctx->constraintData.records ? ctx->constraintData.header.recordCount : 0;
  ctx->cstRun.items = ctx->constraintItemTable;
  std::vector<int32_t> numbers(static_cast<size_t>(std::max<int32_t>(ctx->cstRun.recordCount, 1)));
  LockedBlock cst(ctx->cstMessageStrBlock);
  CstMessageBox box{told, units, numbers.data(), 0, static_cast<int32_t>(numbers.size()), cst.text};
  int dropped = Cst_DropOptionForbidden(&copy, 0, defaults, told && units ? &box : nullptr);
  EndRun();
  // Carbon copy left without a tray (its trays given up above, or none
  // stored) is switched off as its dialog would have it, and said so.
  if (CarbonCopy_LacksTray(page->dm->CarbonCopyTBL)) {
    CarbonCopy_SwitchOff(page->dm->CarbonCopyTBL, defaults->CarbonCopyTBL);
    ++dropped;
    LockedBlock messages(ctx->messageStrBlock);
    if (told && units && messages.text) {
      WCHAR line[kCstMessageLineUnits] = {};
      const LPCWSTR text = Ctx_TextEntry(messages.text, kMsgCarbonCopyWithoutTray);
      for (size_t i = 0; text && i < kMessageEntryUnits && text[i]; ++i) line[i] = text[i];
      Cmn_ExpandNewlineEscapes(line);
      Text_AppendLine(told, units, line);
    }
  }
  return dropped;
}

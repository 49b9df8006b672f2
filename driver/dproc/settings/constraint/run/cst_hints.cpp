#include "constraint/run/cst_hints.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "commctrl.h"
#include "constraint/run/cst_apply.h"
#include "constraint/rules/cst_confirm.h"
#include "constraint/engine/cst_eval.h"
#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/rules/cst_perpage.h"
#include "constraint/engine/cst_records.h"
#include "context/ui_type.h"
#include "features/vocabulary.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "dialog_helpers/dialog_helpers.h"
#include "host/host.h"
#include "item_tips/item_tips.h"
#include "machine_types/machine_types.h"
#include "overlay_forms/overlay_forms.h"
#include "profile_tool/profile_tool.h"
#include "strformat.h"
#include "text_blocks/text_block.h"
#include "transfer/easyset_record.h"
#include "watermark_list/watermark_list.h"
#include "winbase.h"
#include "winuser.h"

namespace {

constexpr size_t kHintTextUnits = 4096;

size_t OptionTextLength(const WCHAR* t) {
  size_t n = 0;
  while (n < 32 && t[n]) ++n;
  return n;
}
constexpr size_t kRememberedTexts = 20;

bool OnPage(const CstPage* page, int id) { return page && page->window && id > 0 && GetDlgItem(page->window, id); }

struct HintText {
  LPCWSTR block;
  HintRecord* record;
  // Whether entry n has a text; an empty one is noted as missing.
  bool Set(DWORD n, const CodePlace& where = CodePlace::current()) const {
    return Ctx_TextEntry(block, n, where)[0] != 0;
  }
  void Append(DWORD n, const CodePlace& where = CodePlace::current()) {
    Text_AppendLine(record->text, kHintTextUnits, Ctx_TextEntry(block, n, where));
    record->shown = 1;
  }
  // Heading n under flag bit b, without its last two characters.
  void Heading(DWORD n, int32_t bit, const CodePlace& where = CodePlace::current()) {
    if (record->reserved[0] & bit) return;
    Text_AppendLine(record->text, kHintTextUnits, Ctx_TextEntry(block, n, where));
    DropLastTwo();
    record->reserved[0] |= bit;
  }
  // The same after an empty line when the text has lines already.
  void HeadingAfterBlank(DWORD n, int32_t bit, const CodePlace& where = CodePlace::current()) {
    if (record->reserved[0] & bit) return;
    if (record->text[0]) Text_AppendLine(record->text, kHintTextUnits, u"");
    Heading(n, bit, where);
  }
  // Entry 1 whole, once.
  void WholeHeading() {
    if (record->reserved[0] & 0x1) return;
    Text_AppendLine(record->text, kHintTextUnits, Ctx_TextEntry(block, 1));
    record->reserved[0] |= 0x1;
  }
  void DropLastTwo() {
    size_t len = 0;
    while (len < kHintTextUnits && record->text[len]) ++len;
    if (len >= 2) record->text[len - 2] = 0;
  }
  // A line formatted from entry n, a model text that must take exactly the
  // given arguments; one that takes anything else adds no line.
  void AppendFormatted(DWORD n, std::initializer_list<vx::FmtArg> args,
                       const CodePlace& where = CodePlace::current()) {
    WCHAR format[kTextBlockEntryUnits + 1] = {};
    const LPCWSTR e = Ctx_TextEntry(block, n, where);
    for (DWORD i = 0; i < kTextBlockEntryUnits && e[i]; ++i) format[i] = e[i];
    WCHAR line[kTextBlockEntryUnits] = {};
    if (vx::FormatChecked(line, kTextBlockEntryUnits, format, args) < 0) return;
    Text_AppendLine(record->text, kHintTextUnits, line);
    record->shown = 1;
  }
};

bool IsBooklet(const OEMDEV* dm) { return dm->nDuplex == 3 || dm->nDuplex == 4; }

// The "Booklet" option of the model's N-up list is not forbidden; a model
// whose list has no such option forbids nothing.
bool BookletAllowed(ModelContext* ctx) {
  const OptionRecord* e = Option_FindByKeyword(Ctx_OptionList(ctx, BL_Nup_op), "Booklet");
  return !e || !e->mark;
}

// The user's own forms and the shared folder's forms are both empty (or the
// sheet has no form lists).
bool NoHostForms(const PageWorkArea* work) {
  const FormList* forms = work ? work->pFormList : nullptr;
  return !Form_FirstEntry(forms) && !Form_FirstSharedEntry(forms);
}

// No overlay form can be chosen for the job.
bool NoFormAvailable(const CstPage* page, const CmnDevCap* cap, const OEMDEV* dm) {
  const PageWorkArea* work = page->work;
  if (!work || (!work->pFormList && !work->pDevOvlList)) return true;
  switch (cap->nCapOverlay_DlgType) {
    case 1:
      return NoHostForms(work);
    case 0:
      return !DevOvl_FirstEntry(work->pDevOvlList) && !Form_FirstSharedEntry(work->pFormList);
    case 2:
      return NoHostForms(work) || (dm->nOverlay_Switch_op == 2 && dm->nFormListPos == -1);
    default:
      return true;
  }
}

// A display text of a device-option value as a terminated text.
struct DisplayText {
  WCHAR text[49] = {};
  explicit DisplayText(const char16_t* t) {
    for (size_t i = 0; t && i < 48 && t[i]; ++i) text[i] = t[i];
  }
};

// The rows of the Edit Easy Set dialog's list: how many are shared and how
// many the user's own, and the favourite of the row being edited (the row
// the context keeps; null for none).
struct EditedEasySets {
  int shared = 0;
  int own = 0;
  const EasySetRecord* edited = nullptr;
};
EditedEasySets EditEasySetRows(HWND dialog, int32_t editedRow) {
  EditedEasySets r;
  HWND list = GetDlgItem(dialog, 1907);
  const LRESULT rows = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < rows; ++i) {
    const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    const auto* item = data == 0 || data == LB_ERR ? nullptr : reinterpret_cast<const EasySetEditItem*>(data);
    if (!item || !item->record) continue;
    ++(item->record->isPersonal ? r.own : r.shared);
    if (i == editedRow) r.edited = item->record;
  }
  return r;
}

CstSignOnSource g_signOn{};

}  // namespace

void Cst_SetSignOnSource(const CstSignOnSource* source) { g_signOn = source ? *source : CstSignOnSource{}; }

int Cst_HintRules(const CstPage* page, HintRecord* hints) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap) return 1;
  HGLOBAL handle = ctx->toolTipStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  const OEMDEV* dm = page->dm;
  const CstRunState& run = ctx->cstRun;
  const bool emf = cap->bCapEMFSpool && page->options && page->options->EMFSpool;
  const DevOption* o = page->options;
  const auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
  auto selects = [&](const char* feature, const char* option) {
    return Opt_IsSelected(o, table, feature, option) != 0;
  };
  const bool wow = Cmn_IsHostSplwow64() != 0;
  const bool shellOrWow = wow || Cmn_IsHostExplorer();
  const bool excelJobs = IsHostExcel() && page->work && page->work->nExcelJobCtrl == 1;
  const bool older = run.uiCoreSheet && !run.vistaOrLater;  // a sheet of the driver before Vista
  const bool colour = !run.mono && dm->nColorMode == 1;
  // The shared form folder: in use, writable (17), can be listed (bit 0).
  const bool shared = cap->bCapOverlay_Shared && o && o->OverlayShared;
  const WCHAR* folder = o ? o->szSharedFormFolder : u"";
  const bool admin = run.canOpen != 0;
  const bool watermarkSharing = page->work && page->work->bWatermarkSharing;
  for (HintRecord* h = hints; block && h && h->controlId; ++h) {
    if (!OnPage(page, h->controlId)) continue;
    HintText t{block, h};
    switch (h->controlId) {
      case 1108:  // Paper Type of a tray other than the automatic one
        if (cap->bCapPaperSourceTraySetting && ctx->trayRecords &&
            static_cast<uint16_t>(dm->nDefaultSource) != static_cast<uint16_t>(ctx->trayRecords[0].value))
          t.Append(40);
        break;
      case 1153:  // Back Cover Input Tray of a booklet with both covers
        if (cap->bCapBCoverPrint && BookletAllowed(ctx) && IsBooklet(dm) && dm->bFrontCover && dm->bBackCover)
          t.Append(131);
        break;
      case 2223:  // Binding Edge and Binding Margin of a booklet
      case 2224:
        if (BookletAllowed(ctx) && IsBooklet(dm) && cap->bCapBookletPrint) t.Append(h->controlId == 2223 ? 73 : 74);
        break;
      case 1154: {  // OHP Interleave: not with uncollated copies on transparencies
        if (!cap->bCapOHP_Interleave) break;
        const ConstraintItem* items = Cst_Items();
        int32_t& item = ctx->cachedItemPositions[CstItem_OhpInterleave];
        if (item <= 0 && items) item = std::max(Cst_FindItemByControlId(items, 1214), 0);
        ctx->ohpInterleaveAllowed = items && static_cast<size_t>(item) < Cst_ItemCount(items) && !items[item].bDisabled;
        if (run.uiCoreSheet && !cap->bCapOHPPrint) break;
        if (Media_IsTransparency(cap, Tray_GetMediaType(cap, dm->nDefaultSource, dm)) && !dm->bCollate && dm->nCopies >= 2) {
          ctx->ohpInterleaveAllowed = 0;
          t.Append(132);
          page->dm->bOHP = 0;
        }
        break;
      }
      case 1530:  // Download Manager of the colour settings
        if (!ProfDl_IsToolInstalled()) {
          h->text[0] = 0;
          t.Append(205);
        }
        break;
      case 1192:  // Manage Form File of the device overlays
        if (cap->bCapPrinterOverlay_DLMgr && cap->nCapOverlay_DlgType != 1 && cap->nCapOverlay_DlgType != 2 &&
            !ProfDl_IsToolInstalled())
          t.Append(205);
        break;
      case 1219: {  // the form list
        if (run.connection && run.uiCoreSheet) {
          if (emf && t.Set(304)) t.Heading(1, 0x1), t.Append(304);
          const int32_t n = dm->CoverMFP.nPerPageList;
          const bool perPage = dm->CoverMFP.bUsePerPageSet && n >= 1 && n <= 10 &&
                               PerPage_ListHasTabPaper(PerPage_SheetList(page->work, n - 1));
          if (run.vistaOrLater && (dm->bWmk || perPage || dm->bCopyProtect)) {
            if (dm->bWmk && t.Set(312)) t.Heading(1, 0x1), t.Append(312);
            if (perPage && t.Set(313)) t.Heading(1, 0x1), t.Append(313);
            if (dm->bCopyProtect && cap->nCapCopyProtect == 256 && t.Set(332)) t.Heading(1, 0x1), t.Append(332);
          }
          if (h->text[0]) Text_AppendLine(h->text, kHintTextUnits, u"");
        }
        if (!cap->bCapBookletPrint && colour) t.Append(155);
        const bool noForm = NoFormAvailable(page, cap, dm);
        if (cap->bCapBookletPrint && colour && (!IsBooklet(dm) || !noForm)) t.Append(156);
        if (noForm)
          t.Append(158);
        else if (cap->bCapBookletPrint && IsBooklet(dm))
          t.Append(157);
        break;
      }
      case 3289:  // Import, of a form of the shared folder
      case 3562: {  // Select FormFile of the overlay delete dialog
        const bool imports = h->controlId == 3289;
        HWND list = GetDlgItem(page->window, imports ? 1326 : 3561);
        const FormEntry* form = Form_CurrentListEntry(page->window, imports ? 1326 : 3561);
        if (shared && (!imports || !cap->bCapOverlayInfoDelButton) && list &&
            SendMessageW(list, LB_GETCOUNT, 0, 0) > 0 && form && form->shared) {
          if (t.Set(335)) t.AppendFormatted(335, {folder});
        } else {
          h->shown = 0;
        }
        break;
      }
      case 3283: {  // Device Information Password: the machine types that take the driver's requests
        if (!cap->bCapRLVADriverUserPassword || !page->work || page->work->bDeviceDriverRequests) break;
        const int types = DevCom_GetMachineTypeCount(table);
        const int phases = DevCom_GetMachinePhaseCount(table);
        for (int i = 0; i < types; ++i) {
          const char* type = DevCom_GetMachineTypeName(table, i);
          if (!type || !type[0]) continue;
          char name[33] = {};
          memcpy(name, type, strnlen(type, 32));
          const DisplayText typeText(DevCom_GetMachineTypeText(table, i));
          if (phases > 0 && DevCom_IsPhaseDependentVersion(DevCom_FindRelvaneVersionList(cap, name))) {
            for (int j = 0; t.Set(331) && j < phases; ++j) {
              char phase[33] = {};
              if (const char* p = DevCom_GetMachinePhaseName(table, j)) memcpy(phase, p, strnlen(p, 32));
              if (!DevCom_IsDriverRequestVersion(DevCom_LookupRelvaneVersion(cap, table, name, phase))) continue;
              t.Heading(1, 0x1);
              t.AppendFormatted(331, {typeText.text, DisplayText(DevCom_GetMachinePhaseText(table, j)).text});
            }
          } else if (t.Set(330) && DevCom_IsDriverRequestVersion(DevCom_LookupRelvaneVersion(cap, table, name, nullptr))) {
            t.Heading(1, 0x1);
            t.AppendFormatted(330, {typeText.text});
          }
        }
        break;
      }
      case 3431: {  // single sign-on when printing
        const int mode = Auth_GetUserAuthMode(o, table);
        if (mode != 2 && mode != 5) {
          t.Heading(1, 0x1), t.Append(317);
          break;
        }
        const WCHAR* first = nullptr;
        const WCHAR* second = nullptr;
        if (g_signOn.deviceTexts) g_signOn.deviceTexts(page->work, &first, &second);
        bool ok = o && o->AutoAcquisition ? first && first[0] : selects("DevSingleSignOn", "DevSSO_Ena");
        ok = ok && second && second[0];
        ok = ok && g_signOn.ticket && (g_signOn.ticket(first, second) & 0xFF) != 0;
        t.Append(ok ? 298 : 333);
        break;
      }
      case 2501:  // Email Notification
        if (cap->bCapEmailNotify && IsWindowEnabled(GetDlgItem(page->window, 1218))) t.Append(301);
        break;
      case 3321:  // User Name and Password fixed by the administrator
      case 3322: {
        const bool fixed = h->controlId == 3321 ? o && o->ChkFixUserName : o && o->ChkFixPassword;
        if (dm->nUserType == 1 && cap->bCapFixUserNamePassword && cap->wCapFixUserNamePasswordTargetAuth && fixed &&
            (selects("DevUserAuthentication", "DevUserAuthentic_Engin") ||
             selects("DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
             selects("DevUserAuthentication", "DevUserAuthentic_EngineandGSV") ||
             selects("DevUserAuthentication", "DevUserAuthentic_EngineandISV")))
          t.Append(h->controlId == 3321 ? 349 : 338);
        break;
      }
      case 1113:  // Double Sides: a booklet made by the host sheet
        if (!run.uiCoreSheet && cap->bCapBookletPrint && (dm->nDuplex == 3 || dm->nDuplex == 4)) t.Append(154);
        break;
      case 2214:  // Per Page Setting through the 64-bit print host
        if (run.uiCoreSheet && cap->bCapEMFSpool && !run.vistaOrLater && run.connection && Cmn_IsHostSplwow64() &&
            emf)
          t.Heading(1, 0x1), t.Append(304);
        break;
      case 2533:  // Create New Overlay with EMF spooling
        if (!run.vistaOrLater && run.connection && run.uiCoreSheet && cap->bCapOverlay && emf && t.Set(304))
          t.Heading(1, 0x1), t.Append(304);
        break;
      case 1140:  // Store Job through EMF spooling
        if (o && o->OutputMethodPreserve && older && cap->bCapEMFSpool && run.connection && emf && t.Set(315))
          t.HeadingAfterBlank(8, 0x80), t.Append(315);
        break;
      case 2260:  // Copies set by the spreadsheet program's job control
        if (excelJobs) t.Append(41);
        break;
      case 2504:  // Authentication or department code through EMF spooling
        if (older && run.connection && emf && t.Set(315) &&
            (selects("DevUserAuthentication", "DevUserAuthentic_Engin") ||
             selects("DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
             selects("DevUserAuthentication", "DevUserAuthentic_EngineandGSV") ||
             selects("DevUserAuthentication", "DevUserAuthentic_InterSV") ||
             selects("DevUserAuthentication", "DevUserAuthentic_EngineandISV") ||
             selects("DevAccountTrack", "DevAccountTrack_Ena")))
          t.Heading(2, 0x2), t.Append(315);
        break;
      case 2191:  // Copy Protect
        if (ctx->copyProtectHint) t.Append(160);
        // from the shell or the print host
        if (cap->nCapCopyProtect == 256 && older && shellOrWow && run.connection && t.Set(311)) t.Append(311);
        break;
      case 2192:  // Date/Time, on the page and in the date/time/page dialog
      case 2195:
        if (ctx->dateTimeHint) t.Append(161);
        break;
      case 2193:  // PageNumber, likewise
      case 2196:
        if (ctx->pageNumberHint) t.Append(162);
        break;
      case 2194:  // Header / Footer
        if (ctx->headerFooterHint) t.Append(163);
        break;
      case 2217: {  // Watermark Setting, New Add: no room in the lists
        const int own = WMark_CountPrivate(page->window);
        if (admin ? WMark_CountPublic(page->window) == 30 && own == 20 : own == 20) t.Append(admin ? 182 : 183);
        break;
      }
      case 2218: {  // Delete
        const WatermarkListEntry* e = WMark_CurrentEntry(page->window);
        if (!e) break;
        const bool builtIn = e->record.szKey[0] != 0;
        if (!admin && watermarkSharing && !builtIn) t.Append(184);
        if (!h->shown && builtIn) t.Append(185);
        break;
      }
      case 2219: {  // Sharing
        if (!admin) {
          t.Append(20);
          break;
        }
        if (!page->work || !WMark_CurrentEntry(page->window)) break;
        const WatermarkListEntry* e = WMark_ListEntry(page->window, dm->wWmkListPos);
        if (!e) break;
        const bool builtIn = e->record.szKey[0] != 0;
        if (watermarkSharing && e->shared && builtIn)
          t.Append(186);
        else if (watermarkSharing && e->shared && WMark_CountPrivate(page->window) == 20)
          t.Append(21);
        else if (!watermarkSharing && WMark_CountPublic(page->window) == 30)
          t.Append(22);
        break;
      }
      case 2547: {  // the watermark list
        const WatermarkListEntry* e = WMark_CurrentEntry(page->window);
        if (!admin && page->work && watermarkSharing && e && !e->record.szKey[0]) t.Append(151);
        break;
      }
      case 1927: {  // Edit Easy Set, Icon: the edited favourite cannot change sides
        const EditedEasySets rows = EditEasySetRows(page->window, ctx->easySetListSelection);
        const EasySetRecord* e = rows.edited;
        if (!e) break;
        if (!admin) {
          if (e->isPersonal) t.Append(20);
        } else if (!e->isPersonal && !e->header.locked && rows.own >= 20) {
          t.Append(21);
        } else if (e->isPersonal && rows.shared >= 30) {
          t.Append(22);
        }
        break;
      }
      case 1929: {  // Edit Easy Set, Import/Export: the user's own list is full
        const EditedEasySets rows = EditEasySetRows(page->window, ctx->easySetListSelection);
        if (rows.edited && rows.own >= 20) t.Append(4);
        break;
      }
      case 1995: {  // Save Easy Set, Sharing
        if (!admin) {
          t.Append(20);
          break;
        }
        const EasySetList* sets = page->work ? page->work->pEasySetList : nullptr;
        if (!sets) break;
        if (EasySet_CountShared(sets) >= 30)
          t.Append(22);
        else if (EasySet_CountPersonal(sets) >= 20)
          t.Append(21);
        break;
      }
      case 2523:  // Watermark from the shell or the print host
        if (shellOrWow && run.connection && t.Set(311) && (!run.uiCoreSheet || !run.vistaOrLater)) t.Append(311);
        break;
      case 1119:  // Color Matching Setting
        if (run.uiCoreSheet ? dm->nColorMatch != 8 : dm->nColorMatch != 7 && dm->nColorMatch != 8)
          t.Append(run.uiCoreSheet ? 252 : 251);
        break;
      case 1297: {  // Resolution set by the spreadsheet program's job control
        const ConstraintItem* items = Cst_Items();
        const int32_t r = ctx->cachedItemPositions[CstItem_Resolution];
        const bool disabled = items && r >= 0 && static_cast<size_t>(r) < Cst_ItemCount(items) && items[r].bDisabled == 1;
        if (!disabled && excelJobs) t.Append(253);
        break;
      }
      case 2220:  // Color/Grayscale
        if (cap->bSelectColor2Color && dm->nColorMode != 2) t.Append(250);
        break;
      case 2280:  // Select Color
        if (cap->byDevInfo_dmColor == 3 && excelJobs) t.Append(255);
        break;
      case 2354:  // Print Black
        if (cap->bCapPrintWithBlack && dm->nColorMode != 1) t.WholeHeading(), t.Append(271);
        break;
      case 2544:  // Pattern
        if (run.uiCoreSheet && (cap->nCapImageCompression == 1 || cap->nCapImageCompression == 2) && colour)
          t.Heading(2, 0x2), t.Append(254);
        break;
      case 3159:  // AutoTrapping
        if (cap->bCapAutoTrapping && colour) t.Heading(2, 0x2), t.Append(254);
        break;
      case 2264:  // Spreadsheet job control from the shell or the print host
        if (shellOrWow && t.Set(311)) t.Append(311);
        break;
      case 2262:  // Presentation job control
        if (shellOrWow && run.uiCoreSheet && t.Set(311)) t.Append(311);
        break;
      case 2596:  // Check Blank Ratio
        if (!run.uiCoreSheet) break;
        h->shown = 1;
        t.Heading(1, 0x1);
        if (emf) t.Append(304);
        if (run.vistaOrLater && wow) {
          const int32_t n = dm->CoverMFP.nPerPageList;
          if (dm->bWmk) t.Append(312);
          if (dm->CoverMFP.bUsePerPageSet && n >= 1 && n <= 10 &&
              PerPage_ListHasTabPaper(PerPage_SheetList(page->work, n - 1)))
            t.Append(313);
        }
        break;
      case 3349:  // round-off colour value
        if (cap->bCapRoundOffColorValue && dm->nColorMode != 0 && t.Set(350)) t.Append(350);
        break;
      case 3551: {  // Auth use ENGINE
        const bool gsv = Opt_HasUserAuthOption(table, "DevUserAuthentic_EngineandGSV");
        const bool isv = Opt_HasUserAuthOption(table, "DevUserAuthentic_EngineandISV");
        if (cap->bCapUserAuthentic_UseEngine == 1 && cap->nCapUserAuthentic_UseEngineType == 2 &&
            !selects("DevUserAuthentication", "DevUserAuthentic_EngineandGSV") &&
            !selects("DevUserAuthentication", "DevUserAuthentic_EngineandISV") && (gsv || isv)) {
          Text_AppendLine(h->text, kHintTextUnits, Ctx_TextEntry(block, 1));
          t.DropLastTwo();
          if (gsv) t.Append(283);
          if (isv) t.Append(284);
          h->reserved[0] |= 0x2;
        }
        break;
      }
      case 2502: {  // the Configure page's device option list
        const bool authOrDept = Dlg_IsAuthOptionSelected(page->window, table) != 0;
        if (older && run.connection && cap->bCapEMFSpool && authOrDept && t.Set(315))
          t.Heading(2, 0x2), t.Append(315);
        if (older && !run.connection && cap->bCapEMFSpool && authOrDept && t.Set(315))
          t.Heading(3, 0x4), t.Append(315);
        if (cap->bCapUserAuthentication_M && Dlg_IsPublicUserSelected(page->window, table) &&
            Ctx_IsUserAuthDisabled(o, table) && t.Set(305))
          t.Heading(2, 0x4), t.Append(305);
        break;
      }
      case 2503: {  // Use EMF Spooling
        if (!cap->bCapEMFSpool) break;
        // What is asked for when the job is spooled.  Entry 317 lies among
        // these numbers but is the single-sign-on icon's reason (icon 3431
        // and the job's User Authentication popup): it is not listed here.
        static constexpr DWORD kSignInAsked[] = {316, 318};
        size_t s = 0;
        if (cap->bCapUserAuthentication)
          for (DWORD e : kSignInAsked) s += Ctx_TextEntryLength(block, e);
        if (cap->bCapAccountTrackSetting) s += Ctx_TextEntryLength(block, 319);
        auto lines = [&](DWORD heading, int32_t bit) {
          t.Heading(heading, bit);
          if (cap->bCapUserAuthentication)
            for (DWORD e : kSignInAsked)
              if (t.Set(e)) t.Append(e);
          if (cap->bCapAccountTrackSetting && t.Set(319)) t.Append(319);
          h->shown = 1;
        };
        if (older && run.connection && s > 0) lines(6, 0x20);
        if (older && !run.connection && s > 0) lines(7, 0x40);
        if (older && run.connection) {
          if (o && o->OutputMethodPreserve && t.Set(329)) t.HeadingAfterBlank(9, 0x100), t.Append(329);
          if (cap->nCapFixSecurePrint == 1 && o && o->FixSecurePrint && t.Set(326))
            t.HeadingAfterBlank(1, 0x1), t.Append(326);
          if (cap->nCapFixSecurePrint == 2 && selects("OpFixSecurePrint", "EnaOpFixSecurePrint") && t.Set(327))
            t.HeadingAfterBlank(1, 0x1), t.Append(327);
        }
        break;
      }
      case 2534:  // Verify Authentication
      case 2535:  // Popup Authentication Dialog
      case 3318:  // User Authentication Settings
        if (h->controlId == 2534 && !cap->bCapVerifyAuthentic) break;
        if (older && !run.connection && cap->bCapEMFSpool && t.Set(315)) t.Heading(3, 0x4), t.Append(315);
        if (older && run.connection && cap->bCapEMFSpool && t.Set(315)) t.Heading(2, 0x2), t.Append(315);
        break;
      case 2586:  // Popup User Setting Dlg
        if (emf && wow && older && run.connection && t.Set(304)) t.Heading(1, 0x1), t.Append(304);
        if (cap->bCapEMFSpool && older && !run.connection && t.Set(315)) t.Heading(3, 0x4), t.Append(315);
        if (cap->bCapEMFSpool && older && run.connection && t.Set(315)) t.Heading(2, 0x2), t.Append(315);
        break;
      case 2587:  // beside the password of the User Setting popup
        if (cap->bCapPopupUserSettingDlg && o && o->PopupUserSettingDlg) t.Append(55);
        break;
      case 3286:  // the shared form folder cannot be written
        if (shared && o->nSharedFormFolderAccess != 17 && t.Set(334)) t.AppendFormatted(334, {folder});
        break;
      case 3294:  // the shared form folder cannot be listed
        if (shared && !(o->nSharedFormFolderAccess & 1) && t.Set(336)) t.AppendFormatted(336, {folder});
        break;
      case 3105:  // Overlay switch
        if (shared && !(o->nSharedFormFolderAccess & 1)) {
          h->shown = 1;
          if (t.Set(336)) t.AppendFormatted(336, {folder});
        }
        if (cap->nCapOverlay_DlgType == 2 && dm->nOverlay_Switch_op == 2) {
          if (!cap->bCapBookletPrint && colour) t.Append(155);
          if (NoHostForms(page->work)) t.Append(323);
        }
        break;
      case 2216:  // Watermark
        // The size the sheet's watermark prints at, where its font can't be
        // laid out at the size set, and the resolution that forces it.
        if (page->work) {
          const int32_t size = page->work->nWmkFitSize, resolution = page->work->nWmkFitResolution;
          if (size >= 1 && resolution >= 1) {
            if (t.Set(164))
              t.AppendFormatted(164, {static_cast<unsigned>(size), static_cast<unsigned>(resolution)});
            break;
          }
        }
        if (cap->bCapBookletPrint) {
          if (!run.uiCoreSheet && IsBooklet(dm))
            t.Append(154);
          else if (colour)
            t.Append(153);
        } else if (colour) {
          t.Append(152);
        }
        break;
      case 3323:  // User Authentication and public users
      case 3324:
        if (!selects("DevUserAuthentication", "DevUserAuthentic_Dis") && cap->bCapUserAuthentication_M &&
            selects("DevPublicUser", "DevPublicUserAccess_NG") && t.Set(339))
          t.Heading(2, 0x4), t.Append(339);
        break;
      case 1399:  // Binding Margin Setting: Back Side
        if (dm->nDuplex == 1)
          t.Append(91);
        else if (dm->bBindingSame)
          t.Append(90);
        break;
      case 1425:  // Image Shift Setting: Back Side
        if (dm->nDuplex == 1)
          t.Append(101);
        else if (dm->bImgShiftBackAuto)
          t.Append(100);
        break;
      case 2221:  // Screen2 of the colour adjustment details
        if (dm->ColorAdjustMFP.nMatchSettings == 1 && dm->ColorAdjustMFP.nMatchType == 0) t.Append(270);
        break;
      case 3179:  // CopyProtect_op
        if ((cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3) && dm->nCSE_CopyProtectOp != 2)
          t.Heading(1, 0x1), t.Append(230);
        break;
      case 3205:  // copy security
      case 3208:
      case 3221:
        if ((cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3) && dm->nCSE_CopyProtectOp == 4)
          t.Heading(2, 0x2), t.Append(231);
        break;
      case 2222:  // start-up of the device's service without a device address
        if (o && o->Lumenvist == 0 && page->work && !page->work->szDeviceAddress[0]) t.Append(282);
        break;
      case 2532:  // Caption Position of tab paper from the shell or the print host
        if (cap->bCapPerPageSetting && cap->bCapPPS_TabPaper && shellOrWow && run.connection && t.Set(311) &&
            (run.uiCoreSheet ? !run.vistaOrLater : run.vistaOrLater))
          t.Append(311);
        break;
      case 1548: {  // Custom Paper List: full
        HWND list = GetDlgItem(page->window, 1547);
        const LRESULT full = IsUITypeEnabled("_PRP_QUALTY_MFP_C") || IsUITypeEnabled("_PRP_QUALTY_MFP_M") ? 9 : 10;
        if (list && SendMessageW(list, LB_GETCOUNT, 0, 0) == full) t.Append(292);
        break;
      }
      case 2563:  // chapter preview of the page-number start dialog
        h->shown = 1;
        t.Append(Cst_IsItemDisabled(2551, 2555, Cst_Items()) ? 170 : 171);
        break;
      case 3259:  // device overlay densities
      case 3260: {
        const OemDevOvlInfo& ovl = dm->DevOvlInfo;
        const bool front = h->controlId == 3259;
        const bool printed = front ? ovl.bDevOvlSurfacePrint : ovl.bDevOvlBackPrint;
        const int placement = front ? ovl.DevOvlSurface.nDevOvlPlacement : ovl.DevOvlBack.nDevOvlPlacement;
        if (cap->nCapOverlay_DlgType == 2 && dm->nOverlay_Switch_op == 3 && run.uiCoreSheet && printed &&
            placement == 2 && t.Set(328))
          t.Heading(2, 0x2), t.Append(328);
        break;
      }
      default:
        break;
    }
  }
  if (block) GlobalUnlock(handle);
  return 1;
}

int Cst_BuildHints(const CstPage* page, uint16_t controlId, int printerSide, HintRecord* hints) {
  ModelContext* ctx = Ctx_Current();
  ConstraintItem* items = Cst_Items();
  const ConstraintRecord* records = ctx->cstRun.records;
  HGLOBAL handle = ctx->toolTipStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  size_t count = 0;
  for (HintRecord* h = hints; h && h->controlId; ++h) ++count;
  std::vector<std::vector<int32_t>> remembered(count);
  for (const DWORD type : {CST_RULE_SET, CST_RULE_FORBID, CST_RULE_PERPAGE}) {
    const CstGroup group = Cst_GetGroup(type);
    for (int32_t r = group.first; block && items && records && r < group.first + group.count; ++r) {
      const ConstraintRecord& rule = records[r];
      for (int a = 0; rule.actions && a < rule.actionCount; ++a) {
        if (rule.actions[a].code != CST_ACT_HINT) continue;
        const int32_t target = Cst_GetTargetItem(items, printerSide, r);
        if (target < 0 || !OnPage(page, static_cast<int>(items[target].nCtrlId))) continue;
        const int conditions = type != CST_RULE_FORBID && rule.target.option[0] ? rule.conditionCount - 1 : 255;
        int32_t holds = 0;
        if (Cst_EvaluateRecord(page, controlId, r, conditions, 0, nullptr, &holds) != CST_EVAL_DONE || !holds)
          continue;
        const int32_t number = static_cast<int32_t>(rule.actions[a].argument);
        // A prohibition rule explains the forbidden option in the tip of its
        // combo item.
        if (type == CST_RULE_FORBID) {
          const OptionRecord* list = items[target].pOptions;
          for (int32_t i = 0; list && i < Cst_OptionCount(list); ++i) {
            const auto* e =
                reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(list) + size_t(i) * list->size);
            char keyword[33] = {};
            memcpy(keyword, e->keyword, 32);
            WCHAR wide[33] = {};
            Cst_AnsiToWide(keyword, wide, 33);
            if (!e->mark || std::u16string_view(wide) != std::u16string_view(rule.alternative.option,
                                                                               OptionTextLength(rule.alternative.option)))
              continue;
            const int32_t ctrl = static_cast<int32_t>(items[target].nCtrlId);
            WCHAR* tip = ItemTip_FindText(ctrl, e->value);
            if (!tip) tip = ItemTip_AddText(ctrl, e->value, kHintTextUnits);
            if (tip) Text_AppendLine(tip, kHintTextUnits, Ctx_TextEntry(block, static_cast<DWORD>(number)));
          }
          continue;
        }
        for (size_t i = 0; i < count; ++i) {
          HintRecord& h = hints[i];
          if (h.controlId != items[target].nHintId || !h.shown) continue;
          std::vector<int32_t>& seen = remembered[i];
          bool known = false;
          for (int32_t s : seen) known |= s == number;
          if (known) continue;
          WCHAR line[kCstMessageLineUnits] = {};
          size_t n = 0;
          if (!(h.reserved[0] & 0x1)) {
            for (LPCWSTR e = Ctx_TextEntry(block, 1); *e && n < kCstMessageLineUnits - 1; ++e) line[n++] = *e;
            line[n] = 0;
            Cmn_ExpandNewlineEscapes(line);
            h.reserved[0] |= 0x1;
          }
          for (LPCWSTR e = Ctx_TextEntry(block, static_cast<DWORD>(number)); *e && n < kCstMessageLineUnits - 1; ++e)
            line[n++] = *e;
          Text_AppendLine(h.text, kHintTextUnits, line);
          if (seen.size() < kRememberedTexts) seen.push_back(number);
        }
      }
    }
  }
  if (block) GlobalUnlock(handle);
  return Cst_HintRules(page, hints);
}

void Cst_RefreshHints(const CstPage* page, HWND tooltip, uint16_t controlId, int printerSide, HintRecord* hints) {
  Cst_BuildHints(page, controlId, printerSide, hints);
  for (HintRecord* h = hints; h && h->controlId; ++h) {
    HWND icon = page && page->window ? GetDlgItem(page->window, h->controlId) : nullptr;
    // The icons are owner-drawn buttons; a control of another kind that
    // carries a record's id on this page (the frame around Keep My Output
    // Method) is not the record's icon.
    if (!icon || (GetWindowLongW(icon, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW) continue;
    // The icon shows while its record is shown and is hidden otherwise; an
    // icon its page hid (the setting beside it is not offered, or the page's
    // own rule) stays hidden.
    if (!h->shown)
      ShowWindow(icon, SW_HIDE);
    else if (!Cmn_IsHiddenByPage(icon))
      ShowWindow(icon, SW_SHOWNA);
    InvalidateRect(icon, nullptr, FALSE);
    if (!tooltip) continue;
    Cmn_ExpandNewlineEscapes(h->text);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = page->window;
    ti.uId = reinterpret_cast<UINT_PTR>(icon);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    if (!h->shown) continue;
    ti.lpszText = h->text;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  if (tooltip) {
    SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, 1024);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  }
}

#include "constraint/rules/cst_control_rules.h"

#include <cstring>
#include <vector>

#include "constraint/rules/cst_changes.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/rules/cst_confirm.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_paper.h"
#include "constraint/rules/cst_perpage.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "host/host.h"
#include "machine_types/machine_types.h"
#include "option_host/option_host.h"
#include "overlay_forms/overlay_forms.h"
#include "sheet/sheet.h"
#include "strformat.h"
#include "text_blocks/text_block.h"
#include "winbase.h"
#include "winuser.h"

namespace {

constexpr uint32_t kMaxDots = 32767;

void Mark(const char16_t* feature, const char* option) {
  if (OptionRecord* e = Cst_FindItemOption(feature, option)) e->mark = 1;
}

void MarkPosters() {
  for (const char* o : {"2x2", "3x3", "4x4"}) Mark(u"Nup_op", o);
}

struct Refusal {
  LPCWSTR block;
  WCHAR* text;
  size_t capacity;
  int result;
  // Entry n; with `heading` the heading (entry 1) first while the text is empty.
  void Add(DWORD n, bool heading = true) {
    if (!text) return;
    if (heading && !text[0]) Text_AppendLine(text, capacity, Ctx_TextEntry(block, 1));
    Text_AppendLine(text, capacity, Ctx_TextEntry(block, n));
    result = 1;
  }
  // Entry n alone.
  void Line(DWORD n) {
    if (!text) return;
    Text_AppendLine(text, capacity, Ctx_TextEntry(block, n));
    result = 1;
  }
  void First(DWORD first, DWORD n) {
    if (!text) return;
    Text_AppendLine(text, capacity, Ctx_TextEntry(block, first));
    Add(n, false);
  }
  // A line formatted from entry n, a model text that must take exactly the
  // given texts; a text that takes anything else adds no line.
  bool Format(DWORD n, std::initializer_list<vx::FmtArg> args) {
    if (!text || !block) return false;
    WCHAR format[kTextBlockEntryUnits + 1] = {};
    for (DWORD i = 0; i < kTextBlockEntryUnits && Ctx_TextEntry(block, n)[i]; ++i) format[i] = Ctx_TextEntry(block, n)[i];
    WCHAR line[kTextBlockEntryUnits] = {};
    if (vx::FormatChecked(line, kTextBlockEntryUnits, format, args) < 0) return false;
    Text_AppendLine(text, capacity, line);
    result = 1;
    return true;
  }
};

// The device option whose entry is current in the Configure page's option
// list (1078): 1 when it is `keyword`.
bool CurrentDeviceOptionIs(const CstPage* page, const DeviceOptionEntry* table, const char* keyword) {
  HWND list = page && page->window ? GetDlgItem(page->window, 1078) : nullptr;
  if (!list || !table) return false;
  const LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (sel == LB_ERR) return false;
  const LRESULT value = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  for (int i = 0; i < kMaxDeviceOptions && table[i].head.keyword[0]; ++i)
    if (table[i].head.value == value) return strncmp(table[i].head.keyword, keyword, 32) == 0;
  return false;
}

// The text of an option entry of a resolution list, and its keyword.
struct ResolutionText {
  char keyword[33];
  WCHAR display[33];
};
// The model's resolutions of the wanted classes, in the order of its list.
std::vector<ResolutionText> ResolutionsOfClass(const CmnDevCap* cap, std::initializer_list<int> classes) {
  std::vector<ResolutionText> out;
  ResolutionClassList list{};
  if (!cap || !Cst_InitResolutionClassesFor(&list, cap->pResolution)) return out;
  ResKeywords wanted;
  for (int c : classes)
    for (const char* k : ResClass_ModelKeywordsOfClass(&list, c)) wanted.push_back(k);
  for (const char* k : ResClass_OrderByModel(&list, wanted)) {
    ResolutionText t{};
    std::strncpy(t.keyword, k, 32);
    if (const WCHAR* display = ResClass_GetDisplayText(&list, k)) std::memcpy(t.display, display, 32 * sizeof(WCHAR));
    out.push_back(t);
  }
  Cst_FreeResolutionClasses(&list);
  return out;
}

// A display text of a device-option value as a terminated text.
struct DisplayText {
  WCHAR text[49] = {};
  explicit DisplayText(const char16_t* t) {
    for (size_t i = 0; t && i < 48 && t[i]; ++i) text[i] = t[i];
  }
};

// Single sign-on needs interface version 5.0: a line for each machine type
// of the model (and each of its phases where the versions differ by phase)
// that reaches it, after the heading (entry 1) once.  True when a line was
// added.
bool AppendSingleSignOnMachines(Refusal& r, const CmnDevCap* cap, const DeviceOptionEntry* table) {
  bool any = false;
  auto heading = [&] {
    if (!any) r.Line(1);
    any = true;
  };
  const int types = DevCom_GetMachineTypeCount(table);
  const int phases = DevCom_GetMachinePhaseCount(table);
  for (int i = 0; i < types; ++i) {
    const char* type = DevCom_GetMachineTypeName(table, i);
    if (!type || !type[0]) continue;
    char name[33] = {};
    memcpy(name, type, strnlen(type, 32));
    const DisplayText typeText(DevCom_GetMachineTypeText(table, i));
    if (phases > 0 && DevCom_IsPhaseDependentVersion(DevCom_FindRelvaneVersionList(cap, name))) {
      for (int j = 0; j < phases; ++j) {
        char phase[33] = {};
        if (const char* p = DevCom_GetMachinePhaseName(table, j)) memcpy(phase, p, strnlen(p, 32));
        if (DevCom_LookupRelvaneVersion(cap, table, name, phase) < 5.0) continue;
        heading();
        r.Format(152, {typeText.text, DisplayText(DevCom_GetMachinePhaseText(table, j)).text});
      }
    } else if (DevCom_LookupRelvaneVersion(cap, table, name, nullptr) >= 5.0) {
      heading();
      r.Format(151, {typeText.text});
    }
  }
  return any;
}

bool IsPoster(const OEMDEV* dm) { return dm->bNup && dm->nNup >= 7 && dm->nNup <= 9; }
bool IsBooklet(const OEMDEV* dm) { return dm->nDuplex == 3 || dm->nDuplex == 4; }

// The paper's width and height in dots at the given resolutions.
void PaperDots(const OEMDEV* dm, uint32_t dpiH, uint32_t dpiV, uint32_t* w, uint32_t* h) {
  const bool user = dm->nPaperSize == 256;
  const int32_t cx = user ? dm->sizInUserDefPaperMM.cx : dm->sizPaper.cx;
  const int32_t cy = user ? dm->sizInUserDefPaperMM.cy : dm->sizPaper.cy;
  *w = Cst_DotsFromTenthMm(static_cast<uint32_t>(cx < 0 ? 0 : cx), dpiH);
  *h = Cst_DotsFromTenthMm(static_cast<uint32_t>(cy < 0 ? 0 : cy), dpiV);
}

}  // namespace

int Cst_ControlRules(const CstPage* page, uint16_t c, WCHAR* text, size_t capacity, int check) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap) return 0;
  OEMDEV* dm = page->dm;
  const CstRunState& run = ctx->cstRun;
  HGLOBAL handle = ctx->cstMessageStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  Refusal r{block, check ? text : nullptr, capacity, 0};
  const bool hostSheet = !run.uiCoreSheet;

  // Staple and punch positions the binding edge does not allow, the overlay
  // folder: the start value.
  const bool sharedForms = page->options && page->options->OverlayShared;
  const bool folderWritable = page->options && page->options->nSharedFormFolderAccess == 17;
  if (r.text && ((c == 1047 && !cap->bCapBindingEdge) || c == 1050 || c == 1610 || (c == 3104 && !sharedForms) ||
                 !folderWritable))
    r.result = Cst_AppendFinishingWarning(page, c, block, r.text, capacity);

  // Layout modes a RAW-only printer cannot make on a host sheet.
  if (run.rawOnly && hostSheet) {
    if (cap->bCapBookletPrint) Mark(u"DoubleSides", "Booklet");
    MarkPosters();
    if ((c == 1025 && IsPoster(dm)) || (c == 1286 && IsBooklet(dm) && cap->bCapBookletPrint)) r.Add(71);
  }
  // Layout modes the hosting sheet does not let the driver make (its option
  // item of driver-side layout is off).  The UI core's sheets and the
  // settings API always allow them.
  const bool hostAllows = run.uiCoreSheet || !page->context || Sheet_AllowsPosterAndBooklet(page->context) != 0;
  if (!run.rawOnly && !hostAllows && hostSheet) {
    if (cap->bCapBookletPrint) Mark(u"DoubleSides", "Booklet");
    MarkPosters();
    if ((c == 1025 && IsPoster(dm)) || (c == 1286 && IsBooklet(dm) && cap->bCapBookletPrint)) r.Add(70);
  }
  // A booklet needs automatic zoom.
  if (!run.rawOnly && hostAllows && dm->bScaleAuto == 0) {
    if (hostSheet && cap->bCapBookletPrint) Mark(u"DoubleSides", "Booklet");
    if (c == 1286 && hostSheet && IsBooklet(dm) && cap->bCapBookletPrint) r.Add(72);
  }
  // So does a poster.
  if (dm->bScaleAuto == 0) {
    MarkPosters();
    if (c == 1025 && IsPoster(dm) && cap->bCapPoster) r.Add(72);
  }
  // A page range printed on the back of the previous one cannot start the
  // job.
  if (c == 1610) {
    const uint8_t* edited = PerPage_EditState(page)->entry;
    int32_t printType;
    memcpy(&printType, edited + 66, sizeof printType);
    WCHAR first[2];
    memcpy(first, edited, sizeof first);
    if (printType == 4 && !(first[0] == u'1' && first[1] == 0)) r.Add(140);
  }
  // Host forms and password copies that cannot pass the 64-bit print host.
  const bool wow = Cmn_IsHostSplwow64() != 0;
  const bool spool = cap->bCapEMFSpool && page->options && page->options->EMFSpool;
  const bool hostForms = cap->nCapOverlay_DlgType == 2 && run.uiCoreSheet && run.connection && wow;
  const int op = dm->nOverlay_Switch_op;
  if (hostForms && !run.vistaOrLater && spool) {
    Mark(u"Overlay_Switch", "Ovl_Host_Create");
    if (c == 3104 && (op == 1 || op == 4)) r.Add(141);
  }
  if (hostForms && spool) {
    Mark(u"Overlay_Switch", "Ovl_Host_Print");
    if (c == 3104 && op == 2) r.Add(141);
  }
  if (hostForms && run.vistaOrLater && dm->bWmk) {
    Mark(u"Overlay_Switch", "Ovl_Host_Print");
    if (c == 3104 && op == 2) r.Add(142);
  }
  if (hostForms && run.vistaOrLater && dm->CoverMFP.bUsePerPageSet && dm->CoverMFP.nPerPageList >= 1 &&
      dm->CoverMFP.nPerPageList <= 10 &&
      PerPage_ListHasTabPaper(PerPage_SheetList(page->work, dm->CoverMFP.nPerPageList - 1))) {
    Mark(u"Overlay_Switch", "Ovl_Host_Print");
    if (c == 3104 && op == 2) r.Add(143);
  }
  if (run.uiCoreSheet && !run.vistaOrLater && run.connection && spool && wow &&
      (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3) && dm->bCopyProtect) {
    Mark(u"CopyProtect_op", "CP_PasswordCopy");
    if (c == 3175 && dm->nCSE_CopyProtectOp == 2) r.Add(141);
  }
  // The overlay of the second page.
  if (c == 1272 && cap->nCapSoftOverlay_DlgType == 2 && dm->bEnable2p && dm->nOverlay != 2) r.Add(145);
  // Output size of long paper.
  if (cap->bCapUseLargeCustomPaper) {
    const int longPaper = Cst_IsLongCustomPaper(cap, dm);
    Cst_SetOptionMark(u"OutPaperSize", "UsePaperSize", longPaper);
    Cst_SetOptionMark(u"OutPaperSize", "PaperSizeTwice", longPaper);
    if (c == 1040 && longPaper && (dm->nOutPaperSize == 357 || dm->nOutPaperSize == 358)) r.First(2, 146);
  }
  // Copy-protect colour.
  if (c == 2157 && cap->nCapCopyProtect == 256 && (dm->nColorMode == 1 || dm->nColorMode == 2) &&
      dm->nCPE_CP_Color != 1)
    r.First(1, 147);
  // The settings API judges its settings by the rules above only: sign-on,
  // the authentication server, the resolution and the form rules below
  // belong to the pages.
  if (page->apiChanges) {
    if (block) GlobalUnlock(handle);
    return check ? r.result : 0;
  }
  // Single sign-on: a device of interface version 5 or later, with a general
  // authentication server.
  const auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
  const bool ssoCurrent = CurrentDeviceOptionIs(page, table, "DevSingleSignOn");
  const bool ssoOn = Opt_IsSelected(page->options, table, "DevSingleSignOn", "DevSSO_Ena") != 0;
  bool ssoLines = false;
  if (ssoCurrent) {
    if (Cst_RelvaneVersion(cap, page->options, table) >= 5.0) {
      if (OptionRecord* e = Cst_FindItemOption(u"DevSingleSignOn", "DevSSO_Ena")) e->mark = 0;
    } else {
      Mark(u"DevSingleSignOn", "DevSSO_Ena");
      // The machine types (and phases) whose interface would allow it.
      if (r.text && ssoOn) ssoLines = AppendSingleSignOnMachines(r, cap, table);
    }
  }
  const int authMode = Auth_GetUserAuthMode(page->options, table);
  if (authMode != 2 && authMode != 5) {
    Mark(u"DevSingleSignOn", "DevSSO_Ena");
    if (ssoCurrent && ssoOn && !ssoLines) r.First(1, 117);
  }
  // The authentication server.
  if (cap->bCapUserAuthentic_UseEngine) {
    Cst_SetOptionMark(u"ServerSetting", "Server101", authMode != 5);
    if (c == 2180 && authMode == 2 && dm->nUserServerSetting == 21) r.First(1, 118);
  }
  // Resolution and page length: 1200 dpi halftones only up to 32,767 dots.
  if (run.uiCoreSheet) {
    uint32_t w, h;
    PaperDots(dm, 1200, 1200, &w, &h);
    if (w > kMaxDots || h > kMaxDots) {
      Mark(u"Resolution", "1200dpi_8bit");
      Mark(u"Resolution", "1200dpi_1bit");
    }
    if (c == 1013 && Cst_Is1200Bit(dm)) {
      PaperDots(dm, static_cast<uint32_t>(dm->nResoH < 0 ? 0 : dm->nResoH),
                static_cast<uint32_t>(dm->nResoV < 0 ? 0 : dm->nResoV), &w, &h);
      if (w > kMaxDots || h > kMaxDots) {
        r.Add(164);
        Cst_SetRasterResolution(dm);
      }
    }
  }
  // A form made at another resolution than the job's: the resolutions it
  // could print at.
  if ((c == 1326 || c == 3169) && (cap->nCapOverlay_DlgType == 1 || cap->nCapOverlay_DlgType == 2) && r.text) {
    const FormEntry* form = Form_CurrentListEntry(page->window, c);
    if (form && !Form_IsUsable(form)) {
      const int cls = Form_GetResolutionClass(form);
      const std::vector<ResolutionText> fits = cls ? ResolutionsOfClass(cap, {cls}) : std::vector<ResolutionText>{};
      if (fits.empty()) {
        r.Line(10);
      } else {
        r.Line(1);
        for (const ResolutionText& t : fits) r.Format(167, {t.display});
      }
    }
  }
  // Device overlays in colour or behind the page cannot be printed at the
  // raster resolution: the halftone resolutions are listed instead.
  static const char* const kDeviceOverlay[][2] = {{"DevOvlSurfaceSelColor", "DevOvlSurfaceFull"},
                                                  {"DevOvlSurfaceSelPlacement", "DevOvlSurfaceFront"},
                                                  {"DevOvlBackSelColor", "DevOvlBackFull"},
                                                  {"DevOvlBackSelPlacement", "DevOvlBackFront"}};
  const bool raster = Cst_IsRaster1200(dm) != 0;
  for (const auto& o : kDeviceOverlay) {
    WCHAR feature[32];
    Cst_AnsiToWide(o[0], feature, 32);
    Cst_SetOptionMark(feature, o[1], raster);
  }
  if (raster && (c == 3119 || c == 3125 || c == 3131 || c == 3137) && op == 3 && r.text) {
    const OemDevOvlInfo& ovl = dm->DevOvlInfo;
    const bool front = ovl.bDevOvlSurfacePrint == 1;
    const bool back = ovl.bDevOvlBackPrint == 1 && ovl.bDevOvlSameSurface == 0;
    if ((front && (ovl.DevOvlSurface.nDevOvlColor == 1 || ovl.DevOvlSurface.nDevOvlPlacement == 2)) ||
        (back && (ovl.DevOvlBack.nDevOvlColor == 1 || ovl.DevOvlBack.nDevOvlPlacement == 2))) {
      r.Line(1);
      for (const ResolutionText& t : ResolutionsOfClass(cap, {1, 2})) r.Format(167, {t.display});
    }
  }
  if (block) GlobalUnlock(handle);
  return check ? r.result : 0;
}

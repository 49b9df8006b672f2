/*
 * Opens the driver's popup dialogs modally. A launcher picks a slot and a template id, from a
 * fixed pair or from the current model's capabilities and UI types; Launch then finds the dialog
 * procedure in the slot table, and MyDialogBox_Impl selects the page's printer, suspends the My
 * Tab block, prepares the template and runs the dialog. Slots must be filled before their launcher
 * is called, or the user gets a message box instead. The rest serves dialogs that are already
 * open: undoing edits on cancel, setting texts, routing help messages and nesting a wait cursor.
 */
#include "popup_launcher/popup_launcher.h"
#include "popup_launcher/popup_steps.h"

#include <cstring>

#include "context/instances.h"
#include "context/model_context.h"
#include "date_time_page/date_time_page_lists.h"
#include "context/ui_type.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "help_files/help_files.h"
#include "page_framework/dlg_template.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "user_helpers/user_helpers.h"

namespace {

// Subsystems that build the dialogs: 11 device communication, 12 My Tab and
// the composition dialogs, 13 EasySet, 14 sign-in and user settings, 15
// layout and finishing dialogs, 16 stamp and composition dialogs, 17 quality
// dialogs; 7 and 8 the framework's and the document pages' own popups.
const PopupSlotInfo kSlots[kPopupSlotCount] = {
    {"SaveEasySetDlg_Proc", 13},          {"EditEasySetDlg_Proc", 13},
    {"EasySetOptionDlg_Proc", 13},        {"UserDefinedPaperDlg_Proc", 15},
    {"UserSettingDlg_Proc", 14},          {"UserSettingsT2Dlg_Proc", 7},
    {"UserSettingSecurityDlg_Proc", 14},  {"UserAuthDlg_Proc", 14},
    {"AuthServerSettingDlg_Proc", 14},    {"SecurePrintSettingDlg_Proc", 14},
    {"UserAuthSettingsDlg_Proc", 14},     {"CustomMediaDlg_Proc", 15},
    {"StyleSettingDlg_Proc", 15},         {"BindingMarginDlg_Proc", 15},
    {"ImageShiftType1Dlg_Proc", 15},      {"ImageShiftType2Dlg_Proc", 15},
    {"ImageShiftDlg_Proc", 15},           {"OverlayInfoDlg_Proc", 16},
    {"DevOverlayInfoDlg_Proc", 16},       {"DevOvlDevFileDlg_Proc", 16},
    {"FormManagementDlg_Proc", 16},       {"CarbonCopyDlg_Proc", 15},
    {"WatermarkSettingDlg_Proc", 16},     {"DateTimeDlg_Proc", 16},
    {"DateTimePageEditDlg_Proc", 16},     {"PageNumStartNumDlg_Proc", 16},
    {"UCopyCAdjustDlg_Proc", 16},         {"PspCAdjustDlg_Proc", 16},
    {"UCopyCAdjust2Dlg_Proc", 16},        {"ShareNumberDlg_Proc", 16},
    {"ConsumablesDlg_Proc", 11},          {"CustomPaperDlg_Proc", 15},
    {"ColorAdjustDlg_Proc", 12},          {"ColorAdjustmentDlg_Proc", 17},
    {"FontSettingDlg_Proc", 17},          {"IcmSettingDlg_Proc", 17},
    {"ColorSettingDlg_Proc", 17},         {"ProfileManagementDlg_Proc", 17},
    {"PaperSettingDlg_Proc", 15},         {"PaperSettingAutoTrayDlg_Proc", 15},
    {"BookletSettingDlg_Proc", 15},       {"PerPageSettingDlg_Proc", 15},
    {"HeaderFooterType1Dlg_Proc", 16},    {"HeaderFooterType2Dlg_Proc", 16},
    {"HeaderFooterDetailDlg_Proc", 12},   {"NumberingDlg_Proc", 16},
    {"CopyProtectDrvEditDlg_Proc", 12},   {"CopyProtectEditDlg_Proc", 12},
    {"CopySecurityEditDlg_Proc", 16},     {"CopyProtectEdit198Dlg_Proc", 16},
    {"ListNameEditDlg_Proc", 15},         {"PunchSettingDlg_Proc", 15},
    {"StapleSettingDlg_Proc", 15},        {"IndexPaperSettingDlg_Proc", 15},
    {"CaptionDetailDlg_Proc", 15},        {"AcquisitionSettingDlg_Proc", 14},
    {"AttestationSettingDlg_Proc", 14},   {"DepartmentSettingDlg_Proc", 14},
    {"EmailSettingDlg_Proc", 14},         {"PrintPositionDlg_Proc", 15},
    {"VersionDlg_Proc", 8},               {"PerfectBindingDlg_Proc", 15},
    {"TabImageShiftDlg_Proc", 15},        {"ChkBlankRatioDlg_Proc", 7},
    {"OverlaySharedFolderDlg_Proc", 16},  {"WakeOnLanDlg_Proc", 11},
    {"OverlayDeleteDlg_Proc", 16},
};

// The model's message entries of the box a launcher without its dialog
// shows: caption and text.
constexpr int kMsgMissingCaption = 8, kMsgPopupMissing = 630;

// Filled on the UI thread as the dialogs' parts install themselves.
DLGPROC g_slots[kPopupSlotCount] = {};

// Null when no model is current. The launchers below check for that and fall back to a default
// template, or to no dialog where the box kind decides.
const CmnDevCap *Cap() {
  const ModelContext *model = Ctx_Current();
  return model ? model->devCap : nullptr;
}

// The slot is looked up at each call, so a procedure set or emptied later takes effect at the next
// opening.
int Launch(PopupSlot slot, int templateId, HWND owner, LPARAM parameter) {
  DLGPROC procedure = Popup_GetSlot(slot);
  if (!procedure) {
    // A button never silently does nothing: the user learns that this
    // dialog is not there.
    Msg_BoxInt(owner, kMsgMissingCaption, kMsgPopupMissing, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
    return kPopupNotBuilt;
  }
  return MyDialogBox_Impl(Module_GetDialogResModule(), owner, templateId, procedure, parameter);
}

// The template resource copied into a zeroed buffer of twice its size, with
// the context-help style of a classic template cleared; null when the
// template cannot be had.
void *CopyTemplate(HINSTANCE module, int templateId) {
  // Each step passes a null or 0 on to the next, so the one check below covers a missing, empty or
  // unloadable resource. It also asks for 8 bytes, which covers the reads at offsets 0 and 2.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  const DWORD size = found ? SizeofResource(module, found) : 0;
  HGLOBAL loaded = size ? LoadResource(module, found) : nullptr;
  const void *bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size < sizeof(DWORD) * 2) return nullptr;
  // The caller owns the copy and releases it with LocalFree.
  auto *copy = static_cast<BYTE *>(LocalAlloc(LPTR, size_t(size) * 2));
  if (!copy) return nullptr;
  std::memcpy(copy, bytes, size);
  WORD second = 0;
  std::memcpy(&second, copy + 2, sizeof second);
  // An extended template has 0xFFFF as its second word and keeps its style further in, so its
  // first four bytes must stay untouched. In a classic template those four bytes are the style
  // itself.
  if (second != 0xFFFF) {
    DWORD style = 0;
    std::memcpy(&style, copy, sizeof style);
    style &= ~static_cast<DWORD>(DS_CONTEXTHELP);
    std::memcpy(copy, &style, sizeof style);
  }
  return copy;
}

// Returns a template in memory that the caller frees with LocalFree, or null, which tells
// MyDialogBox_Impl to open the resource as it stands. Null is therefore no error to the caller.
void *PrepareTemplate(HINSTANCE module, int templateId) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExW(&version) && version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    // Called twice: with no buffer it answers the size needed, then it fills the buffer of that
    // size. If the second call fails, the buffer is freed here and null goes back, so a
    // half-filled template is not shown.
    const uint32_t need = DlgTemplate_LoadWithUiFont(module, templateId, nullptr, 0);
    void *buffer = need ? LocalAlloc(LPTR, need) : nullptr;
    if (buffer && !DlgTemplate_LoadWithUiFont(module, templateId, buffer, need)) {
      LocalFree(buffer);
      buffer = nullptr;
    }
    return buffer;
  }
  WCHAR help[MAX_PATH] = {};
  // On Vista or later the help file is not asked for, since the first test settles it. On older NT
  // systems the copy is made only if a help file name is found.
  if (Cmn_IsVistaOrLater() || Help_GetFileName(help, MAX_PATH) == 1) return CopyTemplate(module, templateId);
  return nullptr;
}

}  // namespace

// An index out of range, kPopupSlotCount included, gets a shared entry with an empty name and
// subsystem 0, so the reference is valid for every argument.
const PopupSlotInfo &Popup_SlotInfo(PopupSlot slot) {
  static const PopupSlotInfo none{"", 0};
  return slot >= 0 && slot < kPopupSlotCount ? kSlots[slot] : none;
}

// An index out of range is ignored, and Popup_GetSlot answers null for it, which Launch treats
// like an empty slot.
void Popup_SetSlot(PopupSlot slot, DLGPROC procedure) {
  if (slot >= 0 && slot < kPopupSlotCount) g_slots[slot] = procedure;
}

DLGPROC Popup_GetSlot(PopupSlot slot) { return slot >= 0 && slot < kPopupSlotCount ? g_slots[slot] : nullptr; }

// The template id decides how the parameter is read, because only some popups get a page context
// directly. Where no context comes out of it, the printer selection and the My Tab suspension are
// skipped, yet the dialog still opens with the parameter unchanged.
int MyDialogBox_Impl(HINSTANCE templateModule, HWND owner, int templateId, DLGPROC procedure, LPARAM parameter) {
  const PageContext *context = nullptr;
  switch (templateId) {
    case 170:
      // The parameter points to a record that begins with a page pointer, so that pointer is
      // copied out. Reading the record itself as a page context would give garbage.
      if (parameter) std::memcpy(&context, reinterpret_cast<const void *>(parameter), sizeof context);
      break;
    // For these templates the parameter is not read as a page at all.
    case 2171: case 2178: case 3229: case 199:
      break;
    case 132: case 224:
      // These two templates open from a page or from a print job. A parameter that passes the
      // check for kind 2 is the job's popup block and must not be taken for a page context.
      if (!PopupParam_Check(reinterpret_cast<PopupParam *>(parameter), 2))
        context = reinterpret_cast<const PageContext *>(parameter);
      break;
    // A new popup whose parameter is not a page context needs a case of its own above, or its
    // parameter is read as one here.
    default:
      context = reinterpret_cast<const PageContext *>(parameter);
      break;
  }
  if (context) {
    // Done before the dialog starts, so that its procedure already finds the opening page's model
    // as the current one.
    HANDLE printer = Sheet_GetPrinterHandle(context);
    if (printer && printer != INVALID_HANDLE_VALUE) Inst_SelectByPrinterHandle(printer);
  }
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  bool suspended = false;
  DWORD keptMarker = 0;
  if (work && work->pMyTabBlock) {
    // The marker is kept in a local variable while the block holds 0, and it goes back once the
    // dialog has closed.
    keptMarker = work->pMyTabBlock->dwMarker;
    work->pMyTabBlock->dwMarker = 0;
    work->pMyTabBlock->bSuspended = 1;
    suspended = true;
  }
  void *buffer = PrepareTemplate(templateModule, templateId);
  // Both calls return only after the dialog has ended, so the buffer can be freed right after them
  // and not before.
  INT_PTR result =
      buffer ? DialogBoxIndirectParamW(templateModule, static_cast<LPCDLGTEMPLATEW>(buffer), owner, procedure,
                                       parameter)
             : DialogBoxParamW(templateModule, MAKEINTRESOURCEW(templateId), owner, procedure, parameter);
  if (buffer) LocalFree(buffer);
  // The pointer is tested again because the dialog has run in between and the block may no longer
  // be there.
  if (suspended && work->pMyTabBlock) {
    work->pMyTabBlock->dwMarker = keptMarker;
    work->pMyTabBlock->bSuspended = 0;
  }
  // When the dialog cannot be created, the system's failure value, such as -1, reaches the caller
  // as the result.
  return static_cast<int>(result);
}

// Copies the whole private section back, so every edit made in place since the copy was taken is
// undone. Without a page or a copy nothing is restored, but the dialog still ends. The two
// pointers are compared because memcpy must not be given overlapping memory.
void Popup_OnCancelNoResult(HWND dialog, const PageContext *page) {
  OEMDEV *oem = page ? Sheet_GetPrivateDevMode(page) : nullptr;
  const OEMDEV *copy = page ? Sheet_GetPrivateDevModeCopy(page) : nullptr;
  if (oem && copy && copy != oem) std::memcpy(oem, copy, sizeof *oem);
  EndDialog(dialog, IDCANCEL);
}

// The shared property texts go in first and the popup's own after them, so where both name a
// control the popup's text stands. A table the model lacks is skipped, and without a model the
// dialog keeps the texts of its template.
void Popup_SetTexts(HWND dialog, int templateId, ControlTextTable texts, const PageContext *page) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return;
  if (ControlTextRecord *shared = Ctx_ControlTexts(ctx, CT_Property_0))
    Dlg_SetControlTextsForPage(dialog, shared, templateId, page);
  if (ControlTextRecord *own = Ctx_ControlTexts(ctx, texts)) {
    Dlg_SetControlTexts(dialog, own);
    Dlg_SetDialogTexts(dialog, own);
  }
}

// Sets the texts, then creates the tool window for the hints and stores the hint rectangles from
// the model's records. The window goes back to the caller; null comes back without a model.
HWND Popup_ApplyTexts(HWND dialog, int templateId, ControlTextTable texts, const PageContext *page) {
  ModelContext *ctx = Ctx_Current();
  if (!ctx) return nullptr;
  Popup_SetTexts(dialog, templateId, texts, page);
  HWND tip = StopIcon_CreateToolWnd(dialog);
  StopIcon_StoreRects(dialog, Ctx_HintRecords(ctx));
  return tip;
}

// True means the message was one of the two help messages and is dealt with, even when a WM_HELP
// came without its info and nothing was shown. WM_HELP names the control inside its HELPINFO,
// WM_CONTEXTMENU in wParam.
bool Popup_OnHelpMessage(UINT message, WPARAM wParam, LPARAM lParam, const DWORD *table) {
  if (message == WM_HELP) {
    if (const auto *info = reinterpret_cast<const HELPINFO *>(lParam))
      Help_Show(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(table));
    return true;
  }
  if (message == WM_CONTEXTMENU) {
    Help_Show(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
    return true;
  }
  return false;
}

// Makes a launcher for a popup with one fixed template. Popups whose template depends on the model
// are written out as functions below.
#define VX_LAUNCHER(name, slot, templateId) \
  int name(HWND owner, LPARAM parameter) { return Launch(slot, templateId, owner, parameter); }

// The ids 170, 199, 2171, 2178 and 3229 in this list also steer the switch in MyDialogBox_Impl, so
// changing one here means changing it there too.
VX_LAUNCHER(EditEasySetDlg_Open, kSlotEditEasySet, 168)
VX_LAUNCHER(EasySetOptionDlg_Open, kSlotEasySetOption, 170)
VX_LAUNCHER(UserDefinedPaperDlg_Open, kSlotUserDefinedPaper, 151)
VX_LAUNCHER(UserSettingSecurityDlg_Open, kSlotUserSettingSecurity, 199)
VX_LAUNCHER(UserAuthDlg_Open, kSlotUserAuth, 2171)
VX_LAUNCHER(AuthServerSettingDlg_Open, kSlotAuthServerSetting, 2178)
VX_LAUNCHER(SecurePrintSettingDlg_Open, kSlotSecurePrintSetting, 3309)
VX_LAUNCHER(UserAuthSettingsDlg_Open, kSlotUserAuthSettings, 3315)
VX_LAUNCHER(CustomMediaDlg_Open, kSlotCustomMedia, 3362)
VX_LAUNCHER(StyleSettingDlg_Open, kSlotStyleSetting, 116)
VX_LAUNCHER(BindingMarginDlg_Open, kSlotBindingMargin, 117)
VX_LAUNCHER(ImageShiftType1Dlg_Open, kSlotImageShiftType1, 135)
VX_LAUNCHER(ImageShiftType2Dlg_Open, kSlotImageShiftType2, 136)
VX_LAUNCHER(ImageShiftDlg_Open, kSlotImageShift, 182)
VX_LAUNCHER(DevOverlayInfoDlg_Open, kSlotDevOverlayInfo, 3108)
VX_LAUNCHER(DevOvlDevFileDlg_Open, kSlotDevOvlDevFile, 3141)
VX_LAUNCHER(CarbonCopyDlg_Open, kSlotCarbonCopy, 3328)
VX_LAUNCHER(WatermarkSettingDlg_Open, kSlotWatermarkSetting, 111)
VX_LAUNCHER(DateTimeDlg_Open, kSlotDateTime, 2083)
VX_LAUNCHER(PageNumStartNumDlg_Open, kSlotPageNumStartNum, 2551)
VX_LAUNCHER(UCopyCAdjustDlg_Open, kSlotUCopyCAdjust, 2090)
VX_LAUNCHER(PspCAdjustDlg_Open, kSlotPspCAdjust, 2103)
VX_LAUNCHER(UCopyCAdjust2Dlg_Open, kSlotUCopyCAdjust2, 216)
VX_LAUNCHER(ShareNumberDlg_Open, kSlotShareNumber, 183)
VX_LAUNCHER(ConsumablesDlg_Open, kSlotConsumables, 152)
VX_LAUNCHER(CustomPaperDlg_Open, kSlotCustomPaper, 115)
VX_LAUNCHER(ColorAdjustDlg_Open, kSlotColorAdjust, 146)
VX_LAUNCHER(ColorAdjustmentDlg_Open, kSlotColorAdjustment, 197)
VX_LAUNCHER(FontSettingDlg_Open, kSlotFontSetting, 121)
VX_LAUNCHER(IcmSettingDlg_Open, kSlotIcmSetting, 129)
VX_LAUNCHER(PaperSettingDlg_Open, kSlotPaperSetting, 130)
VX_LAUNCHER(PaperSettingAutoTrayDlg_Open, kSlotPaperSettingAutoTray, 164)
VX_LAUNCHER(BookletSettingDlg_Open, kSlotBookletSetting, 134)
VX_LAUNCHER(PerPageSettingDlg_Open, kSlotPerPageSetting, 137)
VX_LAUNCHER(NumberingDlg_Open, kSlotNumbering, 193)
VX_LAUNCHER(CopySecurityEditDlg_Open, kSlotCopySecurityEdit, 215)
VX_LAUNCHER(CopyProtectEdit198Dlg_Open, kSlotCopyProtectEdit198, 198)
VX_LAUNCHER(ListNameEditDlg_Open, kSlotListNameEdit, 138)
VX_LAUNCHER(PunchSettingDlg_Open, kSlotPunchSetting, 139)
VX_LAUNCHER(StapleSettingDlg_Open, kSlotStapleSetting, 153)
VX_LAUNCHER(IndexPaperSettingDlg_Open, kSlotIndexPaperSetting, 140)
VX_LAUNCHER(CaptionDetailDlg_Open, kSlotCaptionDetail, 141)
VX_LAUNCHER(AcquisitionSettingDlg_Open, kSlotAcquisitionSetting, 154)
VX_LAUNCHER(AttestationSettingDlg_Open, kSlotAttestationSetting, 158)
VX_LAUNCHER(DepartmentSettingDlg_Open, kSlotDepartmentSetting, 160)
VX_LAUNCHER(EmailSettingDlg_Open, kSlotEmailSetting, 159)
VX_LAUNCHER(PrintPositionDlg_Open, kSlotPrintPosition, 163)
VX_LAUNCHER(VersionDlg_Open, kSlotVersion, 186)
VX_LAUNCHER(PerfectBindingDlg_Open, kSlotPerfectBinding, 2308)
VX_LAUNCHER(TabImageShiftDlg_Open, kSlotTabImageShift, 2322)
VX_LAUNCHER(ChkBlankRatioDlg_Open, kSlotChkBlankRatio, 3229)
VX_LAUNCHER(OverlaySharedFolderDlg_Open, kSlotOverlaySharedFolder, 221)
VX_LAUNCHER(WakeOnLanDlg_Open, kSlotWakeOnLan, 3501)
VX_LAUNCHER(OverlayDeleteDlg_Open, kSlotOverlayDelete, 223)
#undef VX_LAUNCHER

int SaveEasySetDlg_Open(HWND owner, LPARAM page) {
  // Only an EasySet dialog type of exactly 2 opens template 220; another type, or no model, opens
  // 167.
  const CmnDevCap *cap = Cap();
  return Launch(kSlotSaveEasySet, cap && cap->nCapDlg_EasySet == 2 ? 220 : 167, owner, page);
}

// The fallback opens template 132 without asking for the model's box kind, unlike
// UserSettingsT2Dlg_Open below, which may open 224 or nothing.
int UserSettingDlg_Open(HWND owner, LPARAM page) {
  if (IsUITypeEnabled("_DLG_USRSET_TYPE1")) return Launch(kSlotUserSettingType1, 131, owner, page);
  return Launch(kSlotUserSettingsT2, 132, owner, page);
}

namespace {
// The template of the User Setting dialog for the model's kind of user
// boxes; 0 when the model has none of the kinds the dialog knows.
int UserSettingsT2Template() {
  const CmnDevCap *cap = Cap();
  const int box = cap ? cap->nCapBoxSave : 0;
  // Without capabilities the box kind counts as 0 and so gives no template. Both ids returned here
  // have their own case in MyDialogBox_Impl.
  return box == 1 ? 132 : box == 2 ? 224 : 0;
}

// Stays silent when there is no template; a caller that wants the user told must show the message
// itself.
int UserSettingsT2(HWND owner, LPARAM parameter) {
  const int templateId = UserSettingsT2Template();
  return templateId ? Launch(kSlotUserSettingsT2, templateId, owner, parameter) : 0;
}
}  // namespace

int UserSettingsT2Dlg_Open(HWND owner, LPARAM page) {
  // The template is tested here as well, because the 0 from UserSettingsT2 could not be told from
  // a dialog that ended with 0.
  if (IsUITypeEnabled("_DLG_USRSET_TYPE2") && UserSettingsT2Template()) return UserSettingsT2(owner, page);
  // The page's button or output method asked for the dialog: the user
  // learns that there is none rather than seeing nothing happen.
  Msg_BoxInt(owner, kMsgMissingCaption, kMsgPopupMissing, 0, MB_OK | MB_ICONEXCLAMATION, 0, 0);
  return 0;
}

// Depends on another UI type than the page's launcher does, so the dialog may be open to one of
// them and closed to the other.
int UserSettingsT2Dlg_OpenForJob(HWND owner, LPARAM popupParam) {
  return IsUITypeEnabled("_PRP_CONFIG_TYPE2") ? UserSettingsT2(owner, popupParam) : 0;
}

int OverlayInfoDlg_Open(HWND owner, LPARAM page) {
  const CmnDevCap *cap = Cap();
  const int type = cap ? cap->nCapOverlay_DlgType : 1;
  // Dialog types 1 and 2 let the soft overlay type choose between 212 and 119; any other type
  // opens 195. Without a model the type counts as 1 and the missing capabilities lead to 119,
  // while type 3 gives 195 whatever the soft overlay type is.
  const int templateId = type == 1 || type == 2 ? (cap && cap->nCapSoftOverlay_DlgType == 2 ? 212 : 119) : 195;
  return Launch(kSlotOverlayInfo, templateId, owner, page);
}

int FormManagementDlg_Open(HWND owner, LPARAM page) {
  const CmnDevCap *cap = Cap();
  return Launch(kSlotFormManagement, cap && cap->nCapPrinterOverlay_MgrType == 2 ? 194 : 127, owner, page);
}

int DateTimePageEditDlg_Open(HWND owner, LPARAM page) {
  const CmnDevCap *cap = Cap();
  return Launch(kSlotDateTimePageEdit, DateTimePage_IsType1(cap) ? 2055 : 191, owner, page);
}

int ColorSettingDlg_Open(HWND owner, LPARAM page) {
  const CmnDevCap *cap = Cap();
  // A stored type of 0 counts as 1, the same as having no model.
  const int type = cap && cap->nCapDlg_ColorSetting ? cap->nCapDlg_ColorSetting : 1;
  const bool core = Sheet_IsUICoreSheet(reinterpret_cast<const PageContext *>(page)) != 0;
  return Launch(kSlotColorSetting, ColorSetting_TemplateFor(type, core), owner, page);
}

int ProfileManagementDlg_Open(HWND owner, LPARAM page) {
  return Launch(kSlotProfileManagement, IsUITypeEnabled("_PRP_QUALTY_PRN_C") ? 219 : 218, owner, page);
}

// The first form wins if both UI types are enabled, and the detail form is the default. Each form
// has its own slot, so template and procedure have to change together.
int HeaderFooterDlg_Open(HWND owner, LPARAM page) {
  if (IsUITypeEnabled("_DLG_HDRFTR_TYPE1")) return Launch(kSlotHeaderFooterType1, 142, owner, page);
  if (IsUITypeEnabled("_DLG_HDRFTR_TYPE2")) return Launch(kSlotHeaderFooterType2, 143, owner, page);
  return Launch(kSlotHeaderFooterDetail, 185, owner, page);
}

int CopyProtectDlg_Open(HWND owner, LPARAM page) {
  const CmnDevCap *cap = Cap();
  // The value is compared as a whole and not as a bit: 256 opens the driver's form, while 257
  // would open the other one.
  if (cap && cap->nCapCopyProtect == 256) return Launch(kSlotCopyProtectDrvEdit, 3270, owner, page);
  return Launch(kSlotCopyProtectEdit, 2124, owner, page);
}

INT_PTR FaxCoverSheet_PopupDialogImpl() { return -1; }

// ---- Wait cursor.

WaitCursor::WaitCursor() { Init(); }

// At depth 0 the cursor has already been put back or was never changed, so it is left alone.
WaitCursor::~WaitCursor() {
  if (depth_ >= 1) SetCursor(saved_);
}

// Forgets the depth and the saved cursor without showing it again, so it belongs before the first
// begin and not between a begin and its end. The wait cursor is a shared system one and needs no
// release.
void WaitCursor::Init() {
  depth_ = 0;
  saved_ = nullptr;
  wait_ = LoadCursorW(nullptr, IDC_WAIT);
}

// With an arrow showing, the first begin gives depth 1 and saves the arrow; a second gives depth 2
// and saves nothing, as the previous cursor is by then the wait cursor. One end returns to depth 1
// and shows the wait cursor again, the next reaches 0 and brings the arrow back. The depth is held
// at 0, so a surplus end does not swallow a later begin.
void WaitCursor::Add(int step) {
  depth_ += step;
  if (depth_ < 1) {
    depth_ = 0;
    SetCursor(saved_);
    return;
  }
  HCURSOR previous = SetCursor(wait_);
  if (step > 0 && depth_ == 1) saved_ = previous;
}

// These functions accept a null cursor and then do nothing, so a caller without a wait cursor need
// not check.
void WaitCursor_Init(WaitCursor *cursor) {
  if (cursor) cursor->Init();
}
void WaitCursor_Add(WaitCursor *cursor, int step) {
  if (cursor) cursor->Add(step);
}
void WaitCursor_Begin(WaitCursor *cursor) { WaitCursor_Add(cursor, 1); }
void WaitCursor_End(WaitCursor *cursor) { WaitCursor_Add(cursor, -1); }

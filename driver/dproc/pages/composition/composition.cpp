// The Stamp/Composition page.  Like every page it keeps no copy of the
// settings: activation refills the controls from the sheet's private
// settings, each change runs the constraint engine and puts back every field
// it touched when refused, and the popups behind the setting buttons change
// the settings only when they answer OK.
#include "composition/composition.h"

#include <algorithm>
#include <string>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "availability/availability.h"
#include "builtin_tables/builtin_tables.h"
#include "commctrl.h"
#include "constraint/run/cst_apply.h"
#include "constraint/engine/cst_checks.h"
#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_lookup.h"
#include "composition/copy_protect.h"
#include "composition/device_overlays.h"
#include "composition/watermark_fit.h"
#include "context/model_context.h"
#include "devcom/auth/auth_settings.h"
#include "devcap/devcap.h"
#include "records/packed_field.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "dialog_helpers/owner_draw.h"
#include "easyset/easyset_apply.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "host/host.h"
#include "locale_defaults/locale_defaults.h"
#include "mytab/mytab_menu.h"
#include "option_host/option_host.h"
#include "page_framework/clip_test.h"
#include "page_framework/msg_box.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_hooks/page_hooks.h"
#include "page_kit/page_kit.h"
#include "sheet_lists/sheet_lists.h"
#include "popup_draw/popup_draw.h"
#include "popup_launcher/popup_launcher.h"
#include "prsht.h"
#include "overlay_forms/overlay_forms.h"
#include "records/devoption.h"
#include "records/sheet_state.h"
#include "stop_icons/stop_icons.h"
#include "text_blocks/text_block.h"
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"
#include "devmode_rules/paper_rules.h"
#include "watermark_draw/watermark_draw.h"

namespace {

constexpr int kPageId = 104;

enum : int {
  kPicture = 1235,
  kIconPanel = 1123,
  kWatermark = 1208,
  kWatermarkList = 1280,
  kWatermarkEdit = 1255,
  kSwitchLabel = 3103,
  kSwitch = 3104,
  kCreateForm = 1276,
  kOverlay = 1205,
  kOverlayList = 1326,
  kOverlaySummary = 3106,
  kOverlayInfo = 1279,
  kDevOverlayInfo = 3107,
  kCopyProtect = 1164,
  kCopyProtectMode = 3175,
  kCopyProtectSetting = 1166,
  kDateTime = 2113,
  kPageNumber = 2114,
  kDateTimeSetting = 2115,
  kHeaderFooter = 1202,
  kHeaderFooterCombo = 2116,
  kHeaderFooterSetting = 1162,
  kNumbering = 2338,
  kNumberingSetting = 2339,
  kHintIcon = 1015,
  kDefault = 1032,
};

// Disabled while the sheet may not change settings: the settings controls,
// and the buttons whose dialogs would change them.
constexpr int kReadOnlyIds[] = {1235, 1123, 1130, 1131, 1132, 1133, 1134, 1326, 1276, 1205, 3103, 3104,
                                3106, 1032, 1208, 1280, 2113, 2114, 1202, 2116, 1164, 2338, 3175,
                                1255, 1279, 3107, 1166, 2115, 1162, 2339};

// Hidden at WM_INITDIALOG when the model lacks their feature.
constexpr int kOptionalIds[] = {1164, 2191, 3175, 1166, 2113, 2192, 2114, 2193, 2115, 1202, 2194,
                                2116, 1162, 2338, 2340, 2339, 3105, 3103, 3104, 3106, 1276, 1219,
                                1205, 3107, 1279, 1326, 2533};
constexpr int kHintPlaces[] = {1219, 2191, 2192, 2193, 2194, 2215, 2216, 2340, 2523, 2533, 3105};

constexpr DWORD kHelpTable[] = {
    1199, DWORD(-1), 1235, DWORD(-1), 1123, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590,
    1069, DWORD(-1), 1208, 5010, 1280, 5010, 1255, 5350, 1056, 5030, 1054, 5040, 1234, 5050,
    1202, 5360, 1162, 5362, 2116, 5360, 1164, 5370, 3175, 5370, 1166, 5372, 2191, 5370, 2113, 5390,
    2114, 5392, 2115, 5394, 1135, DWORD(-1), 1205, 5380, 1219, 4020, 1326, 4020, 1276, 4050, 3103, 5381,
    3104, 5381, 1279, 4080, 3107, 5382, 1210, 4080, 1271, 4030, 1272, 4030, 1274, 4040, 1275, 4040,
    1074, DWORD(-1), 1015, DWORD(-1), 1016, DWORD(-1), 1201, 9520, 1130, 11000, 1032, 9510, 2338, 5410,
    2339, 5411, 0, 0};
constexpr DWORD kPageHelp = 4000;

// The switch values of the overlay switch.
// The copy-protect mode that needs a password.
constexpr BYTE kPasswordCopy = 2;

enum : BYTE { kOvlNone = 0, kOvlCreate = 1, kOvlHostPrint = 2, kOvlDevicePrint = 3, kOvlCreateShare = 4 };

CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
// Whether the constraint run disabled a control of the page (through the
// item bound to it), or the device header/footer setting.
bool ConstraintHeld(int control) {
  const ConstraintItem *items = Cst_Items();
  return items && Cst_IsItemDisabled(kPageId, static_cast<uint16_t>(control), items);
}
bool HeaderFooterHeld() {
  const ConstraintItem *items = Cst_Items();
  for (size_t i = 0; items && items[i].szKeyword[0]; ++i) {
    const WCHAR *k = items[i].szKeyword;
    const char *want = "HeaderFooter";
    size_t n = 0;
    while (want[n] && k[n] == static_cast<WCHAR>(want[n])) ++n;
    if (!want[n] && !k[n]) return items[i].bDisabled != 0;
  }
  return false;
}
// Models with copy-protect types choose the mode in a combo.
bool HasCopyProtectModes() {
  const CmnDevCap *cap = Cap();
  return cap && (cap->nCapCopyProtect == 2 || cap->nCapCopyProtect == 3);
}
int OverlayMode() {
  const CmnDevCap *cap = Cap();
  return cap && cap->bCapOverlay ? cap->nCapOverlay_DlgType : -1;
}
OptionRecord *List(BuiltinList list) {
  ModelContext *ctx = Ctx_Current();
  return ctx ? Ctx_OptionList(ctx, list) : nullptr;
}

HWND Tip(HWND page) { return StopIcon_CreateToolWnd(page); }
bool Refused(unsigned answer) { return answer == kCstDeclined || answer == kCstRefused; }
unsigned Run(HWND page, int control) {
  return Page_DoConstraints(0, page, Tip(page), static_cast<WORD>(control), -1, nullptr);
}
void Hints(HWND page, const PageContext *context) { DispHintControl_Impl(page, context, kPageId); }
void Changed(HWND page, OEMDEV *oem) {
  Page_NotifyChanged(page);
  EasySet_MarkModified(page, oem);
}
void AfterChange(HWND page, const PageContext *context) {
  WO_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
}

// ---- Watermark list.
const WatermarkRecord *RecordOf(const SheetWatermarks &w, LONG row) {
  if (!w.pOrder || row < 0 || row >= w.nOrder) return nullptr;
  const WmkListEntry &e = w.pOrder[row];
  const WatermarkRecord *table = e.kind ? w.pPublic : w.pPrivate;
  const LONG n = e.kind ? w.nPublic : w.nPrivate;
  for (LONG i = 0; table && i < n; ++i)
    if (Wmk_IsSameName(&e, &table[i])) return &table[i];
  return nullptr;
}

void FillWatermarkList(HWND page, const PageContext *context) {
  HWND list = GetDlgItem(page, kWatermarkList);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!list || !work) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const SheetWatermarks &w = work->watermarks;
  for (LONG i = 0; w.pOrder && i < w.nOrder; ++i) {
    WCHAR name[33] = {};
    std::memcpy(name, w.pOrder[i].name, sizeof w.pOrder[i].name);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

// Brings WmkInfo in line with the row of wWmkListPos (the first row when the
// position names none) and selects that row; each correction is a change
// the sheet is told of.
void SelectWatermarkRow(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kWatermarkList)) return;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  const LRESULT rows = SendDlgItemMessageW(page, kWatermarkList, LB_GETCOUNT, 0, 0);
  if (oem->wWmkListPos != 0 && static_cast<LRESULT>(oem->wWmkListPos) >= std::max<LRESULT>(rows, 0)) {
    oem->wWmkListPos = 0;
    Changed(page, oem);
  }
  if (const WatermarkRecord *r = work ? RecordOf(work->watermarks, oem->wWmkListPos) : nullptr)
    if (!PackedTextEqual(r->szWmkTitle, oem->WmkInfo.szWmkTitle, sizeof r->szWmkTitle) ||
        !PackedTextEqual(r->szWmkStr, oem->WmkInfo.szWmkStr, sizeof r->szWmkStr)) {
      std::memcpy(&oem->WmkInfo, r, sizeof *r);
      Font_EnsureDisplayFace(&oem->WmkInfo);
      Changed(page, oem);
    }
  WO_UpdateControlStates(page, context);
  SendDlgItemMessageW(page, kWatermarkList, LB_SETCURSEL, rows > 0 ? oem->wWmkListPos : static_cast<WPARAM>(-1), 0);
}

// The drawing description the sheet's pages share, made for the first and
// freed with the last; the custom colours of a new sheet start white.
void HoldWatermarkDrawing(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work) return;
  SheetWatermarks &w = work->watermarks;
  if (w.nDrawingHolders <= 0) {
    w.nDrawingHolders = 0;
    if (!w.pDrawing) w.pDrawing = WMark_AllocDrawInfo();
    for (size_t i = 0; i < sizeof w.acrCustomColors / sizeof(DWORD); ++i) w.acrCustomColors[i] = RGB(255, 255, 255);
  }
  ++w.nDrawingHolders;
}
void ReleaseWatermarkDrawing(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  if (!work || work->watermarks.nDrawingHolders <= 0) return;
  SheetWatermarks &w = work->watermarks;
  if (--w.nDrawingHolders > 0) return;
  if (w.pDrawing) LocalFree(w.pDrawing);
  w.pDrawing = nullptr;
}

void RebuildWatermarkDrawing(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (work && oem && work->watermarks.pDrawing)
    WMark_ToDrawInfo(static_cast<WatermarkDrawInfo *>(work->watermarks.pDrawing), &oem->WmkInfo);
}

// The chosen row's watermark into WmkInfo; false without a usable row.
bool ReadWatermarkRow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  PageWorkArea *work = Sheet_GetWorkArea(context);
  const LRESULT row = SendDlgItemMessageW(page, kWatermarkList, LB_GETCURSEL, 0, 0);
  const WatermarkRecord *r = work ? RecordOf(work->watermarks, static_cast<LONG>(row)) : nullptr;
  if (!r) return false;
  oem->wWmkListPos = static_cast<WORD>(row);
  std::memcpy(&oem->WmkInfo, r, sizeof *r);
  Font_EnsureDisplayFace(&oem->WmkInfo);
  return true;
}

int OnWatermarkCheck(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->bWmk;
  const WORD oldRow = oem->wWmkListPos;
  WatermarkRecord oldInfo;
  std::memcpy(&oldInfo, &oem->WmkInfo, sizeof oldInfo);
  oem->bWmk = Dlg_ReadCheck(page, kWatermark, old);
  if (oem->bWmk) ReadWatermarkRow(page, context);
  WO_CheckWatermarkFit(context, oem);
  if (Refused(Run(page, kWatermark))) {
    // The row and the watermark it gave go back with the check mark.
    oem->bWmk = old;
    oem->wWmkListPos = oldRow;
    std::memcpy(&oem->WmkInfo, &oldInfo, sizeof oldInfo);
    Dlg_ShowCheck(page, kWatermark, old);
    SendDlgItemMessageW(page, kWatermarkList, LB_SETCURSEL, oldRow, 0);
    WO_CheckWatermarkFit(context, oem);
  }
  Hints(page, context);
  if (oem->bWmk != old) {
    Changed(page, oem);
    Page_InvalidatePicture(page);
  }
  WO_UpdateControlStates(page, context);
  return 1;
}

int OnWatermarkRow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const WORD old = oem->wWmkListPos;
  WatermarkRecord oldInfo;
  std::memcpy(&oldInfo, &oem->WmkInfo, sizeof oldInfo);
  if (!ReadWatermarkRow(page, context)) {
    FillWatermarkList(page, context);
    oem->wWmkListPos = 0;
    SelectWatermarkRow(page, context);
  }
  WO_CheckWatermarkFit(context, oem);
  if (Refused(Run(page, kWatermarkList))) {
    // The position and the watermark it chose go back together.
    oem->wWmkListPos = old;
    std::memcpy(&oem->WmkInfo, &oldInfo, sizeof oldInfo);
    SendDlgItemMessageW(page, kWatermarkList, LB_SETCURSEL, old, 0);
    WO_CheckWatermarkFit(context, oem);
  }
  Hints(page, context);
  if (oem->wWmkListPos != old) Changed(page, oem);
  if (oem->bWmk) Page_InvalidatePicture(page);
  WO_UpdateControlStates(page, context);
  return 1;
}

// Default: every public row whose record carries one of the model's keys
// gets the model's definition back, under the row's names.
bool RestorePublicWatermarks(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  ModelContext *ctx = Ctx_Current();
  const auto *builtins = ctx ? static_cast<const WatermarkRecord *>(Ctx_List(ctx, BL_BuiltInWatermarks)) : nullptr;
  if (!work || !builtins) return false;
  SheetWatermarks &w = work->watermarks;
  bool changed = false;
  for (LONG row = 0; w.pOrder && row < w.nOrder; ++row) {
    if (!w.pOrder[row].kind) continue;
    auto *r = const_cast<WatermarkRecord *>(RecordOf(w, row));
    if (!r || !r->szKey[0]) continue;
    for (const WatermarkRecord *b = builtins; b->szKey[0]; ++b) {
      if (strncasecmp(b->szKey, r->szKey, sizeof r->szKey) != 0) continue;
      if (std::memcmp(r, b, sizeof *r) != 0) changed = true;
      std::memcpy(r, b, sizeof *r);
      Wmk_SetName(&w.pOrder[row], r, 1);
      break;
    }
  }
  return changed;
}

// ---- Overlay.
// Fills a combo with a model option list (records with their display text
// after the option head), each row's data its option record.
template <typename Record>
void FillOptionCombo(HWND page, int id, BuiltinList list) {
  if (!Dlg_HasItem(page, id)) return;
  SendDlgItemMessageW(page, id, WM_SETREDRAW, FALSE, 0);
  Dlg_ResetCombo(page, id);
  for (BYTE *p = reinterpret_cast<BYTE *>(List(list)); p;) {
    auto *o = reinterpret_cast<Record *>(p);
    if (!o->head.keyword[0]) break;
    const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->text));
    if (at >= 0) Dlg_SetComboItemData(page, id, static_cast<int>(at), reinterpret_cast<LPARAM>(o));
    p += o->head.size >= sizeof(OptionRecord) ? o->head.size : sizeof *o;
  }
  SendDlgItemMessageW(page, id, WM_SETREDRAW, TRUE, 0);
}

// ---- Host forms (overlay modes 1 and 2).
bool SharedFormsInUse(const PageContext *context) {
  const CmnDevCap *cap = Cap();
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  return cap && cap->bCapOverlay_Shared && dev && dev->Overlay_Shared == 1;
}

// The names the form lists' key is made of.
struct ListNames {
  WCHAR vendor[256], printer[MAX_PATH], driver[MAX_PATH];
};
bool NamesOf(const PageContext *context, ListNames *out) {
  ModelContext *ctx = Ctx_Current();
  HANDLE printer = Sheet_GetPrinterHandle(context);
  *out = {};
  if (!ctx || !printer || !Cmn_GetPrinterName(printer, out->printer, MAX_PATH) ||
      !Cmn_GetDriverName(printer, out->driver, MAX_PATH))
    return false;
  std::memcpy(out->vendor, ctx->vendorKeyName, sizeof out->vendor - sizeof out->vendor[0]);
  return true;
}

// The sheet's form list, opened at the first use and kept for the sheet.
FormList *SheetForms(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  ListNames names;
  if (work && !work->pFormList && NamesOf(context, &names))
    work->pFormList = Form_OpenList(names.vendor, names.printer, names.driver, Sheet_GetDeviceOptions(context));
  return work ? work->pFormList : nullptr;
}

// The form at a list position, counted as the plain list counts its rows.
// With the model's shared forms a position past both lists names the first
// shared form; without them the last of the user's own.
FormEntry *FormAt(const FormList *forms, int position) {
  const CmnDevCap *cap = Cap();
  if (!forms || position < 0) return nullptr;
  int n = 0;
  if (cap && cap->bCapOverlay_Shared) {
    for (FormEntry *e = Form_FirstSharedEntry(forms); e; e = e->next, ++n)
      if (n == position) return e;
    for (FormEntry *e = Form_FirstEntry(forms); e; e = e->next, ++n)
      if (n == position) return e;
    return Form_FirstSharedEntry(forms);
  }
  FormEntry *last = nullptr;
  for (FormEntry *e = Form_FirstEntry(forms); e; last = e, e = e->next, ++n)
    if (n == position) return e;
  return last;
}

// A form's row: its file name and, when it has one, its form name (the
// wide name, else the plain one).
std::u16string FormRowText(const FormEntry *e) {
  const WCHAR *file = e->path ? e->path : u"";
  for (const WCHAR *c = file; *c; ++c)
    if (*c == u'\\' || *c == u'/') file = c + 1;
  std::u16string name;
  for (size_t i = 0; i < 64; ++i) {
    WCHAR c;
    std::memcpy(&c, e->header + 96 + 2 * i, 2);
    if (!c) break;
    name.push_back(c);
  }
  if (name.empty())
    for (size_t i = 0; i < 64 && e->header[16 + i]; ++i) name.push_back(e->header[16 + i]);
  std::u16string row = file;
  if (!name.empty()) row += u" (" + name + u")";
  return row;
}

// A first-page form and a second one for the other pages.
bool TwoForms(const OEMDEV *oem) {
  const int mode = OverlayMode();
  return oem->bEnable2p && ((mode == 2 && oem->nOverlay_Switch_op == kOvlHostPrint) || (mode == 1 && oem->bOverlay));
}

std::u16string ModelText(const char16_t (&text)[64], const char16_t *builtIn) {
  std::u16string t(text, std::find(text, text + 63, u'\0'));
  return t.empty() ? std::u16string(builtIn) : t;
}
std::u16string FirstPageText() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ModelText(ctx->overlayFirstPageText, u"FirstPage") : u"FirstPage";
}
std::u16string OtherPagesText() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ModelText(ctx->overlayOtherPagesText, u"OtherPages") : u"OtherPages";
}

// The summary edit for device overlays; numbers outside 1..100 read as off.
void ShowOverlaySummary(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kOverlaySummary)) return;
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  WCHAR text[260] = {};
  if (OverlayMode() == 2 && oem->nOverlay_Switch_op == kOvlDevicePrint) {
    auto *names = WO_DeviceOverlayNames(Sheet_GetWorkArea(context));
    ModelContext *ctx = Ctx_Current();
    const ControlTextRecord *table = ctx ? Ctx_ControlTexts(ctx, CT_Dlg_DevOverlayInfo) : nullptr;
    WCHAR front[48] = {}, back[48] = {}, off[48] = {};
    WO_LookupDevOvlText(table, "DevOvlSurface", front, 48);
    WO_LookupDevOvlText(table, "DevOvlBack", back, 48);
    WO_LookupDevOvlText(table, "DevOvl_OFF", off, 48);
    // Numbers come from the settings as given: only 1 to 100 name an overlay.
    auto name = [&](BYTE on, int number) -> std::u16string {
      if (!on || number < 1 || number > 100 || !names) return off;
      return std::u16string(names[number - 1]).substr(0, 47);
    };
    const auto &d = oem->DevOvlInfo;
    const int second = d.bDevOvlSameSurface ? d.DevOvlSurface.nDevOvlNo : d.DevOvlBack.nDevOvlNo;
    std::u16string s = std::u16string(front) + u"\r\n  " + name(d.bDevOvlSurfacePrint, d.DevOvlSurface.nDevOvlNo) +
                       u"\r\n" + back + u"\r\n  " + name(d.bDevOvlBackPrint, second);
    std::memcpy(text, s.data(), std::min<size_t>(s.size(), 259) * sizeof(WCHAR));
  } else if (TwoForms(oem)) {
    // The two forms under their labels; a form not chosen is an empty line.
    const FormList *forms = SheetForms(context);
    std::u16string s;
    const std::pair<std::u16string, SHORT> parts[] = {{FirstPageText(), oem->nFormListPos},
                                                      {OtherPagesText(), oem->nFormListPos2p}};
    for (const auto &[label, position] : parts) {
      s += label + u"\r\n";
      const FormEntry *e = position >= 0 ? FormAt(forms, position) : nullptr;
      s += e ? u"  " + FormRowText(e) + u"\r\n" : u"\r\n";
    }
    std::memcpy(text, s.data(), std::min<size_t>(s.size(), 259) * sizeof(WCHAR));
  }
  SetDlgItemTextW(page, kOverlaySummary, text);
}

// Page start, host-form modes: the shared folder's forms as the folder has
// them now (or none while sharing is off), the list saved once for the
// sheet, and a stored choice whose form file is gone switches the overlay
// off when the user has no forms of their own to choose from instead.
void CheckStoredForms(HWND page, const PageContext *context) {
  const int mode = OverlayMode();
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  DevOption *dev = Sheet_GetDeviceOptions(context);
  FormList *forms = mode == 1 || mode == 2 ? SheetForms(context) : nullptr;
  if (!forms || !oem || !dev) return;
  if (SharedFormsInUse(context)) {
    Cmn_CheckSharedFolder(dev);
    if (Cmn_IsFolderReadable(dev)) {
      WCHAR folder[sizeof dev->szSharedFormFolder / sizeof(WCHAR) + 1] = {};
      std::memcpy(folder, dev->szSharedFormFolder, sizeof dev->szSharedFormFolder);
      Form_ScanSharedFolder(forms, folder);
    }
  } else {
    Form_ClearSharedList(forms);
    Form_SaveSharedEntries(forms);
  }
  Form_SaveList(forms);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  const bool valid = Form_CheckStoredEntry(dev, printer, oem->nFormListPos) &&
                     (!oem->bEnable2p || Form_CheckStoredEntry(dev, printer, oem->nFormListPos2p));
  if (valid || Form_FirstEntry(forms)) return;
  const BYTE overlay = oem->bOverlay, op = oem->nOverlay_Switch_op;
  const SHORT position = oem->nFormListPos;
  oem->bOverlay = 0;
  oem->nFormListPos = -1;
  if (oem->nOverlay_Switch_op == kOvlHostPrint) oem->nOverlay_Switch_op = kOvlNone;
  if (overlay != oem->bOverlay || op != oem->nOverlay_Switch_op || position != oem->nFormListPos) Changed(page, oem);
}

// The resolution class of the job's resolution; -1 when the model lists
// no such resolution.
int JobResolutionClass(const OEMDEV *oem) {
  const CmnDevCap *cap = Cap();
  return cap ? Form_JobResolutionClass(cap->pResolution, oem) : -1;
}

// Mode 0: the user's device overlay registrations, opened once per sheet.
DevOvlList *SheetDeviceForms(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  ListNames names;
  if (work && !work->pDevOvlList && NamesOf(context, &names))
    work->pDevOvlList = DevOvl_OpenList(names.vendor, names.printer, names.driver);
  return work ? work->pDevOvlList : nullptr;
}

// Rows of the plain list, in the order positions count them: the shared
// forms (while sharing is in use), then the user's own.
// The forms chosen before a rescan of the shared folder, by path: the scan
// replaces the shared entries and moves the positions of the user's own.
struct ChosenPaths {
  std::u16string front, second;
};

void BuildOverlayList(HWND page, const PageContext *context, const ChosenPaths *chosen = nullptr) {
  HWND list = GetDlgItem(page, kOverlayList);
  if (!list) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  FormList *forms = OverlayMode() >= 1 ? SheetForms(context) : nullptr;
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const int job = JobResolutionClass(oem);
  // The two forms: a label row and the form's row each; a form not chosen
  // yet leaves the plain list.
  if (forms && TwoForms(oem) && oem->nFormListPos >= 0 && oem->nFormListPos2p >= 0) {
    const std::pair<std::u16string, SHORT> parts[] = {{FirstPageText(), oem->nFormListPos},
                                                      {OtherPagesText(), oem->nFormListPos2p}};
    for (const auto &[label, position] : parts) {
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
      if (FormEntry *e = FormAt(forms, position)) {
        const std::u16string row = u" " + FormRowText(e);
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
        if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e));
      }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    return;
  }
  OEMDEV *settings = Sheet_GetPrivateDevMode(context);
  int rowNumber = 0;
  auto add = [&](FormEntry *e) {
    for (; e; e = e->next, ++rowNumber) {
      // Forms made at another resolution than the job's are listed but marked.
      const bool matches = Form_GetResolutionClass(e) == job;
      Form_SetUsable(e, matches ? 1 : 0);
      const std::u16string row = FormRowText(e);
      const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
      if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e));
      // Without a choice the first form made for the job's resolution is
      // taken, for the other pages too.
      if (matches && settings && settings->nFormListPos == -1) {
        settings->nFormListPos = settings->nFormListPos2p = static_cast<SHORT>(rowNumber);
        FormChosenSlot &slot = Form_ChosenSlot(Sheet_GetWorkArea(context));
        slot.current = slot.second = e;
      }
    }
  };
  if (forms) {
    // The shared folder's forms as far as the folder can be listed now; the
    // list is stored as built, so a job's position names the form shown.
    if (SharedFormsInUse(context)) {
      DevOption *dev = Sheet_GetDeviceOptions(context);
      Cmn_CheckSharedFolder(dev);
      if (Cmn_IsFolderReadable(dev)) add(Form_FirstSharedEntry(forms));
      Form_SaveList(forms);
    }
    add(Form_FirstEntry(forms));
  }
  const CmnDevCap *cap = Cap();
  if (forms && chosen && cap && cap->bCapOverlay_Shared &&
      (!settings->bEnable2p || (OverlayMode() == 2 && settings->nOverlay_Switch_op != kOvlHostPrint))) {
    const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < rows; ++row) {
      const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
      const auto *e = data != LB_ERR ? reinterpret_cast<const FormEntry *>(data) : nullptr;
      if (!e || !e->path) continue;
      if (!chosen->front.empty() && chosen->front == e->path) {
        settings->nFormListPos = static_cast<SHORT>(row);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
      }
      if (!chosen->second.empty() && chosen->second == e->path) settings->nFormListPos2p = static_cast<SHORT>(row);
    }
  }
  if (OverlayMode() == 2) {
    // Making a form in the shared folder needs sharing on and a folder the
    // last test found writable.
    const DevOption *dev = Sheet_GetDeviceOptions(context);
    const bool shareable = dev && dev->Overlay_Shared == 1 && Cmn_IsFolderWritable(dev);
    Cst_SetOptionMark(u"Overlay_Switch", "Ovl_Host_CreateShare", shareable ? 0 : 1);
  }
  if (OverlayMode() == 0)
    for (DevOvlEntry *e = DevOvl_FirstEntry(SheetDeviceForms(context)); e; e = e->next) {
      if (!e->registered) continue;
      const std::u16string row = DevOvl_EntryRow(e);
      const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
      if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e));
    }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

int OverlayRows(HWND page) {
  const LRESULT n = SendDlgItemMessageW(page, kOverlayList, LB_GETCOUNT, 0, 0);
  return n > 0 ? static_cast<int>(n) : 0;
}

// The forms in the order a choice by resolution searches them: with the
// shared folder's forms in use the user's own first (their positions
// counted after the shared ones), then the shared ones from position 0.
template <typename Fn>
bool ForEachFormByChoiceOrder(const PageContext *context, const FormList *forms, Fn fn) {
  int shared = 0;
  const bool sharing = SharedFormsInUse(context);
  if (sharing)
    for (FormEntry *e = Form_FirstSharedEntry(forms); e; e = e->next) ++shared;
  int n = sharing ? shared : 0;
  for (FormEntry *e = Form_FirstEntry(forms); e; e = e->next, ++n)
    if (fn(e, n)) return true;
  n = 0;
  if (sharing)
    for (FormEntry *e = Form_FirstSharedEntry(forms); e; e = e->next, ++n)
      if (fn(e, n)) return true;
  return false;
}

bool MatchesJob(const FormEntry *e, int job) { return Form_GetResolutionClass(e) == job; }

// The first form made for the job's resolution becomes the choice (for the
// other pages too when two forms are used); none: no choice.
void WO_PickFirstMatchingForm(HWND, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const FormList *forms = SheetForms(context);
  FormChosenSlot &slot = Form_ChosenSlot(Sheet_GetWorkArea(context));
  const int job = JobResolutionClass(oem);
  oem->nFormListPos = oem->nFormListPos2p = -1;
  slot.current = slot.second = nullptr;
  if (!forms) return;
  ForEachFormByChoiceOrder(context, forms, [&](FormEntry *e, int position) {
    if (!MatchesJob(e, job)) return false;
    oem->nFormListPos = static_cast<SHORT>(position);
    slot.current = e;
    if (oem->bEnable2p) {
      oem->nFormListPos2p = static_cast<SHORT>(position);
      slot.second = e;
    }
    return true;
  });
}

// The chosen form is one of the list's, made for the job's resolution, and
// the one the overlay dialogs chose (when they chose one).
int WO_IsSelectedFormValid(HWND page, const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const FormList *forms = SheetForms(context);
  if (!forms || OverlayRows(page) == 0) return 0;
  const FormChosenSlot &slot = Form_ChosenSlot(Sheet_GetWorkArea(context));
  const int job = JobResolutionClass(oem);
  return ForEachFormByChoiceOrder(context, forms, [&](FormEntry *e, int position) {
           return position == oem->nFormListPos && MatchesJob(e, job) && (!slot.current || slot.current == e);
         })
             ? 1
             : 0;
}

// Printing with a host form: a choice that names no form of the job's
// resolution is made again by resolution; with none, no choice is kept and
// the page cannot be left.
void SelectOverlayRow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!Dlg_HasItem(page, kOverlayList) || oem->nOverlay_Switch_op != kOvlHostPrint || OverlayMode() != 2) return;
  if (oem->bEnable2p) {
    SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  const SHORT old = oem->nFormListPos, old2 = oem->nFormListPos2p;
  if (oem->nFormListPos == -1 || !WO_IsSelectedFormValid(page, context)) WO_PickFirstMatchingForm(page, context);
  if (oem->nFormListPos != old || oem->nFormListPos2p != old2) Changed(page, oem);
  WO_UpdateControlStates(page, context);
  Page_InvalidatePicture(page);
  SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, static_cast<WPARAM>(oem->nFormListPos), 0);
}

// The selected row into the settings: its position and, for a device
// registration, its name and where the device keeps it.  False when no row
// is selected.
bool ReadOverlaySelection(HWND page, const PageContext *context) {
  if (!Dlg_HasItem(page, kOverlayList)) return true;
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const LRESULT row = SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0);
  if (row < 0) return false;
  oem->nFormListPos = static_cast<SHORT>(row);
  if (OverlayMode() == 0) {
    const LRESULT data = SendDlgItemMessageW(page, kOverlayList, LB_GETITEMDATA, row, 0);
    const auto *e = data != LB_ERR ? reinterpret_cast<const DevOvlEntry *>(data) : nullptr;
    WCHAR name[41] = {};
    const std::u16string wide = DevOvl_EntryName(e);
    std::memcpy(name, wide.data(), std::min<size_t>(wide.size(), 40) * sizeof(WCHAR));
    std::memcpy(oem->szOvlFname_PS, name, sizeof name);
    const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
    oem->dwOvlSrcType = e ? static_cast<DWORD>(e->location) : def ? static_cast<DWORD>(def->dwOvlSrcType) : 0;
  }
  return true;
}

int OnOverlayRow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const LRESULT row = SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0);
  if (row < 0) return 1;
  const SHORT old = oem->nFormListPos;
  WCHAR oldName[41];
  std::memcpy(oldName, oem->szOvlFname_PS, sizeof oldName);
  const DWORD oldType = oem->dwOvlSrcType;
  ReadOverlaySelection(page, context);
  if (Refused(Run(page, kOverlayList))) {
    oem->nFormListPos = old;
    std::memcpy(oem->szOvlFname_PS, oldName, sizeof oldName);
    oem->dwOvlSrcType = oldType;
    SelectOverlayRow(page, context);
  }
  Hints(page, context);
  if (oem->nFormListPos != old || std::memcmp(oldName, oem->szOvlFname_PS, sizeof oldName) != 0) Changed(page, oem);
  // The form the user clicked is the sheet's front form from now on.
  if (OverlayMode() != 0 && !oem->bEnable2p && oem->nFormListPos == row) {
    const LRESULT data = SendDlgItemMessageW(page, kOverlayList, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    if (data != LB_ERR && data) Form_ChosenSlot(Sheet_GetWorkArea(context)).current = reinterpret_cast<void *>(data);
  }
  AfterChange(page, context);
  return 1;
}

int OnOverlaySwitch(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->nOverlay_Switch_op;
  int32_t v = 0;
  if (Dlg_GetComboSelValue(page, kSwitch, &v)) oem->nOverlay_Switch_op = static_cast<BYTE>(v);
  if (Refused(Run(page, kSwitch))) {
    oem->nOverlay_Switch_op = old;
    Dlg_SelectComboByValue(page, kSwitch, old);
  }
  if (oem->nOverlay_Switch_op != old) {
    if (oem->nFormListPos == -1 && OverlayRows(page)) oem->nFormListPos = 0;
    if (oem->bEnable2p && oem->nFormListPos2p == -1 && OverlayRows(page)) oem->nFormListPos2p = 0;
    // Device overlays chosen: the device's list is read once for the sheet
    // when the printer asks its device by itself.
    const DevOption *dev = Sheet_GetDeviceOptions(context);
    const PageWorkArea *work = Sheet_GetWorkArea(context);
    if (OverlayMode() == 2 && oem->nOverlay_Switch_op == kOvlDevicePrint && dev && dev->nAutoAcquisition && work &&
        !work->bOverlaysAcquired) {
      WaitCursor cursor;
      WaitCursor_Init(&cursor);
      WaitCursor_Begin(&cursor);
      DevOvl_LoadDeviceList(page, context, 0);
      WaitCursor_End(&cursor);
    }
    Changed(page, oem);
  }
  ShowOverlaySummary(page, context);
  BuildOverlayList(page, context);
  SelectOverlayRow(page, context);
  Run(page, 0);
  Hints(page, context);
  AfterChange(page, context);
  return 1;
}

// ---- The plain check boxes.
struct PlainCheck {
  int id;
  BYTE *(*field)(OEMDEV *);
  bool hints;
};
const PlainCheck kPlainChecks[] = {
    {kDateTime, [](OEMDEV *o) { return &o->DateTimePageNo.bDateTime; }, false},
    {kPageNumber, [](OEMDEV *o) { return &o->DateTimePageNo.bPageNo; }, false},
    {kNumbering, [](OEMDEV *o) { return &o->bNumbering; }, false},
};

int OnPlainCheck(HWND page, const PageContext *context, const PlainCheck &c) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  BYTE *field = c.field(oem);
  const BYTE old = *field;
  *field = Dlg_ReadCheck(page, c.id, old);
  if (Refused(Run(page, c.id))) {
    *field = old;
    Dlg_ShowCheck(page, c.id, old);
  }
  if (c.hints) Hints(page, context);
  if (*field != old) Changed(page, oem);
  AfterChange(page, context);
  return 1;
}

// Overlay and Create New Overlay: the list is built again for the new
// choice; switched on with forms listed, Overlay takes the first form when
// none was chosen.
int OnOverlayCheck(HWND page, const PageContext *context, int id) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  BYTE *field = id == kOverlay ? &oem->bOverlay : &oem->bCreateForm;
  const BYTE old = *field;
  const SHORT oldPosition = oem->nFormListPos;
  *field = Dlg_ReadCheck(page, id, old);
  if (Refused(Run(page, id))) {
    *field = old;
    Dlg_ShowCheck(page, id, old);
  }
  Hints(page, context);
  if (*field != old) {
    if (id == kOverlay && oem->bOverlay && OverlayRows(page)) {
      if (oem->nFormListPos == -1) {
        oem->nFormListPos = 0;
        SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, 0, 0);
      }
      ReadOverlaySelection(page, context);
    }
    Changed(page, oem);
  } else if (oem->nFormListPos != oldPosition) {
    Changed(page, oem);
  }
  BuildOverlayList(page, context);
  SelectOverlayRow(page, context);
  AfterChange(page, context);
  return 1;
}

// Header / Footer: switched on with automatic acquisition, the device's
// settings are read once per sheet (every time while the device-information
// cache is on).
int OnHeaderFooterCheck(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->bHeadFooter;
  oem->bHeadFooter = Dlg_ReadCheck(page, kHeaderFooter, old);
  if (Refused(Run(page, kHeaderFooter))) {
    oem->bHeadFooter = old;
    Dlg_ShowCheck(page, kHeaderFooter, old);
  }
  Hints(page, context);
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  if (oem->bHeadFooter && !old && dev && dev->nAutoAcquisition && work &&
      (!work->bHeaderFooterAcquired ||
       DevCom_IsDeviceInfoCacheEnabled(dev, Sheet_GetPrinterHandle(context)))) {
    WaitCursor cursor;
    WaitCursor_Init(&cursor);
    WaitCursor_Begin(&cursor);
    WO_AcquireHeaderFooter(page, context, 0);
    WaitCursor_End(&cursor);
    FillOptionCombo<OptionTextExRecord>(page, kHeaderFooterCombo, BL_HFE_SelectDevSetting);
    Dlg_SelectComboByValue(page, kHeaderFooterCombo, oem->nHFE_DevSetting);
  }
  if (oem->bHeadFooter != old) Changed(page, oem);
  WO_UpdateControlStates(page, context);
  return 1;
}

int OnCombo(HWND page, const PageContext *context, int id) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  int32_t v = 0;
  if (!Dlg_GetComboSelValue(page, id, &v)) return 1;
  if (id == kHeaderFooterCombo) {
    const SHORT old = oem->nHFE_DevSetting;
    oem->nHFE_DevSetting = static_cast<SHORT>(v);
    if (Refused(Run(page, id))) {
      oem->nHFE_DevSetting = old;
      Dlg_SelectComboByValue(page, id, old);
    }
    if (oem->nHFE_DevSetting != old) Changed(page, oem);
  } else {
    const BYTE old = oem->nCSE_CopyProtectOp;
    oem->nCSE_CopyProtectOp = static_cast<BYTE>(v);
    if (Refused(Run(page, id))) {
      oem->nCSE_CopyProtectOp = old;
      Dlg_SelectComboByValue(page, id, old);
    } else if (oem->nCSE_CopyProtectOp == kPasswordCopy && old != kPasswordCopy &&
               !WO_CheckCopySecurityPassword(page, context)) {
      // Password copy without a password the dialog would give: the old mode.
      oem->nCSE_CopyProtectOp = old;
      Dlg_SelectComboByValue(page, id, old);
    }
    if (oem->nCSE_CopyProtectOp != old) Changed(page, oem);
  }
  Hints(page, context);
  AfterChange(page, context);
  return 1;
}

// Copy Protect: switched on in password copy, the password is asked for when
// the stored one is too short; no password, no copy protection.
int OnCopyProtectCheck(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const BYTE old = oem->bCopyProtect;
  oem->bCopyProtect = Dlg_ReadCheck(page, kCopyProtect, old);
  if (Refused(Run(page, kCopyProtect))) {
    oem->bCopyProtect = old;
  } else if (oem->bCopyProtect && !old && HasCopyProtectModes() && oem->nCSE_CopyProtectOp == kPasswordCopy &&
             !WO_CheckCopySecurityPassword(page, context)) {
    oem->bCopyProtect = 0;
  }
  Dlg_ShowCheck(page, kCopyProtect, oem->bCopyProtect);
  Hints(page, context);
  if (oem->bCopyProtect != old) Changed(page, oem);
  AfterChange(page, context);
  return 1;
}

// ---- Popups: a dialog that answers anything but OK changes nothing, and
// the page then only redraws its picture.
int OnPopup(HWND page, const PageContext *context, int (*open)(HWND, LPARAM), bool status = true) {
  if (status) Sheet_SetStatusValue(context, 1);
  const int answer = open(page, reinterpret_cast<LPARAM>(context));
  if (status) Sheet_SetStatusValue(context, 0);
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (answer == 1) {
    Dlg_ShowCheck(page, kDateTime, oem->DateTimePageNo.bDateTime);
    Dlg_ShowCheck(page, kPageNumber, oem->DateTimePageNo.bPageNo);
    Dlg_SelectComboByValue(page, kHeaderFooterCombo, oem->nHFE_DevSetting);
    WO_SelectCopyProtectItem(page, context, kCopyProtectMode);
    FillWatermarkList(page, context);
    SelectWatermarkRow(page, context);
    ShowOverlaySummary(page, context);
    Changed(page, oem);
  }
  AfterChange(page, context);
  return 1;
}

// Watermark Setting edits the sheet's watermark lists: after OK the list is
// read again and the choice checked as any other change.
int OnWatermarkSetting(HWND page, const PageContext *context) {
  Sheet_SetStatusValue(context, 1);
  const int answer = WatermarkSettingDlg_Open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  if (answer != 1) {
    Page_InvalidatePicture(page);
    return 1;
  }
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  FillWatermarkList(page, context);
  SelectWatermarkRow(page, context);
  Run(page, kWatermarkEdit);
  Hints(page, context);
  WO_UpdateControlStates(page, context);
  RebuildWatermarkDrawing(context);
  Page_InvalidatePicture(page);
  Changed(page, oem);
  WO_UpdateControlStates(page, context);
  return 1;
}

int OpenCopyProtect(HWND owner, LPARAM context) {
  const CmnDevCap *cap = Cap();
  if (cap && cap->nCapCopyProtect_DlgType == 3) return CopyProtectEdit198Dlg_Open(owner, context);
  if (cap && cap->nCapCopyProtect != 2 && cap->nCapCopyProtect != 3) return CopyProtectDlg_Open(owner, context);
  return CopySecurityEditDlg_Open(owner, context);
}

// Overlay Information: the device's overlays while they are printed, else
// the forms (or the device's registrations) and the choice among them.
int OnOverlayInfo(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const int mode = OverlayMode();
  if (mode == 2 && oem->nOverlay_Switch_op == kOvlDevicePrint) return OnPopup(page, context, DevOverlayInfoDlg_Open);
  Sheet_SetStatusValue(context, 1);
  const int answer = OverlayInfoDlg_Open(page, reinterpret_cast<LPARAM>(context));
  Sheet_SetStatusValue(context, 0);
  // The dialog may have removed forms from the sheet's lists, whose entries
  // the list's rows point at: the rows are made again, whatever the dialog
  // answered, before anything paints them.
  BuildOverlayList(page, context);
  if (answer == 1 && OverlayRows(page) == 0) {
    // No form is left to print with.
    oem->bOverlay = 0;
    Dlg_ShowCheck(page, kOverlay, 0);
  }
  SelectOverlayRow(page, context);
  if (answer == 1) {
    if (mode == 0) {
      ReadOverlaySelection(page, context);
    } else {
      ShowOverlaySummary(page, context);
      WO_UpdateControlStates(page, context);
    }
    Run(page, 0);
    Hints(page, context);
    Changed(page, oem);
  }
  AfterChange(page, context);
  return 1;
}

// ---- Default.
int OnDefault(HWND page, const PageContext *context) {
  SetFocus(GetDlgItem(page, kDefault));
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const OEMDEV *def = Sheet_InitDefaultPrivateDevMode(context);
  if (!oem || !def) return 1;
  bool changed = false;
  auto copy = [&](auto OEMDEV::*field, int id) {
    if (id && !Dlg_HasItem(page, id)) return;
    if (oem->*field != def->*field) {
      oem->*field = def->*field;
      changed = true;
    }
  };
  copy(&OEMDEV::bWmk, kWatermark);
  if (Dlg_HasItem(page, kWatermarkList) && oem->wWmkListPos != def->wWmkListPos) {
    oem->wWmkListPos = def->wWmkListPos;
    std::memcpy(&oem->WmkInfo, &def->WmkInfo, sizeof oem->WmkInfo);
    changed = true;
  }
  copy(&OEMDEV::bHeadFooter, kHeaderFooter);
  copy(&OEMDEV::bNumbering, kNumbering);
  copy(&OEMDEV::nHFE_DevSetting, kHeaderFooterCombo);
  copy(&OEMDEV::bCopyProtect, kCopyProtect);
  copy(&OEMDEV::nCSE_CopyProtectOp, kCopyProtectMode);
  if (Dlg_HasItem(page, kWatermark) && RestorePublicWatermarks(context)) changed = true;
  copy(&OEMDEV::nOverlay_Switch_op, kSwitch);
  copy(&OEMDEV::bOverlay, kOverlay);
  copy(&OEMDEV::bCreateForm, kCreateForm);
  const bool hostForm = (OverlayMode() == 1 && oem->bOverlay) || (OverlayMode() == 2 && oem->nOverlay_Switch_op == kOvlHostPrint);
  if (hostForm) copy(&OEMDEV::nFormListPos, kOverlayList);
  // Forms kept on the device: the default registration's name.
  if (OverlayMode() == 0 && Dlg_HasItem(page, kOverlayList)) {
    WCHAR mine[41], theirs[41];
    std::memcpy(mine, oem->szOvlFname_PS, sizeof mine);
    std::memcpy(theirs, def->szOvlFname_PS, sizeof theirs);
    mine[40] = theirs[40] = 0;
    std::u16string a(mine), b(theirs);
    auto lower = [](std::u16string t) {
      for (auto &c : t) c = c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : c;
      return t;
    };
    if (lower(a) != lower(b)) {
      std::memcpy(oem->szOvlFname_PS, def->szOvlFname_PS, sizeof theirs);
      changed = true;
    }
  }
  if (oem->DateTimePageNo.bDateTime != def->DateTimePageNo.bDateTime && Dlg_HasItem(page, kDateTime)) {
    oem->DateTimePageNo.bDateTime = def->DateTimePageNo.bDateTime;
    changed = true;
  }
  if (oem->DateTimePageNo.bPageNo != def->DateTimePageNo.bPageNo && Dlg_HasItem(page, kPageNumber)) {
    oem->DateTimePageNo.bPageNo = def->DateTimePageNo.bPageNo;
    changed = true;
  }
  FillWatermarkList(page, context);
  SelectWatermarkRow(page, context);
  for (const PlainCheck &c : kPlainChecks) Dlg_ShowCheck(page, c.id, *c.field(oem));
  Dlg_ShowCheck(page, kWatermark, oem->bWmk);
  Dlg_ShowCheck(page, kCopyProtect, oem->bCopyProtect);
  Dlg_ShowCheck(page, kHeaderFooter, oem->bHeadFooter);
  Dlg_ShowCheck(page, kOverlay, oem->bOverlay);
  Dlg_ShowCheck(page, kCreateForm, oem->bCreateForm);
  SelectOverlayRow(page, context);
  Dlg_SelectComboByValue(page, kSwitch, oem->nOverlay_Switch_op);
  WO_SelectCopyProtectItem(page, context, kCopyProtectMode);
  Dlg_SelectComboByValue(page, kHeaderFooterCombo, oem->nHFE_DevSetting);
  ShowOverlaySummary(page, context);
  if (changed) {
    Run(page, 0);
    Hints(page, context);
    Changed(page, oem);
    MyTab_SetModified(page, context, 1);
  }
  AfterChange(page, context);
  return 1;
}

// ---- Messages.
void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_4_104);
  WO_LoadSheetWatermarks(context);
  HoldWatermarkDrawing(context);
  for (int id : kOptionalIds)
    if (!Page_IsControlAvailable(context, id)) Dlg_ShowItem(page, id, 0);
  // Without the mode combo the setting button sits under the check box.
  const CmnDevCap *cap = Cap();
  const int cp = cap ? cap->nCapCopyProtect : 0;
  // The mode combo serves only the models with copy-protect types; without
  // it the setting button moves up under the check box.
  if (cp != 2 && cp != 3 && Dlg_HasItem(page, kCopyProtectMode)) {
    Dlg_ShowItem(page, kCopyProtectMode, 0);
    RECT check{}, button{};
    GetWindowRect(GetDlgItem(page, kCopyProtect), &check);
    GetWindowRect(GetDlgItem(page, kCopyProtectSetting), &button);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&check), 2);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&button), 2);
    MoveWindow(GetDlgItem(page, kCopyProtectSetting), check.left, check.bottom + 5, button.right - button.left,
               button.bottom - button.top, TRUE);
  }
  if (context) CheckStoredForms(page, context);
  if (context && WO_NormalizeOverlaySwitch(context)) Changed(page, Sheet_GetPrivateDevMode(context));
  // The device's overlays the sheet fetched when it opened are read from
  // that list, without asking the device again.
  WO_ResetDeviceOverlayTable(page, context);
  if (const PageWorkArea *work = Sheet_GetWorkArea(context); work && work->bOverlaysAcquired)
    WO_ParseDeviceOverlayList(page, context);
  if (context) MyTab_RegisterPageControls(page, context, kPageId);
}

// Activation with the shared folder's forms in use: the folder is read
// again.  The chosen forms are remembered by path first; the list's rows
// and the sheet's chosen entries name replaced entries afterwards.
bool RescanSharedForms(HWND page, const PageContext *context, ChosenPaths *chosen) {
  const int mode = OverlayMode();
  DevOption *dev = Sheet_GetDeviceOptions(context);
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  FormList *forms = mode == 1 || mode == 2 ? SheetForms(context) : nullptr;
  if (!forms || !dev || !oem || !SharedFormsInUse(context)) return false;
  Cmn_CheckSharedFolder(dev);
  if (!Cmn_IsFolderReadable(dev)) return false;
  auto pathOf = [&](SHORT position) {
    const FormEntry *e = position >= 0 ? FormAt(forms, position) : nullptr;
    return e && e->path ? std::u16string(e->path) : std::u16string();
  };
  chosen->front = pathOf(oem->nFormListPos);
  if (oem->bEnable2p) chosen->second = pathOf(oem->nFormListPos2p);
  SendDlgItemMessageW(page, kOverlayList, LB_RESETCONTENT, 0, 0);
  Form_ClearChosen(Sheet_GetWorkArea(context));
  WCHAR folder[sizeof dev->szSharedFormFolder / sizeof(WCHAR) + 1] = {};
  std::memcpy(folder, dev->szSharedFormFolder, sizeof dev->szSharedFormFolder);
  Form_ScanSharedFolder(forms, folder);
  return true;
}

int OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return FALSE;
  if (HWND sheet = GetParent(page)) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    if (tab) PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
  }
  ChosenPaths chosen;
  const bool rescanned = RescanSharedForms(page, context, &chosen);
  WO_CheckWatermarkFit(context, oem);
  if (Page_GetRefreshFlag(page)) {
    Page_RefreshAfterChange(page, context, kPageId, 1, 1, 3);
  } else {
    Run(page, 0);
    Hints(page, context);
    // N-up and booklet settings another host's sheet cannot take.
    for (int (*fix)(const PageContext *) : {Fix_NupForHost, Fix_BookletForHost})
      if (fix(context) == 1) {
        if (HWND sheet = GetParent(page)) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        EasySet_MarkModified(page, oem);
      }
    Run(page, 0);
    Hints(page, context);
  }
  // The picture's page: the job's paper in the job's orientation.
  if (PageWorkArea *work = Sheet_GetWorkArea(context); work && work->watermarks.pDrawing) {
    int32_t size[2] = {}, margins[4] = {};
    if (Paper_GetSizeAndMarginsCtx(nullptr, oem, oem->nPaperSize, 0, size, margins))
      WMark_SetPageGeometry(static_cast<WatermarkDrawInfo *>(work->watermarks.pDrawing), oem->nOrientation != 1,
                            SIZE{size[0], size[1]});
  }
  RebuildWatermarkDrawing(context);
  FillWatermarkList(page, context);
  Dlg_ShowCheck(page, kWatermark, oem->bWmk);
  SelectWatermarkRow(page, context);
  for (const PlainCheck &c : kPlainChecks) Dlg_ShowCheck(page, c.id, *c.field(oem));
  Dlg_ShowCheck(page, kHeaderFooter, oem->bHeadFooter);
  Dlg_ShowCheck(page, kCopyProtect, oem->bCopyProtect);
  Dlg_ShowCheck(page, kOverlay, oem->bOverlay);
  Dlg_ShowCheck(page, kCreateForm, oem->bCreateForm);
  if (HasCopyProtectModes()) {
    WO_FillCopyProtectCombo(page, context, kCopyProtectMode);
    WO_SelectCopyProtectItem(page, context, kCopyProtectMode);
  }
  FillOptionCombo<OptionTextExRecord>(page, kHeaderFooterCombo, BL_HFE_SelectDevSetting);
  Dlg_SelectComboByValue(page, kHeaderFooterCombo, oem->nHFE_DevSetting);
  FillOptionCombo<OptionTextRecord>(page, kSwitch, BL_Overlay_Switch);
  BuildOverlayList(page, context, rescanned ? &chosen : nullptr);
  if (OverlayMode() == 2 && oem->nOverlay_Switch_op == kOvlHostPrint && oem->nFormListPos == -1) {
    oem->nOverlay_Switch_op = kOvlNone;
    Changed(page, oem);
  }
  Dlg_SelectComboByValue(page, kSwitch, oem->nOverlay_Switch_op);
  SelectOverlayRow(page, context);
  ShowOverlaySummary(page, context);
  WO_UpdateControlStates(page, context);
  return FALSE;
}

int OnKillActive(HWND page, const PageContext *context) {
  if (WO_CheckOverlayBeforeLeave(context)) return FALSE;
  Msg_BoxInt(page, 7, 295, 0, MB_ICONEXCLAMATION, 0, 0);
  Page_SetMsgResult(page, context, DWLP_MSGRESULT, TRUE);
  return TRUE;
}

int OnCommand(HWND page, const PageContext *context, WPARAM wParam) {
  if (!context || !Sheet_GetPrivateDevMode(context)) return 0;
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == LBN_SELCHANGE && id == kWatermarkList) return OnWatermarkRow(page, context);
  if (code == LBN_SELCHANGE && id == kOverlayList) return OnOverlayRow(page, context);
  if (code == CBN_SELENDOK) {
    if (id == kSwitch) return OnOverlaySwitch(page, context);
    if (id == kHeaderFooterCombo || id == kCopyProtectMode) return OnCombo(page, context, id);
    return 0;
  }
  if (code != BN_CLICKED) return 0;
  for (const PlainCheck &c : kPlainChecks)
    if (c.id == id) return OnPlainCheck(page, context, c);
  switch (id) {
    case kWatermark: return OnWatermarkCheck(page, context);
    case kCopyProtect: return OnCopyProtectCheck(page, context);
    case kOverlay:
    case kCreateForm: return OnOverlayCheck(page, context, id);
    case kHeaderFooter: return OnHeaderFooterCheck(page, context);
    case kDefault: return OnDefault(page, context);
    case kWatermarkEdit: return OnWatermarkSetting(page, context);
    case kOverlayInfo:
    case kDevOverlayInfo: return OnOverlayInfo(page, context);
    case kDateTimeSetting: return OnPopup(page, context, DateTimePageEditDlg_Open);
    case kHeaderFooterSetting: return OnPopup(page, context, HeaderFooterDlg_Open);
    case kNumberingSetting: return OnPopup(page, context, NumberingDlg_Open);
    case kCopyProtectSetting: return OnPopup(page, context, OpenCopyProtect);
    case 1133:
    case 1134: WO_UpdateControlStates(page, context); return 1;
    default: return 0;
  }
}

// A row of the watermark or overlay list: the 16 x 16 mark of its kind
// (cell 0 a public watermark or shared form, cell 1 the user's own) when it
// has one, then its text.  Greyed rows: disabled ones and forms made for
// another resolution.
constexpr int kRowImage = 482, kRowMask = 483, kRowIcon = 16;

void DrawRowMark(HDC dc, int x, int y, const void *data) {
  const int cell = *static_cast<const int *>(data);
  HMODULE images = Module_GetImageResModule();
  HBITMAP image = LoadBitmapW(images, MAKEINTRESOURCEW(kRowImage));
  HBITMAP mask = LoadBitmapW(images, MAKEINTRESOURCEW(kRowMask));
  if (image && mask) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, mask);
    BitBlt(dc, x, y, kRowIcon, kRowIcon, memory, cell * kRowIcon, 0, SRCAND);
    SelectObject(memory, image);
    BitBlt(dc, x, y, kRowIcon, kRowIcon, memory, cell * kRowIcon, 0, SRCINVERT);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  if (image) DeleteObject(image);
  if (mask) DeleteObject(mask);
}

// `cell` -1: no mark.
void DrawListRow(const DRAWITEMSTRUCT *item, int cell, bool grey) {
  WCHAR text[300] = {};
  const LRESULT length = SendMessageW(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0);
  if (length >= 0 && length < 300) SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
  Dlg_DrawMarkedRow(item, text, grey, false, cell >= 0 ? DrawRowMark : nullptr, &cell);
}

void DrawWatermarkRow(const PageContext *context, const DRAWITEMSTRUCT *item) {
  const PageWorkArea *work = Sheet_GetWorkArea(context);
  const LONG row = static_cast<LONG>(item->itemID);
  const bool known = work && work->watermarks.pOrder && row >= 0 && row < work->watermarks.nOrder;
  DrawListRow(item, known ? (work->watermarks.pOrder[row].kind ? 0 : 1) : -1, false);
}

void DrawOverlayRow(const PageContext *context, const DRAWITEMSTRUCT *item) {
  // Device registrations have no resolution: their rows are plain.
  if (OverlayMode() == 0) return DrawListRow(item, -1, false);
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const LRESULT data = SendMessageW(item->hwndItem, LB_GETITEMDATA, item->itemID, 0);
  const auto *entry = data != LB_ERR ? reinterpret_cast<const FormEntry *>(data) : nullptr;
  const CmnDevCap *cap = Cap();
  const bool marks = cap && cap->bCapOverlay_Shared && entry && oem &&
                     !(oem->bEnable2p && oem->nOverlay_Switch_op == kOvlHostPrint);
  DrawListRow(item, marks ? (entry->shared ? 0 : 1) : -1, !entry || !Form_IsUsable(entry));
}

INT_PTR OnMeasureItem(MEASUREITEMSTRUCT *item) {
  if (!item || item->CtlType != ODT_COMBOBOX) return FALSE;
  if (item->CtlID == kSwitch || item->CtlID == kHeaderFooterCombo) {
    if (item->itemHeight < 21) item->itemHeight = 16;
    return TRUE;
  }
  if (item->CtlID == kCopyProtectMode) {
    item->itemHeight = 32;
    return TRUE;
  }
  return FALSE;
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  if (item && item->CtlID == kSwitch) {
    Page_DrawOwnerItem(page, item);
    return TRUE;
  }
  if (item && item->CtlID == kHeaderFooterCombo) {
    Stamp_DrawDeviceSettingItem(page, item);
    return TRUE;
  }
  if (item && item->CtlID == kWatermarkList) {
    DrawWatermarkRow(context, item);
    return TRUE;
  }
  if (item && item->CtlID == kOverlayList) {
    DrawOverlayRow(context, item);
    return TRUE;
  }
  if (item && item->CtlID == kCopyProtectMode) {
    WO_DrawCopyProtectItem(page, item);
    return TRUE;
  }
  return Page_DrawFrameItem(page, context, item, kPageId, kHintPlaces, std::size(kHintPlaces));
}

// The developer's check of whether the page's texts fit their controls.
void RunClipTest(HWND page, DWORD mode) {
  const int u = LOWORD(GetDialogBaseUnits());
  Dbg_PrintSection(u"Stamp/Composition Tab", 1);
  struct Item {
    int id, kind;
    const WCHAR *label;  // combo and list items under this label
    bool list;
    int extra;
  };
  const Item items[] = {
      {1131, 2, nullptr, false, 0}, {1132, 0, u"EasySet Combo", false, (u & ~1) + 34}, {1133, 1, nullptr, false, 0},
      {1134, 1, nullptr, false, 0}, {1208, 3, nullptr, false, 0}, {1280, 0, u"Watermark List", true, (u & ~1) + 16},
      {1255, 1, nullptr, false, 0}, {1276, 3, nullptr, false, 0}, {1205, 3, nullptr, false, 0},
      {1326, 0, u"Overlay List", true, 0}, {1279, 1, nullptr, false, 0}, {1164, 3, nullptr, false, 0},
      {1166, 1, nullptr, false, 0}, {2113, 3, nullptr, false, 0}, {2114, 3, nullptr, false, 0},
      {2115, 1, nullptr, false, 0}, {1202, 3, nullptr, false, 0}, {2116, 0, u"HeaderFooter Combo", false, 20},
      {1162, 1, nullptr, false, 0}, {1032, 1, nullptr, false, 0}, {1130, 1, nullptr, false, 0},
      {1201, 1, nullptr, false, 0}};
  for (const Item &i : items) {
    if (i.list) ClipTest_CheckListItems(page, i.id, i.label, i.extra, mode);
    else if (i.label) ClipTest_CheckComboItems(page, i.id, i.label, i.extra, mode);
    else ClipTest_CheckItem(page, i.id, i.kind, 0, mode);
  }
  Dbg_PrintSection(u"Stamp/Composition Tab", 0);
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return FALSE;
  switch (header->code) {
    case PSN_SETACTIVE: return OnSetActive(page, context);
    case PSN_KILLACTIVE: return OnKillActive(page, context);
    case PSN_APPLY: Sheet_NotifyHostItem(context, 6); return FALSE;
    case PSN_HELP:
      if (DWORD mode = ClipTest_IsEnabled(Sheet_GetPrinterHandle(context))) RunClipTest(page, mode);
      else Help_Show(page, HELP_CONTEXT, kPageHelp);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

void WO_LoadSheetWatermarks(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  HANDLE printer = Sheet_GetPrinterHandle(context);
  ModelContext *ctx = Ctx_Current();
  if (!work || !printer || work->watermarks.pOrder) return;
  SettingsImage *image = SetImage_New();
  if (!image) return;
  WCHAR key[kPrinterUserKeyChars] = {};
  const bool haveKey = ctx && Cmn_BuildPrinterUserKey(printer, ctx->vendorKeyName, key, kPrinterUserKeyChars);
  WMark_ReadPublic(printer, image);
  if (haveKey) WMark_ReadPrivate(key, image);
  WMark_ReadOrder(haveKey ? key : u"", image);
  // The sheet takes the lists over; the image's pointers are cleared so it
  // frees nothing of them.
  SheetWatermarks &w = work->watermarks;
  w.pPublic = image->publicWmk, w.nPublic = static_cast<LONG>(image->publicCount);
  w.pPrivate = image->privateWmk, w.nPrivate = static_cast<LONG>(image->privateCount);
  static_assert(sizeof(WmkListEntry) == sizeof(WatermarkOrderEntry));
  w.pOrder = reinterpret_cast<WmkListEntry *>(image->order), w.nOrder = static_cast<LONG>(image->orderCount);
  image->publicWmk = nullptr, image->privateWmk = nullptr, image->order = nullptr;
  image->publicCount = image->privateCount = image->orderCount = 0;
  SetImage_Delete(image);
}

void WO_ReleaseSheetWatermarks(const PageContext *context) { SheetLists_FreeWatermarks(Sheet_GetWorkArea(context)); }

int WO_NormalizeOverlaySwitch(const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem || oem->nOverlay_Switch_op != kOvlCreateShare) return 0;
  // A form is made in the shared folder only where the folder takes a file.
  Ovl_FixSharedFolderSwitch(context, oem);
  return oem->nOverlay_Switch_op != kOvlCreateShare;
}

int WO_CheckOverlayBeforeLeave(const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem || OverlayMode() != 2 || oem->nOverlay_Switch_op != kOvlHostPrint) return 1;
  const FormList *forms = SheetForms(context);
  if (!forms || (!Form_FirstEntry(forms) && !Form_FirstSharedEntry(forms))) return 0;
  return oem->nFormListPos != -1;
}

void WO_UpdateControlStates(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  const CmnDevCap *cap = Cap();
  // What the constraint run disabled stays disabled.
  const bool headerFooterHeld = HeaderFooterHeld();
  if (headerFooterHeld) {
    Dlg_EnableItem(page, kHeaderFooter, 0);
    Dlg_EnableItem(page, kHeaderFooterCombo, 0);
  } else {
    Dlg_EnableItem(page, kHeaderFooterCombo, oem->bHeadFooter);
  }
  Dlg_EnableItem(page, kHeaderFooterSetting, oem->bHeadFooter && !headerFooterHeld);
  Dlg_EnableItem(page, kCopyProtectSetting, oem->bCopyProtect);
  Page_UpdatePrinterInfoButton(page, context);
  const bool connection = Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(context)) != 0;
  // A 32-bit application printing to a connection on another host's sheet
  // cannot draw watermarks: the watermark goes off, and the sheet is told
  // like for any other change.
  if (connection && !Sheet_IsUICoreSheet(context) && Cmn_IsHostSplwow64()) {
    Dlg_EnableItem(page, kWatermark, 0);
    if (oem->bWmk) {
      oem->bWmk = 0;
      Dlg_ShowCheck(page, kWatermark, 0);
      Changed(page, oem);
    }
  }
  Dlg_EnableItem(page, kWatermarkList, oem->bWmk);
  Dlg_EnableItem(page, kWatermarkEdit, oem->bWmk);
  const int mode = OverlayMode();
  if (mode == 2) {
    const BYTE op = oem->nOverlay_Switch_op;
    const bool summary = op == kOvlNone || op == kOvlDevicePrint || (op == kOvlHostPrint && oem->bEnable2p);
    if (summary && Page_IsControlAvailable(context, kOverlaySummary)) {
      Dlg_ShowItem(page, kOverlayList, 0);
      Dlg_ShowItem(page, kOverlaySummary, 1);
    } else if (Page_IsControlAvailable(context, kOverlayList)) {
      Dlg_ShowItem(page, kOverlayList, 1);
      Dlg_ShowItem(page, kOverlaySummary, 0);
    }
    Dlg_EnableItem(page, kSwitch, !ConstraintHeld(kSwitch));
    Dlg_EnableItem(page, kOverlayList,
                   op != kOvlCreate && op != kOvlDevicePrint && op != kOvlCreateShare && !ConstraintHeld(kOverlayList));
    Dlg_EnableItem(page, kOverlaySummary,
                   (op == kOvlDevicePrint && !ConstraintHeld(kOverlaySummary)) || (op == kOvlHostPrint && oem->bEnable2p));
    Dlg_EnableItem(page, kDevOverlayInfo,
                   (op == kOvlHostPrint || op == kOvlDevicePrint) && !ConstraintHeld(kDevOverlayInfo));
  } else if (mode >= 0) {
    // Two forms are summed up in the edit in the list's place.
    if (oem->bOverlay && oem->bEnable2p && Page_IsControlAvailable(context, kOverlaySummary)) {
      Dlg_ShowItem(page, kOverlayList, 0);
      Dlg_ShowItem(page, kOverlaySummary, 1);
      Dlg_EnableItem(page, kOverlaySummary, 1);
    } else if (Page_IsControlAvailable(context, kOverlayList)) {
      Dlg_ShowItem(page, kOverlayList, 1);
      Dlg_ShowItem(page, kOverlaySummary, 0);
    }
  }
  // Forms made on the host: a connection that spools through the print
  // processor cannot take them, and on newer systems a form does not print
  // together with a watermark, tab sheets or the driver's copy protection.
  bool overlayHeld = false, createHeld = false;
  if (connection && Sheet_IsUICoreSheet(context) && cap) {
    const DevOption *dev = Sheet_GetDeviceOptions(context);
    if (cap->bCapEMFSpool && dev && dev->EMFSpool) {
      overlayHeld = true;
      createHeld = !Cmn_IsVistaOrLater();
    } else if (Cmn_IsVistaOrLater()) {
      overlayHeld = oem->bWmk || (oem->CoverMFP.bUsePerPageSet && Sheet_HasPerPageEntries(context, 0)) ||
                    (oem->bCopyProtect && cap->nCapCopyProtect == 256);
    }
  }
  Dlg_EnableItem(page, kCreateForm, !createHeld && !oem->bOverlay);
  Dlg_EnableItem(page, kOverlay, !overlayHeld && !oem->bCreateForm && OverlayRows(page) > 0);
  if (mode == 0 || mode == 1) {
    Dlg_EnableItem(page, kOverlayList, oem->bOverlay || OverlayRows(page) == 0);
    const bool twoForms = cap && cap->nCapSoftOverlay_DlgType == 2;
    Dlg_EnableItem(page, kOverlayInfo, twoForms ? (oem->bOverlay || !oem->bEnable2p) : !oem->bCreateForm);
  }
  Dlg_EnableItem(page, kHeaderFooterSetting, oem->bHeadFooter && !headerFooterHeld);
  if (HasCopyProtectModes()) Dlg_EnableItem(page, kCopyProtectMode, oem->bCopyProtect);
  Dlg_EnableItem(page, kCopyProtectSetting, oem->bCopyProtect);
  Dlg_EnableItem(page, kDateTimeSetting, oem->DateTimePageNo.bDateTime || oem->DateTimePageNo.bPageNo);
  Dlg_EnableItem(page, kNumberingSetting, oem->bNumbering);
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

void WO_RefreshControlStates(HWND page, const PageContext *context) { WO_UpdateControlStates(page, context); }

INT_PTR Prc_DocWOProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  // Made at each message: the device module's hook in it must be the loaded
  // module's, also after that module was unloaded and loaded again.
  const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      return FALSE;
    case WM_DESTROY:
      ReleaseWatermarkDrawing(context);
      WO_ReleaseSheetWatermarks(context);
      if (context) MyTab_UnregisterPageControls(page, context, kPageId);
      if (PageWorkArea *work = Sheet_GetWorkArea(context)) {
        // The chosen forms are entries of the list that goes now.
        Form_ReleaseChosen(work);
        if (work->pFormList) Form_CloseList(work->pFormList);
        if (work->pDevOvlList) DevOvl_CloseList(work->pDevOvlList);
        work->pFormList = nullptr;
        work->pDevOvlList = nullptr;
      }
      return TRUE;
    case WM_PAINT:
      return Page_OnPaintLogoLayout(page, wParam, lParam);
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_MEASUREITEM:
      return OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT *>(lParam));
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_CONTEXTMENU:
      MyTab_OnPageContextMenu(page, kPageId, wParam, lParam, kHelpTable);
      return TRUE;
    case WM_HELP:
      Page_ShowControlHelp(page, message, wParam, lParam, kHelpTable);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    default:
      return FALSE;
  }
}

const DWORD *WO_HelpPairs() { return kHelpTable; }

// The Stamp/Composition page.  Like every page it keeps no copy of the
// settings: activation refills the controls from the sheet's private
// settings, each change runs the constraint engine and puts back every field
// it touched when refused, and the popups behind the setting buttons change
// the settings only when they answer OK.
#include "composition/composition.h"

#include <algorithm>
#include <string>

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "availability/availability.h"
#include "builtin_tables/builtin_tables.h"
#include "commctrl.h"
#include "constraint/cst_checks.h"
#include "composition/device_overlays.h"
#include "context/model_context.h"
#include "devcom/auth/auth_settings.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "dialog_helpers/dialog_items.h"
#include "fixups/fixups.h"
#include "help_files/help_files.h"
#include "hint_panel/hint_panel.h"
#include "host/host.h"
#include "locale_defaults/locale_defaults.h"
#include "option_host/option_host.h"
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
#include "transfer/transfer_store.h"
#include "user_helpers/user_helpers.h"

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
enum : BYTE { kOvlNone = 0, kOvlCreate = 1, kOvlHostPrint = 2, kOvlDevicePrint = 3, kOvlCreateShare = 4 };

CmnDevCap *Cap() {
  ModelContext *ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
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

// Selects the row of wWmkListPos and gives its watermark to WmkInfo.
void SelectWatermarkRow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  Wmk_SyncSelection(context, oem);
  SendDlgItemMessageW(page, kWatermarkList, LB_SETCURSEL, oem->wWmkListPos, 0);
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
  oem->bWmk = Dlg_ReadCheck(page, kWatermark, old);
  if (oem->bWmk) ReadWatermarkRow(page, context);
  if (Refused(Run(page, kWatermark))) {
    oem->bWmk = old;
    Dlg_ShowCheck(page, kWatermark, old);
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
  if (Refused(Run(page, kWatermarkList))) {
    // The position and the watermark it chose go back together.
    oem->wWmkListPos = old;
    std::memcpy(&oem->WmkInfo, &oldInfo, sizeof oldInfo);
    SendDlgItemMessageW(page, kWatermarkList, LB_SETCURSEL, old, 0);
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
  }
  SetDlgItemTextW(page, kOverlaySummary, text);
}

// ---- Host forms (overlay modes 1 and 2).
bool SharedFormsInUse(const PageContext *context) {
  const CmnDevCap *cap = Cap();
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  return cap && cap->bCapOverlay_Shared && dev && dev->Overlay_Shared == 1;
}

// The sheet's form list, opened at the first use and kept for the sheet.
FormList *SheetForms(const PageContext *context) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  ModelContext *ctx = Ctx_Current();
  HANDLE printer = Sheet_GetPrinterHandle(context);
  if (!work || !ctx || !printer) return nullptr;
  if (!work->pFormList) {
    WCHAR name[MAX_PATH] = {}, driver[MAX_PATH] = {}, vendor[256] = {};
    if (!Cmn_GetPrinterName(printer, name, MAX_PATH) || !Cmn_GetDriverName(printer, driver, MAX_PATH)) return nullptr;
    std::memcpy(vendor, ctx->vendorKeyName, sizeof vendor - sizeof vendor[0]);
    work->pFormList = Form_OpenList(vendor, name, driver, Sheet_GetDeviceOptions(context));
  }
  return work->pFormList;
}

// The resolution class of the job's resolution; -1 when the model lists
// no such resolution.
int JobResolutionClass(const OEMDEV *oem) {
  const CmnDevCap *cap = Cap();
  ResolutionClassList classes{};
  if (!cap || !Cst_InitResolutionClasses(&classes, nullptr)) return -1;
  int cls = -1;
  for (const DevCapResolution *r = cap->pResolution; r && r->h.dwSize && r->h.szKeyword[0];
       r = reinterpret_cast<const DevCapResolution *>(reinterpret_cast<const BYTE *>(r) + r->h.dwSize))
    if (r->h.nValue == oem->byResolution) {
      char keyword[33] = {};
      std::memcpy(keyword, r->h.szKeyword, 32);
      cls = Cst_ResolutionClassOf(&classes, keyword);
      // A resolution the class table does not name goes by its dots per
      // inch, as forms do.
      if (cls < 0) cls = r->wResolutionX == 1200 ? 1 : r->wResolutionX == 600 ? 2 : 0;
      break;
    }
  Cst_FreeResolutionClasses(&classes);
  return cls;
}

// Rows of the plain list, in the order positions count them: the shared
// forms (while sharing is in use), then the user's own.
void BuildOverlayList(HWND page, const PageContext *context) {
  HWND list = GetDlgItem(page, kOverlayList);
  if (!list) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const FormList *forms = OverlayMode() >= 1 ? SheetForms(context) : nullptr;
  const int job = JobResolutionClass(Sheet_GetPrivateDevMode(context));
  auto add = [&](FormEntry *e) {
    for (; e; e = e->next) {
      // Forms made at another resolution than the job's are listed but marked.
      Form_SetUsable(e, Form_GetResolutionClass(e) == job ? 1 : 0);
      const WCHAR *file = e->path ? e->path : u"";
      for (const WCHAR *c = file; *c; ++c)
        if (*c == u'\\' || *c == u'/') file = c + 1;
      const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file));
      if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(e));
    }
  };
  if (forms) {
    if (SharedFormsInUse(context)) add(Form_FirstSharedEntry(forms));
    add(Form_FirstEntry(forms));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

int OverlayRows(HWND page) {
  const LRESULT n = SendDlgItemMessageW(page, kOverlayList, LB_GETCOUNT, 0, 0);
  return n > 0 ? static_cast<int>(n) : 0;
}

// Printing with a host form: a position that names no row is chosen again
// (the first form), never taken for another row; no rows, no choice.
void SelectOverlayRow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!Dlg_HasItem(page, kOverlayList) || oem->nOverlay_Switch_op != kOvlHostPrint || OverlayMode() != 2) return;
  if (oem->bEnable2p) {
    SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  const int rows = OverlayRows(page);
  const SHORT old = oem->nFormListPos, old2 = oem->nFormListPos2p;
  if (oem->nFormListPos < 0 || oem->nFormListPos >= rows) oem->nFormListPos = rows ? 0 : -1;
  if (oem->nFormListPos2p >= rows) oem->nFormListPos2p = -1;
  if (oem->nFormListPos != old || oem->nFormListPos2p != old2) Changed(page, oem);
  SendDlgItemMessageW(page, kOverlayList, LB_SETCURSEL, static_cast<WPARAM>(oem->nFormListPos), 0);
}

int OnOverlayRow(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  const LRESULT row = SendDlgItemMessageW(page, kOverlayList, LB_GETCURSEL, 0, 0);
  if (row < 0) return 1;
  const SHORT old = oem->nFormListPos;
  oem->nFormListPos = static_cast<SHORT>(row);
  if (Refused(Run(page, kOverlayList))) {
    oem->nFormListPos = old;
    SelectOverlayRow(page, context);
  }
  Hints(page, context);
  if (oem->nFormListPos != old) Changed(page, oem);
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
    {kCopyProtect, [](OEMDEV *o) { return &o->bCopyProtect; }, true},
    {kDateTime, [](OEMDEV *o) { return &o->DateTimePageNo.bDateTime; }, false},
    {kPageNumber, [](OEMDEV *o) { return &o->DateTimePageNo.bPageNo; }, false},
    {kNumbering, [](OEMDEV *o) { return &o->bNumbering; }, false},
    {kOverlay, [](OEMDEV *o) { return &o->bOverlay; }, true},
    {kCreateForm, [](OEMDEV *o) { return &o->bCreateForm; }, true},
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
    }
    if (oem->nCSE_CopyProtectOp != old) Changed(page, oem);
  }
  Hints(page, context);
  AfterChange(page, context);
  return 1;
}

// ---- Popups: until their dialogs are built the launchers answer Cancel,
// and the page then only redraws its picture.
int OnPopup(HWND page, const PageContext *context, int (*open)(HWND, LPARAM), bool status = true) {
  if (status) Sheet_SetStatusValue(context, 1);
  const int answer = open(page, reinterpret_cast<LPARAM>(context));
  if (status) Sheet_SetStatusValue(context, 0);
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (answer == 1) {
    Dlg_ShowCheck(page, kDateTime, oem->DateTimePageNo.bDateTime);
    Dlg_ShowCheck(page, kPageNumber, oem->DateTimePageNo.bPageNo);
    Dlg_SelectComboByValue(page, kHeaderFooterCombo, oem->nHFE_DevSetting);
    Dlg_SelectComboByValue(page, kCopyProtectMode, oem->nCSE_CopyProtectOp);
    FillWatermarkList(page, context);
    SelectWatermarkRow(page, context);
    ShowOverlaySummary(page, context);
    Changed(page, oem);
  }
  AfterChange(page, context);
  return 1;
}

int OpenCopyProtect(HWND owner, LPARAM context) {
  const CmnDevCap *cap = Cap();
  if (cap && cap->nCapCopyProtect_DlgType == 3) return CopyProtectEdit198Dlg_Open(owner, context);
  if (cap && cap->nCapCopyProtect != 2 && cap->nCapCopyProtect != 3) return CopyProtectDlg_Open(owner, context);
  return CopySecurityEditDlg_Open(owner, context);
}

int OpenOverlayInfo(HWND owner, LPARAM context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(reinterpret_cast<const PageContext *>(context));
  if (OverlayMode() == 2 && oem && oem->nOverlay_Switch_op == kOvlDevicePrint)
    return DevOverlayInfoDlg_Open(owner, context);
  return OverlayInfoDlg_Open(owner, context);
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
  Dlg_ShowCheck(page, kHeaderFooter, oem->bHeadFooter);
  SelectOverlayRow(page, context);
  Dlg_SelectComboByValue(page, kSwitch, oem->nOverlay_Switch_op);
  Dlg_SelectComboByValue(page, kCopyProtectMode, oem->nCSE_CopyProtectOp);
  Dlg_SelectComboByValue(page, kHeaderFooterCombo, oem->nHFE_DevSetting);
  ShowOverlaySummary(page, context);
  if (changed) {
    Run(page, 0);
    Hints(page, context);
    Changed(page, oem);
  }
  AfterChange(page, context);
  return 1;
}

// ---- Messages.
void OnInitDialog(HWND page, LPARAM lParam) {
  const PageContext *context = Page_InitDocumentPage(page, lParam, kPageId, CT_Property_4_104);
  WO_LoadSheetWatermarks(context);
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
  if (context && WO_NormalizeOverlaySwitch(context)) Changed(page, Sheet_GetPrivateDevMode(context));
  WO_ResetDeviceOverlayTable(page, context);
}

int OnSetActive(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return FALSE;
  if (HWND sheet = GetParent(page)) {
    HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    if (tab) PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
  }
  if (Page_GetRefreshFlag(page)) {
    Page_RefreshAfterChange(page, context, kPageId, 1, 1, 3);
  } else {
    Run(page, 0);
    Hints(page, context);
  }
  FillWatermarkList(page, context);
  Dlg_ShowCheck(page, kWatermark, oem->bWmk);
  SelectWatermarkRow(page, context);
  for (const PlainCheck &c : kPlainChecks) Dlg_ShowCheck(page, c.id, *c.field(oem));
  Dlg_ShowCheck(page, kHeaderFooter, oem->bHeadFooter);
  Dlg_SelectComboByValue(page, kCopyProtectMode, oem->nCSE_CopyProtectOp);
  FillOptionCombo<OptionTextExRecord>(page, kHeaderFooterCombo, BL_HFE_SelectDevSetting);
  Dlg_SelectComboByValue(page, kHeaderFooterCombo, oem->nHFE_DevSetting);
  FillOptionCombo<OptionTextRecord>(page, kSwitch, BL_Overlay_Switch);
  BuildOverlayList(page, context);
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
    case kHeaderFooter: return OnHeaderFooterCheck(page, context);
    case kDefault: return OnDefault(page, context);
    case kWatermarkEdit: return OnPopup(page, context, WatermarkSettingDlg_Open);
    case kOverlayInfo:
    case kDevOverlayInfo: return OnPopup(page, context, OpenOverlayInfo);
    case kDateTimeSetting: return OnPopup(page, context, DateTimePageEditDlg_Open);
    case kHeaderFooterSetting: return OnPopup(page, context, HeaderFooterDlg_Open);
    case kNumberingSetting: return OnPopup(page, context, NumberingDlg_Open);
    case kCopyProtectSetting: return OnPopup(page, context, OpenCopyProtect);
    case 1133:
    case 1134: WO_UpdateControlStates(page, context); return 1;
    default: return 0;
  }
}

INT_PTR OnDrawItem(HWND page, const PageContext *context, const DRAWITEMSTRUCT *item) {
  return Page_DrawFrameItem(page, context, item, kPageId, kHintPlaces, std::size(kHintPlaces));
}

INT_PTR OnNotify(HWND page, const PageContext *context, const NMHDR *header) {
  if (!context) return FALSE;
  switch (header->code) {
    case PSN_SETACTIVE: return OnSetActive(page, context);
    case PSN_KILLACTIVE: return OnKillActive(page, context);
    case PSN_APPLY: Sheet_NotifyHostItem(context, 6); return FALSE;
    case PSN_HELP: Help_Show(page, HELP_CONTEXT, kPageHelp); return FALSE;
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
  const DevOption *dev = Sheet_GetDeviceOptions(context);
  if (!oem || oem->nOverlay_Switch_op != kOvlCreateShare) return 0;
  if (dev && dev->Overlay_Shared == 1) return 0;
  oem->nOverlay_Switch_op = kOvlCreate;
  return 1;
}

int WO_CheckOverlayBeforeLeave(const PageContext *context) {
  const OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem || OverlayMode() != 2 || oem->nOverlay_Switch_op != kOvlHostPrint) return 1;
  return oem->nFormListPos != -1;
}

void WO_UpdateControlStates(HWND page, const PageContext *context) {
  OEMDEV *oem = Sheet_GetPrivateDevMode(context);
  if (!oem) return;
  Dlg_EnableItem(page, kHeaderFooterCombo, oem->bHeadFooter);
  Dlg_EnableItem(page, kHeaderFooterSetting, oem->bHeadFooter);
  Dlg_EnableItem(page, kCopyProtectSetting, oem->bCopyProtect);
  Dlg_EnableItem(page, kCopyProtectMode, oem->bCopyProtect);
  Page_UpdatePrinterInfoButton(page, context);
  // A 32-bit application printing to a connection on another host's sheet
  // cannot draw watermarks: the watermark goes off, and the sheet is told
  // like for any other change.
  if (Cmn_IsPrinterKeyMissing(Sheet_GetPrinterHandle(context)) && !Sheet_IsUICoreSheet(context) &&
      Cmn_IsHostSplwow64()) {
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
    Dlg_EnableItem(page, kSwitch, 1);
    Dlg_EnableItem(page, kOverlayList, op == kOvlNone || op == kOvlHostPrint);
    Dlg_EnableItem(page, kOverlaySummary, op == kOvlDevicePrint || (op == kOvlHostPrint && oem->bEnable2p));
    Dlg_EnableItem(page, kDevOverlayInfo, op == kOvlHostPrint || op == kOvlDevicePrint);
  } else if (mode >= 0) {
    Dlg_EnableItem(page, kOverlayList, oem->bOverlay);
    Dlg_EnableItem(page, kCreateForm, !oem->bOverlay);
    Dlg_EnableItem(page, kOverlay, !oem->bCreateForm &&
                                       SendDlgItemMessageW(page, kOverlayList, LB_GETCOUNT, 0, 0) > 0);
    Dlg_EnableItem(page, kOverlayInfo, !oem->bCreateForm);
  }
  Dlg_EnableItem(page, kDateTimeSetting, oem->DateTimePageNo.bDateTime || oem->DateTimePageNo.bPageNo);
  Dlg_EnableItem(page, kNumberingSetting, oem->bNumbering);
  if (!Sheet_CanChange(context))
    for (int id : kReadOnlyIds) Dlg_EnableItem(page, id, 0);
}

void WO_RefreshControlStates(HWND page, const PageContext *context) { WO_UpdateControlStates(page, context); }

INT_PTR Prc_DocWOProc_Impl(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  Page_BindInstance(message, lParam);
  static const PageHookChain chain = Page_ChainFor(kPageId);
  INT_PTR result = 0;
  if (Page_RunHookChain(chain, page, message, wParam, lParam, &result)) return result;
  const auto *context = reinterpret_cast<const PageContext *>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog(page, lParam);
      return FALSE;
    case WM_DESTROY:
      WO_ReleaseSheetWatermarks(context);
      if (PageWorkArea *work = Sheet_GetWorkArea(context); work && work->pFormList) {
        Form_CloseList(work->pFormList);
        work->pFormList = nullptr;
      }
      return TRUE;
    case WM_PAINT:
      return Page_OnPaintLogoLayout(page, wParam, lParam);
    case WM_DRAWITEM:
      return OnDrawItem(page, context, reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    case WM_NOTIFY:
      return OnNotify(page, context, reinterpret_cast<const NMHDR *>(lParam));
    case WM_HELP:
    case WM_CONTEXTMENU:
      Page_ShowControlHelp(page, message, wParam, lParam, kHelpTable);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(page, context, wParam);
    default:
      return FALSE;
  }
}

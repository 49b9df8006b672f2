/*
 * Decides which dialog controls the current printer model offers. A table ties groups of control
 * ids to conditions over the model's capabilities, and some conditions also look at the sheet that
 * asks. An id outside the table counts as available; one inside it needs a current model with
 * capabilities before its condition is run. The same table answers for one given sheet or for the
 * model as a whole. Two further questions, on colour matching detail and fixed stamps, are
 * answered by walking the model's option lists.
 */
#include "availability/availability.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/public_update.h"
#include "features/builtin_list_ids.h"
#include "features/option_records.h"
#include "dialog_helpers/dialog_helpers.h"
#include "records/oemdev.h"
#include "user_helpers/user_helpers.h"

namespace {

// What the conditions read.
struct Env {
  // Refers into the current model, so an Env is built for one question and not kept.
  const CmnDevCap &c;
  const ModelContext &model;
  // Null when Model_OffersControl asks; the conditions of 1108, 2220 and 2280 pass it on to sheet
  // lookups.
  const PageContext *context;
  bool core;  // a sheet of the UI core
};

// Walks packed records up to the one with an empty keyword, which is not counted. A null list
// counts as 0.
template <typename Entry>
int CountEntries(const Entry *list) {
  int n = 0;
  for (const BYTE *p = reinterpret_cast<const BYTE *>(list); p;) {
    const auto *e = reinterpret_cast<const Entry *>(p);
    if (!e->h.szKeyword[0]) break;
    ++n;
    // Records may be longer than the struct, so the step is their own size. A smaller size, zero
    // included, is replaced by the struct's, which keeps the walk moving.
    p += e->h.dwSize >= sizeof *e ? e->h.dwSize : sizeof *e;
  }
  return n;
}

bool HasTwoColor(const CmnDevCap &c) {
  for (const BYTE *p = reinterpret_cast<const BYTE *>(c.pSelectColor); p;) {
    const auto *e = reinterpret_cast<const DevCapSelectColor *>(p);
    if (!e->h.szKeyword[0]) return false;
    // The bound is the field's size, so a keyword that fills it without a terminator is not read
    // past its end.
    if (std::strncmp(e->h.szKeyword, "2Color", sizeof e->h.szKeyword) == 0) return true;
    p += e->h.dwSize >= sizeof *e ? e->h.dwSize : sizeof *e;
  }
  return false;
}

// Without a usable printer handle the answer is false, so the conditions that exclude mono drivers
// then rest on the capabilities alone.
bool MonoDriver(const Env &e) {
  HANDLE printer = Sheet_GetPrinterHandle(e.context);
  return printer && printer != INVALID_HANDLE_VALUE && Prn_IsMonoDriver(printer, nullptr);
}

// With bCapOverlay set, type 2 offers 3103 to 3107 but not 1205 or 2533; type 1 offers 1205, 1276,
// 2533 and 3106; type 0 offers 1205 and 2533 but neither 1276 nor 3106.
constexpr int kOverlaySoft = 1, kOverlayPrinter = 0, kOverlayBoth = 2;
constexpr int kSelectColorDisable = 0, kSelectColorCombo = 1, kSelectColorRadio = 2;
constexpr uint8_t kDmColorSelect = 3;

// On a core sheet types 1 and 2 both pass. On other sheets only type 1 does, as type 2 brings
// 1060, 1061 and 1292 there instead.
bool SelectColorCombo(const Env &e) {
  return e.core ? e.c.nCapSelectColorUI != kSelectColorDisable : e.c.nCapSelectColorUI == kSelectColorCombo;
}

using Condition = bool (*)(const Env &);
// The list only refers to its ids; they last as long as the table because kRows is initialised in
// place at namespace scope.
struct Row {
  std::initializer_list<int> ids;
  Condition available;
};

// The lambda captures nothing, which lets it convert to the plain function pointer in Condition.
// Any nonzero value passes, so it also serves fields that hold a type, such as nCapCopyProtect.
#define ON(field) [](const Env &e) { return e.c.field != 0; }

// An id belongs in one row only, since RowOf stops at the first match and a second row would go
// unread. Taking an id out of the row that returns false shows it, because unlisted ids count as
// available.
const Row kRows[] = {
    {{1003, 1005}, [](const Env &e) { return !e.c.bCapMediaTypeDetail; }},
    {{1007}, [](const Env &) { return ColorMatch_OffersDetail(); }},
    {{1119, 1168, 1310, 2346, 2347, 2348, 3051, 3157, 3158, 3160, 3433, 3434},
     [](const Env &) { return false; }},
    {{1009, 1167}, ON(bCapTonerSave)},
    {{1013, 1165, 1297}, [](const Env &e) { return CountEntries(e.c.pResolution) >= 2; }},
    {{1014, 1111, 1203}, ON(bCapCollate)},
    {{1018, 1145, 2242}, ON(bCapJobOffset)},
    {{1021, 1182, 1184, 1185, 1186, 2203}, ON(bCapDivideOutput)},
    {{1026, 1047, 2197}, ON(bCapStaple)},
    {{1029, 1050, 2198}, ON(bCapHolePunch)},
    {{1031, 1296, 2210}, ON(bCapEngine2in1)},
    {{1035, 1147, 1294, 2211}, ON(bCapChapter)},
    {{1037, 1053, 2199}, ON(bCapFolding)},
    {{1044, 2202}, ON(bCapTrim)},
    {{1052, 1288, 2224}, ON(bCapBindingShift)},
    {{1055, 2208}, ON(bCapTandem)},
    {{1060, 1061, 1292}, [](const Env &e) { return !e.core && e.c.nCapSelectColorUI == kSelectColorRadio; }},
    {{1108},
     [](const Env &e) {
       if (!e.c.bCapMediaTypeDetail && !e.c.bCapPaperSourceTraySetting) return false;
       // Media type detail without the tray setting is enough; the chosen tray matters only once
       // the tray setting exists.
       if (!e.c.bCapPaperSourceTraySetting) return true;
       const OEMDEV *o = Sheet_GetPrivateDevMode(e.context);
       // The first tray record is taken as the automatic one. If its value is 7, a default source
       // of 7 hides the control and 8 shows it; without tray records, -1 is compared.
       const int autoTray = e.model.trayRecords ? e.model.trayRecords[0].value : -1;
       return !o || o->nDefaultSource != autoTray;
     }},
    {{1128}, [](const Env &e) { return e.c.bCapBookletPrint && (e.core || Cmn_GetOSVersionCode() != 0); }},
    {{1129}, ON(bCapQualityOption)},
    {{1136, 1138, 1140, 1285}, ON(bCapJobRetention)},
    {{1142, 1144, 2205}, ON(bCapOutputOrder)},
    {{1154, 1155, 1214, 1321, 1322}, ON(bCapOHP_Interleave)},
    {{1157, 1216, 1325, 1328, 2277, 2278}, ON(bCapPICover)},
    {{1159, 1215, 1222, 2214}, ON(bCapPerPageSetting)},
    {{1162, 1202, 2116, 2194}, ON(bCapHeaderFooterNumber_HF)},
    {{1164, 1166, 2191}, ON(nCapCopyProtect)},
    {{1177, 1179, 2204}, ON(bCapOutputTray)},
    {{1183, 2207}, ON(bCapPileMode)},
    {{1193, 1195}, ON(bCapPaperOption1)},
    {{1194, 1196}, ON(bCapPaperOption2)},
    {{1204}, ON(bCapPrintPosition)},
    {{1205, 1219, 1279}, [](const Env &e) { return e.c.bCapOverlay && e.c.nCapOverlay_DlgType != kOverlayBoth; }},
    {{1210}, ON(bCapPrinterOverlay_DLMgr)},
    {{1212, 1291, 2212}, ON(bCapImageShift)},
    {{1218, 1233, 1880, 2501}, ON(bCapEmailNotify)},
    {{1220}, [](const Env &e) { return e.c.bCapAccountTrackSetting && e.c.bCapMultiDepartmentMng; }},
    {{1229}, ON(bCapAccountTrackSetting)},
    {{1230, 2209}, ON(bCapAdhesiveBind)},
    {{1276}, [](const Env &e) { return e.c.bCapOverlay && e.c.nCapOverlay_DlgType == kOverlaySoft; }},
    {{1287}, ON(bCapPaperSourceTraySetting)},
    {{1290}, [](const Env &e) { return e.core && e.c.bCapSaveBlankPaper; }},
    {{1295}, ON(bCapDlg_ColorAdjust)},
    {{1298, 2213}, ON(bCapGlossyMode)},
    {{1299, 1300, 2544}, [](const Env &e) { return e.core && e.c.nCapImageCompression; }},
    {{1304, 1307}, [](const Env &e) { return e.core && e.c.bCapPattern; }},
    {{1319, 1320}, [](const Env &e) { return e.c.bCapOHP_Interleave && e.c.bCapOHP_Interleave_op; }},
    {{1326}, ON(bCapOverlay)},
    {{1780, 2200}, ON(bCapCenterStaple)},
    {{1781, 2201}, ON(bCapCenterErase)},
    {{1832, 1833}, SelectColorCombo},
    {{1834, 1835}, [](const Env &e) { return HasTwoColor(e.c) && e.c.nCapSelectColorUI != kSelectColorDisable; }},
    {{1866, 1867}, [](const Env &e) { return e.c.bCapUserAuthentication || e.c.bCapUserAuthentication2; }},
    {{1868, 1869, 1875}, [](const Env &e) { return e.c.bCapAccountTrackSetting && !e.c.bCapMultiDepartmentMng; }},
    {{1898}, ON(bCapMediaTypeDetail)},
    {{2113, 2114, 2115, 2192, 2193}, ON(bCapDateTimePage)},
    {{2117, 2118, 2206}, ON(bCapPaperArrangement)},
    {{2170, 2504},
     [](const Env &e) {
       return e.c.bCapUserAuthentication || e.c.bCapUserAuthentication2 || e.c.bCapAccountTrackSetting;
     }},
    {{2220}, [](const Env &e) { return e.c.nCapSelectColorUI != kSelectColorDisable && !MonoDriver(e); }},
    {{2256, 2257}, ON(bCapPoint4Character)},
    {{2258, 2259}, ON(bCapDiminBarcode)},
    {{2263, 2264}, ON(bCapExcelJobCtrl)},
    {{2279}, [](const Env &e) { return e.core; }},
    {{2280},
     [](const Env &e) {
       // Here the rule of 2220 applies and the kind of sheet plays no part. With selection type 2
       // on a sheet outside the core, this branch can offer the control, while the one below does
       // not.
       if (e.c.byDevInfo_dmColor == kDmColorSelect)
         return e.c.nCapSelectColorUI != kSelectColorDisable && !MonoDriver(e);
       return SelectColorCombo(e);
     }},
    {{2289, 2290, 2291, 2292, 2293, 2294, 2295, 2296}, ON(bCapPICover_InsertPage)},
    {{2303, 2304, 2305}, ON(bCapPerfectBinding)},
    {{2306, 2307}, ON(bCapTABImageShift)},
    {{2338, 2339, 2340}, ON(bCapHeaderFooterNumber_Num)},
    {{2354, 2355, 2356}, ON(bCapPrintWithBlack)},
    {{2527, 2528}, ON(bCapRectOutMode)},
    {{2533}, [](const Env &e) { return !e.c.bCapOverlay || e.c.nCapOverlay_DlgType != kOverlayBoth; }},
    {{2591, 2592}, ON(bCap2ColorGradation)},
    {{2596, 2597, 2598}, ON(bCapChkBlankRatio)},
    {{3103, 3104, 3105, 3107}, [](const Env &e) { return e.c.bCapOverlay && e.c.nCapOverlay_DlgType == kOverlayBoth; }},
    {{3106}, [](const Env &e) { return e.c.bCapOverlay && e.c.nCapOverlay_DlgType != kOverlayPrinter; }},
    {{3156, 3159}, ON(bCapAutoTrapping)},
    {{3175}, [](const Env &e) { return e.c.nCapCopyProtect == 2 || e.c.nCapCopyProtect == 3; }},
    {{3325, 3326}, ON(bCapCarbonCopy)},
    {{3332}, ON(bCapCC_CopyTray1)},
    {{3334}, ON(bCapCC_CopyTray2)},
    {{3336}, ON(bCapCC_CopyTray3)},
    {{3338}, ON(bCapCC_CopyTray4)},
    {{3340}, ON(bCapCC_CopyTray5)},
    {{3342}, ON(bCapCC_CopyTrayLCT)},
    {{3344}, ON(bCapCC_CopyTrayManual)},
    {{3350}, ON(bCapRoundOffColorValue)},
    {{3355, 3356}, [](const Env &e) { return e.c.bCapFoldPageFinish && !e.c.bCapDivideOutput; }},
    {{3550, 3551},
     [](const Env &e) { return e.c.bCapUserAuthentic_UseEngine && e.c.nCapUserAuthentic_UseEngineType == 2; }},
};
#undef ON

}  // namespace

// Depends on the current model alone, not on a sheet; without a model or a list the answer is
// false.
bool ColorMatch_OffersDetail() {
  ModelContext *ctx = Ctx_Current();
  const OptionRecord *list = ctx ? Ctx_OptionList(ctx, BL_ColorSetting) : nullptr;
  for (const BYTE *p = reinterpret_cast<const BYTE *>(list); p;) {
    const auto *e = reinterpret_cast<const OptionRecord *>(p);
    if (!e->keyword[0]) return false;
    if (e->value == 7 || e->value == 8) return true;  // ICM, Custom
    // A size no larger than the bare OptionRecord, zero included, is replaced by the length of an
    // OptionTextRecord, so the walk moves on.
    p += e->size > sizeof(OptionRecord) ? e->size : sizeof(OptionTextRecord);
  }
  return false;
}

namespace {
// Null means the id is unlisted, which both callers read as available.
const Row *RowOf(int controlId) {
  for (const Row &row : kRows)
    for (int id : row.ids)
      if (id == controlId) return &row;
  return nullptr;
}
}  // namespace

// The table is searched before the model is looked up, so unlisted controls stay available even
// with no model.
int Page_IsControlAvailable(const PageContext *context, int controlId) {
  const Row *row = RowOf(controlId);
  if (!row) return 1;
  const ModelContext *model = Ctx_Current();
  // Without a model nothing optional can be offered.
  if (!model || !model->devCap) return 0;
  const Env env{*model->devCap, *model, context, Sheet_IsUICoreSheet(context) != 0};
  return row->available(env) ? 1 : 0;
}

// Answers for the model without a sheet: one kind of sheet offering the control is enough.
int Model_OffersControl(int controlId) {
  const Row *row = RowOf(controlId);
  if (!row) return 1;
  const ModelContext *model = Ctx_Current();
  if (!model || !model->devCap) return 0;
  // Both kinds must be tried, since 1060 can pass only outside the core and 1290 only inside it.
  for (bool core : {false, true})
    if (row->available(Env{*model->devCap, *model, nullptr, core})) return 1;
  return 0;
}

// The id list ends at the first zero or negative value, and a null list does nothing. Ids the
// dialog lacks are skipped, so one list can serve several templates.
void Page_ShowAvailableControls(HWND dialog, const PageContext *context, const int *controlIds) {
  for (const int *id = controlIds; id && *id > 0; ++id)
    if (GetDlgItem(dialog, *id)) Dlg_ShowItem(dialog, *id, Page_IsControlAvailable(context, *id));
}

// An index outside the table gives 0 before the array is read.
int CarbonCopy_TrayOffered(int k) {
  return k >= 0 && k < static_cast<int>(std::size(kCarbonCopyTrayBox)) ? Model_OffersControl(kCarbonCopyTrayBox[k]) : 0;
}

BuiltinList CopyProtect_StampList() { return BL_CopyProtectStringList; }

// The walk also ends at a record too short to be an OptionTextExRecord. That keeps the read of its
// extra word inside the record and stops a zero size from looping forever.
int CopyProtect_OffersFixedStamp(int32_t value) {
  ModelContext *ctx = Ctx_Current();
  const OptionRecord *e = ctx ? Ctx_OptionList(ctx, CopyProtect_StampList()) : nullptr;
  for (; e && e->keyword[0] && e->size >= sizeof(OptionTextExRecord);
       e = reinterpret_cast<const OptionRecord *>(reinterpret_cast<const BYTE *>(e) + e->size)) {
    // The low byte of the entry's extra word marks a registration slot.
    const bool slot = (reinterpret_cast<const OptionTextExRecord *>(e)->extra & 0xFF) == 1;
    // A slot with the wanted value does not end the search, so a later fixed stamp can still
    // match. An extra word of 0x0201 marks a slot, 0x0102 does not.
    if (!slot && e->value == value) return 1;
  }
  return 0;
}

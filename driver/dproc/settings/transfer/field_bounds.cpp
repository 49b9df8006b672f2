#include "transfer/field_bounds.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "colour_dialog/colour_controls.h"
#include "constraint/engine/cst_items.h"
#include "context/model_context.h"
#include "date_time_page/date_time_page_lists.h"
#include "devcap/devcap.h"
#include "devmode_rules/layout_rules.h"
#include "devmode_rules/paper_rules.h"
#include "edit_limits/edit_limits.h"
#include "features/vocabulary.h"
#include "media_list/tray_walk.h"
#include "model_defaults/model_defaults.h"
#include "paper/custom_size.h"
#include "per_page/per_page_records.h"
#include "ranges/ranges.h"
#include "text_blocks/text_block.h"
#include "transfer/sections/oemdev_section.h"
#include "stringapiset.h"

namespace {

ModelContext* Ctx() { return Ctx_Current(); }
const CmnDevCap* Cap() { return Ctx() ? Ctx()->devCap : nullptr; }

bool Pair(int32_t a, int32_t b, int32_t* lo, int32_t* hi) {
  *lo = a, *hi = b;
  return true;
}

// ---- Ranges.

// A range the model's range reader gives.
template <int32_t (*Min)(), int32_t (*Max)()>
bool Span(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  return Pair(Min(), Max(), lo, hi);
}

// The watermark dialog's fields.
bool WmkSize(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return Pair(kWmkSizeMin, kWmkSizeMax, lo, hi); }
bool WmkAngle(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return Pair(-kWmkAngleLimit, kWmkAngleLimit, lo, hi); }
bool WmkPosition(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  return Pair(-kWmkPositionLimit, kWmkPositionLimit, lo, hi);
}

// The custom size dialog's millimetre fields (tenths of a millimetre, at
// most 32767), for the document's and the output paper's pair alike.
bool CustomSizeOf(bool length, int32_t* lo, int32_t* hi) {
  SIZE min{}, max{};
  Paper_GetCustomFieldRange(Cap(), &min, &max);
  return Pair(length ? min.cy : min.cx, length ? max.cy : max.cx, lo, hi);
}
bool CustomWidth(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return CustomSizeOf(false, lo, hi); }
bool CustomLength(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return CustomSizeOf(true, lo, hi); }
// Its inch fields: what a size typed in either unit stores there, in the
// model's inch unit (1/1000 inch on models whose sizes are shown finely,
// else 1/100), rounded to the nearest.
int32_t NearestInch(int32_t tenthMm) {
  const int64_t perInch = Cap() && Cap()->bPaperSizeFigureMFP ? 1000 : 100;
  return static_cast<int32_t>((perInch * tenthMm + 127) / 254);
}
bool CustomInchOf(bool length, int32_t* lo, int32_t* hi) {
  int32_t a = 0, b = 0;
  CustomSizeOf(length, &a, &b);
  return Pair(NearestInch(a), NearestInch(b), lo, hi);
}
bool CustomInchWidth(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return CustomInchOf(false, lo, hi); }
bool CustomInchLength(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return CustomInchOf(true, lo, hi); }

// The paper's own size and margins, which the sheet copies from the paper
// chosen: the widest span the model's papers and its custom size give.
bool PaperSpan(bool length, int32_t* lo, int32_t* hi) {
  const CmnDevCap* cap = Cap();
  if (!cap || !cap->pPaperSize) return false;
  CustomSizeOf(length, lo, hi);
  for (const DevCapPaperSize* p = cap->pPaperSize; p->h.szKeyword[0]; ++p) {
    const int32_t v = length ? p->nPaperLength : p->nPaperWidth;
    if (v <= 0) continue;
    *lo = std::min(*lo, v), *hi = std::max(*hi, v);
  }
  return true;
}
bool PaperWidth(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return PaperSpan(false, lo, hi); }
bool PaperLength(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return PaperSpan(true, lo, hi); }
// The output paper's size, where it is not the paper's own (the output
// size follows the paper: the reader copies the paper's size there).
bool OutputWidth(const OEMDEV& d, size_t at, int32_t* lo, int32_t* hi) {
  return d.nOutPaperSize != 356 && d.nOutPaperSize != 357 && PaperWidth(d, at, lo, hi);
}
bool OutputLength(const OEMDEV& d, size_t at, int32_t* lo, int32_t* hi) {
  return d.nOutPaperSize != 356 && d.nOutPaperSize != 357 && PaperLength(d, at, lo, hi);
}
bool PaperMargin(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  const CmnDevCap* cap = Cap();
  if (!cap || !cap->pPaperSize || !cap->pPaperSize->h.szKeyword[0]) return false;
  *lo = INT32_MAX, *hi = INT32_MIN;
  for (const DevCapPaperSize* p = cap->pPaperSize; p->h.szKeyword[0]; ++p)
    for (LONG m : p->rcMargin) *lo = std::min<int32_t>(*lo, m), *hi = std::max<int32_t>(*hi, m);
  return true;
}

bool ShareNumber(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  Cap_GetShareNumberRange(lo, hi);
  return true;
}

// The device overlays' densities and the colour adjustment pages.
constexpr auto kBrightness = Span<Cap_GetBrightnessMin, Cap_GetBrightnessMax>;
constexpr auto kContrast = Span<Cap_GetContrastMin, Cap_GetContrastMax>;
constexpr auto kSaturation = Span<Cap_GetSaturationMin, Cap_GetSaturationMax>;
constexpr auto kDevOvlFront = Span<Cap_GetDevOvlFrontDensityMin, Cap_GetDevOvlFrontDensityMax>;
constexpr auto kDevOvlBack = Span<Cap_GetDevOvlBackDensityMin, Cap_GetDevOvlBackDensityMax>;

// The copy-protect colour dialogs: the pattern's contrast.
bool CopySecurity() { return Cap() && (Cap()->nCapCopyProtect == 2 || Cap()->nCapCopyProtect == 3); }
bool PatternContrast(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  return Pair(kCopyProtectContrastMin, kCopyProtectContrastMax, lo, hi);
}

// The densities of the pattern and of the stamp, as their colour dialogs
// take them (the copy-security dialog sets the pattern's on its models).
bool PatternDensity(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  Cap_GetCopyProtectDensityRange(CopySecurity() ? "CSE_CP_Density" : "CPE_CP_Density", lo, hi);
  return true;
}
bool StampDensity(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  Cap_GetCopyProtectDensityRange("CPE_SS_Density", lo, hi);
  return true;
}

// The rows of the font substitution table: the rows in use, and the
// check number of each row, the sum of the bytes of its TrueType name.
bool FontRows(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return Pair(0, kSubFontRows, lo, hi); }
bool FontNameNumber(const OEMDEV& d, size_t offset, int32_t* lo, int32_t* hi) {
  const size_t row = (offset - offsetof(OEMDEV, SubTTFontNameNumber)) / sizeof(LONG);
  const int32_t sum = DevMode_FontNameNumber(d.SubTTFontName[row]);
  return Pair(sum, sum, lo, hi);
}

// The colour balance page.
bool Balance(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) {
  return Pair(kColourBalanceMin, kColourBalanceMax, lo, hi);
}


// The posters' pages across, as the layout's poster choices set them with
// the pages per sheet.
bool PosterPages(const OEMDEV& d, size_t, int32_t* lo, int32_t* hi) {
  const int32_t pages = Layout_PosterPagesOf(d.nNup);
  return Pair(pages, pages, lo, hi);
}
// The number of a per-page list.
bool PerPageList(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return Pair(1, kPerPageListCount, lo, hi); }

// A field the Layout page works out from the layout chosen: what it keeps
// for these settings.
bool LayoutKept(const OEMDEV& d, size_t offset, int32_t* lo, int32_t* hi) {
  OEMDEV kept = d;
  Layout_SetKeptFields(&kept);
  OemDevValue v{};
  if (!SetIO_OEMDEVKeyAt(&kept, offset, &v)) return false;
  return Pair(v.value, v.value, lo, hi);
}

// A check box: off (0) or on (1).
bool Switch(const OEMDEV&, size_t, int32_t* lo, int32_t* hi) { return Pair(0, 1, lo, hi); }

// A field no page or dialog sets: it holds what the model starts it with.
bool ModelStart(const OEMDEV&, size_t offset, int32_t* lo, int32_t* hi) {
  OemDevValue start{};
  if (!Ctx() || !SetIO_OEMDEVKeyAt(&Ctx()->defaultOEMDEV, offset, &start)) return false;
  return Pair(start.value, start.value, lo, hi);
}

// A check box of the colour setting dialog (edge enhancement) where the
// model's dialog shows it; on other models it holds what the model starts
// it with.
bool ColourBox(const OEMDEV& d, size_t at, int32_t* lo, int32_t* hi) {
  if (ColorDlg_Offers(Cap(), at, 0) >= 0) return Pair(0, 1, lo, hi);
  return ModelStart(d, at, lo, hi);
}

// ---- Lists.

int In(const OptionRecord* list, int32_t value) {
  if (!list || !list->keyword[0]) return -1;
  return Import_ListOffers(list, value) ? 1 : 0;
}
// A list of the model's capability record, of any entry size.
int InModelList(const void* list, int32_t value) {
  const auto* first = static_cast<const DevCapHeader*>(list);
  if (!first || !first->dwSize || !first->szKeyword[0]) return -1;
  bool found = false;
  media::ForEachEntry(list, [&](const DevCapHeader* h) {
    found = h->nValue == value;
    return !found;
  });
  return found ? 1 : 0;
}
int InBuiltin(BuiltinList list, int32_t value) { return Ctx() ? In(Ctx_OptionList(Ctx(), list), value) : -1; }
// The list of the model's setting `keyword`, whatever field the setting is
// bound to on this model.
int InItemList(const char* keyword, int32_t value) {
  const ConstraintItem* items = Ctx() ? Ctx()->constraintItemTable : nullptr;
  for (size_t i = 0; items && items[i].szKeyword[0]; ++i)
    if (items[i].pOptions && Cst_WideEqualsNoCase(items[i].szKeyword, keyword)) return In(items[i].pOptions, value);
  return -1;
}

// A setting the model offers no list of holds what the model starts it
// with, as the only value of an empty list.
int OrStart(int offered, size_t offset, int32_t value) {
  if (offered >= 0) return offered;
  OemDevValue start{};
  if (!Ctx() || !SetIO_OEMDEVKeyAt(&Ctx()->defaultOEMDEV, offset, &start)) return -1;
  return value == start.value ? 1 : 0;
}

int MediaType(const OEMDEV&, size_t, int32_t v) { return InItemList("MediaType", v); }
// A tray's paper weight, colour and punching: the paper setting dialog
// offers the model's lists of them, and the printer's own tray media copied
// in are values of the same lists.  A model without such a list shows no
// choice and keeps no list to hold a value to: the value is taken as the
// printer reported it.
int MediaWeight(const OEMDEV&, size_t, int32_t v) { return Cap() ? InModelList(Cap()->pMediaWeight, v) : -1; }
int MediaColor(const OEMDEV&, size_t, int32_t v) { return Cap() ? InModelList(Cap()->pMediaColor, v) : -1; }
int MediaPrePunched(const OEMDEV&, size_t, int32_t v) {
  return Cap() ? InModelList(Cap()->pMediaPrePunched, v) : -1;
}

// Where a profile comes from: 0 for a profile of the model's own lists,
// whose record the colour pages store without a place, else a place of the
// model's location list, as the profile management dialog registers it.
int ProfileSource(const OEMDEV&, size_t, int32_t v) {
  if (v == 0) return 1;
  return Cap() && InModelList(Cap()->pProf_Location, v) == 1 ? 1 : 0;
}
// The place the profile management dialog gives a profile it registers: a
// place of the model's location list.
int ProfileLocation(const OEMDEV&, size_t, int32_t v) {
  return Cap() && InModelList(Cap()->pProf_Location, v) == 1 ? 1 : 0;
}
// Where the overlay forms are kept: a place of the model's form location
// list (the form dialogs put back only the model's own place).
int OverlaySource(const OEMDEV&, size_t, int32_t v) {
  return Cap() && InModelList(Cap()->pOvlForm_Location, v) == 1 ? 1 : 0;
}
// A choice of one of the colour adjustment's profile lists, as its profile
// page offers them on models that show it: an entry of the model's list,
// or one of the user's own profiles, whose places the list's last entries
// mark.
bool ProfilePage() { return Cap() && Cap()->bCapColorAdjustIccProf; }
bool ProfileChoice(BuiltinList list, int32_t v) { return ProfilePage() && InBuiltin(list, v) == 1; }
// The simulation profile: set on the profile page only; elsewhere it holds
// what the model starts it with.
int SimulationMode(const OEMDEV&, size_t at, int32_t v) {
  return ProfilePage() ? ProfileChoice(BL_ColAdj_SimulationProf, v) : OrStart(-1, at, v);
}
// A list of the colour setting dialog the model shows: one of its values.
// The per-object RGB sources are set on the profile page too, from its list.
int ColourDialog(const OEMDEV&, size_t at, int32_t v) {
  const int shown = ColorDlg_Offers(Cap(), at, v);
  if (shown != 0) return shown;
  const bool source = at == offsetof(OEMDEV, nImageRGBColor) || at == offsetof(OEMDEV, nCharRGBColor) ||
                      at == offsetof(OEMDEV, nGraphicsRGBColor);
  return source && ProfileChoice(BL_ColAdj_RGBProf, v) ? 1 : 0;
}
// The copy-protect background pattern: the pattern list of the dialog the
// model shows, the machine's own registered patterns among its entries.
int BackPattern(const OEMDEV&, size_t, int32_t v) {
  return InBuiltin(CopySecurity() ? BL_CopySecurityPatternList : BL_CopyProtectPatternList, v);
}

// The printer font of a substitution row: the typeface number the font
// module gives the font the row names (the font dialog stores that), or the
// number the model's own table gives that font; a row naming no font holds 0.
bool SameFontName(const CHAR (&stored)[32], const char16_t* name) {
  CHAR ansi[33] = {};
  size_t n = 0;
  while (n < 32 && name[n] && name[n] < 0x80) ansi[n] = static_cast<CHAR>(name[n]), ++n;
  if (n < 32 && name[n] && WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, 32, nullptr, nullptr) == 0) return false;
  CHAR row[33] = {};
  memcpy(row, stored, 32);
  return Keyword_EqualsNoCase(row, ansi);
}
int PrinterFontIndex(const OEMDEV& d, size_t offset, int32_t v) {
  ModelContext* ctx = Ctx();
  if (!ctx) return -1;
  const size_t row = offset - offsetof(OEMDEV, bySubPrnFontIndex);
  const CHAR (&font)[32] = d.SubPrnFontName[row];
  if (!font[0]) return v == 0 ? 1 : 0;
  const OEMDEV& model = ctx->defaultOEMDEV;
  for (int j = 0; j < kSubFontRows; ++j)
    if (memcmp(model.SubPrnFontName[j], font, sizeof font) == 0 && model.bySubPrnFontIndex[j] == v) return 1;
  // The font module's fonts, read once into the table the font dialog
  // refills when it opens.
  if (!ctx->printerFonts[0].name[0])
    XLFont_ReadPrinterFonts(Module_GetInstance(), u"VORDEX_F.DLL", ctx->printerFonts, kPrinterFontSlots);
  for (int i = 0; i < kPrinterFontSlots && ctx->printerFonts[i].name[0]; ++i)
    if (ctx->printerFonts[i].typeface == v && SameFontName(font, ctx->printerFonts[i].name)) return 1;
  return 0;
}
int Tray(const OEMDEV&, size_t, int32_t v) { return InItemList("InTray", v); }

// The resolution entry the Quality page chose: its dots per inch across,
// down and combined, and its colour depth.
int Resolution(WORD DevCapResolution::*member, int32_t value) {
  const CmnDevCap* cap = Cap();
  const DevCapResolution* r = cap ? cap->pResolution : nullptr;
  if (!r || !r->h.szKeyword[0]) return -1;
  for (; r->h.szKeyword[0]; r = reinterpret_cast<const DevCapResolution*>(reinterpret_cast<const BYTE*>(r) +
                                                                          (r->h.dwSize ? r->h.dwSize : sizeof *r)))
    if (r->*member == value) return 1;
  return 0;
}
int ResolutionX(const OEMDEV&, size_t, int32_t v) { return Resolution(&DevCapResolution::wResolutionX, v); }
int ResolutionY(const OEMDEV&, size_t, int32_t v) { return Resolution(&DevCapResolution::wResolutionY, v); }
int ResolutionXY(const OEMDEV&, size_t, int32_t v) { return Resolution(&DevCapResolution::wResolution3, v); }
int ColourDepth(const OEMDEV&, size_t, int32_t v) { return Resolution(&DevCapResolution::wColorDepth, v); }

// The booklet's page order, from the list of the sheet's orientation; the
// order the layout keeps for a booklet is 1 or that one.
int BookletOrder(const OEMDEV& d, size_t, int32_t v) { return InBuiltin(Layout_BookletOrderList(&d), v); }
// The combination, while combining is on: one the Layout page offers for
// the orientation of the settings.
int Combination(const OEMDEV& d, size_t, int32_t v) {
  if (!d.bLayout) return -1;
  bool offered = false;
  Layout_ForEachCombination(&d, [&](const DevCapOption240* e) { return !(offered = e->h.nValue == v); });
  return offered ? 1 : 0;
}
int CmykGray(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_ColAdj_Simu_CMYKGray, v); }

int EdgeType(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_EdgeTypeList, v); }
int BlackOverPrint(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_BlackOverPrint_op, v); }
int TwoColors(const OEMDEV&, size_t at, int32_t v) { return OrStart(InItemList("TwoColors", v), at, v); }
int NumberingDensity(const OEMDEV&, size_t at, int32_t v) { return OrStart(InItemList("NME_Density", v), at, v); }
// The header and footer's date, and its time or none (0).
int HeaderDate(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_DateFormatList, v); }
int HeaderTime(const OEMDEV&, size_t, int32_t v) { return v == 0 ? 1 : InBuiltin(BL_TimeFormatList, v); }

int DateTimePosition(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_DateTimePositionList, v); }
int PageNumberCover(const OEMDEV&, size_t, int32_t v) { return InBuiltin(DateTimePage_CoverList(Cap()), v); }
const char* PageNumberCoverName() { return DateTimePage_CoverSetting(Cap()); }
int PageNumberPosition(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_PageNumberPositionList, v); }
int DateFormat(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_DateFormatList, v); }
int TimeFormat(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_TimeFormatList, v); }
int HfeDevSetting(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_HFE_SelectDevSetting, v); }
int HfePagetoPrint(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_HFE_PagetoPrint, v); }
int PatternPlacement(const OEMDEV&, size_t, int32_t v) {
  return InBuiltin(CopySecurity() ? BL_CSE_CP_Placement : BL_CopyProtectPlacementList, v);
}
int StampPlacement(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_CopySecurityPlacementList, v); }
int ColourMatchType(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_ColAdj_ColorMatchType, v); }
int PureBlack(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_ColAdj_PureBlack, v); }
int Screen(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_ColAdj_Screen, v); }
int Screen2(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_ColAdj_Screen2, v); }
int Smoothing(const OEMDEV&, size_t, int32_t v) { return InBuiltin(BL_ColAdj_Smoothing, v); }

#define AT(f) offsetof(OEMDEV, f), sizeof(std::declval<OEMDEV>().f)

std::vector<FieldRule> MakeRules() {
  using R = FieldRule;
  std::vector<FieldRule> r = {
      // The watermark dialog.
      R{AT(WmkInfo.wSize), WmkSize, nullptr},
      R{AT(WmkInfo.nAngle), WmkAngle, nullptr},
      R{AT(WmkInfo.ptWmkPos.x), WmkPosition, nullptr},
      R{AT(WmkInfo.ptWmkPos.y), WmkPosition, nullptr},
      // The paper and the custom size.
      R{AT(sizPaper.cx), PaperWidth, nullptr},
      R{AT(sizPaper.cy), PaperLength, nullptr},
      R{AT(sizServerPaper.cx), PaperWidth, nullptr},
      R{AT(sizServerPaper.cy), PaperLength, nullptr},
      R{AT(sizOutPaper.cx), OutputWidth, nullptr},
      R{AT(sizOutPaper.cy), OutputLength, nullptr},
      R{AT(rcMargin.left), PaperMargin, nullptr},
      R{AT(rcMargin.top), PaperMargin, nullptr},
      R{AT(rcMargin.right), PaperMargin, nullptr},
      R{AT(rcMargin.bottom), PaperMargin, nullptr},
      R{AT(sizInUserDefPaperMM.cx), CustomWidth, nullptr},
      R{AT(sizInUserDefPaperMM.cy), CustomLength, nullptr},
      R{AT(sizOutUserDefPaperMM.cx), CustomWidth, nullptr},
      R{AT(sizOutUserDefPaperMM.cy), CustomLength, nullptr},
      R{AT(sizInUserDefPaperIN.cx), CustomInchWidth, nullptr},
      R{AT(sizInUserDefPaperIN.cy), CustomInchLength, nullptr},
      R{AT(sizOutUserDefPaperIN.cx), CustomInchWidth, nullptr},
      R{AT(sizOutUserDefPaperIN.cy), CustomInchLength, nullptr},
      R{AT(byUnitInUserDefPaper), Switch, nullptr},
      R{AT(byUnitOutUserDefPaper), Switch, nullptr},
      R{AT(nScale), Span<Cap_GetZoomMin, Cap_GetZoomMax>, nullptr},
      R{AT(nMediaType), nullptr, MediaType, "MediaType"},
      R{AT(nResoH), nullptr, ResolutionX, "Resolution"},
      R{AT(nResoV), nullptr, ResolutionY, "Resolution"},
      R{AT(nResoHV), nullptr, ResolutionXY, "Resolution"},
      R{AT(nBitsPixel), nullptr, ColourDepth, "Resolution"},
      R{AT(nSimCMYKGray), nullptr, CmykGray, "ColAdj_Simu_CMYKGray"},
      R{AT(nRoundOffCol_ThresholdVal), Span<Cap_GetRoundOffThresholdMin, Cap_GetRoundOffThresholdMax>, nullptr},
      // Layout.
      R{AT(nBookletOrder), nullptr, BookletOrder, "BookletBinding"},
      R{AT(byBookletOrder), LayoutKept, nullptr},
      R{AT(nLayoutMode), nullptr, Combination, "Combination", R::kNoSwitch, true},
      R{AT(bEdgeType), Switch, nullptr},
      R{AT(nEdgeType), nullptr, EdgeType, "EdgeType", offsetof(OEMDEV, bEdgeType)},
      R{AT(bBlackOverPrint), Switch, nullptr},
      R{AT(nBlackOverPrint), nullptr, BlackOverPrint, "BlackOverPrint_op", offsetof(OEMDEV, bBlackOverPrint)},
      R{AT(bMatchPaperColor), Switch, nullptr},
      R{AT(nSelectTwoColors), nullptr, TwoColors, "TwoColors"},
      R{AT(nSingleSignOn), Switch, nullptr},
      // Finishing.
      R{AT(nFoldPageNum), Span<Cap_GetFoldPageFinishMin, Cap_GetFoldPageFinishMax>, nullptr},
      R{AT(nTABWidth_mm), Span<Cap_GetTabImageShiftMin, Cap_GetTabImageShiftMax>, nullptr},
      R{AT(CoverMFP.nPerPageList), PerPageList, nullptr},
      // Numbering, stamps and copy protection.
      R{AT(dwStartNumber), ShareNumber, nullptr},
      R{AT(dwHFE_StartNumber), ShareNumber, nullptr},
      R{AT(DateTimePageNo.bPN_PrintCoverCK), Switch, nullptr},
      R{AT(DateTimePageNo.nDT_Position), nullptr, DateTimePosition, "DPE_DateTimePosition", offsetof(OEMDEV, DateTimePageNo.bDateTime)},
      R{AT(DateTimePageNo.nPN_PrintCover), nullptr, PageNumberCover, PageNumberCoverName, offsetof(OEMDEV, DateTimePageNo.bPageNo)},
      R{AT(DateTimePageNo.nPN_PrintNumPos), nullptr, PageNumberPosition, "DPE_PageNumPosition", offsetof(OEMDEV, DateTimePageNo.bPageNo)},
      R{AT(CP_DateTime.wDateFormat), nullptr, DateFormat, "CPE_DateTime"},
      R{AT(CP_DateTime.bTimeFormat), Switch, nullptr},
      R{AT(CP_DateTime.wTimeFormat), nullptr, TimeFormat, "CPE_DateTime"},
      R{AT(DPE_DateTime.wDateFormat), nullptr, DateFormat, "DPE_DateTimeFormat", offsetof(OEMDEV, DateTimePageNo.bDateTime)},
      R{AT(DPE_DateTime.bTimeFormat), Switch, nullptr},
      R{AT(DPE_DateTime.wTimeFormat), nullptr, TimeFormat, "DPE_DateTimeFormat", offsetof(OEMDEV, DateTimePageNo.bDateTime)},
      R{AT(nHFE_DevSetting), nullptr, HfeDevSetting, "HFE_SelectDevSetting", offsetof(OEMDEV, bHeadFooter)},
      R{AT(nHFE_PagetoPrint), nullptr, HfePagetoPrint, "HFE_PagetoPrint", offsetof(OEMDEV, bHeadFooter)},
      R{AT(nDateFormat), nullptr, HeaderDate, "CPE_DateTime"},
      R{AT(nTimeFormat), nullptr, HeaderTime, "CPE_DateTime"},
      R{AT(nNumberingDensity), nullptr, NumberingDensity, "NME_Density", offsetof(OEMDEV, bNumbering)},
      R{AT(bHFE_Digit), Switch, nullptr},
      R{AT(bDigit), Switch, nullptr},
      R{AT(bJobNumber), Switch, nullptr},
      R{AT(nCPE_CP_Placement), nullptr, PatternPlacement, "CPE_CP_Placement"},
      R{AT(nCPE_SS_Placement), nullptr, StampPlacement, "CPE_SS_Placement"},
      R{AT(nCPE_CP_Contrast), PatternContrast, nullptr},
      R{AT(nCPE_CP_Density), PatternDensity, nullptr},
      R{AT(nCPE_SS_Density), StampDensity, nullptr},
      R{AT(nBackPattern), nullptr, BackPattern, "CPE_CP_Pattern"},
      // Colour profiles and forms: where they come from.
      R{AT(SimProfile.dwSrcType), nullptr, ProfileSource, "ColAdj_SimulationProf"},
      R{AT(DestProfile.dwSrcType), nullptr, ProfileSource, "ColAdj_DestinationProf"},
      R{AT(CharRGBSc.dwSrcType), nullptr, ProfileSource, "Text_RGBProf"},
      R{AT(ImageRGBSc.dwSrcType), nullptr, ProfileSource, "Img_RGBProf"},
      R{AT(GraphRGBSc.dwSrcType), nullptr, ProfileSource, "Graph_RGBProf"},
      R{AT(CharDestSc.dwSrcType), nullptr, ProfileSource, "Text_Destination"},
      R{AT(ImageDestSc.dwSrcType), nullptr, ProfileSource, "Img_Destination"},
      R{AT(GraphDestSc.dwSrcType), nullptr, ProfileSource, "Graph_Destination"},
      R{AT(dwProfSrcType), nullptr, ProfileLocation, "ColAdj_IccProf"},
      R{AT(dwOvlSrcType), nullptr, OverlaySource, "OvlForm_Location"},
      R{AT(nSimProfileMode), nullptr, SimulationMode, "ColAdj_SimulationProf"},
      // The font substitution table.
      R{AT(SubFontEntryNum), FontRows, nullptr},
      R{AT(DevOvlInfo.DevOvlSurface.nDevOvlDensity), kDevOvlFront, nullptr},
      R{AT(DevOvlInfo.DevOvlBack.nDevOvlDensity), kDevOvlBack, nullptr},
      // Layout.
      R{AT(bNupBorder), LayoutKept, nullptr},
      R{AT(byPosterPages), PosterPages, nullptr},
      R{AT(bPosterBorder), LayoutKept, nullptr},
      R{AT(byNupPages), LayoutKept, nullptr},
      // Fields no page or dialog sets.
      R{AT(CoverMFP.nPIFCoverNum), ModelStart, nullptr},
      R{AT(CoverMFP.nPIBCoverNum), ModelStart, nullptr},
      R{AT(bDateStamp), ModelStart, nullptr},
      R{AT(nDateStampType), ModelStart, nullptr},
      R{AT(nDateStampMode), ModelStart, nullptr},
      R{AT(bPageStamp), ModelStart, nullptr},
      R{AT(nPageStampMode), ModelStart, nullptr},
      R{AT(nPageStampStartPage), ModelStart, nullptr},
      R{AT(nPageStampStartNum), ModelStart, nullptr},
      R{AT(bDraftPrint), ModelStart, nullptr},
      R{AT(bSmoothing), ModelStart, nullptr},
      R{AT(bThinning), ModelStart, nullptr},
      R{AT(nMonoDensity), ModelStart, nullptr},
      R{AT(nMonoBrightness), ModelStart, nullptr},
      R{AT(nMonoContrast), ModelStart, nullptr},
      R{AT(nLowDensity), ModelStart, nullptr},
      R{AT(ColorImage.nDestProfile), ModelStart, nullptr},
      R{AT(ColorChar.nDestProfile), ModelStart, nullptr},
      R{AT(ColorGraphics.nDestProfile), ModelStart, nullptr},
      R{AT(nDestProfileMode), ModelStart, nullptr},
      R{AT(bAccountTrack), ModelStart, nullptr},
      R{AT(bUserAuth), ModelStart, nullptr},
      R{AT(nJpegCompressRatio), ModelStart, nullptr},
      R{AT(nJpegSamplingRate), ModelStart, nullptr},
      R{AT(nSmoothing), ModelStart, nullptr},
      R{AT(nThinning), ModelStart, nullptr},
      R{AT(nBoxHoldType), ModelStart, nullptr},
      R{AT(bPrintOrder), ModelStart, nullptr},
      R{AT(byNupOrder), ModelStart, nullptr},
      R{AT(wBookletMargin), ModelStart, nullptr},
      R{AT(wBookletSheets), ModelStart, nullptr},
      R{AT(nFrontImgShiftGap), ModelStart, nullptr},
      R{AT(nFrontImgShiftOutOfs), ModelStart, nullptr},
      R{AT(nBackImgShiftGap), ModelStart, nullptr},
      R{AT(nBackImgShiftOutOfs), ModelStart, nullptr},
  };
  // The colour setting dialog's settings, each held once (the same-as pair
  // shares one field): its lists narrow the model's items.
  for (size_t i = 0; i < ColorDlg_ControlCount(); ++i) {
    const uint16_t control = ColorDlg_ControlAt(i);
    const ColorField& field = *ColorDlg_FieldOf(control);
    if (std::any_of(r.begin(), r.end(), [&](const R& rule) { return rule.offset == field.offset; })) continue;
    if (ColorDlg_KindOf(control) == ColorControlKind::Check)
      r.push_back(R{field.offset, field.width, ColourBox, nullptr});
    else
      r.push_back(R{field.offset, field.width, nullptr, ColourDialog, ColorDlg_KeywordOf(control), R::kNoSwitch, true});
  }
  // The image shift's interval and offset: the dialog copies them from one
  // side to the other and into inches, but sets them from nothing.
  for (size_t base : {offsetof(OEMDEV, ImgShiftFronSide), offsetof(OEMDEV, ImgShiftBackSide)}) {
    for (auto [at, width] : {std::pair{offsetof(ImgShiftSide, nInterval), sizeof(ImgShiftSide::nInterval)},
                             std::pair{offsetof(ImgShiftSide, nOffset), sizeof(ImgShiftSide::nOffset)},
                             std::pair{offsetof(ImgShiftSide, nInterval_Inch), sizeof(ImgShiftSide::nInterval_Inch)},
                             std::pair{offsetof(ImgShiftSide, nOffset_Inch), sizeof(ImgShiftSide::nOffset_Inch)}})
      r.push_back(R{base + at, width, ModelStart, nullptr});
  }
  for (size_t n = 0; n < kSubFontRows; ++n) {
    r.push_back(R{offsetof(OEMDEV, bySubPrnFontIndex) + n, 1, nullptr, PrinterFontIndex, "PrinterFont"});
    r.push_back(R{offsetof(OEMDEV, SubTTFontNameNumber) + n * sizeof(LONG), sizeof(LONG), FontNameNumber, nullptr});
  }
  // The media of each tray record.
  auto media = [&](size_t base) {
    r.push_back(R{base + offsetof(PaperTypeInfo, nValue), sizeof(PaperTypeInfo::nValue), nullptr, Tray, "InTray"});
    r.push_back(R{base + offsetof(PaperTypeInfo, nPaperType2), sizeof(PaperTypeInfo::nPaperType2), nullptr, MediaType, "MediaType"});
    r.push_back(
        R{base + offsetof(PaperTypeInfo, nPaperWeight), sizeof(PaperTypeInfo::nPaperWeight), nullptr, MediaWeight, "MediaWeight"});
    r.push_back(R{base + offsetof(PaperTypeInfo, nPaperColor), sizeof(PaperTypeInfo::nPaperColor), nullptr, MediaColor, "MediaColor"});
    r.push_back(R{base + offsetof(PaperTypeInfo, nPaperPrePunched), sizeof(PaperTypeInfo::nPaperPrePunched), nullptr,
                  MediaPrePunched, "MediaPrePunched"});
  };
  media(offsetof(OEMDEV, PTInfoAuto));
  for (size_t n = 0; n < sizeof(OEMDEV::PTInfoEach) / sizeof(PaperTypeInfo); ++n)
    media(offsetof(OEMDEV, PTInfoEach) + n * sizeof(PaperTypeInfo));
  // The colour adjustment of each object, and the colour balance of all.
  constexpr size_t kAdjust = offsetof(OEMDEV, ColorAdjustMFP);
  auto balance = [&](size_t base) {
    for (size_t n = 0; n < sizeof(OemColorBalance); ++n) r.push_back(R{base + n, 1, Balance, nullptr});
  };
  balance(kAdjust + offsetof(OemColorAdjustMFP, BalanceAll));
  for (size_t set : {offsetof(OemColorAdjustMFP, EachText), offsetof(OemColorAdjustMFP, EachPhoto),
                     offsetof(OemColorAdjustMFP, EachEtcType2)}) {
    const size_t base = kAdjust + set;
    const size_t match = base + offsetof(OemColorAdjustSet, Match), others = base + offsetof(OemColorAdjustSet, Others);
    r.push_back(R{match + offsetof(OemColorMatch, nType), 1, nullptr, ColourMatchType, "ColAdj_ColorMatchType"});
    r.push_back(R{match + offsetof(OemColorMatch, nBrightness), 1, kBrightness, nullptr});
    r.push_back(R{match + offsetof(OemColorMatch, nContrast), 1, kContrast, nullptr});
    r.push_back(R{match + offsetof(OemColorMatch, nSaturation), 1, kSaturation, nullptr});
    balance(base + offsetof(OemColorAdjustSet, Balance));
    r.push_back(R{others + offsetof(OemColorOthers, nPureBlack), 1, nullptr, PureBlack, "ColAdj_PureBlack"});
    r.push_back(R{others + offsetof(OemColorOthers, nScreen), 1, nullptr, Screen, "ColAdj_Screen"});
    r.push_back(R{others + offsetof(OemColorOthers, nSmoothing), 1, nullptr, Smoothing, "ColAdj_Smoothing"});
    r.push_back(R{others + offsetof(OemColorOthers, nScreen2), 1, nullptr, Screen2, "ColAdj_Screen2"});
  }
  return r;
}
#undef AT

// ---- The printer's custom papers.

// The dialog's size fields: the field's input-limit record, else the
// model's custom size range (0.1 mm), in micrometres.
void CustomPaperSize(bool width, int32_t* lo, int32_t* hi) {
  constexpr int32_t kWidthField = 1555, kLengthField = 1559;
  int64_t a = 0, b = 0;
  if (const TBLimitInfo* limit = TBLimit_Find(width ? kWidthField : kLengthField)) {
    a = limit->range.minimum, b = limit->range.maximum;
  } else {
    const CustomSizeRange r = Paper_GetCustomSizeRange(Cap());
    a = width ? r.minWidth : r.minLength, b = width ? r.maxWidth : r.maxLength;
  }
  *lo = static_cast<int32_t>(std::clamp<int64_t>(a * 100, INT32_MIN, INT32_MAX));
  *hi = static_cast<int32_t>(std::clamp<int64_t>(b * 100, INT32_MIN, INT32_MAX));
}
void PaperWidthOf(const CustomPaperEntry&, int32_t* lo, int32_t* hi) { CustomPaperSize(true, lo, hi); }
void PaperLengthOf(const CustomPaperEntry&, int32_t* lo, int32_t* hi) { CustomPaperSize(false, lo, hi); }
// The imageable area, from the paper's top-left corner: inside the paper,
// and not empty.  Each edge is held to the paper and to the opposite edge
// where that one lies in the paper (else the other edge is the one at
// fault, and named).
void AreaNear(int32_t far, int32_t size, int32_t* lo, int32_t* hi) {
  const int64_t edge = far >= 1 && far <= size ? far : size;
  *lo = 0, *hi = static_cast<int32_t>(std::max<int64_t>(0, edge - 1));
}
void AreaFar(int32_t near, int32_t size, int32_t* lo, int32_t* hi) {
  const int64_t edge = near >= 0 && near < size ? near : 0;
  *lo = static_cast<int32_t>(edge + 1), *hi = size;
}
void AreaLeft(const CustomPaperEntry& e, int32_t* lo, int32_t* hi) { AreaNear(e.nImageRight, e.nWidth, lo, hi); }
void AreaTop(const CustomPaperEntry& e, int32_t* lo, int32_t* hi) { AreaNear(e.nImageBottom, e.nLength, lo, hi); }
void AreaRight(const CustomPaperEntry& e, int32_t* lo, int32_t* hi) { AreaFar(e.nImageLeft, e.nWidth, lo, hi); }
void AreaBottom(const CustomPaperEntry& e, int32_t* lo, int32_t* hi) { AreaFar(e.nImageTop, e.nLength, lo, hi); }
// The ids the dialog gives its entries.
void PaperId(const CustomPaperEntry&, int32_t* lo, int32_t* hi) {
  *lo = kCustomPaperFirstId, *hi = kCustomPaperFirstId + kCustomPaperSlots - 1;
}
// Millimetres (0) or inches (1).
void PaperUnit(const CustomPaperEntry&, int32_t* lo, int32_t* hi) { *lo = 0, *hi = 1; }

#define AT(f) offsetof(CustomPaperEntry, f), sizeof(std::declval<CustomPaperEntry>().f)

std::vector<CustomPaperRule> MakeCustomPaperRules() {
  return {
      {"width%u", AT(nWidth), PaperWidthOf},           {"length%u", AT(nLength), PaperLengthOf},
      {"image%u.left", AT(nImageLeft), AreaLeft},      {"image%u.top", AT(nImageTop), AreaTop},
      {"image%u.right", AT(nImageRight), AreaRight},   {"image%u.bottom", AT(nImageBottom), AreaBottom},
      {"paper%u", AT(nPaperId), PaperId},              {"unit%u", AT(nUnit), PaperUnit},
  };
}
#undef AT

}  // namespace

const std::vector<CustomPaperRule>& Import_CustomPaperRules() {
  static const std::vector<CustomPaperRule> rules = MakeCustomPaperRules();
  return rules;
}

const std::vector<FieldRule>& Import_FieldRules() {
  static const std::vector<FieldRule> rules = MakeRules();
  return rules;
}

bool Import_ListOffers(const OptionRecord* list, int32_t value) {
  for (const OptionRecord* e = list; e && e->keyword[0] && e->size;
       e = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(e) + e->size))
    if (e->value == value) return true;
  return false;
}

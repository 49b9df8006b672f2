#include "transfer/import_fit.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <iterator>

#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_paper.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "features/option_records.h"
#include "ranges/ranges.h"
#include "paper/custom_size.h"
#include "media_list/tray_walk.h"
#include "per_page/per_page_records.h"
#include "records/prndev.h"
#include "transfer/document/settings_image.h"
#include "transfer/field_bounds.h"
#include "transfer/sections/list_sections.h"

namespace {

using Range = void (*)(const OEMDEV& dev, bool inch, int32_t* lo, int32_t* hi);

void Pair(int32_t lo, int32_t hi, int32_t* a, int32_t* b) { *a = lo, *b = hi; }

// The numbers the sheet bounds, by the keyword of their edit field, with the
// range reader its page or dialog uses.  A range of 0 to 0 is one the model
// does not give: the field is not bounded there.  An amount kept in two
// units (`mm` and `inch` name both fields) is checked in each, whichever
// unit the sheet shows.
struct Bound {
  const char* keyword;
  Range range;
  size_t mm = 0, inch = 0;
};
#define AT(f) offsetof(OEMDEV, f)
void ImgShift(int32_t (*min)(), int32_t (*max)(), bool inch, int32_t* lo, int32_t* hi) {
  ImgShift_GetRange(min(), max(), inch, lo, hi);
}
const Bound kBounds[] = {
    {"Copies", [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetCopiesMin(), Cap_GetCopiesLimit(), lo, hi); }},
    // An automatic scale is worked out by the sheet, not typed.
    {"ZoomValue",
     [](const OEMDEV& d, bool, int32_t* lo, int32_t* hi) {
       if (d.bScaleAuto) Pair(0, 0, lo, hi);
       else Pair(Cap_GetZoomMin(), Cap_GetZoomMax(), lo, hi);
     }},
    {"BindShift_Front", [](const OEMDEV&, bool inch, int32_t* lo, int32_t* hi) { Cap_GetBindShiftRange(false, inch, lo, hi); },
     AT(nBindingUp), AT(nBindingUp_Inch)},
    {"BindShift_Back", [](const OEMDEV&, bool inch, int32_t* lo, int32_t* hi) { Cap_GetBindShiftRange(true, inch, lo, hi); },
     AT(nBindingDown), AT(nBindingDown_Inch)},
    {"ImgShiftMFP_FrontH",
     [](const OEMDEV&, bool inch, int32_t* lo, int32_t* hi) {
       ImgShift(Cap_GetImgShiftMfpFrontHMin, Cap_GetImgShiftMfpFrontHMax, inch, lo, hi);
     },
     AT(ImgShiftFronSide.nX), AT(ImgShiftFronSide.nX_Inch)},
    {"ImgShiftMFP_FrontV",
     [](const OEMDEV&, bool inch, int32_t* lo, int32_t* hi) {
       ImgShift(Cap_GetImgShiftMfpFrontVMin, Cap_GetImgShiftMfpFrontVMax, inch, lo, hi);
     },
     AT(ImgShiftFronSide.nY), AT(ImgShiftFronSide.nY_Inch)},
    {"ImgShiftMFP_BackH",
     [](const OEMDEV&, bool inch, int32_t* lo, int32_t* hi) {
       ImgShift(Cap_GetImgShiftMfpBackHMin, Cap_GetImgShiftMfpBackHMax, inch, lo, hi);
     },
     AT(ImgShiftBackSide.nX), AT(ImgShiftBackSide.nX_Inch)},
    {"ImgShiftMFP_BackV",
     [](const OEMDEV&, bool inch, int32_t* lo, int32_t* hi) {
       ImgShift(Cap_GetImgShiftMfpBackVMin, Cap_GetImgShiftMfpBackVMax, inch, lo, hi);
     },
     AT(ImgShiftBackSide.nY), AT(ImgShiftBackSide.nY_Inch)},
    {"DivideFinish", [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetDivideFinishMin(), Cap_GetDivideFinishMax(), lo, hi); }},
    {"PBSpinWidth", [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetPBSpinWidthMin(), Cap_GetPBSpinWidthMax(), lo, hi); }},
    {"TABImageShift_MM",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetTabImageShiftMin(), Cap_GetTabImageShiftMax(), lo, hi); }},
    {"NME_StartNumber",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetNumberingStartMin(), Cap_GetNumberingStartMax(), lo, hi); }},
    {"HF_StartNumber",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetNumberingStartMin(), Cap_GetNumberingStartMax(), lo, hi); }},
    {"DPE_PageNumStartPage",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetPageNumStartMin(), Cap_GetPageNumStartMax(), lo, hi); }},
    {"DPE_PageNumStartNum",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetPageNumNumberMin(), Cap_GetPageNumNumberMax(), lo, hi); }},
    {"DPE_PN_ChapterNum",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetChapterNumMin(), Cap_GetChapterNumMax(), lo, hi); }},
    {"ColAdj_Brightness",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetBrightnessMin(), Cap_GetBrightnessMax(), lo, hi); }},
    {"ColAdj_Contrast",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetContrastMin(), Cap_GetContrastMax(), lo, hi); }},
    {"ColAdj_Saturation",
     [](const OEMDEV&, bool, int32_t* lo, int32_t* hi) { Pair(Cap_GetSaturationMin(), Cap_GetSaturationMax(), lo, hi); }},
};

#undef AT

const Bound* BoundOf(const ConstraintItem& item) {
  for (const Bound& b : kBounds)
    if (Cst_WideEqualsNoCase(item.szKeyword, b.keyword)) return &b;
  return nullptr;
}

bool Offered(const OptionRecord* list, int32_t value) { return Import_ListOffers(list, value); }

// A colour list offers, besides its colours, every colour its chooser
// entry lets the user pick.
constexpr int32_t kColourValue = 10;
constexpr uint32_t kChosenColourForm = 0xFF000000u;  // as the chooser stores its colour
bool ColourOffered(const OptionRecord* list, int32_t value) {
  if ((uint32_t(value) & kChosenColourForm) != kChosenColourForm) return false;
  for (const OptionRecord* e = list; e && e->keyword[0] && e->size;
       e = reinterpret_cast<const OptionRecord*>(reinterpret_cast<const uint8_t*>(e) + e->size))
    if (uint32_t(e->value) >= kChosenColourMark) return true;
  return false;
}

// A paper the sheet adds to the model's list of its own: the custom size,
// one of the printer's custom papers, or a form of the spooler (the form
// bit with the form's place in the spooler's list below it).  Only where
// the paper item still holds the model's list: an open sheet has put its
// own list there, which names exactly the papers this printer has.
bool SheetsOwnPaper(const ConstraintItem& item, int32_t value) {
  const CmnDevCap* cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  if (!cap) return false;
  const void* modelList = nullptr;
  if (Cst_WideEqualsNoCase(item.szKeyword, "PaperSize")) modelList = cap->pPaperSize;
  else if (Cst_WideEqualsNoCase(item.szKeyword, "OutPaperSize")) modelList = cap->pOutPaperSize;
  if (!modelList || static_cast<const void*>(item.pOptions) != modelList) return false;
  const bool form = (value & ~0xFFF) == kPaperFormFlag && (value & 0xFFF) != 0;
  return value == kPaperUser || (value >= kPaperSlotFirst && value <= kPaperSlotLast) || form;
}

// An item standing for a field no item of the model names: its keyword is
// the field's key.
ConstraintItem FieldItem(const char* key) {
  ConstraintItem item{};
  for (size_t i = 0; key[i] && i + 1 < std::size(item.szKeyword); ++i) item.szKeyword[i] = static_cast<WCHAR>(key[i]);
  return item;
}

bool IsList(const ConstraintItem& item) {
  return (item.nCtrlKind == kCstCtrlCombo || item.nCtrlKind == kCstCtrlList || item.nCtrlKind == kCstCtrlRadio) &&
         item.pOptions;
}

// Whether `item` is the detail ("X_op") of an on/off setting "X" that is
// off in the bound settings `base`: a detail is not in effect then.
bool DetailOfSwitchedOff(const ConstraintItem& item, const std::vector<ConstraintItem>& items, const uint8_t* base) {
  char keyword[33] = {};
  Cst_WideToAnsi(item.szKeyword, keyword, sizeof keyword);
  const size_t n = strlen(keyword);
  if (n <= 3 || strcmp(keyword + n - 3, "_op") != 0) return false;
  keyword[n - 3] = 0;
  for (const ConstraintItem& other : items) {
    if (!other.szKeyword[0] || !other.pValue || !Cst_WideEqualsNoCase(other.szKeyword, keyword)) continue;
    const auto* at = static_cast<const uint8_t*>(other.pValue);
    if (at < base || at >= base + sizeof(OEMDEV)) return false;
    return Cst_ReadTypedValue(at, other.nValueType) == 0;
  }
  return false;
}

// Every setting of `dev` the model bounds, bound to a copy of it: `visit`
// gets the item, the field's offset and width, its value, whether it is
// chosen from a list, and its range (a list's: 1 to 0), whether the value
// is the model's own starting value and whether it is in effect (not the
// detail of a setting that is off).
template <typename Visit>
void EachBoundSetting(const OEMDEV* dev, Visit visit) {
  ModelContext* ctx = Ctx_Current();
  if (!dev || !ctx || !ctx->constraintItemTable) return;
  // The items are bound to a copy, so that neither the caller's settings nor
  // the model's own table change; the binding edge's list is first the one
  // these settings show (every binding chooses it again for its own).
  if (ctx->devCap && ctx->devCap->bCapBindingEdge) Cst_SelectBindingEdgeList(ctx->devCap, dev);
  const size_t count = Cst_ItemCount(ctx->constraintItemTable);
  std::vector<ConstraintItem> items(ctx->constraintItemTable, ctx->constraintItemTable + count);
  items.push_back(ConstraintItem{});
  auto copy = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV(*dev));
  auto options = std::unique_ptr<DevOption>(new (std::nothrow) DevOption{});
  if (!copy || !options) return;
  Cst_BindItems(nullptr, 0, items.data(), copy.get(), options.get(), nullptr,
                static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  const auto* base = reinterpret_cast<const uint8_t*>(copy.get());
  const auto* defaults = reinterpret_cast<const uint8_t*>(&ctx->defaultOEMDEV);
  auto isDefault = [&](size_t offset, size_t width) {
    return offset + width > sizeof(OEMDEV) || memcmp(base + offset, defaults + offset, width) == 0;
  };
  // Where an item of the model bounds a field, its control's bound holds.
  std::vector<size_t> shown;
  for (const ConstraintItem& item : items) {
    if (!item.szKeyword[0] || !item.pValue || item.bPrinterSide) continue;
    const auto* at = static_cast<const uint8_t*>(item.pValue);
    if (at < base || at >= base + sizeof(OEMDEV)) continue;
    const size_t offset = static_cast<size_t>(at - base);
    // A position in the settings' own forms or watermarks is held against
    // those lists when they are stored, never against the model's.
    if (Settings_IsListPosition(offset)) continue;
    const size_t width = Cst_ValueWidth(item.nValueType);
    if (!width) continue;
    if (IsList(item)) {
      // A list's range is the value itself when offered, else empty.
      const int32_t value = Cst_ReadTypedValue(at, item.nValueType);
      const bool offered = Offered(item.pOptions, value) || SheetsOwnPaper(item, value) ||
                           (item.nValueType == kColourValue && ColourOffered(item.pOptions, value));
      shown.push_back(offset);
      visit(item, offset, width, value, true, offered ? value : 1, offered ? value : 0, isDefault(offset, width),
            !DetailOfSwitchedOff(item, items, base));
      continue;
    }
    if (item.nCtrlKind == kCstCtrlCheck) {
      // A check box is off (0) or on (1), or holds a state the model's list
      // of it names; its range is the value itself when it is one of these.
      const int32_t value = Cst_ReadTypedValue(at, item.nValueType);
      const bool state = value == 0 || value == 1 || Offered(item.pOptions, value);
      shown.push_back(offset);
      visit(item, offset, width, value, false, state ? value : 0, state ? value : 1, isDefault(offset, width),
            !DetailOfSwitchedOff(item, items, base));
      continue;
    }
    const Bound* b = item.nCtrlKind == kCstCtrlEdit ? BoundOf(item) : nullptr;
    if (!b) continue;
    struct Field {
      size_t offset;
      bool inch;
    } fields[2] = {{offset, false}, {0, false}};
    size_t n = 1;
    if (b->mm) fields[0] = {b->mm, false}, fields[1] = {b->inch, true}, n = 2;
    for (size_t i = 0; i < n; ++i) {
      int32_t lo = 0, hi = 0;
      b->range(*copy, fields[i].inch, &lo, &hi);
      if (lo == 0 && hi == 0) continue;
      shown.push_back(fields[i].offset);
      visit(item, fields[i].offset, width, Cst_ReadTypedValue(base + fields[i].offset, item.nValueType), false, lo, hi,
            isDefault(fields[i].offset, width), !DetailOfSwitchedOff(item, items, base));
    }
  }
  // The numbers a page or dialog bounds whatever item of the model shows them.
  for (const FieldRule& f : Import_FieldRules()) {
    if (std::find(shown.begin(), shown.end(), f.offset) != shown.end()) continue;
    OemDevValue value{};
    if (!SetIO_OEMDEVKeyAt(copy.get(), f.offset, &value)) continue;
    int32_t lo = 0, hi = 0;
    const bool listed = f.offers != nullptr;
    if (listed) {
      const int offered = f.offers(*copy, f.offset, value.value);
      if (offered < 0) continue;
      lo = offered ? value.value : 1, hi = offered ? value.value : 0;
    } else if (!f.range(*copy, f.offset, &lo, &hi)) {
      continue;
    }
    visit(FieldItem(value.key), f.offset, f.width, value.value, listed, lo, hi, isDefault(f.offset, f.width), true);
  }
}

std::string KeyAt(const OEMDEV* dev, size_t offset) {
  OemDevValue key{};
  return SetIO_OEMDEVKeyAt(dev, offset, &key) ? std::string(key.key) : std::string();
}

}  // namespace

std::vector<ImportSetting> Import_FindUnfitValues(const OEMDEV* dev) {
  std::vector<ImportSetting> unfit;
  std::vector<size_t> seen;
  EachBoundSetting(dev, [&](const ConstraintItem& item, size_t offset, size_t width, int32_t value, bool listed,
                            int32_t lo, int32_t hi, bool modelDefault, bool inEffect) {
    if (modelDefault || (value >= lo && value <= hi)) return;
    for (size_t o : seen)
      if (o == offset) return;
    seen.push_back(offset);
    ImportSetting s{};
    snprintf(s.field.key, sizeof s.field.key, "%s", KeyAt(dev, offset).c_str());
    s.field.value = value;
    s.field.min = listed ? 1 : lo;
    s.field.max = listed ? 0 : hi;
    s.listed = listed;
    s.inEffect = inEffect;
    s.offset = offset;
    s.width = width;
    Cst_WideToAnsi(item.szKeyword, s.keyword, sizeof s.keyword);
    unfit.push_back(s);
  });
  return unfit;
}

int Import_TakeModelDefaults(OEMDEV* dev, const std::vector<ImportSetting>& unfit) {
  ModelContext* ctx = Ctx_Current();
  if (!dev || !ctx) return 0;
  int changed = 0;
  for (const ImportSetting& s : unfit) {
    if (!s.listed || s.offset + s.width > sizeof(OEMDEV)) continue;
    memcpy(reinterpret_cast<uint8_t*>(dev) + s.offset,
           reinterpret_cast<const uint8_t*>(&ctx->defaultOEMDEV) + s.offset, s.width);
    ++changed;
  }
  return changed;
}

void Import_NameRange(const OEMDEV* dev, OemDevValue* wrapped) {
  if (!wrapped) return;
  bool named = false;
  EachBoundSetting(dev, [&](const ConstraintItem&, size_t offset, size_t, int32_t, bool listed, int32_t lo, int32_t hi,
                            bool, bool) {
    if (named || KeyAt(dev, offset) != wrapped->key) return;
    named = true;
    wrapped->min = listed ? 1 : lo;
    wrapped->max = listed ? 0 : hi;
  });
}

namespace {

// The first field of a list's tab paper that the index paper dialog would
// not give it: a paper of the model's tab paper list, with that paper's
// size and tab offset, and spaces, gap and text position within the
// dialog's ranges.  A list without tab settings (all zero) takes the
// model's tab paper.
bool UnfitTabPaper(const TabPaper& tab, OemDevValue* out) {
  if (tab.nPaperSize == 0 && tab.sizPaper.cx == 0 && tab.sizPaper.cy == 0 && tab.ofsHorzTab == 0) return false;
  auto refuse = [&](const char* field, int64_t value, int32_t lo, int32_t hi) {
    *out = OemDevValue{};
    snprintf(out->key, sizeof out->key, "TabPaper.%s", field);
    out->value = static_cast<LONG>(value);
    out->min = lo, out->max = hi;
    return true;
  };
  const CmnDevCap* cap = Ctx_Current() ? Ctx_Current()->devCap : nullptr;
  if (const DevCapTabPaper* t = cap ? cap->pTabPaperPaperSize : nullptr; t && t->h.dwSize && t->h.szKeyword[0]) {
    for (; t->h.dwSize && t->h.szKeyword[0]; t = reinterpret_cast<const DevCapTabPaper*>(
                                                  reinterpret_cast<const uint8_t*>(t) + t->h.dwSize))
      if (static_cast<DWORD>(t->h.nValue) == tab.nPaperSize) break;
    if (!t->h.dwSize || !t->h.szKeyword[0]) return refuse("nPaperSize", tab.nPaperSize, 1, 0);
    if (tab.sizPaper.cx != t->sizes[0]) return refuse("sizPaper.cx", tab.sizPaper.cx, t->sizes[0], t->sizes[0]);
    if (tab.sizPaper.cy != t->sizes[1]) return refuse("sizPaper.cy", tab.sizPaper.cy, t->sizes[1], t->sizes[1]);
    if (tab.ofsHorzTab != static_cast<DWORD>(t->sizes[2]))
      return refuse("ofsHorzTab", tab.ofsHorzTab, t->sizes[2], t->sizes[2]);
  }
  const std::pair<TabPaperRange, const char*> spans[] = {{kTabRangeAbove, "nSpaceAbove"},
                                                         {kTabRangeBelow, "nSpaceBelow"},
                                                         {kTabRangeGap, "nGap"},
                                                         {kTabRangeTextPosition, "nTextPosition"}};
  for (const auto& [which, field] : spans) {
    const DWORD value = which == kTabRangeAbove   ? tab.nSpaceAbove
                        : which == kTabRangeBelow ? tab.nSpaceBelow
                        : which == kTabRangeGap   ? tab.nGap
                                                  : tab.nTextPosition;
    int32_t lo = 0, hi = 0;
    TabPaper_GetRange(tab, which, &lo, &hi);
    if (lo == 0 && hi == 0) continue;  // a range the model does not give
    if (int64_t{value} < lo || int64_t{value} > hi) return refuse(field, static_cast<int32_t>(value), lo, hi);
  }
  return false;
}

}  // namespace

bool Import_FindUnfitPerPageValue(const SettingsImage* image, OemDevValue* out) {
  if (!image || !out) return false;
  for (const PerPageList* list : image->perPage) {
    TabPaper tab;
    if (list) memcpy(&tab, &list->tab, sizeof tab);
    if (list && UnfitTabPaper(tab, out)) return true;
  }
  struct Column {
    int kind;
    const char* key;
  } const columns[] = {{kPpsKindPrintType, "nPrintType"}, {kPpsKindPaperSource, "nPaperSource"},
                       {kPpsKindStaple, "nStaple"},       {kPpsKindStapleEnd, "fgStapleEnd"},
                       {kPpsKindHolePunch, "nHolePunch"}, {kPpsKindTabPaper, "fgUseTabPaper"}};
  for (const PerPageList* list : image->perPage) {
    if (!list || !list->entries) continue;
    for (DWORD n = 0; n < list->count; ++n) {
      PerPageEntry e;
      memcpy(&e, list->entries + size_t(n) * kPerPageEntrySize, sizeof e);
      for (const Column& c : columns) {
        const OptionRecord* options = PerPage_KindOptions(c.kind);
        const int32_t value = PerPage_KindValue(e, c.kind);
        if (!options || Offered(options, value)) continue;
        *out = OemDevValue{};
        snprintf(out->key, sizeof out->key, "ISPerPage%u.%s", unsigned(n + 1), c.key);
        out->value = value;
        out->min = 1, out->max = 0;
        return true;
      }
    }
  }
  return false;
}

bool Import_FindUnfitWatermark(const OEMDEV* dev, const SettingsImage* image, OemDevValue* out) {
  if (!dev || !image || !out) return false;
  auto scratch = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV(*dev));
  if (!scratch) return false;
  constexpr size_t kFirst = offsetof(OEMDEV, WmkInfo), kEnd = kFirst + sizeof(WatermarkRecord);
  const std::pair<const WatermarkRecord*, DWORD> lists[] = {{image->publicWmk, image->publicCount},
                                                            {image->privateWmk, image->privateCount}};
  for (const auto& [rows, count] : lists)
    for (DWORD n = 0; rows && n < count; ++n) {
      // Each row is checked as the watermark the settings would choose.
      memcpy(&scratch->WmkInfo, &rows[n], sizeof(WatermarkRecord));
      for (const ImportSetting& s : Import_FindUnfitValues(scratch.get())) {
        if (s.offset < kFirst || s.offset >= kEnd) continue;
        *out = s.field;
        const char* field = strchr(s.field.key, '.');
        snprintf(out->key, sizeof out->key, "WMInfo%u%s", unsigned(n + 1), field ? field : "");
        return true;
      }
    }
  return false;
}

bool Import_FindUnfitCustomMedia(const DevOption* options, OemDevValue* out) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (!options || !out || !cap || !cap->pCustomMediaType) return false;
  // The dialog offers the model's custom media types below the custom names.
  constexpr LONG kFirstCustomName = 1001;
  for (int n = 0; n < kCustomMediaSlots; ++n) {
    const LONG base = options->CustomMedia[n].wMediaValue;
    if (base == ctx->defaultDevOption.CustomMedia[n].wMediaValue) continue;
    bool offered = false;
    media::ForEachEntry(cap->pCustomMediaType, [&](const DevCapHeader* h) {
      offered = h->nValue < kFirstCustomName && h->nValue == base;
      return !offered;
    });
    if (offered) continue;
    *out = OemDevValue{};
    snprintf(out->key, sizeof out->key, "media%d", n + 1);
    out->value = base;
    out->min = 1, out->max = 0;
    return true;
  }
  return false;
}

bool Import_FindUnfitDeviceValue(const DevOption* options, OemDevValue* out) {
  ModelContext* ctx = Ctx_Current();
  if (!options || !out || !ctx || !ctx->constraintItemTable) return false;
  // The model's items are bound to copies: the printer-side ones then point
  // into the copy of the file's device-option record.
  const size_t count = Cst_ItemCount(ctx->constraintItemTable);
  std::vector<ConstraintItem> items(ctx->constraintItemTable, ctx->constraintItemTable + count);
  items.push_back(ConstraintItem{});
  auto copy = std::unique_ptr<DevOption>(new (std::nothrow) DevOption(*options));
  auto dev = std::unique_ptr<OEMDEV>(new (std::nothrow) OEMDEV(ctx->defaultOEMDEV));
  if (!copy || !dev) return false;
  Cst_BindItems(nullptr, 0, items.data(), dev.get(), copy.get(), nullptr,
                static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
  const auto* base = reinterpret_cast<const uint8_t*>(copy.get());
  const auto* defaults = reinterpret_cast<const uint8_t*>(&ctx->defaultDevOption);
  for (const ConstraintItem& item : items) {
    // Installed options are read by their keywords, which name only values
    // their lists have.
    if (!item.szKeyword[0] || !item.pValue || !item.bPrinterSide || item.bDevOption) continue;
    const auto* at = static_cast<const uint8_t*>(item.pValue);
    const size_t width = Cst_ValueWidth(item.nValueType);
    if (at < base || !width || at + width > base + sizeof(DevOption)) continue;
    const size_t offset = static_cast<size_t>(at - base);
    if (memcmp(base + offset, defaults + offset, width) == 0) continue;  // as the model starts it
    const int32_t value = Cst_ReadTypedValue(at, item.nValueType);
    bool fits = true, listed = false;
    if (IsList(item)) {
      fits = Offered(item.pOptions, value), listed = true;
    } else if (item.nCtrlKind == kCstCtrlCheck) {
      fits = value == 0 || value == 1 || Offered(item.pOptions, value);
    }
    if (fits) continue;
    *out = OemDevValue{};
    Cst_WideToAnsi(item.szKeyword, out->key, sizeof out->key);
    out->value = value;
    out->min = listed ? 1 : 0, out->max = listed ? 0 : 1;
    return true;
  }
  return false;
}

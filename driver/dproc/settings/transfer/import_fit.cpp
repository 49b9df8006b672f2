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
#include <functional>

#include "availability/availability.h"
#include "constraint/engine/cst_binding.h"
#include "constraint/engine/cst_items.h"
#include "constraint/engine/cst_lookup.h"
#include "constraint/engine/cst_paper.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/layout_rules.h"
#include "features/option_records.h"
#include "ranges/ranges.h"
#include "paper/custom_size.h"
#include "media_list/tray_walk.h"
#include "model_defaults/model_defaults.h"
#include "page_framework/msg_box.h"
#include "transfer/document/section_io.h"
#include "user_helpers/user_helpers.h"
#include "page_ranges/page_ranges.h"
#include "per_page/per_page_checks.h"
#include "per_page/per_page_records.h"
#include "records/prndev.h"
#include "transfer/document/settings_doc.h"
#include "transfer/document/settings_image.h"
#include "transfer/field_bounds.h"
#include "transfer/sections/device_sections.h"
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

// A field a dialog fills from a list of its own beside the item's: the
// copy-protect editors' stamp list adds, on some models, the user's own text.
bool DialogOffers(size_t offset, int32_t value) {
  return offset == offsetof(OEMDEV, nFixedStamp) && CopyProtect_OffersFixedStamp(value) == 1;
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
  // The printer's settings are made by the printer's sheet and by the
  // application's (whose colour mode is a list where the printer's sheet
  // may show radio buttons): a list's value either sheet offers is taken.
  std::vector<ConstraintItem> other(items);
  {
    const int32_t was = ctx->cstRun.uiCoreSheet;
    ctx->cstRun.uiCoreSheet = was ? 0 : 1;
    Cst_BindItems(nullptr, 0, other.data(), copy.get(), options.get(), nullptr,
                  static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable));
    ctx->cstRun.uiCoreSheet = was;
  }
  auto otherSheetOffers = [&](const void* at, int32_t value) {
    for (const ConstraintItem& o : other)
      if (o.szKeyword[0] && o.pValue == at && IsList(o) && Offered(o.pOptions, value)) return true;
    return false;
  };
  const auto* base = reinterpret_cast<const uint8_t*>(copy.get());
  const auto* defaults = reinterpret_cast<const uint8_t*>(&ctx->defaultOEMDEV);
  auto isDefault = [&](size_t offset, size_t width) {
    return offset + width > sizeof(OEMDEV) || memcmp(base + offset, defaults + offset, width) == 0;
  };
  // The fields some control of the model's sheets sets: a check box of a
  // feature the model lacks is the only control of its field.
  std::vector<size_t> offeredFields;
  for (const ConstraintItem& item : items)
    if (item.szKeyword[0] && item.pValue && Model_OffersControl(static_cast<int>(item.nCtrlId)))
      offeredFields.push_back(static_cast<size_t>(static_cast<const uint8_t*>(item.pValue) - base));
  auto offeredField = [&](size_t offset) {
    return std::find(offeredFields.begin(), offeredFields.end(), offset) != offeredFields.end();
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
                           (item.nValueType == kColourValue && ColourOffered(item.pOptions, value)) ||
                           otherSheetOffers(item.pValue, value) || DialogOffers(offset, value);
      shown.push_back(offset);
      visit(item, offset, width, value, true, offered ? value : 1, offered ? value : 0, isDefault(offset, width),
            !DetailOfSwitchedOff(item, items, base));
      continue;
    }
    if (item.nCtrlKind == kCstCtrlCheck) {
      // A check box is off (0) or on (1), or holds a state the model's list
      // of it names; its range is the value itself when it is one of these.
      const int32_t value = Cst_ReadTypedValue(at, item.nValueType);
      if (!offeredField(offset)) {
        // A box no sheet of the model shows, of a field no other control
        // sets, keeps what the model starts it with, as a choice the
        // model's list does not offer.
        shown.push_back(offset);
        visit(item, offset, width, value, true, 1, 0, isDefault(offset, width), !DetailOfSwitchedOff(item, items, base));
        continue;
      }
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
    if (!f.narrowsItem && std::find(shown.begin(), shown.end(), f.offset) != shown.end()) continue;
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
    // Named as the model's item of the same field names it, where one is
    // bound to it, else as the rule names the setting the field belongs to.
    const ConstraintItem* named = nullptr;
    for (const ConstraintItem& item : items)
      if (!named && item.szKeyword[0] && item.pValue == base + f.offset) named = &item;
    // Behind a check box that is off the field is the sheet's to ignore.
    OemDevValue box{};
    const bool inEffect = f.switchAt == FieldRule::kNoSwitch || !SetIO_OEMDEVKeyAt(copy.get(), f.switchAt, &box) ||
                          box.value != 0;
    visit(named ? *named : FieldItem(f.setting ? f.setting : value.key), f.offset, f.width, value.value, listed, lo,
          hi, isDefault(f.offset, f.width), inEffect);
  }
}

// The tray record whose tray value lies at `offset`, if one does.
bool TrayValueOf(size_t offset, size_t* record) {
  constexpr size_t first = offsetof(OEMDEV, PTInfoEach), end = first + sizeof(OEMDEV::PTInfoEach);
  if (offset < first || offset >= end) return false;
  const size_t at = first + (offset - first) / sizeof(PaperTypeInfo) * sizeof(PaperTypeInfo);
  if (offset != at + offsetof(PaperTypeInfo, nValue)) return false;
  *record = at;
  return true;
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
  // A tray record naming a tray the model's list lacks is the record of a
  // tray this model does not have: the whole record, its key included, is
  // the model's own for that place, and as the user set nothing on this
  // printer's trays it is fitted without a word.
  std::vector<ImportSetting> records;
  for (const ImportSetting& s : unfit) {
    size_t record = 0;
    if (!s.listed || !TrayValueOf(s.offset, &record)) continue;
    ImportSetting whole = s;
    whole.offset = record;
    whole.width = sizeof(PaperTypeInfo);
    whole.inEffect = false;
    records.push_back(whole);
  }
  if (records.empty()) return unfit;
  std::vector<ImportSetting> out;
  for (const ImportSetting& s : unfit) {
    bool inRecord = false;
    for (const ImportSetting& r : records) inRecord = inRecord || (s.offset >= r.offset && s.offset < r.offset + r.width);
    if (!inRecord) out.push_back(s);
  }
  for (const ImportSetting& r : records) out.push_back(r);
  return out;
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

std::vector<ImportSetting> Import_FitListValues(OEMDEV* dev) {
  std::vector<ImportSetting> fitted;
  for (const ImportSetting& s : Import_FindUnfitValues(dev))
    if (s.listed) fitted.push_back(s);
  Import_TakeModelDefaults(dev, fitted);
  return fitted;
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
bool UnfitTabPaper(const TabPaper& tab, int64_t tabs, OemDevValue* out) {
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
  // The number of tabs, from the dialog's list of them.
  const OptionRecord* counts = Ctx_Current() ? Ctx_OptionList(Ctx_Current(), BL_TabCountList) : nullptr;
  if (counts && counts->keyword[0] && (tabs < INT32_MIN || tabs > INT32_MAX || !Offered(counts, int32_t(tabs))))
    return refuse("nNumberOfTab", tabs, 1, 0);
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

bool Import_FindUnfitPerPageValue(const SettingsImage* image, SettingsDoc* doc, OemDevValue* out) {
  if (!image || !out) return false;
  unsigned number = 0;
  for (const PerPageList* list : image->perPage) {
    ++number;
    if (!list) continue;
    TabPaper tab;
    memcpy(&tab, &list->tab, sizeof tab);
    // The number of tabs as the document holds it: the list keeps it to
    // what a tab sheet has when it is read.
    int64_t tabs = tab.nNumberOfTab;
    WCHAR section[16] = {};
    char name[16];
    snprintf(name, sizeof name, "InterSheet%u", number);
    for (size_t i = 0; name[i]; ++i) section[i] = static_cast<WCHAR>(name[i]);
    LONG held = 0;
    if (doc && SetDoc_HasValue(doc, section, u"TabPaper.nNumberOfTab") &&
        SetDoc_ReadInt(doc, section, u"TabPaper.nNumberOfTab", &held))
      tabs = static_cast<DWORD>(held);
    if (UnfitTabPaper(tab, tabs, out)) return true;
  }
  struct Column {
    int kind;
    const char* key;
  } const columns[] = {{kPpsKindPrintType, "nPrintType"}, {kPpsKindPaperSource, "nPaperSource"},
                       {kPpsKindStaple, "nStaple"},       {kPpsKindStapleEnd, "fgStapleEnd"},
                       {kPpsKindHolePunch, "nHolePunch"}, {kPpsKindTabPaper, "fgUseTabPaper"}};
  // The caption the model starts an entry with is always taken.
  PerPageEntry start{};
  if (const ModelContext* ctx = Ctx_Current()) memcpy(&start, ctx->defaultPerPageEntry, sizeof start);
  for (const PerPageList* list : image->perPage) {
    if (!list || !list->entries) continue;
    for (DWORD n = 0; n < list->count; ++n) {
      PerPageEntry e;
      memcpy(&e, list->entries + size_t(n) * kPerPageEntrySize, sizeof e);
      *out = OemDevValue{};
      for (const Column& c : columns) {
        const OptionRecord* options = PerPage_KindOptions(c.kind);
        const int32_t value = PerPage_KindValue(e, c.kind);
        if (!options || Offered(options, value)) continue;
        snprintf(out->key, sizeof out->key, "ISPerPage%u.%s", unsigned(n + 1), c.key);
        out->value = value;
        out->min = 1, out->max = 0;
        return true;
      }
      // The caption of a tab sheet, as its detail dialog takes it (an entry
      // without a tab sheet prints no caption; a size of 0 is none set).
      const TabText& t = e.tabText;
      if (!e.fgUseTabPaper) continue;
      if (t.dwSize != 0 && t.dwSize != start.tabText.dwSize &&
          (t.dwSize < DWORD(kCaptionSizeMin) || t.dwSize > DWORD(kCaptionSizeMax))) {
        snprintf(out->key, sizeof out->key, "ISPerPage%u.TabText.dwSize", unsigned(n + 1));
        out->value = LONG(t.dwSize);
        out->min = kCaptionSizeMin, out->max = kCaptionSizeMax;
        return true;
      }
      for (const CaptionChoice& c : kCaptionChoices) {
        const int32_t value = int32_t(t.*c.field);
        if (value == int32_t(start.tabText.*c.field) || PerPage_CaptionOffers(c, value)) continue;
        snprintf(out->key, sizeof out->key, "ISPerPage%u.%s", unsigned(n + 1), c.key);
        out->value = value;
        out->min = 1, out->max = 0;
        return true;
      }
    }
  }
  // The page texts, as the list's dialog takes them (checked on a copy: the
  // check puts texts in their normal form).
  unsigned number2 = 0;
  for (const PerPageList* list : image->perPage) {
    ++number2;
    if (!list || !list->entries || !list->count) continue;
    std::vector<BYTE> entries(list->entries, list->entries + size_t(list->count) * kPerPageEntrySize);
    WCHAR* conflict = nullptr;
    const int message = PerPage_CheckPageTexts(entries.data(), list->count, &conflict);
    if (conflict) PageRange_Free(conflict);
    if (!message) continue;
    // The entry whose text the check refuses by itself, where one does.
    unsigned entry = 0;
    for (DWORD n = 0; n < list->count && !entry; ++n) {
      std::vector<BYTE> one(list->entries + size_t(n) * kPerPageEntrySize,
                            list->entries + size_t(n + 1) * kPerPageEntrySize);
      if (PerPage_CheckPageTexts(one.data(), 1, &conflict) != 0) entry = unsigned(n + 1);
      if (conflict) PageRange_Free(conflict), conflict = nullptr;
    }
    *out = OemDevValue{};
    if (entry) snprintf(out->key, sizeof out->key, "InterSheet%u.ISPerPage%u.szPageNumber", number2, entry);
    else snprintf(out->key, sizeof out->key, "InterSheet%u.szPageNumber", number2);
    out->message = message;
    return true;
  }
  return false;
}

bool Import_FindUnfitText(const OEMDEV* dev, OemDevValue* out) {
  const ModelContext* ctx = Ctx_Current();
  if (!dev || !out || !ctx) return false;
  if (dev->bChapterMode) {
    WCHAR text[std::size(OEMDEV{}.szChapterPage)] = {};
    memcpy(text, dev->szChapterPage, sizeof text - sizeof(WCHAR));
    WCHAR* conflict = nullptr;
    int most = 0;
    const int message = Layout_CheckChapterPages(text, std::size(text), &conflict, &most);
    if (conflict) PageRange_Free(conflict);
    if (message) {
      *out = OemDevValue{};
      snprintf(out->key, sizeof out->key, "szChapterPage");
      out->message = message;
      out->min = out->max = most;
      return true;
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

bool Import_FindUnfitCustomMedia(const DevOption* options, SettingsDoc* doc, OemDevValue* out) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx ? ctx->devCap : nullptr;
  if (!options || !out || !cap || !cap->pCustomMediaType) return false;
  // The dialog offers the model's custom media types below the custom names.
  constexpr LONG kFirstCustomName = 1001;
  for (int n = 0; n < kCustomMediaSlots; ++n) {
    // The value as the file holds it: one the field cannot hold is named as
    // it stands, not as it wrapped.
    char key[16];
    snprintf(key, sizeof key, "media%d", n + 1);
    WCHAR wide[16] = {};
    for (size_t i = 0; key[i]; ++i) wide[i] = static_cast<WCHAR>(key[i]);
    LONG held = 0;
    const bool inFile = doc && SetDoc_HasValue(doc, u"CustomMedia", wide) && SetDoc_ReadInt(doc, u"CustomMedia", wide, &held);
    const LONG base = options->CustomMedia[n].wMediaValue;
    if (inFile && held != base) {
      *out = OemDevValue{};
      snprintf(out->key, sizeof out->key, "%s", key);
      out->value = held;
      out->min = 1, out->max = 0;
      return true;
    }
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

namespace {

using setio::Kind;

// A number of a device section as the document holds it (as read where the
// document does not hold it), with what the control that shows it takes:
// a range, or a list (`offers`; 1 offered, 0 not, -1 the model gives no
// list).  The value the model starts the field with is always taken.
struct DeviceKey {
  const char16_t* section;
  std::string key;
  Kind kind;
  const void* field;
  const void* start;  // as the model starts it, or null
  int32_t lo, hi;     // a range; lo > hi: the field is chosen from a list
  std::function<int(int64_t)> offers;
  const void* judged;  // what an item of the model that shows the field judged, or null
};

int64_t FieldValue(Kind kind, const void* p) {
  switch (kind) {
    case Kind::U8: return *static_cast<const uint8_t*>(p);
    case Kind::I16: { int16_t v; memcpy(&v, p, 2); return v; }
    default: { int32_t v; memcpy(&v, p, 4); return v; }
  }
}
bool Fits(Kind kind, int64_t v) {
  switch (kind) {
    case Kind::U8: return v >= 0 && v <= 255;
    case Kind::I16: return v >= INT16_MIN && v <= INT16_MAX;
    default: return v >= INT32_MIN && v <= INT32_MAX;
  }
}

int InMediaList(const MediaTypeListItem* list, int64_t v) {
  if (!list || !list->size || !list->keyword[0]) return -1;
  for (const MediaTypeListItem* m = list; m->size && m->keyword[0];
       m = reinterpret_cast<const MediaTypeListItem*>(reinterpret_cast<const uint8_t*>(m) + m->size))
    if (m->value == v) return 1;
  return 0;
}
int InCapList(const void* list, int64_t v) {
  const auto* first = static_cast<const DevCapHeader*>(list);
  if (!first || !first->dwSize || !first->szKeyword[0]) return -1;
  bool found = false;
  media::ForEachEntry(list, [&](const DevCapHeader* h) {
    found = h->nValue == v;
    return !found;
  });
  return found ? 1 : 0;
}

}  // namespace

bool Import_FindUnfitDeviceValue(const SettingsImage* image, SettingsDoc* doc, OemDevValue* out) {
  ModelContext* ctx = Ctx_Current();
  if (!image || !out || !ctx || !ctx->constraintItemTable) return false;
  const DevOption* options = &image->devOption;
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
  // What the items judged: each field an item shows by a list or a check
  // box, whether the value fits, and the first that does not.
  struct Judged {
    size_t offset;
    bool fits, listed;
  };
  std::vector<Judged> judgedFields;
  OemDevValue firstUnfit{};
  bool anyUnfit = false;
  for (const ConstraintItem& item : items) {
    // Installed options are read by their keywords, which name only values
    // their lists have.
    if (!item.szKeyword[0] || !item.pValue || !item.bPrinterSide || item.bDevOption) continue;
    const auto* at = static_cast<const uint8_t*>(item.pValue);
    const size_t width = Cst_ValueWidth(item.nValueType);
    if (at < base || !width || at + width > base + sizeof(DevOption)) continue;
    const size_t offset = static_cast<size_t>(at - base);
    const bool list = IsList(item), check = item.nCtrlKind == kCstCtrlCheck;
    if (!list && !check) continue;
    const int32_t value = Cst_ReadTypedValue(at, item.nValueType);
    const bool fits = memcmp(base + offset, defaults + offset, width) == 0 ||  // as the model starts it
                      (list ? Offered(item.pOptions, value)
                            : value == 0 || value == 1 || Offered(item.pOptions, value));
    judgedFields.push_back({offset, fits, list});
    if (fits || anyUnfit) continue;
    anyUnfit = true;
    Cst_WideToAnsi(item.szKeyword, firstUnfit.key, sizeof firstUnfit.key);
    firstUnfit.value = value;
    firstUnfit.min = list ? 1 : 0, firstUnfit.max = list ? 0 : 1;
  }
  auto judgedAt = [&](const void* field) -> const Judged* {
    const auto* at = static_cast<const uint8_t*>(field);
    const auto* from = reinterpret_cast<const uint8_t*>(options);
    if (at < from || at >= from + sizeof(DevOption)) return nullptr;
    for (const Judged& j : judgedFields)
      if (j.offset == static_cast<size_t>(at - from)) return &j;
    return nullptr;
  };

  // Every number of the device sections, held to the control that shows it
  // where no item of the model has judged it, and never past its field.
  const DevOption& d = *options;
  const DevOption& start = ctx->defaultDevOption;
  const CmnDevCap* cap = ctx->devCap;
  auto inStart = [&](const void* field) -> const void* {
    const auto* at = static_cast<const uint8_t*>(field);
    const auto* from = reinterpret_cast<const uint8_t*>(&d);
    if (at < from || at >= from + sizeof(DevOption)) return nullptr;
    return reinterpret_cast<const uint8_t*>(&start) + (at - from);
  };
  std::vector<DeviceKey> keys;
  auto range = [&](const char16_t* section, std::string key, Kind kind, const void* field, int32_t lo, int32_t hi,
                   const void* from = nullptr) {
    keys.push_back(DeviceKey{section, std::move(key), kind, field, from ? from : inStart(field), lo, hi, nullptr,
                             judgedAt(field)});
  };
  auto listed = [&](const char16_t* section, std::string key, Kind kind, const void* field,
                    std::function<int(int64_t)> offers, const void* from = nullptr) {
    keys.push_back(DeviceKey{section, std::move(key), kind, field, from ? from : inStart(field), 1, 0,
                             std::move(offers), judgedAt(field)});
  };
  // The device options: the record names each of the model's options.
  const auto* table = static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable);
  const int32_t options_ = static_cast<int32_t>(std::min<size_t>(table ? DeviceOption_Count(table) : 0, kMaxDeviceOptions));
  range(u"DeviceOption", "OptionCount", Kind::I32, &d.OptionCount, options_, options_);
  range(u"DeviceOption", "UseOSProxySetting", Kind::I16, &d.UseOSProxySetting, 0, 1);
  // The media the printer reports for each tray, from the lists of the
  // media type view.
  const auto* media = static_cast<const MediaTypeLists*>(ctx->mediaWork);
  for (int n = 0; n < kDevTrayMediaSlots; ++n) {
    const DevTrayMedia& t = d.TrayMedia[n];
    const std::string at = std::to_string(n + 1);
    auto from = [&](MediaTypeListItem* MediaTypeLists::*list) {
      return [media, list](int64_t v) { return media ? InMediaList(media->*list, v) : -1; };
    };
    listed(u"SourceTraySetting", "PaperSize" + at, Kind::I16, &t.nMediaSize, from(&MediaTypeLists::sizes));
    listed(u"SourceTraySetting", "PaperDir" + at, Kind::I16, &t.nMediaOrient, from(&MediaTypeLists::orientations));
    listed(u"SourceTraySetting", "PaperType" + at, Kind::I16, &t.nMediaType, [media, cap](int64_t v) {
      // The media types with the printer's custom media among them.
      const int types = media ? InMediaList(media->types, v) : -1;
      if (types == 1) return 1;
      const int model = cap ? InCapList(cap->pMediaType2, v) : -1;
      return model == 1 ? 1 : types < 0 && model < 0 ? -1 : 0;
    });
    listed(u"SourceTraySetting", "PaperWeight" + at, Kind::I16, &t.nMediaWeight, from(&MediaTypeLists::weights));
    listed(u"SourceTraySetting", "PaperColor" + at, Kind::I16, &t.nMediaColor, from(&MediaTypeLists::colors));
    listed(u"SourceTraySetting", "PaperPrePunched" + at, Kind::U8, &t.byMediaHole, from(&MediaTypeLists::prePunched));
  }
  // How the printer is found, and the web utility.
  listed(u"AcquistionSetting", "AutoAcquisition", Kind::I16, &d.AutoAcquisition, [](int64_t v) { return v == 0 || v == 1; });
  listed(u"AcquistionSetting", "CustomAcquisition", Kind::U8, &d.CustomAcquisition,
         [](int64_t v) { return v == 0 || v == 2; });  // by port or by the printer's name
  listed(u"Lumenvist", "Lumenvist", Kind::U8, &d.Lumenvist, [ctx](int64_t v) {
    const OptionRecord* web = Ctx_OptionList(ctx, BL_WebConnectionList);
    return web && web->keyword[0] ? (Offered(web, static_cast<int32_t>(v)) ? 1 : 0) : -1;
  });
  // The administrator's switches.
  const std::pair<const char*, const SHORT*> switches[] = {
      {"EMFSpool", &d.EMFSpool},
      {"DisplayConstMsg", &d.DisplayConstMsg},
      {"UseServerForm", &d.UseServerForm},
      {"FirstSheetAll", &d.FirstSheetAll},
      {"HardSecurityMode", &d.HardSecurityMode},
      {"FixSecurePrint", &d.FixSecurePrint},
      {"PopupUserSettingDlg", &d.PopupUserSettingDlg},
      {"SecurePrintModeChoice", &d.SecurePrintModeChoice},
      {"VerifyAuthentic", &d.VerifyAuthentic},
      {"PopupAuthenticDlg", &d.PopupAuthenticDlg},
      {"ChkFixUserName", &d.ChkFixUserName},
      {"ChkFixPassword", &d.ChkFixPassword},
      {"OutputMethodPreserve", &d.OutputMethodPreserve}};
  for (const auto& [key, field] : switches) range(u"InitialSetting", key, Kind::I16, field, 0, 1);
  range(u"WakeOnLanSetting", "ChkWakeUpDevice", Kind::I16, &d.ChkWakeUpDevice, 0, 1);
  // The user's check boxes of the Other page.
  const DWORD authStart = static_cast<DWORD>(Ctx_AuthUseEngineDefault());
  range(u"AuthUseEngine", "AuthUseEngine", Kind::I32, &image->authUseEngine, 0, 1, &authStart);
  range(u"ExcelJobCtrl", "ExcelJobCtrl", Kind::I32, &image->excelJobCtrl, 0, 1);
  // The printer's custom papers: at most the ten the block holds, and no
  // more than the document carries.
  const SHORT noPapers = 0;
  int32_t papers = static_cast<int32_t>(std::size(CustomPaperData{}.entries));
  if (doc) {
    int32_t carried = 0;
    while (carried < papers && SetDoc_HasValue(doc, u"CustomPaper", setio::Key("name%u", carried + 1))) ++carried;
    papers = carried;
  }
  range(u"CustomPaper", "PaperCount", Kind::I16, image->customPaper, 0, papers, &noPapers);
  // Each entry's numbers as the Custom Paper dialog sets them.
  CustomPaperData held{};
  std::memcpy(&held, image->customPaper, sizeof held);
  const int entries = std::min(CustomPaper_Count(&held), static_cast<int>(papers));
  for (int n = 0; n < entries; ++n) {
    const CustomPaperEntry& e = held.entries[n];
    const BYTE* at = image->customPaper + offsetof(CustomPaperData, entries) + size_t(n) * sizeof(CustomPaperEntry);
    for (const CustomPaperRule& rule : Import_CustomPaperRules()) {
      int32_t lo = 0, hi = 0;
      rule.range(e, &lo, &hi);
      char key[32] = {};
      std::snprintf(key, sizeof key, rule.key, static_cast<unsigned>(n + 1));
      range(u"CustomPaper", key, rule.width == 2 ? Kind::I16 : Kind::I32, at + rule.offset, lo, hi);
    }
  }

  for (const DeviceKey& k : keys) {
    std::u16string wide(k.key.begin(), k.key.end());
    LONG held = 0;
    const bool inFile = doc && SetDoc_HasValue(doc, reinterpret_cast<const WCHAR*>(k.section),
                                               reinterpret_cast<const WCHAR*>(wide.c_str())) &&
                        SetDoc_ReadInt(doc, reinterpret_cast<const WCHAR*>(k.section),
                                       reinterpret_cast<const WCHAR*>(wide.c_str()), &held);
    const int64_t value = inFile ? int64_t{held} : FieldValue(k.kind, k.field);
    auto refuse = [&](int32_t lo, int32_t hi) {
      *out = OemDevValue{};
      snprintf(out->key, sizeof out->key, "%s", k.key.c_str());
      out->value = static_cast<LONG>(value);
      out->min = lo, out->max = hi;
      return true;
    };
    const auto* item = static_cast<const Judged*>(k.judged);
    if (item) {
      // The item's judgement, of a value its field could hold.
      if (!Fits(k.kind, value) || !item->fits) return item->listed ? refuse(1, 0) : refuse(0, 1);
      continue;
    }
    if (!Fits(k.kind, value)) return k.offers ? refuse(1, 0) : refuse(k.lo, k.hi);
    if (k.start && value == FieldValue(k.kind, k.start)) continue;
    if (k.offers) {
      if (k.offers(value) == 0) return refuse(1, 0);
    } else if (value < k.lo || value > k.hi) {
      return refuse(k.lo, k.hi);
    }
  }
  // A field an item shows that no key above names.
  if (anyUnfit) *out = firstUnfit;
  return anyUnfit;
}

bool Import_FindUnfitAcquisition(const DevOption* options, OemDevValue* out, char* saying, size_t capacity) {
  if (!options) return false;
  const int fault = Acq_DestinationFault(options->CustomAcquisition, options->IPAddress);
  if (!fault) return false;
  *out = OemDevValue{};
  snprintf(out->key, sizeof out->key, "IPAddress");
  out->value = options->CustomAcquisition;
  out->min = 1, out->max = 0;
  if (saying && capacity) {
    // As the dialog says it: text 3 before the text of a missing address.
    WCHAR first[290] = {}, second[290] = {};
    MsgText_Load(fault == kMsgNoAcquisitionAddress ? 3 : fault, first, 290);
    if (fault == kMsgNoAcquisitionAddress) MsgText_Load(fault, second, 290);
    const std::u16string text = std::u16string(first) + second;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, saying, static_cast<int>(capacity), nullptr, nullptr);
    saying[n > 0 ? std::min<size_t>(size_t(n), capacity - 1) : 0] = 0;
  }
  return true;
}

bool Import_FindUnknownDeviceOption(SettingsDoc* doc, OemDevValue* out, char* text, size_t capacity) {
  ModelContext* ctx = Ctx_Current();
  const auto* table = ctx ? static_cast<const DeviceOptionEntry*>(ctx->deviceOptionTable) : nullptr;
  if (!doc || !table) return false;
  const size_t count = std::min<size_t>(DeviceOption_Count(table), kMaxDeviceOptions);
  for (size_t i = 0; i < count; ++i) {
    WCHAR key[33] = {};
    for (size_t n = 0; n < 32 && table[i].head.keyword[n]; ++n) key[n] = static_cast<unsigned char>(table[i].head.keyword[n]);
    WCHAR value[32] = {};
    if (!table[i].list || !SetDoc_HasValue(doc, u"DeviceOption", key) ||
        !SetDoc_ReadString(doc, u"DeviceOption", key, value, 32) || SetIO_DeviceOptionChoice(table[i], value) >= 0)
      continue;
    *out = OemDevValue{};
    snprintf(out->key, sizeof out->key, "%.32s", table[i].head.keyword);
    out->min = 1, out->max = 0;
    if (text && capacity) {
      size_t n = 0;
      for (; value[n] && n + 1 < capacity; ++n) text[n] = value[n] < 0x80 ? static_cast<char>(value[n]) : '?';
      text[n] = 0;
    }
    return true;
  }
  return false;
}

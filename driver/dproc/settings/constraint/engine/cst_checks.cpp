/*
 * Checks and adjusts media, tray and resolution settings against the option and media tables of
 * the current model, and collects hint texts for dialog pages. Hints take two steps: a reset
 * empties the page entries, then each rule that holds adds its action arguments to the entries of
 * its item's dialogs. Custom media values fall in two ranges, 1001 to 1020 and 1021 to 1040, which
 * index the same 20 CustomMedia slots. Tray validation changes the settings it is given and
 * reports through its result whether it had to.
 */
#include "constraint/engine/cst_checks.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "constraint/engine/cst_lookup.h"
#include "context/ptr_list.h"
#include "devcap/devcap.h"
#include "features/vocabulary.h"
#include "heapapi.h"
#include "text_blocks/text_block.h"
#include "winuser.h"

namespace {

// Entries vary in length, so the step is dwSize bytes. A zero size would return the same entry
// forever, which is why the loops test it first.
const DevCapMediaType* NextMedia(const DevCapMediaType* e) {
  return reinterpret_cast<const DevCapMediaType*>(reinterpret_cast<const uint8_t*>(e) + e->h.dwSize);
}

// The first media-type entry of the model with that value, or null.
const DevCapMediaType* MediaByValue(int32_t value) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  for (const DevCapMediaType* e = cap ? cap->pMediaType2 : nullptr; e && e->h.szKeyword[0] && e->h.dwSize;
       e = NextMedia(e))
    if (e->h.nValue == value) return e;
  return nullptr;
}

// The bound of 32 lets a name fill its whole field without a terminator.
std::string_view Name32(const char* s) { return {s, strnlen(s, 32)}; }

// Each locked hint list must have room for this many 32-bit values.
constexpr size_t kHintIndexes = 100;

}  // namespace

void Cst_ResetPageHints() {
  for (PageHintEntry* e = Ctx_Current()->pageHintEntries; e && e->id; ++e) {
    // Old list contents stay in memory; the zero count alone makes them invisible.
    e->flag = 0;
    e->count = 0;
  }
}

void Cst_RecordPageHints(HWND, const ConstraintRecord* rule, int32_t item, int holds) {
  const ConstraintItem* items = Cst_Items();
  if (!holds || item < 0 || !rule || !items || static_cast<size_t>(item) >= Cst_ItemCount(items)) return;
  for (uint32_t dialog : items[item].anDlgId) {
    if (!dialog) break;
    for (PageHintEntry* e = Ctx_Current()->pageHintEntries; e && e->id; ++e) {
      if (static_cast<uint32_t>(e->id) != dialog || !e->hintList) continue;
      auto* list = static_cast<int32_t*>(GlobalLock(e->hintList));
      if (!list) continue;
      // Set even when the rule has no actions, so a flagged entry can have an empty list.
      e->flag = 1;
      for (int a = 0; rule->actions && a < rule->actionCount; ++a) {
        const int32_t text = static_cast<int32_t>(rule->actions[a].argument);
        if (e->count < 0) e->count = 0;
        bool present = false;
        // Rules may share texts: arguments 5, 7, 5 are stored as 5, 7 with a count of 2. Once the
        // list is full, further texts are dropped.
        for (int32_t i = 0; i < e->count && i < static_cast<int32_t>(kHintIndexes); ++i) present |= list[i] == text;
        if (!present && e->count < static_cast<int32_t>(kHintIndexes)) list[e->count++] = text;
      }
      GlobalUnlock(e->hintList);
    }
  }
}

// Returns 1 only when the mark was set; clearing and an unknown option both give 0. An option
// listed in markedOptions keeps its mark when clearing is asked for.
int Cst_SetOptionMark(const WCHAR* feature, const char* option, int flag) {
  OptionRecord* e = Cst_FindItemOption(feature, option);
  if (!e) return 0;
  if (flag) {
    e->mark = 1;
    return 1;
  }
  if (!PtrList_Contains(&Ctx_Current()->markedOptions, e)) e->mark = 0;
  return 0;
}

// For control 1003 only, 1005 yields the wMediaValue of slot 4. 1025 uses slot 4 too, but takes
// that medium's szMediaName and returns the value of the entry whose keyword equals it. Whatever
// cannot be resolved comes back unchanged.
int32_t Cst_MapCustomMediaValue(int32_t v, int32_t item, const DevOption* options) {
  const CmnDevCap* cap = Ctx_Current()->devCap;
  const ConstraintItem* items = Cst_Items();
  if (!cap || !cap->bCapCustomMediaType || !options || !items || item < 0 ||
      static_cast<size_t>(item) >= Cst_ItemCount(items) || items[item].nCtrlId != 1003)
    return v;
  if (v >= 1001 && v <= 1020) return options->CustomMedia[v - 1001].wMediaValue;
  if (v < 1021 || v > 1040) return v;
  const DevCapMediaType* base = MediaByValue(options->CustomMedia[v - 1021].wMediaValue);
  if (!base) return v;
  const std::string_view name = Name32(base->szMediaName);
  // The list needs no null test here, because base was found in it.
  for (const DevCapMediaType* e = cap->pMediaType2; e->h.szKeyword[0] && e->h.dwSize; e = NextMedia(e))
    if (Name32(e->h.szKeyword) == name) return e->h.nValue;
  return v;
}

// Gives 0 only when the slot's base medium exists and has an empty media name. Values outside 1021
// to 1040, missing options and an unknown base medium all give 1.
int Prc_IsCustomMediaNamed(int32_t value, const DevOption* options) {
  if (!options || value < 1021 || value > 1040) return 1;
  const DevCapMediaType* base = MediaByValue(options->CustomMedia[value - 1021].wMediaValue);
  return base && !base->szMediaName[0] ? 0 : 1;
}

// Returns 1 when nothing had to change and 0 once any media type was replaced by the model
// default.
int Cst_ValidateTraySettings(OEMDEV* dm, const DevOption* options) {
  if (!dm) return 1;
  const SHORT fallback = Ctx_Current()->defaultOEMDEV.nMediaType;
  int result = 1;
  for (PaperTypeInfo& rec : dm->PTInfoEach) {
    // The first empty key ends the used records.
    if (!rec.szKey[0]) break;
    if (!Prc_IsCustomMediaNamed(rec.nPaperType2, options)) {
      rec.nPaperType2 = fallback;
      result = 0;
    }
  }
  if (dm->nMediaType < 1021 || dm->nMediaType > 1040 || !options) return result;
  const DevCapMediaType* base = MediaByValue(options->CustomMedia[dm->nMediaType - 1021].wMediaValue);
  if (!base || base->szMediaName[0]) return result;
  dm->nMediaType = fallback;
  // The tray code is turned into its record position; the automatic tray and
  // trays without a record have none to correct.
  const int slot = Cst_GetTraySlot(static_cast<uint16_t>(dm->nDefaultSource));
  if (slot >= 0 && slot < kPaperTypeSlots) dm->PTInfoEach[slot].nPaperType2 = fallback;
  return 0;
}

int Cst_ValidateTraySettingsForSheet(const CstPage* sheet) {
  return sheet ? Cst_ValidateTraySettings(sheet->dm, sheet->options) : 1;
}

namespace {
bool ResolutionIs(const OEMDEV* dm, const char* keyword) {
  const OptionRecord* e = Cst_FindItemOption(u"Resolution", keyword);
  return e && dm && e->value == dm->byResolution;
}
}  // namespace

int Cst_IsRaster1200(const OEMDEV* dm) {
  ModelContext* ctx = Ctx_Current();
  // The run's item table is filled in before the lookup and stays set afterwards.
  if (!ctx->cstRun.items) ctx->cstRun.items = ctx->constraintItemTable;
  return ResolutionIs(dm, "1200dpi_Raster");
}

int Cst_Is1200Bit(const OEMDEV* dm) { return ResolutionIs(dm, "1200dpi_8bit") || ResolutionIs(dm, "1200dpi_1bit"); }

// Prefers the 1200 dpi raster option over the 600 dpi one; -1 means neither was found.
int Cst_GetRasterResolutionValue(const OEMDEV*) {
  if (const OptionRecord* e = Cst_FindItemOption(u"Resolution", "1200dpi_Raster")) return e->value;
  if (const OptionRecord* e = Cst_FindItemOption(u"Resolution", "600dpi_8bit")) return e->value;
  return -1;
}

int Cst_SetRasterResolution(OEMDEV* dm) {
  // Testing for either option first keeps the -1 result from being stored as byte 255.
  const bool any = Cst_FindItemOption(u"Resolution", "1200dpi_Raster") || Cst_FindItemOption(u"Resolution", "600dpi_8bit");
  if (!dm || !any) return 0;
  dm->byResolution = static_cast<BYTE>(Cst_GetRasterResolutionValue(dm));
  return 1;
}

// An inch is 254 tenths of a millimetre, and adding 127 rounds to the nearest dot: 2100 at 600 dpi
// gives 1260127 / 254 = 4961. The product must fit in 32 bits.
uint32_t Cst_DotsFromTenthMm(uint32_t length, uint32_t dpi) { return (length * dpi + 127u) / 254u; }


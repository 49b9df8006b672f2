// Settings fix-ups.
#include "fixups/fixups.h"

#include <cstring>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "devmode_rules/public_update.h"
#include "font_faces/font_faces.h"
#include "records/sheet_state.h"
#include "option_host/option_host.h"
#include "user_helpers/user_helpers.h"

namespace {

// Null when no model context is current, so callers must test the result.
const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}
bool FourEdges() { return Cap() && Cap()->bCapBindingEdge; }

// Sets a byte field and answers whether it changed.
int Set(BYTE& field, int value) {
  if (field == value) return 0;
  field = static_cast<BYTE>(value);
  return 1;
}

// 0 for 2-up portrait, 1 for 2-up landscape, 2 for 4 to 16 pages, -1 otherwise.
int SideClass(const OEMDEV* priv) {
  // Only class 1 is split by orientation; classes 2 to 5 fall together, and any other class gives
  // -1, which leaves the page layout alone.
  const int c = CmnDevCap_NupClass(priv);
  if (c == 1) return priv->nOrientation == 1 ? 0 : 1;
  if (c >= 2 && c <= 5) return 2;
  return -1;
}

// Looks up the finishing variant that belongs to the present value and the current edge code, and
// stores its values[2]. No variant, or one whose values[0] is zero, leaves the field as it is.
int FixFinish(const DevCapFinishOption* list, BYTE& field, const OEMDEV* priv, bool punch) {
  const int b = punch ? Paper_GetPunchEdgeCode(Cap(), priv->nOrientation, priv)
                      : Paper_GetBindingCode(Cap(), priv->nOrientation, priv);
  // Declared out here so that it lives as long as v, should the punch lookup return a pointer into
  // it.
  BindingFinishEntry room{};
  const BindingFinishEntry* v =
      punch ? Finish_PunchVariant(Cap(), field, b, &room) : Finish_BindingVariant(list, field, b);
  if (!v || !v->values[0]) return 0;
  // A position the model's list does not offer would leave the list with no
  // choice at all: the conflicting position stays, marked in the list.
  if (!Finish_HasOption(list, v->values[2])) return 0;
  return Set(field, v->values[2]);
}

// Runs a fix on the sheet's private settings; a sheet without them counts as unchanged.
template <int (*Fix)(OEMDEV*)>
int OnSheet(const PageContext* page) {
  OEMDEV* priv = Sheet_GetPrivateDevMode(page);
  return priv ? Fix(priv) : 0;
}

}  // namespace

// Without four-edge binding, 14 to 17 are kept and any other value becomes 14. With it, the edge
// is mapped to one that fits how the sheet lies: portrait turns 2 into 0 and 5 into 7, landscape
// turns 0 into 2 and 7 into 5. Values above 7 take the first edge of the map, 0 or 2. A negative
// orientation test changes nothing.
int Paper_FixBinding(OEMDEV* priv) {
  if (!priv) return 0;
  const int b = priv->nBinding;
  if (!FourEdges()) return b >= 14 && b <= 17 ? 0 : Set(priv->nBinding, 14);
  const int t = Paper_TestLayoutOrientation(priv);
  if (t < 0) return 0;
  // The sheet lies portrait: edges 0, 1, 6, 7; landscape: 2 to 5.
  static const int kPortrait[8] = {0, 1, 0, 1, 6, 7, 6, 7};
  static const int kLandscape[8] = {2, 3, 2, 3, 4, 5, 4, 5};
  const int* map = t == 0 ? kPortrait : kLandscape;
  return Set(priv->nBinding, b <= 7 ? map[b] : map[0]);
}
int Fix_BindingOf(OEMDEV* priv) { return Paper_FixBinding(priv); }
int Fix_Binding(const PageContext* page) {
  // Stops here on models without four-edge binding, so the reset to 14 happens only when
  // Paper_FixBinding or Fix_BindingOf is called directly.
  if (!FourEdges() || !OnSheet<Fix_BindingOf>(page)) return 0;
  // The punch positions go with the binding edge: a hole row on the edge the
  // binding left moves with it now, not at the next page the sheet shows.
  if (OEMDEV* priv = Sheet_GetPrivateDevMode(page)) Fix_PunchNum(priv);
  return 1;
}

// Keeps a layout valid for its side class and carries its counterpart over when the orientation
// turns: 3 becomes 1 in 2-up portrait, and 1 becomes 3 in 2-up landscape. Other misfits fall to
// the first value of the class: 0, 2 or 4.
int Fix_PageLayoutOf(OEMDEV* priv) {
  if (!priv) return 0;
  const int l = priv->nPageLayout;
  switch (SideClass(priv)) {
    case 0: return Set(priv->nPageLayout, l == 3 ? 1 : l <= 1 ? l : 0);
    case 1: return Set(priv->nPageLayout, l == 1 ? 3 : (l == 2 || l == 3) ? l : 2);
    case 2: return Set(priv->nPageLayout, l >= 4 && l <= 7 ? l : 4);
    default: return 0;
  }
}
int Fix_PageLayout(const PageContext* page) { return OnSheet<Fix_PageLayoutOf>(page); }

int Fix_StapleModeOf(OEMDEV* priv) {
  return priv && Cap() ? FixFinish(Cap()->pStaple, priv->nStapleMode, priv, false) : 0;
}
int Fix_StapleMode(const PageContext* page) { return OnSheet<Fix_StapleModeOf>(page); }
int Fix_PunchNum(OEMDEV* priv) { return priv && Cap() ? FixFinish(Cap()->pHolePunch, priv->nPunchNum, priv, true) : 0; }

// Orders 1 and 2 belong to portrait, 3 and 4 to landscape, so turning the page shifts the value by
// two: 2 becomes 4 and back. Anything else starts at 1 or 3.
int Fix_BookletOrderOf(OEMDEV* priv) {
  if (!priv) return 0;
  const bool portrait = priv->nOrientation == 1;
  const int o = priv->nBookletOrder;
  if (o == 1 || o == 2) return portrait ? 0 : Set(priv->nBookletOrder, o + 2);
  if (o == 3 || o == 4) return portrait ? Set(priv->nBookletOrder, o - 2) : 0;
  return Set(priv->nBookletOrder, portrait ? 1 : 3);
}
int Fix_BookletOrder(const PageContext* page) { return OnSheet<Fix_BookletOrderOf>(page); }

// Here the higher pair is the portrait one: 2 becomes 4 in portrait, 5 becomes 3 in landscape, and
// values outside 2 to 5 stay. The effective orientation decides, not nOrientation alone as for the
// booklet order.
int Fix_LayoutModeOf(OEMDEV* priv) {
  if (!priv) return 0;
  const bool p = Paper_GetEffectiveOrientation(Cap(), priv->nOrientation, priv) == 1;
  const int m = priv->nLayoutMode;
  if (p && (m == 2 || m == 3)) return Set(priv->nLayoutMode, m + 2);
  if (!p && (m == 4 || m == 5)) return Set(priv->nLayoutMode, m - 2);
  return 0;
}
int Fix_LayoutMode(const PageContext* page) { return OnSheet<Fix_LayoutModeOf>(page); }

int Fix_NupForHost(const PageContext* page) {
  if (!page || Sheet_IsUICoreSheet(page)) return 0;
  const OptionHostContext* host = Sheet_GetOptionHost(page);
  return host ? Host_FixPosterNup(host) : 0;
}

int Fix_BookletForHost(const PageContext* page) {
  if (!page || Sheet_IsUICoreSheet(page)) return 0;
  const OptionHostContext* host = Sheet_GetOptionHost(page);
  return host ? Host_FixBooklet(host) : 0;
}

// The fixes read and write the sheet's own settings, so a separate copy is swapped in, fixed there
// and handed back, and the sheet's settings are then restored. When copy is the sheet's own block,
// the fixes simply stay in it.
int Fix_DevModeSettings(const PageContext* page, OEMDEV* copy) {
  OEMDEV* own = Sheet_GetPrivateDevMode(page);
  if (!page || !copy || !own) return 0;
  OEMDEV saved;
  memcpy(&saved, own, sizeof saved);
  const bool other = copy != own;
  if (other) memcpy(own, copy, sizeof *own);
  int changed = 0;
  // The |= does not short-circuit, so each fix runs even after an earlier one reported a change.
  changed |= Fix_NupForHost(page);
  changed |= Fix_BookletForHost(page);
  changed |= Fix_Binding(page);
  changed |= Fix_PageLayout(page);
  changed |= Fix_StapleMode(page);
  changed |= Fix_BookletOrder(page);
  changed |= Fix_LayoutMode(page);
  HANDLE printer = Sheet_GetPrinterHandle(page);
  WCHAR name[260] = {};
  if (printer && printer != INVALID_HANDLE_VALUE) Cmn_GetPrinterName(printer, name, 260);
  // Runs on the fixed settings before they are copied back. What it changes is not reflected in
  // the return value.
  Prn_ApplyMonoDefaults(own, printer == INVALID_HANDLE_VALUE ? nullptr : printer, name);
  if (other) {
    memcpy(copy, own, sizeof *copy);
    memcpy(own, &saved, sizeof *own);
  }
  return changed;
}

// Keys decide when both sides have one, and titles are then ignored. A key on one side only means
// different watermarks. With no key on either side the titles must match up to their terminator,
// or over all 32 characters.
int Wmk_IsSameName(const WmkListEntry* entry, const WatermarkRecord* record) {
  if (!entry || !record) return 0;
  const bool entryKey = entry->key[0] != 0, recordKey = record->szKey[0] != 0;
  if (entryKey && recordKey) return strncmp(entry->key, record->szKey, 32) == 0 ? 1 : 0;
  if (entryKey || recordKey) return 0;
  WCHAR title[32];
  memcpy(title, record->szWmkTitle, sizeof title);
  for (size_t i = 0; i < 32; ++i) {
    if (entry->name[i] != title[i]) return 0;
    if (!title[i]) return 1;
  }
  return 1;
}

// Key and name are cut to 31 characters so that both end inside their fields. A nonzero kind later
// makes TableOf look in the public records.
void Wmk_SetName(WmkListEntry* entry, const WatermarkRecord* record, int32_t kind) {
  if (!entry || !record) return;
  entry->kind = kind;
  memcpy(entry->key, record->szKey, sizeof entry->key);
  memcpy(entry->name, record->szWmkTitle, sizeof entry->name);
  entry->key[31] = 0;
  entry->name[31] = 0;
}

// Replaces a face the display does not have with the model's default watermark face. Failing to
// get a display context counts as not found, and without a model context the face becomes empty.
void Font_EnsureDisplayFace(WatermarkRecord* record) {
  if (!record) return;
  WCHAR face[32];
  memcpy(face, record->szFontName, sizeof face);
  face[31] = 0;
  bool found = false;
  if (HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
    LOGFONTW font{};
    found = Font_FindFace(dc, nullptr, face, 0, &font) != 0;
    DeleteDC(dc);
  }
  if (found) return;
  WCHAR fallback[32] = {};
  // Copies 31 characters, so the zeroed last one still ends the name.
  if (ModelContext* ctx = Ctx_Current()) memcpy(fallback, ctx->defaultWatermark.szFontName, 31 * sizeof(WCHAR));
  memcpy(record->szFontName, fallback, sizeof fallback);
}

namespace {

// The record table an order entry names: the public records for kind 1,
// the private ones otherwise; null when the sheet has none.
const WatermarkRecord* TableOf(const SheetWatermarks& w, const WmkListEntry& entry, LONG* count) {
  // Any nonzero kind selects the public table, not just 1.
  if (entry.kind) {
    *count = w.pPublic ? w.nPublic : 0;
    return w.pPublic;
  }
  *count = w.pPrivate ? w.nPrivate : 0;
  return w.pPrivate;
}

// Compares the text fields over their full size, including what follows the terminator, so both
// records must have gone through Terminated first.
bool SameWatermark(const WatermarkRecord& a, const WatermarkRecord& b) {
  return memcmp(a.szKey, b.szKey, sizeof a.szKey) == 0 && memcmp(a.szWmkTitle, b.szWmkTitle, sizeof a.szWmkTitle) == 0 &&
         memcmp(a.szWmkStr, b.szWmkStr, sizeof a.szWmkStr) == 0 &&
         memcmp(a.szFontName, b.szFontName, sizeof a.szFontName) == 0 && a.nStyle == b.nStyle && a.wSize == b.wSize &&
         a.crColor == b.crColor && a.nAngle == b.nAngle && a.ptWmkPos.x == b.ptWmkPos.x &&
         a.ptWmkPos.y == b.ptWmkPos.y && a.ptStrPOS.x == b.ptStrPOS.x && a.ptStrPOS.y == b.ptStrPOS.y &&
         a.wFrame == b.wFrame;
}

// A copy of a record with its texts ended inside their fields (records
// come from stores and settings documents), so they compare as texts.
WatermarkRecord Terminated(const WatermarkRecord& r) {
  WatermarkRecord c;
  memcpy(&c, &r, sizeof c);
  auto endText = [](WCHAR* text, size_t n) {
    size_t i = 0;
    while (i < n && text[i]) ++i;
    // Clears the whole tail, not just one character: "AB", zero, "xy" becomes "AB" and zeros,
    // which lets memcmp treat equal texts as equal.
    for (; i < n; ++i) text[i] = 0;
  };
  size_t i = 0;
  while (i < sizeof c.szKey && c.szKey[i]) ++i;
  for (; i < sizeof c.szKey; ++i) c.szKey[i] = 0;
  c.szKey[sizeof c.szKey - 1] = 0;
  WCHAR title[32], text[129], face[32];
  memcpy(title, c.szWmkTitle, sizeof title);
  memcpy(text, c.szWmkStr, sizeof text);
  memcpy(face, c.szFontName, sizeof face);
  endText(title, 32);
  endText(text, 129);
  endText(face, 32);
  // A text that fills its field has no terminator to find, so its last character is given up for
  // one.
  title[31] = 0, text[128] = 0, face[31] = 0;
  memcpy(c.szWmkTitle, title, sizeof title);
  memcpy(c.szWmkStr, text, sizeof text);
  memcpy(c.szFontName, face, sizeof face);
  return c;
}

}  // namespace

// With the watermark on, first looks for a list entry equal in name and content and points the
// settings at it. Failing that, or with the watermark off, the stored position wins and the record
// in the settings is replaced by that entry's record.
void Wmk_SyncSelection(const PageContext* page, OEMDEV* settings) {
  PageWorkArea* work = Sheet_GetWorkArea(page);
  if (!work || !settings) return;
  const SheetWatermarks& w = work->watermarks;
  const LONG entries = w.pOrder ? w.nOrder : 0;
  if (settings->bWmk) {
    WatermarkRecord mine = Terminated(settings->WmkInfo);
    Font_EnsureDisplayFace(&mine);
    for (LONG i = 0; i < entries; ++i) {
      LONG count = 0;
      const WatermarkRecord* table = TableOf(w, w.pOrder[i], &count);
      for (LONG j = 0; table && j < count; ++j) {
        if (!Wmk_IsSameName(&w.pOrder[i], &table[j])) continue;
        WatermarkRecord theirs = Terminated(table[j]);
        // Both sides get the same font replacement, so a face missing on this display does not by
        // itself make equal records differ.
        Font_EnsureDisplayFace(&theirs);
        if (!SameWatermark(mine, theirs)) continue;
        settings->wWmkListPos = static_cast<WORD>(i);
        memcpy(&settings->WmkInfo, &mine, sizeof mine);
        return;
      }
    }
  }
  LONG pos = settings->wWmkListPos;
  // A position past the end falls back to the first entry, for example 5 in a list of 3 becomes 0.
  // The check for an empty list must come before pOrder is read below.
  if (pos >= entries) pos = 0;
  if (entries <= 0) return;
  LONG count = 0;
  const WatermarkRecord* table = TableOf(w, w.pOrder[pos], &count);
  for (LONG j = 0; table && j < count; ++j) {
    if (!Wmk_IsSameName(&w.pOrder[pos], &table[j])) continue;
    settings->wWmkListPos = static_cast<WORD>(pos);
    memcpy(&settings->WmkInfo, &table[j], sizeof table[j]);
    // Works on the copy in the settings, so the table keeps the face it was stored with.
    Font_EnsureDisplayFace(&settings->WmkInfo);
    return;
  }
}

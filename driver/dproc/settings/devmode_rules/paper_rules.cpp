// Paper geometry and binding rules.
#include "devmode_rules/paper_rules.h"

#include <cstring>

#include "context/model_context.h"
#include "features/vocabulary.h"
#include "paper/custom_size.h"
#include "units/units.h"

namespace {

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

// Any value other than 1 counts as landscape and gives 1.
int Flipped(int o) { return o == 1 ? 2 : 1; }

bool IsBooklet(const OEMDEV* priv) { return priv->nDuplex == 3 || priv->nDuplex == 4; }
bool DriverBooklet(const CmnDevCap* cap) { return DMode_Switches(cap).bookletLayout != 0; }

// Ids whose size is held in the settings instead of the paper table: forms such as 0x1003, the
// custom papers 512 to 521, and 256.
bool IsVariableSize(int id) {
  return (id & kPaperFormBit) || (id >= kPaperCustomFirst && id <= kPaperCustomLast) || id == kPaperUserSize;
}
bool IsFormOrCustom(int id) { return (id & kPaperFormBit) || (id >= kPaperCustomFirst && id <= kPaperCustomLast); }

// Entries of the paper list end at the first empty keyword or zero id.
template <class F>
const DevCapPaperSize* FindPaper(const CmnDevCap* cap, F match) {
  if (!cap || !cap->pPaperSize) return nullptr;
  // The first match wins, and because a zero id ends the list, looking up id 0 finds nothing.
  for (const DevCapPaperSize* e = cap->pPaperSize; e->h.szKeyword[0] && e->h.nValue; ++e)
    if (match(*e)) return e;
  return nullptr;
}

// The companion page of an entry: its keyword, id and size; set only when
// all of them are.
bool HasCompanion(const DevCapPaperSize& e) { return e.bFormComplete != 0; }
int CompanionId(const DevCapPaperSize& e) { return e.formValues[0]; }

// Copies everything but width and length, which the caller sets. The entry's valuesE fills the
// front of `values` and the three flags take the last three places.
void FillFromEntry(const DevCapPaperSize& e, FoldedPageGeometry* out) {
  memcpy(out->margins, e.rcMargin, sizeof out->margins);
  memcpy(out->extra, e.groupsD, sizeof out->extra);
  memcpy(out->values, e.valuesE, sizeof e.valuesE);
  out->values[4] = e.flagC;
  out->values[5] = e.flagD;
  out->values[6] = e.flagE;
}

}  // namespace

DModeSwitches DMode_Switches(const CmnDevCap* cap) {
  DModeSwitches s{};
  if (!cap) return s;
  // The model's "BookletPrint" switch, read once for the geometry, the
  // rendering core and the DEVMODE merge alike; binding positions are
  // offered when the four-edge binding list is on.  User sizes are kept in
  // thousandths of an inch on models whose paper figures are of the MFP kind.
  s.bookletLayout = cap->bCapBookletPrint ? 1 : 0;
  s.bindingByPosition = cap->bCapBindingEdge ? 1 : 0;
  s.perfectBinding = cap->bCapPerfectBinding ? 1 : 0;
  // Fixed at 0 for every model, unlike the other switches, which come from the record.
  s.duplexMapping = 0;
  s.inchUnit = cap->bPaperSizeFigureMFP ? 1 : 0;
  return s;
}

int CmnDevCap_NupClass(const OEMDEV* priv) {
  if (!priv || !priv->bNup) return 0;
  int n = priv->nNup;
  // Poster codes become 0, so the callers treat a poster sheet like a single page: it does not
  // turn.
  return (n >= 7 && n <= 9) ? 0 : n;
}

// ---- Orientation and binding.

int Paper_GetNupOrientation(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  if (!priv) return o == 1 ? 1 : 2;
  // A booklet on a model with the switch is settled first, so its N-up class has no say in the
  // turn.
  if (IsBooklet(priv) && DriverBooklet(cap)) return Flipped(o);
  const int cls = CmnDevCap_NupClass(priv);
  // These classes skip the folding to 1 or 2 and pass the low byte on, so 0x102 gives 2.
  if (cls > 5) return o & 0xFF;
  if (cls == 1 || cls == 3) return Flipped(o);
  return o == 1 ? 1 : 2;
}

int Paper_GetEffectiveOrientation(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  if (!priv) return o == 1 ? 1 : 2;
  // Tested here as well as in Paper_GetNupOrientation, so that bLayout cannot turn a booklet sheet
  // a second time.
  if (IsBooklet(priv) && DriverBooklet(cap)) return Flipped(o);
  if (CmnDevCap_NupClass(priv) > 5) return o & 0xFF;
  const int r = Paper_GetNupOrientation(cap, o, priv);
  // Turns add up: orientation 1 with class 1 gives 2, and with bLayout set as well it goes back to
  // 1.
  return priv->bLayout ? Flipped(r) : r;
}

int Paper_TestLayoutOrientation(const OEMDEV* priv) {
  if (!priv) return 0;
  const int cls = CmnDevCap_NupClass(priv);
  if (cls > 5) return -1;
  const bool portrait = priv->nOrientation == 1;
  // Looks at nOrientation and the N-up class alone; booklet and bLayout turns are not counted.
  if (cls == 1 || cls == 3) return portrait ? 1 : 0;
  return portrait ? 0 : 1;
}

int Paper_GetAutoBindingCode(const CmnDevCap* cap, int id, int o, const OEMDEV* priv) {
  // Forms and custom papers have no entry under their own id, so they share the entry of the user
  // size.
  if (IsFormOrCustom(id)) id = kPaperUserSize;
  // Booklets on a model without the booklet switch take the plain edge without consulting the
  // paper table.
  if (priv && IsBooklet(priv) && !DriverBooklet(cap)) return o == 1 ? kBindingLeft : kBindingTop;
  const DevCapPaperSize* entry = Paper_FindEntry(cap, id);
  if (!entry) return kBindingLeft;
  // A nonzero valueG swaps the edges: orientation 1 binds at the top instead of the left.
  if (entry->valueG) return o == 1 ? kBindingTop : kBindingLeft;
  return o == 1 ? kBindingLeft : kBindingTop;
}

int Paper_GetBindingCode(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  if (!priv) return kBindingLeft;
  // An explicit binding is returned as it is, so callers must expect position codes such as 0 to 7
  // besides left, right and top.
  if (priv->nBinding != kBindingAuto) return priv->nBinding;
  // The automatic edge depends on the sheet that comes out: its effective orientation and the
  // output paper, not the input page.
  const int e = Paper_GetEffectiveOrientation(cap, o, priv);
  return Paper_GetAutoBindingCode(cap, Paper_GetOutputPaperId(cap, priv->nPaperSize, priv->nOutPaperSize), e, priv);
}

int Paper_GetPunchEdgeCode(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  const int b = Paper_GetBindingCode(cap, o, priv);
  // Only the position codes 0 to 7 are translated; left, right, top and other higher codes pass
  // through.
  if (!cap || !cap->bCapBindingEdge || b > 7) return b;
  return b == 1 || b == 5 ? kBindingRight : b == 2 || b == 6 ? kBindingTop : kBindingLeft;
}

int Paper_IsLongEdgeBinding(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  const int e = Paper_GetEffectiveOrientation(cap, o, priv);
  const int b = Paper_GetBindingCode(cap, o, priv);
  // Position codes already carry the edge, so orientation does not matter: 0 to 3 are long, and 4
  // to 7 fall through to the final 0. Binding_FromDuplexKind picks its codes by the same split.
  if ((b >= 0 && b <= 3) || b == 10 || b == 12) return 1;
  // Left and right lie on the long edge only when the sheet is portrait, top only when it is
  // landscape: with e 2, top gives 1 and left gives 0.
  if (b == kBindingLeft || b == kBindingRight) return e == 1 ? 1 : 0;
  if (b == kBindingTop) return e != 1 ? 1 : 0;
  return 0;
}

int Paper_IsDuplexShortEdge(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  // The short and long tests both give 0 when nDuplex is not 2, so a 0 from one does not imply a 1
  // from the other.
  return priv && priv->nDuplex == 2 && !Paper_IsLongEdgeBinding(cap, o, priv) ? 1 : 0;
}
int Paper_IsDuplexLongEdge(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  return priv && priv->nDuplex == 2 && Paper_IsLongEdgeBinding(cap, o, priv) ? 1 : 0;
}
int Paper_IsBookletShortEdge(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  return priv && IsBooklet(priv) && !Paper_IsLongEdgeBinding(cap, o, priv) ? 1 : 0;
}
int Paper_IsBookletLongEdge(const CmnDevCap* cap, int o, const OEMDEV* priv) {
  return priv && IsBooklet(priv) && Paper_IsLongEdgeBinding(cap, o, priv) ? 1 : 0;
}

namespace {
// The automatic tray's id: the first row of the context's tray table.
int AutoTray() {
  ModelContext* ctx = Ctx_Current();
  // Falls back to 7 when there is no context or tray table.
  return ctx && ctx->trayRecords ? ctx->trayRecords[0].value : 7;
}
}  // namespace

int16_t Tray_GetMediaType(const CmnDevCap* cap, int tray, const OEMDEV* priv) {
  if (!priv) return 0;
  // Replaced before the automatic-tray test, because the settings' own tray may itself be the
  // automatic one.
  if (tray == 0x7FFF) tray = priv->nDefaultSource;
  // The automatic tray has no slot in PTInfoEach; its type comes from PTInfoAuto on models with
  // detailed media types, else from the general nMediaType.
  if (tray == AutoTray()) return cap && cap->bCapMediaTypeDetail ? priv->PTInfoAuto.nPaperType2 : priv->nMediaType;
  for (const PaperTypeInfo& slot : priv->PTInfoEach)
    if (slot.nValue == tray) return slot.nPaperType2;
  return 0;
}

bool Media_IsTransparency(const CmnDevCap* cap, int16_t media) {
  // Records are stepped by their own dwSize, and a zero size or an empty keyword ends the walk.
  for (const DevCapMediaType* m = cap ? cap->pMediaType2 : nullptr; m && m->h.dwSize && m->h.szKeyword[0];
       m = reinterpret_cast<const DevCapMediaType*>(reinterpret_cast<const uint8_t*>(m) + m->h.dwSize)) {
    // The 33rd byte stays zero, so a keyword that fills all 32 characters is still terminated.
    char keyword[33] = {};
    std::memcpy(keyword, m->h.szKeyword, 32);
    if (m->h.nValue == media && (Keyword_EqualsNoCase(keyword, "OHP") || Keyword_EqualsNoCase(keyword, "OHP2")))
      return true;
  }
  return false;
}

uint8_t Tray_GetSlotIndex(const CmnDevCap* /*cap*/, int tray, const OEMDEV* priv) {
  // 10 also stands for null settings and, below, for a tray not found, so callers cannot tell
  // these cases apart and must not use it as an index into PTInfoEach.
  if (!priv || tray == AutoTray()) return 10;
  for (uint8_t i = 0; i < kPaperTypeSlots; ++i)
    if (priv->PTInfoEach[i].nValue == tray) return i;
  return 10;
}

int CmnDevCap_GetEffectiveOrientation(int o, const OEMDEV* priv) {
  return Paper_GetEffectiveOrientation(Cap(), o, priv);
}
int CmnDevCap_GetAutoBindingEdge(int id, int e, const OEMDEV* priv) {
  return Paper_GetAutoBindingCode(Cap(), id, e, priv);
}
int CmnDevCap_GetBindingEdge(int o, const OEMDEV* priv) { return Paper_GetBindingCode(Cap(), o, priv); }
int CmnDevCap_IsLongEdgeBinding(int o, const OEMDEV* priv) { return Paper_IsLongEdgeBinding(Cap(), o, priv); }

// ---- Paper table and sizes.

const DevCapPaperSize* Paper_FindEntry(const CmnDevCap* cap, int id) {
  return FindPaper(cap, [&](const DevCapPaperSize& e) { return e.h.nValue == id; });
}
const DevCapPaperSize* CmnDevCap_FindPaperEntry(int id) { return Paper_FindEntry(Cap(), id); }

void Cap_GetMarginRect(int32_t margins[4], const CmnDevCap* cap) {
  if (!margins) return;
  // Without a record the margins are zeroed rather than left unset.
  for (int i = 0; i < 4; ++i) margins[i] = cap ? cap->rcUserPaperMargin[i] : 0;
}
void Cap_CopyMarginRect(int32_t margins[4]) { Cap_GetMarginRect(margins, Cap()); }

int Paper_ResolveId(const CmnDevCap* cap, int id) {
  if (IsVariableSize(id)) return id;
  const DevCapPaperSize* entry = Paper_FindEntry(cap, id);
  if (!entry) return 0;
  // Searches backwards, from half to sheet: if paper X names Y as its companion, resolving Y gives
  // X. The match is by keyword, which is why the entry of `id` is needed first.
  const DevCapPaperSize* sheet = FindPaper(cap, [&](const DevCapPaperSize& e) {
    char companion[33] = {};
    memcpy(companion, e.szFormName, 32);
    return HasCompanion(e) && DevCap_Equal(companion, entry->h.szKeyword);
  });
  return sheet ? sheet->h.nValue : 0;
}
int CmnDevCap_GetUserPaperId(int id) { return Paper_ResolveId(Cap(), id); }

int Paper_GetOutputPaperId(const CmnDevCap* cap, int paper, int out) {
  if (out == kOutPaperSameAsIn || out == kOutPaperSameAsIn2) return paper;
  if (out == kOutPaperFolded) {
    // When no sheet has this paper as its companion, the paper itself is used, so the output id
    // does not become 0.
    const int id = Paper_ResolveId(cap, paper);
    return id ? id : paper;
  }
  return out;
}
int Paper_GetOutputPaperIdOf(const CmnDevCap* cap, const OEMDEV* priv) {
  return priv ? Paper_GetOutputPaperId(cap, priv->nPaperSize, priv->nOutPaperSize) : 0;
}
int CmnDevCap_ResolvePaperSizeId(int paperSize, int outPaperSize) {
  return Paper_GetOutputPaperId(Cap(), paperSize, outPaperSize);
}

int Paper_IsDriverBooklet(const CmnDevCap* cap, const OEMDEV* priv) {
  // Holds for a booklet on a record whose booklet switch is off; with the switch on, the sheet is
  // turned by Paper_GetEffectiveOrientation instead.
  return priv && IsBooklet(priv) && !DriverBooklet(cap) ? 1 : 0;
}

int Paper_GetSizeInfo(const CmnDevCap* cap, int id, int output, const OEMDEV* priv, const char** keyword,
                      int16_t* idOut, FoldedPageGeometry* out, const char** extra) {
  if (keyword) *keyword = nullptr;
  if (idOut) *idOut = 0;
  if (out) memset(out, 0, sizeof *out);
  if (extra) *extra = nullptr;
  if (IsVariableSize(id)) {
    if (!priv) return 0;
    // Variable sizes have no entry of their own, so the keyword, margins and remaining data come
    // from the user-size entry; without it the call fails with the outputs cleared.
    const DevCapPaperSize* user = Paper_FindEntry(cap, kPaperUserSize);
    if (!user) return 0;
    const OemSize16 size = output ? priv->sizOutPaper : priv->sizPaper;
    if (keyword) *keyword = user->h.szKeyword;
    if (idOut) *idOut = static_cast<int16_t>(id);
    if (out) {
      // Halves the sheet across its length and turns it: cx 2970 and cy 4200 give width 2100 and
      // length 2970. An odd cy is rounded down.
      out->width = size.cy / 2;
      out->length = size.cx;
      FillFromEntry(*user, out);
    }
    if (extra) *extra = user->szPaperText;
    return 1;
  }
  const DevCapPaperSize* e = Paper_FindEntry(cap, id);
  // A table paper has a folded page only if its companion is complete; its id, width and length
  // are formValues 0, 1 and 2.
  if (!e || !HasCompanion(*e)) return 0;
  if (keyword) *keyword = e->szFormName;
  if (idOut) *idOut = static_cast<int16_t>(CompanionId(*e));
  if (out) {
    out->width = e->formValues[1];
    out->length = e->formValues[2];
    FillFromEntry(*e, out);
  }
  if (extra) *extra = e->szFormText;
  return 1;
}

int Paper_GetBookletSheetInfo(const CmnDevCap* cap, const OEMDEV* priv, const char** keyword, int16_t* id,
                              FoldedPageGeometry* out, const char** extra) {
  if (!priv) return 0;
  // Returns before Paper_GetSizeInfo can clear anything, so the outputs keep whatever the caller
  // had in them.
  if (!Paper_IsDriverBooklet(cap, priv) && !priv->bLayout && !priv->bMusenToji) return 0;
  const int o = priv->nOutPaperSize;
  // The output size fields are used only when the output paper is named outright. The three
  // special ids derive the paper from the input, so its size is the input one.
  const int use = (o == kOutPaperSameAsIn || o == kOutPaperSameAsIn2 || o == kOutPaperFolded) ? 0 : 1;
  return Paper_GetSizeInfo(cap, Paper_GetOutputPaperIdOf(cap, priv), use, priv, keyword, id, out, extra);
}

int CmnDevCap_GetPaperLimits(int id, int useOutput, const OEMDEV* priv, FoldedPageGeometry* out) {
  return Paper_GetSizeInfo(Cap(), id, useOutput, priv, nullptr, nullptr, out, nullptr);
}
int CmnDevCap_GetOutputPaperLimits(const OEMDEV* priv, FoldedPageGeometry* out) {
  // Cleared here because Paper_GetBookletSheetInfo leaves `out` untouched when it finds that no
  // folded page applies.
  if (out) memset(out, 0, sizeof *out);
  return Paper_GetBookletSheetInfo(Cap(), priv, nullptr, nullptr, out, nullptr);
}

int Paper_GetSizeAndMargins(const CmnDevCap* cap, const void*, const OEMDEV* priv, int id, int useOutput,
                            int32_t size[2], int32_t margins[4]) {
  if (!priv || !size || !margins) return 0;
  if (IsFormOrCustom(id) || id == kPaperUserSize) {
    // The user size has its own pair of fields. Forms and custom papers take sizServerPaper for
    // the input side, not the sizPaper that Paper_GetSizeInfo reads.
    const OemSize16 s = id == kPaperUserSize ? (useOutput ? priv->sizOutUserDefPaperMM : priv->sizInUserDefPaperMM)
                                             : (useOutput ? priv->sizOutPaper : priv->sizServerPaper);
    size[0] = s.cx;
    size[1] = s.cy;
    // Variable sizes take the model's margins for user papers; table papers below bring their own.
    Cap_GetMarginRect(margins, cap);
    return 1;
  }
  const DevCapPaperSize* e = Paper_FindEntry(cap, id);
  // On a 0 result neither size nor margins has been written, so callers must test it before
  // reading them.
  if (!e) return 0;
  size[0] = e->nPaperWidth;
  size[1] = e->nPaperLength;
  for (int i = 0; i < 4; ++i) margins[i] = e->rcMargin[i];
  return 1;
}
int Paper_GetSizeAndMarginsCtx(const void* ignored, const OEMDEV* priv, int id, int output, int32_t size[2],
                               int32_t margins[4]) {
  return Paper_GetSizeAndMargins(Cap(), ignored, priv, id, output, size, margins);
}
int CmnDevCap_GetPaperGeometry(const OEMDEV* priv, int id, int useOutput, int size[2], int margins[4]) {
  return Paper_GetSizeAndMargins(Cap(), nullptr, priv, id, useOutput, size, margins);
}

int Paper_GetOutputPaperSize(const CmnDevCap* cap, const OEMDEV* priv, int32_t size[2]) {
  if (!priv || !size) return 0;
  const int r = Paper_GetOutputPaperIdOf(cap, priv);
  if (IsVariableSize(r)) {
    OemSize16 pair;
    // nOutPaperSize decides the source: if it is the user size itself, the output fields hold the
    // measures, else the id was taken over from the input paper and the input fields do.
    if (r == kPaperUserSize)
      pair = priv->nOutPaperSize == kPaperUserSize ? priv->sizOutUserDefPaperMM : priv->sizInUserDefPaperMM;
    else
      pair = r == priv->nOutPaperSize ? priv->sizOutPaper : priv->sizServerPaper;
    // The sheet is two input pages side by side, so 2100 by 2970 becomes 2970 by 4200. Table
    // papers need no doubling here, since Paper_GetOutputPaperId has already looked up the sheet's
    // entry.
    if (priv->nOutPaperSize == kOutPaperFolded) {
      size[0] = pair.cy;
      size[1] = 2 * pair.cx;
    } else {
      size[0] = pair.cx;
      size[1] = pair.cy;
    }
    return 1;
  }
  const DevCapPaperSize* e = Paper_FindEntry(cap, r);
  if (!e) return 0;
  size[0] = e->nPaperWidth;
  size[1] = e->nPaperLength;
  return 1;
}

int Paper_GetFitZoom(const CmnDevCap* cap, const void*, const OEMDEV* priv) {
  if (!priv) return 100;
  int32_t in_size[2], in_m[4];
  if (!Paper_GetSizeAndMargins(cap, nullptr, priv, priv->nPaperSize, 0, in_size, in_m)) return 100;
  int32_t out_size[2], out_m[4];
  const int out_id = priv->nOutPaperSize;
  if (out_id == kOutPaperFolded) return 100;
  FoldedPageGeometry g{};
  // When a folded page applies, it is the target instead of the whole sheet, so the zoom fits one
  // page onto its half.
  if (Paper_GetBookletSheetInfo(cap, priv, nullptr, nullptr, &g, nullptr)) {
    out_size[0] = g.width;
    out_size[1] = g.length;
    memcpy(out_m, g.margins, sizeof out_m);
  } else if (out_id == kOutPaperSameAsIn || out_id == kOutPaperSameAsIn2 ||
             !Paper_GetSizeAndMargins(cap, nullptr, priv, out_id, 1, out_size, out_m)) {
    return 100;
  }
  // Margins run left, top, right, bottom, so width loses 0 and 2 and length loses 1 and 3: 2100
  // with 50 on both sides leaves 2000.
  const SIZE in{in_size[0] - in_m[0] - in_m[2], in_size[1] - in_m[1] - in_m[3]};
  const SIZE out{out_size[0] - out_m[0] - out_m[2], out_size[1] - out_m[1] - out_m[3]};
  // A paper without printable area cannot be fitted.
  if (in.cx <= 0 || in.cy <= 0) return 100;
  return Unit_MinPercent(in, out);
}
int Paper_GetFitZoomCtx(const void* ignored, const OEMDEV* priv) { return Paper_GetFitZoom(Cap(), ignored, priv); }
int CmnDevCap_GetFitZoom(const OEMDEV* priv) { return Paper_GetFitZoom(Cap(), nullptr, priv); }

CustomSizeRange Paper_GetCustomSizeRange(const CmnDevCap* cap) {
  CustomSizeRange r{};
  if (!cap) return r;
  // The one reading of the range: the standard custom range, widened by the
  // long-length range where the model uses it, within the custom paper bounds.
  SIZE least{}, most{};
  // Calls the five-argument overload, not this function; it delivers both bounds as SIZE, with cx
  // as width and cy as length.
  Paper_GetCustomSizeRange(nullptr, nullptr, cap, &least, &most);
  r.minWidth = least.cx, r.minLength = least.cy;
  r.maxWidth = most.cx, r.maxLength = most.cy;
  return r;
}

// Paper geometry and binding rules.
#include "devmode_rules/paper_rules.h"

#include <cstring>

#include "context/model_context.h"

namespace {

const CmnDevCap* Cap() {
  ModelContext* ctx = Ctx_Current();
  return ctx ? ctx->devCap : nullptr;
}

int Flipped(int o) { return o == 1 ? 2 : 1; }

bool IsBooklet(const OEMDEV* priv) { return priv->nDuplex == 3 || priv->nDuplex == 4; }

bool IsSpecialPaper(int id) {
  return (id & kPaperFormBit) || (id >= kPaperCustomFirst && id <= kPaperCustomLast) || id == kPaperUserSize;
}

// Entries of the paper list end at the first empty keyword or zero id.
template <class F>
const DevCapPaperSize* FindPaper(F match) {
  const CmnDevCap* cap = Cap();
  if (!cap || !cap->pPaperSize) return nullptr;
  for (const DevCapPaperSize* e = cap->pPaperSize; e->h.szKeyword[0] && e->h.nValue; ++e)
    if (match(*e)) return e;
  return nullptr;
}

// An entry's fold data: whether it folds, the paper it folds into and the
// folded page's size.
bool Foldable(const DevCapPaperSize& e) { return e.valueH != 0; }

// (a * b + c / 2) / c rounded to nearest like MulDiv; 0 when c is 0.
int MulDivRound(long long a, long long b, long long c) {
  if (c == 0) return 0;
  long long p = a * b;
  bool neg = (p < 0) != (c < 0);
  long long ap = p < 0 ? -p : p, ac = c < 0 ? -c : c;
  long long q = (ap + ac / 2) / ac;
  return static_cast<int>(neg ? -q : q);
}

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
  // The series lays booklets out in the driver, so the device never turns a
  // booklet page; binding positions are offered when the four-edge binding
  // list is on.
  s.bookletLayout = 0;
  s.bindingByPosition = cap->bCapBindingEdge ? 1 : 0;
  s.perfectBinding = cap->bCapPerfectBinding ? 1 : 0;
  s.duplexMapping = 0;
  s.inchUnit = 0;
  return s;
}

int CmnDevCap_NupClass(const OEMDEV* priv) {
  if (!priv || !priv->bNup) return 0;
  int n = priv->nNup;
  return (n >= 7 && n <= 9) ? 0 : n;
}

int CmnDevCap_GetEffectiveOrientation(int o, const OEMDEV* priv) {
  if (!priv) return o == 1 ? 1 : 2;
  if (IsBooklet(priv) && DMode_Switches(Cap()).bookletLayout) return Flipped(o);
  const int cls = CmnDevCap_NupClass(priv);
  int r;
  if (cls == 1 || cls == 3)
    r = Flipped(o);
  else if (cls >= 6)
    return o;
  else
    r = o == 1 ? 1 : 2;
  return priv->bLayout ? Flipped(r) : r;
}

int CmnDevCap_GetAutoBindingEdge(int id, int e, const OEMDEV* priv) {
  if ((id & kPaperFormBit) || (id >= kPaperCustomFirst && id <= kPaperCustomLast)) id = kPaperUserSize;
  if (priv && IsBooklet(priv) && !DMode_Switches(Cap()).bookletLayout) return e == 1 ? kBindingLeft : kBindingTop;
  const DevCapPaperSize* entry = CmnDevCap_FindPaperEntry(id);
  if (!entry) return kBindingLeft;
  if (entry->valueG) return e == 1 ? kBindingTop : kBindingLeft;
  return e == 1 ? kBindingLeft : kBindingTop;
}

int CmnDevCap_GetBindingEdge(int o, const OEMDEV* priv) {
  if (!priv) return kBindingLeft;
  if (priv->nBinding != kBindingAuto) return priv->nBinding;
  const int id = CmnDevCap_ResolvePaperSizeId(priv->nPaperSize, priv->nOutPaperSize);
  return CmnDevCap_GetAutoBindingEdge(id, CmnDevCap_GetEffectiveOrientation(o, priv), priv);
}

int CmnDevCap_IsLongEdgeBinding(int o, const OEMDEV* priv) {
  const int e = CmnDevCap_GetEffectiveOrientation(o, priv);
  const int b = CmnDevCap_GetBindingEdge(o, priv);
  if ((b >= 0 && b <= 3) || b == 10 || b == 12) return 1;
  if (b == kBindingLeft || b == kBindingRight) return e == 1 ? 1 : 0;
  if (b == kBindingTop) return e != 1 ? 1 : 0;
  return 0;
}

const DevCapPaperSize* CmnDevCap_FindPaperEntry(int id) {
  return FindPaper([&](const DevCapPaperSize& e) { return e.h.nValue == id; });
}

int CmnDevCap_GetUserPaperId(int id) {
  if (IsSpecialPaper(id)) return id;
  const DevCapPaperSize* entry = CmnDevCap_FindPaperEntry(id);
  if (!entry) return 0;
  const DevCapPaperSize* sheet = FindPaper([&](const DevCapPaperSize& e) {
    char half[33] = {};
    memcpy(half, e.szFormName, 32);
    return Foldable(e) && DevCap_Equal(half, entry->h.szKeyword);
  });
  return sheet ? sheet->h.nValue : 0;
}

int CmnDevCap_ResolvePaperSizeId(int paperSize, int outPaperSize) {
  if (outPaperSize == kOutPaperSameAsIn || outPaperSize == kOutPaperSameAsIn2) return paperSize;
  if (outPaperSize == kOutPaperFolded) {
    int id = CmnDevCap_GetUserPaperId(paperSize);
    return id ? id : paperSize;
  }
  return outPaperSize;
}

int CmnDevCap_GetPaperLimits(int id, int useOutput, const OEMDEV* priv, FoldedPageGeometry* out) {
  if (out) memset(out, 0, sizeof *out);
  if (!IsSpecialPaper(id)) {
    const DevCapPaperSize* e = CmnDevCap_FindPaperEntry(id);
    if (!e || !Foldable(*e)) return 0;
    if (out) {
      out->width = e->formValues[0];
      out->length = e->formValues[1];
      FillFromEntry(*e, out);
    }
    return 1;
  }
  if (!priv) return 0;
  const OemSize16 size = useOutput ? priv->sizOutPaper : priv->sizPaper;
  const DevCapPaperSize* user = CmnDevCap_FindPaperEntry(kPaperUserSize);
  if (!user) return 0;
  if (out) {
    out->width = size.cy / 2;
    out->length = size.cx;
    FillFromEntry(*user, out);
  }
  return 1;
}

int CmnDevCap_GetOutputPaperLimits(const OEMDEV* priv, FoldedPageGeometry* out) {
  if (!priv) return 0;
  const bool booklet = IsBooklet(priv) && !DMode_Switches(Cap()).bookletLayout;
  if (!booklet && !priv->bLayout && !priv->bMusenToji) return 0;
  const int out_id = priv->nOutPaperSize;
  const int use = (out_id == kOutPaperSameAsIn || out_id == kOutPaperSameAsIn2 || out_id == kOutPaperFolded) ? 0 : 1;
  return CmnDevCap_GetPaperLimits(CmnDevCap_ResolvePaperSizeId(priv->nPaperSize, out_id), use, priv, out);
}

int CmnDevCap_GetPaperGeometry(const OEMDEV* priv, int id, int useOutput, int size[2], int margins[4]) {
  if (!priv || !size || !margins) return 0;
  const CmnDevCap* cap = Cap();
  auto defaults = [&] {
    for (int i = 0; i < 4; ++i) margins[i] = cap ? cap->rcUserPaperMargin[i] : 0;
  };
  if ((id & kPaperFormBit) || (id >= kPaperCustomFirst && id <= kPaperCustomLast)) {
    const OemSize16 s = useOutput ? priv->sizOutPaper : priv->sizServerPaper;
    size[0] = s.cx;
    size[1] = s.cy;
    defaults();
    return 1;
  }
  if (id == kPaperUserSize) {
    const OemSize16 s = useOutput ? priv->sizOutUserDefPaperMM : priv->sizInUserDefPaperMM;
    size[0] = s.cx;
    size[1] = s.cy;
    defaults();
    return 1;
  }
  const DevCapPaperSize* e = CmnDevCap_FindPaperEntry(id);
  if (!e) return 0;
  size[0] = e->nPaperWidth;
  size[1] = e->nPaperLength;
  for (int i = 0; i < 4; ++i) margins[i] = e->rcMargin[i];
  return 1;
}

int CmnDevCap_GetFitZoom(const OEMDEV* priv) {
  if (!priv) return 100;
  int in_size[2], in_m[4];
  if (!CmnDevCap_GetPaperGeometry(priv, priv->nPaperSize, 0, in_size, in_m)) return 100;
  int out_size[2], out_m[4];
  const int out_id = priv->nOutPaperSize;
  FoldedPageGeometry g{};
  if (out_id == kOutPaperFolded) return 100;
  if (out_id == kOutPaperSameAsIn || out_id == kOutPaperSameAsIn2 || CmnDevCap_GetOutputPaperLimits(priv, &g)) {
    if (!CmnDevCap_GetOutputPaperLimits(priv, &g)) return 100;
    out_size[0] = g.width;
    out_size[1] = g.length;
    memcpy(out_m, g.margins, sizeof out_m);
  } else if (!CmnDevCap_GetPaperGeometry(priv, out_id, 1, out_size, out_m)) {
    return 100;
  }
  const int in_w = in_size[0] - in_m[0] - in_m[2], in_l = in_size[1] - in_m[1] - in_m[3];
  const int out_w = out_size[0] - out_m[0] - out_m[2], out_l = out_size[1] - out_m[1] - out_m[3];
  // A paper without printable area cannot be fitted.
  if (in_w <= 0 || in_l <= 0) return 100;
  const int h = MulDivRound(out_w, 100, in_w), v = MulDivRound(out_l, 100, in_l);
  return h < v ? h : v;
}

CustomSizeRange Paper_GetCustomSizeRange(const CmnDevCap* cap) {
  CustomSizeRange r{};
  if (!cap) return r;
  r.minWidth = cap->nUserPaperWidthMin ? cap->nUserPaperWidthMin : cap->wUserPaperWidthMin;
  r.maxWidth = cap->nUserPaperWidthMax ? cap->nUserPaperWidthMax : cap->wUserPaperWidthMax;
  r.minLength = cap->nUserPaperLengthMin ? cap->nUserPaperLengthMin : cap->wUserPaperLengthMin;
  r.maxLength = cap->nUserPaperLengthMax ? cap->nUserPaperLengthMax : cap->wUserPaperLengthMax;
  return r;
}

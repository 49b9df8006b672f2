// Template values of the paper, the trays and their media, the covers and the
// printer's registered custom papers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "availability/availability.h"
#include "context/ui_type.h"
#include "devmode_rules/paper_rules.h"
#include "../lists/jobcmd_internal.h"
#include "jobinfo/custom_paper.h"
#include "param_internal.h"
#include "param_support.h"

namespace vx::render::tplv {

namespace {

const OEMDEV* Oem(PDEV* pdev) { return JobOem(pdev); }

// The entry of the model's tray table whose id is `tray`, or null.
const TrayRecord* TrayEntry(int tray) {
  const ModelContext* ctx = Ctx_Current();
  if (!ctx || !ctx->trayRecords) return nullptr;
  for (const TrayRecord* t = ctx->trayRecords; t->name[0]; ++t)
    if (t->value == tray) return t;
  return nullptr;
}

// The entry at a position of the tray table, or null past its end.
const TrayRecord* TrayAt(int position) {
  const ModelContext* ctx = Ctx_Current();
  if (!ctx || !ctx->trayRecords || position < 0) return nullptr;
  for (int i = 0; i <= position; ++i)
    if (!ctx->trayRecords[i].name[0]) return nullptr;
  return &ctx->trayRecords[position];
}

std::string TrayName(const TrayRecord* t) {
  char name[129] = {};
  std::memcpy(name, t->alias, 128);
  return name;
}

// A tray named by the model's tray table; 0x7FFF is the job's own tray.
int NamedTray(PDEV* pdev, int tray, bool utf8, char* out, uint32_t n) {
  if (tray == 0x7FFF) tray = Oem(pdev)->nDefaultSource;
  const TrayRecord* t = TrayEntry(tray);
  return t ? Word(TrayName(t).c_str(), utf8, out, n) : 0;
}

// The paper a tray holds: the first tray keeps its own values, other trays
// the first of the ten per-tray records that names them (none: 0).
enum class Media { kType, kWeight, kColour, kPunched };
long TrayMedia(const OEMDEV* o, int tray, Media what) {
  if (tray == 0x7FFF) tray = o->nDefaultSource;
  if (tray == Tpl_FirstTrayId()) {
    const CmnDevCap* cap = ModelCap();
    switch (what) {
      case Media::kType: return cap && cap->bCapMediaTypeDetail ? o->PTInfoAuto.nPaperType2 : o->nMediaType;
      case Media::kWeight: return o->PTInfoAuto.nPaperWeight;
      case Media::kColour: return o->PTInfoAuto.nPaperColor;
      default: return o->PTInfoAuto.nPaperPrePunched;
    }
  }
  for (const PaperTypeInfo& p : o->PTInfoEach)
    if (p.nValue == tray) {
      switch (what) {
        case Media::kType: return p.nPaperType2;
        case Media::kWeight: return p.nPaperWeight;
        case Media::kColour: return p.nPaperColor;
        default: return p.nPaperPrePunched;
      }
    }
  return 0;
}

const char* MediaName(Media what, long id) {
  const CmnDevCap* cap = ModelCap();
  if (!cap) return nullptr;
  switch (what) {
    case Media::kType: return ListNameOf(cap->pMediaType2, id);
    case Media::kWeight: return ListNameOf(cap->pMediaWeight, id);
    default: return ListNameOf(cap->pMediaColor, id);
  }
}

// A cover's paper named by the model's lists into `name`; false (name
// untouched) when the list has no entry for it.  A paper type whose entry
// has no secondary name (the model keeps that name for the bases of the
// device's custom media) goes by its keyword, so a cover never names an
// empty paper type.
bool CoverMediaName(Media what, long id, char (&name)[129]) {
  const char* found = MediaName(what, id);
  if (!found) return false;
  std::memset(name, 0, sizeof name);
  std::memcpy(name, found, 128);
  if (!name[0] && what == Media::kType)
    if (const CmnDevCap* cap = ModelCap(); cap && cap->pMediaType2)
      for (const DevCapMediaType* m = cap->pMediaType2; m->h.szKeyword[0]; ++m)
        if (m->h.nValue == id) {
          std::memcpy(name, m->h.szKeyword, sizeof m->h.szKeyword);
          break;
        }
  return true;
}

// A cover tray's paper, named by the model's lists.
int CoverMedia(PDEV* pdev, bool api, bool utf8, char* out, uint32_t n, bool front, Media what) {
  if (api) return 0;
  const OEMDEV* o = Oem(pdev);
  int16_t tray;
  std::memcpy(&tray, front ? &o->nFrontCoverTray : &o->nBackCoverTray, 2);
  const long v = TrayMedia(o, tray, what);
  if (what == Media::kPunched) return Word(v ? "ON" : "OFF", utf8, out, n);
  char name[129] = "NOSET";
  CoverMediaName(what, v, name);
  return Word(name, utf8, out, n);
}

// The custom size limits of the model in tenths of a millimetre.
struct Limits {
  int64_t minW, maxW, minH, maxH;
};
Limits ModelLimits() {
  CustomSizePair lo{}, hi{};
  const CmnDevCap* cap = ModelCap();
  Tpl_CustomPaperLimits(cap, &lo, &hi);
  Limits l{lo.width, hi.width, lo.length, hi.length};
  // A model whose printable width bounds its custom sizes.
  if (cap && cap->nCapCustomPaperType == 2 && cap->nDevInfo_PrintableWidth > 0 &&
      cap->nDevInfo_PrintableWidth <= l.maxW)
    l.maxW = cap->nDevInfo_PrintableWidth;
  return l;
}

// The custom paper the header is stating: index 0 is the job's own paper,
// 1 to L the printer's registered papers in list order.
int CustomIndex(PDEV* pdev) {
  const JobCommandState* s = JobCmd_StateIfAny(pdev);
  return s ? s->customPaperIndex : 0;
}
int RegisteredLimit() {
  return IsUITypeEnabled("_PRP_QUALTY_MFP_C") || IsUITypeEnabled("_PRP_QUALTY_MFP_M") ? 9 : 10;
}

// A stored size in micrometres as thousandths of an inch, held to a range in
// tenths of a millimetre.
int64_t InchOf(int64_t um, int64_t lo, int64_t hi) {
  if (um <= lo * 100) return (lo * 1000 + 253) / 254;
  if (um >= hi * 100) return hi * 1000 / 254;
  return (um * 10 + 127) / 254;
}

// What the job's own paper is when it is one of the registered papers.
struct OwnPaper {
  bool registered;
  int unit;
  int32_t size[2];
};
OwnPaper OwnCustomPaper(PDEV* pdev) {
  OwnPaper p{};
  int index = 0;
  if (Job_GetCustomPaperForHeader(ModelCap(), Oem(pdev), pdev->userPaper, &index, &p.unit, p.size) && index > 0)
    p.registered = true;
  return p;
}

enum class Side { kWidth, kHeight };
int CustomSize(PDEV* pdev, bool api, bool utf8, char* out, uint32_t n, Side side) {
  if (api) return 0;
  const OEMDEV* o = Oem(pdev);
  const Limits l = ModelLimits();
  const int i = CustomIndex(pdev);
  int64_t v;
  if (i >= 1 && i <= RegisteredLimit()) {
    const CustomPaperEntry e = Job_CustomPaperAt(pdev->userPaper, i - 1);
    const int64_t s1 = e.nWidth, s2 = e.nLength;
    if (Job_FindCustomPaper(o)) v = side == Side::kWidth ? s2 / 200 : std::min(s1, l.maxW * 100) / 100;
    else if (!e.nUnit) v = side == Side::kWidth ? (std::min(s1, l.maxW * 100) + 50) / 100 : (s2 + 50) / 100;
    else v = side == Side::kWidth ? InchOf(s1, l.minW, l.maxW) : InchOf(s2, l.minH, l.maxH);
  } else if (i == 0) {
    const OwnPaper own = OwnCustomPaper(pdev);
    if (own.registered) {
      const int64_t w = own.size[0], h = own.size[1];
      if (side == Side::kWidth)
        v = own.unit ? std::min(w * 100, (l.maxW * 100000 + 127) / 254) / 100 : std::min(w * 100, l.maxW * 100) / 100;
      else
        v = Job_FindCustomPaper(o) ? std::min(h * 100, l.maxW * 100) / 100 : h;
    } else {
      LONG inch[2];
      std::memcpy(inch, &o->sizInUserDefPaperIN, sizeof inch);
      if (side == Side::kWidth)
        v = o->byUnitInUserDefPaper ? std::min(int64_t{inch[0]} * 100, (l.maxW * 100000 + 127) / 254) / 100
                                    : std::min(int64_t{o->sizInUserDefPaperMM.cx} * 100, l.maxW * 100) / 100;
      else
        v = o->byUnitInUserDefPaper ? inch[1] : o->sizInUserDefPaperMM.cy;
    }
  } else {
    return 0;
  }
  return Number(static_cast<long>(v), utf8, out, n);
}

}  // namespace

// ---- Paper.

int P_OutPaperSize(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const CmnDevCap* cap = ModelCap();
  const OEMDEV* o = Oem(pdev);
  const int at = Job_FindRegisteredPaper(pdev->userPaper, CmnDevCap_ResolvePaperSizeId(o->nPaperSize, o->nOutPaperSize));
  if (at >= 0) {
    char text[24];
    std::snprintf(text, sizeof text, "CUSTOMPAPER%d", at + 1);
    return Word(text, utf8, out, n);
  }
  if (!cap || !cap->pPaperSize) return 0;
  for (const DevCapPaperSize* p = cap->pPaperSize; p->h.szKeyword[0]; ++p) {
    if (p->h.nValue != o->nPaperSize || o->nPaperSize == 256) continue;
    char text[129] = {};
    std::memcpy(text, p->szPaperText, 128);
    return text[0] ? Word(text, utf8, out, n) : 0;
  }
  return 0;
}

int P_CustomPaperNo(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  return Number(CustomIndex(pdev), utf8, out, n);
}

int P_CustomPaperUnit(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OEMDEV* o = Oem(pdev);
  const int i = CustomIndex(pdev);
  bool inch = false;
  if (i >= 1 && i <= RegisteredLimit()) {
    inch = !Job_FindCustomPaper(o) && Job_CustomPaperAt(pdev->userPaper, i - 1).nUnit != 0;
  } else if (i == 0) {
    const OwnPaper own = OwnCustomPaper(pdev);
    inch = own.registered ? own.unit != 0 : o->byUnitInUserDefPaper != 0;
  }
  return Word(inch ? "I" : "M", utf8, out, n);
}

int P_CustomPaperWidth(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  return CustomSize(pdev, api, utf8, out, n, Side::kWidth);
}

int P_CustomPaperHeight(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  return CustomSize(pdev, api, utf8, out, n, Side::kHeight);
}

// The output paper's size held to the model's custom range, in tenths of a
// millimetre (M) or thousandths of an inch (I).
template <bool Inch, int Side>
int P_OutputCustomSize(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  int32_t size[2] = {}, margins[4] = {};
  Job_GetPaperSize(Oem(pdev), size, margins);
  const Limits l = ModelLimits();
  int64_t v = size[Side], lo = Side == 0 ? l.minW : l.minH, hi = Side == 0 ? l.maxW : l.maxH;
  if (Inch) {
    v = (v * 1000 + 127) / 254;
    lo = (lo * 1000 + 127) / 254;
    hi = (hi * 1000 + 127) / 254;
  }
  v = std::max(lo, std::min(v, hi));
  char text[24];
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(static_cast<uint32_t>(v)));
  return Word(text, utf8, out, n);
}

int P_CustomPaperWidthM(PDEV* p, bool a, bool u, int c, char* o, uint32_t n) { return P_OutputCustomSize<false, 0>(p, a, u, c, o, n); }
int P_CustomPaperHeightM(PDEV* p, bool a, bool u, int c, char* o, uint32_t n) { return P_OutputCustomSize<false, 1>(p, a, u, c, o, n); }
int P_CustomPaperWidthI(PDEV* p, bool a, bool u, int c, char* o, uint32_t n) { return P_OutputCustomSize<true, 0>(p, a, u, c, o, n); }
int P_CustomPaperHeightI(PDEV* p, bool a, bool u, int c, char* o, uint32_t n) { return P_OutputCustomSize<true, 1>(p, a, u, c, o, n); }

// ---- Trays and media.

int P_MediaWeight(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const CmnDevCap* cap = ModelCap();
  if (!cap || !cap->bCapMediaTypeDetail) return 0;
  const OEMDEV* o = Oem(pdev);
  return ListName(cap->pMediaWeight, TrayMedia(o, o->nDefaultSource, Media::kWeight), utf8, out, n);
}

int P_MediaColor(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const CmnDevCap* cap = ModelCap();
  if (!cap || !cap->bCapMediaTypeDetail) return 0;
  const OEMDEV* o = Oem(pdev);
  return ListName(cap->pMediaColor, TrayMedia(o, o->nDefaultSource, Media::kColour), utf8, out, n);
}

int P_PaperArrangement(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const CmnDevCap* cap = ModelCap();
  if (!cap || !cap->pPaperArrangement) return 0;
  const uint8_t id = Oem(pdev)->bPaperArrangement;
  for (const DevCapOption* e = cap->pPaperArrangement; e->h.szKeyword[0]; ++e)
    if (static_cast<uint8_t>(e->h.nValue) == id) {
      char text[129] = {};
      std::memcpy(text, e->szExtra, 128);
      return Word(text, utf8, out, n);
    }
  return Empty(out, n);
}

int P_FrontCoverTray(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  int16_t tray;
  std::memcpy(&tray, &Oem(pdev)->nFrontCoverTray, 2);
  return NamedTray(pdev, tray, utf8, out, n);
}

int P_BackCoverTray(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  int16_t tray;
  std::memcpy(&tray, &Oem(pdev)->nBackCoverTray, 2);
  return NamedTray(pdev, tray, utf8, out, n);
}

int P_FCTrayMediaType(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, true, Media::kType); }
int P_FCTrayMediaWeight(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, true, Media::kWeight); }
int P_FCTrayMediaColor(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, true, Media::kColour); }
int P_FCTrayMediaPrePunched(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, true, Media::kPunched); }
int P_BCTrayMediaType(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, false, Media::kType); }
int P_BCTrayMediaWeight(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, false, Media::kWeight); }
int P_BCTrayMediaColor(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, false, Media::kColour); }
int P_BCTrayMediaPrePunched(PDEV* p, bool a, bool u, int, char* o, uint32_t n) { return CoverMedia(p, a, u, o, n, false, Media::kPunched); }

int P_OHPOpTray(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  int16_t tray;
  std::memcpy(&tray, &Oem(pdev)->nOHPTray, 2);
  const TrayRecord* t = TrayEntry(tray);
  return t ? Word(TrayName(t).c_str(), utf8, out, n) : 0;
}

int P_CarbonCopyTray(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  if (api) return 0;
  const OemCarbonCopyTBL& c = Oem(pdev)->CarbonCopyTBL;
  const struct {
    uint8_t flag;
    int position;
  } kTrays[] = {{c.bCopyTray1, 2}, {c.bCopyTray2, 3}, {c.bCopyTray3, 4},     {c.bCopyTray4, 5},
                {c.bCopyTray5, 6}, {c.bCopyTrayLCT, 10}, {c.bCopyTrayManual, 7}};
  std::string text;
  bool any = false;
  for (size_t k = 0; k < std::size(kTrays); ++k) {
    const auto& t = kTrays[k];
    // Only a tray the model takes carbon copies from, as the dialog offers.
    if (!t.flag || !CarbonCopy_TrayOffered(static_cast<int>(k))) continue;
    const TrayRecord* at = TrayAt(t.position);
    const TrayRecord* named = at ? TrayEntry(at->value) : nullptr;
    if (!named) continue;
    const std::string piece = (text.empty() ? "" : ",") + TrayName(named);
    any = true;
    if (text.size() + piece.size() > 127) continue;  // the text holds at most 127 bytes
    text += piece;
  }
  return any ? Word(text.c_str(), utf8, out, n) : 0;
}

// The perfect-binding cover tray and the paper it holds.
int P_PBTray(PDEV* pdev, bool api, bool utf8, int, char* out, uint32_t n) {
  const OEMDEV* o = Oem(pdev);
  if (!o->bPerfectBinding) return Empty(out, n);
  if (api) return 0;
  const int t = o->nCoverTray;
  char tray[16] = "";
  if (t > 13) std::snprintf(tray, sizeof tray, "PBTRAY");
  else if (t >= 9) std::snprintf(tray, sizeof tray, "PITRAY%d", t - 8);
  else if (t >= 1) std::snprintf(tray, sizeof tray, "TRAY%d", t);
  std::string words[3] = {"NOSET", "NOSET", "NOSET"};
  if (t >= 1 && t <= 8) {
    const PaperTypeInfo& p = o->PTInfoEach[t - 1];
    const long values[3] = {p.nPaperType2, p.nPaperWeight, p.nPaperColor};
    const Media kinds[3] = {Media::kType, Media::kWeight, Media::kColour};
    for (int k = 0; k < 3; ++k) {
      char text[129] = {};
      words[k] = CoverMediaName(kinds[k], values[k], text) ? text : tray;
    }
  }
  const std::string text = std::string(tray) + "," + words[0] + "," + words[1] + "," + words[2];
  return Word(text.c_str(), utf8, out, n);
}

}  // namespace vx::render::tplv

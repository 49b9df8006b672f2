/*
 * Looks for the largest size, starting at the user's, at which the watermark text stays inside the
 * printable area, for one resolution of the model after another. WO_CheckWatermarkFit collects the
 * face, the watermark and the area in a Measure and passes it with Fits to WO_FitWatermarkSize,
 * which steps the size down until Fits agrees. Fits measures real fonts on a screen device
 * context, at the resolution of the model's entry, against an area in dots of the job's
 * resolution. The outcome is left in two fields of the sheet's work area, where zeros mean that no
 * reduction was recorded.
 */
#include "composition/watermark_fit.h"

#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "devcap/devcap.h"
#include "devmode_rules/paper_rules.h"
#include "font_faces/font_faces.h"
#include "records/sheet_state.h"
#include "rotated_text/rotated_text.h"

namespace {

// Borrows all its pointers and the device context, which must outlive the search. Only the
// resolution changes from one model entry to the next.
struct Measure {
  HDC dc;
  LOGFONTW face;
  const OEMDEV *oem;
  const WatermarkRecord *w;
  int resolution;       // of the model's entry
  int width, height;    // printable area in dots of the job's resolution
};

HFONT MakeFont(const Measure &m, int size, LONG weight) {
  LOGFONTW lf = m.face;
  // A negative height asks for the character height without internal leading. 48 points at 600 dpi
  // give 48 * 600 / 72 = 400, so -400.
  lf.lfHeight = -MulDiv(size, m.resolution, 72);
  // GDI counts angles in tenths of a degree: 45 becomes 450.
  lf.lfEscapement = lf.lfOrientation = 10 * m.w->nAngle;
  lf.lfWeight = weight;
  return CreateFontIndirectW(&lf);
}

// Also true when either font has no outline metrics, so such a face is handled as one without a
// bold of its own.
bool SameFontBox(HDC dc, HFONT a, HFONT b) {
  OUTLINETEXTMETRICW ma{}, mb{};
  HGDIOBJ old = SelectObject(dc, a);
  const UINT ra = GetOutlineTextMetricsW(dc, sizeof ma, &ma);
  SelectObject(dc, b);
  const UINT rb = GetOutlineTextMetricsW(dc, sizeof mb, &mb);
  SelectObject(dc, old);
  if (!ra || !rb) return true;
  return std::memcmp(&ma.otmrcFontBox, &mb.otmrcFontBox, sizeof ma.otmrcFontBox) == 0;
}

// 1 when the text fits at `size`, 0 when not; -1 when no font can be made.
int Fits(int size, void *data) {
  const Measure &m = *static_cast<const Measure *>(data);
  const WatermarkRecord &w = *m.w;
  HFONT font = MakeFont(m, size, m.face.lfWeight);
  if (!font) return -1;
  if (w.nStyle == 3 || w.nStyle == 4) {
    // Faces with a bold of their own measure bold; the others at normal
    // weight, as the printer makes them bold.
    HFONT bold = MakeFont(m, size, FW_BOLD);
    if (!bold) {
      DeleteObject(font);
      return -1;
    }
    const bool same = SameFontBox(m.dc, font, bold);
    // One font is kept from here on: the true bold, or a new one at normal weight. The others are
    // deleted in each branch, as this runs once per size tried.
    DeleteObject(font);
    if (same) {
      DeleteObject(bold);
      font = MakeFont(m, size, FW_NORMAL);
      if (!font) return -1;
    } else {
      font = bold;
    }
  }
  HGDIOBJ old = SelectObject(m.dc, font);
  if (!old) {
    DeleteObject(font);
    return 1;  // an entry whose font can't be selected is skipped
  }
  SetTextAlign(m.dc, TA_LEFT | TA_BASELINE);
  TEXTMETRICW tm{};
  SIZE extent{};
  // Counting stops at 128 even without a terminator, and the 130 zeroed units of `text` leave room
  // for one after the copy.
  int length = 0;
  while (length < 128 && w.szWmkStr[length]) ++length;
  GetTextMetricsW(m.dc, &tm);
  GetTextExtentPoint32W(m.dc, w.szWmkStr, length, &extent);
  const int scaled = static_cast<int>(0.00167 * m.oem->nResoH * w.wSize + 0.5);
  WCHAR text[130] = {};
  std::memcpy(text, w.szWmkStr, length * sizeof(WCHAR));
  int fits;
  if (w.bMultiStamp) {
    fits = Cmn_MeasureRotatedText(m.dc, m.oem->nResoH, m.oem->nResoV, &tm, extent.cx, text, w.nAngle, w.wFrame,
                                  scaled, w.ptWmkPos.x, w.ptWmkPos.y, m.width, m.height);
  } else {
    // The position is a percentage of half the area from its centre, with y pointing up. For a
    // width of 4800 and x = 50 the centre is 2400 + 1200 = 3600.
    const int cx = m.width / 2 + (m.width / 2 * w.ptWmkPos.x) / 100;
    const int cy = m.height / 2 - (m.height / 2 * w.ptWmkPos.y) / 100;
    fits = Cmn_MeasureRotatedTextLine(m.dc, cx, cy, &tm, extent.cx, text, w.nAngle);
  }
  // The old font goes back first, since a font must not be deleted while it is selected.
  SelectObject(m.dc, old);
  DeleteObject(font);
  return fits ? 1 : 0;
}

}  // namespace

int WO_FitWatermarkSize(int wanted, int (*fits)(int, void *), void *data) {
  int size = wanted > 1 ? wanted : 1;
  for (;; --size) {
    const int answer = fits(size, data);
    if (answer < 0) return -1;
    // Size 1 is returned even when it does not fit, which ends the loop. With 40 wanted and 37 the
    // first to fit, `fits` is called four times.
    if (answer > 0 || size <= 1) return size;
  }
}

void WO_CheckWatermarkFit(const PageContext *context, const OEMDEV *oem) {
  PageWorkArea *work = Sheet_GetWorkArea(context);
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  if (!work || !oem || !cap || Sheet_IsUICoreSheet(context)) return;
  // Cleared before the remaining early returns, so a watermark turned off or a missing face leaves
  // no older result.
  work->nWmkFitResolution = 0;
  work->nWmkFitSize = 0;
  if (!oem->bWmk) return;
  WatermarkRecord w;
  std::memcpy(&w, &oem->WmkInfo, sizeof w);
  HDC dc = GetDC(nullptr);
  if (!dc) return;
  Measure m{dc, {}, oem, &w, 0, 0, 0};
  WCHAR face[33] = {};
  std::memcpy(face, w.szFontName, sizeof w.szFontName);
  if (!Font_FindFace(dc, nullptr, face, 0, &m.face)) {
    ReleaseDC(nullptr, dc);
    return;
  }
  m.face.lfWeight = w.nStyle == 2 || w.nStyle == 4 ? FW_BOLD : FW_NORMAL;
  // The printable area at the job's resolution (the paper in 0.1 mm).
  int32_t paper[2] = {}, margins[4] = {};
  Paper_GetSizeAndMarginsCtx(nullptr, oem, oem->nPaperSize, 0, paper, margins);
  const int dotsX = oem->nResoH > 0 ? oem->nResoH : 600, dotsY = oem->nResoV > 0 ? oem->nResoV : 600;
  // An inch is 254 tenths of a millimetre. A 2100 wide paper with margins of 42 on both sides
  // leaves 2016, which is 4762 dots at 600 dpi.
  m.width = MulDiv(paper[0] - margins[0] - margins[2], dotsX, 254);
  m.height = MulDiv(paper[1] - margins[1] - margins[3], dotsY, 254);
  struct Kept {
    int resolution, size;
  };
  std::vector<Kept> kept;
  bool ended = false;
  // The records carry their own length, so the walk steps by dwSize; a zero size or an empty
  // keyword ends it.
  for (const DevCapResolution *r = cap->pResolution; r && r->h.dwSize && r->h.szKeyword[0] && !ended;
       r = reinterpret_cast<const DevCapResolution *>(reinterpret_cast<const BYTE *>(r) + r->h.dwSize)) {
    m.resolution = r->wResolutionX;
    const int size = WO_FitWatermarkSize(w.wSize, Fits, &m);
    // A failed measurement ends the walk, but the sizes already kept are still used below.
    if (size < 0) ended = true;
    else kept.push_back({m.resolution, size});
  }
  ReleaseDC(nullptr, dc);
  // Entries that kept the wanted size are passed over, so both fields stay zero when nothing had
  // to shrink at the job's resolution.
  for (const Kept &k : kept)
    if (k.size != w.wSize && k.resolution == oem->nResoV) {
      work->nWmkFitResolution = oem->nResoV;
      work->nWmkFitSize = k.size;
      break;
    }
}

// The resolution change of the Quality page.  Overlay forms are made for one
// class of resolution, so a change of class drops the chosen forms; on
// another host with a watermark, each resolution gets the largest watermark
// size its font can be laid out at, and the first reduced size at the job's
// resolution is what the watermark hint tells.
#include <cstring>
#include <map>
#include <mutex>

#include "constraint/engine/cst_checks.h"
#include "context/model_context.h"
#include "devcap/devcap.h"
#include "dialog_helpers/dialog_helpers.h"
#include "features/option_records.h"
#include "font_faces/font_faces.h"
#include "hint_panel/hint_panel.h"
#include "overlay_forms/overlay_forms.h"
#include "page_framework/page_framework.h"
#include "page_header/page_header.h"
#include "page_kit/page_kit.h"
#include "quality/quality_controls.h"
#include "quality/quality_resolution.h"
#include "quality/quality_states.h"
#include "rotated_text/rotated_text.h"
#include "stop_icons/stop_icons.h"

namespace {

constexpr int kPageId = 105;
constexpr int kResolution = 1013;

std::mutex g_lock;
std::map<const PageWorkArea *, QualityWatermarkFit> g_fits;

const DevCapResolution *NextResolution(const DevCapResolution *r) {
  return reinterpret_cast<const DevCapResolution *>(reinterpret_cast<const BYTE *>(r) +
                                                     (r->h.dwSize >= sizeof *r ? r->h.dwSize : sizeof *r));
}

void ClassCheck(const PageContext *context, const CmnDevCap *cap, OEMDEV *s, int old) {
  ResolutionClassList classes{};
  if (!Cst_InitResolutionClasses(&classes, reinterpret_cast<OptionRecord *>(cap->pResolution))) return;
  if (ResClass_OfResolutionValue(&classes, s->byResolution) !=
          ResClass_OfResolutionValue(&classes, static_cast<uint8_t>(old)) &&
      (cap->nCapOverlay_DlgType == 1 || cap->nCapOverlay_DlgType == 2)) {
    s->nFormListPos = -1;
    s->nFormListPos2p = -1;
    // The forms the overlay dialogs chose go with them.
    Form_ClearChosen(Sheet_GetWorkArea(context));
  }
  Cst_FreeResolutionClasses(&classes);
}

// Whether the watermark text can be laid out at `size` points on a device of
// `dpi` lines per inch: every character of it has a width in that font.
bool MeasureOnScreen(HDC dc, const OEMDEV *s, int size, int dpi) {
  const WatermarkRecord &w = s->WmkInfo;
  const BYTE italic = w.nStyle == 2 || w.nStyle == 4;
  LOGFONTW lf{};
  WCHAR face[32];
  memcpy(face, w.szFontName, sizeof face);
  face[31] = 0;
  if (!Font_FindFace(dc, nullptr, face, italic, &lf)) return false;
  lf.lfHeight = -MulDiv(size, dpi, 72);
  lf.lfEscapement = lf.lfOrientation = w.nAngle * 10;
  lf.lfWeight = w.nStyle == 3 || w.nStyle == 4 ? 700 : 400;
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) return false;
  HGDIOBJ old = SelectObject(dc, font);
  bool fits = old != nullptr;
  WCHAR text[129];
  memcpy(text, w.szWmkStr, sizeof text);
  text[128] = 0;
  for (const WCHAR *p = text; fits && *p; p = Cmn_NextChar(p)) {
    int advance = 0;
    fits = Cmn_GetCharAdvance(dc, *p, &advance);
  }
  if (old) SelectObject(dc, old);
  DeleteObject(font);
  return fits;
}

QualityMeasureFn g_measure = MeasureOnScreen;

}  // namespace

void Quality_SetWatermarkMeasure(QualityMeasureFn measure) { g_measure = measure ? measure : MeasureOnScreen; }

const QualityWatermarkFit *Quality_GetWatermarkFit(const PageContext *context) {
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_fits.find(work);
  return it == g_fits.end() ? nullptr : &it->second;
}

void Quality_FitWatermark(const PageContext *context, OEMDEV *s) {
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  PageWorkArea *work = context ? Sheet_GetWorkArea(context) : nullptr;
  if (!cap || !s || !work) return;
  QualityWatermarkFit fit{};
  int n = 0;
  for (const DevCapResolution *r = cap->pResolution; r && r->h.szKeyword[0] && n < 32; r = NextResolution(r))
    fit.sizes[n++] = s->WmkInfo.wSize;
  fit.count = n;
  if (s->bWmk) {
    HDC dc = GetDC(nullptr);
    if (dc) {
      int i = 0;
      for (const DevCapResolution *r = cap->pResolution; r && r->h.szKeyword[0] && i < n; r = NextResolution(r), ++i) {
        int size = s->WmkInfo.wSize;
        // A size that can't be laid out goes down by one point, never
        // below 1.
        while (size > 1 && !g_measure(dc, s, size, r->wResolutionY)) --size;
        fit.sizes[i] = static_cast<uint16_t>(size);
      }
      ReleaseDC(nullptr, dc);
    }
    int i = 0;
    for (const DevCapResolution *r = cap->pResolution; r && r->h.szKeyword[0] && i < n; r = NextResolution(r), ++i)
      if (fit.sizes[i] != s->WmkInfo.wSize && r->wResolutionY == static_cast<WORD>(s->nResoV)) {
        fit.reducedResolution = s->nResoV;
        fit.reducedSize = fit.sizes[i];
        break;
      }
  }
  // The reduced pair is also where the watermark hint reads it.
  work->nWmkFitResolution = fit.reducedResolution;
  work->nWmkFitSize = fit.reducedSize;
  std::lock_guard<std::mutex> hold(g_lock);
  g_fits[work] = fit;
}

int Quality_OnResolutionChange(HWND page, const PageContext *context) {
  OEMDEV *s = Sheet_GetPrivateDevMode(context);
  ModelContext *ctx = Ctx_Current();
  const CmnDevCap *cap = ctx ? ctx->devCap : nullptr;
  if (!s || !cap) return 1;
  const BYTE old = s->byResolution;
  const SHORT oldH = s->nResoH, oldV = s->nResoV, oldBits = s->nBitsPixel;
  Quality_ReadResolution(page, context);
  const unsigned answer = Page_DoConstraints(0, page, StopIcon_CreateToolWnd(page), kResolution, -1, nullptr);
  if (answer == kCstDeclined || answer == kCstRefused) {
    // The refused entry's dpi and depth go with it.
    s->byResolution = old;
    s->nResoH = oldH;
    s->nResoV = oldV;
    s->nBitsPixel = oldBits;
    Quality_ShowControl(page, context, kResolution);
  }
  // The form positions follow the class on every host; another host with a
  // watermark also has its sizes fitted.
  if (!Sheet_IsUICoreSheet(context)) Quality_FitWatermark(context, s);
  ClassCheck(context, cap, s, old);
  DispHintControl_Impl(page, context, kPageId);
  if (s->byResolution != old) {
    Page_NotifyChanged(page);
    EasySet_MarkModified(page, s);
  }
  Quality_UpdateControlStates(page, context);
  return 1;
}

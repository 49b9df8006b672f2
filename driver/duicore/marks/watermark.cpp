// The job's watermark, drawn with ordinary GDI calls on the printer DC at
// the end of a page: the graphics module turns it into page content like
// anything else the application draws.
#include <cstring>

#include "font_faces/font_faces.h"
#include "records/oemdev.h"
#include "rotated_text/rotated_text.h"
#include "marks/watermark.h"
#include "windows.h"

namespace {

struct Line {
  HDC dc;
  const TEXTMETRICW* tm;
  int textWidth;
  bool boldSubstitute;
  COLORREF color;
  bool background;
  const WCHAR* text;
  int style;
  int angle;
  int frame;
  int penWidth;
};

// The text at (x, y) turned about (cx, cy); a failed output is tried again a
// few times, as a busy spooler may refuse one.
BOOL RotatedTextOut(HDC dc, const WCHAR* text, int x, int y, int angle, int cx, int cy) {
  POINT at = Cmn_RotatePoint(cx, cy, angle, x, y);
  const UINT length = static_cast<UINT>(std::char_traits<char16_t>::length(text));
  BOOL ok = FALSE;
  for (int attempt = 0; attempt < 10 && !ok; ++attempt) {
    if (attempt) Sleep(50);
    ok = ExtTextOutW(dc, at.x, at.y, 0, nullptr, text, length, nullptr);
  }
  return ok;
}

// A bold look for a face without a bold of its own: the text's outline
// stroked with a pen of 2 % of the ascent and filled.
BOOL BoldSubstituteOut(const Line& l, int x, int y, int cx, int cy) {
  LOGBRUSH lb{BS_SOLID, l.color, 0};
  const DWORD width = static_cast<DWORD>((l.tm->tmHeight - l.tm->tmDescent) * 2 / 100);
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_JOIN_MITER | PS_SOLID, width, &lb, 0, nullptr);
  if (!pen) return FALSE;
  HGDIOBJ oldPen = SelectObject(l.dc, pen);
  HBRUSH brush = nullptr;
  HGDIOBJ oldBrush = nullptr;
  if (!l.background) {
    brush = CreateSolidBrush(l.color);
    if (brush) oldBrush = SelectObject(l.dc, brush);
  }
  const int oldFill = SetPolyFillMode(l.dc, WINDING);
  BeginPath(l.dc);
  BOOL ok = RotatedTextOut(l.dc, l.text, x, y, l.angle, cx, cy);
  EndPath(l.dc);
  const int oldRop = SetROP2(l.dc, R2_COPYPEN);
  if (ok) ok = StrokeAndFillPath(l.dc);
  SetROP2(l.dc, oldRop);
  SetPolyFillMode(l.dc, oldFill);
  if (oldBrush) SelectObject(l.dc, oldBrush);
  if (brush) DeleteObject(brush);
  SelectObject(l.dc, oldPen);
  DeleteObject(pen);
  return ok;
}

BOOL DrawFrame(const Line& l, int cx, int cy) {
  if (l.frame != 2 && l.frame != 3) return TRUE;
  int rx = static_cast<int>(0.75 * l.textWidth), ry = static_cast<int>(0.75 * l.tm->tmHeight);
  if (rx < ry) rx = ry;
  POINT pts[361];
  int count = 0;
  if (l.frame == 2) {
    for (int d = 0; d <= 360; ++d) {
      const long long c = Cmn_CosMillionths(d) / 100, s = Cmn_SinMillionths(d) / 100;
      pts[count++] = Cmn_RotatePoint(cx, cy, l.angle, cx + static_cast<int>(c * rx / 10000),
                                     cy + static_cast<int>(s * ry / 10000));
    }
  } else {
    const int xs[5] = {-rx, rx, rx, -rx, -rx}, ys[5] = {ry, ry, -ry, -ry, ry};
    for (int i = 0; i < 5; ++i) pts[count++] = Cmn_RotatePoint(cx, cy, l.angle, cx + xs[i], cy + ys[i]);
  }
  HPEN pen = CreatePen(PS_SOLID, l.penWidth, l.color);
  if (!pen) return FALSE;
  HGDIOBJ old = SelectObject(l.dc, pen);
  const BOOL ok = Polyline(l.dc, pts, count);
  SelectObject(l.dc, old);
  DeleteObject(pen);
  return ok;
}

// One copy of the text centred on (cx, cy), with its frame.
int TextLine(const Line& l, int cx, int cy) {
  const int x0 = cx - l.textWidth / 2;
  const int y0 = cy + l.tm->tmHeight / 2 - l.tm->tmDescent;
  const BOOL ok = (l.boldSubstitute && (l.style == 3 || l.style == 4)) ? BoldSubstituteOut(l, x0, y0, cx, cy)
                                                                        : RotatedTextOut(l.dc, l.text, x0, y0, l.angle, cx, cy);
  if (!ok) return 0;
  return DrawFrame(l, cx, cy) ? 1 : 0;
}

// The text repeated over the whole page in rotated cells.
int DrawTiled(const Line& l, int resX, int resY, int posX, int posY, int pageW, int pageH) {
  RotatedTiles t = Cmn_RotatedTileLayout(resX, resY, l.tm, l.textWidth, l.angle, l.frame, l.penWidth, posX, posY,
                                         pageW, pageH);
  if (!t.tileWidth || !t.tileHeight) return 0;
  for (long long r = 0; r < t.rows; ++r)
    for (long long c = 0; c < t.columns; ++c) {
      const long long x = t.firstX + c * t.tileWidth, y = t.firstY + r * t.tileHeight;
      if (!TextLine(l, static_cast<int>(x), static_cast<int>(y))) return 0;
    }
  return 1;
}

// Whether the face has a bold of its own: its bold font box differs from the
// regular one.
bool HasOwnBold(HDC dc, LOGFONTW lf) {
  auto box = [&](LONG weight, RECT* out) {
    lf.lfWeight = weight;
    HFONT f = CreateFontIndirectW(&lf);
    if (!f) return false;
    HGDIOBJ old = SelectObject(dc, f);
    UINT need = GetOutlineTextMetricsW(dc, 0, nullptr);
    bool ok = false;
    if (need >= sizeof(OUTLINETEXTMETRICW)) {
      auto* otm = static_cast<OUTLINETEXTMETRICW*>(GlobalAlloc(GPTR, need));
      if (otm && GetOutlineTextMetricsW(dc, need, otm)) {
        *out = otm->otmrcFontBox;
        ok = true;
      }
      if (otm) GlobalFree(otm);
    }
    SelectObject(dc, old);
    DeleteObject(f);
    return ok;
  };
  RECT regular{}, bold{};
  return box(lf.lfWeight, &regular) && box(FW_BOLD, &bold) && std::memcmp(&regular, &bold, sizeof(RECT)) != 0;
}

}  // namespace

COLORREF Udc_WatermarkColor(COLORREF color, int colorMode) {
  color &= 0xFFFFFF;
  if (colorMode != 1) return color;
  const int grey = (30 * GetRValue(color) + 59 * GetGValue(color) + 11 * GetBValue(color)) / 100;
  return RGB(grey, grey, grey);
}

int Udc_DrawWatermarkAtEndPage(HDC dc, HMODULE, const OEMDEV* dev, int pageWidth, int pageHeight) {
  if (!dc || !dev) return 0;
  const WatermarkRecord& w = dev->WmkInfo;
  const int saved = SaveDC(dc);
  if (!saved) return 0;
  if (GetGraphicsMode(dc) == GM_ADVANCED) ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetMapMode(dc, MM_TEXT);

  WCHAR text[129] = {};
  std::memcpy(text, w.szWmkStr, sizeof(text) - sizeof(WCHAR));
  const int style = w.nStyle;
  // Angles outside a half turn either way come back into it.
  int angle = w.nAngle % 360;
  if (angle > 180) angle -= 360;
  if (angle < -180) angle += 360;

  WCHAR face[LF_FACESIZE] = {};
  for (int i = 0; i < LF_FACESIZE - 1 && w.szFontName[i]; ++i) face[i] = w.szFontName[i];
  LOGFONTW lf{};
  if (!Font_FindFace(dc, nullptr, face, static_cast<BYTE>(style == 2 || style == 4), &lf)) {
    RestoreDC(dc, saved);
    return 0;
  }
  lf.lfHeight = -MulDiv(w.wSize, dev->nResoV, 72);
  lf.lfEscapement = lf.lfOrientation = angle * 10;

  bool boldSubstitute = false;
  if (style == 3 || style == 4) {
    if (HasOwnBold(dc, lf))
      lf.lfWeight = FW_BOLD;
    else {
      lf.lfWeight = FW_NORMAL;
      boldSubstitute = true;
    }
  }
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  if (!font || !oldFont) {
    if (font) DeleteObject(font);
    RestoreDC(dc, saved);
    return 0;
  }
  const COLORREF color = Udc_WatermarkColor(w.crColor, dev->nColorMode);
  const COLORREF oldColor = SetTextColor(dc, color);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(dc, (GetTextAlign(dc) & ~(TA_BOTTOM | TA_CENTER)) | TA_BASELINE);
  TEXTMETRICW tm{};
  SIZE extent{};
  int result = 0;
  if (oldColor != CLR_INVALID && oldMode && oldAlign != GDI_ERROR && GetTextMetricsW(dc, &tm) &&
      GetTextExtentPointW(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &extent)) {
    const int penWidth = static_cast<int>(0.00167 * dev->nResoH * w.wSize + 0.5);
    Line line{dc, &tm, extent.cx, boldSubstitute, color, w.bBkGrnd != 0, text, style, angle, w.wFrame, penWidth};
    if (w.bMultiStamp) {
      result = DrawTiled(line, dev->nResoH, dev->nResoV, w.ptWmkPos.x, w.ptWmkPos.y, pageWidth, pageHeight);
    } else {
      const int cx = pageWidth / 2 + (pageWidth / 2) * w.ptWmkPos.x / 100;
      const int cy = pageHeight / 2 + (pageHeight / 2) * (-w.ptWmkPos.y) / 100;
      result = TextLine(line, cx, cy);
    }
    if (result) {
      // One blank in the previous colour ends the drawing, so whatever the
      // page draws next starts from its own colour.
      SetTextColor(dc, oldColor);
      static const WCHAR blank[] = u" ";
      ExtTextOutW(dc, 0, 0, 0, nullptr, blank, 1, nullptr);
      result = 1;
    }
  }
  if (oldAlign != GDI_ERROR) SetTextAlign(dc, oldAlign);
  if (oldMode) SetBkMode(dc, oldMode);
  if (oldColor != CLR_INVALID) SetTextColor(dc, oldColor);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  RestoreDC(dc, saved);
  return result;
}

// Glyph outlines as PCL XL paths.
#include "glyph_outline.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "gfx/state/gfx_state.h"
#include "text/download/text_ops.h"

namespace vx::render {

// Draws characters as filled PCL XL paths built from the outlines GDI returns for the font
// selected in the device context. Glyph_DrawRun walks a text, places each character's start along
// the turned base line and hands it to Glyph_DrawOutline, which turns the contours into relative
// line and Bézier segments that WriteRelPoints encodes. Pen steps are logical widths scaled by the
// ratio of viewport to window extent; a width stays unscaled when an extent query fails or the
// window extent is 0. Font_FindTrueType stands apart and supplies a LOGFONT from which a caller
// can create such a font.
int Glyph_LogicalToDevice(HDC dc, int value) {
  SIZE view{1, 1}, window{1, 1};
  if (!GetViewportExtEx(dc, &view) || !GetWindowExtEx(dc, &window) || window.cx == 0) return value;
  return MulDiv(value, view.cx, window.cx);
}

namespace {

struct Pt {
  int32_t x, y;
};

// Relative points: signed bytes when every offset fits, else 16 bits each.
void WriteRelPoints(PDEV* pdev, uint8_t op, const std::vector<Pt>& offsets) {
  XlSink& s = Txt_Sink(pdev);
  bool bytes = true;
  // One offset outside -128..127 moves the whole list to 16 bits, because the operator carries a
  // single point type. Those values go low byte first: 300 (0x012C) is written as 2C 01.
  for (const Pt& p : offsets) bytes = bytes && p.x >= -128 && p.x <= 127 && p.y >= -128 && p.y <= 127;
  std::vector<uint8_t> data;
  auto clamp16 = [](int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  for (const Pt& p : offsets) {
    if (bytes) {
      data.push_back(static_cast<uint8_t>(static_cast<int8_t>(p.x)));
      data.push_back(static_cast<uint8_t>(static_cast<int8_t>(p.y)));
    } else {
      const int16_t x = clamp16(p.x), y = clamp16(p.y);
      data.push_back(static_cast<uint8_t>(x & 0xFF));
      data.push_back(static_cast<uint8_t>((x >> 8) & 0xFF));
      data.push_back(static_cast<uint8_t>(y & 0xFF));
      data.push_back(static_cast<uint8_t>((y >> 8) & 0xFF));
    }
  }
  XL_WriteUInt16(s, static_cast<uint16_t>(offsets.size()));
  XL_WriteAttrId(s, xlattr::NumberOfPoints, true);
  XL_WriteUByte(s, bytes ? 1 : 3);  // eSByte, eSInt16
  XL_WriteAttrId(s, xlattr::PointType, true);
  XL_WriteOperator(s, op);
  XL_WriteData(s, data, false);
}

// The whole-unit part of a 16.16 value.
int32_t Whole(const FIXED& f) { return f.value; }

}  // namespace

int Glyph_DrawOutline(PDEV* pdev, HDC dc, WCHAR ch, int baseLine, int x, int y) {
  static const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS gm{};
  const DWORD size = GetGlyphOutlineW(dc, ch, GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) return 0;
  if (size == 0) return 1;
  std::vector<uint8_t> buf(size);
  if (GetGlyphOutlineW(dc, ch, GGO_NATIVE, &gm, size, buf.data(), &kIdentity) == GDI_ERROR) return 0;
  XlSink& s = Txt_Sink(pdev);
  // Outline y grows upwards: a point (px, py) lies at (x + px, y + e - py).
  auto place = [&](const POINTFX& p) { return Pt{x + Whole(p.x), y + baseLine - Whole(p.y)}; };
  bool drew = false;
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER h;
    std::memcpy(&h, buf.data() + at, sizeof h);
    // h.cb covers the header and its curve records. A value below the header size could stall the
    // loop, and one beyond the buffer would read past its end.
    if (h.cb < sizeof h || h.cb > size - at) break;
    Pt cur = place(h.pfxStart);
    XL_SetCursor(pdev, cur.x, cur.y);
    bool lastSpline = false;
    for (size_t r = at + sizeof h; r + 4 <= at + h.cb;) {
      WORD type, count;
      std::memcpy(&type, buf.data() + r, 2);
      std::memcpy(&count, buf.data() + r + 2, 2);
      const size_t next = r + 4 + 8 * size_t(count);
      if (next > at + h.cb) break;
      std::vector<Pt> q(count);
      for (WORD k = 0; k < count; ++k) {
        POINTFX p;
        std::memcpy(&p, buf.data() + r + 4 + 8 * k, sizeof p);
        q[k] = place(p);
      }
      r = next;
      if (count == 0) continue;
      if (type == TT_PRIM_LINE) {
        std::vector<Pt> rel;
        for (const Pt& p : q) {
          rel.push_back({p.x - cur.x, p.y - cur.y});
          cur = p;
        }
        WriteRelPoints(pdev, xlop::LineRelPath, rel);
        lastSpline = false;
        drew = true;
      } else if (type == TT_PRIM_QSPLINE && count >= 2) {
        // Control points Q1 .. Qn-1 and the end point Qn: each quadratic piece
        // becomes a cubic with its controls two thirds towards the quadratic's.
        std::vector<Pt> rel;
        Pt p = cur;
        for (size_t i = 0; i + 1 < q.size(); ++i) {
          const Pt c = q[i];
          // Between two control points the curve passes through their midpoint, so n points give n
          // - 1 pieces and just the last one ends on a stored point. With p (0,0), c (30,30) and
          // end (60,0) the controls become (20,20) and (40,20).
          const Pt end = i + 2 == q.size() ? q[i + 1] : Pt{(q[i].x + q[i + 1].x) / 2, (q[i].y + q[i + 1].y) / 2};
          const Pt c1{p.x + 2 * (c.x - p.x) / 3, p.y + 2 * (c.y - p.y) / 3};
          const Pt c2{end.x + 2 * (c.x - end.x) / 3, end.y + 2 * (c.y - end.y) / 3};
          // The three points of a segment count from its start.
          rel.push_back({c1.x - p.x, c1.y - p.y});
          rel.push_back({c2.x - p.x, c2.y - p.y});
          rel.push_back({end.x - p.x, end.y - p.y});
          cur = end;
          p = end;
        }
        WriteRelPoints(pdev, xlop::BezierRelPath, rel);
        lastSpline = true;
        drew = true;
      }
    }
    if (lastSpline) XL_WriteOperator(s, xlop::CloseSubPath);
    at += h.cb;
  }
  // The contours are painted together, not one by one, so that an inner contour can leave a hole
  // in the outer one.
  if (drew) XL_WriteOperator(s, xlop::PaintPath);
  return 1;
}

int Glyph_DrawRun(PDEV* pdev, HDC dc, const WCHAR* text, int count, int baseLine, int angle, int x, int y) {
  if (!text) return 0;
  // The angle's cosine and sine in ten-thousandths.
  const double a = static_cast<double>(angle % 360) * M_PI / 180.0;
  const int32_t c = static_cast<int32_t>(std::trunc(std::cos(a) * 1000000.0)) / 100;
  const int32_t s = static_cast<int32_t>(std::trunc(std::sin(a) * 1000000.0)) / 100;
  int pen = x;
  for (int i = 0; i < count && text[i]; ++i) {
    const WCHAR ch = text[i];
    if (ch > 32) {
      const int64_t dx = pen - x, dy = 0;
      const int px = static_cast<int>((c * dx + s * dy) / 10000 + x);
      // Device y grows downwards, hence the minus: at 90 degrees c is 0 and s is 10000, so a pen
      // 200 units along lands at (x, y - 200). This moves the start only; the glyph's shape is not
      // turned here.
      const int py = static_cast<int>((c * dy - s * dx) / 10000 + y);
      Glyph_DrawOutline(pdev, dc, ch, baseLine, px, py);
    }
    ABC abc{};
    if (!GetCharABCWidthsW(dc, ch, ch, &abc)) return 0;
    // Blanks and control characters skip the drawing but still advance the pen. abcA and abcC may
    // be negative, so the sum is kept signed.
    pen += Glyph_LogicalToDevice(dc, abc.abcA + static_cast<int>(abc.abcB) + abc.abcC);
  }
  return 1;
}

namespace {
struct FindFont {
  BOOL italic;
  bool anyStyle;
  bool found = false;
  LOGFONTW lf{};
};
// Returning 1 continues the enumeration; 0 ends it at the first accepted font.
int CALLBACK AcceptFont(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param) {
  auto* f = reinterpret_cast<FindFont*>(param);
  if (!(type & TRUETYPE_FONTTYPE)) return 1;
  if (!f->anyStyle && (lf->lfItalic != 0) != (f->italic != 0)) return 1;
  f->lf = *lf;
  f->found = true;
  return 0;
}
}  // namespace

int Font_FindTrueType(HDC dc, const WCHAR* face, BOOL italic, LOGFONTW* out) {
  if (!face || !out) return 0;
  LOGFONTW want{};
  want.lfCharSet = DEFAULT_CHARSET;
  // The copy stops one short of LF_FACESIZE and want starts zeroed, so the name ends in a NUL even
  // when face is longer.
  for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) want.lfFaceName[i] = face[i];
  for (bool any : {false, true}) {
    FindFont f{italic, any};
    EnumFontFamiliesExW(dc, &want, AcceptFont, reinterpret_cast<LPARAM>(&f), 0);
    if (f.found) {
      *out = f.lf;
      out->lfWidth = 0;
      out->lfWeight = 0;
      out->lfItalic = italic ? 1 : 0;
      return 1;
    }
  }
  return 0;
}

}  // namespace vx::render

// The preview's texts: the watermark placeholder in every N-up cell, the
// caption with the paper names, custom sizes and copy count, and the
// paper-name and size look-ups the caption and the EasySet listing share.
#include <cstdio>
#include <cstring>
#include <string>

#include "devmode_rules/paper_rules.h"
#include "preview/preview.h"
#include "preview/preview_internal.h"
#include "records/by_feature/paper_list.h"
#include "units/units.h"

using namespace preview;

namespace {

// True for ids with the form bit and for the ten ids from kPaperCustomFirst on. These take name
// and size from the sheet's lists, while kPaperUserSize takes its size from the settings and is
// therefore handled apart.
bool IsCustomId(int id) { return (id & kPaperFormBit) || (id >= kPaperCustomFirst && id <= kPaperCustomFirst + 9); }
bool HasCustomSize(int id) { return id == kPaperUserSize || IsCustomId(id); }

// The entry of a sheet's custom paper (or server form) list, bounded by the
// list's own end mark and its count.
const PaperListEntry* FindListEntry(const PageContext* page, int id, bool forms) {
  const PageWorkArea* work = Sheet_GetWorkArea(page);
  if (!work) return nullptr;
  const PaperListEntry* list = forms ? work->serverForms : work->customPapers;
  const int count = forms ? work->serverFormCount : work->customPaperCount;
  if (!list) return nullptr;
  for (int i = 0; i < count && list[i].head.keyword[0]; ++i)
    if (list[i].paperId == id) return &list[i];
  return nullptr;
}

template <size_t N>
void CopyName(WCHAR* buffer, int size, const WCHAR (&name)[N]) {
  // Stops at a null, at the end of the array or at the last place of the buffer, so the name needs
  // no terminator of its own and the copy always gets one. The size must be at least 1, which
  // Preview_GetPaperName checks first.
  int i = 0;
  for (; i + 1 < size && size_t(i) < N && name[i]; ++i) buffer[i] = name[i];
  buffer[i] = 0;
}

std::u16string Widen(const char* text) {
  std::u16string out;
  // The step through unsigned char keeps a byte above 0x7F in the range 0x80 to 0xFF; a signed
  // char would widen to 0xFFxx.
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

std::u16string Fixed(int value, int divisor) {
  WCHAR text[32];
  Preview_FormatFixed(value, divisor, text, 32);
  return text;
}

// The text of a paper line: its name and, for a custom size, the size in
// millimetres or inches.
struct PaperLine {
  int id = 0;
  int mm[2] = {0, 0};     // 0.1 mm
  int um[2] = {0, 0};     // 0.001 mm
  int inch[2] = {0, 0};   // the stored inch size of id 256
};

// Standard papers get their name alone. For a custom size, tenths of a millimetre of 2100 and 2975
// give "name (210x297.5mm)", as Fixed drops trailing zeros.
std::u16string LineText(const PaperLine& p, const std::u16string& name, bool inchFlag) {
  if (!HasCustomSize(p.id)) return name;
  if (!inchFlag) return name + u" (" + Fixed(p.mm[0], 10) + u"x" + Fixed(p.mm[1], 10) + u"mm)";
  const bool thousandths = Cap() && Cap()->bPaperSizeFigureMFP;
  int value[2];
  for (int axis = 0; axis < 2; ++axis) {
    if (p.id == kPaperUserSize) {
      // The stored inch size is printed without conversion, only divided by the divisor chosen
      // below.
      value[axis] = p.inch[axis];
      continue;
    }
    const int s = p.mm[axis], um = p.um[axis];
    bool atMin = false, atMax = false;
    if (p.id >= kPaperCustomFirst && p.id <= kPaperCustomLast) {
      const CustomSizeRange range = Paper_GetCustomSizeRange(Cap());
      const int lo = axis ? range.minLength : range.minWidth, hi = axis ? range.maxLength : range.maxWidth;
      // The range is in 0.1 mm and `um` in 0.001 mm, hence the factor 100: a minimum of 900
      // matches a `um` of 90000. A `um` of 0 means that no finer size is known, and the 0.1 mm
      // value is compared instead.
      atMin = um ? lo * 100 >= um : lo == s;
      atMax = um ? um >= hi * 100 : hi == s;
    }
    if (thousandths) {
      // The limits come before the ordinary rounding: the minimum uses the Ceil conversion so that
      // the text does not show a size below the range. If minimum and maximum both match, the
      // minimum wins. Sizes between them use the finer value when there is one.
      value[axis] = atMin ? Unit_Mm10ToIn1000Ceil(s)
                  : atMax ? Unit_Mm10ToIn1000(s)
                  : um    ? Unit_MmToInchRound(um)
                          : Unit_Mm10ToIn1000Round(s);
    } else {
      value[axis] = atMin ? Unit_Mm10ToIn100Ceil(s) : atMax ? Unit_Mm10ToIn100(s) : Unit_Mm10ToIn100Round(s);
    }
  }
  const int divisor = thousandths ? 1000 : 100;
  return name + u" (" + Fixed(value[0], divisor) + u"x" + Fixed(value[1], divisor) + u"\")";
}

// The text shortened with an ellipsis when it is at least `limit` wide.
std::u16string Shortened(HDC dc, const std::u16string& text, int limit) {
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  if (text.empty() || extent.cx < limit) return text;
  // FitWithEllipsis works in place, so the copy gets four spare characters for the dots. Returning
  // c_str() cuts the result at the first null and drops what is left behind it.
  std::u16string buffer = text + u"....";
  FitWithEllipsis(dc, buffer.data(), static_cast<int>(text.size()), extent.cx, limit);
  return buffer.c_str();
}

void Write(HDC dc, int x, int y, const RECT& clip, const std::u16string& text) {
  ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace

// Writes value / divisor as a decimal without trailing zeros. The divisor is a power of ten, or 0,
// which counts as 1: 850 by 100 gives "8.5" and 11000 by 1000 gives "11".
void Preview_FormatFixed(int value, int divisor, WCHAR* buffer, int size) {
  if (divisor == 0) divisor = 1;
  int digits = 0;
  for (long long p = 1; p < divisor; p *= 10) ++digits;
  std::string text = std::to_string(value / divisor);
  if (digits > 0) {
    char format[16], fraction[32];
    // Builds a format such as "%03d" for three digits. The padding keeps leading zeros of the
    // fraction, so 8005 by 1000 gives "8.005" and not "8.5".
    snprintf(format, sizeof format, "%%0%dd", digits);
    snprintf(fraction, sizeof fraction, format, value % divisor < 0 ? -(value % divisor) : value % divisor);
    std::string f = fraction;
    while (!f.empty() && f.back() == '0') f.pop_back();
    if (!f.empty()) text += "." + f;
  }
  if (!buffer || size <= 0) return;
  // Zeroes the whole buffer, so a text cut to size - 1 characters is still terminated.
  memset(buffer, 0, sizeof(WCHAR) * static_cast<size_t>(size));
  for (int i = 0; i + 1 < size && size_t(i) < text.size(); ++i) buffer[i] = static_cast<WCHAR>(text[size_t(i)]);
}

// Kinds 1 and 4 search the paper list, 2 and 3 the output paper list; 1 and 3 give szDisplay2, 2
// and 4 give szDisplay. A custom id ignores the kind. The buffer is left empty when nothing
// matches, which DrawCaption uses to try another kind.
void Preview_GetPaperName(int id, const PageContext* page, WCHAR* buffer, int size, int kind, BYTE* inch) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (IsCustomId(id)) {
    const PaperListEntry* e = FindListEntry(page, id, false);
    if (e) CopyName(buffer, size, e->name);
    if (inch) *inch = e ? static_cast<BYTE>(e->extra & 0xFF) : 0;
    return;
  }
  const OEMDEV* s = Sheet_GetPrivateDevMode(page);
  const CmnDevCap* cap = Cap();
  if (kind == 1 || kind == 4) {
    // Set before the search, so the caller learns the unit even when no name is found.
    if (inch) *inch = s ? s->byUnitInUserDefPaper : 0;
    for (const DevCapPaperSize* e = cap ? cap->pPaperSize : nullptr; e && e->h.szKeyword[0]; ++e) {
      const auto& name = kind == 1 ? e->szDisplay2 : e->szDisplay;
      // An empty name ends the search just as an empty keyword does; entries behind it are not
      // looked at.
      if (!name[0]) break;
      if (e->h.nValue == id) return CopyName(buffer, size, name);
    }
  } else if (kind == 2 || kind == 3) {
    if (inch) *inch = s ? s->byUnitOutUserDefPaper : 0;
    for (const DevCapOutPaperSize* e = cap ? cap->pOutPaperSize : nullptr; e && e->h.szKeyword[0]; ++e) {
      const auto& name = kind == 2 ? e->szDisplay : e->szDisplay2;
      if (!name[0]) break;
      if (e->h.nValue == id) return CopyName(buffer, size, name);
    }
  }
}

// Returns 0 only for a standard id the model does not list. A custom id missing from its list, or
// the user size without settings, still returns 1 but leaves width and height untouched, so
// callers must initialise them. The margins are filled on all paths, first with the general ones.
int Preview_GetPaperSizes(const PageContext* page, const OEMDEV* s, int id, BOOL output, int* width, int* height,
                          RECT* margins, int* width1000, int* height1000) {
  int32_t m[4] = {0, 0, 0, 0};
  Cap_CopyMarginRect(m);
  if (margins) *margins = RECT{m[0], m[1], m[2], m[3]};
  auto put = [&](int w, int h, int w1000, int h1000) {
    if (width) *width = w;
    if (height) *height = h;
    if (width1000) *width1000 = w1000;
    if (height1000) *height1000 = h1000;
  };
  if (IsCustomId(id)) {
    if (const PaperListEntry* e = FindListEntry(page, id, output)) put(e->width, e->height, e->width1000, e->height1000);
    return 1;
  }
  if (id == kPaperUserSize) {
    if (!s) return 1;
    const OemSize16& mm = output ? s->sizOutUserDefPaperMM : s->sizInUserDefPaperMM;
    const OemSize32& in = output ? s->sizOutUserDefPaperIN : s->sizInUserDefPaperIN;
    // The finer size is worked out from the stored inches, but it must agree with the stored
    // millimetres. If it rounds to another 0.1 mm value, the stored one wins: 2100 then becomes
    // 210000.
    int w1000 = Unit_InchToMm(in.cx), h1000 = Unit_InchToMm(in.cy);
    if (Unit_Div100Round(w1000) != mm.cx) w1000 = mm.cx * 100;
    if (Unit_Div100Round(h1000) != mm.cy) h1000 = mm.cy * 100;
    put(mm.cx, mm.cy, w1000, h1000);
    return 1;
  }
  const DevCapPaperSize* e = Paper_FindEntry(Cap(), id);
  if (!e) return 0;
  // Entries of the paper table carry no 0.001 mm size, so both finer values are 0. The entry's own
  // margins then replace the general ones.
  put(e->nPaperWidth, e->nPaperLength, 0, 0);
  if (margins) *margins = RECT{e->rcMargin[0], e->rcMargin[1], e->rcMargin[2], e->rcMargin[3]};
  return 1;
}

namespace preview {

int WatermarkEscapement(int degrees) {
  // GDI counts escapement in tenths of a degree, so -45 becomes -450 and then 3150. Only one turn
  // is added or removed: input from -360 to 720 ends within 0 to 3600, and 3600 itself stays.
  int angle = degrees * 10;
  if (angle < 0) angle += 3600;
  else if (angle > 3600) angle -= 3600;
  return angle;
}

void DrawWatermark(HDC dc, const RECT& area, const OEMDEV& s, int landscape, bool uiCoreSheet) {
  if (!s.bWmk) return;
  if (!uiCoreSheet && DriverBooklet() && IsBooklet(s)) return;
  const int mode = s.nLayoutMode;
  // A booklet, or a layout mode that splits the sheet in this orientation, gets the whole N-up
  // grid once in each half.
  const bool halves = IsBooklet(s) || (s.bLayout && (landscape ? mode < 4 : (mode < 2 || mode == 4 || mode == 5)));
  RECT parts[2] = {area, area};
  int count = 1;
  bool flipped[2] = {false, false};
  bool l = landscape != 0;
  if (halves) {
    count = 2;
    if (landscape) {
      const int w = (area.right - area.left) / 2;
      parts[0].right = area.left + w;
      parts[1].left = area.left + w;
    } else {
      const int h = (area.bottom - area.top) / 2;
      parts[0].bottom = area.top + h;
      parts[1].top = area.top + h;
    }
    // Cutting a landscape sheet in two gives portrait halves and the other way round, so the grids
    // for codes 1 and 3 must be chosen for the turned shape.
    l = !l;
    if (s.bLayout) {
      flipped[0] = mode == 2 || mode == 4;
      flipped[1] = mode == 3 || mode == 5;
    }
  }
  struct Grid {
    // `whole` and `half` are font sizes in points, for a full sheet and for one of two halves.
    int cols, rows, whole, half;
  };
  const int n = NupCode(s);
  Grid g{1, 1, 10, 6};
  switch (n) {
    case 1: g = l ? Grid{2, 1, 6, 4} : Grid{1, 2, 6, 4}; break;
    case 2: g = {2, 2, 4, 3}; break;
    case 3: g = l ? Grid{3, 2, 4, 2} : Grid{2, 3, 4, 2}; break;
    case 4: g = {3, 3, 3, 1}; break;
    case 5: g = {4, 4, 2, 1}; break;
    default: break;
  }
  const int angle = WatermarkEscapement(s.WmkInfo.nAngle);
  int r = GetRValue(s.WmkInfo.crColor), gr = GetGValue(s.WmkInfo.crColor), b = GetBValue(s.WmkInfo.crColor);
  if (s.WmkInfo.bBkGrnd) {
    // Halves the distance to a light tone: 0 becomes 125 and 255 becomes 252.
    r = r * 5 / 10 + 125;
    gr = gr * 5 / 10 + 125;
    b = b * 5 / 10 + 125;
  }
  // The weights add up to 100, so a grey keeps its value and white stays 255.
  if (s.nColorMode == 1) r = gr = b = (r * 30 + gr * 59 + b * 11) / 100;
  static const WCHAR kText[] = u"********";
  const int cosA = Cos1000(angle), sinA = Sin1000(angle);
  for (int half = 0; half < count; ++half) {
    LOGFONTW lf{};
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = 1;
    memcpy(lf.lfFaceName, u"Times New Roman", sizeof u"Times New Roman");
    // Points become device units at 72 to the inch. The minus sign makes GDI take the value as
    // character height rather than cell height.
    lf.lfHeight = -MulDiv(halves ? g.half : g.whole, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfEscapement = lf.lfOrientation = angle;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) continue;
    HGDIOBJ oldFont = SelectObject(dc, font);
    const COLORREF oldColour = SetTextColor(dc, RGB(r, gr, b));
    SetBkMode(dc, TRANSPARENT);
    const RECT& p = parts[half];
    const int w = p.right - p.left, h = p.bottom - p.top;
    for (int row = 0; row < g.rows; ++row)
      for (int col = 0; col < g.cols; ++col) {
        // Each edge is computed from the full width or height, so neighbouring cells share it and
        // rounding leaves no gap. A width of 100 in three columns gives edges at 0, 33, 67 and
        // 100.
        RECT cell{p.left + MulDiv(w, col, g.cols), p.top + MulDiv(h, row, g.rows), p.left + MulDiv(w, col + 1, g.cols),
                  p.top + MulDiv(h, row + 1, g.rows)};
        SIZE extent{};
        GetTextExtentPoint32W(dc, kText, 8, &extent);
        const int cx = MulDiv(extent.cx, 1, 2), cy = MulDiv(extent.cy, 1, 2);
        // Finds the start point that puts the middle of the turned text on the middle of the cell.
        // At angle 0 this is half the text size left and up; at 90 degrees it is cy to the left
        // and cx down, from where the text runs upwards.
        int x = cell.left + (cell.right - cell.left) / 2 + MulDiv(-cx * cosA - cy * sinA, 1, 1000);
        int y = cell.top + (cell.bottom - cell.top) / 2 + MulDiv(cx * sinA - cy * cosA, 1, 1000);
        int tw = (cell.right - cell.left) / 3, th = (cell.bottom - cell.top) / 3;
        if (flipped[half]) {
          tw = -tw;
          th = -th;
        }
        const int px = s.WmkInfo.ptWmkPos.x, py = s.WmkInfo.ptWmkPos.y;
        // Positions from 34 to 100 either way move the text by a third of the cell; smaller ones
        // keep it centred. A positive y moves it up, against the device axis, and a flipped half
        // reverses both directions.
        if (px >= 34 && px <= 100) x += tw;
        else if (px >= -100 && px <= -34) x -= tw;
        if (py >= 34 && py <= 100) y -= th;
        else if (py >= -100 && py <= -34) y += th;
        ExtTextOutW(dc, x, y, ETO_CLIPPED, &cell, kText, 8, nullptr);
      }
    SetTextColor(dc, oldColour);
    // The font must leave the device context before it is deleted, and the next half creates its
    // own.
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
}

// Draws from top to bottom the document paper, an arrow and the output paper, then the copy count
// in the lower right corner. `y` carries the position down, so the order of the steps matters.
void DrawCaption(HDC dc, const RECT& inner, const PageContext* page, const OEMDEV& s, const LOGFONTW& lf) {
  PaperLine in, out;
  in.id = s.nPaperSize;
  RECT margins{};
  Preview_GetPaperSizes(page, &s, in.id, FALSE, &in.mm[0], &in.mm[1], &margins, &in.um[0], &in.um[1]);
  in.inch[0] = s.sizInUserDefPaperIN.cx;
  in.inch[1] = s.sizInUserDefPaperIN.cy;
  const bool same = s.nOutPaperSize == kOutPaperSameAsIn || s.nOutPaperSize == kOutPaperSameAsIn2;
  if (same) {
    out = in;
  } else if (s.nOutPaperSize == kOutPaperFolded) {
    // A folded output has no list entry to read a size from here; it is computed from the
    // settings. The 0.001 mm size stays 0, so LineText would fall back to the 0.1 mm one.
    int32_t size[2] = {0, 0};
    Paper_GetOutputPaperSize(Cap(), &s, size);
    out.id = Paper_GetOutputPaperId(Cap(), s.nPaperSize, s.nOutPaperSize);
    out.mm[0] = size[0];
    out.mm[1] = size[1];
  } else {
    out.id = s.nOutPaperSize;
    Preview_GetPaperSizes(page, &s, out.id, TRUE, &out.mm[0], &out.mm[1], &margins, &out.um[0], &out.um[1]);
  }
  out.inch[0] = s.sizOutUserDefPaperIN.cx;
  out.inch[1] = s.sizOutUserDefPaperIN.cy;

  // Saves the colours and modes changed below. Both ways out restore them, also the one taken when
  // no font can be made.
  const int state = SaveDC(dc);
  HFONT font = CreateFontIndirectW(&lf);
  if (!font) {
    RestoreDC(dc, state);
    return;
  }
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  const int x0 = inner.left + 2;
  int y = inner.top + 2;
  const int usable = inner.right - 2 * x0;

  WCHAR name[128];
  BYTE inch = 0;
  Preview_GetPaperName(in.id, page, name, 128, 1, &inch);
  // Shortened when at least as wide as the usable width; the same text
  // serves again for an output paper that is the document paper.
  const std::u16string first = Shortened(dc, LineText(in, name, inch != 0), usable);
  Write(dc, x0, y, inner, first);
  SIZE extent{};
  GetTextExtentPoint32W(dc, first.c_str(), static_cast<int>(first.size()), &extent);
  // An empty name may measure 0 high; the height of an X then still moves the arrow below the
  // first line.
  if (!extent.cy) GetTextExtentPoint32W(dc, u"X", 1, &extent);
  y += extent.cy;

  // The arrow from the document paper to the output paper.
  SIZE x{};
  GetTextExtentPoint32W(dc, u"X", 1, &x);
  RECT square{x0 + x.cx / 4, y, x0 + x.cx / 4 + x.cy, y + x.cy};
  // The square starts as high as a line and loses a quarter on each side: 16 high leaves 8 by 8.
  // The triangle drawn in it points down.
  InflateRect(&square, -x.cy / 4, -x.cy / 4);
  const POINT arrow[3] = {{square.left, square.top},
                          {square.left + (square.right - square.left) / 2, square.bottom},
                          {square.right, square.top}};
  HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
  HPEN pen = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  Polygon(dc, arrow, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  y += x.cy;

  if (same) {
    Write(dc, x0, y, inner, first);
  } else {
    Preview_GetPaperName(out.id, page, name, 128, 3, &inch);
    // An output list that has no name for the user size leaves the buffer empty, and the name from
    // the paper list is used instead.
    if (!name[0] && out.id == kPaperUserSize) Preview_GetPaperName(out.id, page, name, 128, 1, &inch);
    // Shortened only when wider than the usable width.
    Write(dc, x0, y, inner, Shortened(dc, LineText(out, name, inch != 0), usable + 1));
  }

  // Room enough: an x, at most 20 characters for a 64-bit number and the terminator make 22.
  WCHAR copies[24];
  const std::u16string count = u"x" + Widen(std::to_string(s.nCopies).c_str());
  memcpy(copies, count.c_str(), (count.size() + 1) * sizeof(WCHAR));
  SIZE c{};
  GetTextExtentPoint32W(dc, copies, static_cast<int>(count.size()), &c);
  ExtTextOutW(dc, inner.right - c.cx - 2, inner.bottom - c.cy - 2, ETO_CLIPPED, &inner, copies,
              static_cast<UINT>(count.size()), nullptr);
  SelectObject(dc, oldFont);
  DeleteObject(font);
  RestoreDC(dc, state);
}

}  // namespace preview

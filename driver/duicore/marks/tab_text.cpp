// Tab paper texts drawn on the printer DC at page start and page end.  The
// graphics module captures what is drawn here (a tab page of its own, or a
// named stream it plays on the sheet later) and the page-origin escapes move
// the drawing onto the sheet's tab strip.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "devmode_rules/paper_rules.h"
#include "font_faces/font_faces.h"
#include "records/nup_pages.h"
#include "records/oemdev.h"
#include "records/private_escapes.h"
#include "module/module.h"
#include "marks/tab_text.h"
#include "job/per_page_list.h"
#include "marks/watermark.h"
#include "winddiui.h"
#include "snapshot/pdev_snapshot.h"

namespace {

using namespace pdevsnap;

// Offsets into the OEMDEV record held in the snapshot. A non-zero byte at kUsesListAt means the
// job has a per-page list, and the 16-bit value right after it is that list's number. They are raw
// byte positions, so a change to the record's layout must be carried over here by hand.
constexpr size_t kUsesListAt = 2889, kListNumberAt = 2890;  // in the settings section
constexpr size_t kSideByteAt = 8126;                         // landscape rotation, in the settings section
// Unlike the offsets above, these count from the start of the snapshot itself, so they are read
// through pdev and not through dev.
constexpr size_t kCaptureFlagAt = 34072, kTabCounterAt = 34188, kJobInfoValueAt = 34208;
constexpr size_t kPostPagePendingAt = 34216;

// Entry fields.
constexpr size_t kTypeAt = 66, kTextAt = 86, kTabPosAt = 472, kOrientAt = 476, kPosVAt = 480, kPosHAt = 484,
                 kFaceAt = 488, kStyleAt = 552, kSizeAt = 556, kColorAt = 564;
// Both counts include the terminator and agree with the offsets: 86 + 2 * 193 = 472 is where the
// tab position starts, and 488 + 2 * 32 = 552 is where the style starts.
constexpr size_t kTextChars = 193, kFaceChars = 32;

// An inch is 254 tenths of a millimetre, so 2100 (210 mm) at 600 dpi gives 4960. The division
// truncates toward zero, which makes Dev(-v) equal -Dev(v); the paired moves out and back in
// Udc_DrawTabText need that to cancel exactly.
int64_t Dev(int64_t v, int res) { return v * res / 254; }

// Device value of a length in 0.1 mm, kept within 32 bits.
int32_t DevClamped(int64_t v, int res) {
  return static_cast<int32_t>(std::clamp<int64_t>(Dev(v, res), INT32_MIN, INT32_MAX));
}

// The page origin travels as two 16-bit values: larger sheets at high
// resolutions are held at the nearest value that fits instead of wrapping.
int SendPageOrigin(HDC dc, int64_t x, int64_t y) {
  // For example, 4200 (420 mm) at 2400 dpi is 39685 device units and is sent as 32767.
  const int16_t v[2] = {static_cast<int16_t>(std::clamp<int64_t>(x, INT16_MIN, INT16_MAX)),
                        static_cast<int16_t>(std::clamp<int64_t>(y, INT16_MIN, INT16_MAX))};
  return Udc_Escape(dc, DRVESC_SET_PAGE_ORIGIN, v, sizeof v, nullptr, 0);
}

int Send32(HDC dc, uint32_t code, uint32_t value) { return Udc_Escape(dc, code, &value, sizeof value, nullptr, 0); }

int SendName(HDC dc, uint32_t code, const char* name) {
  return Udc_Escape(dc, code, name, std::strlen(name) + 1, nullptr, 0);
}

// The viewport origin at a vector given in 0.1 mm.
void ViewportAt(HDC dc, TabPoint v, int dx, int dy) {
  SetViewportOrgEx(dc, DevClamped(v.x, dx), DevClamped(v.y, dy), nullptr);
}

TabPoint Add(TabPoint a, TabPoint b) { return {a.x + b.x, a.y + b.y}; }
TabPoint Sub(TabPoint a, TabPoint b) { return {a.x - b.x, a.y - b.y}; }
TabPoint Neg(TabPoint a) { return {-a.x, -a.y}; }

// Reads at most chars - 1 units, so a field filled to its end without a terminator does not run on
// into the next one. chars must be at least 1, since the subtraction is unsigned. The copy through
// memcpy puts no alignment demand on the entry.
std::u16string Wide(const uint8_t* p, size_t chars) {
  std::u16string s;
  for (size_t i = 0; i < chars - 1; ++i) {
    char16_t c;
    std::memcpy(&c, p + 2 * i, 2);
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

HFONT TabFont(HDC dc, const uint8_t* entry, bool portrait, bool side) {
  const int32_t orient = At<int32_t>(entry, kOrientAt), style = At<int32_t>(entry, kStyleAt);
  const bool italic = style == 2 || style == 3, bold = style == 1 || style == 3;
  const std::u16string face = Wide(entry + kFaceAt, kFaceChars);
  LOGFONTW lf{};
  bool found = false;
  // A face name starting with "@" selects the vertical variant, whose East Asian glyphs are turned
  // to stand upright in a vertical line. Faces without that variant fall through to the plain name
  // below.
  if (orient == 2) {
    const std::u16string vertical = u"@" + face;
    found = Font_FindFace(dc, nullptr, vertical.c_str(), italic, &lf) != 0;
  }
  if (!found) found = Font_FindFace(dc, nullptr, face.c_str(), italic, &lf) != 0;
  if (found) {
    lf.lfWeight = bold ? FW_BOLD : 0;
  } else {
    // A failed lookup may have left something in lf, so it is cleared before the name is filled in
    // by hand; GDI then picks the nearest face it has.
    lf = LOGFONTW{};
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic;
    for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  }
  lf.lfItalic = italic;
  lf.lfWidth = 0;
  // Points to 0.1 mm: size 12 gives 12 * 254 / 72 = 42. The negative sign asks for the character
  // height rather than the cell height.
  lf.lfHeight = -static_cast<LONG>(int64_t{At<uint32_t>(entry, kSizeAt)} * 254 / 72);
  // Tenths of a degree, counterclockwise. Each angle must match the axis pair that DrawEntryText
  // picks for the same orientation and sheet side, or the glyphs would be turned away from the
  // direction in which the lines are laid out.
  int angle;
  if (orient == 1)
    angle = portrait ? 900 : side ? 0 : 1800;
  else
    angle = portrait ? 2700 : side ? 1800 : 0;
  lf.lfEscapement = lf.lfOrientation = angle;
  return CreateFontIndirectW(&lf);
}

// One entry's text lines inside the cell whose origin is the viewport origin.
void DrawEntryText(HDC dc, const uint8_t* entry, const TabGeometry& g, int colorMode) {
  const bool horizontal = At<int32_t>(entry, kOrientAt) == 1;
  HFONT font = TabFont(dc, entry, g.portrait, g.side);
  if (!font) return;
  HGDIOBJ oldFont = SelectObject(dc, font);
  // TA_LEFT also implies top alignment, so each output point is the line's top left corner as seen
  // in reading direction.
  const UINT oldAlign = SetTextAlign(dc, TA_LEFT);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, Udc_WatermarkColor(At<uint32_t>(entry, kColorAt), colorMode));

  std::vector<std::u16string> lines;
  const std::u16string text = Wide(entry + kTextAt, kTextChars);
  // Each CR LF ends a line, so "A\r\n\r\nB" gives three lines with an empty one between. A text
  // without a break, even an empty one, still gives one line.
  for (size_t start = 0;;) {
    const size_t end = text.find(u"\r\n", start);
    lines.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
    if (end == std::u16string::npos) break;
    start = end + 2;
  }
  std::vector<SIZE> sizes(lines.size());
  SIZE blank{};
  GetTextExtentPoint32W(dc, u" ", 1, &blank);
  int64_t bw = 0, bh = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Empty or unmeasurable lines get the height of a blank, so they keep their place in the
    // block. The extents ignore the font's rotation: cx runs along the reading direction and cy
    // across it.
    if (lines[i].empty() ||
        !GetTextExtentPoint32W(dc, lines[i].c_str(), static_cast<int>(lines[i].size()), &sizes[i]))
      sizes[i] = SIZE{0, blank.cy};
    bw = std::max<int64_t>(bw, sizes[i].cx);
    bh += sizes[i].cy;
  }
  const int32_t posV = At<int32_t>(entry, kPosVAt), posH = At<int32_t>(entry, kPosHAt);
  const TabBlockStart start = Udc_TabBlockStart(g, horizontal, posV, posH, bw, bh);

  // Along the edge (p) and across it (q) into the DC's axes.
  int m[4];
  if (horizontal) {
    if (g.portrait) m[0] = 0, m[1] = -1, m[2] = 1, m[3] = 0;
    else if (g.side) m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1;
    else m[0] = -1, m[1] = 0, m[2] = 0, m[3] = -1;
  } else {
    if (g.portrait) m[0] = 0, m[1] = 1, m[2] = -1, m[3] = 0;
    else if (g.side) m[0] = -1, m[1] = 0, m[2] = 0, m[3] = -1;
    else m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1;
  }
  int64_t y = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) {
      const int64_t w = sizes[i].cx;
      // Shift of a shorter line within the block. With a block width of 300 and a line of 100 it
      // is 100 when centred, otherwise 0 or 200. The two orientations swap these ends because they
      // read in opposite directions along the edge.
      int64_t f;
      if (posV == 1) f = (bw - w) / 2;
      else if (posV == 2) f = horizontal ? 0 : bw - w;
      else f = horizontal ? bw - w : 0;
      const int64_t p = start.along + f, q = start.across + y;
      auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
      TextOutW(dc, fit(p * m[0] + q * m[2]), fit(p * m[1] + q * m[3]), lines[i].c_str(),
               static_cast<int>(lines[i].size()));
    }
    y += sizes[i].cy;
  }
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SetTextAlign(dc, oldAlign);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

// The sheet's paper margins (0.1 mm) from the model's paper entry.
void PaperMargins(const OEMDEV* dev, int32_t m[4]) {
  // For codes 356 and 357 the margins come from the job's own paper size instead of the output
  // size. A code without an entry in the model's table gives zero margins.
  const int code = (dev->nOutPaperSize == 356 || dev->nOutPaperSize == 357) ? dev->nPaperSize : dev->nOutPaperSize;
  const DevCapPaperSize* e = CmnDevCap_FindPaperEntry(code);
  for (int i = 0; i < 4; ++i) m[i] = e ? e->rcMargin[i] : 0;
}

}  // namespace

// A layout that yields 0 pages counts as one, so callers can divide by the result.
int Udc_PagesPerSheet(const OEMDEV* dev) {
  const int pages = dev->bNup ? Nup_PagesPerSheet(dev->nNup) : 0;
  return pages ? pages : 1;
}

// The list must hold at least 82 bytes, as nine 32-bit values are read from offset 46. *out is
// written only on success.
bool Udc_TabGeometry(const uint8_t* list, const int32_t margins[4], int32_t paperCx, bool portrait, bool side,
                     TabGeometry* out) {
  int32_t t[9];
  std::memcpy(t, list + 46, sizeof t);
  TabGeometry g{};
  g.W = t[1], g.H = t[2], g.O = t[3], g.N = t[4], g.A = t[5], g.B = t[6], g.G = t[7], g.P = t[8];
  g.portrait = portrait, g.side = side;
  // A list without tab positions, or whose spaces leave no room for a
  // cell, has no tab text to place.
  if (g.N <= 0) return false;
  g.tw = int64_t{g.W} - g.O;
  // With H = 2970, A = B = 10, G = 5 and N = 5, the cell length is (2970 - 100 - 100 - 200) / 5 =
  // 514. The factor 10 turns millimetres into 0.1 mm, and the sum is done in 64 bits so that large
  // list values cannot overflow.
  g.th = (int64_t{g.H} - 10 * int64_t{g.A} - 10 * int64_t{g.B} - 10 * int64_t{g.G} * (g.N - 1)) / g.N;
  if (g.th <= 0) return false;
  const int64_t m0 = margins[0], m1 = margins[1], m2 = margins[2], m3 = margins[3];
  if (portrait) {
    g.o = {g.tw + m0 + m2, 0}, g.d = {0, g.th}, g.g = {m0, m1};
    g.e = {int64_t{g.W} - paperCx, 0};
  } else if (side) {
    g.o = {0, m2 + g.tw + m0}, g.d = {g.th, 0}, g.g = {m3, m0};
    g.e = {0, int64_t{g.W} - paperCx};
  } else {
    g.o = {0, -m0 - g.tw - m2}, g.d = {g.th, 0}, g.g = {m1, -m0};
    g.e = {0, int64_t{paperCx} - g.W};
  }
  *out = g;
  return true;
}

// L is where cell k begins along the edge: with A = 10, G = 5 and a cell length of 514, cell 2
// begins at 100 + 564 = 664. The corner returned is the one where the text starts reading, so the
// two orientations get opposite corners of the same cell. On the side layout, cells are counted
// back from H.
TabPoint Udc_TabCellOrigin(const TabGeometry& g, int64_t k, bool horizontal) {
  const int64_t h = horizontal ? 1 : 0;
  const int64_t L = 10 * int64_t{g.A} + (k - 1) * (g.th + 10 * int64_t{g.G});
  if (g.portrait) return {g.O + (1 - h) * g.tw, L + h * g.th};
  if (g.side) return {g.H - L - h * g.th, g.O + (1 - h) * g.tw};
  return {L + h * g.th, h * g.tw};
}

// The side layout counts from the other end, so there the last position has step 0. With a pitch
// of 564 and N = 5, position 2 steps 564 normally and 1692 on the side layout.
TabPoint Udc_TabCellStep(const TabGeometry& g, int64_t k) {
  const int64_t pitch = g.th + 10 * int64_t{g.G};
  if (g.portrait) return {0, pitch * (k - 1)};
  if (g.side) return {pitch * (g.N - k), 0};
  return {pitch * (k - 1), 0};
}

TabBlockStart Udc_TabBlockStart(const TabGeometry& g, bool horizontal, int32_t posV, int32_t posH, int64_t bw,
                                int64_t bh) {
  TabBlockStart s{};
  // Room left across the strip. It turns negative when the block is taller than the strip is wide;
  // a centred block then sticks out evenly on both sides.
  const int64_t r = g.tw - bh;
  if (posH == 1) s.across = r / 2;
  else if (posH == 2) s.across = horizontal ? r : 0;
  else s.across = horizontal ? 0 : r;
  // The across axis points opposite ways for the two orientations, so the opposite signs move both
  // the same way on paper. With room 108 and P = 2, a centred block starts at 54 + 20 = 74 or 54 -
  // 20 = 34.
  s.across += horizontal ? 10 * int64_t{g.P} : -10 * int64_t{g.P};
  const int64_t u = g.th - bw;
  if (posV == 1) s.along = u / 2;
  else if (posV == 2) s.along = horizontal ? 0 : u;
  else s.along = horizontal ? u : 0;
  return s;
}

// At page start this draws only type 4 and otherwise announces or releases work; the other types
// are drawn at page end. The early exits leave the inner lambda, not the function, so the saved DC
// state is restored on each path after SaveDC succeeds.
int Udc_DrawTabText(const uint8_t* pdev, OEMDEV* dev, const std::vector<uint8_t>& list, HANDLE, HDC dc, int event,
                    uint32_t page, int32_t type) {
  const bool pageStart = event == DOCUMENTEVENT_STARTPAGE;
  const int q = Udc_PagesPerSheet(dev);
  const bool capturing = At<uint32_t>(pdev, kCaptureFlagAt) != 0;
  const uint32_t logical = At<uint16_t>(pdev, kLogicalPageAt);
  const bool pageStarted = At<uint32_t>(pdev, kPagesStartedAt) != 0;

  const int saved = SaveDC(dc);
  if (!saved) return 1;
  // A world transform left by the application would turn or scale the tab text. It can be reset
  // only in advanced graphics mode.
  if (GetGraphicsMode(dc) == GM_ADVANCED) ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  SetMapMode(dc, MM_ANISOTROPIC);
  const int dx = GetDeviceCaps(dc, LOGPIXELSX), dy = GetDeviceCaps(dc, LOGPIXELSY);

  auto run = [&]() {
    if (pageStart) {
      // Told ahead: the next page has a tab text of a type drawn on the
      // sheet itself.
      uint32_t ahead = 0;
      if (const uint8_t* next = Udc_NextTabEntry(list, page + 1, &ahead, type)) {
        const int32_t nextType = At<int32_t>(next, kTypeAt);
        if (nextType != 0 && nextType != 4 && !capturing && At<uint32_t>(pdev, kJobInfoValueAt) == 0)
          Send32(dc, DRVESC_SET_JOB_INFO_VALUE, 1);
      }
    }
    uint32_t position = 0;
    const uint8_t* entry = Udc_NextTabEntry(list, page, &position, type);
    if (!entry) return;
    const int32_t t = At<int32_t>(entry, kTypeAt);
    if (pageStart) {
      if (capturing) return;
      // Type 0 text was captured at an earlier page end and is still pending; here it is only
      // written out, once the sheet is complete. With q = 4 that means a logical page count of 4,
      // 8 and so on.
      if (t == 0 && At<uint32_t>(pdev, kPostPagePendingAt) &&
          (q < 2 || (pageStarted && logical % static_cast<uint32_t>(q) == 0))) {
        Udc_Escape(dc, DRVESC_WRITE_TAB_POSTPAGE, nullptr, 0, nullptr, 0);
        return;
      }
      if (t != 4 || !(q == 1 || logical % static_cast<uint32_t>(q) == 0)) return;
      if (!pageStarted) {
        Udc_Escape(dc, DRVESC_GET_ORIENTATION, nullptr, 0, &dev->nOrientation, 1);
        Send32(dc, DRVESC_SET_TAB_CAPTURE_MODE, 1);
      }
    } else {
      // While capturing, page end also records the spooled page count (4 bytes) and the type (1
      // byte) for texts that go into a named stream.
      if (capturing && (t == 0 || (t != 4 && q > 1))) {
        uint8_t rec[5];
        const uint32_t spooled = At<uint32_t>(pdev, kSpooledCountAt);
        std::memcpy(rec, &spooled, 4);
        rec[4] = static_cast<uint8_t>(t);
        Udc_Escape(dc, DRVESC_SET_PPS_ENTRY, rec, sizeof rec, nullptr, 0);
      }
      // Several pages share a sheet but its tab is drawn once, at the end of the sheet's first
      // page: with q = 4, at counts 1, 5, 9. The signed 64-bit cast keeps a count of 0 from
      // wrapping to a large value that could pass the test.
      if (t == 4 || (q > 1 && (static_cast<int64_t>(logical) - 1) % q != 0)) return;
    }
    // The orientation is asked for afresh because the strip, the cells and the text angles all
    // follow from it; without an answer nothing is drawn.
    if (Udc_Escape(dc, DRVESC_GET_ORIENTATION, nullptr, 0, &dev->nOrientation, 1) <= 0) return;
    const bool portrait = dev->nOrientation == 1;
    const bool side = reinterpret_cast<const uint8_t*>(dev)[kSideByteAt] == 0;
    int32_t margins[4];
    PaperMargins(dev, margins);
    TabGeometry g;
    if (!Udc_TabGeometry(list.data(), margins, dev->sizPaper.cx, portrait, side, &g)) return;

    // The capture the text goes into, by the print type of the page's entry.
    const char* stream = t == 0 ? "TABPROCPOST" : (t != 4 && q > 1) ? "TABPROC" : nullptr;
    if (stream) {
      if (Udc_Escape(dc, DRVESC_BEGIN_STREAM_CAPTURE, stream, std::strlen(stream) + 1, nullptr, 0) <= 0) return;
    } else if (t == 4) {
      if (Udc_Escape(dc, DRVESC_BEGIN_TAB_CAPTURE, nullptr, 0, nullptr, 0) <= 0) return;
    }
    // A separate lambda, so that a failed escape abandons the drawing but still reaches the code
    // that closes the capture.
    auto draw = [&]() {
      const TabPoint oe = Add(g.o, g.e);
      if (Udc_Escape(dc, DRVESC_SET_DEFAULT_CTM, nullptr, 0, nullptr, 0) <= 0 ||
          Udc_Escape(dc, DRVESC_SET_CLIP_TO_PAGE, nullptr, 0, nullptr, 0) <= 0 ||
          SendPageOrigin(dc, Dev(oe.x, dx), Dev(oe.y, dy)) <= 0)
        return;

      // White over the whole strip first.
      ViewportAt(dc, Neg(Add(Add(g.o, g.g), g.e)), dx, dy);
      const TabPoint c1 = Udc_TabCellOrigin(g, 1, false);
      int64_t x0, x1, y0, y1;
      // On a portrait sheet with O = 2100 and W = 2250, this covers x from 2100 to 2249 over the
      // full length H.
      if (g.portrait) x0 = c1.x - g.tw, x1 = c1.x - 1, y0 = 0, y1 = g.H;
      else if (g.side) x0 = 0, x1 = g.H, y0 = c1.y - g.tw, y1 = c1.y - 1;
      else x0 = 0, x1 = g.H, y0 = c1.y + 1, y1 = c1.y + g.tw;
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
      Rectangle(dc, DevClamped(x0, dx), DevClamped(y0, dy), DevClamped(x1, dx), DevClamped(y1, dy));
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      ViewportAt(dc, Add(Add(g.g, g.o), g.e), dx, dy);
      if (SendPageOrigin(dc, -Dev(oe.x, dx), -Dev(oe.y, dy)) <= 0) return;

      // From here one logical unit is 0.1 mm, which the font heights and text positions rely on.
      // The white rectangle above is given in device units, so it has to come first.
      SetWindowExtEx(dc, 254, 254, nullptr);
      SetViewportExtEx(dc, dx, dy, nullptr);
      SetWindowOrgEx(dc, 0, 0, nullptr);

      // Entries without a fixed position take the one after the last used, wrapping after N: with
      // N = 5, 0 gives 1 and 5 gives 1 again. A fixed position also moves the count, so an entry
      // following a fixed 3 gets 4.
      int64_t k = At<uint32_t>(pdev, kTabCounterAt);
      uint32_t at = position;
      for (const uint8_t* e = entry; e; ++at, e = Udc_NextTabEntry(list, page, &at, type)) {
        const uint32_t fixed = At<uint32_t>(e, kTabPosAt);
        k = fixed ? fixed : (k % g.N) + 1;
        const bool horizontal = At<int32_t>(e, kOrientAt) == 1;
        const TabPoint c = Udc_TabCellOrigin(g, k, horizontal), s = Udc_TabCellStep(g, k);
        const TabPoint shift = Sub(Add(Add(g.o, s), g.e), g.d);  // o + s + e - d
        if (SendPageOrigin(dc, Dev(shift.x, dx), Dev(shift.y, dy)) <= 0) break;
        // This and the page origin shift add up to c - g, the cell's corner less the margin
        // offset. SetViewportOrgEx is absolute, so each entry's placement replaces the previous
        // one.
        ViewportAt(dc, Sub(Sub(Add(g.d, c), Add(g.o, s)), Add(g.e, g.g)), dx, dy);
        DrawEntryText(dc, e, g, dev->nColorMode);
        // Takes back the shift with the exact opposite vector, so the next entry does not start
        // from this one's position.
        SendPageOrigin(dc, -Dev(shift.x, dx), -Dev(shift.y, dy));
        ViewportAt(dc, Sub(Add(Add(g.o, s), Add(g.e, g.g)), Add(g.d, c)), dx, dy);
        if (Send32(dc, DRVESC_SET_TAB_INDEX, static_cast<uint32_t>(k)) <= 0) break;
      }
    };
    draw();
    // An opened capture is always closed, so the page content that follows
    // is not swallowed by it.
    if (t == 4) {
      Udc_Escape(dc, DRVESC_END_TAB_CAPTURE, nullptr, 0, nullptr, 0);
    } else if (t == 0) {
      SendName(dc, DRVESC_END_STREAM_CAPTURE, "TABPROCPOST");
      Send32(dc, DRVESC_SET_TAB_POSTPAGE_PENDING, 1);
    } else if (q >= 2) {
      SendName(dc, DRVESC_END_STREAM_CAPTURE, "TABPROC");
      Send32(dc, DRVESC_SET_TAB_STREAM_PENDING, 1);
    }
  };
  run();
  RestoreDC(dc, saved);
  return 1;
}

// Works on a snapshot taken once for all four passes; dev points into it, so it must outlive them,
// and an orientation written there changes only the snapshot. Tab mode is switched off again on
// each path that tried to switch it on.
int Udc_DrawTabPages(HANDLE printer, HDC dc, int event) {
  auto pdev = Udc_TakePdevSnapshot(dc);
  if (!pdev) return 1;
  if (Send32(dc, DRVESC_SET_TAB_MODE, 1) > 0) {
    auto* dev = reinterpret_cast<OEMDEV*>(pdev.get() + kOemDevAt);
    const uint8_t* raw = pdev.get() + kOemDevAt;
    std::vector<uint8_t> list;
    if (raw[kUsesListAt])
      list = Udc_ReadPerPageListForJob(printer, At<uint32_t>(pdev.get(), kLastJobIdAt), At<uint16_t>(raw, kListNumberAt));
    // The header must be complete before the entry count at offset 34 can be read; an empty or
    // short list draws nothing.
    if (list.size() >= kPerPageHeaderBytes && At<uint32_t>(list.data(), 34) > 0) {
      const uint32_t physical = At<uint32_t>(pdev.get(), kPhysicalPagesAt);
      // Sheets finished so far: with nDuplex equal to 2 each physical page is a sheet, otherwise
      // two make one, so 6 pages give 6 or 3.
      const uint32_t s = dev->nDuplex == 2 ? physical : physical / 2;
      // At page start, types 1, 3 and 0 are asked about the sheet just finished, which lets
      // pending type 0 text be written and the following sheet be looked up ahead. Type 4 is drawn
      // before its sheet, so it takes s + 1 at both events.
      const uint32_t next = event == DOCUMENTEVENT_ENDPAGE ? s + 1 : s;
      Udc_DrawTabText(pdev.get(), dev, list, printer, dc, event, s + 1, 4);
      Udc_DrawTabText(pdev.get(), dev, list, printer, dc, event, next, 1);
      Udc_DrawTabText(pdev.get(), dev, list, printer, dc, event, next, 3);
      Udc_DrawTabText(pdev.get(), dev, list, printer, dc, event, next, 0);
    }
  }
  Send32(dc, DRVESC_SET_TAB_MODE, 0);
  return 1;
}

void Udc_TabStep(HANDLE printer, HDC dc, int event) {
  // Any capability value other than 0 or 1 leaves the DC untouched, without even taking a
  // snapshot.
  const int32_t setting = Udc_CapAt(352);
  if (setting == 0 || setting == 1) Udc_DrawTabPages(printer, dc, event);
}

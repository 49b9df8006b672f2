// The finishing and binding marks over the preview sheet: binding-edge
// strip, punch holes, staples, the page curl of duplex jobs, and for
// booklets the curled first page and the page-order icon.  Every code that
// picks a picture is looked up in its listed values only; others draw none.
#include "devmode_rules/paper_rules.h"
#include "preview/preview_internal.h"

namespace preview {

namespace {

// Turns the finishing settings into picture ids and positions and draws those pictures over the
// paper rectangle. Each drawing function first leaves when its setting is off, then works out a
// binding, staple or punch code, maps it with the orientation to an id, and places the picture by
// corner or centre. The code comes from the stored settings on models that bind on four edges and
// mostly from BindingCode elsewhere. Throughout, the mask of a picture is the id right after it,
// so picture ids advance in steps of two. Edge strips and punch holes use the paper shrunk by one
// pixel on every side, while the curl uses the full paper.
RECT Shrunk(const RECT& r) { return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

// Where a strip goes on a rectangle.
enum class Place { Origin, TopLeft, TopRight, BottomLeft };

void DrawPlaced(HDC dc, int id, const RECT& r, Place place) {
  // Callers leave the id at 0 for a combination that has no picture, so 0 has to stop here before
  // it is loaded.
  if (!id) return;
  Bitmap image(id), mask(id + 1);
  if (!image) return;
  int x = 0, y = 0;
  switch (place) {
    case Place::TopLeft: x = r.left; y = r.top; break;
    case Place::TopRight: x = r.right - image.width(); y = r.top; break;
    case Place::BottomLeft: x = r.left; y = r.bottom - image.height(); break;
    // Origin means (0, 0) of the DC; the rectangle plays no part in it.
    case Place::Origin: break;
  }
  DrawPair(dc, image, mask, x, y);
}

// Centred on `r` and moved by (dx, dy).
void DrawCentred(HDC dc, int id, const RECT& r, int dx, int dy, bool andOnly) {
  Bitmap image(id);
  if (!image) return;
  // Both halves are rounded down separately: a 101-pixel rectangle and a 21-pixel picture give
  // left + 50 - 10, which is left + 40.
  const int x = r.left + (r.right - r.left) / 2 - image.width() / 2 + dx;
  const int y = r.top + (r.bottom - r.top) / 2 - image.height() / 2 + dy;
  // SRCAND can only darken, so white picture pixels leave the sheet as it is and no mask has to be
  // loaded.
  if (andOnly) {
    DrawSingle(dc, image, x, y, SRCAND);
  } else {
    Bitmap mask(id + 1);
    DrawPair(dc, image, mask, x, y);
  }
}

// Placement by the stored nBinding: 14, 15 and 17 top-left, 16 top-right,
// any other value the picture origin.
Place ByStoredBinding(int binding) {
  if (binding == 14 || binding == 15 || binding == 17) return Place::TopLeft;
  if (binding == 16) return Place::TopRight;
  return Place::Origin;
}

int BindingCode(const OEMDEV& s) { return Paper_GetBindingCode(Cap(), s.nOrientation, &s); }

// On a model that binds on any of the four edges a staple or punch position
// names its own side of the sheet: it is drawn as the left (15), right (16)
// or top (17) binding draws it.  A position without a side of its own
// (the plain counts) takes the side of the binding edge.
int EdgeSide(int binding) {
  // Codes 3, 7 and all others give 0. DrawPunch draws nothing for 0, but DrawStaple has a case for
  // it.
  switch (binding) {
    case 0: case 4: return 15;
    case 1: case 5: return 16;
    case 2: case 6: return 17;
    default: return 0;
  }
}
int StapleSide(const OEMDEV& s) {
  // The staple position wins over the binding edge: mode 4 with nBinding 0 gives 16, although
  // EdgeSide alone would give 15.
  switch (s.nStapleMode) {
    case 3: case 5: case 9: return 15;
    case 4: case 6: return 16;
    case 7: return 17;
    default: return EdgeSide(s.nBinding);
  }
}
int PunchSide(const OEMDEV& s) {
  // Values 1 to 3 are the plain counts and follow the binding edge; 4 to 12 run left, right, top
  // for two, three and four holes in turn.
  switch (s.nPunchNum) {
    case 4: case 7: case 10: return 15;
    case 5: case 8: case 11: return 16;
    case 6: case 9: case 12: return 17;
    default: return EdgeSide(s.nBinding);
  }
}

}  // namespace

void DrawBindingEdge(HDC dc, const RECT& paper, const OEMDEV& s, int landscape) {
  if (s.bMusenToji) return;
  const bool wide = s.bBinding != 0;  // binding margin on: the 7-pixel strip
  if (IsBooklet(s)) {
    int dx, dy;
    if (!landscape) {
      dx = -2;
      dy = DriverBooklet() && s.nBookletOrder == 4 ? 4 : -4;
    } else {
      // A driver booklet decides the side by its page order, any other booklet by the stored
      // binding. DrawBookletFirstPage uses the same test, and the two must agree or strip and curl
      // would part.
      const bool right = DriverBooklet() ? s.nBookletOrder == 2 : s.nBinding == 16;
      dx = right ? 4 : -4;
      dy = -2;
    }
    const int id = landscape ? (wide ? 11023 : 11063) : (wide ? 11022 : 11062);
    DrawCentred(dc, id, Shrunk(paper), dx, dy, true);
    return;
  }
  const RECT r = Shrunk(paper);
  // Takes the picture with the binding margin first and the one without it second; each pair of
  // ids lies two apart because the mask sits between them.
  auto strip = [&](int with, int without) { return wide ? with : without; };
  if (!FourEdgeBinding()) {
    const int code = BindingCode(s);
    int id = 0;
    if (code >= 14 && code <= 16) id = landscape ? strip(447, 445) : strip(439, 437);
    else if (code == 17) id = landscape ? strip(435, 433) : strip(443, 441);
    // The picture follows the resolved code but the place follows the stored value. A stored 10
    // that resolves to 15 therefore draws the left strip at the picture origin, not at the corner
    // of the paper.
    DrawPlaced(dc, id, r, ByStoredBinding(s.nBinding));
    return;
  }
  int id = 0;
  Place place = Place::TopLeft;
  // Opposite edges share one picture and differ only in the anchor, as with 0 and 1. Orientation
  // matters only for 10 and 11, since the other codes have a fixed picture each.
  switch (s.nBinding) {
    case 0: id = strip(439, 437); break;
    case 1: id = strip(439, 437); place = Place::TopRight; break;
    case 2: id = strip(435, 433); break;
    case 3: id = strip(435, 433); place = Place::BottomLeft; break;
    case 4: id = strip(447, 445); break;
    case 5: id = strip(447, 445); place = Place::TopRight; break;
    case 6: id = strip(443, 441); break;
    case 7: id = strip(443, 441); place = Place::BottomLeft; break;
    case 10: id = landscape ? strip(435, 433) : strip(439, 437); break;
    case 11: id = landscape ? strip(447, 445) : strip(443, 441); break;
    default: return;
  }
  DrawPlaced(dc, id, r, place);
}

void DrawPunch(HDC dc, const RECT& paper, const OEMDEV& s, int landscape) {
  if (IsBooklet(s) || s.bMusenToji || !s.bPunch) return;
  // Hole count 2, 3 or 4 (index 0, 1, 2) in the two groups of punch codes.
  const int p = s.nPunchNum;
  // `first` serves the left and right sides and `second` the top. The plain counts 1 to 3 are
  // valid in both, a sided code in one: 7 gives first = 1 and second = -1.
  const int first = p == 1 || p == 4 || p == 5 ? 0 : p == 2 || p == 7 || p == 8 ? 1 : p == 3 || p == 10 || p == 11 ? 2 : -1;
  const int second = p == 1 || p == 6 ? 0 : p == 2 || p == 9 ? 1 : p == 3 || p == 12 ? 2 : -1;
  const bool four = FourEdgeBinding();
  const int code = four ? PunchSide(s) : BindingCode(s);
  int base = 0, holes = -1;
  switch (code) {
    case 10: if (landscape) { base = 10008; holes = second; } else { base = 10010; holes = first; } break;
    case 11: if (landscape) { base = 10020; holes = second; } else { base = 10022; holes = first; } break;
    case 14: case 15: case 16: base = landscape ? 10022 : 10010; holes = first; break;
    case 17: base = landscape ? 10008 : 10020; holes = second; break;
    default: return;
  }
  // The punch position does not belong to this edge, for example code 17 with nPunchNum 4, so no
  // holes are drawn.
  if (holes < 0) return;
  // Two series of image and mask pairs are interleaved, hence the step of 4: base 10010 with index
  // 2 gives 10018 and its mask 10019, just before the next series at 10020. Four-edge models pass
  // the computed side, because their stored codes 0 to 7 would all fall to the picture origin.
  DrawPlaced(dc, base + 4 * holes, Shrunk(paper), ByStoredBinding(four ? code : s.nBinding));
}

void DrawStaple(HDC dc, const RECT& paper, const OEMDEV& s, int landscape) {
  if (s.bMusenToji || (!s.bStaple && !s.bCenterStapleFold)) return;
  if (IsBooklet(s)) {
    if (!landscape) {
      if (DriverBooklet() && s.nBookletOrder == 4) DrawCentred(dc, 11064, paper, 0, 5, false);
      else DrawCentred(dc, 10002, paper, 0, -4, false);
    } else if (DriverBooklet()) {
      if (s.nBookletOrder == 2) DrawCentred(dc, 10006, paper, 5, 0, false);
      else DrawCentred(dc, 10004, paper, -4, 0, false);
    } else {
      // Outside a driver booklet the landscape staples need a resolved binding of 14 to 17; any
      // other code draws none.
      const int code = BindingCode(s);
      if (code == 14 || code == 15 || code == 17) DrawCentred(dc, 10004, paper, -4, 0, false);
      else if (code == 16) DrawCentred(dc, 10006, paper, 5, 0, false);
    }
    return;
  }
  const RECT r = Shrunk(paper);
  if ((s.bCenterStapleFold && !s.bStaple) || s.nStapleMode == 8) {
    // Centre staples at the left (portrait) or top (landscape) of the paper.
    const int id = landscape ? 10004 : 10002;
    Bitmap image(id), mask(id + 1);
    if (!image) return;
    if (landscape) DrawPair(dc, image, mask, r.left + (r.right - r.left) / 2 - image.width() / 2, r.top);
    else DrawPair(dc, image, mask, r.left, r.top + (r.bottom - r.top) / 2 - image.height() / 2);
    return;
  }
  const int code = FourEdgeBinding() ? StapleSide(s) : BindingCode(s), m = s.nStapleMode;
  int id = 0;
  // StapleSide yields only 0, 15, 16 or 17, so cases 2, 5, 6 and 14 can be reached only through
  // BindingCode. A staple mode not listed under its code leaves id at 0 and nothing is drawn.
  switch (code) {
    case 0: case 14: case 15:
      if (m == 1 || m == 3) id = landscape ? 9988 : 9990;
      else if (m == 2 || m == 5) id = landscape ? 10004 : 9998;
      else if (m == 9) id = landscape ? 19988 : 19990;
      break;
    case 2:
      if (landscape && m == 4) id = 9992;
      break;
    case 5: case 16:
      if (m == 1 || m == 4) id = landscape ? 9992 : 9994;
      else if (m == 2 || m == 6) id = landscape ? 10006 : 10000;
      break;
    case 6:
      if (!landscape && m == 3) id = 9988;
      else if (!landscape && m == 9) id = 19988;
      break;
    case 17:
      if (m == 1 || m == 3) id = landscape ? 9988 : 9990;
      else if (m == 2 || m == 7) id = landscape ? 9996 : 10002;
      else if (m == 4) id = landscape ? 9992 : 9994;
      else if (m == 9) id = landscape ? 19988 : 19990;
      break;
    default: return;
  }
  if (!id) return;
  // Codes 0, 2, 5 and 6 keep the picture origin except for the single-corner modes below: code 5
  // with mode 1 stays at the origin, with mode 4 it moves to the top right.
  Place place = Place::Origin;
  if (code == 14 || code == 15) place = Place::TopLeft;
  else if (code == 16) place = Place::TopRight;
  else if (code == 17) place = !landscape && m == 4 ? Place::TopRight : Place::TopLeft;
  else if ((code == 0 || code == 6) && m == 3) place = Place::TopLeft;
  else if ((code == 2 || code == 5) && m == 4) place = Place::TopRight;
  DrawPlaced(dc, id, r, place);
}

void DrawDuplexCurl(HDC dc, const RECT& paper, const OEMDEV& s, int landscape) {
  if (s.nDuplex != 2 && s.nDuplex != 3 && s.nDuplex != 4) return;
  // The stored code, or the edge an automatic binding takes on the output paper.
  const int code = BindingCode(s);
  int v;
  switch (code) {
    case 10: v = landscape ? 2 : 0; break;
    case 11: v = landscape ? 4 : 6; break;
    case 15: v = landscape ? 4 : 0; break;
    case 16: v = landscape ? 5 : 1; break;
    case 17: v = landscape ? 2 : 6; break;
    // A code without its own row uses the stored binding directly as the index; the range test
    // before the table lookup drops values such as 14.
    default: v = s.nBinding;
  }
  // In a driver booklet the page order replaces whatever the binding chose; an unlisted order
  // keeps that choice.
  if (IsBooklet(s) && DriverBooklet()) {
    switch (s.nBookletOrder) {
      case 1: v = landscape ? 4 : 0; break;
      case 2: v = landscape ? 5 : 1; break;
      case 3: v = landscape ? 2 : 6; break;
      case 4: v = landscape ? 3 : 7; break;
      default: break;
    }
  }
  struct Curl {
    int colour, gray;
    Place anchor;
    int dx, dy;
  };
  // Indexed by v. Rows 0, 1 and 6 are the portrait curls for left, right and top binding, rows 4,
  // 5 and 2 the landscape ones. The curl sits away from the bound edge, so row 0 (left) anchors at
  // the top right.
  static const Curl kCurls[8] = {
      {425, 11008, Place::TopRight, 6, -2},  {423, 11006, Place::TopLeft, -2, -2},
      {421, 11004, Place::BottomLeft, -2, 6}, {419, 11048, Place::TopLeft, -2, -4},
      {417, 11002, Place::TopRight, 6, -2},  {415, 11000, Place::TopLeft, -2, -2},
      {429, 11010, Place::BottomLeft, -2, 6}, {427, 11050, Place::TopLeft, -2, -4}};
  if (v < 0 || v > 7) return;
  const Curl& c = kCurls[v];
  const int id = ColourPictures(s.nColorMode) ? c.colour : c.gray;
  Bitmap image(id), mask(id + 1);
  if (!image) return;
  // The top-left corner is the default anchor. The offsets push the curl past the paper: with dy =
  // 6 a bottom-left picture ends 6 pixels below the lower edge.
  int x = paper.left, y = paper.top;
  if (c.anchor == Place::TopRight) x = paper.right - image.width();
  if (c.anchor == Place::BottomLeft) y = paper.bottom - image.height();
  DrawPair(dc, image, mask, x + c.dx, y + c.dy);
}

void DrawBookletFirstPage(HDC dc, const RECT& sheet, const OEMDEV& s, int landscape) {
  if (!IsBooklet(s)) return;
  const int W = sheet.right - sheet.left, H = sheet.bottom - sheet.top;
  if (!landscape) {
    // Order 4 starts the page just above the middle: a sheet 100 high puts it at top + 47.
    if (DriverBooklet() && s.nBookletOrder == 4) DrawPair(dc, 11052, 11053, sheet.left - 2, sheet.top + H / 2 - 3);
    else DrawPair(dc, 11016, 11017, sheet.left - 2, sheet.top);
  } else {
    const bool right = DriverBooklet() ? s.nBookletOrder == 2 : s.nBinding == 16;
    if (right) DrawPair(dc, 11014, 11015, sheet.left + W / 2 - 3, sheet.top - 2);
    else DrawPair(dc, 11012, 11013, sheet.left, sheet.top - 2);
  }
}

void DrawBookletOrderIcon(HDC dc, const RECT& sheet, const OEMDEV& s, int landscape) {
  if (!IsBooklet(s)) return;
  int side;
  if (!DriverBooklet()) side = !landscape ? 2 : s.nBinding == 16 ? 1 : 0;
  else side = !landscape ? (s.nBookletOrder == 4 ? 3 : 2) : (s.nBookletOrder == 2 ? 1 : 0);
  // Folding and stapling together count the same as centre staple and fold, so that test must come
  // before the single ones.
  const int finish = s.bCenterStapleFold || (s.bStaple && s.bFolding) ? 3 : s.bFolding ? 2 : s.bStaple ? 1 : 0;
  static const int kBase[4] = {11032, 11040, 11024, 11054};
  // Each side owns four image and mask pairs: side 3 with finish 3 gives 11054 + 6 = 11060, with
  // mask 11061.
  const int id = kBase[side] + 2 * finish;
  DrawPair(dc, id, id + 1, 5, sheet.top);
}

}  // namespace preview

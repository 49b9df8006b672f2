// The icons of the image module: the Per Page Setting list's print types,
// the media-type lists' portrait and landscape sheets, the overlay file
// list's sort arrows, and the icon groups that no code loads (printers,
// documents and finishing marks).  Each is described on a 16-unit grid and
// drawn at the size of its image, so the 16 and 32 pixel images show the
// same subject.
#include <algorithm>
#include <cmath>

#include "art_canvas.h"

namespace art {
namespace {

// Drawing on a 16-unit grid, scaled to the image.
struct Pen {
  Canvas& c;
  double k;
  void Rect(double x0, double y0, double x1, double y1, uint8_t col) const {
    const int a = int(std::lround(x0 * k)), b = int(std::lround(y0 * k));
    const int d = std::max(a + 1, int(std::lround(x1 * k))), e = std::max(b + 1, int(std::lround(y1 * k)));
    c.Rect(a, b, d, e, col);
  }
  // A sheet: an outline one pixel wide at every size.
  void Sheet(double x0, double y0, double x1, double y1, uint8_t fill = kWhite) const {
    Rect(x0, y0, x1, y1, kBlack);
    const int a = int(std::lround(x0 * k)) + 1, b = int(std::lround(y0 * k)) + 1;
    const int d = int(std::lround(x1 * k)) - 1, e = int(std::lround(y1 * k)) - 1;
    if (d > a && e > b) c.Rect(a, b, d, e, fill);
  }
  void Lines(double x0, double y0, double x1, double y1, uint8_t col = kGrey) const {
    const double step = k >= 2 ? 2 : 3;
    for (double y = y0; y < y1; y += step) Rect(x0, y, x1 - (int(y) % 3 == 2 ? (x1 - x0) / 3 : 0), y + 1 / k, col);
  }
  void Line(double x0, double y0, double x1, double y1, double w, uint8_t col) const {
    c.Line(x0 * k, y0 * k, x1 * k, y1 * k, std::max(1.0, w * k), col);
  }
  void Disc(double x, double y, double r, uint8_t col) const { c.Disc(x * k, y * k, r * k, col); }
  void Tri(double ax, double ay, double bx, double by, double cx, double cy, uint8_t col) const {
    c.Tri(ax * k, ay * k, bx * k, by * k, cx * k, cy * k, col);
  }
};

void Printer(const Pen& p) {
  p.Sheet(4, 1, 12, 6);
  p.Sheet(1, 5, 15, 13, kSilver);
  p.Rect(4, 10, 12, 11, kGrey);
  p.Rect(12, 7, 13.5, 8.5, kLime);
  p.Sheet(4, 12, 12, 15);
}
void Document(const Pen& p) {
  p.Sheet(3, 1, 13, 15);
  p.Lines(5, 4, 11, 13);
}

Canvas Draw(int id, int size) {
  Canvas c(size, size);
  const Pen p{c, size / 16.0};
  switch (id) {
    // Per Page Setting rows: a blank sheet inserted, pages printed on one
    // side, on both sides; tab paper left blank or printed.
    case 453:
      p.Sheet(3, 1, 13, 15);
      p.Line(8, 5, 8, 11, 1.6, kBlue);
      p.Line(5, 8, 11, 8, 1.6, kBlue);
      break;
    case 454:
      p.Sheet(3, 1, 13, 15);
      p.Lines(5, 4, 11, 13);
      break;
    case 456:
      p.Sheet(5, 1, 15, 13, kSilver);
      p.Lines(7, 3, 13, 11, kBlack);
      p.Sheet(1, 3, 11, 15);
      p.Lines(3, 6, 9, 13);
      break;
    case 1122:
    case 1123:
      p.Sheet(1, 1, 12, 15);
      p.Sheet(11, 3, 15, 8, kYellow);
      p.Rect(11, 4, 12, 7, kYellow);
      if (id == 1123) p.Lines(3, 4, 10, 13, kBlack);
      break;
    // Media-type lists: the paper's orientation.
    case 473:
      p.Sheet(3, 1, 13, 15);
      p.Lines(5, 4, 11, 13);
      break;
    case 474:
      p.Sheet(1, 3, 15, 13);
      p.Lines(3, 6, 13, 11);
      break;
    // Overlay file list: sorted descending and ascending.
    case 1091: p.Tri(3, 5, 13, 5, 8, 11, kGrey); break;
    case 1092: p.Tri(3, 11, 13, 11, 8, 5, kGrey); break;
    // Groups no code loads.
    case 135: case 153: Printer(p); break;
    case 136: Document(p); break;
    case 137: Printer(p); p.Disc(12.5, 3.5, 3, kGreen); p.Line(11, 3.5, 12.3, 5, 1, kWhite); p.Line(12.3, 5, 14, 2, 1, kWhite); break;
    case 138: Printer(p); p.Disc(12.5, 3.5, 3, kRed); p.Line(11.2, 2.2, 13.8, 4.8, 1, kWhite); p.Line(13.8, 2.2, 11.2, 4.8, 1, kWhite); break;
    case 140: Printer(p); break;
    case 142: Document(p); p.Rect(5, 9, 11, 13, kBlue); break;
    case 143:
      p.Sheet(1, 4, 15, 14, kYellow);
      p.Sheet(1, 2, 7, 5, kYellow);
      p.Sheet(4, 6, 12, 12);
      break;
    case 144: Document(p); p.Disc(12, 12, 3.2, kBlue); p.Disc(12, 12, 1.4, kYellow); break;
    case 145: p.Disc(6, 6, 4, kRed); p.Disc(10, 6, 4, kLime); p.Disc(8, 10, 4, kBlue); break;
    case 146: p.Disc(5, 8, 3.5, kOlive); p.Disc(5, 8, 1.5, kWhite); p.Rect(8, 7, 15, 9, kOlive); p.Rect(12, 9, 13, 11, kOlive); break;
    case 147: p.Sheet(4, 1, 12, 15); break;
    case 148: p.Sheet(1, 4, 15, 12); break;
    case 149: p.Sheet(5, 1, 14, 12, kSilver); p.Sheet(2, 4, 11, 15); break;
    case 150: Document(p); p.Line(4, 4, 7, 1.5, 1.6, kBlack); break;
    case 151: Document(p); p.Disc(5, 5, 1.2, kBlack); p.Disc(5, 11, 1.2, kBlack); break;
    case 152: p.Sheet(1, 3, 8, 14); p.Sheet(8, 3, 15, 14); p.Rect(7.5, 3, 8.5, 14, kBlue); break;
    case 154: p.Disc(8, 8, 6, kRed); p.Disc(8, 8, 4, kYellow); p.Disc(8, 8, 2, kBlue); break;
    case 155: p.Disc(8, 8, 6, kBlack); p.Disc(8, 8, 4, kGrey); p.Disc(8, 8, 2, kSilver); break;
    case 458: Document(p); p.Line(5, 2.5, 9, 2.5, 1.4, kBlack); break;
    case 460: Document(p); p.Disc(4.5, 5, 1, kBlack); p.Disc(4.5, 11, 1, kBlack); break;
    case 477: p.Sheet(2, 6, 14, 10); p.Sheet(1, 9, 15, 14, kSilver); break;
    case 478: p.Sheet(1, 9, 15, 14, kSilver); p.Sheet(3, 2, 13, 9); p.Lines(5, 4, 11, 8); break;
    case 479: p.Sheet(4, 3, 14, 15); p.Sheet(2, 1, 12, 13, kAqua); break;
    case 1054: p.Sheet(5, 3, 15, 15); p.Sheet(1, 1, 11, 13, kAqua); break;
    case 1055: p.Sheet(1, 1, 11, 13, kAqua); p.Sheet(5, 3, 15, 15); break;
    case 1056: p.Sheet(1, 1, 10, 12); p.Sheet(4, 3, 13, 14, kYellow); p.Sheet(7, 5, 15, 15); break;
    case 1057: Document(p); p.Rect(5, 3, 11, 5, kRed); break;
    default: Document(p); p.Rect(11, 5, 15, 9, kYellow); break;  // 1058: tab paper
  }
  return c;
}

// The wide picture of the two wide groups: a printer and its sheets.
Canvas Wide(int id) {
  Canvas c(108, 63);
  Canvas unit(48, 48);
  const Pen p{unit, 3};
  if (id == 140) Printer(p);
  else Document(p);
  c.Paste(unit, 6, 8);
  for (int k = 0; k < 3; ++k) {
    c.Framed(60 + 8 * k, 10 + 4 * k, 90 + 8 * k > 107 ? 107 : 90 + 8 * k, 52 + 4 * k > 62 ? 62 : 52 + 4 * k, kWhite, kBlack);
  }
  return c;
}

}  // namespace

Canvas IconPicture(int id, int size, int) {
  if (size == 108) return Wide(id);
  return Draw(id, size);
}

}  // namespace art

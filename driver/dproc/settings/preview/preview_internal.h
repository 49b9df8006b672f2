// Shared pieces of the preview pictures: bitmaps of the image module, the
// transparent blit, values derived from the settings, and the layers the
// page preview draws in its fixed order.
#pragma once
#include <cstdint>

#include <windows.h>

#include "devcap/devcap.h"
#include "records/oemdev.h"
#include "sheet/sheet.h"

namespace preview {

// A bitmap of the image module by id, released when it goes.
class Bitmap {
 public:
  explicit Bitmap(int id);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  HBITMAP handle_ = nullptr;
  int w_ = 0, h_ = 0;
};

// Mask with AND, then image with XOR at (x, y), both at the image's size;
// nothing unless both load.  True when drawn.
bool DrawPair(HDC dc, int image, int mask, int x, int y);
bool DrawPair(HDC dc, const Bitmap& image, const Bitmap& mask, int x, int y);
// One bitmap with `rop` at (x, y).
bool DrawSingle(HDC dc, const Bitmap& bitmap, int x, int y, DWORD rop);

// The current model's capability record (null without a model).
const CmnDevCap* Cap();
bool DriverBooklet();  // "BookletPrint" is "Driver"
bool FourEdgeBinding();  // "BindingEdge" is "4Bind"
int OverlayKind();

// Values the layers share.
inline bool IsBooklet(const OEMDEV& s) { return s.nDuplex == 3 || s.nDuplex == 4; }
inline bool IsPoster(const OEMDEV& s) { return s.bNup && s.nNup >= 7 && s.nNup <= 9; }
// The N-up code n: nNup when bNup is set and it is no poster, else 0.
inline int NupCode(const OEMDEV& s) { return s.bNup && !IsPoster(s) ? s.nNup : 0; }
inline bool RotatingNup(const OEMDEV& s) { return NupCode(s) == 1 || NupCode(s) == 3; }
inline bool CombinationActive(const OEMDEV& s) { return s.bLayout && s.nLayoutMode < 6; }
inline bool ColourPictures(int colorMode) { return colorMode == 0 || colorMode == 2 || colorMode == 3 || colorMode == 4; }

// The two-colour icon of nSelectTwoColors (image id; mask = id + 1), 0 for
// a value without one.
int TwoColorIcon(int select);

// Layers of the page preview.
void DrawSheet(HDC dc, const RECT& inner, const OEMDEV& s, RECT* paper, int* landscape, RECT* sheet);
void DrawContent(HDC dc, const RECT& paper, const PageContext* page, const OEMDEV& s, int landscape);
void DrawOverlayMark(HDC dc, const RECT& paper, const OEMDEV& s, int landscape);
RECT DrawPageFrames(HDC dc, const RECT& paper, const OEMDEV& s, int landscape);
void DrawWatermark(HDC dc, const RECT& area, const OEMDEV& s, int landscape, bool uiCoreSheet);
void DrawCaption(HDC dc, const RECT& inner, const PageContext* page, const OEMDEV& s, const LOGFONTW& font);
void DrawPictureFrame(HDC dc, const RECT& rect);

// Finishing marks: on the paper rectangle (binding edge, punch, staple,
// curl) or the sheet rectangle (the two booklet marks).
void DrawBindingEdge(HDC dc, const RECT& paper, const OEMDEV& s, int landscape);
void DrawPunch(HDC dc, const RECT& paper, const OEMDEV& s, int landscape);
void DrawStaple(HDC dc, const RECT& paper, const OEMDEV& s, int landscape);
void DrawDuplexCurl(HDC dc, const RECT& paper, const OEMDEV& s, int landscape);
void DrawBookletFirstPage(HDC dc, const RECT& sheet, const OEMDEV& s, int landscape);
void DrawBookletOrderIcon(HDC dc, const RECT& sheet, const OEMDEV& s, int landscape);

// The placeholder's escapement in tenths of a degree: the watermark's angle
// in degrees times ten, a negative one plus 3600, one above 3600 minus 3600.
int WatermarkEscapement(int degrees);

// Sine and cosine x 1000 of an angle in tenths of a degree (above 3600:
// modulo 3600), from the tenth-degree tables.
int Sin1000(int tenths);
int Cos1000(int tenths);

// Shortens `text` (room for its length + 3) so that it and "..." fit
// `available` pixels.
void FitWithEllipsis(HDC dc, WCHAR* text, int length, int textWidth, int available);

}  // namespace preview

// A row of page-number glyphs for the cells of one case: the cell count,
// then {image, mask} for cells 0 to 7 (zero beyond the count).  A table is
// the four rows of a case: "TwoInOne", "TwoRepeat" (and every booklet), and
// the first or the second half turned by 180 degrees.
#pragma pack(push, 1)
struct PageGlyphRow {
  uint32_t count;
  struct {
    uint32_t image, mask;
  } pairs[8];
};
struct PageGlyphTable {
  PageGlyphRow rows[4];
};
#pragma pack(pop)
static_assert(sizeof(PageGlyphRow) == 68 && sizeof(PageGlyphTable) == 272);

// Page-number cells on the page area.
void Preview_DrawPageNumbers(HDC dc, RECT area, const OEMDEV* settings, int landscape);
BOOL Combination_AppliesToSheet(const OEMDEV* settings, int landscape);
int Combination_GetGlyphRow(const OEMDEV* settings);
// The upright glyph of each cell's number (1-7, 9, 13 and 16 have one);
// answers `count`.
int Preview_DrawCellNumbers(HDC dc, int count, const RECT* cells, const int* numbers);
// Pair i of `row` into cell i; `turned` marks upside-down cells (placed at
// the top); corner codes 1-4 (top-left, top-right, bottom-left,
// bottom-right) place a glyph in that corner.  Answers 1.
int Preview_DrawCellGlyphs(HDC dc, int count, const RECT* cells, const PageGlyphRow* row, const BYTE* turned,
                           const int* corners);
// The eighteen members; Combination and booklet answer 0 when they refuse.
#define VX_PAGE_NUMBER_MEMBERS(suffix)                                              \
  int PlainNumbers_##suffix(HDC dc, RECT area, const OEMDEV* settings, int landscape);       \
  int CombinationNumbers_##suffix(HDC dc, RECT area, const OEMDEV* settings, int landscape); \
  int BookletNumbers_##suffix(HDC dc, RECT area, const OEMDEV* settings, int landscape);
VX_PAGE_NUMBER_MEMBERS(1Up)
VX_PAGE_NUMBER_MEMBERS(2Up)
VX_PAGE_NUMBER_MEMBERS(4Up)
VX_PAGE_NUMBER_MEMBERS(6Up)
VX_PAGE_NUMBER_MEMBERS(9Up)
VX_PAGE_NUMBER_MEMBERS(16Up)
#undef VX_PAGE_NUMBER_MEMBERS

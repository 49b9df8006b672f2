// A true-to-scale picture of one index tab of a tab-paper sheet with the
// caption of a per-page entry, as the Per Page Setting picture and the
// Caption Detail summary show it.  Nothing is kept between calls.
#pragma once
#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "per_page/per_page_records.h"
#include "sheet/sheet.h"

// The longest caption line drawn; longer lines are cut.
inline constexpr int kTabPreviewLineChars = 64;

// What the picture of a tab is made of, in pixels: the tab's length, the
// slant of its corners (also the caption margin), the sheet margin above
// and below, the caption's font height, the sheet strip plus tab and the
// tab's protrusion.  `ok` is false when the tab has no size to draw.
struct TabPreviewScale {
  bool ok = false;
  int tabLen = 0;  // tenths of a millimetre
  int th = 0, a = 0, b = 0, fontHeight = 0, w1 = 0, w2 = 0;
};

// The tab's length in tenths of a millimetre for `paperLength` (tenths of a
// millimetre) and the tab paper's count, spaces and gap.
int TabPreview_TabLength(const TabPaper &paper, int paperLength);
// The scale of the picture for a box `height` pixels high.
TabPreviewScale TabPreview_Scale(int tabLen, int height, DWORD pointSize);

// Draws the tab into `area` (its left and top edges move; pass a copy).
// `paperSize` packs the tab paper's width (low half) and length (high half)
// in tenths of a millimetre.  When caption text was drawn the tab-shaped
// clip stays selected in `dc`.
int TabPaper_DrawPreview(HDC dc, const PageContext *page, const TabText *text, const TabPaper *paper,
                    const PerPageEntry *entry, RECT *area, uint64_t paperSize);
void TabPreview_DrawText(HDC dc, const PageContext *page, const POINT shape[8], const TabText *text,
                         const PerPageEntry *entry, int margin, int fontHeight);
void TabText_MakeLogFont(HDC dc, const TabText *text, LOGFONTW *out, int height);
void TabText_DrawLine(HDC dc, const LOGFONTW *font, int x, int y, const WCHAR *line, const RECT *clip, UINT align,
                      BYTE colourMode, COLORREF colour);

// The packed size of the model's tab-paper size option of id `paperId`; 0
// when the model offers none of that id.
uint64_t TabPreview_PaperSize(int paperId);
// The display name of that option, cut to `capacity`; empty without one.
void TabPreview_PaperName(int paperId, WCHAR *out, size_t capacity);

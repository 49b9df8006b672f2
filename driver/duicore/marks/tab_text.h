// Tab paper texts drawn on the printer DC at page start and page end.
#pragma once
#include <cstdint>
#include <vector>

#include "records/oemdev.h"
#include "windows.h"

// The tab pages after a page start or end: tab mode on, the list's tab
// texts, tab mode off; 1.
int Udc_DrawTabPages(HANDLE printer, HDC dc, int event);
// Runs the tab pages when the model prints tab paper.
void Udc_TabStep(HANDLE printer, HDC dc, int event);

// Tab paper texts.  Lengths are in 0.1 mm.
struct TabPoint {
  int64_t x, y;
  bool operator==(const TabPoint&) const = default;
};
struct TabGeometry {
  int32_t W, H, O, N, A, B, G, P;  // the list's tab paper (A, B, G, P in mm)
  bool portrait, side;             // side: the strip lies on the near side of a landscape sheet
  int64_t tw, th;                  // strip width, cell length
  TabPoint o, d, g, e;             // page offset, cell axis, margin offset, edge offset
};
struct TabBlockStart {
  int64_t along, across;
};
// Pages placed on one sheet by the job's layout.
int Udc_PagesPerSheet(const OEMDEV* dev);
// The strip and its cells for the list's tab paper, the sheet's paper
// margins and the job's paper width; false when the paper has no room for a
// cell (no positions, or spaces longer than the paper).
bool Udc_TabGeometry(const uint8_t* list, const int32_t margins[4], int32_t paperCx, bool portrait, bool side,
                     TabGeometry* out);
// Origin of tab position k (1-based) and the step from the first position.
TabPoint Udc_TabCellOrigin(const TabGeometry& g, int64_t k, bool horizontal);
TabPoint Udc_TabCellStep(const TabGeometry& g, int64_t k);
// Where a text block of bw x bh (along x across) starts inside its cell.
TabBlockStart Udc_TabBlockStart(const TabGeometry& g, bool horizontal, int32_t posV, int32_t posH, int64_t bw,
                                int64_t bh);
// Draws the tab texts of `page` whose entries print as `type`, at page start
// or page end (the event), inside the capture that type asks for; 1.
int Udc_DrawTabText(const uint8_t* pdev, OEMDEV* dev, const std::vector<uint8_t>& list, HANDLE printer, HDC dc,
                    int event, uint32_t page, int32_t type);

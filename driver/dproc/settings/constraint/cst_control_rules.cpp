#include "constraint/cst_control_rules.h"

#include "constraint/cst_changes.h"
#include "constraint/cst_checks.h"
#include "constraint/cst_confirm.h"
#include "constraint/cst_lookup.h"
#include "constraint/cst_paper.h"
#include "devcap/devcap.h"
#include "text_blocks/text_block.h"
#include "winbase.h"

namespace {

constexpr uint32_t kMaxDots = 32767;

void Mark(const char16_t* feature, const char* option) {
  if (OptionRecord* e = Cst_FindItemOption(feature, option)) e->mark = 1;
}

void MarkPosters() {
  for (const char* o : {"2x2", "3x3", "4x4"}) Mark(u"Nup_op", o);
}

struct Refusal {
  LPCWSTR block;
  WCHAR* text;
  size_t capacity;
  int result;
  // Entry n; with `heading` the heading (entry 1) first while the text is empty.
  void Add(DWORD n, bool heading = true) {
    if (!text) return;
    if (heading && !text[0]) Text_AppendLine(text, capacity, Ctx_TextEntry(block, 1));
    Text_AppendLine(text, capacity, Ctx_TextEntry(block, n));
    result = 1;
  }
  void First(DWORD first, DWORD n) {
    if (!text) return;
    Text_AppendLine(text, capacity, Ctx_TextEntry(block, first));
    Add(n, false);
  }
};

bool IsPoster(const OEMDEV* dm) { return dm->bNup && dm->nNup >= 7 && dm->nNup <= 9; }
bool IsBooklet(const OEMDEV* dm) { return dm->nDuplex == 3 || dm->nDuplex == 4; }

// The paper's width and height in dots at the given resolutions.
void PaperDots(const OEMDEV* dm, uint32_t dpiH, uint32_t dpiV, uint32_t* w, uint32_t* h) {
  const bool user = dm->nPaperSize == 256;
  const int32_t cx = user ? dm->sizInUserDefPaperMM.cx : dm->sizPaper.cx;
  const int32_t cy = user ? dm->sizInUserDefPaperMM.cy : dm->sizPaper.cy;
  *w = Cst_DotsFromTenthMm(static_cast<uint32_t>(cx < 0 ? 0 : cx), dpiH);
  *h = Cst_DotsFromTenthMm(static_cast<uint32_t>(cy < 0 ? 0 : cy), dpiV);
}

}  // namespace

int Cst_ControlRules(const CstPage* page, uint16_t c, WCHAR* text, size_t capacity, int check) {
  ModelContext* ctx = Ctx_Current();
  const CmnDevCap* cap = ctx->devCap;
  if (!page || !page->dm || !cap) return 0;
  OEMDEV* dm = page->dm;
  const CstRunState& run = ctx->cstRun;
  HGLOBAL handle = ctx->cstMessageStrBlock;
  auto* block = handle ? static_cast<LPCWSTR>(GlobalLock(handle)) : nullptr;
  Refusal r{block, check ? text : nullptr, capacity, 0};
  const bool hostSheet = !run.uiCoreSheet;

  // Staple and punch positions the binding edge does not allow, the overlay
  // folder: the start value.
  if (r.text && (((c == 1047 || c == 1050) && !cap->bCapBindingEdge) || c == 3104))
    r.result = Cst_AppendFinishingWarning(page, c, block, r.text, capacity);

  // Layout modes a RAW-only printer cannot make on a host sheet.
  if (run.rawOnly && hostSheet) {
    if (cap->bCapBookletPrint) Mark(u"DoubleSides", "Booklet");
    MarkPosters();
    if ((c == 1025 && IsPoster(dm)) || (c == 1286 && IsBooklet(dm) && cap->bCapBookletPrint)) r.Add(71);
  }
  // A booklet needs automatic zoom (the sheets of this system allow
  // driver-side layout).
  if (!run.rawOnly && dm->bScaleAuto == 0) {
    if (hostSheet && cap->bCapBookletPrint) Mark(u"DoubleSides", "Booklet");
    if (c == 1286 && hostSheet && IsBooklet(dm) && cap->bCapBookletPrint) r.Add(72);
  }
  // So does a poster.
  if (dm->bScaleAuto == 0) {
    MarkPosters();
    if (c == 1025 && IsPoster(dm) && cap->bCapPoster) r.Add(72);
  }
  // The overlay of the second page.
  if (c == 1272 && cap->nCapSoftOverlay_DlgType == 2 && dm->bEnable2p && dm->nOverlay != 2) r.Add(145);
  // Output size of long paper.
  if (cap->bCapUseLargeCustomPaper) {
    const int longPaper = Cst_IsLongCustomPaper(cap, dm);
    Cst_SetOptionMark(u"OutPaperSize", "UsePaperSize", longPaper);
    Cst_SetOptionMark(u"OutPaperSize", "PaperSizeTwice", longPaper);
    if (c == 1040 && longPaper && (dm->nOutPaperSize == 357 || dm->nOutPaperSize == 358)) r.First(2, 146);
  }
  // Copy-protect colour.
  if (c == 2157 && cap->nCapCopyProtect == 256 && (dm->nColorMode == 1 || dm->nColorMode == 2) &&
      dm->nCPE_CP_Color != 1)
    r.First(1, 147);
  // Resolution and page length: 1200 dpi halftones only up to 32,767 dots.
  if (run.uiCoreSheet) {
    uint32_t w, h;
    PaperDots(dm, 1200, 1200, &w, &h);
    if (w > kMaxDots || h > kMaxDots) {
      Mark(u"Resolution", "1200dpi_8bit");
      Mark(u"Resolution", "1200dpi_1bit");
    }
    if (c == 1013 && Cst_Is1200Bit(dm)) {
      PaperDots(dm, static_cast<uint32_t>(dm->nResoH < 0 ? 0 : dm->nResoH),
                static_cast<uint32_t>(dm->nResoV < 0 ? 0 : dm->nResoV), &w, &h);
      if (w > kMaxDots || h > kMaxDots) {
        r.Add(164);
        Cst_SetRasterResolution(dm);
      }
    }
  }
  if (block) GlobalUnlock(handle);
  return check ? r.result : 0;
}

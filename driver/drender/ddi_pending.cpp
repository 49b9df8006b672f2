// Entry points whose work is not built yet: each checks its PDEV like every
// entry and then answers failure, so GDI reports the call as failed rather
// than losing drawing silently.
#include "ddi_entries.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

namespace {
BOOL NotBuilt(SURFOBJ* so) {
  if (Pdev_Enter(so)) SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
BOOL NotBuilt(DHPDEV dhpdev) {
  if (Pdev_Enter(dhpdev)) SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
}  // namespace

BOOL APIENTRY DrvBitBlt(SURFOBJ* trg, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                        POINTL*, ROP4) {
  return NotBuilt(trg);
}
BOOL APIENTRY DrvStretchBlt(SURFOBJ* dst, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                            RECTL*, POINTL*, ULONG) {
  return NotBuilt(dst);
}
BOOL APIENTRY DrvCopyBits(SURFOBJ* dst, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) { return NotBuilt(dst); }
BOOL APIENTRY DrvGradientFill(SURFOBJ* dst, CLIPOBJ*, XLATEOBJ*, TRIVERTEX*, ULONG, PVOID, ULONG, RECTL*, POINTL*,
                              ULONG) {
  return NotBuilt(dst);
}
BOOL APIENTRY DrvStretchBltROP(SURFOBJ* dst, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*,
                               RECTL*, RECTL*, POINTL*, ULONG, BRUSHOBJ*, ROP4) {
  return NotBuilt(dst);
}
BOOL APIENTRY DrvTextOut(SURFOBJ* so, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                         MIX) {
  return NotBuilt(so);
}
// Glyphs are always asked for as bits.
ULONG APIENTRY DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ*, SURFOBJ* target, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  return NotBuilt(target);
}
BOOL APIENTRY DrvPaint(SURFOBJ* so, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) { return NotBuilt(so); }
BOOL APIENTRY DrvFillPath(SURFOBJ* so, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) { return NotBuilt(so); }
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*,
                                   POINTL*, MIX, FLONG) {
  return NotBuilt(so);
}
BOOL APIENTRY DrvLineTo(SURFOBJ* so, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX) { return NotBuilt(so); }
BOOL APIENTRY DrvStrokePath(SURFOBJ* so, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  return NotBuilt(so);
}
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG_PTR*) {
  NotBuilt(dhpdev);
  return nullptr;
}
PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) {
  NotBuilt(dhpdev);
  return nullptr;
}
LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
  NotBuilt(dhpdev);
  return static_cast<LONG>(FD_ERROR);
}
VOID APIENTRY DrvDestroyFont(FONTOBJ*) {}
// Outlines come from the engine: a valid PDEV answers 0, else -1.
LONG APIENTRY DrvQueryTrueTypeOutline(DHPDEV dhpdev, FONTOBJ*, HGLYPH, BOOL, GLYPHDATA*, ULONG, PVOID) {
  return Pdev_Enter(dhpdev) ? 0 : -1;
}

}  // namespace vx::render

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

BOOL APIENTRY DrvTextOut(SURFOBJ* so, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                         MIX) {
  return NotBuilt(so);
}
// Glyphs are always asked for as bits.
ULONG APIENTRY DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }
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

// Entry points whose work is not built yet: each checks its PDEV like every
// entry and then answers failure, so GDI reports the call as failed rather
// than losing drawing silently.
#include "ddi_entries.h"
#include "pdev_internal.h"
#include "windows.h"
#include "winerror.h"

namespace vx::render {

namespace {
// Sets the error only when Pdev_Enter accepts the surface; otherwise the last error is left as
// that check left it. The answer is FALSE either way, so callers can return it directly.
BOOL NotBuilt(SURFOBJ* so) {
  if (Pdev_Enter(so)) SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}
}  // namespace

// The exception to the PDEV check: no device exists yet, so there is nothing to enter. The null
// handle makes GDI give up creating the device.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                              HANDLE) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return nullptr;
}

BOOL APIENTRY DrvBitBlt(SURFOBJ* trg, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                        POINTL*, ROP4) {
  // The destination surface is the one checked, as in the other copying entries; a source may be a
  // plain bitmap that belongs to no device.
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
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ*, SURFOBJ* target, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
  // The check goes through the surface the brush is meant for, not the pattern or mask.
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
ULONG APIENTRY DrvEscape(SURFOBJ* so, ULONG, ULONG, PVOID, ULONG, PVOID) {
  // Called for its check and error code only. This entry returns a ULONG, and 0 tells the caller
  // that the escape is not supported.
  NotBuilt(so);
  return 0;
}

}  // namespace vx::render

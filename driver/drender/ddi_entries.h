// The DDI entry points of the graphics module, in the order of its table.
#pragma once
#include "winddi.h"

namespace vx::render {

// Releases what belongs to the driver as a whole, so it comes after the last PDEV is gone.
VOID APIENTRY DrvDisableDriver();
// Starts a device's life: the handle returned here is the dhpdev GDI hands to the later calls, and
// null reports failure.
DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR logicalAddress, ULONG cPat, HSURF* patterns, ULONG cjCaps,
                              ULONG* caps, ULONG cjDevInfo, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                              HANDLE printer);
// Lets the new PDEV take over state from the old one when a document changes its device mode.
BOOL APIENTRY DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
// Supplies GDI's own handle for the device, which exists only once DrvEnablePDEV has succeeded.
VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev);
// Follows DrvCompletePDEV. The surface made here is undone by DrvDisableSurface, which precedes
// DrvDisablePDEV.
HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev);
VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev);
BOOL APIENTRY DrvBitBlt(SURFOBJ* trg, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo, RECTL* rclTrg,
                        POINTL* ptlSrc, POINTL* ptlMask, BRUSHOBJ* bo, POINTL* ptlBrush, ROP4 rop4);
BOOL APIENTRY DrvStretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo,
                            COLORADJUSTMENT* ca, POINTL* htOrg, RECTL* rclDst, RECTL* rclSrc, POINTL* ptlMask,
                            ULONG mode);
BOOL APIENTRY DrvCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xo, RECTL* rclDst, POINTL* ptlSrc);
BOOL APIENTRY DrvGradientFill(SURFOBJ* dst, CLIPOBJ* co, XLATEOBJ* xo, TRIVERTEX* vertex, ULONG nVertex,
                              PVOID mesh, ULONG nMesh, RECTL* extents, POINTL* ditherOrg, ULONG mode);
BOOL APIENTRY DrvStretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xo,
                               COLORADJUSTMENT* ca, POINTL* htOrg, RECTL* rclDst, RECTL* rclSrc, POINTL* ptlMask,
                               ULONG mode, BRUSHOBJ* bo, ROP4 rop4);
BOOL APIENTRY DrvTextOut(SURFOBJ* so, STROBJ* stro, FONTOBJ* fo, CLIPOBJ* co, RECTL* rclExtra, RECTL* rclOpaque,
                         BRUSHOBJ* boFore, BRUSHOBJ* boOpaque, POINTL* ptlOrg, MIX mix);
ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* fo);
// Prepares a brush for the target surface; GDI calls it when a drawing entry asks for the brush's
// realization.
BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* bo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xo,
                              ULONG hatch);
BOOL APIENTRY DrvPaint(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* ptlBrushOrg, MIX mix);
BOOL APIENTRY DrvFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* ptlBrushOrg, MIX mix,
                          FLONG options);
BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* boStroke,
                                   LINEATTRS* la, BRUSHOBJ* boFill, POINTL* ptlBrushOrg, MIX mixFill, FLONG options);
BOOL APIENTRY DrvLineTo(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
                        MIX mix);
BOOL APIENTRY DrvStrokePath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* bo, POINTL* ptlBrushOrg,
                            LINEATTRS* la, MIX mix);
// A job runs from here through DrvStartPage and DrvSendPage for each page to DrvEndDoc.
BOOL APIENTRY DrvStartDoc(SURFOBJ* so, LPWSTR docName, DWORD jobId);
BOOL APIENTRY DrvStartPage(SURFOBJ* so);
BOOL APIENTRY DrvSendPage(SURFOBJ* so);
BOOL APIENTRY DrvEndDoc(SURFOBJ* so, FLONG flags);
// Used for banded surfaces: this gives the first band's origin, and DrvNextBand ends one band and
// gives the next.
BOOL APIENTRY DrvStartBanding(SURFOBJ* so, POINTL* ptl);
BOOL APIENTRY DrvNextBand(SURFOBJ* so, POINTL* ptl);
PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* id);
PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* id);
LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* fo, ULONG iMode, HGLYPH hg, GLYPHDATA* gd, PVOID pv,
                               ULONG cjSize);
VOID APIENTRY DrvDestroyFont(FONTOBJ* fo);
LONG APIENTRY DrvQueryTrueTypeOutline(DHPDEV dhpdev, FONTOBJ* fo, HGLYPH hg, BOOL metricsOnly, GLYPHDATA* gd,
                                      ULONG cjBuf, PVOID buf);
ULONG APIENTRY DrvEscape(SURFOBJ* so, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

// The table handed to the graphics host.
constexpr ULONG kDrvFnCount = 32;
// `extern` is needed because a namespace-scope const would otherwise be private to each source
// file.
extern const DRVFN kDrvFnTable[kDrvFnCount];

// The process's job semaphore (guards the active job and the model use
// counts), and its holder for a scope; before the module made the
// semaphore nothing is held.
HSEMAPHORE JobSemaphore();
// Takes the semaphore on construction and gives it up on destruction, so an early return cannot
// leave it held. The handle is read once; if it was null then, both steps do nothing for this
// object's whole life, even if the semaphore is made meanwhile.
class JobSemaphoreLock {
 public:
  JobSemaphoreLock() : sem_(JobSemaphore()) { Acquire(); }
  ~JobSemaphoreLock() { Release(); }
  // A copy would release the same semaphore a second time.
  JobSemaphoreLock(const JobSemaphoreLock&) = delete;
  JobSemaphoreLock& operator=(const JobSemaphoreLock&) = delete;
  // For a wait: give the semaphore up and take it again.
  void Release() {
    if (sem_) EngReleaseSemaphore(sem_);
  }
  void Acquire() {
    if (sem_) EngAcquireSemaphore(sem_);
  }

 private:
  HSEMAPHORE sem_;
};

}  // namespace vx::render

// Gradient fills: GDI renders the gradient into a private 32-bit surface,
// which goes out as one image clipped to the gradient's own outline.
#include <algorithm>
#include <vector>

#include "../pdev.h"
#include "../pdev_internal.h"
#include "gfx_blt.h"
#include "gfx_path.h"
#include "gfx/state/gfx_state.h"
#include "gfx/state/gfx_surface.h"

namespace vx::render {

namespace {

XlPoint Pt(const TRIVERTEX& v) {
  return XlPoint{static_cast<int16_t>(std::clamp<LONG>(v.x, -32768, 32767)),
                 static_cast<int16_t>(std::clamp<LONG>(v.y, -32768, 32767))};
}

// The gradient's triangles or rectangles as the clip; indices past the
// vertex list are skipped.
void WriteOutlineClip(PDEV* pdev, const TRIVERTEX* v, ULONG nVertex, const void* mesh, ULONG nMesh, ULONG mode,
                      CLIPOBJ* co) {
  XL_SetPageClip(pdev);
  XL_SetClipMode(pdev, 1);
  XL_NewPath(pdev);
  if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* t = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < nMesh; ++i) {
      if (t[i].Vertex1 >= nVertex || t[i].Vertex2 >= nVertex || t[i].Vertex3 >= nVertex) continue;
      XL_SetCursor(pdev, v[t[i].Vertex1].x, v[t[i].Vertex1].y);
      const XlPoint pts[2] = {Pt(v[t[i].Vertex2]), Pt(v[t[i].Vertex3])};
      XL_LinePath(pdev, 2, pts);
      XL_CloseSubPath(pdev);
    }
  } else {
    const auto* r = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < nMesh; ++i) {
      if (r[i].UpperLeft >= nVertex || r[i].LowerRight >= nVertex) continue;
      const TRIVERTEX& a = v[r[i].UpperLeft];
      const TRIVERTEX& b = v[r[i].LowerRight];
      XL_RectanglePath(pdev, 0, RECTL{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
  }
  XL_SetClipReplace(pdev, 0);
  // The call's own clip still limits the gradient.
  if (co && co->iDComplexity == DC_RECT) {
    XL_SetClipRectangle(pdev, 0, co->rclBounds.left, co->rclBounds.top, co->rclBounds.right, co->rclBounds.bottom);
  } else if (co && co->iDComplexity == DC_COMPLEX) {
    if (PATHOBJ* path = CLIPOBJ_ppoGetPath(co)) {
      XL_NewPath(pdev);
      Gfx_WritePath(pdev, path, false);
      XL_SetClipIntersect(pdev, 0);
      EngDeletePath(path);
    }
  }
  // The device clip is no longer what the clip memory says.
  Gfx_ForgetClip(pdev);
  Gfx_ForgetClipPath(pdev);
}

}  // namespace

BOOL APIENTRY DrvGradientFill(SURFOBJ* dst, CLIPOBJ* co, XLATEOBJ* xo, TRIVERTEX* vertex, ULONG nVertex, PVOID mesh,
                              ULONG nMesh, RECTL* extents, POINTL* ditherOrg, ULONG mode) {
  if (!Pdev_Enter(dst)) return EngGradientFill(dst, co, xo, vertex, nVertex, mesh, nMesh, extents, ditherOrg, mode);
  PDEV* pdev;
  const int r = Gfx_EnterDrawing(dst, &pdev);
  if (r != 1) return r == 2;
  if (!ditherOrg || !extents) return EngGradientFill(dst, co, xo, vertex, nVertex, mesh, nMesh, extents, ditherOrg, mode);
  // Only the part of the vertices' box that the clip and the surface let
  // through is rendered: a shading's triangles may reach far past the page.
  RECTL ext = *extents;
  RECTL bound{0, 0, dst->sizlBitmap.cx, dst->sizlBitmap.cy};
  if (co && co->iDComplexity != DC_TRIVIAL) {
    bound.left = std::max(bound.left, co->rclBounds.left);
    bound.top = std::max(bound.top, co->rclBounds.top);
    bound.right = std::min(bound.right, co->rclBounds.right);
    bound.bottom = std::min(bound.bottom, co->rclBounds.bottom);
  }
  ext.left = std::max(ext.left, bound.left);
  ext.top = std::max(ext.top, bound.top);
  ext.right = std::min(ext.right, bound.right);
  ext.bottom = std::min(ext.bottom, bound.bottom);
  const LONG w = ext.right - ext.left, h = ext.bottom - ext.top;
  if (w <= 0 || h <= 0) return TRUE;
  POINTL dither = *ditherOrg;
  if (dither.x >= 0 && dither.y >= 0) {
    dither.x += pdev->bandOrigin[0];
    dither.y += pdev->bandOrigin[1];
  }
  TempSurface tmp;
  if (!tmp.Create(w, h, BMF_32BPP)) return FALSE;
  // Associated with the device GDI gave the PDEV (a PDEV without one draws on the plain bitmap).
  if (pdev->hdev && !EngAssociateSurface(tmp.h, pdev->hdev, 0)) return FALSE;
  RECTL all{0, 0, w, h};
  EngEraseSurface(tmp.so, &all, 0xFFFFFFFF);
  // GDI renders shifted copies; the caller's vertices and extents stay as they are.
  std::vector<TRIVERTEX> shifted(vertex, vertex + (vertex ? nVertex : 0));
  for (auto& v : shifted) {
    v.x -= ext.left;
    v.y -= ext.top;
  }
  RECTL local{0, 0, w, h};
  const BOOL ok = EngGradientFill(tmp.so, nullptr, xo, shifted.data(), nVertex, mesh, nMesh, &local, &dither, mode);
  if (!ok) return ok;
  if (vertex && nVertex && mesh && nMesh) {
    WriteOutlineClip(pdev, vertex, nVertex, mesh, nMesh, mode, co);
    return Gfx_BltToDevice(pdev, nullptr, tmp.so, SIZEL{w, h}, POINTL{0, 0}, ext, xo, nullptr, nullptr, nullptr,
                           0xCCCC, true, true)
               ? TRUE
               : FALSE;
  }
  return Gfx_BltToDevice(pdev, co, tmp.so, SIZEL{w, h}, POINTL{0, 0}, ext, xo, nullptr, nullptr, nullptr, 0xCCCC,
                         false, true)
             ? TRUE
             : FALSE;
}

}  // namespace vx::render

// Paths, lines and clipping.
#include "gfx_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx_brush.h"
#include "gfx/state/gfx_caps.h"
#include "gfx/marks/gfx_drawn_area.h"
#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"
#include "gfx/marks/coverage.h"
#include "../pdev.h"
#include "../pdev_internal.h"
#include "jobinfo/job_state.h"
#include "jobinfo/sheet_scale.h"
#include "windows.h"

namespace vx::render {

namespace {

// Largest element count one operator carries (16-bit counts).
constexpr uint32_t kMaxPointsPerOp = 0xFFFF;
// Every curve takes three points, so a limit that is a multiple of three never splits a curve
// between two operators. 65535 is itself such a multiple (21845 curves).
constexpr uint32_t kMaxBezierPointsPerOp = 0xFFFF / 3 * 3;

// Writes the byte length and then the points, x before y. Type 1 sends one byte per coordinate;
// any other type sends two, low byte first. With type 1 the offsets must already fit a byte, since
// only the low byte is kept.
void PointData(GfxOut& s, const XlPoint* pts, uint32_t count, uint8_t pointType) {
  const uint32_t bytes = count * (pointType == 1 ? 2u : 4u);
  XL_WriteDataLength(s, bytes, false);
  uint8_t buf[1024];
  size_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (pointType == 1) {
      buf[n++] = static_cast<uint8_t>(pts[i].x);
      buf[n++] = static_cast<uint8_t>(pts[i].y);
    } else {
      buf[n++] = static_cast<uint8_t>(pts[i].x);
      buf[n++] = static_cast<uint8_t>(static_cast<uint16_t>(pts[i].x) >> 8);
      buf[n++] = static_cast<uint8_t>(pts[i].y);
      buf[n++] = static_cast<uint8_t>(static_cast<uint16_t>(pts[i].y) >> 8);
    }
    // The buffer is emptied as soon as a four-byte point might not fit, so the next point always
    // has room. Four-byte points flush at 1024 bytes, after 256 points; two-byte points flush at
    // 1022, after 511.
    if (n + 4 > sizeof buf) {
      s.Write(buf, n);
      n = 0;
    }
  }
  if (n) s.Write(buf, n);
}

// The count is cut to 16 bits, so a caller must pass 65535 points at most; SplitPoints sees to
// that. The points follow the operator as data and are not an attribute.
void PointsOperator(PDEV* pdev, uint8_t op, uint32_t count, const XlPoint* pts, uint8_t pointType) {
  GfxOut s(pdev);
  XL_WriteUInt16(s, static_cast<uint16_t>(count));
  XL_WriteAttrId(s, xlattr::NumberOfPoints, true);
  XL_WriteUByte(s, pointType);
  XL_WriteAttrId(s, xlattr::PointType, true);
  XL_WriteOperator(s, op);
  PointData(s, pts, count, pointType);
}

// Writes a point list in operators of at most `chunk` points each.
void SplitPoints(PDEV* pdev, uint8_t op, uint32_t count, const XlPoint* pts, uint8_t pointType, uint32_t chunk) {
  while (count > 0) {
    // 70000 line points go out as 65535 and then 4465. Relative points survive the split because
    // the current point at the end of one operator is where the next one starts.
    const uint32_t n = std::min(count, chunk);
    PointsOperator(pdev, op, n, pts, pointType);
    pts += n;
    count -= n;
  }
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// 28.4 to device dots.
int32_t FixToDevice(PDEV* pdev, FIX v) {
  // The limits are the 16-bit range in 28.4 units: -32767 * 16 is -524272, and 32767 * 16 + 15 is
  // 524287, the last value that still shifts down to 32767.
  if (pdev->uiDrawing) {
    if (v < -524272) return -32767;
    if (v > 524287) return 32767;
  }
  // The shift rounds down, not towards zero: 24 (1.5 dots) gives 1, and -8 (half a dot below zero)
  // gives -1.
  return v >> 4;
}

// One record of the path enumeration, with its own copy of the points. A subpath can span several
// records; PD_BEGINSUBPATH and PD_ENDSUBPATH in the flags mark its first and last one.
struct SubPathRecord {
  FLONG flags;
  std::vector<POINTFIX> pts;
};

// Reads the whole path from its start. Records without points are dropped, so every record
// returned has at least one; Gfx_WritePath relies on that when it takes the first and last point.
std::vector<SubPathRecord> Enumerate(PATHOBJ* path) {
  std::vector<SubPathRecord> out;
  PATHOBJ_vEnumStart(path);
  PATHDATA pd;
  BOOL more;
  do {
    // Cleared before each call, so that a call which fills nothing in leaves a count of zero and
    // adds no record.
    std::memset(&pd, 0, sizeof pd);
    more = PATHOBJ_bEnum(path, &pd);
    // The record is taken before the result is tested, because the call that returns FALSE can
    // still deliver the last one.
    if (pd.count && pd.pptfx) out.push_back({pd.flags, std::vector<POINTFIX>(pd.pptfx, pd.pptfx + pd.count)});
  } while (more);
  return out;
}

// Writes absolute points for uiDrawing and relative ones otherwise. The relative conversion
// overwrites pts, so a caller that needs the end point must read it before the call.
void WritePoints(PDEV* pdev, bool bezier, std::vector<XlPoint>& pts, XlPoint reference) {
  if (pts.empty()) return;
  const auto count = static_cast<uint32_t>(pts.size());
  if (pdev->uiDrawing) {
    if (bezier)
      XL_BezierPath(pdev, count, pts.data());
    else
      XL_LinePath(pdev, count, pts.data());
    return;
  }
  if (bezier) {
    // The returned type says whether the offsets go out as bytes or as 16-bit values, so it has to
    // be passed on with these same points.
    const uint8_t type = Gfx_MakeRelBezierPoints(pts.data(), reference, count);
    XL_BezierRelPath(pdev, count, pts.data(), type);
  } else {
    const uint8_t type = Gfx_MakeRelLinePoints(pts.data(), reference, count);
    XL_LineRelPath(pdev, count, pts.data(), type);
  }
}

}  // namespace

// Turns a mix of 1 to 16 into a ROP3 code. Mix 13 (R2_COPYPEN) gives 0xF0 and mix 11 (R2_NOP)
// gives 0xAA, the value TransparentHatch looks for. Zero and anything above 16 give 0xFF.
uint8_t Gfx_Rop3FromMix(uint32_t r2) {
  static const uint8_t kRop3[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                    0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  return r2 >= 1 && r2 <= 16 ? kRop3[r2 - 1] : 0xFF;
}

// ---- path operators ----

void XL_NewPath(PDEV* pdev) {
  GfxOut s(pdev);
  XL_WriteOperator(s, xlop::NewPath);
}

void XL_PaintPath(PDEV* pdev) {
  XL_MarkOperation(pdev, kMarkPaintPath);
  GfxOut s(pdev);
  XL_WriteOperator(s, xlop::PaintPath);
}

void XL_CloseSubPath(PDEV* pdev) {
  XL_MarkOperation(pdev, kMarkCloseSubPath);
  GfxOut s(pdev);
  XL_WriteOperator(s, xlop::CloseSubPath);
}

// The operation is marked even when there is no point to write. One point goes out as a plain
// EndPoint attribute; two or more go out as a list of 16-bit absolute points.
void XL_LinePath(PDEV* pdev, uint32_t count, const XlPoint* points) {
  XL_MarkOperation(pdev, kMarkLinePath);
  if (count == 0 || !points) return;
  if (count < 2) {
    GfxOut s(pdev);
    XL_WriteSInt16XY(s, points[0].x, points[0].y);
    XL_WriteAttrId(s, xlattr::EndPoint, true);
    XL_WriteOperator(s, xlop::LinePath);
    return;
  }
  SplitPoints(pdev, xlop::LinePath, count, points, 3, kMaxPointsPerOp);
}

// The points come in threes, two control points and an end point, with the curve starting at the
// current point. The count therefore has to be a multiple of three.
void XL_BezierPath(PDEV* pdev, uint32_t count, const XlPoint* points) {
  XL_MarkOperation(pdev, kMarkBezierPath);
  if (count == 0 || !points) return;
  SplitPoints(pdev, xlop::BezierPath, count, points, 3, kMaxBezierPointsPerOp);
}

// The point type must be the one Gfx_MakeRelLinePoints returned for these offsets.
void XL_LineRelPath(PDEV* pdev, uint32_t count, const XlPoint* offsets, uint8_t pointType) {
  XL_MarkOperation(pdev, kMarkLineRelPath);
  if (count == 0 || !offsets) return;
  SplitPoints(pdev, xlop::LineRelPath, count, offsets, pointType, kMaxPointsPerOp);
}

// The point type must come from Gfx_MakeRelBezierPoints, and as with XL_BezierPath the count has
// to be a multiple of three.
void XL_BezierRelPath(PDEV* pdev, uint32_t count, const XlPoint* offsets, uint8_t pointType) {
  XL_MarkOperation(pdev, kMarkBezierRelPath);
  if (count == 0 || !offsets) return;
  SplitPoints(pdev, xlop::BezierRelPath, count, offsets, pointType, kMaxBezierPointsPerOp);
}

// Adds the box to the current path and paints nothing; XL_PaintPath or a clip operator uses it
// later.
void XL_RectanglePath(PDEV* pdev, int, const RECTL& box) {
  XL_MarkOperation(pdev, kMarkRectanglePath);
  GfxOut s(pdev);
  XL_WriteSInt16Box(s, Clamp16(box.left), Clamp16(box.top), Clamp16(box.right), Clamp16(box.bottom));
  XL_WriteAttrId(s, xlattr::BoundingBox, true);
  XL_WriteOperator(s, xlop::RectanglePath);
}

// The unsigned form reaches 65535, where the signed box of XL_RectanglePath stops at 32767;
// negative edges become 0. No operation is marked, as the box serves to clip the page and not to
// draw.
void XL_RectanglePath2(PDEV* pdev, int, const RECTL& box) {
  GfxOut s(pdev);
  auto u = [](LONG v) { return static_cast<uint16_t>(std::clamp<LONG>(v, 0, 0xFFFF)); };
  XL_WriteUInt16Box(s, u(box.left), u(box.top), u(box.right), u(box.bottom));
  XL_WriteAttrId(s, xlattr::BoundingBox, true);
  XL_WriteOperator(s, xlop::RectanglePath);
}

// Paints the box at once with the brush and pen in effect, with no XL_NewPath before it or
// XL_PaintPath after it.
void XL_Rectangle(PDEV* pdev, int, const RECTL& box) {
  XL_MarkOperation(pdev, kMarkRectangle);
  GfxOut s(pdev);
  XL_WriteSInt16Box(s, Clamp16(box.left), Clamp16(box.top), Clamp16(box.right), Clamp16(box.bottom));
  XL_WriteAttrId(s, xlattr::BoundingBox, true);
  XL_WriteOperator(s, xlop::Rectangle);
}

// ---- conversion ----

namespace {
// Points made relative to a reference that moves on every `group`-th point
// (1: each line point; 3: each curve's end point); 1 when every step fits a
// byte, else 3.
uint8_t MakeRelPoints(XlPoint* points, XlPoint reference, uint32_t count, uint32_t group) {
  bool small = true;
  // The reference is kept as a copy because the array is overwritten as the loop goes. From
  // (100,100), the line points (110,100) and (120,105) become (10,0) and (10,5), and the result is
  // 1.
  XlPoint ref = reference;
  for (uint32_t i = 0; i < count; ++i) {
    const XlPoint p = points[i];
    const int32_t dx = p.x - ref.x, dy = p.y - ref.y;
    points[i] = {Clamp16(dx), Clamp16(dy)};
    // The unclamped step is tested. One step outside -128 to 127 puts the whole list into the
    // 16-bit form, since a list has a single point type.
    if (dx < -128 || dx > 127 || dy < -128 || dy > 127) small = false;
    // With a group of 3 the reference moves after points 2, 5, 8 and so on, counted from zero,
    // which are the end points of the curves.
    if (i % group == group - 1) ref = p;
  }
  return small ? 1 : 3;
}
}  // namespace

uint8_t Gfx_MakeRelLinePoints(XlPoint* points, XlPoint reference, uint32_t count) {
  return MakeRelPoints(points, reference, count, 1);
}

// All three points of a curve are measured from where that curve starts. From (0,0), the points
// (10,0), (20,10), (30,10) stay as they are, and the next curve is measured from (30,10).
uint8_t Gfx_MakeRelBezierPoints(XlPoint* points, XlPoint reference, uint32_t count) {
  return MakeRelPoints(points, reference, count, 3);
}

// Returns 0 when a step between two successive points, in whole dots, does not fit a signed 16-bit
// value: a line from x 0 to x 40000 fails. EnterPath then refuses the call before anything is
// drawn. A null path has no steps and passes.
int Gfx_PathStepsFit(PATHOBJ* path) {
  if (!path) return 1;
  int64_t rx = 0, ry = 0;
  for (const auto& r : Enumerate(path)) {
    for (size_t i = 0; i < r.pts.size(); ++i) {
      const int64_t x = r.pts[i].x >> 4, y = r.pts[i].y >> 4;
      // The first point of a subpath is reached by XL_SetCursor in 32 bits, so its distance from
      // the previous point does not matter.
      const bool exempt = i == 0 && (r.flags & PD_BEGINSUBPATH);
      if (!exempt && (x - rx < -32768 || x - rx > 32767 || y - ry < -32768 || y - ry > 32767)) return 0;
      rx = x;
      ry = y;
    }
    if (r.flags & PD_ENDSUBPATH) rx = ry = 0;
  }
  return 1;
}

// Must be called whenever another kind of clip takes over. Otherwise Gfx_WritePath would find the
// same points remembered and skip writing a clip path that is no longer in effect.
void Gfx_ForgetClipPath(PDEV* pdev) { Gfx_FreeClipPath(Gfx_State(pdev)); }

namespace {

// Compares the records with the remembered clip path and remembers them;
// true when every record was equal.
bool SameClipPath(PDEV* pdev, const std::vector<SubPathRecord>& recs) {
  GfxState& g = Gfx_State(pdev);
  const auto count = static_cast<uint32_t>(recs.size());
  // Another number of records discards everything remembered. The new arrays start zeroed, so
  // every slot compares as different and is filled below. The count is at least 1, because
  // Gfx_WritePath returns earlier on an empty path.
  if (count != g.clipPathCount || !g.clipPathPoints) {
    Gfx_ForgetClipPath(pdev);
    g.clipPathPoints = static_cast<uint8_t**>(std::calloc(count, sizeof(uint8_t*)));
    g.clipPathSizes = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    // Without memory nothing is remembered, and the false result makes the caller write the path.
    if (!g.clipPathPoints || !g.clipPathSizes) {
      Gfx_ForgetClipPath(pdev);
      return false;
    }
    g.clipPathCount = count;
  }
  bool same = true;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t bytes = recs[i].pts.size() * sizeof(POINTFIX);
    const bool eq = g.clipPathPoints[i] && g.clipPathSizes[i] == bytes &&
                    std::memcmp(g.clipPathPoints[i], recs[i].pts.data(), bytes) == 0;
    // The loop runs on after the first difference, so that in the end every slot holds the new
    // path and not a mixture of two.
    if (eq) continue;
    same = false;
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes));
    std::free(g.clipPathPoints[i]);
    g.clipPathPoints[i] = copy;
    // A failed copy leaves a null slot of size 0. It will compare as different next time, so the
    // clip is written again rather than wrongly skipped.
    g.clipPathSizes[i] = copy ? static_cast<uint32_t>(bytes) : 0;
    if (copy) std::memcpy(copy, recs[i].pts.data(), bytes);
  }
  return same;
}

}  // namespace

// As a clip, it writes the path and makes it the clip. Otherwise it only adds to the current path,
// and the caller has to write XL_NewPath before and XL_PaintPath after. A null or empty path
// writes nothing and still returns 1.
int Gfx_WritePath(PDEV* pdev, PATHOBJ* path, bool asClip) {
  if (!path) return 1;
  const std::vector<SubPathRecord> recs = Enumerate(path);
  if (recs.empty()) return 1;
  if (asClip) {
    // Equal points mean this path is still the clip in effect, so nothing needs writing.
    if (SameClipPath(pdev, recs)) return 1;
    // The page clip comes back first, so that the new path does not start from a narrower clip.
    // XL_NewPath comes last because restoring the page clip may itself build a path.
    XL_SetPageClip(pdev);
    XL_SetClipMode(pdev, 1);
    XL_NewPath(pdev);
  }
  // The last point written so far. A record that continues a subpath has no starting point of its
  // own and is measured from here.
  XlPoint current{0, 0};
  std::vector<XlPoint> pts;
  for (const auto& r : recs) {
    const bool bezier = (r.flags & PD_BEZIERS) != 0;
    pts.clear();
    for (const auto& p : r.pts)
      pts.push_back({Clamp16(FixToDevice(pdev, p.x)), Clamp16(FixToDevice(pdev, p.y))});
    if (r.flags & PD_BEGINSUBPATH) {
      // The cursor moves in 32 bits: the first point is exempt from the step test.
      XL_SetCursor(pdev, FixToDevice(pdev, r.pts[0].x), FixToDevice(pdev, r.pts[0].y));
      // The cursor already stands on the first point, so it leaves the list and serves as the
      // reference. A four-point Bezier record thus leaves three points, one whole curve; a
      // one-point record leaves none and only moves the cursor.
      const XlPoint first = pts[0];
      const XlPoint last = pts.back();
      pts.erase(pts.begin());
      WritePoints(pdev, bezier, pts, first);
      current = last;
    } else {
      // Read before WritePoints, which may turn the list into offsets.
      const XlPoint last = pts.back();
      WritePoints(pdev, bezier, pts, current);
      current = last;
    }
    // A closing line belongs only to the end of a subpath, so both flags are needed. Subpaths that
    // end without PD_CLOSEFIGURE stay open.
    if ((r.flags & PD_ENDSUBPATH) && (r.flags & PD_CLOSEFIGURE)) XL_CloseSubPath(pdev);
  }
  if (asClip) XL_SetClipReplace(pdev, 0);
  return 1;
}

// ---- clips ----

namespace {

void ClipRegionOp(PDEV* pdev, uint8_t op) {
  GfxOut s(pdev);
  XL_WriteUByte(s, 0);  // eInterior
  XL_WriteAttrId(s, xlattr::ClipRegion, true);
  XL_WriteOperator(s, op);
}

bool ScaleAuto(PDEV* pdev) { return pdev->settings.docDMode.oemDev.bScaleAuto != 0; }

}  // namespace

// The path takes the place of the whole clip, page limits included, so the page area is cut in
// again afterwards. clipState 0 records that the plain page clip is no longer in effect.
void XL_SetClipReplace(PDEV* pdev, int) {
  ClipRegionOp(pdev, xlop::SetClipReplace);
  Gfx_State(pdev).clipState = 0;
  XL_ClipToPageArea(pdev);
}

void XL_SetClipIntersect(PDEV* pdev, int) { ClipRegionOp(pdev, xlop::SetClipIntersect); }

// Leaves clipState untouched. The caller has to clear it, as Gfx_SetClipForDrawing does, or the
// next XL_SetPageClip would believe the page clip is still there.
void XL_SetClipRectangle(PDEV* pdev, int, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  GfxOut s(pdev);
  XL_WriteSInt16Box(s, Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2));
  XL_WriteAttrId(s, xlattr::BoundingBox, true);
  XL_WriteUByte(s, 0);
  XL_WriteAttrId(s, xlattr::ClipRegion, true);
  XL_WriteOperator(s, xlop::SetClipRectangle);
}

// Clips to a box from the origin in unsigned 16-bit coordinates. It clears clipState, so
// XL_SetPageClip sets the state only after this call.
void XL_SetPageClipRectangle(PDEV* pdev, uint16_t width, uint16_t height) {
  GfxOut s(pdev);
  XL_WriteUInt16Box(s, 0, 0, width, height);
  XL_WriteAttrId(s, xlattr::BoundingBox, true);
  XL_WriteUByte(s, 0);
  XL_WriteAttrId(s, xlattr::ClipRegion, true);
  XL_WriteOperator(s, xlop::SetClipRectangle);
  Gfx_State(pdev).clipState = 0;
  XL_ClipToPageArea(pdev);
}

void XL_SetPageClip(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  // A nonzero state means the page clip is already in effect, so repeated calls write nothing.
  if (g.clipState != 0) return;
  // A clip rectangle narrows the clip in effect, so the page comes back first.
  GfxOut s(pdev);
  XL_WriteOperator(s, xlop::SetClipToPage);
  int32_t w, h;
  // A logical page of a layout sheet is held inside its cell.
  if (Job_IsMultiPageLayout(pdev)) {
    Job_GetLayoutClipSize(pdev, &w, &h);
    // An empty size leaves the clip at the full page; a zero-sized box would hide all drawing.
    if (w > 0 && h > 0) XL_SetPageClipRectangle(pdev, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    g.clipState = 1;
    return;
  }
  // A page fitted to its own (or a custom) paper keeps the whole page;
  // otherwise the part of the page that lands on the sheet's printable area.
  if (!Job_PageClipIsWholePage(pdev, true)) {
    // The size is held at 65535 before the cast below, which would otherwise turn 70000 into 4464.
    Job_GetScaledClipSize(pdev, &w, &h);
    if (w > 0 && h > 0)
      XL_SetPageClipRectangle(pdev, static_cast<uint16_t>(std::min(w, 0xFFFF)),
                              static_cast<uint16_t>(std::min(h, 0xFFFF)));
  }
  g.clipState = 1;
}

// Cuts the clip in effect down to the layout cell or the scaled page area. It replaces the current
// path with its own rectangle, so a clip has to be set before the path to be drawn is begun.
void XL_ClipToPageArea(PDEV* pdev) {
  int32_t w, h;
  if (Job_IsMultiPageLayout(pdev)) {
    Job_GetLayoutClipSize(pdev, &w, &h);
  } else {
    if (Job_PageClipIsWholePage(pdev, false)) return;
    Job_GetScaledClipSize(pdev, &w, &h);
  }
  if (w <= 0 || h <= 0) return;
  // A path of its own: added to the clip path just used, the even-odd rule
  // would cut the clip out of the page.
  XL_NewPath(pdev);
  // The unsigned rectangle keeps a page wider or taller than 32767 dots from being cut short.
  XL_RectanglePath2(pdev, 0, RECTL{0, 0, w, h});
  XL_SetClipIntersect(pdev, 0);
}

void Gfx_ForgetClip(PDEV* pdev) {
  GfxState& g = Gfx_State(pdev);
  // A zero id never matches in Gfx_SetClipForDrawing, so the next clip is written in full.
  g.clipUniq = 0;
  std::memset(g.clipComplexity, 0, sizeof g.clipComplexity);
  g.clipBounds = RECTL{0, 0, 0, 0};
}

// Puts the clip of a drawing call into the stream, or nothing if the same rectangle is already
// set. The remembered clip path and clipState have to follow every change made here, since later
// calls decide from them what can be skipped.
int Gfx_SetClipForDrawing(PDEV* pdev, CLIPOBJ* clip) {
  GfxState& g = Gfx_State(pdev);
  if (pdev->tabMode) return 1;
  // No clip object means the whole page. Both the remembered clip and the remembered path are
  // dropped, so whatever clip comes next is written.
  if (!clip) {
    Gfx_ForgetClip(pdev);
    XL_SetPageClip(pdev);
    XL_SetClipMode(pdev, 0);
    Gfx_ForgetClipPath(pdev);
    return 1;
  }
  const RECTL& b = clip->rclBounds;
  // Only rectangles take this shortcut, and the bounds are compared as well as the id. An iUniq of
  // 0 marks a clip that must not be cached, so it never matches. Complex clips are compared point
  // by point in SameClipPath instead.
  if (clip->iUniq != 0 && clip->iUniq == g.clipUniq && clip->iDComplexity == DC_RECT &&
      g.clipComplexity[0] == DC_RECT && std::memcmp(&b, &g.clipBounds, sizeof b) == 0)
    return 1;
  if (clip->iUniq != 0) {
    g.clipUniq = clip->iUniq;
    g.clipComplexity[0] = clip->iDComplexity;
    g.clipComplexity[1] = clip->iFComplexity;
    g.clipComplexity[2] = clip->iMode;
    g.clipComplexity[3] = clip->fjOptions;
    g.clipBounds = clip->iDComplexity == DC_RECT ? b : RECTL{0, 0, 0, 0};
  } else {
    Gfx_ForgetClip(pdev);
  }
  switch (clip->iDComplexity) {
    case DC_RECT:
      XL_SetPageClip(pdev);
      XL_SetClipMode(pdev, 1);
      // With uiDrawing and no automatic scale the rectangle is left out and the page clip alone
      // holds.
      if (!(pdev->uiDrawing && !ScaleAuto(pdev))) {
        XL_SetClipRectangle(pdev, 0, b.left, b.top, b.right, b.bottom);
        // The rectangle has narrowed the clip, so the next XL_SetPageClip must write again. The
        // page area is then cut in once more.
        g.clipState = 0;
        XL_ClipToPageArea(pdev);
      }
      Gfx_ForgetClipPath(pdev);
      break;
    case DC_COMPLEX: {
      PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
      if (path) {
        // No page clip is set here: Gfx_WritePath does so itself, and only when the path differs
        // from the remembered one.
        Gfx_WritePath(pdev, path, true);
        // The path returned by CLIPOBJ_ppoGetPath belongs to the driver, which has to delete it.
        // SameClipPath keeps its own copy of the points, so nothing refers to it afterwards.
        EngDeletePath(path);
      }
      break;
    }
    default:
      XL_SetPageClip(pdev);
      XL_SetClipMode(pdev, 0);
      Gfx_ForgetClipPath(pdev);
      break;
  }
  return 1;
}

// ---- the drawing entries ----

int Gfx_EnterDrawing(SURFOBJ* so, PDEV** out) {
  // The result is 0 for no device, 1 for draw, and 2 for nothing to draw although the call
  // succeeded. The drawing entries return r == 2, so 2 reaches GDI as TRUE and 0 as FALSE.
  PDEV* pdev = Pdev_Enter(so);
  *out = pdev;
  if (!pdev) return 0;
  // Set before the band test, so a call that ends with 2 also counts the page as drawn on.
  pdev->pageDrawn = 1;
  const uint32_t band = pdev->currentBand;
  // A band number above kMaxBands counts as drawn and is tested first, so it is not used as an
  // index. Jobs without bands draw everything.
  const bool bandDrawn = band > kMaxBands || (pdev->bands[band].flags & 1) || pdev->bandCount == 0 ||
                         pdev->banded == 0;
  if (!bandDrawn || pdev->noOutput) return 2;
  return 1;
}

namespace {

// Either brush may be null. Runs before the brushes are set, so that the colours written are the
// rounded ones.
void RoundOffBrushes(PDEV* pdev, BRUSHOBJ* a, BRUSHOBJ* b) {
  if (!Gfx_RoundOffEnabled(pdev)) return;
  const uint32_t t = pdev->settings.docDMode.oemDev.nRoundOffCol_ThresholdVal;
  if (a) Gfx_RoundOffBrushColor(a, t);
  if (b) Gfx_RoundOffBrushColor(b, t);
}

// The transparent paint mode of a hatch drawn over an untouched background.
bool TransparentHatch(uint8_t f, uint8_t b, BRUSHOBJ* one, BRUSHOBJ* two) {
  // 0xAA leaves the destination as it is, so the gaps of the hatch must show what lies beneath. A
  // foreground mix of 13 with a background mix of 11 gives 0xF0 and 0xAA and qualifies if one of
  // the brushes is a hatch.
  return f != b && b == 0xAA && (Gfx_GetBrushKind(one) == kBrushHatch || Gfx_GetBrushKind(two) == kBrushHatch);
}

// The path painted with the fill rule of the call; the transparent paint
// mode of a hatch ends with it.
void PaintFilledPath(PDEV* pdev, PATHOBJ* po, FLONG options, bool transparent) {
  // Only an exact FP_ALTERNATEMODE selects mode 1; all other options take mode 0, as for winding
  // fills.
  XL_SetFillMode(pdev, options == FP_ALTERNATEMODE ? 1 : 0);
  XL_NewPath(pdev);
  Gfx_WritePath(pdev, po, false);
  XL_PaintPath(pdev);
  if (transparent) XL_SetPaintTxMode(pdev, 0);
}

RECTL PathBounds(PATHOBJ* po) {
  RECTFX b{};
  PATHOBJ_vGetBounds(po, &b);
  return Gfx_FixBoundsToDevice(b);
}

// A filled path counts as drawn when what it paints marks the page.
void RecordFilledPath(PDEV* pdev, PATHOBJ* po, CLIPOBJ* co) {
  if (XL_CountsAsMark(pdev)) Gfx_RecordDrawnArea(pdev, DrawnAreaKind::kFill, PathBounds(po), co);
}

// The common start of the path entries: 0 fail, 1 draw, 2 done.
int EnterPath(SURFOBJ* so, PATHOBJ* path, BRUSHOBJ* b1, BRUSHOBJ* b2, PDEV** pdev, uint32_t capBit) {
  // The brushes are rounded before it is known whether the call will draw. The pointer may be null
  // here; Gfx_EnterDrawing then returns 0, so a caller that gets 1 always has a valid device.
  PDEV* p = Pdev_Enter(so);
  if (p) RoundOffBrushes(p, b1, b2);
  const int r = Gfx_EnterDrawing(so, pdev);
  if (r != 1) return r;
  if (path && !Gfx_PathStepsFit(path)) return 0;
  // A capWord3 of 0 sets no restriction. Otherwise the bit of the operation must be there: 0x20000
  // alone allows DrvLineTo and refuses the path entries, which ask for 0x40000.
  if (!((*pdev)->devInfo.capWord3 & capBit) && (*pdev)->devInfo.capWord3 != 0) return 0;
  return 1;
}

}  // namespace

BOOL APIENTRY DrvLineTo(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
                        MIX mix) {
  PDEV* pdev;
  const int r = EnterPath(so, nullptr, bo, nullptr, &pdev, 0x20000);
  if (r != 1) return r == 2;
  Gfx_SetClipForDrawing(pdev, co);
  // No brush, so the path is only stroked, with the pen set by Gfx_SetLineAttributes below.
  Gfx_SetBrush(pdev, nullptr, 0);
  XL_SetDefaultGraphicsState(pdev, Gfx_Rop3FromMix(mix & 0xFF));
  LINEATTRS la{};
  la.fl = LA_ALTERNATE;
  la.iJoin = JOIN_BEVEL;
  la.iEndCap = ENDCAP_BUTT;
  // Without LA_GEOMETRIC the width is read as an integer through the l member, here one device
  // pixel.
  la.elWidth.l = 1;
  Gfx_SetLineAttributes(pdev, &la, bo, nullptr, 0);
  XL_SetFillMode(pdev, 0);
  XL_NewPath(pdev);
  XL_SetCursor(pdev, x1, y1);
  // The start goes through XL_SetCursor unclamped, but the end is a 16-bit EndPoint and is held to
  // that range.
  const XlPoint end{Clamp16(x2), Clamp16(y2)};
  XL_LinePath(pdev, 1, &end);
  XL_PaintPath(pdev);
  Gfx_RecordDrawnArea(pdev, DrawnAreaKind::kStroke, RECTL{x1, y1, x2, y2}, co, bounds);
  return TRUE;
}

BOOL APIENTRY DrvStrokePath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* bo, POINTL*,
                            LINEATTRS* la, MIX mix) {
  PDEV* pdev;
  const int r = EnterPath(so, po, bo, nullptr, &pdev, 0x40000);
  if (r != 1) return r == 2;
  Gfx_SetClipForDrawing(pdev, co);
  // The low byte of the mix is the foreground and the next byte the background.
  const uint8_t f = Gfx_Rop3FromMix(mix & 0xFF), b = Gfx_Rop3FromMix((mix >> 8) & 0xFF);
  const bool transparent = TransparentHatch(f, b, bo, nullptr);
  if (transparent) XL_SetPaintTxMode(pdev, 1);
  Gfx_SetBrush(pdev, nullptr, 0);
  XL_SetDefaultGraphicsState(pdev, f);
  // The transform is passed along with the attributes because the width of a geometric line is
  // given in world units.
  Gfx_SetLineAttributes(pdev, la, bo, xo, 0);
  XL_SetFillMode(pdev, 0);
  XL_NewPath(pdev);
  Gfx_WritePath(pdev, po, false);
  XL_PaintPath(pdev);
  if (transparent) XL_SetPaintTxMode(pdev, 0);
  Gfx_RecordDrawnArea(pdev, DrawnAreaKind::kStroke, PathBounds(po), co);
  return TRUE;
}

namespace {

// More than 5,000 points in one sub-path of a winding fill are refused.
bool WindingFits(PATHOBJ* po) {
  // Points are summed over all records of a subpath and start again at each new one. Two records
  // of 3000 and 2500 points in one subpath make 5500 and are refused; as two subpaths they pass.
  size_t sum = 0;
  for (const auto& r : Enumerate(po)) {
    if (r.flags & PD_BEGINSUBPATH) sum = 0;
    sum += r.pts.size();
    if (sum > 5000) return false;
  }
  return true;
}

bool WatermarkBackground(PDEV* pdev);

}  // namespace

BOOL APIENTRY DrvFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL*, MIX mix, FLONG options) {
  PDEV* pdev;
  const int r = EnterPath(so, po, bo, nullptr, &pdev, 0x40000);
  if (r != 1) return r == 2;
  // Tested before the clip and brush are written, so a refused path leaves no drawing state behind
  // it.
  if ((options & FP_WINDINGMODE) && !WindingFits(po)) return FALSE;
  Gfx_SetClipForDrawing(pdev, co);
  uint8_t f = Gfx_Rop3FromMix(mix & 0xFF);
  const uint8_t b = Gfx_Rop3FromMix((mix >> 8) & 0xFF);
  const bool transparent = TransparentHatch(f, b, bo, nullptr);
  if (transparent) XL_SetPaintTxMode(pdev, 1);
  Gfx_SetBrush(pdev, bo, kGfxPrintBlack);
  // Replaces the raster operation of the call, so it has to come before XL_SetDefaultGraphicsState
  // uses f.
  if (WatermarkBackground(pdev)) f = 0xA8;
  XL_SetDefaultGraphicsState(pdev, f);
  // Null attributes and no pen brush: the path is filled without an outline.
  Gfx_SetLineAttributes(pdev, nullptr, nullptr, nullptr, kGfxPrintBlack);
  PaintFilledPath(pdev, po, options, transparent);
  RecordFilledPath(pdev, po, co);
  return TRUE;
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* boStroke,
                                   LINEATTRS* la, BRUSHOBJ* boFill, POINTL* org, MIX mixFill, FLONG options) {
  // The device is checked ahead of EnterPath, so that a call handed to the engine goes there
  // before its brushes are rounded or the page is marked as drawn on.
  PDEV* check = Pdev_Enter(so);
  if (!check)
    return EngStrokeAndFillPath(so, po, co, xo, boStroke, la, boFill, org, mixFill, options);
  // The same capability test as in EnterPath, but there it would fail the call; here the engine
  // breaks it into simpler ones.
  if (check->devInfo.capWord3 != 0 && !(check->devInfo.capWord3 & 0x40000))
    return EngStrokeAndFillPath(so, po, co, xo, boStroke, la, boFill, org, mixFill, options);
  PDEV* pdev;
  const int r = EnterPath(so, po, boStroke, boFill, &pdev, 0x40000);
  if (r != 1) return r == 2;
  Gfx_SetClipForDrawing(pdev, co);
  const uint8_t f = Gfx_Rop3FromMix(mixFill & 0xFF), b = Gfx_Rop3FromMix((mixFill >> 8) & 0xFF);
  const bool transparent = TransparentHatch(f, b, boStroke, boFill);
  if (transparent) XL_SetPaintTxMode(pdev, 1);
  Gfx_SetLineAttributes(pdev, la, boStroke, xo, 0);
  Gfx_SetBrush(pdev, boFill, kGfxPrintBlack);
  XL_SetDefaultGraphicsState(pdev, f);
  Gfx_SetLineAttributes(pdev, la, boStroke, xo, kGfxPrintBlack);
  // A single paint does both jobs, since PaintPath fills with the current brush and strokes with
  // the current pen. Both have to be set by now.
  PaintFilledPath(pdev, po, options, transparent);
  RecordFilledPath(pdev, po, co);
  return TRUE;
}

BOOL APIENTRY DrvPaint(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, POINTL*, MIX mix) {
  PDEV* pdev;
  PDEV* p = Pdev_Enter(so);
  if (p) RoundOffBrushes(p, bo, nullptr);
  const int r = Gfx_EnterDrawing(so, &pdev);
  if (r != 1) return r == 2;
  Gfx_SetClipForDrawing(pdev, co);
  Gfx_SetBrush(pdev, bo, kGfxPrintBlack);
  XL_SetDefaultGraphicsState(pdev, Gfx_Rop3FromMix(mix & 0xFF));
  Gfx_SetLineAttributes(pdev, nullptr, nullptr, nullptr, kGfxPrintBlack);
  XL_SetFillMode(pdev, 0);
  if (!co) return TRUE;
  // The full bounds are painted, and the clip set above cuts them to the real shape.
  XL_Rectangle(pdev, 0, co->rclBounds);
  // A complex clip paints somewhere inside its bounds: they count as drawn.
  if (co->iDComplexity == DC_COMPLEX && XL_CountsAsMark(pdev)) Cov_AddRegion(pdev, &co->rclBounds);
  return TRUE;
}

namespace {
// Applies only to uiDrawing with the background option, and to draw type 2, the type for which
// XL_SetWatermarkScreenBrush makes a solid pattern. DrvFillPath then uses another raster
// operation.
bool WatermarkBackground(PDEV* pdev) {
  return pdev->uiDrawing && pdev->settings.docDMode.oemDev.WmkInfo.bBkGrnd && Gfx_WatermarkDrawType(pdev) == 2;
}
}  // namespace

}  // namespace vx::render

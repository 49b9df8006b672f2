// Painting: update regions, WM_PAINT, and device contexts on windows.  Each
// top-level window has a backing bitmap; a window's DC draws into the bitmap
// of its top-level window at the window's position, clipped to the part of
// it that its ancestors show.
#include <algorithm>
#include <unordered_map>

#include "errhandlingapi.h"
#include "user_internal.h"
#include "vx/gdi_surface.h"
#include "vx/ui_script.h"
#include "winerror.h"

namespace vx::user {
namespace {

// One top-level window's bitmap and the size it was created at. SurfaceOf compares that size with
// the window's rectangle to decide whether the bitmap still fits. The bitmap belongs to this
// record: it is deleted when SurfaceOf replaces it or when ForgetSurface drops the record.
struct Surface {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
};

// Shared by every thread, under TreeMutex(); a surface is drawn on by the
// thread of its window.
struct PaintState {
  std::unordered_map<HWND, Surface> surfaces;  // by top-level window
  // WindowDC adds an entry; EndPaint, ReleaseDC, PaintNonClient and ForgetSurface remove it.
  // Screen DCs are not entered, so WindowFromDC answers null for them.
  std::unordered_map<HDC, HWND> dcs;           // DCs handed out on windows
};

// Built on first use, so the order in which static objects are initialized does not matter. The
// maps have no lock of their own; hold TreeMutex() while touching them.
PaintState& P() {
  static PaintState p;
  return p;
}

// GDI's drawing with system colours (DrawEdge, FillRect with COLOR_x + 1)
// uses the same settings as GetSysColor.
[[maybe_unused]] const bool kColorsPlugged = [] {
  // Runs while the constant above is initialized, so no setup call is needed.
  vx::gdi::SetSysColorSource([](int i) { return static_cast<COLORREF>(GetSysColor(i)); });
  return true;
}();

// Returns the bitmap record of `root`, making a new bitmap when the window's size has changed;
// what was drawn in the old one is lost. `root` must be a live top-level window. The reference
// survives insertions into the map but not ForgetSurface(root).
Surface& SurfaceOf(HWND root) {
  auto w = Get(root);
  // A window with no extent still gets a bitmap: a rectangle 0 wide and 20 high gives a 1 by 20
  // surface.
  int cx = std::max<int>(1, w->rect.right - w->rect.left);
  int cy = std::max<int>(1, w->rect.bottom - w->rect.top);
  std::lock_guard lk(TreeMutex());
  Surface& s = P().surfaces[root];
  if (!s.bitmap || s.width != cx || s.height != cy) {
    if (s.bitmap) DeleteObject(s.bitmap);
    s.bitmap = vx::gdi::CreateSurface(cx, cy);
    s.width = cx;
    s.height = cy;
  }
  return s;
}

// Invalidates `h` (and its children unless it clips them).
void Invalidate(HWND h, const RECT* r, bool erase, bool allChildren) {
  auto w = Get(h);
  if (!w) return;
  RECT cr = ClientRectOf(*w);
  RECT u = cr;
  // A rectangle wholly outside the client area leaves the window and its children untouched. A
  // null `r` means the whole client area.
  if (r && !IntersectRect(&u, r, &cr)) return;
  // The update area is one rectangle, so a second invalidation grows it to the bounding box:
  // {0,0,10,10} and {20,20,30,30} become {0,0,30,30}. Without a pending paint the old value is
  // stale and is replaced, not merged.
  if (w->needsPaint)
    UnionRect(&w->update, &w->update, &u);
  else
    w->update = u;
  w->needsPaint = true;
  w->needsErase = w->needsErase || erase;
  // The flag is passed down unchanged, so a grandchild is reached only if the child in between
  // does not clip either, or if allChildren is set.
  if (!allChildren && (w->style & WS_CLIPCHILDREN)) return;
  for (HWND c : w->children) {
    auto cw = Get(c);
    if (!cw) continue;
    RECT cu;
    if (r) {
      if (!IntersectRect(&cu, &u, &cw->rect)) continue;
      // A child's rect is relative to its parent's client area, so the overlap is moved by the
      // difference of the two client origins. For a frameless child at {10,10,50,50} and an update
      // of {0,0,30,30}, the overlap {10,10,30,30} becomes {0,0,20,20} in the child's own
      // coordinates.
      POINT o = ClientOrigin(c), po = ClientOrigin(h);
      OffsetRect(&cu, po.x - o.x, po.y - o.y);
    }
    Invalidate(c, r ? &cu : nullptr, erase, allChildren);
  }
}

// Paints `h` and then its descendants by sending messages, so the work is done on return. A hidden
// window ends the walk for its whole subtree. With `force`, the full client area is marked and the
// frame is drawn too; without it, windows with nothing pending get no message, but their children
// are still visited.
void PaintTree(HWND h, bool force) {
  auto w = Get(h);
  if (!w || !(w->style & WS_VISIBLE)) return;
  if (force) {
    w->needsPaint = true;
    w->needsErase = true;
    w->update = ClientRectOf(*w);
  }
  if (w->needsPaint) {
    if (force) SendMessageW(h, WM_NCPAINT, 1, 0);
    SendMessageW(h, WM_PAINT, 0, 0);
    // The handler may have destroyed the window, hence the new lookup. Clearing the flag here
    // covers handlers that do not call BeginPaint, which would otherwise leave the window pending.
    if ((w = Get(h))) w->needsPaint = false;
  }
  if (!(w = Get(h))) return;
  // Children paint over their parent, bottom of the order first.
  std::vector<HWND> kids(w->children.rbegin(), w->children.rend());
  // `kids` is a copy, so handlers may create or destroy children during the loop; a child gone by
  // its turn fails the lookup at the top of PaintTree.
  for (HWND c : kids) PaintTree(c, force);
}

}  // namespace

// Drops what is kept here for a window. One without a surface of its own, such as a child, just
// loses its DC records. The DCs themselves are not deleted; that stays with whoever obtained them.
void ForgetSurface(HWND h) {
  std::lock_guard lk(TreeMutex());
  auto& m = P().surfaces;
  auto it = m.find(h);
  if (it != m.end()) {
    if (it->second.bitmap) DeleteObject(it->second.bitmap);
    m.erase(it);
  }
  for (auto d = P().dcs.begin(); d != P().dcs.end();) d = (d->second == h) ? P().dcs.erase(d) : std::next(d);
}

// Makes a new DC for the client area or, with `client` false, for the whole window including its
// frame. Positions are worked out in screen coordinates and turned into surface pixels at the end.
// The caller must drop the entry in `dcs` and delete the DC, as ReleaseDC does.
HDC WindowDC(HWND h, bool client) {
  auto w = Get(h);
  if (!w) return nullptr;
  if (h == Desktop()) return vx::gdi::CreateScreenDC();
  HWND root = GetAncestor(h, GA_ROOT);
  auto rw = Get(root);
  Surface& s = SurfaceOf(root);
  RECT rootRect;
  GetWindowRect(root, &rootRect);
  // The window's own area in surface pixels.
  RECT area;
  POINT origin;
  if (client) {
    // ClientRectOf starts at 0,0, so its right and bottom serve as width and height here.
    origin = ClientOrigin(h);
    RECT cr = ClientRectOf(*w);
    area = {origin.x, origin.y, origin.x + cr.right, origin.y + cr.bottom};
  } else {
    GetWindowRect(h, &area);
    origin = {area.left, area.top};
  }
  // Clipped by each ancestor's client area.
  for (auto a = Get(w->parent); a && a->h != Desktop(); a = Get(a->parent)) {
    POINT o = ClientOrigin(a->h);
    RECT cr = ClientRectOf(*a);
    OffsetRect(&cr, o.x, o.y);
    if (!IntersectRect(&area, &area, &cr)) {
      area = {0, 0, 0, 0};
      break;
    }
  }
  // From screen to surface: with the top-level window at (100,50), a client area {110,80,160,120}
  // becomes {10,30,60,70} and the DC's origin (10,30).
  OffsetRect(&area, -rootRect.left, -rootRect.top);
  POINT o{origin.x - rootRect.left, origin.y - rootRect.top};
  HDC dc = vx::gdi::CreateSurfaceDC(s.bitmap, o, area);
  std::lock_guard lk(TreeMutex());
  if (dc) P().dcs[dc] = h;
  (void)rw;
  return dc;
}

}  // namespace vx::user

using namespace vx::user;

namespace vx::ui {

// Repaints `h` and its descendants in full and returns the bitmap of the top-level window that
// holds them. The bitmap stays owned by `surfaces`: the caller must not delete it, and a later
// resize replaces it.
HBITMAP PaintWindow(HWND h) {
  if (!IsWindow(h)) return nullptr;
  HWND root = GetAncestor(h, GA_ROOT);
  // Makes sure a bitmap of the current size exists even if no handler asks for a DC, for example
  // when the window is hidden.
  SurfaceOf(root);
  PaintTree(h, true);
  std::lock_guard lk(TreeMutex());
  // Looked up afresh, because handlers may have resized or destroyed the window during the
  // painting.
  auto it = P().surfaces.find(root);
  return it == P().surfaces.end() ? nullptr : it->second.bitmap;
}

}  // namespace vx::ui

extern "C" {

HDC WINAPI BeginPaint(HWND h, LPPAINTSTRUCT ps) {
  auto w = Get(h);
  if (!w || !ps) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  *ps = PAINTSTRUCT{};
  ps->rcPaint = w->needsPaint ? w->update : RECT{0, 0, 0, 0};
  bool erase = w->needsErase;
  // Cleared before WM_ERASEBKGND goes out, so an invalidation made by that handler is still
  // pending when BeginPaint returns.
  w->needsPaint = false;
  w->needsErase = false;
  HDC dc = WindowDC(h, true);
  ps->hdc = dc;
  // Clipping comes before the erase message, which confines the background fill to rcPaint. With
  // nothing pending rcPaint is empty and no clip is added, so the DC covers the visible client
  // area.
  if (dc && !IsRectEmpty(&ps->rcPaint))
    IntersectClipRect(dc, ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right, ps->rcPaint.bottom);
  ps->fErase = TRUE;
  if (erase && dc) ps->fErase = SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// The window argument is ignored; the DC stored by BeginPaint is what gets released. The update
// state was already cleared there, so nothing is validated here.
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (ps->hdc) {
    std::lock_guard lk(TreeMutex());
    P().dcs.erase(ps->hdc);
    DeleteDC(ps->hdc);
  }
  return TRUE;
}

// Null is a valid argument and means the screen, so the handle test applies to non-null values
// alone.
HDC WINAPI GetDC(HWND h) {
  if (h && !IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return h ? WindowDC(h, true) : vx::gdi::CreateScreenDC();
}

HDC WINAPI GetWindowDC(HWND h) {
  if (h && !IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return h ? WindowDC(h, false) : vx::gdi::CreateScreenDC();
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  if (!dc) return 0;
  {
    // The record goes before the DC. In the other order, a handle value reused by another thread
    // in between would lose its new record here.
    std::lock_guard lk(TreeMutex());
    P().dcs.erase(dc);
  }
  return DeleteDC(dc) ? 1 : 0;
}

HWND WINAPI WindowFromDC(HDC dc) {
  std::lock_guard lk(TreeMutex());
  auto it = P().dcs.find(dc);
  return it == P().dcs.end() ? nullptr : it->second;
}

BOOL WINAPI InvalidateRect(HWND h, const RECT* r, BOOL erase) {
  if (!h) {
    // Every top-level window.
    for (HWND t : Children(Desktop())) Invalidate(t, nullptr, erase, false);
    return TRUE;
  }
  if (!IsWindow(h)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Invalidate(h, r, erase != FALSE, false);
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND h, const RECT* r) {
  auto w = Get(h);
  if (!w) return FALSE;
  if (!r) {
    w->needsPaint = false;
    w->needsErase = false;
    return TRUE;
  }
  // Only a rectangle covering the whole update area validates it.
  RECT u;
  // The union equals `r` exactly when `r` contains the update area. For an update of {0,0,10,10},
  // {0,0,20,20} validates it; {0,0,5,20} gives the union {0,0,10,20}, which differs, so everything
  // stays pending.
  UnionRect(&u, &w->update, r);
  if (EqualRect(&u, r)) {
    w->needsPaint = false;
    w->needsErase = false;
  }
  return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND h, LPRECT r, BOOL erase) {
  auto w = Get(h);
  if (!w) return FALSE;
  if (r) *r = w->needsPaint ? w->update : RECT{0, 0, 0, 0};
  if (erase && w->needsPaint && w->needsErase) {
    HDC dc = GetDC(h);
    // Cleared before the message is sent, so the background is not erased again by a later
    // BeginPaint or by a handler that calls back into this function.
    w->needsErase = false;
    SendMessageW(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(h, dc);
  }
  return w->needsPaint ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND h) {
  if (!IsWindow(h)) return FALSE;
  PaintTree(h, false);
  return TRUE;
}

BOOL WINAPI RedrawWindow(HWND h, const RECT* r, HRGN rgn, UINT flags) {
  if (!h) h = Desktop();
  if (!IsWindow(h)) return FALSE;
  RECT box;
  // A region is reduced to its bounding box, which then takes the place of `r`. If the box cannot
  // be read, `r` is used as given.
  if (rgn && GetRgnBox(rgn, &box) != ERROR) r = &box;
  if (flags & RDW_INVALIDATE) Invalidate(h, r, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
  if (flags & RDW_VALIDATE) ValidateRect(h, nullptr);
  if (flags & RDW_FRAME) SendMessageW(h, WM_NCPAINT, 1, 0);
  // Comes last, so RDW_INVALIDATE with RDW_UPDATENOW marks the area and paints it in the same
  // call.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintTree(h, false);
  return TRUE;
}

}  // extern "C"

namespace vx::user {

// Computes the thumb's offset and length in pixels along the track; the outputs are written only
// on success. Range 0 to 99, page 10 and position 45 on a 200 pixel track with a minimum of 8 give
// range 100, span 90, length 200*10/100 = 20 and start (200-20)*45/90 = 90. At position 90 the
// start is 180 and the thumb ends exactly at the track's end.
bool ScrollThumb(const SCROLLINFO& si, int track, int minThumb, int* start, int* length) {
  // 64-bit, since nMax - nMin + 1 can exceed an int when the limits are far apart.
  const long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
  const long long page = si.nPage;
  // How far the position can move: nothing to scroll when it cannot.
  const long long span = range - std::max<long long>(page, 1);
  if (range <= 0 || span <= 0 || track <= 0) return false;
  long long len = page ? std::max<long long>(minThumb, track * page / range) : minThumb;
  if (len >= track) return false;
  // A position outside the range is drawn at the nearest end.
  const long long pos = std::clamp<long long>(static_cast<long long>(si.nPos) - si.nMin, 0, span);
  *start = static_cast<int>(span > 0 ? (track - len) * pos / span : 0);
  *length = static_cast<int>(len);
  return true;
}

namespace {

// A raised button of a scroll bar with a small triangle pointing along the
// bar: up or left for the first button, down or right for the second.
void DrawScrollArrow(HDC dc, RECT b, bool vertical, bool first, bool enabled) {
  FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  const int size = std::max<int>(2, std::min<int>(b.right - b.left, b.bottom - b.top) / 4);
  // The tip lies towards `dir` and the base on the other side. In a 17 by 17 box at 0,0, `size` is
  // 4 and the centre 8,8; an up arrow has its base at y 10 from x 4 to 12 and its tip at y 6.
  const int dir = first ? -1 : 1;
  POINT tri[3];
  if (vertical) {
    tri[0] = {cx - size, cy - dir * size / 2};
    tri[1] = {cx + size, cy - dir * size / 2};
    tri[2] = {cx, cy + dir * (size + 1) / 2};
  } else {
    tri[0] = {cx - dir * size / 2, cy - size};
    tri[1] = {cx - dir * size / 2, cy + size};
    tri[2] = {cx + dir * (size + 1) / 2, cy};
  }
  HBRUSH fill = CreateSolidBrush(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ ob = SelectObject(dc, fill);
  HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, tri, 3);
  // The previous objects go back first, because a brush should not be deleted while it is selected
  // into a DC.
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(fill);
}

}  // namespace

// Splits the bar into arrow, track and arrow without gaps, then places the thumb in the track.
// With an arrow metric of 17, a bar 100 long has a track of 66; one 20 long has arrows of 10, no
// track and hence no thumb.
ScrollBarParts ScrollBarLayout(const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled) {
  ScrollBarParts p;
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  // The arrows share a bar too short for both at full size.
  const int arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
  p.first = p.second = p.track = r;
  if (vertical) {
    p.first.bottom = r.top + arrow;
    p.second.top = r.bottom - arrow;
    p.track.top = p.first.bottom;
    p.track.bottom = p.second.top;
  } else {
    p.first.right = r.left + arrow;
    p.second.left = r.right - arrow;
    p.track.left = p.first.right;
    p.track.right = p.second.left;
  }
  int start = 0, size = 0;
  const int trackLength = vertical ? p.track.bottom - p.track.top : p.track.right - p.track.left;
  p.hasThumb = enabled &&
               ScrollThumb(si, trackLength, GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB), &start, &size);
  // Starting from the track gives the thumb its extent across the bar. While hasThumb is false,
  // `thumb` still equals the track and must not be taken for a thumb.
  p.thumb = p.track;
  if (p.hasThumb) {
    if (vertical) {
      p.thumb.top += start;
      p.thumb.bottom = p.thumb.top + size;
    } else {
      p.thumb.left += start;
      p.thumb.right = p.thumb.left + size;
    }
  }
  return p;
}

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const SCROLLINFO& si, bool enabled) {
  const ScrollBarParts p = ScrollBarLayout(r, vertical, si, enabled);
  FillRect(dc, &p.track, GetSysColorBrush(COLOR_SCROLLBAR));
  // Arrows are greyed while the bar cannot scroll.
  DrawScrollArrow(dc, p.first, vertical, true, p.hasThumb);
  DrawScrollArrow(dc, p.second, vertical, false, p.hasThumb);
  if (p.hasThumb) {
    RECT t = p.thumb;
    FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
}

// Draws from the outside in, shrinking `inner` after each layer. The thicknesses must agree with
// NonClientInsets, which decides where the client area begins; change the two together.
void PaintNonClient(HWND h) {
  auto w = Get(h);
  if (!w || h == Desktop()) return;
  RECT in = NonClientInsets(w->style, w->exstyle);
  if (!in.left && !in.top && !in.right && !in.bottom) return;
  HDC dc = WindowDC(h, false);
  if (!dc) return;
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  int frame = 0;
  if (w->style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXFRAME);
  else if ((w->style & WS_DLGFRAME) || (w->exstyle & WS_EX_DLGMODALFRAME))
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  if (frame) {
    // This fills the client area as well, so client content has to be painted after the frame.
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  } else if (w->style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    frame = GetSystemMetrics(SM_CXBORDER);
  }
  RECT inner = r;
  InflateRect(&inner, -frame, -frame);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME combined, so the whole mask is compared; a plain bit
  // test would also accept a window with just a border.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int ch = (w->exstyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    RECT cap{inner.left, inner.top, inner.right, inner.top + ch - 1};
    bool active = GetActiveWindow() == h;
    FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT t = cap;
    t.left += 6;
    DrawTextW(dc, w->text.c_str(), static_cast<int>(w->text.size()), &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    inner.top += ch;
  }
  if (w->exstyle & WS_EX_CLIENTEDGE) {
    DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
    InflateRect(&inner, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
  } else if (w->exstyle & WS_EX_STATICEDGE) {
    DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&inner, -1, -1);
  }
  const bool vertical = w->style & WS_VSCROLL, horizontal = w->style & WS_HSCROLL;
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
  const bool enabled = !(w->style & WS_DISABLED);
  if (vertical) {
    // Each bar stops short where the other runs, and the square left between them is filled below.
    // For an inner area of 200 by 100 and bars of 17, the vertical bar is {183,0,200,83}, the
    // horizontal {0,83,183,100} and the corner {183,83,200,100}.
    RECT sb{inner.right - barWidth, inner.top, inner.right, inner.bottom - (horizontal ? barHeight : 0)};
    DrawScrollBar(dc, sb, true, w->scroll[SB_VERT], enabled);
  }
  if (horizontal) {
    RECT sb{inner.left, inner.bottom - barHeight, inner.right - (vertical ? barWidth : 0), inner.bottom};
    DrawScrollBar(dc, sb, false, w->scroll[SB_HORZ], enabled);
  }
  if (vertical && horizontal) {
    RECT corner{inner.right - barWidth, inner.bottom - barHeight, inner.right, inner.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  {
    std::lock_guard lk(TreeMutex());
    P().dcs.erase(dc);
  }
  DeleteDC(dc);
}

}  // namespace vx::user

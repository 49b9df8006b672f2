// Image lists: equal-sized images, each with an optional mask, drawn
// transparently through the mask.
#include <algorithm>
#include <memory>
#include <vector>

#include "commctrl.h"
#include "errhandlingapi.h"
#include "winerror.h"

// Keeps lists of equal-sized images as separate color bitmaps, some paired with a monochrome mask.
// A handle is the address of a list in the registry behind Lists(), and functions taking one look
// it up there first, so a null or unregistered handle is refused. Additions go through Cut, which
// copies one cell and blackens its masked pixels. ImageList_DrawEx relies on that black, since it
// ANDs the mask onto the target and then ORs the color in. Image has no destructor, so FreeImage
// must run before an entry is dropped or overwritten.
struct _IMAGELIST {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 0;
  COLORREF bk = CLR_NONE;
  struct Image {
    HBITMAP color = nullptr;
    HBITMAP mask = nullptr;
  };
  std::vector<Image> images;
};

namespace {

// White source pixels clear the destination to black and black ones leave it as it is.
constexpr DWORD kDstAndNotSrc = 0x00220326;  // D & ~S

// The unique_ptr keeps each list at a fixed address while the vector grows, which lets that
// address serve as the handle.
std::vector<std::unique_ptr<_IMAGELIST>>& Lists() {
  static std::vector<std::unique_ptr<_IMAGELIST>> lists;
  return lists;
}

// Compares addresses without dereferencing h, so even a pointer to an erased list can be tested.
bool Valid(HIMAGELIST h) {
  for (auto& l : Lists())
    if (l.get() == h) return true;
  return false;
}

// Resetting the entry to null handles makes a second call on it harmless.
void FreeImage(_IMAGELIST::Image& im) {
  if (im.color) DeleteObject(im.color);
  if (im.mask) DeleteObject(im.mask);
  im = {};
}

// Copies cell `k` of `src` (and of `mask`) into new bitmaps of the list.
_IMAGELIST::Image Cut(HIMAGELIST l, HDC screen, HBITMAP src, HBITMAP mask, int k) {
  _IMAGELIST::Image im;
  HDC from = CreateCompatibleDC(screen);
  HDC to = CreateCompatibleDC(screen);
  im.color = CreateCompatibleBitmap(screen, l->cx, l->cy);
  HGDIOBJ of = SelectObject(from, src);
  HGDIOBJ ot = SelectObject(to, im.color);
  // Cells lie side by side: with cx 16, cell 2 starts at x = 32.
  BitBlt(to, 0, 0, l->cx, l->cy, from, k * l->cx, 0, SRCCOPY);
  // Without the flag or a mask bitmap, im.mask stays null and ImageList_DrawEx copies the image
  // opaquely.
  if ((l->flags & ILC_MASK) && mask) {
    im.mask = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
    HDC m = CreateCompatibleDC(screen);
    HGDIOBJ om = SelectObject(m, im.mask);
    SelectObject(from, mask);
    BitBlt(m, 0, 0, l->cx, l->cy, from, k * l->cx, 0, SRCCOPY);
    // Pixels outside the shape are black in the image, so it ORs in.
    BitBlt(to, 0, 0, l->cx, l->cy, m, 0, 0, kDstAndNotSrc);
    SelectObject(m, om);
    DeleteDC(m);
  }
  // GDI bitmaps must be selected out of a context before they can be deleted or selected into
  // another one.
  SelectObject(from, of);
  SelectObject(to, ot);
  DeleteDC(from);
  DeleteDC(to);
  return im;
}

}  // namespace

extern "C" {

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto l = std::make_unique<_IMAGELIST>();
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = grow;
  // The clamp keeps a negative or huge hint from becoming a huge allocation; the vector can still
  // grow past 1024.
  l->images.reserve(static_cast<size_t>(std::clamp(initial, 0, 1024)));
  HIMAGELIST h = l.get();
  Lists().push_back(std::move(l));
  return h;
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST h) {
  auto& v = Lists();
  auto it = std::find_if(v.begin(), v.end(), [h](auto& l) { return l.get() == h; });
  if (it == v.end()) return FALSE;
  // Erasing the list would drop only the handle values, so the bitmaps are deleted first.
  for (auto& im : (*it)->images) FreeImage(im);
  v.erase(it);
  return TRUE;
}

int WINAPI ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) {
  if (!Valid(h) || !image) return -1;
  BITMAP bm{};
  if (!GetObjectW(image, sizeof bm, &bm)) return -1;
  // Only whole cells count: a 100 pixel strip with cx 16 gives 6 images and its last 4 pixels are
  // ignored. A strip narrower than a cell still gives one.
  int count = std::max(1, bm.bmWidth / h->cx);
  int first = static_cast<int>(h->images.size());
  HDC screen = GetDC(nullptr);
  for (int k = 0; k < count; ++k) h->images.push_back(Cut(h, screen, image, mask, k));
  ReleaseDC(nullptr, screen);
  return first;
}

int WINAPI ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF key) {
  if (!Valid(h) || !image) return -1;
  BITMAP bm{};
  if (!GetObjectW(image, sizeof bm, &bm)) return -1;
  // The mask is set where the image has the key colour.
  HDC screen = GetDC(nullptr);
  // The mask spans the whole strip, so Cut can use the same cell offset for mask and image.
  HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
  HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
  HGDIOBJ os = SelectObject(src, image), od = SelectObject(dst, mask);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      SetPixel(dst, x, y, GetPixel(src, x, y) == key ? RGB(255, 255, 255) : RGB(0, 0, 0));
  SelectObject(src, os);
  SelectObject(dst, od);
  DeleteDC(src);
  DeleteDC(dst);
  ReleaseDC(nullptr, screen);
  UINT saved = h->flags;
  // Cut ignores the mask unless this flag is set.
  h->flags |= ILC_MASK;
  int r = ImageList_Add(h, image, mask);
  h->flags = saved | (h->flags & ILC_MASK);
  DeleteObject(mask);
  return r;
}

// A negative index appends, an existing one replaces, and one at or past the end fails with -1.
int WINAPI ImageList_ReplaceIcon(HIMAGELIST h, int i, HICON icon) {
  if (!Valid(h) || !icon || i >= static_cast<int>(h->images.size())) return -1;
  ICONINFO ii{};
  if (!GetIconInfo(icon, &ii)) return -1;
  HDC screen = GetDC(nullptr);
  UINT saved = h->flags;
  h->flags |= ILC_MASK;
  _IMAGELIST::Image im = Cut(h, screen, ii.hbmColor ? ii.hbmColor : ii.hbmMask, ii.hbmMask, 0);
  h->flags = saved;
  ReleaseDC(nullptr, screen);
  // GetIconInfo creates these bitmaps for its caller, who has to delete them.
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  if (i < 0) {
    h->images.push_back(im);
    return static_cast<int>(h->images.size()) - 1;
  }
  FreeImage(h->images[static_cast<size_t>(i)]);
  h->images[static_cast<size_t>(i)] = im;
  return i;
}

BOOL WINAPI ImageList_Remove(HIMAGELIST h, int i) {
  if (!Valid(h)) return FALSE;
  // Index -1 empties the list but leaves it registered and usable.
  if (i == -1) {
    for (auto& im : h->images) FreeImage(im);
    h->images.clear();
    return TRUE;
  }
  if (i < 0 || i >= static_cast<int>(h->images.size())) return FALSE;
  FreeImage(h->images[static_cast<size_t>(i)]);
  // Images after i move down by one, so indices held by callers shift too.
  h->images.erase(h->images.begin() + i);
  return TRUE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST h) { return Valid(h) ? static_cast<int>(h->images.size()) : 0; }

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  if (!Valid(h) || !cx || !cy) return FALSE;
  *cx = h->cx;
  *cy = h->cy;
  return TRUE;
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST h, COLORREF c) {
  if (!Valid(h)) return CLR_NONE;
  COLORREF old = h->bk;
  h->bk = c;
  return old;
}

COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST h) { return Valid(h) ? h->bk : CLR_NONE; }

BOOL WINAPI ImageList_DrawEx(HIMAGELIST h, int i, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF,
                             UINT style) {
  if (!Valid(h) || !dc || i < 0 || i >= static_cast<int>(h->images.size())) return FALSE;
  const auto& im = h->images[static_cast<size_t>(i)];
  // Zero selects the cell size. BitBlt does not scale, so a smaller dx or dy crops the image at
  // its right or bottom.
  int w = dx ? dx : h->cx, hh = dy ? dy : h->cy;
  HDC mem = CreateCompatibleDC(dc);
  // Resolved before the transparency test: a list whose background is still CLR_NONE draws its
  // masked images transparently.
  if (bk == CLR_DEFAULT) bk = h->bk;
  bool transparent = im.mask && ((style & ILD_TRANSPARENT) || bk == CLR_NONE);
  if (style & ILD_MASK) {
    HGDIOBJ o = SelectObject(mem, im.mask ? im.mask : im.color);
    BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCCOPY);
    SelectObject(mem, o);
  } else if (transparent) {
    HGDIOBJ o = SelectObject(mem, im.mask);
    // The AND keeps the target under white mask pixels and blackens the shape, which the OR then
    // fills with the image.
    BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCAND);
    SelectObject(mem, im.color);
    BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCPAINT);
    SelectObject(mem, o);
  } else {
    // The same two steps run over a filled rectangle, so bk shows where the mask is white.
    if (im.mask && bk != CLR_NONE) {
      RECT r{x, y, x + w, y + hh};
      HBRUSH b = CreateSolidBrush(bk);
      FillRect(dc, &r, b);
      DeleteObject(b);
      HGDIOBJ o = SelectObject(mem, im.mask);
      BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCAND);
      SelectObject(mem, im.color);
      BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCPAINT);
      SelectObject(mem, o);
    } else {
      HGDIOBJ o = SelectObject(mem, im.color);
      BitBlt(dc, x, y, w, hh, mem, 0, 0, SRCCOPY);
      SelectObject(mem, o);
    }
  }
  DeleteDC(mem);
  return TRUE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST h, int i, HDC dc, int x, int y, UINT style) {
  // Zero sizes mean the full cell, and CLR_DEFAULT means the list's own background.
  return ImageList_DrawEx(h, i, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

}  // extern "C"

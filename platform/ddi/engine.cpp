// Engine services: memory, semaphores, modules and resources, mapped files,
// the printer, palettes and surfaces.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "ddi_internal.h"
#include "errhandlingapi.h"
#include "libloaderapi.h"
#include "resourceapi.h"
#include "vx/paths.h"
#include "vx/text.h"
#include "winerror.h"
#include "winspool.h"

namespace vx::ddi {

// Keeps the engine objects that a graphics driver reaches through handles, and forwards its module
// and printer calls to the system functions. A surface or palette handle is the object's own
// address, and a set of live addresses decides whether a handle is valid before it is
// dereferenced. Creation enters the object in its set, the lookup functions check it there, and
// deletion takes it out before freeing it. File mappings follow the same pattern, while a
// semaphore handle is used directly as a mutex pointer. One recursive lock guards the sets and is
// shared with the font code. Pixel access goes through Surface::Get and Surface::Set, and Palette
// converts between colours and pixel values.
std::recursive_mutex& EngineLock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

namespace {

// The live surfaces. The set is allocated once and not destroyed, so lookups still work from
// destructors that run at program exit. Touch it only with the engine lock held.
std::set<Surface*>& Surfaces() {
  static auto* s = new std::set<Surface*>;
  return *s;
}
std::set<Palette*>& Palettes() {
  static auto* s = new std::set<Palette*>;
  return *s;
}
// Numbers start at 1. The counter has no lock of its own, so callers hold the engine lock.
ULONG NextUniq() {
  static ULONG n = 0;
  return ++n;
}

// Gives 0 for a format without a fixed pixel size here, and the creation functions use that 0 to
// reject the format.
int FormatBpp(ULONG f) {
  switch (f) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// Largest bitmap the engine makes: 2^31 bytes.
constexpr uint64_t kMaxBitmapBytes = 1ull << 31;

// Builds and registers a bitmap over the caller's bits, or over zeroed storage of its own when
// bits is null. The caller must hold the engine lock, because both NextUniq and the surface set
// are used. On failure it sets the last error and returns null.
Surface* MakeBitmap(SIZEL sizl, LONG width, ULONG format, FLONG fl, PVOID bits) {
  int bpp = FormatBpp(format);
  if (bpp == 0 || sizl.cx <= 0 || sizl.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Rows are padded to 32 bits. Ten pixels at 24 bpp need 240 bits, so (240 + 31) / 32 = 8 words,
  // or 32 bytes. The 64-bit arithmetic keeps a large width from overflowing.
  uint64_t minStride = ((static_cast<uint64_t>(sizl.cx) * bpp + 31) / 32) * 4;
  uint64_t stride = width > 0 ? static_cast<uint64_t>(width) : minStride;
  // A stride given by the caller needs only whole bytes, not whole words: 30 is enough for the
  // ten-pixel row above. The product is checked before it is narrowed to the 32-bit cjBits.
  if (stride < (static_cast<uint64_t>(sizl.cx) * bpp + 7) / 8 || stride * sizl.cy > kMaxBitmapBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* s = new Surface;
  s->so.sizlBitmap = sizl;
  s->so.cjBits = static_cast<ULONG>(stride * sizl.cy);
  // Bits from the caller stay the caller's: storage remains empty, so deleting the surface does
  // not free them.
  if (bits) {
    s->so.pvBits = bits;
  } else {
    s->storage.reset(static_cast<uint8_t*>(std::calloc(std::max<size_t>(s->so.cjBits, 1), 1)));
    if (!s->storage) {
      delete s;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    s->so.pvBits = s->storage.get();
  }
  bool topDown = (fl & BMF_TOPDOWN) != 0;
  // A bottom-up bitmap starts at its last row in memory and steps backwards. With 3 rows of 32
  // bytes, pvScan0 is pvBits + 64 and lDelta is -32, so row 2 lands on pvBits.
  s->so.lDelta = topDown ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
  s->so.pvScan0 = topDown ? s->so.pvBits : static_cast<uint8_t*>(s->so.pvBits) + stride * (sizl.cy - 1);
  s->so.iUniq = NextUniq();
  s->so.iBitmapFormat = format;
  s->so.iType = STYPE_BITMAP;
  s->so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM));
  s->so.hsurf = reinterpret_cast<HSURF>(s);
  // Until this insert SurfaceOf would reject the handle, so it comes after every field has been
  // filled in.
  Surfaces().insert(s);
  return s;
}

}  // namespace

int Surface::Bpp() const { return FormatBpp(so.iBitmapFormat); }

// Returns the raw pixel value, not a colour. Coordinates are not checked, so the caller must keep
// x and y inside the bitmap.
uint32_t Surface::Get(int x, int y) const {
  const uint8_t* r = Row(y);
  switch (so.iBitmapFormat) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 7 - 2 = 5. In the 4 bpp case
    // the even pixel is likewise the high half of its byte.
    case BMF_1BPP: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case BMF_4BPP: return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case BMF_8BPP: return r[x];
    case BMF_16BPP: return r[2 * x] | (r[2 * x + 1] << 8);
    case BMF_24BPP: return r[3 * x] | (r[3 * x + 1] << 8) | (static_cast<uint32_t>(r[3 * x + 2]) << 16);
    case BMF_32BPP: {
      uint32_t v;
      std::memcpy(&v, r + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}

// The counterpart of Get, with the same unchecked coordinates. Bits of v above the pixel size are
// dropped, and neighbours sharing the byte are preserved.
void Surface::Set(int x, int y, uint32_t v) {
  uint8_t* r = Row(y);
  // When touched is present it holds one flag per pixel in row order, regardless of the bitmap's
  // stride. The flag is set even if the new value equals the old one.
  if (touched) (*touched)[static_cast<size_t>(y) * so.sizlBitmap.cx + x] = 1;
  switch (so.iBitmapFormat) {
    case BMF_1BPP: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      r[x >> 3] = (v & 1) ? (r[x >> 3] | bit) : (r[x >> 3] & ~bit);
      break;
    }
    case BMF_4BPP:
      if (x & 1)
        r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0xF0) | (v & 0x0F));
      else
        r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    case BMF_8BPP: r[x] = static_cast<uint8_t>(v); break;
    case BMF_16BPP:
      r[2 * x] = static_cast<uint8_t>(v);
      r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    case BMF_24BPP:
      r[3 * x] = static_cast<uint8_t>(v);
      r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
      r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
      break;
    case BMF_32BPP: std::memcpy(r + 4 * x, &v, 4); break;
    default: break;
  }
}

// Compares the handle as an address only, so a null or unknown handle gives null without being
// read. The lock is released on return, so the caller must keep the surface from being deleted
// while using the pointer.
Surface* SurfaceOf(HSURF h) {
  std::lock_guard lk(EngineLock());
  auto* s = reinterpret_cast<Surface*>(h);
  return Surfaces().count(s) ? s : nullptr;
}

Surface* SurfaceOf(const SURFOBJ* so) {
  if (!so) return nullptr;
  std::lock_guard lk(EngineLock());
  // SURFOBJ is the first member of Surface.
  auto* s = reinterpret_cast<Surface*>(const_cast<SURFOBJ*>(so));
  return Surfaces().count(s) ? s : nullptr;
}

// The deleter goes through EngDeleteSurface so the surface leaves the set before its memory is
// freed. If creation fails the pointer is empty and the last error is set.
std::unique_ptr<Surface, void (*)(Surface*)> NewBitmap(LONG width, LONG height, ULONG format, bool topDown) {
  std::lock_guard lk(EngineLock());
  Surface* s = MakeBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  return {s, [](Surface* p) {
            if (p) EngDeleteSurface(p->so.hsurf);
          }};
}

ULONG Palette::FromColorRef(COLORREF c) const {
  BYTE r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (mode) {
    case PAL_RGB: return c & 0xFFFFFF;
    case PAL_BGR: return (static_cast<ULONG>(r) << 16) | (g << 8) | b;
    case PAL_BITFIELDS: {
      // Scales 0..255 to the width of the mask with rounding. For mask 0xF800 the shift is 11 and
      // bits is 31, so 128 becomes (128 * 31 + 127) / 255 = 16, placed at bit 11. An absent mask
      // contributes nothing.
      auto put = [](BYTE v, FLONG mask) -> ULONG {
        if (!mask) return 0;
        int shift = __builtin_ctz(mask);
        ULONG bits = mask >> shift;
        return (static_cast<ULONG>(v * bits + 127) / 255) << shift;
      };
      return put(r, red) | put(g, green) | put(b, blue);
    }
    case PAL_INDEXED: {
      // Nearest entry by squared distance, with entries read as red in bits 16 to 23, green in 8
      // to 15 and blue in 0 to 7. A tie keeps the lower index, and an empty table gives 0.
      ULONG best = 0;
      long bestD = -1;
      for (size_t i = 0; i < colors.size(); ++i) {
        long dr = static_cast<long>((colors[i] >> 16) & 0xFF) - r, dg = static_cast<long>((colors[i] >> 8) & 0xFF) - g,
             db = static_cast<long>(colors[i] & 0xFF) - b;
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
          bestD = d;
          best = static_cast<ULONG>(i);
        }
      }
      return best;
    }
    default: return c & 0xFFFFFF;
  }
}

COLORREF Palette::ToColorRef(ULONG v) const {
  switch (mode) {
    case PAL_RGB: return v & 0xFFFFFF;
    case PAL_BGR: return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    case PAL_BITFIELDS: {
      // The reverse of put, rounding down: 16 in a five-bit field becomes 16 * 255 / 31 = 131. The
      // full field value 31 gives exactly 255.
      auto get = [v](FLONG mask) -> BYTE {
        if (!mask) return 0;
        int shift = __builtin_ctz(mask);
        ULONG bits = mask >> shift;
        return static_cast<BYTE>(((v & mask) >> shift) * 255 / bits);
      };
      return RGB(get(red), get(green), get(blue));
    }
    case PAL_INDEXED: {
      // An index past the table reads as black.
      if (v >= colors.size()) return 0;
      ULONG c = colors[v];
      return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    default: return v & 0xFFFFFF;
  }
}

Palette* PaletteOf(HPALETTE h) {
  std::lock_guard lk(EngineLock());
  auto* p = reinterpret_cast<Palette*>(h);
  return Palettes().count(p) ? p : nullptr;
}

std::set<Device*>& Devices() {
  static auto* s = new std::set<Device*>;
  return *s;
}

Device* DeviceOf(HDEV hdev) {
  std::lock_guard lk(EngineLock());
  auto* d = reinterpret_cast<Device*>(hdev);
  return Devices().count(d) ? d : nullptr;
}

}  // namespace vx::ddi

using namespace vx::ddi;

// ---- memory -----------------------------------------------------------------------------

PVOID APIENTRY EngAllocMem(ULONG fl, ULONG cj, ULONG) {
  // A request for zero bytes still allocates one, so null from here means that memory ran out.
  void* p = std::malloc(cj ? cj : 1);
  if (p && (fl & FL_ZERO_MEMORY)) std::memset(p, 0, cj);
  return p;
}
VOID APIENTRY EngFreeMem(PVOID pv) { std::free(pv); }
PVOID APIENTRY EngAllocUserMem(SIZE_T cj, ULONG tag) {
  // The inner function takes a 32-bit size, so a larger request is refused instead of being cut
  // down to a small block.
  return cj > 0xFFFFFFFFu ? nullptr : EngAllocMem(FL_ZERO_MEMORY, static_cast<ULONG>(cj), tag);
}
VOID APIENTRY EngFreeUserMem(PVOID pv) { std::free(pv); }

// ---- semaphores ---------------------------------------------------------------------------

HSEMAPHORE APIENTRY EngCreateSemaphore(VOID) { return reinterpret_cast<HSEMAPHORE>(new std::recursive_mutex); }
VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE h) {
  if (h) reinterpret_cast<std::recursive_mutex*>(h)->lock();
}
VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE h) {
  if (h) reinterpret_cast<std::recursive_mutex*>(h)->unlock();
}
VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE h) { delete reinterpret_cast<std::recursive_mutex*>(h); }

// ---- modules, resources and mapped files -------------------------------------------------------

HANDLE APIENTRY EngLoadModule(LPWSTR pwsz) {
  if (!pwsz) return nullptr;
  // Loading as a data file maps the module for its resources without running its entry point.
  return LoadLibraryExW(pwsz, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  // Cleared first so that every failing return leaves a size of 0. The pointer returned on success
  // belongs to the module and lasts until the module is freed.
  if (pulSize) *pulSize = 0;
  auto module = static_cast<HMODULE>(h);
  HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  if (!r) return nullptr;
  HGLOBAL g = LoadResource(module, r);
  if (!g) return nullptr;
  if (pulSize) *pulSize = SizeofResource(module, r);
  return LockResource(g);
}

VOID APIENTRY EngFreeModule(HANDLE h) {
  if (h) FreeLibrary(static_cast<HMODULE>(h));
}

namespace {
struct Mapping {
  void* base = nullptr;
  size_t size = 0;
};
std::set<Mapping*>& Mappings() {
  static auto* s = new std::set<Mapping*>;
  return *s;
}
}  // namespace

// A nonzero cjSize creates the file if needed, sets it to exactly that length and maps it for
// writing. Zero maps an existing file read-only at its current length. Failure leaves *piFile at
// 0.
PVOID APIENTRY EngMapFile(LPWSTR pwsz, ULONG cjSize, ULONG_PTR* piFile) {
  if (piFile) *piFile = 0;
  if (!pwsz || !piFile) return nullptr;
  std::string path = vx::LinuxPath(vx::WView(pwsz));
  int fd = cjSize ? open(path.c_str(), O_RDWR | O_CREAT, 0644) : open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  struct stat st {};
  size_t size = 0;
  if (cjSize) {
    if (ftruncate(fd, cjSize) != 0) {
      close(fd);
      return nullptr;
    }
    size = cjSize;
  } else if (fstat(fd, &st) == 0) {
    size = static_cast<size_t>(st.st_size);
  }
  // mmap refuses a length of zero, so an empty file, or one whose size could not be read, ends
  // here.
  if (size == 0) {
    close(fd);
    return nullptr;
  }
  void* p = mmap(nullptr, size, cjSize ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  // The mapping keeps its own reference to the file, so the descriptor can be closed at once,
  // whether or not mmap succeeded.
  close(fd);
  if (p == MAP_FAILED) return nullptr;
  auto* m = new Mapping{p, size};
  std::lock_guard lk(EngineLock());
  Mappings().insert(m);
  *piFile = reinterpret_cast<ULONG_PTR>(m);
  return p;
}

BOOL APIENTRY EngUnmapFile(ULONG_PTR iFile) {
  auto* m = reinterpret_cast<Mapping*>(iFile);
  {
    std::lock_guard lk(EngineLock());
    // Erasing under the lock lets just one caller claim the mapping, so the unmapping below can
    // run without the lock. A second call with the same value gets FALSE.
    if (!Mappings().erase(m)) return FALSE;
  }
  munmap(m->base, m->size);
  delete m;
  return TRUE;
}

// ---- the printer ----------------------------------------------------------------------------

BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return WritePrinter(hPrinter, pBuf, cbBuf, pcWritten);
}

BOOL APIENTRY EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return GetPrinterW(hPrinter, dwLevel, pPrinter, cbBuf, pcbNeeded);
}

DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                 LPDWORD pcbNeeded) {
  return GetPrinterDataW(hPrinter, pValueName, pType, pData, nSize, pcbNeeded);
}

// ---- palettes --------------------------------------------------------------------------------

HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                   FLONG flBlue) {
  if (iMode != PAL_INDEXED && iMode != PAL_BITFIELDS && iMode != PAL_RGB && iMode != PAL_BGR && iMode != PAL_CMYK) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only an indexed palette needs a colour table; the other modes may pass none. The table is
  // copied, so the caller's array can go away afterwards.
  if (iMode == PAL_INDEXED && (cColors == 0 || cColors > 65536 || !pulColors)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new Palette;
  p->mode = iMode;
  if (iMode == PAL_INDEXED) p->colors.assign(pulColors, pulColors + cColors);
  p->red = flRed;
  p->green = flGreen;
  p->blue = flBlue;
  std::lock_guard lk(EngineLock());
  Palettes().insert(p);
  return reinterpret_cast<HPALETTE>(p);
}

BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
  auto* p = reinterpret_cast<Palette*>(hpal);
  std::lock_guard lk(EngineLock());
  if (!Palettes().erase(p)) return FALSE;
  delete p;
  return TRUE;
}

// ---- surfaces ---------------------------------------------------------------------------------

HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  std::lock_guard lk(EngineLock());
  Surface* s = MakeBitmap(sizl, lWidth, iFormat, fl, pvBits);
  return s ? reinterpret_cast<HBITMAP>(s) : nullptr;
}

// Makes a surface that has a size and a format but no bits: pvScan0 is left unset, and
// EngEraseSurface refuses such a surface.
HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (sizl.cx <= 0 || sizl.cy <= 0 || FormatBpp(iFormatCompat) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* s = new Surface;
  s->so.dhsurf = dhsurf;
  s->so.sizlBitmap = sizl;
  s->so.iBitmapFormat = iFormatCompat;
  s->so.iType = STYPE_DEVICE;
  s->so.hsurf = reinterpret_cast<HSURF>(s);
  std::lock_guard lk(EngineLock());
  s->so.iUniq = NextUniq();
  Surfaces().insert(s);
  return s->so.hsurf;
}

HBITMAP APIENTRY EngCreateDeviceBitmap(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  HSURF h = EngCreateDeviceSurface(dhsurf, sizl, iFormatCompat);
  // If creation failed, h is null, the lookup finds nothing and the null handle is passed on.
  if (Surface* s = SurfaceOf(h)) s->so.iType = STYPE_DEVBITMAP;
  return reinterpret_cast<HBITMAP>(h);
}

BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* s = SurfaceOf(hsurf);
  Device* d = DeviceOf(hdev);
  if (!s || !d) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  s->device = d;
  // Bits outside HOOK_FLAGS are dropped, so hooks holds nothing but hook bits.
  s->hooks = flHooks & HOOK_FLAGS;
  s->so.hdev = hdev;
  s->so.dhpdev = d->dhpdev();
  return TRUE;
}

BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
  Surface* s = SurfaceOf(hsurf);
  if (!s) return FALSE;
  s->banding = true;
  return TRUE;
}

SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  Surface* s = SurfaceOf(hsurf);
  if (!s) return nullptr;
  ++s->locks;
  return &s->so;
}

VOID APIENTRY EngUnlockSurface(SURFOBJ* pso) {
  if (Surface* s = SurfaceOf(pso))
    if (s->locks > 0) --s->locks;
}

BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  std::lock_guard lk(EngineLock());
  auto* s = reinterpret_cast<Surface*>(hsurf);
  // The set lookup comes before the delete, so an unknown handle returns FALSE without being
  // dereferenced.
  if (!Surfaces().erase(s)) return FALSE;
  delete s;
  return TRUE;
}

BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  Surface* s = SurfaceOf(pso);
  if (!s || !s->so.pvScan0 || !prcl) return FALSE;
  // The rectangle is cut to the bitmap because Set does not check coordinates. Right and bottom
  // are exclusive, and a rectangle wholly outside draws nothing yet still succeeds. iColor is a
  // pixel value in the surface's format, not a COLORREF.
  LONG l = std::max<LONG>(prcl->left, 0), t = std::max<LONG>(prcl->top, 0);
  LONG r = std::min<LONG>(prcl->right, s->so.sizlBitmap.cx), b = std::min<LONG>(prcl->bottom, s->so.sizlBitmap.cy);
  for (LONG y = t; y < b; ++y)
    for (LONG x = l; x < r; ++x) s->Set(x, y, iColor);
  return TRUE;
}

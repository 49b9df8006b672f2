// The screen GDI's seam for the window manager and for tests: device
// contexts painting into a window's backing bitmap, call recording, and
// pictures (PNG) of any bitmap.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../wingdi.h"

namespace vx::gdi {

// The display the screen DC stands for.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kScreenDpi = 96;

// A 32-bpp top-down DIB section, filled white: a window's backing store.
// Delete with DeleteObject.
HBITMAP CreateSurface(int width, int height);

// A DC painting into `surface`: logical (0,0) of the DC is the surface pixel
// `origin`, and nothing is drawn outside `limit` (surface coordinates; a
// child window's client rectangle).  Clip regions a caller selects are
// relative to `origin` and intersected with `limit`.  Delete with DeleteDC.
HDC CreateSurfaceDC(HBITMAP surface, POINT origin, const RECT& limit);

// A DC on the display (what GetDC(NULL) answers).  Delete with DeleteDC.
HDC CreateScreenDC();

// CreateDCW and CreateICW answer the display themselves; any other device
// is asked of this factory (the printer family plugs in here).  Null removes it.
using DeviceDcFactory = std::function<HDC(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode)>;
void SetDeviceDcFactory(DeviceDcFactory factory);

// One recorded call.  Coordinates are the caller's logical ones.
struct Call {
  std::string op;               // "BitBlt", "DrawTextW", "FillRect", ...
  std::vector<LONG> args;       // numeric arguments in call order (LineTo: from, then to)
  std::u16string text;          // the text of text calls
  COLORREF color = 0xFFFFFFFF;  // text colour, brush colour or pen colour
  LONG penWidth = 0;            // pen width for lines and outlines
  DWORD rop = 0;                // raster operation of blits
  UINT sourceId = 0;            // resource id of the source bitmap or icon
  std::string Describe() const;  // one readable line
};

class Recorder {
 public:
  std::vector<Call> calls;
  std::vector<std::string> Lines() const;
  void Clear() { calls.clear(); }
};

// Recording is off for a new DC.  Several DCs may share one recorder (all the
// DCs a window hands out, say).
std::shared_ptr<Recorder> StartRecording(HDC dc);
void SetRecorder(HDC dc, std::shared_ptr<Recorder> recorder);  // null stops
std::shared_ptr<Recorder> RecorderOf(HDC dc);

// A DC of another device (a printer's page or band): drawing is rasterised
// into `surface` and recorded into `recorder` (may be null); `caps` answers
// GetDeviceCaps, and its LOGPIXELSX/LOGPIXELSY set the fixed map modes.
HDC CreateDeviceDC(HBITMAP surface, std::function<int(int index)> caps, std::shared_ptr<Recorder> recorder);

// System colours used by DrawEdge, DrawFocusRect and FillRect with
// (HBRUSH)(COLOR_x + 1).  The window manager plugs its GetSysColor in here;
// until then fixed defaults answer.
void SetSysColorSource(std::function<COLORREF(int)> source);
COLORREF SysColor(int index);

// Tag a bitmap with the resource id it came from (LoadBitmapW does this), so
// recordings can name it.
void SetBitmapResourceId(HBITMAP bitmap, UINT id);
void SetIconResourceId(HICON icon, UINT id);
// A shared icon (LoadIcon, LR_SHARED) outlives DestroyIcon, as the system keeps it.
void MarkIconShared(HICON icon);

// How many GDI objects (DCs, bitmaps, fonts, pens, brushes, palettes,
// regions) the process holds: tests check that a paint leaves none behind.
size_t LiveObjectCount();
// How many times DestroyIcon was asked to destroy a shared icon, which the
// system keeps whatever the caller says: tests check that drawing never asks.
size_t SharedIconDestroyCount();

// Pictures.  Pixels are 0x00RRGGBB, rows top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
bool Snapshot(HBITMAP bitmap, Image& out);
bool SnapshotDC(HDC dc, Image& out);  // the DC's selected bitmap
// Writes a PNG file; false with errno telling why when any write, the flush
// or the close fails (no partial file is left then).
bool WritePng(const Image& image, const std::string& path);
bool ReadPng(const std::string& path, Image& out);
bool WritePng(HBITMAP bitmap, const std::string& path);
// Largest difference of one colour channel; -1 when the sizes differ.
int MaxChannelDifference(const Image& a, const Image& b);

}  // namespace vx::gdi

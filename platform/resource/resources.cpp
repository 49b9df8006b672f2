// Resource lookup in modules: the block a module carries (or one a test gave
// it), its directory by type, name and language, string tables, and bitmaps
// and icons made from resource data.  Every offset of a block is checked
// against its size before use.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "errhandlingapi.h"
#include "resourceapi.h"
#include "vx/gdi_surface.h"
#include "vx/module.h"
#include "vx/paths.h"
#include "vx/resource_blob.h"
#include "vx/text.h"
#include "winerror.h"

namespace vx {
namespace {

// Names a resource type or name either by number or by text. Only one half counts: with isId set
// name is ignored, otherwise id is. The text must already be upper-case, because Same and
// IndexText compare it exactly.
struct Key {
  bool isId = true;
  uint32_t id = 0;
  std::u16string name;  // upper-case
};

// One resource in one language. data points into the module's block and is not a copy, so that
// block has to stay mapped for as long as the pointer is used. The public functions pass the
// address of an Entry around as an HRSRC.
struct Entry {
  Key type, name;
  uint16_t language = 0;
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// A parsed block.  Entries live as long as the process, so an HRSRC (the
// address of one) stays valid.
struct Directory {
  const uint8_t* blob = nullptr;
  size_t size = 0;
  // Kept as a copy so that DirectoryOf can tell whether the block at a known address is still the
  // one that was parsed.
  std::vector<uint8_t> head;  // the bytes before the first data: header, entries, names
  std::vector<Entry> entries;
  // The entries of each type and name, in block order, and the types there
  // are: a lookup is one probe, not a walk of the block.
  std::unordered_map<std::u16string, std::vector<const Entry*>> byName;
  // Lets Lookup tell a missing type from a missing name when it sets the last error.
  std::unordered_set<std::u16string> types;
};

// One text for a type or name: a number or an (upper-case) name.
std::u16string IndexText(const Key& k) {
  // The number goes in as two 16-bit units, high then low, so id 5 becomes '#', 0, 5. The leading
  // '#' or '$' keeps a numeric key apart from a text one.
  if (k.isId) return std::u16string{u'#', static_cast<char16_t>(k.id >> 16), static_cast<char16_t>(k.id & 0xFFFF)};
  return u'$' + k.name;
}
// Joins both keys into the text that indexes byName. Parse and Lookup must build it in the same
// way, or stored entries would not be found.
std::u16string IndexText(const Key& type, const Key& name) { return IndexText(type) + u'\0' + IndexText(name); }

// Process-wide tables, guarded by mu. given holds blocks set through SetModuleResources and wins
// over a module's own block. dirs owns the parsed directories, and byModule only points into it.
struct State {
  std::mutex mu;
  // Holds just the address and size. Whoever supplies a block must keep its bytes alive and
  // unchanged.
  std::map<HMODULE, std::pair<const void*, size_t>> given;
  std::vector<std::unique_ptr<Directory>> dirs;
  // The directory each load of a module was last found to carry, by handle
  // and the load's number: a module's own block cannot change while it is
  // loaded, so its symbols are not looked up again.
  std::unordered_map<HMODULE, std::pair<unsigned long long, Directory*>> byModule;
};
State& S() {
  // Allocated and not deleted, so no destructor runs at exit and the directories behind handed-out
  // HRSRCs stay in place even during static destruction.
  static State* s = new State;
  return *s;
}

// Changes only a to z and leaves other characters as they are. Stored names and requested names
// both pass through here, which is what makes lookups ignore ASCII case.
std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return out;
}

// Reads a 16-bit length followed by that many UTF-16 units. Offset 0 means "no name" in an entry,
// so it is refused here.
bool ReadName(const uint8_t* blob, size_t size, uint32_t off, std::u16string& out) {
  if (off == 0 || off > size || size - off < 2) return false;
  uint16_t n;
  std::memcpy(&n, blob + off, 2);
  // Compares by division after the two length bytes are known to fit, so nothing can wrap. With
  // size 100 and off 90, 8 bytes follow the length, and a name of up to 4 units passes.
  if ((size - off - 2) / 2 < n) return false;
  out.resize(n);
  std::memcpy(out.data(), blob + off + 2, static_cast<size_t>(n) * 2);
  out = Upper(out);
  return true;
}

// Parses a block; an entry that points outside it makes the whole block
// unusable rather than half-read.
std::unique_ptr<Directory> Parse(const void* p, size_t size) {
  auto dir = std::make_unique<Directory>();
  dir->blob = static_cast<const uint8_t*>(p);
  dir->size = size;
  if (!p || size < sizeof(VxResHeader)) return nullptr;
  VxResHeader h;
  std::memcpy(&h, p, sizeof h);
  if (std::memcmp(h.magic, "VXRS", 4) != 0 || h.version != kVxResVersion) return nullptr;
  // Dividing the remaining bytes by the entry size avoids a product of count and size that could
  // overflow before the check.
  if (h.entriesOffset > size || (size - h.entriesOffset) / sizeof(VxResEntry) < h.count) return nullptr;
  for (uint32_t i = 0; i < h.count; ++i) {
    VxResEntry e;
    // Copied out with memcpy because the block gives no promise of alignment.
    std::memcpy(&e, dir->blob + h.entriesOffset + i * sizeof(VxResEntry), sizeof e);
    Entry out;
    // A zero name offset marks a numeric type. The name half of the entry follows the same
    // convention below.
    out.type.isId = e.typeName == 0;
    out.type.id = e.typeId;
    if (!out.type.isId && !ReadName(dir->blob, size, e.typeName, out.type.name)) return nullptr;
    out.name.isId = e.nameName == 0;
    out.name.id = e.nameId;
    if (!out.name.isId && !ReadName(dir->blob, size, e.nameName, out.name.name)) return nullptr;
    if (e.dataOffset > size || size - e.dataOffset < e.dataSize) return nullptr;
    out.language = e.language;
    out.data = dir->blob + e.dataOffset;
    out.size = e.dataSize;
    dir->entries.push_back(std::move(out));
  }
  // Finds where the first data begins, but not before the end of the entry table. With the table
  // ending at 64 and the first data at 100, head is 100 bytes. A block with no entries is kept
  // whole.
  size_t headEnd = size;
  for (const Entry& e : dir->entries) headEnd = std::min<size_t>(headEnd, static_cast<size_t>(e.data - dir->blob));
  headEnd = std::max<size_t>(headEnd, h.entriesOffset + h.count * sizeof(VxResEntry));
  dir->head.assign(dir->blob, dir->blob + std::min(headEnd, size));
  // The index is built in a second pass because it stores pointers into entries. Those would
  // dangle if push_back moved the vector, so entries must not grow after this point.
  for (const Entry& e : dir->entries) {
    dir->byName[IndexText(e.type, e.name)].push_back(&e);
    dir->types.insert(IndexText(e.type));
  }
  return dir;
}

// Finds the parsed directory for a module, parsing its block on first use. Returns null when the
// module carries no block or Parse refuses it. A refusal is not remembered, so the next call tries
// again.
Directory* DirectoryOf(HMODULE module) {
  const void* blob = nullptr;
  size_t size = 0;
  State& s = S();
  // The serial tells one load of a module from a later load that happens to reuse the same handle.
  // A zero serial disables the byModule shortcut for both reading and writing.
  const unsigned long long serial = ModuleLoadSerial(module);
  {
    // The lock covers just this table check and is released before the ModuleSymbol calls. It is
    // taken again for the search and insert in dirs, so two threads arriving together still end up
    // sharing one Directory.
    std::lock_guard lk(s.mu);
    auto it = s.given.find(module);
    if (it != s.given.end()) {
      blob = it->second.first;
      size = it->second.second;
    } else if (auto known = s.byModule.find(module);
               serial && known != s.byModule.end() && known->second.first == serial) {
      return known->second.second;
    }
  }
  // Only a module's own block may go into byModule. A supplied block can be replaced or withdrawn
  // at any time, so it is looked up through given on each call.
  const bool own = !blob;
  if (own) {
    blob = ModuleSymbol(module, kVxResSymbol);
    auto* sz = static_cast<const uint64_t*>(ModuleSymbol(module, kVxResSizeSymbol));
    if (!blob || !sz) return nullptr;
    size = static_cast<size_t>(*sz);
  }
  std::lock_guard lk(s.mu);
  Directory* found = nullptr;
  // A block seen before, unless other bytes now sit at that address.
  for (auto& d : s.dirs)
    if (d->blob == blob && d->size == size && std::memcmp(d->head.data(), blob, d->head.size()) == 0) {
      found = d.get();
      break;
    }
  if (!found) {
    auto dir = Parse(blob, size);
    if (!dir) return nullptr;
    s.dirs.push_back(std::move(dir));
    found = s.dirs.back().get();
  }
  if (own && serial) s.byModule[module] = {serial, found};
  return found;
}

// Turns a Win32 name argument into a Key. It may be a small integer carried in the pointer, text
// such as "#123", or a plain name. A lone "#" and mixed text such as "#12a" are plain names.
Key KeyOf(LPCWSTR s) {
  Key k;
  if (IS_INTRESOURCE(s)) {
    k.id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(s));
    return k;
  }
  std::u16string_view v = WView(s);
  // "#123" names the number 123.
  if (v.size() > 1 && v[0] == u'#') {
    uint32_t n = 0;
    bool digits = true;
    for (char16_t c : v.substr(1)) {
      // The n test runs before the next digit is added, so n cannot overflow. "#1234567" reaches
      // 123456, fails the test at the 7 and is then treated as a name.
      if (c < u'0' || c > u'9' || n > 0xFFFF) {
        digits = false;
        break;
      }
      n = n * 10 + (c - u'0');
    }
    if (digits) {
      k.id = n;
      return k;
    }
  }
  k.isId = false;
  k.name = Upper(v);
  return k;
}

bool Same(const Key& a, const Key& b) { return a.isId == b.isId && (a.isId ? a.id == b.id : a.name == b.name); }

// Finds the entry for a type, name and language. A negative language means the caller asked for
// none. Failures set a last error that says whether the block, type, name or language was missing.
const Entry* Lookup(HMODULE module, const Key& type, const Key& name, int language) {
  Directory* dir = DirectoryOf(module);
  if (!dir) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto at = dir->byName.find(IndexText(type, name));
  if (at == dir->byName.end()) {
    SetLastError(dir->types.count(IndexText(type)) ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  const std::vector<const Entry*>& found = at->second;
  // An explicit non-zero language must match exactly. Zero without an exact match falls through to
  // the preference order below. With entries in 0x0407 and 0x0409, asking for 0x0411 fails, while
  // asking for 0 yields 0x0409.
  if (language >= 0) {
    for (const Entry* e : found)
      if (e->language == language) return e;
    if (language != 0) {
      SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
      return nullptr;
    }
  }
  // No language asked: neutral, then the user's default, then English, then any.
  for (uint16_t want : {uint16_t(0x0000), uint16_t(0x0400), uint16_t(0x0409)})
    for (const Entry* e : found)
      if (e->language == want) return e;
  // front() is valid because a byName list comes into being together with its first entry.
  return found.front();
}

std::string WindowsToLinux(LPCWSTR path) { return LinuxPath(WView(path)); }

}  // namespace

// Attaches a block to a module, or detaches it when blob is null. Nothing is parsed or checked
// here; that happens at the next lookup through DirectoryOf.
void SetModuleResources(HMODULE module, const void* blob, size_t size) {
  State& s = S();
  std::lock_guard lk(s.mu);
  if (blob)
    s.given[module] = {blob, size};
  else
    s.given.erase(module);
}

}  // namespace vx

// ---- bitmaps and icons from resource data ----------------------------------------

namespace {

// Size of a packed DIB's header and colour table; 0 when malformed.
size_t DibHeaderSize(const uint8_t* p, size_t size, BITMAPINFOHEADER* out) {
  if (size < sizeof(BITMAPINFOHEADER)) return 0;
  std::memcpy(out, p, sizeof *out);
  if (out->biSize < sizeof(BITMAPINFOHEADER) || out->biSize > size) return 0;
  // Negative heights are accepted, as they mark top-down rows. The limits also keep the 32-bit row
  // arithmetic in DibBitsSize from overflowing, so this check has to come first.
  if (out->biWidth <= 0 || out->biWidth > 16384 || out->biHeight == 0 || out->biHeight < -16384 || out->biHeight > 16384)
    return 0;
  int bpp = out->biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return 0;
  if (out->biCompression != BI_RGB && !(out->biCompression == BI_BITFIELDS && bpp == 32)) return 0;
  // Zero biClrUsed means a full table. A 4-bit picture then has 16 colours, and with a 40-byte
  // header the pixels start at 40 + 64 = 104. Larger counts are capped at what the depth can
  // index.
  size_t colors = bpp <= 8 ? (out->biClrUsed ? std::min<size_t>(out->biClrUsed, 1u << bpp) : (1u << bpp)) : 0;
  // The three colour masks follow the header only when it is the plain 40-byte kind. Longer
  // headers contain them already.
  size_t masks = out->biCompression == BI_BITFIELDS && out->biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  size_t head = out->biSize + masks + colors * 4;
  return head <= size ? head : 0;
}

// Rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, which gives 32 bytes. rows is
// separate from the header's height so that IconFromImage can size half a picture, and its sign
// does not matter.
size_t DibBitsSize(const BITMAPINFOHEADER& h, LONG rows) {
  return static_cast<size_t>(((h.biWidth * h.biBitCount + 31) / 32) * 4) * static_cast<size_t>(std::abs(rows));
}

// Expands the runs of an 8-bit run-length encoded DIB (bottom-up rows) into
// plain rows.  Runs past a row's end or the last row are cut; pixels the
// runs do not reach stay index 0.  False on a truncated stream.
bool DecodeRle8(const uint8_t* p, size_t size, LONG width, LONG height, std::vector<uint8_t>& out) {
  const size_t stride = static_cast<size_t>((width * 8 + 31) / 32) * 4;
  out.assign(stride * static_cast<size_t>(height), 0);
  LONG x = 0, y = 0;
  size_t i = 0;
  // x advances even when the pixel is dropped, so an overlong run stays cut off instead of
  // spilling into the next row.
  auto put = [&](uint8_t v) {
    if (x < width && y < height) out[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = v;
    ++x;
  };
  while (i + 1 < size) {
    uint8_t a = p[i], b = p[i + 1];
    i += 2;
    // A non-zero first byte is a run: 3, 5 writes index 5 three times. A zero first byte
    // introduces one of the escapes below.
    if (a) {
      for (int n = 0; n < a; ++n) put(b);
    } else if (b == 0) {  // end of line
      x = 0;
      ++y;
    } else if (b == 1) {  // end of bitmap
      return true;
    } else if (b == 2) {  // move
      if (i + 1 >= size) return false;
      x += p[i];
      y += p[i + 1];
      i += 2;
    } else {  // b literal pixels, padded to a whole word
      // Three literals take 4 bytes: after 0, 3 come 7, 8, 9 and one pad byte. The pad must be
      // skipped too, or the next pair would be read out of step.
      size_t n = b, padded = n + (n & 1);
      if (size - i < padded) return false;
      for (size_t k = 0; k < n; ++k) put(p[i + k]);
      i += padded;
    }
    // Once the last row is passed nothing more can be stored, so a stream without an end-of-bitmap
    // mark still succeeds here.
    if (y >= height) return true;
  }
  return false;
}

// A packed DIB as a bitmap: a DIB section of its own format, or a bitmap like
// the display's (monochrome pictures stay monochrome).
HBITMAP BitmapFromDib(const uint8_t* p, size_t size, bool dibSection) {
  BITMAPINFOHEADER h;
  if (size >= sizeof h) {
    std::memcpy(&h, p, sizeof h);
    // Run-length data is handled before DibHeaderSize, which would reject its compression value.
    // The picture is rebuilt as an uncompressed DIB and passed to this same function. It takes the
    // plain path there, so the recursion is one level deep.
    if (h.biCompression == BI_RLE8 && h.biBitCount == 8 && h.biHeight > 0 && h.biSize >= sizeof h && h.biSize <= size) {
      // Hand the plain form to the rest of the loader.
      BITMAPINFOHEADER plain = h;
      plain.biCompression = BI_RGB;
      // The old value described the compressed bytes. Zero is allowed for BI_RGB, where the size
      // follows from the dimensions.
      plain.biSizeImage = 0;
      size_t colors = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 256) : 256;
      size_t head = h.biSize + colors * 4;
      if (head > size || h.biWidth <= 0 || h.biWidth > 16384 || h.biHeight > 16384) return nullptr;
      std::vector<uint8_t> rows;
      if (!DecodeRle8(p + head, size - head, h.biWidth, h.biHeight, rows)) return nullptr;
      // Header and colour table are kept from the source and only the leading header fields are
      // replaced, so a longer header keeps its biSize and the table stays where it was.
      std::vector<uint8_t> dib(p, p + head);
      std::memcpy(dib.data(), &plain, sizeof plain);
      dib.insert(dib.end(), rows.begin(), rows.end());
      return BitmapFromDib(dib.data(), dib.size(), dibSection);
    }
  }
  size_t head = DibHeaderSize(p, size, &h);
  if (!head || size - head < DibBitsSize(h, h.biHeight)) return nullptr;
  // The colour table may hold fewer entries than the depth allows: give the
  // GDI a full one.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  std::memcpy(info.data(), p, std::min(head, info.size()));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // The copy is declared to have a 40-byte header, so the colour table has to start right after
  // it. For a longer header the table is fetched again from its real position and written over the
  // extra header fields.
  if (h.biSize > sizeof(BITMAPINFOHEADER) && h.biBitCount <= 8) {
    size_t colors = h.biClrUsed ? std::min<size_t>(h.biClrUsed, 1u << h.biBitCount) : (1u << h.biBitCount);
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), p + h.biSize, colors * 4);
  }
  bi->bmiHeader.biCompression = BI_RGB;
  const uint8_t* bits = p + head;
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP out = nullptr;
  if (dibSection) {
    void* dst = nullptr;
    out = CreateDIBSection(screen, bi, DIB_RGB_COLORS, &dst, nullptr, 0);
    // The section is created with the same width, depth and signed height as the source. Rows
    // therefore have the same layout and can be copied in one piece.
    if (out && dst) std::memcpy(dst, bits, DibBitsSize(h, h.biHeight));
  } else if (h.biBitCount == 1) {
    out = CreateBitmap(h.biWidth, std::abs(h.biHeight), 1, 1, nullptr);
    if (out) SetDIBits(screen, out, 0, static_cast<UINT>(std::abs(h.biHeight)), bits, bi, DIB_RGB_COLORS);
  } else {
    out = CreateCompatibleBitmap(screen, h.biWidth, std::abs(h.biHeight));
    if (out) SetDIBits(screen, out, 0, static_cast<UINT>(std::abs(h.biHeight)), bits, bi, DIB_RGB_COLORS);
  }
  DeleteDC(screen);
  return out;
}

// An icon or cursor image: a DIB of twice the height, colour rows then the
// AND mask.
HICON IconFromImage(const uint8_t* p, size_t size, bool isIcon, DWORD hotX, DWORD hotY) {
  BITMAPINFOHEADER h;
  size_t head = DibHeaderSize(p, size, &h);
  // The height covers both colour rows and mask rows, so it must be positive and even.
  if (!head || h.biHeight <= 0 || h.biHeight % 2) return nullptr;
  LONG rows = h.biHeight / 2;
  BITMAPINFOHEADER colorH = h;
  colorH.biHeight = rows;
  // A 32x32 image at 32 bits has biHeight 64, so rows is 32. It needs 32 * 128 = 4096 colour bytes
  // and then 32 * 4 = 128 mask bytes.
  size_t colorBytes = DibBitsSize(colorH, rows);
  BITMAPINFOHEADER maskH = colorH;
  maskH.biBitCount = 1;
  size_t maskBytes = DibBitsSize(maskH, rows);
  if (size - head < colorBytes || size - head - colorBytes < maskBytes) return nullptr;
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  std::memcpy(info.data(), p, std::min(head, info.size()));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  if (h.biSize > sizeof(BITMAPINFOHEADER) && h.biBitCount <= 8)
    std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), p + h.biSize, head - h.biSize);
  bi->bmiHeader.biHeight = rows;
  bi->bmiHeader.biCompression = BI_RGB;
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP color = CreateCompatibleBitmap(screen, h.biWidth, rows);
  SetDIBits(screen, color, 0, static_cast<UINT>(rows), p + head, bi, DIB_RGB_COLORS);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } mi{};
  mi.h = maskH;
  mi.h.biSize = sizeof(BITMAPINFOHEADER);
  mi.h.biClrUsed = 0;
  mi.h.biCompression = BI_RGB;
  // Entry 0 stays black and entry 1 becomes white, so SetDIBits carries the mask bits unchanged
  // into the monochrome bitmap.
  mi.c[1] = RGBQUAD{255, 255, 255, 0};
  HBITMAP mask = CreateBitmap(h.biWidth, rows, 1, 1, nullptr);
  SetDIBits(screen, mask, 0, static_cast<UINT>(rows), p + head + colorBytes, reinterpret_cast<BITMAPINFO*>(&mi),
            DIB_RGB_COLORS);
  DeleteDC(screen);
  ICONINFO ii{isIcon, hotX, hotY, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  // CreateIconIndirect makes its own copies of both bitmaps, so the originals are released here.
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

// Picks the image of a group closest to the wanted size, the deepest first.
int PickFromGroup(const uint8_t* p, size_t size, bool cursor, int cx, int cy) {
  if (size < 6) return -1;
  WORD count;
  std::memcpy(&count, p + 4, 2);
  // Group entries in a resource take 14 bytes and end in a resource id. Entries in an .ico file
  // take 16 and end in a file offset, so LoadImageW walks those itself.
  if ((size - 6) / 14 < count) return -1;
  int best = -1, bestScore = 0;
  for (WORD i = 0; i < count; ++i) {
    const uint8_t* e = p + 6 + i * 14;
    int w, hgt, bpp;
    WORD id, bits;
    std::memcpy(&id, e + 12, 2);
    if (cursor) {
      WORD ww, hh;
      std::memcpy(&ww, e, 2);
      std::memcpy(&hh, e + 2, 2);
      std::memcpy(&bits, e + 6, 2);
      w = ww;
      // A cursor's group entry gives the height of picture and mask together, so it is halved
      // before comparing.
      hgt = hh / 2;
    } else {
      w = e[0] ? e[0] : 256;
      hgt = e[1] ? e[1] : 256;
      std::memcpy(&bits, e + 6, 2);
    }
    bpp = bits;
    // The lowest score wins, and a pixel of size difference outweighs depth. For a wanted 32x32, a
    // 32x32 image scores -8 at 8 bits and -32 at 32 bits, while 48x48 at 32 bits scores 31968.
    int score = std::abs(w - cx) * 1000 + std::abs(hgt - cy) * 1000 - bpp;
    if (best < 0 || score < bestScore) {
      best = id;
      bestScore = score;
    }
  }
  // Returns the resource id of the chosen image, not its index, or -1 for an empty group.
  return best;
}

// The system's own icons, drawn once: a 32x32 badge per kind.
HICON SystemIcon(UINT id) {
  COLORREF fill;
  switch (id) {
    case 32513: fill = RGB(220, 40, 40); break;   // hand / error
    case 32514: fill = RGB(40, 90, 220); break;   // question
    case 32515: fill = RGB(250, 200, 30); break;  // exclamation / warning
    case 32516: fill = RGB(40, 120, 220); break;  // asterisk / information
    case 32512:
    case 32517: fill = RGB(200, 200, 200); break;  // application
    default: return nullptr;
  }
  static std::mutex mu;
  static std::map<UINT, HICON>* cache = new std::map<UINT, HICON>;
  // Held while the icon is drawn, so two threads asking for the same id receive one shared handle.
  std::lock_guard lk(mu);
  auto it = cache->find(id);
  if (it != cache->end()) return it->second;
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP color = CreateCompatibleBitmap(screen, 32, 32);
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  // In the mask, white leaves the background visible and black shows the icon. The black disc is
  // therefore the opaque part, and the colour bitmap is black outside the same disc so that it
  // adds nothing there.
  PatBlt(dc, 0, 0, 32, 32, WHITENESS);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, 1, 1, 31, 31);
  SelectObject(dc, color);
  PatBlt(dc, 0, 0, 32, 32, BLACKNESS);
  HBRUSH b = CreateSolidBrush(fill);
  SelectObject(dc, b);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  Ellipse(dc, 1, 1, 31, 31);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RECT bar{15, 8, 17, 19}, dot{15, 21, 17, 24};
  if (id != 32512 && id != 32517) {
    FillRect(dc, &bar, white);
    FillRect(dc, &dot, white);
  }
  // Takes the colour bitmap out of the DC before CreateIconIndirect is given it.
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  DeleteDC(screen);
  ICONINFO ii{TRUE, 16, 16, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(mask);
  DeleteObject(color);
  vx::gdi::SetIconResourceId(icon, id);
  vx::gdi::MarkIconShared(icon);
  (*cache)[id] = icon;
  return icon;
}

// A file that cannot be opened gives an empty vector, just like an empty file. LoadImageW reports
// both as not found.
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t limit) {
  std::vector<uint8_t> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0 && out.size() < limit) out.insert(out.end(), buf, buf + n);
  fclose(f);
  if (out.size() > limit) out.clear();
  return out;
}

// Works in two steps: the group resource lists the available sizes, and the chosen id leads to the
// image resource itself. Without shared, each call makes a new icon.
HANDLE LoadIconResource(HINSTANCE inst, LPCWSTR name, bool cursor, int cx, int cy, bool shared) {
  HRSRC group = FindResourceW(inst, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (!group) return nullptr;
  // Shared icons are made once per resource and size.
  static std::mutex mu;
  static std::map<std::tuple<HRSRC, int, int>, HICON>* cache = new std::map<std::tuple<HRSRC, int, int>, HICON>;
  // Held through creation, so concurrent shared requests cannot each build an icon. The HRSRC is a
  // usable key because entries keep their address for the life of the process.
  std::lock_guard lk(mu);
  if (shared) {
    auto it = cache->find({group, cx, cy});
    if (it != cache->end()) return it->second;
  }
  auto* gp = static_cast<const uint8_t*>(LockResource(LoadResource(inst, group)));
  int id = PickFromGroup(gp, SizeofResource(inst, group), cursor, cx, cy);
  if (id < 0) return nullptr;
  HRSRC img = FindResourceW(inst, MAKEINTRESOURCEW(id), cursor ? RT_CURSOR : RT_ICON);
  if (!img) return nullptr;
  auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(inst, img)));
  DWORD size = SizeofResource(inst, img);
  HICON icon;
  if (cursor) {
    // A cursor image starts with two 16-bit hot spot coordinates ahead of its DIB. Icon images
    // have no such prefix.
    if (size < 4) return nullptr;
    WORD hx, hy;
    std::memcpy(&hx, p, 2);
    std::memcpy(&hy, p + 2, 2);
    icon = IconFromImage(p + 4, size - 4, false, hx, hy);
  } else {
    icon = IconFromImage(p, size, true, 0, 0);
  }
  // Only a numeric name can be recorded as an id; for a text name the pointer value would be
  // meaningless.
  if (icon && IS_INTRESOURCE(name))
    vx::gdi::SetIconResourceId(icon, static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
  if (icon && shared) {
    vx::gdi::MarkIconShared(icon);
    (*cache)[{group, cx, cy}] = icon;
  }
  return icon;
}

}  // namespace

using vx::Entry;

HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const Entry* e = vx::Lookup(module, vx::KeyOf(type), vx::KeyOf(name), language);
  return reinterpret_cast<HRSRC>(const_cast<Entry*>(e));
}

// Takes name before type, the reverse of FindResourceExW. The -1 selects the language preference
// order in Lookup.
HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const Entry* e = vx::Lookup(module, vx::KeyOf(type), vx::KeyOf(name), -1);
  return reinterpret_cast<HRSRC>(const_cast<Entry*>(e));
}

// Nothing is loaded or allocated: the returned handle is the address of the data in the block.
// That is why LockResource can return its argument unchanged.
HGLOBAL WINAPI LoadResource(HMODULE, HRSRC res) {
  if (!res) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<uint8_t*>(reinterpret_cast<const Entry*>(res)->data);
}

LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE, HRSRC res) {
  if (!res) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const Entry*>(res)->size;
}

// There is nothing to release, and for this call FALSE is the result that means success.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

BOOL WINAPI EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
  if (!type || !proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  vx::Directory* dir = vx::DirectoryOf(module);
  if (!dir) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
  }
  vx::Key want = vx::KeyOf(type);
  // A name stored in several languages has several entries but is reported once. Names are
  // gathered before the first callback, and no lock is held here, so the callback may itself use
  // the resource functions.
  std::vector<const vx::Key*> seen;
  for (const Entry& e : dir->entries) {
    if (!vx::Same(e.type, want)) continue;
    if (std::any_of(seen.begin(), seen.end(), [&](const vx::Key* k) { return vx::Same(*k, e.name); })) continue;
    seen.push_back(&e.name);
  }
  if (seen.empty()) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  for (const vx::Key* k : seen) {
    // The callback receives a writable pointer, so it gets a copy and cannot alter the directory's
    // own key.
    std::u16string name = k->name;
    LPWSTR arg = k->isId ? MAKEINTRESOURCEW(k->id) : name.data();
    if (!proc(module, type, arg, param)) return FALSE;
  }
  return TRUE;
}

int WINAPI LoadStringW(HINSTANCE inst, UINT id, LPWSTR buffer, int max) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Strings are stored in blocks of 16, numbered from 1. Id 35 gives block (35 >> 4) + 1 = 3, and
  // 35 & 15 = 3 strings are skipped inside it.
  HRSRC res = FindResourceW(inst, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
  if (max > 0) buffer[0] = 0;
  if (!res) return 0;
  const auto* e = reinterpret_cast<const Entry*>(res);
  // A block holds 16 counted strings; walk to ours.
  size_t off = 0;
  for (UINT i = 0; i < (id & 15); ++i) {
    // off stays within e->size because each length is checked before it is added, so this unsigned
    // subtraction cannot wrap.
    if (e->size - off < 2) return 0;
    WORD n;
    std::memcpy(&n, e->data + off, 2);
    off += 2;
    if ((e->size - off) / 2 < n) return 0;
    off += static_cast<size_t>(n) * 2;
  }
  if (e->size - off < 2) return 0;
  WORD n;
  std::memcpy(&n, e->data + off, 2);
  off += 2;
  if ((e->size - off) / 2 < n) return 0;
  // An empty slot looks the same as a string that was not defined, so it is reported as missing.
  if (n == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  const WCHAR* text = reinterpret_cast<const WCHAR*>(e->data + off);
  // In this mode buffer is treated as storage for a pointer. The text has no terminating zero, so
  // the returned length is the only way to know its end.
  if (max == 0) {
    // The caller wants a pointer to the read-only text itself.
    std::memcpy(buffer, &text, sizeof text);
    return n;
  }
  if (max < 0) return 0;
  // Leaves room for the terminator. With max 1 nothing is copied, and the result is an empty
  // string and 0.
  int c = std::min<int>(n, max - 1);
  std::memcpy(buffer, text, static_cast<size_t>(c) * 2);
  buffer[c] = 0;
  return c;
}

HBITMAP WINAPI LoadBitmapW(HINSTANCE inst, LPCWSTR name) {
  return static_cast<HBITMAP>(LoadImageW(inst, name, IMAGE_BITMAP, 0, 0, 0));
}

HICON WINAPI LoadIconW(HINSTANCE inst, LPCWSTR name) {
  // A null instance means the system's own icons, which exist only under numeric ids, so a text
  // name is refused at once.
  if (!inst) {
    if (!IS_INTRESOURCE(name)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    HICON icon = SystemIcon(id);
    if (!icon) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return icon;
  }
  return static_cast<HICON>(LoadImageW(inst, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HANDLE WINAPI LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only icons and cursors get a default size. For bitmaps cx and cy play no part in loading, and
  // the picture keeps its own size.
  if ((cx == 0 && cy == 0) || (flags & LR_DEFAULTSIZE)) {
    if (type != IMAGE_BITMAP) cx = cy = 32;
  }
  if (flags & LR_LOADFROMFILE) {
    std::vector<uint8_t> file = ReadWholeFile(vx::WindowsToLinux(name), 64u << 20);
    if (file.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    if (type == IMAGE_BITMAP) {
      if (file.size() < sizeof(BITMAPFILEHEADER) || file[0] != 'B' || file[1] != 'M') return nullptr;
      return BitmapFromDib(file.data() + sizeof(BITMAPFILEHEADER), file.size() - sizeof(BITMAPFILEHEADER),
                           flags & LR_CREATEDIBSECTION);
    }
    // .ico/.cur: the directory's best entry.
    if (file.size() < 6) return nullptr;
    WORD count;
    std::memcpy(&count, file.data() + 4, 2);
    if ((file.size() - 6) / 16 < count || count == 0) return nullptr;
    int best = -1, bestScore = 0;
    for (WORD i = 0; i < count; ++i) {
      const uint8_t* e = file.data() + 6 + i * 16;
      int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
      int score = std::abs(w - cx) + std::abs(h - cy);
      // Strictly smaller, so the first of several equally close entries is kept. Depth is not
      // considered here, unlike in PickFromGroup.
      if (best < 0 || score < bestScore) {
        best = i;
        bestScore = score;
      }
    }
    const uint8_t* e = file.data() + 6 + best * 16;
    DWORD bytes, offset;
    WORD hx, hy;
    // For cursors these two fields hold the hot spot. In an icon file the same bytes mean
    // something else, so zeros are passed for icons below.
    std::memcpy(&hx, e + 4, 2);
    std::memcpy(&hy, e + 6, 2);
    std::memcpy(&bytes, e + 8, 4);
    std::memcpy(&offset, e + 12, 4);
    if (offset > file.size() || file.size() - offset < bytes) return nullptr;
    return IconFromImage(file.data() + offset, bytes, type == IMAGE_ICON, type == IMAGE_ICON ? 0 : hx,
                         type == IMAGE_ICON ? 0 : hy);
  }
  if (!inst && type == IMAGE_ICON && IS_INTRESOURCE(name)) {
    // The system's icons, as LoadIconW(NULL, ...) answers them.
    HICON icon = SystemIcon(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    // An id that is not a system icon falls through to the ordinary resource lookup.
    if (icon) return icon;
  }
  if (type == IMAGE_BITMAP) {
    HRSRC res = FindResourceW(inst, name, RT_BITMAP);
    if (!res) return nullptr;
    // An HRSRC is the address of an Entry, so data and size can be read directly.
    const auto* e = reinterpret_cast<const Entry*>(res);
    HBITMAP bm = BitmapFromDib(e->data, e->size, flags & LR_CREATEDIBSECTION);
    if (!bm) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return nullptr;
    }
    if (IS_INTRESOURCE(name))
      vx::gdi::SetBitmapResourceId(bm, static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    return bm;
  }
  return LoadIconResource(inst, name, type == IMAGE_CURSOR, cx, cy, flags & LR_SHARED);
}

extern "C" int WINAPI LoadStringA(HINSTANCE inst, UINT id, LPSTR buffer, int max) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (max > 0) buffer[0] = 0;
  const WCHAR* text = nullptr;
  // Asks LoadStringW for a pointer to the stored text by passing max as 0, which avoids a
  // temporary wide buffer. The length must go along to the conversion, since the text is not
  // terminated.
  int n = LoadStringW(inst, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text || max <= 0) return 0;
  return static_cast<int>(vx::CopyAnsiCut(std::u16string_view(text, static_cast<size_t>(n)), buffer,
                                          static_cast<size_t>(max)));
}

// The model's TrueType-to-printer-font substitution rows, kept only where the
// font module offers the printer font.
#include <cstring>
#include <vector>

#include "context/model_context.h"
#include "features/vocabulary.h"
#include "file_damage/file_damage.h"
#include "libloaderapi.h"
#include "model_defaults/model_defaults.h"
#include "stringapiset.h"

namespace {

// The font module beside `module`: its folder and the font module's name.
HMODULE LoadBeside(HMODULE module, LPCWSTR fontModule) {
  WCHAR path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  // A result equal to the buffer size means the path was cut off, so its folder cannot be relied
  // on.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  DWORD cut = n;
  while (cut > 0 && path[cut - 1] != u'\\' && path[cut - 1] != u'/') --cut;
  size_t len = 0;
  while (fontModule[len]) ++len;
  // The 1 is for the terminating zero, which the copy below takes along.
  if (cut + len + 1 > MAX_PATH) return nullptr;
  std::memcpy(path + cut, fontModule, (len + 1) * sizeof(WCHAR));
  // A font module that is there but is no module is noted as damaged.
  return Damage_LoadModule(path);
}

#pragma pack(push, 1)
// Rows are read from the model data as raw bytes, so packing and field sizes must match the stored
// layout.
struct SubListRow {
  CHAR trueType[32];
  CHAR printer[32];
};
#pragma pack(pop)
static_assert(sizeof(SubListRow) == 64);

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
  // An export that is not there gives null; XLFont_Open tests for that after binding all four.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

LONG DevMode_FontNameNumber(const CHAR (&name)[32]) {
  LONG sum = 0;
  // Bytes behind the terminating zero are added too, so equal names give equal sums only if their
  // padding is equal. The cast keeps high bytes positive: 0xE9 adds 233, not -23.
  for (CHAR c : name) sum += static_cast<unsigned char>(c);
  return sum;
}

// On success the caller holds the loaded module and must release it with FreeLibrary, after
// calling term if init succeeded.
bool XLFont_Open(HMODULE module, LPCWSTR fontModule, XLFontModule* out) {
  if (!fontModule || !fontModule[0] || !out) return false;
  HMODULE fonts = LoadBeside(module, fontModule);
  if (!fonts) return false;
  *out = {fonts, Bind<InitXLFontDataFn>(fonts, "InitXLFontData"), Bind<TermXLFontDataFn>(fonts, "TermXLFontData"),
          Bind<GetXLFontCountFn>(fonts, "GetXLFontCount"), Bind<GetXLFontDataFn>(fonts, "GetXLFontData")};
  if (out->init && out->term && out->count && out->data) return true;
  FreeLibrary(fonts);
  *out = {};
  return false;
}

int XLFont_ReadPrinterFonts(HMODULE module, LPCWSTR fontModule, PrinterFontSlot* slots, int capacity) {
  XLFontModule fonts{};
  if (!slots || capacity <= 0 || !XLFont_Open(module, fontModule, &fonts)) return -1;
  // Stays -1 when the module refuses to start, which tells that case from a module with 0 fonts.
  int n = -1;
  if (fonts.init(0)) {
    n = fonts.count() < capacity ? fonts.count() : capacity;
    for (int i = 0; i < n; ++i) {
      PrinterFontSlot& slot = slots[i];
      WORD ordinal = 0;
      std::memset(slot.name, 0, sizeof slot.name);
      fonts.data(static_cast<WORD>(i), &ordinal, slot.name, sizeof slot.name, nullptr);
      slot.name[31] = 0;  // the module may fill all 64 bytes
      // Only the low byte is kept: ordinal 0x0105 becomes typeface 5.
      slot.typeface = static_cast<uint8_t>(ordinal & 0xFF);
    }
    fonts.term();
  }
  FreeLibrary(fonts.module);
  return n;
}

void Qmd_LoadFontSubstitution(HMODULE module, QmdFile* file, LPCWSTR fontModule, OEMDEV* dev) {
  if (!file || !dev) return;
  XLFontModule m{};
  if (!XLFont_Open(module, fontModule, &m)) return;
  HMODULE fonts = m.module;
  auto term = m.term;
  auto count = m.count;
  auto data = m.data;
  // The module has to start before the rows in dev are touched, so that a failure up to here
  // leaves the present rows as they were.
  if (!m.init(0)) {
    FreeLibrary(fonts);
    return;
  }
  const WORD n = count();
  // From here on the old rows are gone: a missing node, or no row with a matching font, ends with
  // 0 rows.
  std::memset(dev->SubTTFontName, 0, sizeof dev->SubTTFontName);
  std::memset(dev->bySubPrnFontIndex, 0, sizeof dev->bySubPrnFontIndex);
  std::memset(dev->SubPrnFontName, 0, sizeof dev->SubPrnFontName);
  std::memset(dev->SubTTFontNameNumber, 0, sizeof dev->SubTTFontNameNumber);
  dev->SubFontEntryNum = 0;

  WORD rows = 0;
  const DWORD node = Qmd_FindNode(file, "XLFontSubList");
  // The font module's printer fonts, each read and converted once: a row
  // takes the first of them that bears its printer font's name.
  struct PrinterFont {
    WORD ordinal;
    CHAR ansi[33];
  };
  std::vector<PrinterFont> printerFonts;
  if (node) {
    printerFonts.reserve(n);
    for (WORD k = 0; k < n; ++k) {
      PrinterFont f{};
      WCHAR name[33] = {};  // 64 bytes of name and a terminator
      if (!data(k, &f.ordinal, name, 64, nullptr)) continue;
      name[32] = 0;
      size_t ascii = 0;
      while (name[ascii] && name[ascii] < 0x80) ++ascii;
      if (!name[ascii]) {
        // ASCII, which every code page keeps as it is.
        for (size_t i = 0; i < ascii && i < 32; ++i) f.ansi[i] = static_cast<CHAR>(name[i]);
      } else if (WideCharToMultiByte(CP_ACP, 0, name, -1, f.ansi, 32, nullptr, nullptr) == 0) {
        // The conversion fails when the ANSI name and its zero need more than 32 bytes; such a
        // font is left out and no row can match it.
        continue;
      }
      f.ansi[32] = 0;
      printerFonts.push_back(f);
    }
  }
  if (node) {
    Qmd_WalkEntries(file, node, [&](DWORD, DWORD entry) {
      if (rows >= kSubFontRows) return false;
      SubListRow row{};
      if (!Qmd_ReadBytes(file, entry, sizeof row, &row)) return true;
      // Either name may fill its field, so the last byte is given up for a zero and at most 31
      // characters count.
      row.trueType[31] = 0;
      row.printer[31] = 0;
      for (const PrinterFont& f : printerFonts) {
        if (!Keyword_EqualsNoCase(f.ansi, row.printer)) continue;
        std::memcpy(dev->SubTTFontName[rows], row.trueType, 32);
        std::memcpy(dev->SubPrnFontName[rows], row.printer, 32);
        dev->bySubPrnFontIndex[rows] = static_cast<BYTE>(f.ordinal);
        // Advances on a match only, so the kept rows lie without gaps and the row of a font the
        // module lacks is overwritten by the next match.
        ++rows;
        break;
      }
      return true;
    });
  }
  dev->SubFontEntryNum = rows;
  // Computed from the stored 32 bytes, so a change to how names are copied into the rows also
  // changes these numbers.
  for (WORD j = 0; j < rows; ++j) dev->SubTTFontNameNumber[j] = DevMode_FontNameNumber(dev->SubTTFontName[j]);
  // Must come before FreeLibrary, because the function lies in the module being released.
  term();
  FreeLibrary(fonts);
}

/*
 * Rewrites a dialog template so that its font fields name the system's GUI font.
 * DlgTemplate_LoadWithUiFont finds the resource, reads the font and runs DlgTemplate_Convert
 * twice, first without a buffer to learn the size and then into the caller's buffer. The
 * conversion walks the variable-length fields up to the font, replaces it and copies the items
 * behind it to a new aligned offset. Both functions return the size they need even when the buffer
 * is missing or too small, and 0 on failure.
 */
#include "page_framework/dlg_template.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

constexpr DWORD kDsSetFont = 0x40;
constexpr size_t kClassicHeader = 18;
constexpr size_t kExtendedHeader = 26;

// Reading byte by byte keeps unaligned template offsets valid.
uint16_t U16(const BYTE *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const BYTE *p) { return U16(p) | (uint32_t{U16(p + 2)} << 16); }
// Rounds up to a multiple of four: 50 becomes 52, and 52 stays.
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// The end of a name field (0x0000, 0xFFFF and an ordinal, or a string)
// starting at `at`; none when it runs past the end.
std::optional<size_t> SkipName(const BYTE *b, size_t size, size_t at) {
  if (at + 2 > size) return std::nullopt;
  const uint16_t first = U16(b + at);
  if (first == 0) return at + 2;
  if (first == 0xFFFF) return at + 4 <= size ? std::optional<size_t>(at + 4) : std::nullopt;
  for (size_t p = at; p + 2 <= size; p += 2)
    if (U16(b + p) == 0) return p + 2;
  return std::nullopt;
}

std::optional<size_t> SkipString(const BYTE *b, size_t size, size_t at) {
  for (size_t p = at; p + 2 <= size; p += 2)
    if (U16(b + p) == 0) return p + 2;
  return std::nullopt;
}

}  // namespace

// The result stays zeroed when the stock font cannot be read.
DlgUiFont DlgTemplate_GetUiFont() {
  DlgUiFont f{};
  LOGFONTW lf{};
  if (HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT); stock && GetObjectW(stock, sizeof lf, &lf) > 0) {
    // A face name that fills all 32 units has no terminator; DlgTemplate_Convert stops at the same
    // bound.
    size_t n = 0;
    while (n < 32 && lf.lfFaceName[n]) ++n;
    std::memcpy(f.face, lf.lfFaceName, n * sizeof(WCHAR));
    f.weight = static_cast<uint16_t>(lf.lfWeight);
    f.italic = lf.lfItalic;
    f.charSet = lf.lfCharSet;
    POINT pt{0, lf.lfHeight};
    if (HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr)) {
      SetMapMode(dc, MM_TWIPS);
      DPtoLP(dc, &pt, 1);
      DeleteDC(dc);
    }
    // A point is 20 twips, so 165 twips give 8 points. The sign is dropped because font heights
    // may be negative and MM_TWIPS turns the y axis upward.
    f.pointSize = static_cast<uint16_t>((pt.y < 0 ? -int64_t{pt.y} : pt.y) / 20);
  }
  return f;
}

size_t DlgTemplate_Convert(const BYTE *b, size_t size, const DlgUiFont &font, BYTE *out, size_t capacity) {
  if (!b || size < 4) return 0;
  // An extended template starts with version 1 and the signature 0xFFFF, where a classic one has
  // its style.
  const bool extended = U32(b) == 0xFFFF0001u;
  const size_t header = extended ? kExtendedHeader : kClassicHeader;
  if (size < header) return 0;
  const DWORD style = U32(b + (extended ? 12 : 0));
  if (!(style & kDsSetFont)) {
    if (out && capacity >= size) std::memcpy(out, b, size);
    return size;
  }
  // Menu, class and title, then the old font fields.
  std::optional<size_t> at = SkipName(b, size, header);
  if (at) at = SkipName(b, size, *at);
  if (at) at = SkipString(b, size, *at);
  if (!at) return 0;
  const size_t fontAt = *at;
  // The classic form stores only the point size before the face; the extended one adds weight,
  // italic and character set.
  const size_t fixedFont = extended ? 6 : 2;
  if (fontAt + fixedFont > size) return 0;
  std::optional<size_t> faceEnd = SkipString(b, size, fontAt + fixedFont);
  if (!faceEnd) return 0;
  // A template without items may end unaligned right after the face, and the limit keeps size -
  // itemsAt from wrapping below zero.
  const size_t itemsAt = std::min(Align4(*faceEnd), size);

  size_t faceUnits = 0;
  while (faceUnits < 32 && font.face[faceUnits]) ++faceUnits;
  const size_t newFaceEnd = fontAt + fixedFont + (faceUnits + 1) * 2;
  const size_t newItemsAt = Align4(newFaceEnd);
  // With the font at 30 in a classic template, an eight-letter face ends at 50 and the items start
  // at 52. If they started at 48 before, the result grows by 4 bytes.
  const size_t needed = newItemsAt + (size - itemsAt);
  if (!out || capacity < needed) return needed;

  // Leaves zeros in the padding between the face and the items.
  std::memset(out, 0, needed);
  std::memcpy(out, b, fontAt);
  BYTE *p = out + fontAt;
  auto put16 = [&](uint16_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p += 2;
  };
  put16(font.pointSize);
  if (extended) {
    put16(font.weight);
    *p++ = font.italic;
    *p++ = font.charSet;
  }
  for (size_t i = 0; i < faceUnits; ++i) put16(font.face[i]);
  put16(0);
  std::memcpy(out + newItemsAt, b + itemsAt, size - itemsAt);
  return needed;
}

uint32_t DlgTemplate_LoadWithUiFont(HINSTANCE module, int templateId, void *buffer, uint32_t bufferSize) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  if (!found) return 0;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const auto *bytes = loaded ? static_cast<const BYTE *>(LockResource(loaded)) : nullptr;
  if (!bytes || size == 0) return 0;
  const DlgUiFont font = DlgTemplate_GetUiFont();
  const size_t converted = DlgTemplate_Convert(bytes, size, font, nullptr, 0);
  if (converted == 0) return 0;
  // Asks for at least twice the resource size, so the value returned can exceed the converted
  // length: 60 bytes converting to 70 still need 120.
  const uint64_t needed = std::max<uint64_t>(uint64_t{size} * 2, converted);
  if (needed > 0xFFFFFFFFu) return 0;
  if (!buffer || bufferSize < needed) return static_cast<uint32_t>(needed);
  std::memset(buffer, 0, bufferSize);
  DlgTemplate_Convert(bytes, size, font, static_cast<BYTE *>(buffer), bufferSize);
  return static_cast<uint32_t>(needed);
}

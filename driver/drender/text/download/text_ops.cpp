// PCL XL writers of the text output.
#include "text_ops.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/state/gfx_raster.h"
#include "gfx/state/gfx_state.h"
#include "output/out_buffer.h"

namespace vx::render {

// Writes the PCL XL attribute and operator sequences for font downloads, font selection and text
// into the sink held by the PDEV's text state, which is created on first use. The character block
// flag lives in that state between calls: XL_DownloadChar opens a block and leaves it open, and
// XL_EndChar has to close it before characters of another font follow. Header and character
// writers also add to the state's font memory count.
TextState* Txt_State(PDEV* pdev) {
  if (!pdev) return nullptr;
  if (!pdev->textState) {
    auto* st = new (std::nothrow) TextState();
    if (!st) return nullptr;
    st->sink = std::make_unique<GfxOut>(pdev);
    pdev->textState = st;
  }
  return static_cast<TextState*>(pdev->textState);
}

// The pointer is cleared so that a later Txt_State call builds a new state instead of returning
// the freed one.
void Txt_FreeState(PDEV* pdev) {
  delete static_cast<TextState*>(pdev->textState);
  pdev->textState = nullptr;
}

XlSink& Txt_Sink(PDEV* pdev) {
  // Without memory for the state nothing can be tracked, so nothing is written.
  struct NullSink : XlSink {
    void Write(const void*, size_t) override {}
  };
  static NullSink none;
  TextState* st = Txt_State(pdev);
  return st ? *st->sink : static_cast<XlSink&>(none);
}

namespace {
// Only adds to the count; without a state the charge is dropped, just as the output is.
void Charge(PDEV* pdev, uint32_t n) {
  if (TextState* st = Txt_State(pdev)) st->memoryUsed += n;
}
void WriteNameAttr(XlSink& s, std::string_view name) {
  XL_WriteName(s, name);
  XL_WriteAttrId(s, xlattr::FontName, true);
}
}  // namespace

void XL_RemoveFont(PDEV* pdev, std::string_view fontName) {
  XlSink& s = Txt_Sink(pdev);
  WriteNameAttr(s, fontName);
  XL_WriteOperator(s, xlop::RemoveFont);
}

void XL_EndChar(PDEV* pdev) {
  TextState* st = Txt_State(pdev);
  // With no block open nothing is written or charged, so callers need not track the block
  // themselves.
  if (!st || !st->charBlockOpen) return;
  XL_WriteOperator(Txt_Sink(pdev), xlop::EndChar);
  st->charBlockOpen = false;
  Charge(pdev, 1);
}

void XL_ReadFontHeader(PDEV* pdev, std::span<const uint8_t> data) {
  XlSink& s = Txt_Sink(pdev);
  Charge(pdev, static_cast<uint32_t>(data.size()));
  // The length attribute has 16 bits, so a caller must split a longer header into pieces of at
  // most 65,535 bytes.
  XL_WriteUInt16(s, static_cast<uint16_t>(data.size()));
  XL_WriteAttrId(s, xlattr::FontHeaderLength, true);
  XL_WriteOperator(s, xlop::ReadFontHeader);
  XL_WriteData(s, data, true);
}

void XL_DownloadChar(PDEV* pdev, std::string_view fontName, uint16_t charCode, std::span<const uint8_t> data,
                     bool isBitmap) {
  TextState* st = Txt_State(pdev);
  XlSink& s = Txt_Sink(pdev);
  Charge(pdev, 3);
  // The name goes out only with BeginChar. While a block is open `fontName` is ignored and the
  // character joins the font that opened it.
  if (st && !st->charBlockOpen) {
    WriteNameAttr(s, fontName);
    XL_WriteOperator(s, xlop::BeginChar);
    st->charBlockOpen = true;
  }
  XL_WriteUInt16(s, charCode);
  XL_WriteAttrId(s, xlattr::CharCode, true);
  XL_WriteUInt32(s, static_cast<uint32_t>(data.size()));
  XL_WriteAttrId(s, xlattr::CharDataSize, true);
  XL_WriteOperator(s, xlop::ReadChar);
  // A bitmap of 255 bytes still fits the one-byte length; 256 bytes need the four-byte one.
  const bool longForm = !isBitmap || data.size() >= 256;
  // The 5 or 2 is the data tag plus its length field. With the 3 charged above, a 100-byte bitmap
  // character costs 3 + 13 + 2 + 100 = 118.
  Charge(pdev, 13 + (longForm ? 5 : 2) + static_cast<uint32_t>(data.size()));
  XL_WriteData(s, data, longForm);
}

void XL_SetFont(PDEV* pdev, const FontSelection& font) {
  XlSink& s = Txt_Sink(pdev);
  // strnlen stops at the array's end, so a name that fills all 64 bytes needs no terminator.
  WriteNameAttr(s, std::string_view(font.name, strnlen(font.name, sizeof font.name)));
  XL_WriteUInt16(s, font.charSize);
  XL_WriteAttrId(s, xlattr::CharSize, true);
  XL_WriteUInt16(s, font.symbolSet);
  XL_WriteAttrId(s, xlattr::SymbolSet, true);
  XL_WriteOperator(s, xlop::SetFont);
}

// A character other than blanks: one byte per character unless `wide`;
// glyph indices always draw; Shift-JIS text also knows its full-width blank.
bool Txt_HasVisibleChars(bool wide, bool always, bool fullWidthBlanks, const void* data, uint32_t count) {
  if (always) return true;
  if (!data) return false;
  if (wide) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t c;
      // Copied bytewise because `data` need not be aligned for 16-bit reads.
      std::memcpy(&c, p + size_t{i} * 2, 2);
      if (c == 13 || c == 32) continue;
      // 0x8140 is the Shift-JIS full-width blank, 0x0D0A a carriage return and line feed packed
      // into one unit.
      if (fullWidthBlanks && (c == 0x8140 || c == 0x0D0A)) continue;
      return true;
    }
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  // Codes 9 to 13, tab through carriage return, count as blank here, whereas the wide branch skips
  // only 13 and 32.
  for (uint32_t i = 0; i < count; ++i)
    if (p[i] != 32 && (p[i] < 9 || p[i] > 13)) return true;
  return false;
}

void XL_Text(PDEV* pdev, bool wide, bool always, bool fullWidthBlanks, std::span<const uint8_t> narrow,
             std::span<const uint16_t> wideText, std::span<const int16_t> xSpacing, std::span<const int16_t> ySpacing) {
  XlSink& s = Txt_Sink(pdev);
  const size_t count = wide ? wideText.size() : narrow.size();
  // Text that shows on the page keeps the page from counting as blank; text
  // drawn in white or a white pattern, blanks and the interface's own
  // drawing do not.
  GfxState& g = Gfx_State(pdev);
  // The flag tests come before the scan, so once the page is marked later text is not searched
  // again.
  if (pdev->settings.docDMode.oemDev.bStopBlankPaper && !(g.markFlags & kMarkText) && !g.brushPaintsWhite &&
      XL_CountsAsMark(pdev) &&
      Txt_HasVisibleChars(wide, always, fullWidthBlanks, wide ? static_cast<const void*>(wideText.data()) : narrow.data(),
                          static_cast<uint32_t>(count)))
    g.markFlags |= kMarkText;
  auto any = [](std::span<const int16_t> v) {
    for (int16_t x : v)
      if (x) return true;
    return false;
  };
  const bool spaced = count > 1;
  // Decided over the whole text, so a split text carries its spacing array in each piece that has
  // elements left, even where those are all zero.
  const bool xs = spaced && any(xSpacing), ys = spaced && any(ySpacing);
  // An array holds at most 65,535 elements: longer text goes out as
  // consecutive Text operators, each moving the cursor on for the next.
  size_t at = 0;
  // 70,000 characters go out as 65,535 and then 4,465. The test at the end means empty text still
  // writes one Text operator.
  do {
    const auto n16 = static_cast<uint16_t>(std::min<size_t>(count - at, 0xFFFF));
    if (wide)
      XL_WriteUInt16Array(s, wideText.data() + at, n16);
    else
      XL_WriteUByteArray(s, narrow.data() + at, n16);
    XL_WriteAttrId(s, xlattr::TextData, true);
    // Counts the spacing elements belonging to this piece. An array shorter than the text gives
    // fewer, and 0 once `at` has passed its end.
    auto slice = [&](std::span<const int16_t> v) {
      return static_cast<uint16_t>(at < v.size() ? std::min<size_t>(v.size() - at, n16) : 0);
    };
    if (xs) {
      // Clamping the offset keeps the pointer no further than one past the array's end.
      XL_WriteSInt16Array(s, xSpacing.data() + std::min(at, xSpacing.size()), slice(xSpacing));
      XL_WriteAttrId(s, xlattr::XSpacingData, true);
    }
    if (ys) {
      XL_WriteSInt16Array(s, ySpacing.data() + std::min(at, ySpacing.size()), slice(ySpacing));
      XL_WriteAttrId(s, xlattr::YSpacingData, true);
    }
    XL_WriteOperator(s, xlop::Text);
    at += n16;
  } while (at < count);
}

}  // namespace vx::render

// The PCL XL stream encoder (little-endian binding).
#include "xl_encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace vx::render {

// Turns numbers, arrays, names and whole stream definitions into PCL XL bytes and appends them to
// the caller's XlSink. Short fixed sequences are put together in Bytes and leave in one Write;
// array elements, names and captured stream data follow in further writes. The encoder keeps no
// state of its own between calls, so the order of calls is the order in the stream: a value first,
// then the attribute id that names it, and the operator after its attributes. The tag table
// follows the order of XlTypeIndex, and a change to one must be made in the other.
const uint8_t kXlTags[kXlTypeCount] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xE0, 0xE1, 0xE2,
                                       0xE3, 0xE4, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xFA, 0xFB, 0xF8, 0xF9, 0xC5, 0xD5};

namespace {

// A small stack buffer assembling one operator's fixed part.
class Bytes {
 public:
  // Bytes past the 48th are dropped without a sign, so a chain must stay within that; the longest
  // here, in XL_BeginSession, takes 16.
  Bytes& u8(uint8_t v) {
    if (n_ < sizeof(b_)) b_[n_++] = v;
    return *this;
  }
  // Low byte first: 0x1234 goes out as 34 12. Signed callers cast to uint16_t beforehand, which
  // keeps the two's complement bits, so -1 becomes FF FF.
  Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  Bytes& tag(XlTypeIndex t) { return u8(kXlTags[t]); }
  // Follows the value it names: id 37 gives F8 25.
  Bytes& attr(uint8_t id) { return tag(kXlAttrUByte).u8(id); }
  void send(XlSink& s) const { s.Write(b_, n_); }

 private:
  uint8_t b_[48];
  size_t n_ = 0;
};

// Copies the bits instead of converting the number: 1.0 gives 0x3F800000, sent as 00 00 80 3F.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

constexpr char kEmbeddedHeader[] = ") HP-PCL XL;2;1\n";
// The terminating null is left out, which makes 16 bytes; XL_DefineStream adds them to the length
// it declares.
constexpr uint32_t kEmbeddedHeaderLength = sizeof(kEmbeddedHeader) - 1;

// The count is in elements, not bytes: three uint16 values give C9 C1 03 00 and then six bytes.
template <typename T>
void WriteArray(XlSink& s, XlTypeIndex tag, const T* elements, uint16_t count) {
  Bytes b;
  b.tag(tag).tag(kXlUInt16).u16(count);
  b.send(s);
  // Elements go out in little-endian order in blocks of a fixed stack buffer.
  uint8_t buf[256];
  size_t n = 0;
  for (uint16_t i = 0; i < count; ++i) {
    auto v = static_cast<std::make_unsigned_t<T>>(elements[i]);
    for (size_t k = 0; k < sizeof(T); ++k) buf[n++] = static_cast<uint8_t>(v >> (8 * k));
    // Flushes as soon as another element would not fit, so an element is never split; with
    // two-byte elements that is after every 128.
    if (n + sizeof(T) > sizeof buf) {
      s.Write(buf, n);
      n = 0;
    }
  }
  // Nothing is left for an empty array or when the last block was just flushed.
  if (n) s.Write(buf, n);
}

}  // namespace

void XL_WriteAttrId(XlSink& s, uint8_t value, bool isAttribute) {
  Bytes b;
  b.tag(isAttribute ? kXlAttrUByte : kXlUByte).u8(value);
  b.send(s);
}
void XL_WriteUByte(XlSink& s, uint8_t v) { XL_WriteAttrId(s, v, false); }
void XL_WriteUInt16(XlSink& s, uint16_t v) { Bytes().tag(kXlUInt16).u16(v).send(s); }
void XL_WriteUInt32(XlSink& s, uint32_t v) { Bytes().tag(kXlUInt32).u32(v).send(s); }
void XL_WriteSInt16(XlSink& s, int16_t v) { Bytes().tag(kXlSInt16).u16(static_cast<uint16_t>(v)).send(s); }
void XL_WriteReal32(XlSink& s, float v) { Bytes().tag(kXlReal32).u32(FloatBits(v)).send(s); }
void XL_WriteUInt16XY(XlSink& s, uint16_t x, uint16_t y) { Bytes().tag(kXlUInt16XY).u16(x).u16(y).send(s); }
void XL_WriteSInt16XY(XlSink& s, int16_t x, int16_t y) {
  Bytes().tag(kXlSInt16XY).u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)).send(s);
}
void XL_WriteReal32XY(XlSink& s, float x, float y) {
  Bytes().tag(kXlReal32XY).u32(FloatBits(x)).u32(FloatBits(y)).send(s);
}
void XL_WriteUInt16Box(XlSink& s, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  Bytes().tag(kXlUInt16Box).u16(x1).u16(y1).u16(x2).u16(y2).send(s);
}
void XL_WriteSInt16Box(XlSink& s, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Bytes()
      .tag(kXlSInt16Box)
      .u16(static_cast<uint16_t>(x1))
      .u16(static_cast<uint16_t>(y1))
      .u16(static_cast<uint16_t>(x2))
      .u16(static_cast<uint16_t>(y2))
      .send(s);
}
void XL_WriteOperator(XlSink& s, uint8_t op) { s.Write(&op, 1); }

void XL_WriteUByteArray(XlSink& s, const uint8_t* bytes, uint16_t length) {
  // An empty array still needs its tag and a zero count, C8 C1 00 00; the pointer is not used then
  // and may be null.
  Bytes().tag(kXlUByteArray).tag(kXlUInt16).u16(length).send(s);
  if (length) s.Write(bytes, length);
}
void XL_WriteUInt16Array(XlSink& s, const uint16_t* elements, uint16_t count) {
  WriteArray(s, kXlUInt16Array, elements, count);
}
void XL_WriteSInt16Array(XlSink& s, const int16_t* elements, uint16_t count) {
  WriteArray(s, kXlSInt16Array, elements, count);
}
void XL_WriteName(XlSink& s, std::string_view name) {
  // Cut before the cast to 16 bits, where a length of 65,536 would turn into 0 while the text
  // still followed.
  if (name.size() > 0xFFFF) name = name.substr(0, 0xFFFF);
  XL_WriteUByteArray(s, reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint16_t>(name.size()));
}

void XL_WriteDataLength(XlSink& s, uint32_t length, bool alwaysLong) {
  // A length of 255 gives FB FF, while 256 gives FA 00 01 00 00.
  if (!alwaysLong && length < 256)
    Bytes().tag(kXlDataLengthByte).u8(static_cast<uint8_t>(length)).send(s);
  else
    Bytes().tag(kXlDataLength).u32(length).send(s);
}
void XL_WriteData(XlSink& s, std::span<const uint8_t> data, bool alwaysLong) {
  XL_WriteDataLength(s, static_cast<uint32_t>(data.size()), alwaysLong);
  if (!data.empty()) s.Write(data.data(), data.size());
}

void XL_WriteStreamHeader(XlSink& s, unsigned protocolClass, unsigned revision) {
  char line[64];
  int n = std::snprintf(line, sizeof line, ") HP-PCL XL;%u;%u;\n", protocolClass, revision);
  // The longest possible line has 35 characters, so it fits the buffer and n is the number of
  // characters really stored.
  if (n > 0) s.Write(line, static_cast<size_t>(n));
}

void XL_BeginSession(XlSink& s, uint16_t resoH, uint16_t resoV, bool portrait) {
  // At 600 by 1200, landscape writes 1200 and then 600.
  uint16_t x = portrait ? resoH : resoV, y = portrait ? resoV : resoH;
  Bytes()
      .tag(kXlUInt16XY).u16(x).u16(y).attr(xlattr::UnitsPerMeasure)
      .tag(kXlUByte).u8(0).attr(xlattr::Measure)
      .tag(kXlUByte).u8(2).attr(xlattr::ErrorReport)
      .u8(xlop::BeginSession)
      .send(s);
}
void XL_OpenDataSource(XlSink& s) {
  Bytes()
      .tag(kXlUByte).u8(0).attr(xlattr::SourceType)
      .tag(kXlUByte).u8(1).attr(xlattr::DataOrg)
      .u8(xlop::OpenDataSource)
      .send(s);
}
void XL_EndSession(XlSink& s) { Bytes().u8(xlop::CloseDataSource).u8(xlop::EndSession).send(s); }

void XL_SetPageOrigin(XlSink& s, int16_t x, int16_t y) {
  Bytes()
      .tag(kXlSInt16XY).u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)).attr(xlattr::PageOrigin)
      .u8(xlop::SetPageOrigin)
      .send(s);
}
void XL_SetPageRotation(XlSink& s, int16_t angle) {
  Bytes().tag(kXlSInt16).u16(static_cast<uint16_t>(angle)).attr(xlattr::PageAngle).u8(xlop::SetPageRotation).send(s);
}
void XL_SetPageScale(XlSink& s, int32_t sx, int32_t sy) {
  Bytes()
      .tag(kXlReal32XY).u32(Cmn_MicroToFloatBits(sx)).u32(Cmn_MicroToFloatBits(sy)).attr(xlattr::PageScale)
      .u8(xlop::SetPageScale)
      .send(s);
}
void XL_PopGS(XlSink& s) {
  // Values remembered since the matching PushGS describe a state the printer is about to drop;
  // relying on them could leave out a setting that is needed again.
  s.ResetStateCache();
  XL_WriteOperator(s, xlop::PopGS);
}

void XL_ExecStream(XlSink& s, std::string_view name) {
  // The name is the value of the StreamName attribute, so it has to precede the attribute id.
  XL_WriteName(s, name);
  Bytes().attr(xlattr::StreamName).u8(xlop::ExecStream).send(s);
}
void XL_RemoveStream(XlSink& s, std::string_view name) {
  XL_WriteName(s, name);
  Bytes().attr(xlattr::StreamName).u8(xlop::RemoveStream).send(s);
}

bool XL_DefineStream(XlSink& s, std::string_view name, XlChunkSource& source) {
  // Read once, so that the declared length and the copy loop agree.
  const uint32_t n = source.Size();
  // The embedded length is 32 bits wide: a capture that cannot fit is refused.
  if (n > UINT32_MAX - kEmbeddedHeaderLength) return false;
  XL_WriteName(s, name);
  Bytes().attr(xlattr::StreamName).u8(xlop::BeginStream).send(s);
  const uint32_t total = n + kEmbeddedHeaderLength;
  Bytes().tag(kXlUInt32).u32(total).attr(xlattr::StreamDataLength).u8(xlop::ReadStream).send(s);
  // The total stands both in StreamDataLength and here, in the four-byte form even when small: 100
  // captured bytes give a total of 116, or FA 74 00 00 00.
  XL_WriteDataLength(s, total, true);
  s.Write(kEmbeddedHeader, kEmbeddedHeaderLength);
  uint8_t chunk[4096];
  bool ok = true;
  for (uint32_t off = 0; off < n;) {
    // The last chunk takes what is left: 10,000 bytes go as 4096, 4096 and 1808.
    uint32_t len = std::min<uint32_t>(n - off, sizeof chunk);
    if (!source.Read(off, chunk, len)) {
      // EndStream is still written after this, but fewer bytes than declared have gone out, which
      // the false result reports.
      ok = false;
      break;
    }
    s.Write(chunk, len);
    off += len;
  }
  XL_WriteOperator(s, xlop::EndStream);
  return ok;
}

namespace {
// Lets captured bytes in memory use the same chunk loop as other sources. It only views the bytes,
// which must outlive it.
class SpanSource : public XlChunkSource {
 public:
  explicit SpanSource(std::span<const uint8_t> b) : b_(b) {}
  uint32_t Size() const override { return static_cast<uint32_t>(std::min<size_t>(b_.size(), UINT32_MAX)); }
  bool Read(uint32_t offset, void* out, uint32_t length) override {
    // Added as size_t, so a large offset plus a length does not wrap at 32 bits and pass the test.
    if (size_t(offset) + length > b_.size()) return false;
    std::memcpy(out, b_.data() + offset, length);
    return true;
  }

 private:
  std::span<const uint8_t> b_;
};
}  // namespace

bool XL_DefineStream(XlSink& s, std::string_view name, std::span<const uint8_t> captured) {
  if (captured.size() > UINT32_MAX - kEmbeddedHeaderLength) return false;
  SpanSource src(captured);
  return XL_DefineStream(s, name, src);
}

uint32_t XL_ParseDecimal(std::string_view text) {
  // Ten positions fit the weight table; a longer text or a sum beyond 32
  // bits saturates instead of wrapping into an unrelated number.
  if (text.size() > 10) return UINT32_MAX;
  uint64_t value = 0, weight = 1;
  for (size_t i = text.size(); i > 0; --i, weight *= 10) {
    // A character whose low nibble is above 9 adds nothing but keeps its place: "1:2" gives 102.
    uint32_t d = static_cast<uint8_t>(text[i - 1]) & 0x0F;
    if (d <= 9) value += d * weight;
  }
  return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}
uint32_t XL_ParseDecimal(const char* text) { return text ? XL_ParseDecimal(std::string_view(text)) : 0; }

bool XL_IsVendorUniqueText(const char* text) { return text && std::strncmp(text, "VDU/", 4) == 0; }

void XL_WriteVendorUnique(XlSink& s, const char* text) {
  if (XL_IsVendorUniqueText(text)) {
    std::string_view rest(text + 4);
    while (!rest.empty()) {
      size_t us = rest.find('_');
      // An item without its underscore or closing slash ends the scan; the items before it have
      // already been written.
      if (us == std::string_view::npos) break;
      // Searched from behind the underscore, so a stray slash before it becomes part of the kind:
      // in "12/200_A/" the kind is "12/200", which is too long and skipped.
      size_t sl = rest.find('/', us + 1);
      if (sl == std::string_view::npos) break;
      std::string_view kind = rest.substr(0, us), value = rest.substr(us + 1, sl - us - 1);
      // Removed before the length test, since the continue would otherwise meet the same item for
      // ever.
      rest.remove_prefix(sl + 1);
      if (kind.size() > 3 || value.size() > 31) continue;  // over-long items are not valid model data
      switch (static_cast<uint8_t>(XL_ParseDecimal(kind))) {
        case 194: XL_WriteUInt32(s, XL_ParseDecimal(value)); break;
        case 200: XL_WriteName(s, value); break;
        case 248: XL_WriteAttrId(s, static_cast<uint8_t>(XL_ParseDecimal(value)), true); break;
        default: break;
      }
    }
  }
  // Written for null or other text too, then without attributes. "VDU/200_ABC/248_139/" gives C8
  // C1 03 00 41 42 43, F8 8B and this operator.
  XL_WriteOperator(s, xlop::VendorUnique);
}

uint32_t Cmn_MicroToFloatBits(int32_t v) {
  // Divided as double, which holds every int32_t exactly, and narrowed afterwards: 1,500,000 gives
  // 1.5, or 0x3FC00000.
  return FloatBits(static_cast<float>(static_cast<double>(v) / 1000000.0));
}

}  // namespace vx::render

// The PCL XL stream encoder: data-type tags, values, attributes, arrays,
// embedded data, the stream header and session operators, page transforms,
// named streams and vendor-unique sequences from model data.
//
// Every writer appends to an XlSink (the printer output buffer or the active
// spool buffer).  The writers never fail on their own: a sink that cannot
// deliver records that itself and drops later bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vx::render {

class XlSink {
 public:
  virtual ~XlSink() = default;
  virtual void Write(const void* bytes, size_t length) = 0;
  // Forget every remembered graphics-state value (after PopGS the printer's
  // state is no longer what the cache says).
  virtual void ResetStateCache() {}
};

// Data-type tags, indexed as the encoder's table.
enum XlTypeIndex : uint8_t {
  kXlUByte, kXlUInt16, kXlUInt32, kXlSInt16, kXlSInt32, kXlUByteXY, kXlUInt16XY, kXlUInt32XY, kXlSInt16XY,
  kXlSInt32XY, kXlUByteBox, kXlUInt16Box, kXlUInt32Box, kXlSInt16Box, kXlSInt32Box, kXlUByteArray,
  kXlUInt16Array, kXlUInt32Array, kXlSInt16Array, kXlSInt32Array, kXlDataLength, kXlDataLengthByte,
  kXlAttrUByte, kXlAttrUInt16, kXlReal32, kXlReal32XY, kXlTypeCount
};
extern const uint8_t kXlTags[kXlTypeCount];

// Operator bytes the driver writes.
namespace xlop {
enum : uint8_t {
  BeginSession = 0x41, EndSession = 0x42, BeginPage = 0x43, EndPage = 0x44, VendorUnique = 0x46,
  OpenDataSource = 0x48, CloseDataSource = 0x49, BeginFontHeader = 0x4F, ReadFontHeader = 0x50,
  EndFontHeader = 0x51, BeginChar = 0x52, ReadChar = 0x53, EndChar = 0x54, RemoveFont = 0x55, BeginStream = 0x5B,
  ReadStream = 0x5C, EndStream = 0x5D, ExecStream = 0x5E, RemoveStream = 0x5F, PopGS = 0x60, PushGS = 0x61,
  SetClipReplace = 0x62, SetBrushSource = 0x63, SetCharAngle = 0x64, SetCharScale = 0x65, SetCharShear = 0x66,
  SetClipIntersect = 0x67, SetClipRectangle = 0x68, SetClipToPage = 0x69, SetColorSpace = 0x6A, SetCursor = 0x6B,
  SetCursorRel = 0x6C, SetFillMode = 0x6E, SetFont = 0x6F, SetLineDash = 0x70, SetLineCap = 0x71,
  SetLineJoin = 0x72, SetMiterLimit = 0x73, SetPageDefaultCTM = 0x74, SetPageOrigin = 0x75, SetPageRotation = 0x76,
  SetPageScale = 0x77, SetPaintTxMode = 0x78, SetPenSource = 0x79, SetPenWidth = 0x7A, SetROP = 0x7B,
  SetSourceTxMode = 0x7C, SetCharBoldValue = 0x7D, SetClipMode = 0x7F, CloseSubPath = 0x84, NewPath = 0x85,
  PaintPath = 0x86, BezierPath = 0x93, BezierRelPath = 0x95, LinePath = 0x9B, LineRelPath = 0x9D,
  Rectangle = 0xA0, RectanglePath = 0xA1, Text = 0xA8, BeginImage = 0xB0, ReadImage = 0xB1, EndImage = 0xB2,
  BeginRastPattern = 0xB3, ReadRastPattern = 0xB4, EndRastPattern = 0xB5,
};
}  // namespace xlop

// Line cap and join styles.
constexpr uint8_t kXlButtCap = 0, kXlRoundCap = 1, kXlSquareCap = 2;
constexpr uint8_t kXlMiterJoin = 0, kXlRoundJoin = 1, kXlBevelJoin = 2;

// Attribute ids the driver writes.
namespace xlattr {
enum : uint8_t {
  PaletteDepth = 2, ColorSpace = 3, NullBrush = 4, NullPen = 5, PaletteData = 6, PatternSelectID = 8,
  GrayLevel = 9, RGBColor = 11, MediaSize = 37, MediaSource = 38, MediaType = 39, Orientation = 40,
  PageAngle = 41, PageOrigin = 42, PageScale = 43, ROP3 = 44, TxMode = 45, PageCopies = 49, SimplexPageMode = 52,
  DuplexPageMode = 53, BoundingBox = 66, DashOffset = 67, EndPoint = 69, FillMode = 70, LineCapStyle = 71,
  LineJoinStyle = 72, MiterLength = 73, LineDashStyle = 74, PenWidth = 75, Point = 76, NumberOfPoints = 77, SolidLine = 78,
  PointType = 80, ClipRegion = 83, ClipMode = 84, ColorDepth = 98, BlockHeight = 99, ColorMapping = 100,
  CompressMode = 101, DestinationSize = 103, PatternPersistence = 104, PatternDefineID = 105, SourceHeight = 107,
  SourceWidth = 108, StartLine = 109, DataOrg = 130, Measure = 134, SourceType = 136, UnitsPerMeasure = 137,
  StreamName = 139, StreamDataLength = 140, ErrorReport = 143, CharAngle = 161, CharCode = 162,
  CharDataSize = 163, CharScale = 164, CharShear = 165, CharSize = 166, FontHeaderLength = 167, FontName = 168,
  FontFormat = 169, SymbolSet = 170, TextData = 171, XSpacingData = 175, YSpacingData = 176, CharBoldValue = 177,
};
}  // namespace xlattr

// Scalars and pairs.  With isAttribute an attribute id (F8 id), else a ubyte value.
void XL_WriteAttrId(XlSink& s, uint8_t value, bool isAttribute);
void XL_WriteUByte(XlSink& s, uint8_t v);
void XL_WriteUInt16(XlSink& s, uint16_t v);
void XL_WriteUInt32(XlSink& s, uint32_t v);
void XL_WriteSInt16(XlSink& s, int16_t v);
void XL_WriteReal32(XlSink& s, float v);
void XL_WriteUInt16XY(XlSink& s, uint16_t x, uint16_t y);
void XL_WriteSInt16XY(XlSink& s, int16_t x, int16_t y);
void XL_WriteReal32XY(XlSink& s, float x, float y);
void XL_WriteUInt16Box(XlSink& s, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
void XL_WriteSInt16Box(XlSink& s, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void XL_WriteOperator(XlSink& s, uint8_t op);

// Arrays: tag, uint16 element count, elements.
void XL_WriteUByteArray(XlSink& s, const uint8_t* bytes, uint16_t length);
void XL_WriteUInt16Array(XlSink& s, const uint16_t* elements, uint16_t count);
void XL_WriteSInt16Array(XlSink& s, const int16_t* elements, uint16_t count);
// A name as a ubyte_array of its characters (no terminator), at most 65,535.
void XL_WriteName(XlSink& s, std::string_view name);

// Embedded data: FB + 1-byte length below 256 (unless alwaysLong), else FA + 4-byte length.
void XL_WriteDataLength(XlSink& s, uint32_t length, bool alwaysLong);
void XL_WriteData(XlSink& s, std::span<const uint8_t> data, bool alwaysLong);

// ") HP-PCL XL;<class>;<revision>;" and a line feed.
void XL_WriteStreamHeader(XlSink& s, unsigned protocolClass, unsigned revision);
// BeginSession: UnitsPerMeasure is (resoH, resoV) in portrait (nOrientation 1), else swapped.
void XL_BeginSession(XlSink& s, uint16_t resoH, uint16_t resoV, bool portrait);
void XL_OpenDataSource(XlSink& s);
// CloseDataSource, EndSession.
void XL_EndSession(XlSink& s);

void XL_SetPageOrigin(XlSink& s, int16_t x, int16_t y);
void XL_SetPageRotation(XlSink& s, int16_t angle);
// Factors in millionths (1,000,000 = 100 %).
void XL_SetPageScale(XlSink& s, int32_t sx, int32_t sy);
void XL_PopGS(XlSink& s);

void XL_ExecStream(XlSink& s, std::string_view name);
void XL_RemoveStream(XlSink& s, std::string_view name);
// Defines a named stream from captured bytes: BeginStream, ReadStream with the
// embedded header ") HP-PCL XL;2;1\n" before the bytes, EndStream.  The
// captured bytes are read through `read` in chunks of at most 64 KiB; a chunk
// reader that fails pads nothing and answers false (the stream is then cut
// short and the caller must fail the job).
class XlChunkSource {
 public:
  virtual ~XlChunkSource() = default;
  virtual uint32_t Size() const = 0;
  virtual bool Read(uint32_t offset, void* out, uint32_t length) = 0;
};
bool XL_DefineStream(XlSink& s, std::string_view name, XlChunkSource& source);
bool XL_DefineStream(XlSink& s, std::string_view name, std::span<const uint8_t> captured);

// Decimal text read from the right: the low nibble of each character if <= 9
// times 10^k.  A text of more than ten characters, or a sum beyond 32 bits,
// saturates at 0xFFFFFFFF.
uint32_t XL_ParseDecimal(const char* text);
uint32_t XL_ParseDecimal(std::string_view text);
bool XL_IsVendorUniqueText(const char* text);
// "VDU/" {kind "_" value "/"}*: 194 uint32, 200 ubyte_array, 248 attribute id,
// then the VendorUnique operator.  Items with a kind over 3 or a value over
// 31 characters are skipped.
void XL_WriteVendorUnique(XlSink& s, const char* text);

// The IEEE-754 single-precision bits of v / 1,000,000.
uint32_t Cmn_MicroToFloatBits(int32_t v);

}  // namespace vx::render

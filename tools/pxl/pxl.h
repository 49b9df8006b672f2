// Reading PCL XL jobs: the job framing (UEL, PJL lines, the stream header),
// the binary operator stream (little-endian binding) and, through the
// protocol's tables, every rule a printer applies to the operators.  Everything here is bounded against any
// bytes: errors carry the byte offset and the reason.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pxl {

// Data types of values.
enum class Type : uint8_t { UByte, UInt16, UInt32, SInt16, SInt32, Real32 };
enum class Shape : uint8_t { Scalar, XY, Box, Array };

// Data-type tags of the binary stream.
namespace tag {
constexpr uint8_t kUByte = 0xC0, kUInt16 = 0xC1, kUInt32 = 0xC2, kSInt16 = 0xC3, kSInt32 = 0xC4, kReal32 = 0xC5;
constexpr uint8_t kArrayBase = 0xC8;  // ubyte_array .. real32_array: 0xC8..0xCD
constexpr uint8_t kXYBase = 0xD0;     // ubyte_xy .. real32_xy: 0xD0..0xD5
constexpr uint8_t kBoxBase = 0xE0;    // ubyte_box .. real32_box: 0xE0..0xE5
constexpr uint8_t kAttrUByte = 0xF8, kAttrUInt16 = 0xF9, kDataLength = 0xFA, kDataLengthByte = 0xFB;
}  // namespace tag

struct Value {
  Type type = Type::UByte;
  Shape shape = Shape::Scalar;
  std::vector<double> v;  // 1, 2 (x, y), 4 (x1, y1, x2, y2) or n elements

  uint8_t Tag() const;  // the data-type tag this value is written with
  size_t size() const { return v.size(); }
  double operator[](size_t i) const { return i < v.size() ? v[i] : 0.0; }
  bool IsInteger() const { return type != Type::Real32; }
  bool operator==(const Value&) const = default;
};

struct Attribute {
  uint16_t id = 0;
  Value value;
  size_t offset = 0;  // where its value starts
  bool operator==(const Attribute& o) const { return id == o.id && value == o.value; }
};

struct Operator {
  uint8_t code = 0;
  size_t offset = 0;  // of the operator byte
  std::vector<Attribute> attrs;
  bool hasData = false;
  bool longLength = false;  // four-byte length form (0xFA)
  size_t dataOffset = 0;    // embedded data: bytes [dataOffset, dataOffset + dataLength) of the input
  uint32_t dataLength = 0;

  const Attribute* Find(uint16_t id) const;
  const Value* Get(uint16_t id) const {
    const Attribute* a = Find(id);
    return a ? &a->value : nullptr;
  }
};

struct Error {
  size_t offset = 0;
  std::string reason;
};

// Names: nullptr for bytes that are no operator / ids that are no attribute.
const char* OperatorName(uint8_t code);
const char* AttributeName(uint16_t id);
const char* TypeName(Type t, Shape s);
std::optional<uint8_t> OperatorCode(std::string_view name);
std::optional<uint16_t> AttributeId(std::string_view name);

// Operator bytes.
namespace op {
enum : uint8_t {
  BeginSession = 0x41, EndSession = 0x42, BeginPage = 0x43, EndPage = 0x44, VendorUnique = 0x46, Comment = 0x47,
  OpenDataSource = 0x48, CloseDataSource = 0x49, BeginFontHeader = 0x4F, ReadFontHeader = 0x50,
  EndFontHeader = 0x51, BeginChar = 0x52, ReadChar = 0x53, EndChar = 0x54, RemoveFont = 0x55,
  SetCharAttributes = 0x56, SetDefaultGS = 0x57, SetColorTreatment = 0x58, BeginStream = 0x5B, ReadStream = 0x5C,
  EndStream = 0x5D, ExecStream = 0x5E, RemoveStream = 0x5F, PopGS = 0x60, PushGS = 0x61, SetClipReplace = 0x62,
  SetBrushSource = 0x63, SetCharAngle = 0x64, SetCharScale = 0x65, SetCharShear = 0x66, SetClipIntersect = 0x67,
  SetClipRectangle = 0x68, SetClipToPage = 0x69, SetColorSpace = 0x6A, SetCursor = 0x6B, SetCursorRel = 0x6C,
  SetHalftoneMethod = 0x6D, SetFillMode = 0x6E, SetFont = 0x6F, SetLineDash = 0x70, SetLineCap = 0x71,
  SetLineJoin = 0x72, SetMiterLimit = 0x73, SetPageDefaultCTM = 0x74, SetPageOrigin = 0x75,
  SetPageRotation = 0x76, SetPageScale = 0x77, SetPaintTxMode = 0x78, SetPenSource = 0x79, SetPenWidth = 0x7A,
  SetROP = 0x7B, SetSourceTxMode = 0x7C, SetCharBoldValue = 0x7D, SetNeutralAxis = 0x7E, SetClipMode = 0x7F,
  SetPathToClip = 0x80, SetCharSubMode = 0x81, BeginUserDefinedLineCap = 0x82, EndUserDefinedLineCap = 0x83,
  CloseSubPath = 0x84, NewPath = 0x85, PaintPath = 0x86, ArcPath = 0x91, SetColorTrapping = 0x92,
  BezierPath = 0x93, SetAdaptiveHalftoning = 0x94, BezierRelPath = 0x95, Chord = 0x96, ChordPath = 0x97,
  Ellipse = 0x98, EllipsePath = 0x99, LinePath = 0x9B, LineRelPath = 0x9D, Pie = 0x9E, PiePath = 0x9F,
  Rectangle = 0xA0, RectanglePath = 0xA1, RoundRectangle = 0xA2, RoundRectanglePath = 0xA3, Text = 0xA8,
  TextPath = 0xA9, BeginImage = 0xB0, ReadImage = 0xB1, EndImage = 0xB2, BeginRastPattern = 0xB3,
  ReadRastPattern = 0xB4, EndRastPattern = 0xB5, BeginScan = 0xB6, EndScan = 0xB8, ScanLineRel = 0xB9,
  PassThrough = 0xBF,
};
}  // namespace op

// Attribute ids.
namespace attr {
enum : uint16_t {
  PaletteDepth = 2, ColorSpace = 3, NullBrush = 4, NullPen = 5, PaletteData = 6, PatternSelectID = 8,
  GrayLevel = 9, RGBColor = 11, PatternOrigin = 12, NewDestinationSize = 13, PrimaryArray = 14,
  PrimaryDepth = 15, AllObjectTypes = 29, TextObjects = 30, VectorObjects = 31, RasterObjects = 32,
  DeviceMatrix = 33, DitherMatrixDataType = 34, DitherOrigin = 35, MediaDestination = 36, MediaSize = 37,
  MediaSource = 38, MediaType = 39, Orientation = 40, PageAngle = 41, PageOrigin = 42, PageScale = 43, ROP3 = 44,
  TxMode = 45, CustomMediaSize = 47, CustomMediaSizeUnits = 48, PageCopies = 49, DitherMatrixSize = 50,
  DitherMatrixDepth = 51, SimplexPageMode = 52, DuplexPageMode = 53, DuplexPageSide = 54, ArcDirection = 65,
  BoundingBox = 66, DashOffset = 67, EllipseDimension = 68, EndPoint = 69, FillMode = 70, LineCapStyle = 71,
  LineJoinStyle = 72, MiterLength = 73, LineDashStyle = 74, PenWidth = 75, Point = 76, NumberOfPoints = 77,
  SolidLine = 78, StartPoint = 79, PointType = 80, ControlPoint1 = 81, ControlPoint2 = 82, ClipRegion = 83,
  ClipMode = 84, ColorDepth = 98, BlockHeight = 99, ColorMapping = 100, CompressMode = 101, DestinationBox = 102,
  DestinationSize = 103, PatternPersistence = 104, PatternDefineID = 105, SourceHeight = 107, SourceWidth = 108,
  StartLine = 109, PadBytesMultiple = 110, BlockByteLength = 111, NumberOfScanLines = 115, CommentData = 129,
  DataOrg = 130, Measure = 134, SourceType = 136, UnitsPerMeasure = 137, StreamName = 139,
  StreamDataLength = 140, ErrorReport = 143, CharAngle = 161, CharCode = 162, CharDataSize = 163,
  CharScale = 164, CharShear = 165, CharSize = 166, FontHeaderLength = 167, FontName = 168, FontFormat = 169,
  SymbolSet = 170, TextData = 171, CharSubModeArray = 172, WritingMode = 173, XSpacingData = 175, YSpacingData = 176,
  CharBoldValue = 177,
};
}  // namespace attr

// Reads operators from a binary stream (after its header line).  It stops at
// the end of the input or at a UEL, and at the first malformed token; what
// the operators carry is judged by the Checker (protocol.h).
class StreamReader {
 public:
  enum Result { kOperator, kEnd, kError };
  // Limits on what one operator may carry.
  static constexpr size_t kMaxAttributes = 64;
  static constexpr size_t kMaxArray = 1u << 20;

  StreamReader(std::span<const uint8_t> bytes, size_t start) : b_(bytes), pos_(start) {}
  Result Next(Operator& out);
  size_t Offset() const { return pos_; }
  const Error& error() const { return err_; }

 private:
  bool ReadValue(uint8_t tag, Value& out);
  Result Fail(size_t at, std::string reason);
  std::span<const uint8_t> b_;
  size_t pos_;
  Error err_;
};

// Walks a job file: UEL, PJL and other job-control lines, the stream header
// and the operators of each PCL XL stream.
class JobVisitor {
 public:
  virtual ~JobVisitor() = default;
  virtual void Uel(size_t) {}
  virtual void Line(size_t, std::string_view) {}
  virtual void StreamHeader(size_t, std::string_view) {}
  // Answer false to stop the walk (ScanJob then answers false with the
  // visitor's own error).
  virtual bool Op(const Operator&) { return true; }
};

// "@PJL SET CUSTOMPAPERn=W,H,U": custom paper n of width W and height H
// (both above 0) in unit U (M: tenths of a millimetre, I: thousandths of an
// inch), which a page takes by the MediaSize number 50 + n.  Nothing for
// any other line.
struct CustomPaper {
  int number = 0;  // -1 when the line's number is past any MediaSize
  long width = 0, height = 0;
  bool inch = false;
};
std::optional<CustomPaper> CustomPaperLine(std::string_view line);

// The entry and value of a job-control line "@PJL SET <entry>=<value>" (its
// line end dropped); false for any other line.
bool PjlSetLine(std::string_view line, std::string* entry, std::string* value);

// Answers true when the whole job was read and held a PCL XL stream; else
// `err` says where and why.  With `strict` (as a printer reads a job) every
// operator is judged by the protocol (see protocol.h) before the visitor
// sees it, the operators of executed streams included; without it only
// the tokens are read (for pieces of a stream).
bool ScanJob(std::span<const uint8_t> job, JobVisitor& v, Error& err, bool strict = true);

// Where the operators of a defined stream start: after its own header
// line (") HP-PCL XL;2;1"), when it has one.
size_t StreamBodyStart(std::span<const uint8_t> stream);

// One readable line for an operator (name, attributes with their types and
// values, embedded data length).
std::string DescribeOperator(const Operator& op);
// Prints the whole job, one line per item; answers 0, or 1 after printing
// the error (to `out` as well, as "error at <offset>: <reason>").
int Dump(std::span<const uint8_t> job, std::string& out);
// The same listing handed to `write` in pieces as it is made (the listing
// of a large job is many times the job): `write` answers false to stop the
// listing, which then answers 1 too.  `error` gets the error line.
int Dump(std::span<const uint8_t> job, const std::function<bool(std::string_view)>& write,
         std::string* error = nullptr);

// A job file read whole and judged as a printer reads it: empty when a
// printer takes the job, else "error at <offset>: <reason>" (or why the
// file cannot be read).  `bytes` gets the file's size.
std::string RefusalOf(const std::string& path, size_t* bytes = nullptr);

// Reading whole files, bounded: a regular file of at most `limit` bytes, else
// false with the reason in `error` ("is a directory", ...).
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, size_t limit = size_t(1) << 30,
              std::string* error = nullptr);

}  // namespace pxl

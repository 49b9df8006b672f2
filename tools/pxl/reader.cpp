// The PCL XL stream reader: tokens, operators, order rules and job framing.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "pxl.h"
#include "tool_io.h"

namespace pxl {

namespace {

// Turns the bytes of a job into operators, checks their order and can list the result as text.
// ScanJob splits the job into UELs, job-control lines and streams, and hands the operators of each
// stream from StreamReader::Next through Sequencer::Check to the visitor. Two tables drive both
// reading and naming: one maps operator bytes to names, the other maps attribute ids to names and
// the value shapes they take. Dump is a visitor that prints each item and reads the data of
// defined streams with a second StreamReader. Errors travel as an offset and a reason, and the
// first one ends the walk.
struct OpName {
  uint8_t code;
  const char* name;
};

// Next takes a byte as an operator only when it is listed here, and fails with "unknown tag"
// otherwise, so a row added or removed changes what is readable and not just what is printed.
constexpr OpName kOps[] = {
    {0x41, "BeginSession"}, {0x42, "EndSession"}, {0x43, "BeginPage"}, {0x44, "EndPage"},
    {0x46, "VendorUnique"}, {0x47, "Comment"}, {0x48, "OpenDataSource"}, {0x49, "CloseDataSource"},
    {0x4F, "BeginFontHeader"}, {0x50, "ReadFontHeader"}, {0x51, "EndFontHeader"}, {0x52, "BeginChar"},
    {0x53, "ReadChar"}, {0x54, "EndChar"}, {0x55, "RemoveFont"}, {0x56, "SetCharAttributes"},
    {0x57, "SetDefaultGS"}, {0x58, "SetColorTreatment"}, {0x5B, "BeginStream"}, {0x5C, "ReadStream"},
    {0x5D, "EndStream"}, {0x5E, "ExecStream"}, {0x5F, "RemoveStream"}, {0x60, "PopGS"}, {0x61, "PushGS"},
    {0x62, "SetClipReplace"}, {0x63, "SetBrushSource"}, {0x64, "SetCharAngle"}, {0x65, "SetCharScale"},
    {0x66, "SetCharShear"}, {0x67, "SetClipIntersect"}, {0x68, "SetClipRectangle"}, {0x69, "SetClipToPage"},
    {0x6A, "SetColorSpace"}, {0x6B, "SetCursor"}, {0x6C, "SetCursorRel"}, {0x6D, "SetHalftoneMethod"},
    {0x6E, "SetFillMode"}, {0x6F, "SetFont"}, {0x70, "SetLineDash"}, {0x71, "SetLineCap"}, {0x72, "SetLineJoin"},
    {0x73, "SetMiterLimit"}, {0x74, "SetPageDefaultCTM"}, {0x75, "SetPageOrigin"}, {0x76, "SetPageRotation"},
    {0x77, "SetPageScale"}, {0x78, "SetPaintTxMode"}, {0x79, "SetPenSource"}, {0x7A, "SetPenWidth"},
    {0x7B, "SetROP"}, {0x7C, "SetSourceTxMode"}, {0x7D, "SetCharBoldValue"}, {0x7E, "SetNeutralAxis"},
    {0x7F, "SetClipMode"}, {0x80, "SetPathToClip"}, {0x81, "SetCharSubMode"}, {0x82, "BeginUserDefinedLineCap"},
    {0x83, "EndUserDefinedLineCap"}, {0x84, "CloseSubPath"}, {0x85, "NewPath"}, {0x86, "PaintPath"},
    {0x91, "ArcPath"}, {0x92, "SetColorTrapping"}, {0x93, "BezierPath"}, {0x94, "SetAdaptiveHalftoning"},
    {0x95, "BezierRelPath"}, {0x96, "Chord"}, {0x97, "ChordPath"}, {0x98, "Ellipse"}, {0x99, "EllipsePath"},
    {0x9B, "LinePath"}, {0x9D, "LineRelPath"}, {0x9E, "Pie"}, {0x9F, "PiePath"}, {0xA0, "Rectangle"},
    {0xA1, "RectanglePath"}, {0xA2, "RoundRectangle"}, {0xA3, "RoundRectanglePath"}, {0xA8, "Text"},
    {0xA9, "TextPath"}, {0xB0, "BeginImage"}, {0xB1, "ReadImage"}, {0xB2, "EndImage"},
    {0xB3, "BeginRastPattern"}, {0xB4, "ReadRastPattern"}, {0xB5, "EndRastPattern"}, {0xB6, "BeginScan"},
    {0xB8, "EndScan"}, {0xB9, "ScanLineRel"}, {0xBA, "PassThrough"},
};

// What an attribute's value may be.
enum Accept : uint8_t {
  kUB = 1,      // ubyte scalar (enumerations)
  kInt = 2,     // any integer scalar
  kReal = 4,    // real32 scalar
  kXY = 8,      // any xy
  kBox = 16,    // any box
  kArr = 32,    // any array
  // The kinds are bits, so that one attribute can take several: kNum is 2 | 4 = 6, an integer or a
  // real32 scalar.
  kNum = kInt | kReal,
};

// One row per known attribute: `accept` is the set of Accept bits that AttributeAccepts tests and
// AcceptText spells out in the error.
struct AttrName {
  uint16_t id;
  const char* name;
  uint8_t accept;
};

// An id that is not listed is still read: its value passes unchecked, and DescribeOperator prints
// it as "Attr" and the number.
constexpr AttrName kAttrs[] = {
    {2, "PaletteDepth", kUB}, {3, "ColorSpace", kUB}, {4, "NullBrush", kUB}, {5, "NullPen", kUB},
    {6, "PaletteData", kArr}, {8, "PatternSelectID", kInt}, {9, "GrayLevel", kNum}, {11, "RGBColor", kArr},
    {12, "PatternOrigin", kXY}, {13, "NewDestinationSize", kXY}, {14, "PrimaryArray", kArr},
    {15, "PrimaryDepth", kUB}, {29, "AllObjectTypes", kUB}, {30, "TextObjects", kUB}, {31, "VectorObjects", kUB},
    {32, "RasterObjects", kUB}, {33, "DeviceMatrix", kUB}, {34, "DitherMatrixDataType", kUB},
    {35, "DitherOrigin", kXY}, {36, "MediaDestination", kUB}, {37, "MediaSize", kUB | kArr},
    {38, "MediaSource", kUB}, {39, "MediaType", kArr}, {40, "Orientation", kUB}, {41, "PageAngle", kNum},
    {42, "PageOrigin", kXY}, {43, "PageScale", kXY}, {44, "ROP3", kUB}, {45, "TxMode", kUB},
    {47, "CustomMediaSize", kXY}, {48, "CustomMediaSizeUnits", kUB}, {49, "PageCopies", kInt},
    {50, "DitherMatrixSize", kXY}, {51, "DitherMatrixDepth", kUB}, {52, "SimplexPageMode", kUB},
    {53, "DuplexPageMode", kUB}, {54, "DuplexPageSide", kUB}, {65, "ArcDirection", kUB},
    {66, "BoundingBox", kBox}, {67, "DashOffset", kNum}, {68, "EllipseDimension", kXY}, {69, "EndPoint", kXY},
    {70, "FillMode", kUB}, {71, "LineCapStyle", kUB}, {72, "LineJoinStyle", kUB}, {73, "MiterLength", kNum},
    {74, "LineDashStyle", kArr}, {75, "PenWidth", kNum}, {76, "Point", kXY}, {77, "NumberOfPoints", kInt},
    {78, "SolidLine", kUB}, {79, "StartPoint", kXY}, {80, "PointType", kUB}, {81, "ControlPoint1", kXY},
    {82, "ControlPoint2", kXY}, {83, "ClipRegion", kUB}, {84, "ClipMode", kUB}, {98, "ColorDepth", kUB},
    {99, "BlockHeight", kInt}, {100, "ColorMapping", kUB}, {101, "CompressMode", kUB},
    {102, "DestinationBox", kBox}, {103, "DestinationSize", kXY}, {104, "PatternPersistence", kUB},
    {105, "PatternDefineID", kInt}, {107, "SourceHeight", kInt}, {108, "SourceWidth", kInt},
    {109, "StartLine", kInt}, {110, "PadBytesMultiple", kUB}, {111, "BlockByteLength", kInt},
    {115, "NumberOfScanLines", kInt}, {129, "CommentData", kArr}, {130, "DataOrg", kUB}, {134, "Measure", kUB},
    {136, "SourceType", kUB}, {137, "UnitsPerMeasure", kXY}, {139, "StreamName", kArr},
    {140, "StreamDataLength", kInt}, {143, "ErrorReport", kUB}, {161, "CharAngle", kNum},
    {162, "CharCode", kInt}, {163, "CharDataSize", kInt}, {164, "CharScale", kXY}, {165, "CharShear", kXY},
    {166, "CharSize", kNum}, {167, "FontHeaderLength", kInt}, {168, "FontName", kArr}, {169, "FontFormat", kUB},
    {170, "SymbolSet", kInt}, {171, "TextData", kArr}, {172, "CharSubModeArray", kArr},
    {175, "XSpacingData", kArr}, {176, "YSpacingData", kArr}, {177, "CharBoldValue", kNum},
};

// Answers nullptr for an unlisted id, which callers must test before using the row.
const AttrName* FindAttr(uint16_t id) {
  for (const auto& a : kAttrs)
    if (a.id == id) return &a;
  return nullptr;
}

// Bytes per element, indexed by the numeric value of Type, so the order must follow that enum:
// UByte 1, UInt16 2, UInt32 4, SInt16 2, SInt32 4, Real32 4.
constexpr size_t kTypeSize[] = {1, 2, 4, 2, 4, 4};

// Bytes that may stand between tokens of the binary stream. The zero byte counts as one of them.
bool IsWhitespace(uint8_t c) { return c == 0 || (c >= 0x09 && c <= 0x0D) || c == 0x20; }

constexpr char kUel[] = "\x1B%-12345X";
// Counts the escape byte and the eight characters after it, without the terminating zero, which
// must not take part in the comparison.
constexpr size_t kUelLen = 9;

// Answers false when fewer than n bytes are left, so callers may ask at any position in the input,
// including its end.
bool StartsWith(std::span<const uint8_t> b, size_t pos, const char* s, size_t n) {
  return pos + n <= b.size() && std::memcmp(b.data() + pos, s, n) == 0;
}

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

// Joins the accepted kinds for an error message: kNum gives "an integer or real32", and kUB | kArr
// gives "ubyte or an array".
std::string AcceptText(uint8_t a) {
  std::string s;
  auto add = [&](const char* t) { s += s.empty() ? t : std::string(" or ") + t; };
  if (a & kUB) add("ubyte");
  if (a & kInt) add("an integer");
  if (a & kReal) add("real32");
  if (a & kXY) add("an xy pair");
  if (a & kBox) add("a box");
  if (a & kArr) add("an array");
  return s;
}

}  // namespace

// The inverse of the split in ReadValue: the shape picks the base and the type is added to it. An
// xy of SInt16 gives 0xD0 + 3 = 0xD3. This relies on the numeric order of Type matching the tags.
uint8_t Value::Tag() const {
  uint8_t base = shape == Shape::Scalar ? 0xC0 : shape == Shape::Array ? 0xC8 : shape == Shape::XY ? 0xD0 : 0xE0;
  return static_cast<uint8_t>(base + static_cast<uint8_t>(type));
}

// When an operator carries the same id twice, the first one in stream order is found, since Next
// appends attributes as they come.
const Attribute* Operator::Find(uint16_t id) const {
  for (const auto& a : attrs)
    if (a.id == id) return &a;
  return nullptr;
}

const char* OperatorName(uint8_t code) {
  for (const auto& o : kOps)
    if (o.code == code) return o.name;
  return nullptr;
}

const char* AttributeName(uint16_t id) {
  const AttrName* a = FindAttr(id);
  return a ? a->name : nullptr;
}

// The match is exact, case included. The scan over the table is linear.
std::optional<uint8_t> OperatorCode(std::string_view name) {
  for (const auto& o : kOps)
    if (name == o.name) return o.code;
  return std::nullopt;
}

std::optional<uint16_t> AttributeId(std::string_view name) {
  for (const auto& a : kAttrs)
    if (name == a.name) return a.id;
  return std::nullopt;
}

// Rows follow the order of Shape (Scalar, XY, Box, Array) and columns that of Type, because both
// enums index the table directly. Reordering either enum would mislabel values.
const char* TypeName(Type t, Shape s) {
  static const char* const names[4][6] = {
      {"ubyte", "uint16", "uint32", "sint16", "sint32", "real32"},
      {"ubyte_xy", "uint16_xy", "uint32_xy", "sint16_xy", "sint32_xy", "real32_xy"},
      {"ubyte_box", "uint16_box", "uint32_box", "sint16_box", "sint32_box", "real32_box"},
      {"ubyte_array", "uint16_array", "uint32_array", "sint16_array", "sint32_array", "real32_array"},
  };
  return names[static_cast<int>(s)][static_cast<int>(t)];
}

// Judges only the type and shape of a value, not its range or element count. Next calls it as soon
// as a value meets its id.
bool AttributeAccepts(uint16_t id, const Value& v) {
  const AttrName* a = FindAttr(id);
  // Unknown ids accept everything, so a false answer also means that the id has a row in the
  // table. Next relies on this when it builds its message.
  if (!a) return true;
  switch (v.shape) {
    case Shape::Scalar:
      // A ubyte satisfies both enumerations and integers, while wider integers satisfy only kInt.
      // ColorSpace (kUB) therefore refuses a uint16, but SourceWidth (kInt) takes either.
      if (v.type == Type::UByte && (a->accept & (kUB | kInt))) return true;
      if (v.type == Type::Real32) return a->accept & kReal;
      return a->accept & kInt;
    case Shape::XY: return a->accept & kXY;
    case Shape::Box: return a->accept & kBox;
    case Shape::Array: return a->accept & kArr;
  }
  return false;
}

StreamReader::Result StreamReader::Fail(size_t at, std::string reason) {
  err_.offset = at;
  err_.reason = std::move(reason);
  pos_ = at;
  return kError;
}

// Expects pos_ at the tag byte t, with a type index of at most 5 in its low bits, as Next checks
// before the call; the index is used on kTypeSize unchecked. On success pos_ is just past the
// value. On failure the error is recorded, pos_ is at the error and the answer is false.
bool StreamReader::ReadValue(uint8_t t, Value& out) {
  size_t at = pos_;
  // The upper five bits give the shape and the lower three the type: 0xD3 splits into 0xD0 (xy)
  // and 3 (SInt16).
  uint8_t kind = t & 0xF8, ti = t & 0x07;
  out.type = static_cast<Type>(ti);
  out.shape = kind == 0xC0 ? Shape::Scalar : kind == 0xC8 ? Shape::Array : kind == 0xD0 ? Shape::XY : Shape::Box;
  ++pos_;
  // The count is fixed by the shape, except for arrays, whose zero here is replaced by the count
  // read from the stream.
  size_t count = out.shape == Shape::Scalar ? 1 : out.shape == Shape::XY ? 2 : out.shape == Shape::Box ? 4 : 0;
  if (out.shape == Shape::Array) {
    if (pos_ >= b_.size()) return Fail(at, "array without its element count"), false;
    // An array's count is itself a tagged integer. The bytes C8 C0 02 05 07 are a ubyte array, a
    // ubyte count of 2 and the elements 5 and 7.
    uint8_t ct = b_[pos_];
    size_t cn = ct == tag::kUByte ? 1 : ct == tag::kUInt16 ? 2 : ct == tag::kUInt32 ? 4 : 0;
    if (!cn) return Fail(pos_, "array element count of tag " + Hex(ct) + " (expects ubyte, uint16 or uint32)"), false;
    if (pos_ + 1 + cn > b_.size()) return Fail(pos_, "array element count past the end"), false;
    uint32_t n = 0;
    // Little-endian: the count bytes 2C 01 give 0x2C + 0x01 * 256 = 300.
    for (size_t i = 0; i < cn; ++i) n |= static_cast<uint32_t>(b_[pos_ + 1 + i]) << (8 * i);
    pos_ += 1 + cn;
    // Checked before the count is used, which also keeps count * es at 4 MiB or less, far from
    // overflowing.
    if (n > kMaxArray) return Fail(at, "array of " + std::to_string(n) + " elements is too long"), false;
    count = n;
  }
  size_t es = kTypeSize[ti];
  // Must come before the resize: a count the input cannot back up is refused without allocating
  // for it. The checks above keep pos_ within the input, so the subtraction cannot wrap.
  if (count * es > b_.size() - pos_)
    return Fail(at, std::string(TypeName(out.type, out.shape)) + " of " + std::to_string(count * es) +
                        " bytes past the end (" + std::to_string(b_.size() - pos_) + " bytes left)"),
           false;
  out.v.resize(count);
  const uint8_t* p = b_.data() + pos_;
  for (size_t i = 0; i < count; ++i, p += es) {
    // Each element is gathered into 32 bits whatever its size, and the switch below gives those
    // bits their meaning.
    uint32_t u = 0;
    for (size_t k = 0; k < es; ++k) u |= static_cast<uint32_t>(p[k]) << (8 * k);
    switch (out.type) {
      case Type::UByte:
      case Type::UInt16:
      case Type::UInt32: out.v[i] = u; break;
      // Narrowing to 16 bits first restores the sign: the bytes FF FF are 65535 in u and become
      // -1.
      case Type::SInt16: out.v[i] = static_cast<int16_t>(u); break;
      case Type::SInt32: out.v[i] = static_cast<int32_t>(u); break;
      case Type::Real32: {
        float f;
        // Copies the bits rather than converting the number: u holds the pattern of the float, not
        // its value.
        std::memcpy(&f, &u, 4);
        out.v[i] = f;
        break;
      }
    }
  }
  pos_ += count * es;
  return true;
}

// Values come before their ids, and both before the operator. In C1 05 00 F8 4B 7A, the uint16 5
// waits in `pending`, F8 4B names it attribute 75 (PenWidth), and 7A (SetPenWidth) completes the
// operator. Each call starts afresh, so nothing of the previous operator remains in `out`.
StreamReader::Result StreamReader::Next(Operator& out) {
  out = Operator{};
  std::optional<Value> pending;
  // Where the waiting value starts. It becomes the attribute's offset and the place reported when
  // the value is of the wrong type or has no id.
  size_t pendingAt = 0;
  while (true) {
    if (pos_ >= b_.size()) {
      // The input may end only between operators; values or attributes already read would
      // otherwise be dropped silently.
      if (pending || !out.attrs.empty()) return Fail(b_.size(), "stream ends inside an operator's attributes");
      return kEnd;
    }
    uint8_t c = b_[pos_];
    // The UEL is not consumed: pos_ stays on its escape byte, so that ScanJob can carry on from
    // there and report it to the visitor.
    if (c == 0x1B && StartsWith(b_, pos_, kUel, kUelLen)) {
      if (pending || !out.attrs.empty()) return Fail(pos_, "UEL inside an operator's attributes");
      return kEnd;
    }
    if (IsWhitespace(c)) {
      ++pos_;
      continue;
    }
    uint8_t kind = c & 0xF8, ti = c & 0x07;
    // Tags with a type index of 6 or 7, such as 0xC6, are no values. They fall through to the
    // operator lookup, which refuses them as unknown.
    if ((kind == 0xC0 || kind == 0xC8 || kind == 0xD0 || kind == 0xE0) && ti <= 5) {
      // Two values in a row mean that the first one has no id, so the error points at the first.
      if (pending) return Fail(pendingAt, "value without an attribute id");
      pendingAt = pos_;
      Value v;
      if (!ReadValue(c, v)) return kError;
      pending = std::move(v);
      continue;
    }
    if (c == tag::kAttrUByte || c == tag::kAttrUInt16) {
      size_t n = c == tag::kAttrUByte ? 1 : 2;
      if (pos_ + 1 + n > b_.size()) return Fail(pos_, "attribute id past the end");
      // The id follows in one or two bytes, low byte first: F8 4B and F9 4B 00 both name attribute
      // 75.
      uint16_t id = b_[pos_ + 1];
      if (n == 2) id |= static_cast<uint16_t>(b_[pos_ + 2] << 8);
      if (!pending) return Fail(pos_, "attribute id " + std::to_string(id) + " without a value");
      if (!AttributeAccepts(id, *pending)) {
        // The row cannot be missing here, because AttributeAccepts answers true for ids outside
        // the table.
        const AttrName* a = FindAttr(id);
        return Fail(pendingAt, std::string("attribute ") + a->name + " (" + std::to_string(id) + ") of type " +
                                   TypeName(pending->type, pending->shape) + "; expects " + AcceptText(a->accept));
      }
      // Caps what a single operator can make the reader hold. The attribute numbered
      // kMaxAttributes + 1 fails.
      if (out.attrs.size() >= kMaxAttributes) return Fail(pos_, "too many attributes for one operator");
      out.attrs.push_back(Attribute{id, std::move(*pending), pendingAt});
      pending.reset();
      pos_ += 1 + n;
      continue;
    }
    // A data length is legal only straight after an operator byte, where the code below consumes
    // it; met in this loop, it belongs to no operator.
    if (c == tag::kDataLength || c == tag::kDataLengthByte) return Fail(pos_, "embedded data without an operator");
    if (!OperatorName(c)) return Fail(pos_, "unknown tag " + Hex(c));
    if (pending) return Fail(pendingAt, "value without an attribute id before " + std::string(OperatorName(c)));
    out.code = c;
    out.offset = pos_++;
    // Looks at the very next byte without skipping whitespace, so a length must follow its
    // operator directly. An operator without one ends here with hasData false.
    if (pos_ < b_.size() && (b_[pos_] == tag::kDataLength || b_[pos_] == tag::kDataLengthByte)) {
      bool lng = b_[pos_] == tag::kDataLength;
      size_t n = lng ? 4 : 1;
      if (pos_ + 1 + n > b_.size()) return Fail(pos_, "embedded data length past the end");
      uint32_t len = 0;
      for (size_t i = 0; i < n; ++i) len |= static_cast<uint32_t>(b_[pos_ + 1 + i]) << (8 * i);
      size_t at = pos_;
      pos_ += 1 + n;
      // Compares with the bytes left instead of adding len to pos_, so a huge length cannot wrap
      // around.
      if (len > b_.size() - pos_)
        return Fail(at, "data length " + std::to_string(len) + " past the end (" + std::to_string(b_.size() - pos_) +
                            " bytes left)");
      out.hasData = true;
      out.longLength = lng;
      // The data is not copied, only located. For B1 FB 02 and two data bytes, with B1 at offset
      // 100, dataOffset is 103 and dataLength 2, and the next token starts at 105. The offset
      // counts from the start of the reader's input.
      out.dataOffset = pos_;
      out.dataLength = len;
      pos_ += len;
    }
    return kOperator;
  }
}

// Answers an empty string when the operator may come now, else the reason. The session, page,
// block and graphics-state depth change only when the operator is accepted, so the calls must be
// made once per operator and in stream order.
std::string Sequencer::Check(uint8_t code) {
  const char* name = OperatorName(code);
  std::string n = name ? name : Hex(code);
  // Judged before the session test, as it is the one operator that may come outside a session.
  if (code == op::BeginSession) {
    if (session_) return "BeginSession inside a session";
    session_ = true;
    return {};
  }
  if (!session_) return n + " outside a session";
  // While a block is open, only its own read and end operators pass. PushGS after BeginImage gives
  // "PushGS inside an image (EndImage missing)". The end operator closes the block.
  auto inBlock = [&](uint8_t read, uint8_t end, const char* what) -> std::string {
    if (code == read) return {};
    if (code == end) {
      block_ = Block::None;
      return {};
    }
    return n + " inside " + what;
  };
  // Comes before the general rules, so that an open block also holds back EndPage and EndSession.
  // Neither can therefore leave a block open behind it.
  switch (block_) {
    case Block::Image: return inBlock(op::ReadImage, op::EndImage, "an image (EndImage missing)");
    case Block::Pattern: return inBlock(op::ReadRastPattern, op::EndRastPattern, "a raster pattern (EndRastPattern missing)");
    case Block::FontHeader: return inBlock(op::ReadFontHeader, op::EndFontHeader, "a font header (EndFontHeader missing)");
    case Block::Char: return inBlock(op::ReadChar, op::EndChar, "a character block (EndChar missing)");
    case Block::Stream: return inBlock(op::ReadStream, op::EndStream, "a stream definition (EndStream missing)");
    case Block::Scan: return inBlock(op::ScanLineRel, op::EndScan, "a scan block (EndScan missing)");
    case Block::None: break;
  }
  auto pageOnly = [&]() -> std::string { return page_ ? std::string() : n + " outside a page"; };
  switch (code) {
    case op::EndSession:
      if (page_) return "EndSession inside a page";
      session_ = false;
      return {};
    case op::BeginPage:
      if (page_) return "BeginPage inside a page";
      page_ = true;
      // The depth starts anew on each page, so a PushGS left unmatched on one page cannot be
      // popped on the next.
      gsDepth_ = 0;
      return {};
    case op::EndPage:
      if (!page_) return "EndPage outside a page";
      page_ = false;
      return {};
    // Reached only with no block open: inside the matching block these operators were already
    // answered above.
    case op::ReadImage: case op::EndImage: return n + " without BeginImage";
    case op::ReadRastPattern: case op::EndRastPattern: return n + " without BeginRastPattern";
    case op::ReadFontHeader: case op::EndFontHeader: return n + " without BeginFontHeader";
    case op::ReadChar: case op::EndChar: return n + " without BeginChar";
    case op::ReadStream: case op::EndStream: return n + " without BeginStream";
    case op::ScanLineRel: case op::EndScan: return n + " without BeginScan";
    // Fonts, characters, streams and raster patterns may be defined between pages, so these blocks
    // ask only for an open session, unlike images and scans below.
    case op::BeginFontHeader: block_ = Block::FontHeader; return {};
    case op::BeginChar: block_ = Block::Char; return {};
    case op::BeginStream: block_ = Block::Stream; return {};
    case op::BeginRastPattern: block_ = Block::Pattern; return {};
    case op::OpenDataSource: case op::CloseDataSource: case op::VendorUnique: case op::Comment:
    case op::RemoveFont: case op::ExecStream: case op::RemoveStream: case op::PassThrough:
      return {};
    case op::BeginImage:
      // The page is tested before the block opens, so a refused BeginImage leaves no block behind.
      if (!page_) return pageOnly();
      block_ = Block::Image;
      return {};
    case op::BeginScan:
      if (!page_) return pageOnly();
      block_ = Block::Scan;
      return {};
    case op::PushGS:
      if (!page_) return pageOnly();
      ++gsDepth_;
      return {};
    case op::PopGS:
      if (!page_) return pageOnly();
      // Pops are matched against the pushes of the same page; pushes still open at EndPage are
      // accepted.
      if (gsDepth_ == 0) return "PopGS without PushGS";
      --gsDepth_;
      return {};
    // Operators without a rule of their own need an open page, the painting, path and
    // graphics-state ones among them.
    default: return pageOnly();
  }
}

namespace {

// The backslash is escaped too, as \x5C, so that an escape in the output cannot be mistaken for
// text of the input. `limit` counts input characters; the output may be four times as long, plus
// the dots that mark a cut.
std::string Printable(std::string_view s, size_t limit = 4096) {
  std::string out;
  for (size_t i = 0; i < s.size() && i < limit; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  if (s.size() > limit) out += "...";
  return out;
}

// Folds the ASCII letters only, so the result does not depend on the locale.
bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Drops blanks and tabs at both ends, but a carriage return only at the back, where a line end
// leaves it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "@PJL ENTER LANGUAGE = X": answers X, or nothing for other lines.
std::optional<std::string_view> EnterLanguage(std::string_view line) {
  // Each word is matched without regard to case and the blanks after it are dropped, so "@pjl
  // enter language=PCLXL" gives "PCLXL". The answer points into the caller's line and lives no
  // longer than its bytes.
  line = Trim(line);
  if (line.size() < 4 || !IEquals(line.substr(0, 4), "@PJL")) return std::nullopt;
  line = Trim(line.substr(4));
  if (line.size() < 5 || !IEquals(line.substr(0, 5), "ENTER")) return std::nullopt;
  line = Trim(line.substr(5));
  if (line.size() < 8 || !IEquals(line.substr(0, 8), "LANGUAGE")) return std::nullopt;
  line = Trim(line.substr(8));
  if (line.empty() || line.front() != '=') return std::nullopt;
  return Trim(line.substr(1));
}

}  // namespace

// Each turn of the loop takes one item at pos: a UEL, a whole stream with its header, or a text
// line. The visitor sees items in job order and may already have seen many when an error follows,
// so its results count only if the answer is true.
bool ScanJob(std::span<const uint8_t> b, JobVisitor& v, Error& err, bool checkOrder) {
  size_t pos = 0;
  // `entered` is true between an ENTER LANGUAGE line and the stream header it announces; `streams`
  // records that at least one header was found.
  bool entered = false, streams = false;
  constexpr char kHeader[] = " HP-PCL XL";
  while (pos < b.size()) {
    if (StartsWith(b, pos, kUel, kUelLen)) {
      v.Uel(pos);
      pos += kUelLen;
      // A UEL cancels a pending ENTER LANGUAGE, so the two may follow each other without a stream
      // between them.
      entered = false;
      continue;
    }
    uint8_t c = b[pos];
    // The first character names the binding. All three are recognised, so that an unsupported one
    // gets its own message instead of passing as a text line. A header is accepted without an
    // ENTER LANGUAGE before it.
    if ((c == ')' || c == '(' || c == '\'') && StartsWith(b, pos + 1, kHeader, sizeof kHeader - 1)) {
      size_t end = pos;
      while (end < b.size() && b[end] != '\n' && end - pos < 256) ++end;
      // The search gives up after 256 bytes, so binary data that merely looks like a header is not
      // searched to its end.
      if (end >= b.size() || b[end] != '\n') {
        err = {pos, "stream header without its line end"};
        return false;
      }
      if (c != ')') {
        err = {pos, "only the little-endian binding is read; this stream uses " +
                        std::string(c == '(' ? "the big-endian binding" : "the ASCII binding")};
        return false;
      }
      v.StreamHeader(pos, std::string_view(reinterpret_cast<const char*>(b.data() + pos), end - pos));
      streams = true;
      // Reads over the whole job, not a slice of it, so operator, error and data offsets all count
      // from the start of the job.
      StreamReader r(b, end + 1);
      // New for every stream: a session cannot begin in one stream and end in another.
      Sequencer seq;
      Operator o;
      while (true) {
        auto res = r.Next(o);
        if (res == StreamReader::kError) {
          err = r.error();
          return false;
        }
        if (res == StreamReader::kEnd) break;
        // The order is judged before the visitor is called, so with checkOrder a visitor can rely
        // on properly nested blocks, pages and sessions.
        if (checkOrder) {
          std::string why = seq.Check(o.code);
          if (!why.empty()) {
            err = {o.offset, why};
            return false;
          }
        }
        if (!v.Op(o)) {
          err = {o.offset, "stopped"};
          return false;
        }
      }
      // Either the end of the job or the UEL that stopped the reader, which the next turn reports.
      pos = r.Offset();
      if (checkOrder && seq.InSession()) {
        err = {pos, pos >= b.size() ? "job ends inside a session (EndSession missing)"
                                    : "UEL inside a session (EndSession missing)"};
        return false;
      }
      entered = false;
      continue;
    }
    // After ENTER LANGUAGE the next item must be the header or a UEL; even a blank line is
    // refused.
    if (entered) {
      err = {pos, "ENTER LANGUAGE is not followed by the stream header"};
      return false;
    }
    // A line ends at its newline or before an escape byte, so a UEL straight after text is still
    // found. An escape at the very start is taken into the line; stopping on it would leave pos
    // unchanged and loop forever.
    size_t end = pos;
    while (end < b.size() && b[end] != '\n' && !(b[end] == 0x1B && end > pos)) ++end;
    std::string_view line(reinterpret_cast<const char*>(b.data() + pos), end - pos);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are passed over without telling the visitor.
    if (!line.empty()) {
      v.Line(pos, line);
      if (auto lang = EnterLanguage(line)) {
        if (!IEquals(*lang, "PCLXL")) {
          err = {pos, "language " + Printable(*lang, 64) + " is not read"};
          return false;
        }
        entered = true;
      }
    }
    // Skips the newline, but stays on an escape byte so that the next turn can test it for a UEL.
    pos = end < b.size() && b[end] == '\n' ? end + 1 : end;
  }
  if (entered) {
    err = {pos, "job ends after ENTER LANGUAGE without the stream"};
    return false;
  }
  if (!streams) {
    err = {pos, "no PCL XL stream in the job"};
    return false;
  }
  return true;
}

namespace {

// Nine significant digits are enough to tell any two different real32 values apart. Integers of up
// to 32 bits are exact in a double, so the cast loses nothing.
std::string Number(double d, Type t) {
  char buf[32];
  if (t == Type::Real32)
    std::snprintf(buf, sizeof buf, "%.9g", d);
  else
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
  return buf;
}

}  // namespace

// Gives lines such as "SetPenWidth PenWidth=uint16(5)". Attributes keep their stream order,
// duplicates included.
std::string DescribeOperator(const Operator& o) {
  const char* name = OperatorName(o.code);
  std::string s = name ? name : Hex(o.code);
  for (const auto& a : o.attrs) {
    const char* an = AttributeName(a.id);
    s += ' ';
    s += an ? an : "Attr" + std::to_string(a.id);
    s += '=';
    s += TypeName(a.value.type, a.value.shape);
    if (a.value.shape == Shape::Array) {
      s += '[' + std::to_string(a.value.size()) + ']';
      // A non-empty ubyte array of printable characters is shown as text, as in
      // ubyte_array[2]"Hi"; others are listed as numbers, as in ubyte_array[2](0,5). A quote or
      // backslash also forces numbers, so the quoted form never needs escapes.
      bool text = a.value.type == Type::UByte && a.value.size() > 0;
      for (double d : a.value.v)
        if (d < 0x20 || d >= 0x7F || d == '"' || d == '\\') text = false;
      if (text) {
        s += '"';
        for (double d : a.value.v) s += static_cast<char>(d);
        s += '"';
        continue;
      }
    }
    s += '(';
    for (size_t i = 0; i < a.value.size(); ++i) {
      if (i) s += ',';
      s += Number(a.value.v[i], a.value.type);
    }
    s += ')';
  }
  if (o.hasData) s += (o.longLength ? " data32=" : " data8=") + std::to_string(o.dataLength);
  return s;
}

// Appends to `out` without clearing it. What was listed before an error stays, with the error line
// after it.
int Dump(std::span<const uint8_t> job, std::string& out) {
  struct Printer : JobVisitor {
    std::string& out;
    std::span<const uint8_t> job;
    std::vector<uint8_t> stream;  // the data of the stream being defined
    // The reason why a defined stream could not be listed. Op can only answer false, which ScanJob
    // reports as "stopped", so the real reason is kept here and put back at the end.
    Error inner;
    Printer(std::string& o, std::span<const uint8_t> j) : out(o), job(j) {}
    // The operators of a defined stream, indented under its EndStream.
    bool ListStream(const Operator& end) {
      // A stream without a header of its own is read from its first byte.
      size_t start = 0;
      constexpr char kHeader[] = ") HP-PCL XL";
      if (stream.size() >= sizeof kHeader - 1 && std::memcmp(stream.data(), kHeader, sizeof kHeader - 1) == 0) {
        while (start < stream.size() && stream[start] != '\n' && start < 256) ++start;
        out += "  HEADER " + Printable(std::string_view(reinterpret_cast<const char*>(stream.data()), start)) + "\n";
        if (start < stream.size()) ++start;
      }
      // Only the tokens are read here; the order of the operators inside a defined stream is not
      // judged.
      StreamReader r(stream, start);
      Operator o;
      while (true) {
        auto res = r.Next(o);
        if (res == StreamReader::kEnd) return true;
        if (res == StreamReader::kError) {
          // The error takes the job offset of EndStream, since the stream's bytes may come from
          // several ReadStream operators. The position within the joined data goes into the text.
          inner = {end.offset, "in the stream defined here, at its byte " + std::to_string(r.error().offset) + ": " +
                                   r.error().reason};
          return false;
        }
        out += "  " + DescribeOperator(o) + "\n";
      }
    }
    void Uel(size_t) override { out += "UEL\n"; }
    void Line(size_t, std::string_view line) override {
      out += (line.size() >= 4 && line.substr(0, 4) == "@PJL") ? "PJL " : "LINE ";
      out += Printable(line);
      out += '\n';
    }
    void StreamHeader(size_t, std::string_view h) override { out += "HEADER " + Printable(h) + "\n"; }
    bool Op(const Operator& o) override {
      out += DescribeOperator(o);
      out += '\n';
      // The data is collected from BeginStream to EndStream: each ReadStream appends its part, and
      // only the whole is listed, as an operator may be split between two parts.
      if (o.code == op::BeginStream) stream.clear();
      if (o.code == op::ReadStream && o.hasData)
        stream.insert(stream.end(), job.begin() + static_cast<std::ptrdiff_t>(o.dataOffset),
                      job.begin() + static_cast<std::ptrdiff_t>(o.dataOffset + o.dataLength));
      if (o.code == op::EndStream) return ListStream(o);
      return true;
    }
  } p(out, job);
  Error err;
  if (ScanJob(job, p, err)) return 0;
  // Replaces the bare "stopped" with the reason found inside the defined stream.
  if (!p.inner.reason.empty()) err = p.inner;
  out += "error at " + std::to_string(err.offset) + ": " + err.reason + "\n";
  return 1;
}

// `out` is emptied first, so after a failure it holds nothing of an earlier file. The bytes pass
// through a string and are then copied, so for a moment the file is held twice.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, size_t limit, std::string* error) {
  std::string bytes, why;
  out.clear();
  if (!vx::tool::ReadInputFile(path, limit, &bytes, &why)) {
    if (error) *error = why;
    return false;
  }
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace pxl

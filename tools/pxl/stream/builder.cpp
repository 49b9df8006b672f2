/*
 * Builds a PCL XL stream by appending bytes to one public vector. The free functions make a Value,
 * whose doubles turn into bytes of its type only when Put writes them. Calls return the builder so
 * they can be chained, and their order is the order in the stream: attributes first, then the
 * operator that takes them, then its embedded data. Nothing is checked on the way, so a malformed
 * job can be built as easily as a good one.
 */
#include "builder.h"

#include <cstring>

namespace pxl {

namespace {

Value Scalar(Type t, double v) {
  Value r;
  r.type = t;
  r.shape = Shape::Scalar;
  r.v = {v};
  return r;
}

// Shifting from the low end gives little-endian bytes on any host: UInt16 300 becomes 2C 01.
// Signed numbers pass through their signed type first, so SInt16 -1 becomes FF FF.
void PutElement(std::vector<uint8_t>& out, Type t, double d) {
  uint32_t u = 0;
  size_t n = 1;
  switch (t) {
    case Type::UByte: u = static_cast<uint8_t>(d); break;
    case Type::UInt16: u = static_cast<uint16_t>(d), n = 2; break;
    case Type::SInt16: u = static_cast<uint16_t>(static_cast<int16_t>(d)), n = 2; break;
    case Type::UInt32: u = static_cast<uint32_t>(d), n = 4; break;
    case Type::SInt32: u = static_cast<uint32_t>(static_cast<int32_t>(d)), n = 4; break;
    case Type::Real32: {
      float f = static_cast<float>(d);
      std::memcpy(&u, &f, 4);
      n = 4;
      break;
    }
  }
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace

Value UB(double v) { return Scalar(Type::UByte, v); }
Value U16(double v) { return Scalar(Type::UInt16, v); }
Value U32(double v) { return Scalar(Type::UInt32, v); }
Value S16(double v) { return Scalar(Type::SInt16, v); }
Value S32(double v) { return Scalar(Type::SInt32, v); }
// Rounded to float at once, so the Value holds the number the stream can carry.
Value R32(double v) { return Scalar(Type::Real32, static_cast<float>(v)); }

Value XY(Type t, double x, double y) {
  Value r;
  r.type = t;
  r.shape = Shape::XY;
  r.v = {x, y};
  return r;
}

Value Box(Type t, double x1, double y1, double x2, double y2) {
  Value r;
  r.type = t;
  r.shape = Shape::Box;
  r.v = {x1, y1, x2, y2};
  return r;
}

Value Array(Type t, std::vector<double> v) {
  Value r;
  r.type = t;
  r.shape = Shape::Array;
  r.v = std::move(v);
  return r;
}

Value Text(std::string_view s) {
  std::vector<double> v;
  // Read as unsigned char, codes above 127 stay 128 to 255 instead of turning negative.
  for (unsigned char c : s) v.push_back(c);
  return Array(Type::UByte, std::move(v));
}

Builder& Builder::Raw(std::string_view s) {
  bytes.insert(bytes.end(), s.begin(), s.end());
  return *this;
}

Builder& Builder::Raw(std::span<const uint8_t> b) {
  bytes.insert(bytes.end(), b.begin(), b.end());
  return *this;
}

Builder& Builder::Put(const Value& v) {
  bytes.push_back(v.Tag());
  if (v.shape == Shape::Array) {
    // A count above 65535 does not fit the uint16 form and goes out as uint32 under its own tag.
    // The other shapes get no count, since the tag alone fixes how many elements follow.
    if (v.size() > 0xFFFF) {
      bytes.push_back(tag::kUInt32);
      PutElement(bytes, Type::UInt32, static_cast<double>(v.size()));
    } else {
      bytes.push_back(tag::kUInt16);
      PutElement(bytes, Type::UInt16, static_cast<double>(v.size()));
    }
  }
  for (double d : v.v) PutElement(bytes, v.type, d);
  return *this;
}

Builder& Builder::Attr(uint16_t id, const Value& v) {
  // The value comes before the id that names it, so a reader meets the number first and learns its
  // meaning afterwards.
  Put(v);
  if (id > 0xFF) {
    bytes.push_back(tag::kAttrUInt16);
    bytes.push_back(static_cast<uint8_t>(id));
    bytes.push_back(static_cast<uint8_t>(id >> 8));
  } else {
    bytes.push_back(tag::kAttrUByte);
    bytes.push_back(static_cast<uint8_t>(id));
  }
  return *this;
}

Builder& Builder::Op(uint8_t code) {
  bytes.push_back(code);
  return *this;
}

Builder& Builder::Data(std::span<const uint8_t> d, bool longForm) {
  if (d.size() < 256 && !longForm) {
    bytes.push_back(tag::kDataLengthByte);
    bytes.push_back(static_cast<uint8_t>(d.size()));
  } else {
    bytes.push_back(tag::kDataLength);
    PutElement(bytes, Type::UInt32, static_cast<double>(d.size()));
  }
  return Raw(d);
}

Builder& Builder::JobStart() {
  return Raw("\x1B%-12345X@PJL JOB NAME=\"test\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;1;\n");
}

Builder& Builder::Session(int units) {
  Attr(attr::UnitsPerMeasure, XY(Type::UInt16, units, units)).Attr(attr::Measure, UB(0)).Attr(attr::ErrorReport, UB(2));
  Op(op::BeginSession);
  Attr(attr::SourceType, UB(0)).Attr(attr::DataOrg, UB(1)).Op(op::OpenDataSource);
  return *this;
}

Builder& Builder::Page(int mediaSize, int orientation) {
  Attr(attr::Orientation, UB(orientation)).Attr(attr::MediaSize, UB(mediaSize)).Op(op::BeginPage);
  return *this;
}

Builder& Builder::EndPage() { return Attr(attr::PageCopies, U16(1)).Op(op::EndPage); }

Builder& Builder::JobEnd() {
  Op(op::CloseDataSource).Op(op::EndSession);
  return Raw("\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X");
}

}  // namespace pxl

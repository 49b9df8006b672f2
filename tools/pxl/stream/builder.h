// Writing PCL XL streams by hand: tests, benchmarks and fuzz seeds make
// their jobs with it.  Values are written exactly as given (tag, then
// little-endian bytes); arrays carry a uint16 element count.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "pxl.h"

namespace pxl {

Value UB(double v);
Value U16(double v);
Value U32(double v);
Value S16(double v);
Value S32(double v);
Value R32(double v);
Value XY(Type t, double x, double y);
Value Box(Type t, double x1, double y1, double x2, double y2);
Value Array(Type t, std::vector<double> v);
Value Text(std::string_view s);  // ubyte_array of the characters

class Builder {
 public:
  std::vector<uint8_t> bytes;

  Builder& Raw(std::string_view s);
  Builder& Raw(std::span<const uint8_t> b);
  Builder& Put(const Value& v);
  Builder& Attr(uint16_t id, const Value& v);
  Builder& Op(uint8_t code);
  // Embedded data: the one-byte length form below 256 bytes unless `longForm`.
  Builder& Data(std::span<const uint8_t> d, bool longForm = false);

  // UEL, a job name line, ENTER LANGUAGE and the stream header.
  Builder& JobStart();
  // BeginSession (units per inch) and OpenDataSource.
  Builder& Session(int units);
  // BeginPage (letter, portrait, media size by enumeration).
  Builder& Page(int mediaSize = 0, int orientation = 0);
  Builder& EndPage();
  // CloseDataSource, EndSession, UEL and the job end line.
  Builder& JobEnd();
};

}  // namespace pxl

// The PCL XL protocol as data: each operator with the protocol class that
// brings it, where in a job it may come, the attributes it requires and
// allows and the embedded data it takes; each attribute with the data types
// and values it may carry.  The reader judges every operator of a job by
// these tables, as a printer does.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pxl.h"

namespace pxl {

// A set of data types: one bit for each element type in each shape.
using TypeSet = uint32_t;
constexpr TypeSet TypeBit(Shape s, Type t) {
  return TypeSet{1} << (static_cast<unsigned>(s) * 6 + static_cast<unsigned>(t));
}

// The data types by the protocol's names.
namespace dt {
constexpr TypeSet ubyte = TypeBit(Shape::Scalar, Type::UByte), uint16 = TypeBit(Shape::Scalar, Type::UInt16),
                  uint32 = TypeBit(Shape::Scalar, Type::UInt32), sint16 = TypeBit(Shape::Scalar, Type::SInt16),
                  sint32 = TypeBit(Shape::Scalar, Type::SInt32), real32 = TypeBit(Shape::Scalar, Type::Real32);
constexpr TypeSet ubyte_xy = TypeBit(Shape::XY, Type::UByte), uint16_xy = TypeBit(Shape::XY, Type::UInt16),
                  uint32_xy = TypeBit(Shape::XY, Type::UInt32), sint16_xy = TypeBit(Shape::XY, Type::SInt16),
                  sint32_xy = TypeBit(Shape::XY, Type::SInt32), real32_xy = TypeBit(Shape::XY, Type::Real32);
constexpr TypeSet ubyte_box = TypeBit(Shape::Box, Type::UByte), uint16_box = TypeBit(Shape::Box, Type::UInt16),
                  uint32_box = TypeBit(Shape::Box, Type::UInt32), sint16_box = TypeBit(Shape::Box, Type::SInt16),
                  sint32_box = TypeBit(Shape::Box, Type::SInt32), real32_box = TypeBit(Shape::Box, Type::Real32);
constexpr TypeSet ubyte_array = TypeBit(Shape::Array, Type::UByte), uint16_array = TypeBit(Shape::Array, Type::UInt16),
                  uint32_array = TypeBit(Shape::Array, Type::UInt32),
                  sint16_array = TypeBit(Shape::Array, Type::SInt16),
                  sint32_array = TypeBit(Shape::Array, Type::SInt32),
                  real32_array = TypeBit(Shape::Array, Type::Real32);
}  // namespace dt

// Protocol classes, as class * 10 + revision (2.1 is 21).
constexpr int kClass11 = 11, kClass20 = 20, kClass21 = 21, kClass30 = 30;

// The values of an enumeration: bit v for each value v.
constexpr uint64_t Values(std::initializer_list<int> v) {
  uint64_t m = 0;
  for (int x : v) m |= uint64_t{1} << x;
  return m;
}
// The values from..to of an enumeration.
constexpr uint64_t Range(int from, int to) {
  uint64_t m = 0;
  for (int x = from; x <= to; ++x) m |= uint64_t{1} << x;
  return m;
}

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

struct AttributeRule {
  uint16_t id = 0;
  const char* name = nullptr;
  TypeSet types = 0;
  uint64_t values = 0;                  // an enumeration: the values it allows (0: any number of the type)
  double min = -kNoLimit, max = kNoLimit;  // every number, each element of an array
  bool unitReal = false;                // real32 numbers run from 0 to 1
  uint32_t minCount = 0, maxCount = UINT32_MAX;  // elements of an array
};

// A value of an enumeration that a later protocol class brought.
struct LaterValue {
  uint16_t attr;
  int value;
  int protocolClass;
  const char* name;
};

// Where in a job an operator may come.
enum Place : uint8_t {
  kOutsideSession = 1,
  kSessionOnly = 2,  // in a session while no data source is open
  kDataSource = 4,   // the data source open, outside a page
  kInPage = 8,
};

// The data blocks: an operator opens one, reads inside it or ends it.
enum class Block : uint8_t { None, Image, Pattern, FontHeader, Char, Stream, Scan };
enum class BlockRole : uint8_t { None, Opens, Reads, Ends };

// Embedded data after the operator.
enum class Data : uint8_t {
  None,
  Required,
  Optional,
  Points,  // the points of NumberOfPoints in the PointType, exactly when NumberOfPoints is given
};

enum OperatorFlags : uint8_t {
  kUsesCursor = 1,     // draws from the current point, which must be defined
  kSetsCursor = 2,     // leaves a current point
  kAnyAttributes = 4,  // the attributes are the vendor's: not judged
};

// An attribute of an operator.  Attributes of form 0 belong to every use
// of the operator; the others come in groups of choices (form = group * 10
// + choice): of each group at most one choice may be given (exactly one
// when the group is required), and a given choice brings its required
// attributes.
struct Use {
  uint16_t attr = 0;
  bool required = false;
  uint8_t form = 0;
};
constexpr Use Req(uint16_t a, uint8_t form = 0) { return {a, true, form}; }
constexpr Use Opt(uint16_t a, uint8_t form = 0) { return {a, false, form}; }

struct OperatorRule {
  uint8_t code = 0;
  const char* name = nullptr;
  int protocolClass = kClass11;
  uint8_t places = 0;
  Block block = Block::None;
  BlockRole role = BlockRole::None;
  Data data = Data::None;
  uint8_t flags = 0;
  uint16_t lengthAttr = 0;      // the attribute that says the embedded data's length (0: none)
  uint8_t requiredGroups = 0;   // bit g: a choice of group g must be given
  std::array<Use, 12> uses{};   // ends at the first attribute id 0
};

const OperatorRule* FindOperatorRule(uint8_t code);
const AttributeRule* FindAttributeRule(uint16_t id);
const OperatorRule* OperatorRulesBegin();
const OperatorRule* OperatorRulesEnd();
const AttributeRule* AttributeRulesBegin();
const AttributeRule* AttributeRulesEnd();
// The protocol class an enumeration value needs (kClass11 for most), and its name.
int ClassOfValue(uint16_t attr, int value, const char** name);
// Whether a MediaSize number is one of the paper sizes the protocol names.
bool NamedMediaSize(double value);
// "ubyte or uint16" for a set of data types.
std::string TypeSetText(TypeSet types);
// "2.1" for 21.
std::string ClassText(int protocolClass);

}  // namespace pxl

namespace pxl {

// Judges the operators of one PCL XL stream in order, as a printer does:
// the protocol class, where each operator may come (session, data source,
// page, data blocks, a current point), its attributes (allowed, required,
// data types, values and array sizes) and its embedded data.  Each error
// names the printer's error, the operator and the attribute, at the byte
// offset of the operator or of the attribute's value.
class Checker {
 public:
  // `customPaper`: the job's header gives a custom paper size, which a
  // page may then take by a MediaSize number the protocol does not name.
  explicit Checker(int protocolClass = kClass21, bool customPaper = false)
      : customPaper_(customPaper), class_(protocolClass) {}
  // True when `o` may come now (and the state moves past it); else false
  // with `err` set.
  bool Check(const Operator& o, Error& err);
  bool InSession() const { return session_; }
  bool InPage() const { return page_; }

 private:
  std::string Order(const OperatorRule& r) const;
  std::string PrimariesFault(const Operator& o) const;
  bool ResourcesHold(const Operator& o, Error& err) const;
  bool session_ = false, source_ = false, page_ = false, cursor_ = false;
  bool customPaper_ = false;
  Block block_ = Block::None;
  // The fonts the session has downloaded (their headers ended), and the
  // one whose header is being read.
  std::set<std::string> fonts_;
  std::string fontHeader_;
  // The rows of the image or raster pattern being read.
  double sourceHeight_ = 0;
  int gsDepth_ = 0;
  // The colour space of the graphics state (ColorSpace's value, with a
  // palette or not), and those PushGS saved: as runs of equal ones, each
  // four bytes, in blocks that grow without copying, so that a job of
  // nothing but PushGS keeps a few runs and any job far less than itself.
  struct Colors {
    uint8_t space = 1;
    bool palette = false;
    bool operator==(const Colors&) const = default;
  } colors_;
  struct SavedRun {
    Colors colors;
    uint16_t count;
  };
  std::deque<SavedRun> savedColors_;
  int class_;
};

// The protocol class a stream header (") HP-PCL XL;2;1;...") declares, as
// class * 10 + revision; nothing when the header does not say one.
std::optional<int> DeclaredClass(std::string_view header);

}  // namespace pxl

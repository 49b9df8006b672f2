// The reader judges jobs as a printer does: for every operator of the
// protocol's table, a job that uses it rightly is taken, and the same job
// with one attribute of a data type the attribute does not allow, or
// without one it requires, is refused naming the operator, the attribute
// and the byte offset.  Then hand-made jobs that break the order, values,
// array sizes, embedded data and protocol class.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder.h"
#include "protocol.h"
#include "pxl.h"

namespace pxl {
namespace {

// The first data type an attribute takes and a value it allows.
Value ValidValue(const AttributeRule& a) {
  Value v;
  // Both loops count down and run on after a match, so the last assignment wins: v ends with the
  // lowest shape, and within it the lowest type, that a.types contains.
  for (int s = 3; s >= 0; --s)
    for (int t = 5; t >= 0; --t)
      if (a.types & TypeBit(static_cast<Shape>(s), static_cast<Type>(t)))
        v.shape = static_cast<Shape>(s), v.type = static_cast<Type>(t);
  double x = 1;
  // Bit n of a values mask is set when n is allowed, and the search stops at the lowest set bit:
  // bits 1, 2 and 6 give x = 1, bits 0 to 3 give x = 0. A mask of zero means no such list, and has
  // to be kept out of the loop, which would find no bit to stop at; x then stays 1.
  if (a.values)
    for (x = 0; !(a.values >> static_cast<int>(x) & 1);) ++x;
  // The count follows the shape: 1 for a scalar, 2 for a pair, 4 for a box. An array gets minCount
  // elements but at least one, so that Writer can read v[0] of whatever comes back.
  const size_t n = v.shape == Shape::Scalar ? 1 : v.shape == Shape::XY ? 2 : v.shape == Shape::Box ? 4 : std::max<size_t>(1, a.minCount);
  v.v.assign(n, x);
  return v;
}

// A data type the attribute does not allow.
Value WrongValue(const AttributeRule& a) {
  // The first candidate the attribute does not allow is used. MiterLength, which takes ubyte or
  // uint16, gets the real32 scalar; an attribute that allows real32 scalars moves on to the box.
  const std::pair<Shape, Type> tries[] = {{Shape::Scalar, Type::Real32}, {Shape::Box, Type::SInt16},
                                          {Shape::Scalar, Type::UByte}, {Shape::Array, Type::UByte}};
  for (auto [s, t] : tries)
    if (!(a.types & TypeBit(s, t))) {
      Value v;
      v.shape = s, v.type = t;
      // The number of elements suits the shape, four for a box and one for a scalar or an array,
      // so that the value is well formed and just its type is wrong.
      v.v.assign(s == Shape::Scalar ? 1 : s == Shape::Box ? 4 : 1, 1);
      return v;
    }
  // Reached when the rule allows all four candidates. The test then fails with the attribute's
  // name, and tries needs another entry for it.
  ADD_FAILURE() << a.name << " takes every type tried";
  return {};
}

// What becomes of the target attribute: written as it should be, written with WrongValue, or left
// out.
enum class Edit { None, WrongType, Leave };

// Writes one use of an operator: every attribute of form 0 and, of each
// group, choice `choice[g]` (1 unless given); `target` is edited.
struct Writer {
  Builder b;
  size_t editAt = 0;  // where the edited attribute's value starts
  // Each call of Operator overwrites this, so a caller that goes on writing has to copy it first.
  size_t opAt = 0;    // where the last operator's byte is

  // A form is the group times ten plus the choice: form 21 is written when choice[2] is 1, and
  // form 0 whatever the choices are. Target 0 edits nothing, since a use with attribute 0 ends the
  // list. Length and point attributes are noted on the way, so that the embedded data written
  // after the operator agrees with them.
  void Operator(const OperatorRule& r, const int (&choice)[10], uint16_t target = 0, Edit edit = Edit::None) {
    // Minus one stands for an attribute that was not written, which has to be told apart from a
    // written 0.
    double length = -1, points = -1, pointType = 0;
    for (const Use& u : r.uses) {
      if (!u.attr) break;
      if (u.form && u.form % 10 != choice[u.form / 10]) continue;
      const AttributeRule* a = FindAttributeRule(u.attr);
      // ASSERT_NE leaves by a plain return, so this function has to stay void. A failure ends this
      // operator but not the job being built around it.
      ASSERT_NE(a, nullptr) << r.name << " uses attribute " << u.attr;
      Value v = ValidValue(*a);
      if (u.attr == attr::StartLine) v.v = {0};  // rows from the first, within SourceHeight
      // Leaving here, before the length and the points are noted, sizes the data below as for a
      // job that lacks the attribute.
      if (u.attr == target && edit == Edit::Leave) continue;
      if (u.attr == target && edit == Edit::WrongType) {
        // Taken before Attr writes anything, so it is the offset of the value's tag byte, where a
        // type error is reported.
        editAt = b.bytes.size();
        // The replacement feeds the length below as well: a length of the wrong type still holds
        // 1, and required data is then one byte long.
        v = WrongValue(*a);
      }
      if (u.attr == r.lengthAttr) length = v[0];
      if (u.attr == attr::NumberOfPoints) points = v[0];
      if (u.attr == attr::PointType) pointType = v[0];
      b.Attr(u.attr, v);
    }
    opAt = b.bytes.size();
    b.Op(r.code);
    size_t n = 0;
    bool data = r.data == Data::Required;
    if (length >= 0) n = static_cast<size_t>(length);
    // A point is two coordinates, of one byte each for point types 0 and 1 and of two bytes from
    // type 2 on: 2 points of type 3 take 2 * 2 * 2 = 8 bytes. If NumberOfPoints was not written,
    // no points follow. The else below belongs to this if: required data for which no length was
    // noted gets a single byte.
    if (r.data == Data::Points && points >= 0) data = true, n = static_cast<size_t>(points) * 2 * (pointType >= 2 ? 2 : 1);
    else if (data && length < 0) n = 1;
    if (data) b.Data(std::vector<uint8_t>(n, 0));
  }
  // The short form for the operators around the tested one: no edit, and choice 1 in every group.
  // The code has to be one the table lists, since the rule found is dereferenced.
  void Operator(uint8_t code) {
    const int first[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    Operator(*FindOperatorRule(code), first);
  }
};

// How deep in the frame (session, data source, page) an operator comes,
// and how deep the job is after it.
std::pair<int, int> Levels(const OperatorRule& r) {
  // These six change the depth, so their pairs are written out. Level 0 is outside a session, 1 in
  // a session, 2 in a data source and 3 in a page.
  switch (r.code) {
    case op::BeginSession: return {0, 1};
    case op::EndSession: return {1, 0};
    case op::OpenDataSource: return {1, 2};
    case op::CloseDataSource: return {2, 1};
    case op::BeginPage: return {2, 3};
    case op::EndPage: return {3, 2};
    default: break;
  }
  // An operator that reads or ends a block goes where the block's opener may stand. An opener, or
  // an operator outside any block, is placed by its own rule.
  const OperatorRule* opener = r.role == BlockRole::None || r.role == BlockRole::Opens ? &r : nullptr;
  if (!opener)
    for (const OperatorRule* o = OperatorRulesBegin(); o != OperatorRulesEnd(); ++o)
      if (o->block == r.block && o->role == BlockRole::Opens) opener = o;
  // The deepest place wins: an operator allowed both in the session and on a page is tried at
  // level 3. The level is the same before and after it.
  const int level = (opener->places & kInPage) ? 3 : (opener->places & kDataSource) ? 2 : (opener->places & kSessionOnly) ? 1 : 0;
  return {level, level};
}

// A whole job around one use of `r`, with what it needs before and after it.
struct Job {
  std::vector<uint8_t> bytes;
  // Offsets into bytes: the tested operator's own byte, and the tag of the edited value, which
  // stays 0 unless an attribute was given a wrong type.
  size_t opAt = 0, editAt = 0;
};

// The frame is opened down to the level Levels gives, then come the things the operator depends
// on, the operator itself, the end of its block and the closing of the frame. ValidValue gives an
// attribute the same value on each call, so a font or stream defined here has the name the tested
// operator asks for.
Job JobWith(const OperatorRule& r, const int (&choice)[10], uint16_t target = 0, Edit edit = Edit::None) {
  Writer w;
  // The declared class is 3.0, since operators of that class, such as PassThrough, are refused in
  // a stream that declares 2.1.
  w.b.Raw("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;3;0;\n");
  const auto [before, after] = Levels(r);
  // Both arrays are indexed by depth: opens[l] leads from level l to l + 1, and closes[l] leads
  // back. EndPage, with 3 before and 2 after, gets all three openers ahead of it and
  // CloseDataSource and EndSession behind it.
  const uint8_t opens[3] = {op::BeginSession, op::OpenDataSource, op::BeginPage};
  const uint8_t closes[3] = {op::EndSession, op::CloseDataSource, op::EndPage};
  for (int l = 0; l < before; ++l) w.Operator(opens[l]);
  // What the operator needs first: a current point, an open block, a
  // saved graphics state, a defined stream or font.
  const OperatorRule* opener = nullptr;
  const OperatorRule* ender = nullptr;
  // Both pointers stay null for an operator outside any block; below they are used just for the
  // roles that open, read or end one.
  for (const OperatorRule* o = OperatorRulesBegin(); o != OperatorRulesEnd(); ++o) {
    if (r.block != Block::None && o->block == r.block && o->role == BlockRole::Opens) opener = o;
    if (r.block != Block::None && o->block == r.block && o->role == BlockRole::Ends) ender = o;
  }
  // LinePath and Text are refused without a current point, so every operator tried at page level
  // gets one.
  if (before == 3) w.Operator(op::SetCursor);
  // A character belongs to a font, so the font header is begun, read and ended before any
  // character operator.
  if (r.block == Block::Char) {
    w.Operator(op::BeginFontHeader);
    w.Operator(op::ReadFontHeader);
    w.Operator(op::EndFontHeader);
  }
  // When the tested operator is itself the opener, nothing is written here; otherwise the block
  // would be opened twice.
  if (r.role == BlockRole::Reads || r.role == BlockRole::Ends) w.Operator(opener->code);
  if (r.code == op::PopGS) w.Operator(op::PushGS);
  // ExecStream of an undefined stream is refused with StreamUndefined, so a whole definition comes
  // first; RemoveStream gets the same.
  if (r.code == op::ExecStream || r.code == op::RemoveStream) {
    w.Operator(op::BeginStream);
    w.Operator(op::ReadStream);
    w.Operator(op::EndStream);
  }
  Job j;
  w.Operator(r, choice, target, edit);
  // Copied before anything else is written, since the operators below move w.opAt.
  j.opAt = w.opAt;
  j.editAt = w.editAt;
  // A block that is still open has to be ended before the frame closes. If the tested operator
  // ends the block itself, a second end would be out of order.
  if (r.role == BlockRole::Opens || r.role == BlockRole::Reads) w.Operator(ender->code);
  for (int l = after; l > 0; --l) w.Operator(closes[l - 1]);
  w.b.Raw("\x1B%-12345X");
  j.bytes = std::move(w.b.bytes);
  return j;
}

// The error line of a listing, or "" for a listing without one.
std::string ErrorOf(const std::vector<uint8_t>& job, int& rc) {
  std::string out;
  rc = Dump(job, out);
  // The text runs from the last match to the end of the listing, newline included, so an exact
  // comparison also shows that nothing is listed after the error.
  const size_t at = out.rfind("error at ");
  return at == std::string::npos ? std::string() : out.substr(at);
}

// The choices of an operator's use: 1 in each group, `use`'s own choice in its group.
void ChoicesFor(const Use& use, int (&choice)[10]) {
  // Form 23 sets choice[2] to 3 and leaves the others at 1. Form 0 belongs to no group and changes
  // nothing.
  for (int& c : choice) c = 1;
  if (use.form) choice[use.form / 10] = use.form % 10;
}

TEST(PxlProtocol, EveryOperatorIsTakenRightAndRefusedWithAWrongType) {
  // Counts the refusals tried. The check at the end keeps the test from passing on a table that is
  // empty or mostly skipped.
  int checked = 0;
  for (const OperatorRule* r = OperatorRulesBegin(); r != OperatorRulesEnd(); ++r) {
    if (r->flags & kAnyAttributes) continue;
    SCOPED_TRACE(r->name);
    const int first[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int rc = -1;
    EXPECT_EQ(ErrorOf(JobWith(*r, first).bytes, rc), "");
    EXPECT_EQ(rc, 0);
    for (const Use& u : r->uses) {
      if (!u.attr) break;
      const AttributeRule* a = FindAttributeRule(u.attr);
      SCOPED_TRACE(a->name);
      int choice[10];
      ChoicesFor(u, choice);
      // The unedited job with the same choices has to be taken first, so that the refusal below
      // can be laid to the type alone.
      EXPECT_EQ(ErrorOf(JobWith(*r, choice).bytes, rc), "");
      const Job bad = JobWith(*r, choice, u.attr, Edit::WrongType);
      // WrongValue depends on the rule alone, so this is the same value that JobWith put into the
      // job, and its type can be named in the expected text.
      const Value wrong = WrongValue(*a);
      EXPECT_EQ(ErrorOf(bad.bytes, rc), "error at " + std::to_string(bad.editAt) + ": IllegalAttributeDataType: " +
                                            r->name + " " + a->name + " of type " + TypeName(wrong.type, wrong.shape) +
                                            " (the protocol allows " + TypeSetText(a->types) + ")\n");
      EXPECT_EQ(rc, 1);
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

TEST(PxlProtocol, EveryRequiredAttributeIsMissedByName) {
  for (const OperatorRule* r = OperatorRulesBegin(); r != OperatorRulesEnd(); ++r) {
    if (r->flags & kAnyAttributes) continue;
    for (const Use& u : r->uses) {
      if (!u.attr) break;
      if (!u.required) continue;
      const char* name = FindAttributeRule(u.attr)->name;
      SCOPED_TRACE(std::string(r->name) + " without " + name);
      int choice[10];
      ChoicesFor(u, choice);
      const Job j = JobWith(*r, choice, u.attr, Edit::Leave);
      // A choice of a group that may be left out, given by this attribute alone, is no loss.
      bool alone = u.form != 0;
      // The flag survives when no other attribute shares this form, so that leaving this one out
      // takes the whole choice away.
      for (const Use& o : r->uses)
        if (o.attr && o.attr != u.attr && o.form == u.form) alone = false;
      int rc = -1;
      const std::string err = ErrorOf(j.bytes, rc);
      // The group's bit in requiredGroups decides: form 21 looks at bit 2. If it is clear, a job
      // without the whole group is right and has to be taken.
      if (alone && !(r->requiredGroups >> (u.form / 10) & 1)) {
        EXPECT_EQ(err, "");
        continue;
      }
      EXPECT_EQ(rc, 1);
      // Searching backwards from position 0 tests how the text begins. The offset is the
      // operator's, since an absence shows when the operator comes. What follows "without" can be
      // a list of choices, as in "RGBColor, GrayLevel, PrimaryArray", so the next check looks for
      // the name anywhere in the line.
      EXPECT_EQ(err.rfind("error at " + std::to_string(j.opAt) + ": MissingAttribute: " + std::string(r->name) + " without ", 0), 0u) << err;
      EXPECT_NE(err.find(name), std::string::npos) << err;
    }
  }
}

// A job of one page around `body`, in a stream of protocol class `cls`,
// and where the body starts.
struct PageJob {
  std::vector<uint8_t> bytes;
  // Nth starts its search here, so equal bytes in the header and the opening of the frame are not
  // counted.
  size_t body = 0;
};
// The frame around the body is complete, from session to job end, so the first thing to be refused
// is in the body itself.
PageJob InPage(const std::function<void(Builder&)>& body, const char* cls = "2;1") {
  Builder b;
  b.Raw(std::string("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;") + cls + ";\n");
  b.Session(600).Page();
  const size_t start = b.bytes.size();
  body(b);
  b.EndPage().JobEnd();
  return {b.bytes, start};
}

// Where the byte `code` comes the `n`-th time in the page's body.
size_t Nth(const PageJob& job, uint8_t code, int n) {
  // This compares raw bytes, those inside values and lengths included, so a case's nth has to
  // count every equal byte in the body and not just the tags.
  for (size_t i = job.body; i < job.bytes.size(); ++i)
    if (job.bytes[i] == code && --n == 0) return i;
  // Offset 0 lies ahead of the body, so a case whose byte does not occur cannot match an error in
  // the body.
  return 0;
}

TEST(PxlProtocol, HostileJobsAreRefusedWithOperatorAttributeAndOffset) {
  // Embedded data for the cases below. It is two bytes long, so a declared length of 2 is right
  // and one of 3 or 8 is wrong.
  const std::vector<uint8_t> ab = {'A', 'B'};
  struct Case {
    const char* name;
    PageJob job;
    uint8_t at;  // the operator byte (or, for an attribute value, its tag) the error is at
    // Counted from 1. With two colours at once, the second 0xC0 is the tag of NullBrush, since
    // GrayLevel is a ubyte too and comes before it.
    int nth;
    const char* reason;
  } cases[] = {
      {"a miter limit as a real number",
       InPage([](Builder& b) { b.Attr(attr::MiterLength, R32(10)).Op(op::SetMiterLimit); }), 0xC5, 1,
       "IllegalAttributeDataType: SetMiterLimit MiterLength of type real32 (the protocol allows ubyte or uint16)"},
      {"an attribute the operator does not take",
       InPage([](Builder& b) { b.Attr(attr::PenWidth, UB(3)).Op(op::NewPath); }), 0xC0, 1,
       "IllegalAttribute: NewPath does not take PenWidth"},
      {"an attribute id the protocol does not have",
       InPage([](Builder& b) { b.Attr(300, UB(3)).Op(op::NewPath); }), 0xC0, 1,
       "IllegalAttribute: NewPath does not take attribute 300"},
      {"an enumeration out of range",
       InPage([](Builder& b) { b.Attr(attr::LineCapStyle, UB(7)).Op(op::SetLineCap); }), 0xC0, 1,
       "IllegalAttributeValue: SetLineCap LineCapStyle 7 (the protocol allows 0 to 3)"},
      {"a colour space the protocol does not have",
       InPage([](Builder& b) { b.Attr(attr::ColorSpace, UB(3)).Op(op::SetColorSpace); }), 0xC0, 1,
       "IllegalAttributeValue: SetColorSpace ColorSpace 3 (the protocol allows 1, 2 or 6)"},
      {"a grey level above 1",
       InPage([](Builder& b) { b.Attr(attr::GrayLevel, R32(1.5)).Op(op::SetBrushSource); }), 0xC5, 1,
       "IllegalAttributeValue: SetBrushSource GrayLevel 1.5 (the protocol allows 0 to 1)"},
      {"a colour of two components",
       InPage([](Builder& b) { b.Attr(attr::RGBColor, Array(Type::UByte, {1, 2})).Op(op::SetPenSource); }), 0xC8, 1,
       "IllegalArraySize: SetPenSource RGBColor of 2 elements (the protocol allows 3)"},
      {"two colours at once",
       InPage([](Builder& b) {
         b.Attr(attr::GrayLevel, UB(0)).Attr(attr::NullBrush, UB(0)).Op(op::SetBrushSource);
       }), 0xC0, 2, "IllegalAttributeCombination: SetBrushSource with both GrayLevel and NullBrush"},
      {"no colour", InPage([](Builder& b) { b.Op(op::SetBrushSource); }), op::SetBrushSource, 1,
       "MissingAttribute: SetBrushSource without RGBColor, GrayLevel, PrimaryArray, NullBrush or PatternSelectID"},
      {"spacing for fewer characters",
       InPage([](Builder& b) {
         // Without this, Text would be refused for the missing current point and not for its
         // spacing.
         b.Attr(attr::Point, XY(Type::SInt16, 0, 0)).Op(op::SetCursor);
         b.Attr(attr::TextData, Text("abc")).Attr(attr::XSpacingData, Array(Type::SInt16, {1, 2})).Op(op::Text);
       }), 0xCB, 1, "IllegalArraySize: Text XSpacingData of 2 elements for 3 characters of TextData"},
      {"a line from no point",
       InPage([](Builder& b) { b.Attr(attr::EndPoint, XY(Type::SInt16, 5, 5)).Op(op::LinePath); }), op::LinePath, 1,
       "CurrentCursorUndefined: LinePath without a current point (SetCursor missing)"},
      {"text at no point", InPage([](Builder& b) { b.Attr(attr::TextData, Text("a")).Op(op::Text); }), op::Text, 1,
       "CurrentCursorUndefined: Text without a current point (SetCursor missing)"},
      {"fewer points than NumberOfPoints says",
       InPage([&](Builder& b) {
         b.Attr(attr::Point, XY(Type::SInt16, 0, 0)).Op(op::SetCursor);
         b.Attr(attr::NumberOfPoints, UB(2)).Attr(attr::PointType, UB(3)).Op(op::LinePath).Data(ab);
       }), op::LinePath, 1,
       "IllegalDataLength: LinePath with 2 bytes of points where NumberOfPoints and PointType say 8"},
      {"embedded data where none belongs", InPage([&](Builder& b) { b.Op(op::NewPath).Data(ab); }), op::NewPath, 1,
       "IllegalTag: NewPath with embedded data it does not take"},
      {"a character of another size than CharDataSize says",
       InPage([&](Builder& b) {
         // The font header is right, with 2 bytes declared and 2 given, so the character, with 3
         // declared and 2 given, is the one mistake.
         b.Attr(attr::FontName, Text("F")).Attr(attr::FontFormat, UB(0)).Op(op::BeginFontHeader);
         b.Attr(attr::FontHeaderLength, U16(2)).Op(op::ReadFontHeader).Data(ab);
         b.Op(op::EndFontHeader);
         b.Attr(attr::FontName, Text("F")).Op(op::BeginChar);
         b.Attr(attr::CharCode, UB(65)).Attr(attr::CharDataSize, U16(3)).Op(op::ReadChar).Data(ab);
         b.Op(op::EndChar);
       }), op::ReadChar, 1, "IllegalDataLength: ReadChar with 2 bytes of embedded data where CharDataSize says 3"},
      {"image rows without their data",
       InPage([](Builder& b) {
         b.Attr(attr::Point, XY(Type::SInt16, 0, 0)).Op(op::SetCursor);
         b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(1))
             .Attr(attr::SourceHeight, U16(1)).Attr(attr::DestinationSize, XY(Type::UInt16, 1, 1)).Op(op::BeginImage);
         b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(1)).Attr(attr::CompressMode, UB(0)).Op(op::ReadImage);
         b.Op(op::EndImage);
       }), op::ReadImage, 1, "MissingData: ReadImage without its embedded data"},
      {"delta rows in a class 2.0 stream",
       InPage([&](Builder& b) {
         b.Attr(attr::Point, XY(Type::SInt16, 0, 0)).Op(op::SetCursor);
         b.Attr(attr::ColorMapping, UB(0)).Attr(attr::ColorDepth, UB(2)).Attr(attr::SourceWidth, U16(1))
             .Attr(attr::SourceHeight, U16(1)).Attr(attr::DestinationSize, XY(Type::UInt16, 1, 1)).Op(op::BeginImage);
         // The third 0xC0 of the body is the tag of this CompressMode: ColorMapping and ColorDepth
         // are the first two ubyte values, while the sizes, StartLine and BlockHeight are uint16
         // and have other tags.
         b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(1)).Attr(attr::CompressMode, UB(3)).Op(op::ReadImage).Data(ab);
         b.Op(op::EndImage);
       }, "2;0"), 0xC0, 3,
       "IllegalAttributeValue: ReadImage CompressMode eDeltaRowCompression comes with protocol class 2.1; the stream "
       "declares 2.0"},
      {"an operator of a later class", InPage([&](Builder& b) { b.Op(op::PassThrough).Data(ab); }), op::PassThrough, 1,
       "IllegalTag: PassThrough comes with protocol class 3.0; the stream declares 2.1"},
      {"PopGS without PushGS", InPage([](Builder& b) { b.Op(op::PopGS); }), op::PopGS, 1,
       "IllegalOperatorSequence: PopGS without PushGS"},
      {"ReadImage without BeginImage",
       InPage([&](Builder& b) {
         // Attributes and data are complete here, so that the missing BeginImage is all there is
         // to refuse.
         b.Attr(attr::StartLine, U16(0)).Attr(attr::BlockHeight, U16(1)).Attr(attr::CompressMode, UB(0)).Op(op::ReadImage).Data(ab);
       }), op::ReadImage, 1, "IllegalOperatorSequence: ReadImage without BeginImage"},
      {"a page inside a page", InPage([](Builder& b) { b.Page(); }), op::BeginPage, 1,
       "IllegalOperatorSequence: BeginPage inside a page"},
      {"a stream that is not defined", InPage([](Builder& b) { b.Attr(attr::StreamName, Text("S")).Op(op::ExecStream); }),
       op::ExecStream, 1, "StreamUndefined: ExecStream of stream \"S\", which is not defined"},
      {"a defined stream that breaks a rule where it runs",
       InPage([](Builder& b) {
         // The header line with its newline is 16 bytes long, so the value of MiterLength starts
         // at byte 16 of the inner stream. The outer offset is that of ExecStream, because the
         // broken rule comes to light when the stream runs.
         Builder inner;
         inner.Raw(") HP-PCL XL;2;1\n").Attr(attr::MiterLength, R32(4)).Op(op::SetMiterLimit);
         b.Attr(attr::StreamName, Text("S")).Op(op::BeginStream);
         // StreamDataLength has to equal the size of the data. The second argument of Data asks
         // for the long form of the length.
         b.Attr(attr::StreamDataLength, U32(static_cast<double>(inner.bytes.size()))).Op(op::ReadStream).Data(inner.bytes, true);
         b.Op(op::EndStream);
         b.Attr(attr::StreamName, Text("S")).Op(op::ExecStream);
       }), op::ExecStream, 1,
       "in stream \"S\" at its byte 16: IllegalAttributeDataType: SetMiterLimit MiterLength of type real32 (the "
       "protocol allows ubyte or uint16)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    EXPECT_EQ(ErrorOf(c.job.bytes, rc), "error at " + std::to_string(Nth(c.job, c.at, c.nth)) + ": " + c.reason + "\n");
    EXPECT_EQ(rc, 1);
  }
}

// A colour given as primaries has as many as its colour space has
// components (the index alone with a palette), within PrimaryDepth's bits;
// PushGS and PopGS keep the colour space with the rest of the state.  A
// stream name is of byte characters, in either array type.
TEST(PxlProtocol, PrimariesFitTheColourSpaceAndStreamNamesFitAByte) {
  // The colour space is a ubyte scalar, so the first array tag in a body is that of the primaries.
  const auto rgb = [](Builder& b) { b.Attr(attr::ColorSpace, UB(2)).Op(op::SetColorSpace); };
  const auto primaries = [](Builder& b, std::vector<double> v) {
    b.Attr(attr::PrimaryArray, Array(Type::UByte, std::move(v))).Op(op::SetBrushSource);
  };
  struct Case {
    const char* name;
    PageJob job;
    uint8_t at;  // the tag the error is at (its first use in the body)
    const char* reason;  // "" when a printer takes the job
  } cases[] = {
      {"grey, one primary", InPage([&](Builder& b) { primaries(b, {128}); }), 0, ""},
      {"RGB, three primaries", InPage([&](Builder& b) { rgb(b), primaries(b, {1, 2, 3}); }), 0, ""},
      {"a palette, one index",
       InPage([&](Builder& b) {
         // Three components make one RGB entry, so index 0 is within the palette.
         b.Attr(attr::ColorSpace, UB(2)).Attr(attr::PaletteDepth, UB(2)).Attr(attr::PaletteData, Array(Type::UByte, {0, 0, 0}));
         b.Op(op::SetColorSpace);
         primaries(b, {0});
       }), 0, ""},
      {"grey again after PopGS",
       InPage([&](Builder& b) { b.Op(op::PushGS), rgb(b), primaries(b, {1, 2, 3}), b.Op(op::PopGS), primaries(b, {7}); }),
       0, ""},
      {"RGB, two primaries", InPage([&](Builder& b) { rgb(b), primaries(b, {1, 2}); }), 0xC8,
       "IllegalArraySize: SetBrushSource PrimaryArray of 2 elements (the colour space eRGB takes 3)"},
      {"grey, three primaries",
       InPage([&](Builder& b) { b.Attr(attr::PrimaryArray, Array(Type::Real32, {0, 0, 0})).Op(op::SetPenSource); }),
       0xCD, "IllegalArraySize: SetPenSource PrimaryArray of 3 elements (the colour space eGray takes 1)"},
      {"RGB kept past PushGS", InPage([&](Builder& b) { rgb(b), b.Op(op::PushGS), primaries(b, {1}); }), 0xC8,
       "IllegalArraySize: SetBrushSource PrimaryArray of 1 elements (the colour space eRGB takes 3)"},
      {"a primary beyond its depth",
       InPage([&](Builder& b) {
         // PrimaryDepth 0 is one bit, which leaves 0 and 1. The error is at the array's tag,
         // although the depth that rules it out comes later in the stream.
         b.Attr(attr::PrimaryArray, Array(Type::UByte, {2})).Attr(attr::PrimaryDepth, UB(0)).Op(op::SetBrushSource);
       }), 0xC8, "IllegalArraySize: SetBrushSource PrimaryArray element 2 (PrimaryDepth of 1 bit allows 0 to 1)"},
      {"a stream name of 16-bit characters",
       InPage([](Builder& b) {
         // 'S' is 83 and fits a byte, so the wider element type is taken; 321 in the next case
         // does not fit.
         b.Attr(attr::StreamName, Array(Type::UInt16, {'S'})).Op(op::BeginStream);
         b.Op(op::EndStream);
       }), 0, ""},
      {"a stream name beyond a byte",
       InPage([](Builder& b) {
         b.Attr(attr::StreamName, Array(Type::UInt16, {321})).Op(op::BeginStream);
         b.Op(op::EndStream);
       }), 0xC9, "IllegalAttributeValue: BeginStream StreamName 321 (the protocol allows 0 to 255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int rc = -1;
    const std::string err = ErrorOf(c.job.bytes, rc);
    if (!*c.reason) {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_EQ(err, "error at " + std::to_string(Nth(c.job, c.at, 1)) + ": " + c.reason + "\n");
    EXPECT_EQ(rc, 1);
  }
}

// Streams that run each other many times over (200 runs of 200 runs of
// 200 NewPath operators) stop at the bound on the operators run, with an
// error, before any of it is drawn.
TEST(PxlProtocol, StreamsThatRunEachOtherManyTimesOverStop) {
  // One run of C is 200 operators. One run of B is 200 ExecStream and 200 * 200 operators of C,
  // 40200 together. A would come to 200 + 200 * 40200 = 8040200, far beyond the bound of 1048576.
  const PageJob job = InPage([](Builder& b) {
    // Defined from the inside out: C holds the NewPath operators, B runs C, and A, which the page
    // runs, runs B.
    for (const char* name : {"C", "B", "A"}) {
      Builder inner;
      inner.Raw(") HP-PCL XL;2;1\n");
      for (int i = 0; i < 200; ++i) {
        if (*name == 'C')
          inner.Op(op::NewPath);
        else
          inner.Attr(attr::StreamName, Text(*name == 'B' ? "C" : "B")).Op(op::ExecStream);
      }
      b.Attr(attr::StreamName, Text(name)).Op(op::BeginStream);
      b.Attr(attr::StreamDataLength, U32(static_cast<double>(inner.bytes.size()))).Op(op::ReadStream).Data(inner.bytes, true);
      b.Op(op::EndStream);
    }
    b.Attr(attr::StreamName, Text("A")).Op(op::ExecStream);
  });
  int rc = -1;
  const std::string err = ErrorOf(job.bytes, rc);
  EXPECT_EQ(rc, 1);
  EXPECT_NE(err.find("streams run more than 1048576 operators"), std::string::npos) << err;
}

TEST(PxlProtocol, TheFrameOfSessionDataSourceAndPage) {
  // Gives the frame operators and Rectangle the attributes they require, so that their order is
  // the one thing that can be refused. It returns the offset of the first operator along with the
  // bytes.
  auto job = [](const std::vector<uint8_t>& ops) {
    Builder b;
    b.JobStart();
    const size_t start = b.bytes.size();
    for (uint8_t o : ops) {
      if (o == op::BeginSession) b.Attr(attr::UnitsPerMeasure, XY(Type::UInt16, 600, 600)).Attr(attr::Measure, UB(0));
      if (o == op::OpenDataSource) b.Attr(attr::SourceType, UB(0)).Attr(attr::DataOrg, UB(1));
      if (o == op::BeginPage) b.Attr(attr::Orientation, UB(0));
      if (o == op::Rectangle) b.Attr(attr::BoundingBox, Box(Type::SInt16, 0, 0, 1, 1));
      b.Op(o);
    }
    // Written even when the session is still open; the last case needs this UEL to bring out its
    // error.
    b.Raw("\x1B%-12345X");
    return std::pair{b.bytes, start};
  };
  using namespace op;
  struct Case {
    std::vector<uint8_t> ops;
    const char* reason;  // "" when a printer takes the job
  } cases[] = {
      {{BeginSession, OpenDataSource, BeginPage, Rectangle, EndPage, CloseDataSource, EndSession}, ""},
      {{BeginSession, OpenDataSource, CloseDataSource, EndSession, BeginSession, OpenDataSource, CloseDataSource, EndSession}, ""},
      {{BeginPage}, "IllegalOperatorSequence: BeginPage outside a session"},
      {{BeginSession, BeginPage}, "IllegalOperatorSequence: BeginPage while no data source is open (OpenDataSource missing)"},
      {{BeginSession, OpenDataSource, Rectangle}, "IllegalOperatorSequence: Rectangle outside a page"},
      {{BeginSession, OpenDataSource, EndSession},
       "IllegalOperatorSequence: EndSession while the data source is open (CloseDataSource missing)"},
      {{BeginSession, OpenDataSource, BeginPage, CloseDataSource}, "IllegalOperatorSequence: CloseDataSource inside a page"},
      {{BeginSession, OpenDataSource, BeginSession}, "IllegalOperatorSequence: BeginSession inside a session"},
      {{BeginSession, OpenDataSource, CloseDataSource}, "IllegalOperatorSequence: UEL inside a session (EndSession missing)"},
  };
  for (const Case& c : cases) {
    const auto [bytes, start] = job(c.ops);
    int rc = -1;
    const std::string err = ErrorOf(bytes, rc);
    SCOPED_TRACE(c.reason);
    if (!*c.reason) {
      EXPECT_EQ(err, "");
      continue;
    }
    EXPECT_EQ(rc, 1);
    // The colon before and the newline after bind the reason at both ends, so a longer message
    // that merely contains it does not pass.
    EXPECT_NE(err.find(std::string(": ") + c.reason + "\n"), std::string::npos) << err;
    // "error at " is nine characters long, and stoul reads the digits up to the colon. The exact
    // place is left open, but it must not lie ahead of the first operator.
    EXPECT_GE(std::stoul(err.substr(9)), start) << err;
  }
}

TEST(PxlProtocol, StreamHeadersDeclareTheirClass) {
  struct Case {
    const char* header;
    // The class is the major number times ten plus the minor one, so 2;1 is 21; nullopt means that
    // the header declares none.
    std::optional<int> cls;
  } cases[] = {
      {") HP-PCL XL;2;1;", 21}, {") HP-PCL XL;3;0;Comment", 30}, {") HP-PCL XL;2;1", 21},
      {") HP-PCL XL;1;1;", 11}, {") HP-PCL XL;2;0\r", 20}, {") HP-PCL XL;;1;", std::nullopt}, {") HP-PCL XL;2;", std::nullopt},
      {") HP-PCL XL", std::nullopt}, {") HP-PCL XL;2;1x", std::nullopt},
  };
  // The minor number may be followed by a semicolon, a carriage return or the end of the text. A
  // letter there, or an empty or missing number, gives no class.
  for (const Case& c : cases) EXPECT_EQ(DeclaredClass(c.header), c.cls) << c.header;
  Builder b;
  // Class 4.0 is well formed but not one the reader takes. The UEL is 9 bytes and the PJL line
  // with its line end 27, so the header starts at 36.
  b.Raw("\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;4;0;\n").Session(600);
  int rc = -1;
  EXPECT_EQ(ErrorOf(b.bytes, rc), "error at 36: UnsupportedProtocol: protocol class 4.0 is not read\n");
}

}  // namespace
}  // namespace pxl

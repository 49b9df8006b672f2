// The PCL XL stream reader: tokens, operators, order rules and job framing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <map>
#include <memory>

#include "protocol.h"
#include "pxl.h"
#include "tool_io.h"

namespace pxl {

namespace {

// Turns the bytes of a print job into operators with their attributes and embedded data, and
// refuses a job that breaks the framing rules. ScanJob walks the job, passes UELs and text lines
// to a JobVisitor, and at a stream header gives the bytes to a StreamReader, whose Next yields one
// operator per call. In strict mode a Judge sees an operator before the visitor does, and runs
// defined streams through further StreamReaders. Dump and RefusalOf are built on ScanJob. Embedded
// data is passed as an offset into the buffer it was read from, so an operator needs that same
// buffer beside it.
constexpr size_t kTypeSize[] = {1, 2, 4, 2, 4, 4};

bool IsWhitespace(uint8_t c) { return c == 0 || (c >= 0x09 && c <= 0x0D) || c == 0x20; }

constexpr char kUel[] = "\x1B%-12345X";
// ESC, "%-12345" and "X" make nine bytes; the array's terminating zero is not part of the
// sequence.
constexpr size_t kUelLen = 9;

// The length test comes first, so a match cut off by the end of the buffer is a plain "no" and
// memcmp stays inside the bytes.
bool StartsWith(std::span<const uint8_t> b, size_t pos, const char* s, size_t n) {
  return pos + n <= b.size() && std::memcmp(b.data() + pos, s, n) == 0;
}

std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

}  // namespace

// The shape gives the high five bits and the type the low three, which is how Next and ReadValue
// take a tag apart: an array of type index 1 is 0xC8 + 1 = 0xC9.
uint8_t Value::Tag() const {
  uint8_t base = shape == Shape::Scalar ? 0xC0 : shape == Shape::Array ? 0xC8 : shape == Shape::XY ? 0xD0 : 0xE0;
  return static_cast<uint8_t>(base + static_cast<uint8_t>(type));
}

// With a duplicated id the first attribute in stream order wins. The pointer goes into attrs, so
// it is good only until that vector changes.
const Attribute* Operator::Find(uint16_t id) const {
  for (const auto& a : attrs)
    if (a.id == id) return &a;
  return nullptr;
}

// Null means that the code has no rule; Next relies on this to tell an operator from an unknown
// tag.
const char* OperatorName(uint8_t code) {
  const OperatorRule* r = FindOperatorRule(code);
  return r ? r->name : nullptr;
}

const char* AttributeName(uint16_t id) {
  const AttributeRule* a = FindAttributeRule(id);
  return a ? a->name : nullptr;
}

// The reverse of OperatorName: a linear, case-sensitive search over the same rule table.
std::optional<uint8_t> OperatorCode(std::string_view name) {
  for (const OperatorRule* r = OperatorRulesBegin(); r != OperatorRulesEnd(); ++r)
    if (name == r->name) return r->code;
  return std::nullopt;
}

std::optional<uint16_t> AttributeId(std::string_view name) {
  for (const AttributeRule* a = AttributeRulesBegin(); a != AttributeRulesEnd(); ++a)
    if (name == a->name) return a->id;
  return std::nullopt;
}

const char* TypeName(Type t, Shape s) {
  // Both enums index this table directly, so its rows must follow the order of Shape and its
  // columns the order of Type.
  static const char* const names[4][6] = {
      {"ubyte", "uint16", "uint32", "sint16", "sint32", "real32"},
      {"ubyte_xy", "uint16_xy", "uint32_xy", "sint16_xy", "sint32_xy", "real32_xy"},
      {"ubyte_box", "uint16_box", "uint32_box", "sint16_box", "sint32_box", "real32_box"},
      {"ubyte_array", "uint16_array", "uint32_array", "sint16_array", "sint32_array", "real32_array"},
  };
  return names[static_cast<int>(s)][static_cast<int>(t)];
}

// Moves the position back to the fault, so that the offset and the error agree, and returns kError
// so that callers can fail in one statement.
StreamReader::Result StreamReader::Fail(size_t at, std::string reason) {
  err_.offset = at;
  err_.reason = std::move(reason);
  pos_ = at;
  return kError;
}

// Expects pos_ on a tag that Next has already checked: a known shape, and a type index of at most
// 5, which keeps kTypeSize in range. On success pos_ is just past the last element.
bool StreamReader::ReadValue(uint8_t t, Value& out) {
  size_t at = pos_;
  uint8_t kind = t & 0xF8, ti = t & 0x07;
  out.type = static_cast<Type>(ti);
  out.shape = kind == 0xC0 ? Shape::Scalar : kind == 0xC8 ? Shape::Array : kind == 0xD0 ? Shape::XY : Shape::Box;
  ++pos_;
  // An array gets 0 here because its count is read from the stream below.
  size_t count = out.shape == Shape::Scalar ? 1 : out.shape == Shape::XY ? 2 : out.shape == Shape::Box ? 4 : 0;
  if (out.shape == Shape::Array) {
    if (pos_ >= b_.size()) return Fail(at, "array without its element count"), false;
    uint8_t ct = b_[pos_];
    // The count is itself a tagged scalar of an unsigned type: its own tag byte, then 1, 2 or 4
    // bytes, low byte first.
    size_t cn = ct == tag::kUByte ? 1 : ct == tag::kUInt16 ? 2 : ct == tag::kUInt32 ? 4 : 0;
    if (!cn) return Fail(pos_, "array element count of tag " + Hex(ct) + " (expects ubyte, uint16 or uint32)"), false;
    if (pos_ + 1 + cn > b_.size()) return Fail(pos_, "array element count past the end"), false;
    uint32_t n = 0;
    for (size_t i = 0; i < cn; ++i) n |= static_cast<uint32_t>(b_[pos_ + 1 + i]) << (8 * i);
    pos_ += 1 + cn;
    // Checked before the resize, so that a few bytes of input cannot ask for a huge vector.
    if (n > kMaxArray) return Fail(at, "array of " + std::to_string(n) + " elements is too long"), false;
    count = n;
  }
  size_t es = kTypeSize[ti];
  // Compares with the bytes left rather than adding to pos_. Three uint16 elements need 3 * 2 = 6
  // bytes after the count.
  if (count * es > b_.size() - pos_)
    return Fail(at, std::string(TypeName(out.type, out.shape)) + " of " + std::to_string(count * es) +
                        " bytes past the end (" + std::to_string(b_.size() - pos_) + " bytes left)"),
           false;
  out.v.resize(count);
  const uint8_t* p = b_.data() + pos_;
  for (size_t i = 0; i < count; ++i, p += es) {
    uint32_t u = 0;
    // Assembles the element low byte first by shifts, so the result does not depend on the byte
    // order of the host.
    for (size_t k = 0; k < es; ++k) u |= static_cast<uint32_t>(p[k]) << (8 * k);
    switch (out.type) {
      case Type::UByte:
      case Type::UInt16:
      case Type::UInt32: out.v[i] = u; break;
      // The cast to 16 bits is what restores the sign: 0xFFFF becomes -1, where the raw u would
      // give 65535.
      case Type::SInt16: out.v[i] = static_cast<int16_t>(u); break;
      case Type::SInt32: out.v[i] = static_cast<int32_t>(u); break;
      case Type::Real32: {
        float f;
        // Copies the bit pattern; a cast from u would convert the number instead.
        std::memcpy(&f, &u, 4);
        out.v[i] = f;
        break;
      }
    }
  }
  pos_ += count * es;
  return true;
}

// Reads values and attribute ids until an operator tag completes them. kEnd means the end of the
// buffer or a UEL, which is left unread for ScanJob; either one is an error once attributes have
// begun.
StreamReader::Result StreamReader::Next(Operator& out) {
  out = Operator{};
  // A value precedes its attribute id in the stream, so it waits here until the id arrives. Its
  // own offset is kept too, so that an error about a stray value points at the value and not at
  // what follows it.
  std::optional<Value> pending;
  size_t pendingAt = 0;
  while (true) {
    if (pos_ >= b_.size()) {
      if (pending || !out.attrs.empty()) return Fail(b_.size(), "stream ends inside an operator's attributes");
      return kEnd;
    }
    uint8_t c = b_[pos_];
    if (c == 0x1B && StartsWith(b_, pos_, kUel, kUelLen)) {
      if (pending || !out.attrs.empty()) return Fail(pos_, "UEL inside an operator's attributes");
      return kEnd;
    }
    // Skipped only between tokens; bytes inside values and embedded data are stepped over by their
    // lengths and never come here.
    if (IsWhitespace(c)) {
      ++pos_;
      continue;
    }
    uint8_t kind = c & 0xF8, ti = c & 0x07;
    // Type indexes 6 and 7 have no element size, so such tags fall through and are looked up as
    // operators instead.
    if ((kind == 0xC0 || kind == 0xC8 || kind == 0xD0 || kind == 0xE0) && ti <= 5) {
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
      uint16_t id = b_[pos_ + 1];
      // The second byte is the high one: 0x02 0x01 reads as id 0x0102, which is 258.
      if (n == 2) id |= static_cast<uint16_t>(b_[pos_ + 2] << 8);
      if (!pending) return Fail(pos_, "attribute id " + std::to_string(id) + " without a value");
      if (out.attrs.size() >= kMaxAttributes) return Fail(pos_, "too many attributes for one operator");
      out.attrs.push_back(Attribute{id, std::move(*pending), pendingAt});
      pending.reset();
      pos_ += 1 + n;
      continue;
    }
    // A length tag is valid only directly after an operator, where the code below consumes it; one
    // met here belongs to nothing.
    if (c == tag::kDataLength || c == tag::kDataLengthByte) return Fail(pos_, "embedded data without an operator");
    if (!OperatorName(c)) return Fail(pos_, "unknown tag " + Hex(c));
    if (pending) return Fail(pendingAt, "value without an attribute id before " + std::string(OperatorName(c)));
    out.code = c;
    out.offset = pos_++;
    // No whitespace is skipped before this test, so the length tag must be the very next byte
    // after the operator.
    if (pos_ < b_.size() && (b_[pos_] == tag::kDataLength || b_[pos_] == tag::kDataLengthByte)) {
      bool lng = b_[pos_] == tag::kDataLength;
      size_t n = lng ? 4 : 1;
      if (pos_ + 1 + n > b_.size()) return Fail(pos_, "embedded data length past the end");
      uint32_t len = 0;
      for (size_t i = 0; i < n; ++i) len |= static_cast<uint32_t>(b_[pos_ + 1 + i]) << (8 * i);
      size_t at = pos_;
      pos_ += 1 + n;
      // The check above keeps pos_ within the buffer, so this subtraction cannot wrap, and a
      // length near the 32-bit limit cannot overflow a sum.
      if (len > b_.size() - pos_)
        return Fail(at, "data length " + std::to_string(len) + " past the end (" + std::to_string(b_.size() - pos_) +
                            " bytes left)");
      out.hasData = true;
      out.longLength = lng;
      // The data is recorded by position and stepped over, not copied.
      out.dataOffset = pos_;
      out.dataLength = len;
      pos_ += len;
    }
    return kOperator;
  }
}

namespace {

// Makes bytes from the job fit for a one-line message: 0x1B becomes \x1B. The backslash is escaped
// as well, so an escape cannot be confused with the same characters in the input. The limit counts
// input bytes, so the result can be up to four times as long, plus the dots.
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

// Folds only ASCII letters and so does not depend on the locale.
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

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// "@PJL ENTER LANGUAGE = X": answers X, or nothing for other lines.
std::optional<std::string_view> EnterLanguage(std::string_view line) {
  // Each keyword is cut off and the rest trimmed again, so blanks between words are optional and
  // case does not matter. The answer is a view into the caller's line.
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

// The text of a name attribute (StreamName, FontName).
std::string NameText(const Operator& o, uint16_t id) {
  // An absent attribute gives an empty string, the same as an empty name.
  std::string s;
  if (const Value* v = o.Get(id))
    for (double d : v->v) s += static_cast<char>(static_cast<uint8_t>(d));
  return s;
}

// One PCL XL stream judged as a printer reads it: the checker, and the
// streams defined so far, whose operators are judged where they run.
struct Judge {
  // Operators run from defined streams, all told: streams that run each
  // other many times over stop here.
  static constexpr size_t kMaxExecuted = size_t(1) << 20;
  // The job's own operators run at depth 0, so an ExecStream is accepted at depths 0 to 7 and
  // eight bodies can be nested. This also ends a stream that executes itself.
  static constexpr int kMaxDepth = 8;
  Checker checker;
  std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> defined;
  std::string name;
  std::vector<uint8_t> data;
  // Counts over the whole life of the Judge and is not reset per ExecStream; a depth limit alone
  // would still let the work multiply at each level.
  size_t executed = 0;

  Judge(int protocolClass, bool customPaper) : checker(protocolClass, customPaper) {}

  // Judges one operator and, for ExecStream, the whole body it runs, by recursion. `base` must be
  // the buffer that `o` was read from, since the data offsets refer to it: the job at depth 0, the
  // stream's body below that.
  bool Op(const Operator& o, std::span<const uint8_t> base, int depth, Error& err) {
    if (!checker.Check(o, err)) return false;
    switch (o.code) {
      // A session's streams end with it.
      case op::BeginSession: defined.clear(); return true;
      case op::BeginStream:
        name = NameText(o, attr::StreamName);
        data.clear();
        return true;
      case op::ReadStream:
        // Appends, because a stream's content may be spread over several ReadStream operators.
        data.insert(data.end(), base.begin() + static_cast<std::ptrdiff_t>(o.dataOffset),
                    base.begin() + static_cast<std::ptrdiff_t>(o.dataOffset + o.dataLength));
        return true;
      case op::EndStream:
        // Defining a name again replaces the old body. The moved-from vector is cleared next, as
        // its content is not specified after the move.
        defined[name] = std::make_shared<const std::vector<uint8_t>>(std::move(data));
        data.clear();
        return true;
      case op::RemoveStream:
        if (!defined.erase(NameText(o, attr::StreamName))) {
          err = {o.offset, "StreamUndefined: RemoveStream of stream \"" + Printable(NameText(o, attr::StreamName), 64) +
                               "\", which is not defined"};
          return false;
        }
        return true;
      case op::ExecStream: break;
      default: return true;
    }
    const std::string n = NameText(o, attr::StreamName);
    auto it = defined.find(n);
    if (it == defined.end()) {
      err = {o.offset, "StreamUndefined: ExecStream of stream \"" + Printable(n, 64) + "\", which is not defined"};
      return false;
    }
    if (depth >= kMaxDepth) {
      err = {o.offset, "ExecStream: streams executed more than " + std::to_string(kMaxDepth) + " deep"};
      return false;
    }
    // Held here: the stream may remove or redefine itself while it runs.
    const std::shared_ptr<const std::vector<uint8_t>> body = it->second;
    StreamReader r(*body, StreamBodyStart(*body));
    Operator inner;
    while (true) {
      const auto res = r.Next(inner);
      if (res == StreamReader::kEnd) return true;
      // Holds the reader's own error for the kError case; for an operator it is overwritten by the
      // limit or by the nested judgement.
      Error e = r.error();
      if (res == StreamReader::kOperator && ++executed > kMaxExecuted)
        e = {inner.offset, "streams run more than " + std::to_string(kMaxExecuted) + " operators"};
      else if (res == StreamReader::kOperator && Op(inner, *body, depth + 1, e))
        continue;
      // The outer offset is that of the ExecStream, since the inner one counts from the start of
      // the body. Nested failures wrap once per level, so the message reads as a path from the
      // outermost stream inward.
      err = {o.offset, "in stream \"" + Printable(n, 64) + "\" at its byte " + std::to_string(e.offset) + ": " + e.reason};
      return false;
    }
  }
};

}  // namespace

// Finds where the operators begin when a defined stream opens with its own header line. Without
// that header the answer is 0. The search for the line end gives up at byte 256, and the place
// where it stopped is then the answer.
size_t StreamBodyStart(std::span<const uint8_t> b) {
  constexpr char kHeader[] = ") HP-PCL XL";
  if (b.size() < sizeof kHeader - 1 || std::memcmp(b.data(), kHeader, sizeof kHeader - 1) != 0) return 0;
  size_t start = 0;
  while (start < b.size() && b[start] != '\n' && start < 256) ++start;
  return start < b.size() && b[start] == '\n' ? start + 1 : start;
}

// Reads a line such as "@PJL SET CUSTOMPAPER2=600,800,I" into number 2, sides 600 and 800, and
// inch set. A line that departs from this form gives nothing.
std::optional<CustomPaper> CustomPaperLine(std::string_view line) {
  line = Trim(line);
  constexpr std::string_view kSet = "@PJL SET CUSTOMPAPER";
  if (line.size() < kSet.size() || !IEquals(line.substr(0, kSet.size()), kSet)) return std::nullopt;
  line.remove_prefix(kSet.size());
  CustomPaper paper;
  size_t digits = 0;
  while (!line.empty() && line.front() >= '0' && line.front() <= '9') {
    // Digits past the fourth are counted but not added, so a long number cannot overflow.
    if (++digits <= 4) paper.number = paper.number * 10 + (line.front() - '0');
    line.remove_prefix(1);
  }
  if (digits > 4) paper.number = -1;  // no MediaSize number reaches it
  line = Trim(line);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line = Trim(line.substr(1));
  long* sides[2] = {&paper.width, &paper.height};
  for (long* side : sides) {
    unsigned long v = 0;
    size_t n = 0;
    // At most nine digits are taken, which fits a 32-bit long. A tenth digit then stands where the
    // comma must be, and the line is refused, as it is for a side of zero.
    while (n < line.size() && line[n] >= '0' && line[n] <= '9' && n < 9)
      v = v * 10 + static_cast<unsigned long>(line[n++] - '0');
    if (!n || v == 0 || n >= line.size() || line[n] != ',') return std::nullopt;
    *side = static_cast<long>(v);
    line.remove_prefix(n + 1);
  }
  if (line != "M" && line != "I" && line != "m" && line != "i") return std::nullopt;
  paper.inch = line == "I" || line == "i";
  return paper;
}

// Unlike CustomPaperLine this is case-sensitive and trims no blanks. The split is at the first
// '=', so "@PJL SET A=B=C" gives "A" and "B=C". The outputs are written only on success.
bool PjlSetLine(std::string_view line, std::string* entry, std::string* value) {
  constexpr std::string_view set = "@PJL SET ";
  if (line.substr(0, set.size()) != set) return false;
  std::string_view rest = line.substr(set.size());
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
  const size_t eq = rest.find('=');
  if (eq == std::string_view::npos) return false;
  *entry = std::string(rest.substr(0, eq));
  *value = std::string(rest.substr(eq + 1));
  return true;
}

// Without `strict` only framing and tokens are checked; with it the protocol class, the operator
// rules and the bytes around the outer UELs are judged too. The visitor is called as the scan
// goes, so it may have seen part of a job that is refused later.
bool ScanJob(std::span<const uint8_t> b, JobVisitor& v, Error& err, bool strict) {
  size_t pos = 0;
  // `customPaper`: the job header since the last UEL gives a custom paper size.
  bool entered = false, streams = false, customPaper = false;
  constexpr char kHeader[] = " HP-PCL XL";
  // A printer prints bytes that come before the job's first UEL as a page
  // of their own.
  if (strict) {
    const auto first = std::search(b.begin(), b.end(), kUel, kUel + kUelLen);
    if (first != b.end() && first != b.begin()) {
      const auto before = static_cast<size_t>(first - b.begin());
      err = {0, std::to_string(before) + " byte" + (before == 1 ? "" : "s") +
                    " before the job's first UEL, which a printer prints as a page of their own"};
      return false;
    }
    // After the job's last UEL the printer reads job-control lines; other
    // text before a language is entered it prints as a page of its own.
    const auto last = std::find_end(b.begin(), b.end(), kUel, kUel + kUelLen);
    // With no UEL in the job this starts at the end and the loop does not run.
    for (size_t at = last == b.end() ? b.size() : static_cast<size_t>(last - b.begin()) + kUelLen; at < b.size();) {
      size_t end = at;
      while (end < b.size() && b[end] != '\n') ++end;
      const std::string_view line(reinterpret_cast<const char*>(b.data() + at), end - at);
      if (line.size() < 4 || !IEquals(line.substr(0, 4), "@PJL")) {
        const size_t after = b.size() - at;
        err = {at, std::to_string(after) + " byte" + (after == 1 ? "" : "s") +
                       " of no job-control line after the job's last UEL, which a printer prints as a page of "
                       "their own"};
        return false;
      }
      // From here on the text belongs to a language, so the main loop below judges it.
      if (EnterLanguage(line)) break;
      at = end + 1;
    }
  }
  while (pos < b.size()) {
    // Tested before text lines, so that a UEL ends the job header and clears what the header had
    // set.
    if (StartsWith(b, pos, kUel, kUelLen)) {
      v.Uel(pos);
      pos += kUelLen;
      entered = false, customPaper = false;
      continue;
    }
    uint8_t c = b[pos];
    if ((c == ')' || c == '(' || c == '\'') && StartsWith(b, pos + 1, kHeader, sizeof kHeader - 1)) {
      size_t end = pos;
      while (end < b.size() && b[end] != '\n' && end - pos < 256) ++end;
      if (end >= b.size() || b[end] != '\n') {
        err = {pos, "stream header without its line end"};
        return false;
      }
      if (c != ')') {
        err = {pos, "only the little-endian binding is read; this stream uses " +
                        std::string(c == '(' ? "the big-endian binding" : "the ASCII binding")};
        return false;
      }
      const std::string_view header(reinterpret_cast<const char*>(b.data() + pos), end - pos);
      v.StreamHeader(pos, header);
      const std::optional<int> declared = DeclaredClass(header);
      if (strict && !declared) {
        err = {pos, "UnsupportedProtocol: the stream header declares no protocol class and revision"};
        return false;
      }
      // A missing class has already returned above, so the dereference is valid here.
      if (strict && (*declared < kClass11 || *declared >= 40)) {
        err = {pos, "UnsupportedProtocol: protocol class " + ClassText(*declared) + " is not read"};
        return false;
      }
      streams = true;
      StreamReader r(b, end + 1);
      // A new Judge per stream header: no defined stream or checker state carries over from one
      // PCL XL stream to the next.
      Judge judge(declared.value_or(kClass21), customPaper);
      Operator o;
      while (true) {
        auto res = r.Next(o);
        if (res == StreamReader::kError) {
          err = r.error();
          return false;
        }
        if (res == StreamReader::kEnd) break;
        // The judge goes first, so in strict mode the visitor never gets an operator that breaks a
        // rule.
        if (strict && !judge.Op(o, b, 0, err)) return false;
        if (!v.Op(o)) {
          err = {o.offset, "stopped"};
          return false;
        }
      }
      // The reader stopped at a UEL or at the end of the job, so the main loop resumes there and
      // reports the UEL itself.
      pos = r.Offset();
      if (strict && judge.checker.InSession()) {
        err = {pos, pos >= b.size() ? "IllegalOperatorSequence: job ends inside a session (EndSession missing)"
                                    : "IllegalOperatorSequence: UEL inside a session (EndSession missing)"};
        return false;
      }
      entered = false;
      continue;
    }
    // After ENTER LANGUAGE only a UEL or a stream header may follow, and both were handled above.
    if (entered) {
      err = {pos, "ENTER LANGUAGE is not followed by the stream header"};
      return false;
    }
    // A line also ends before an ESC, so a UEL directly after text is found on the next pass. An
    // ESC in first place does not end it, or the loop would make no progress.
    size_t end = pos;
    while (end < b.size() && b[end] != '\n' && !(b[end] == 0x1B && end > pos)) ++end;
    std::string_view line(reinterpret_cast<const char*>(b.data() + pos), end - pos);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) {
      v.Line(pos, line);
      if (CustomPaperLine(line)) customPaper = true;
      if (auto lang = EnterLanguage(line)) {
        if (!IEquals(*lang, "PCLXL")) {
          err = {pos, "language " + Printable(*lang, 64) + " is not read"};
          return false;
        }
        entered = true;
      }
    }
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

// Nine significant digits are enough to tell any two 32-bit floats apart; the integer types print
// without a fraction.
std::string Number(double d, Type t) {
  char buf[32];
  if (t == Type::Real32)
    std::snprintf(buf, sizeof buf, "%.9g", d);
  else
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
  return buf;
}

}  // namespace

// Gives one line per operator, with the attributes in stream order, such as
// StreamName=ubyte_array[2]"ab" or a value list in parentheses.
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
      // Quoted text is used only if no element needs escaping; one quote, backslash or control
      // byte turns the whole array into a number list.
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

int Dump(std::span<const uint8_t> job, const std::function<bool(std::string_view)>& write, std::string* error) {
  // Lines gather in a piece of about this size before they are handed on.
  constexpr size_t kPiece = size_t(64) << 10;
  struct Printer : JobVisitor {
    // A reference to Dump's parameter, so a Printer must not outlive that call.
    const std::function<bool(std::string_view)>& write;
    std::string out;
    bool stopped = false;  // `write` asked to stop
    std::span<const uint8_t> job;
    std::vector<uint8_t> stream;  // the data of the stream being defined
    Error inner;
    Printer(const std::function<bool(std::string_view)>& w, std::span<const uint8_t> j) : write(w), job(j) {}
    // Once `write` has refused a piece it is not called again, but the buffer is still emptied so
    // that it cannot grow.
    void Hand() {
      if (!stopped && !out.empty() && !write(out)) stopped = true;
      out.clear();
    }
    void Put(std::string_view line) {
      out += line;
      out += '\n';
      if (out.size() >= kPiece) Hand();
    }
    // The operators of a defined stream, indented under its EndStream.
    bool ListStream(const Operator& end) {
      // Works on the bytes gathered between BeginStream and EndStream. Returns false for a broken
      // body, with the reason in `inner`, or when the writer has stopped.
      const size_t start = StreamBodyStart(stream);
      if (start) {
        // Leaves the line feed out of the printed header; it is there only if the header line was
        // ended.
        const size_t line = stream[start - 1] == '\n' ? start - 1 : start;
        Put("  HEADER " + Printable(std::string_view(reinterpret_cast<const char*>(stream.data()), line)));
      }
      StreamReader r(stream, start);
      Operator o;
      while (!stopped) {
        auto res = r.Next(o);
        if (res == StreamReader::kEnd) return true;
        if (res == StreamReader::kError) {
          inner = {end.offset, "in the stream defined here, at its byte " + std::to_string(r.error().offset) + ": " +
                                   r.error().reason};
          return false;
        }
        Put("  " + DescribeOperator(o));
      }
      return false;
    }
    void Uel(size_t) override { Put("UEL"); }
    void Line(size_t, std::string_view line) override {
      Put(((line.size() >= 4 && line.substr(0, 4) == "@PJL") ? "PJL " : "LINE ") + Printable(line));
    }
    void StreamHeader(size_t, std::string_view h) override { Put("HEADER " + Printable(h)); }
    bool Op(const Operator& o) override {
      if (stopped) return false;
      Put(DescribeOperator(o));
      if (o.code == op::BeginStream) stream.clear();
      if (o.code == op::ReadStream && o.hasData)
        stream.insert(stream.end(), job.begin() + static_cast<std::ptrdiff_t>(o.dataOffset),
                      job.begin() + static_cast<std::ptrdiff_t>(o.dataOffset + o.dataLength));
      if (o.code == op::EndStream) return ListStream(o);
      // False makes ScanJob give up early instead of reading on for output that nobody takes.
      return !stopped;
    }
  } p(write, job);
  Error err;
  const bool read = ScanJob(job, p, err);
  // The caller asked to stop, so this is no fault of the job: 1 is returned and `error` stays
  // untouched.
  if (p.stopped) return 1;
  if (!read) {
    // A broken defined stream reaches ScanJob only as a false from Op, which it reports as
    // "stopped"; the real reason is the one kept in `inner`.
    if (!p.inner.reason.empty()) err = p.inner;
    const std::string line = "error at " + std::to_string(err.offset) + ": " + err.reason;
    if (error) *error = line;
    p.Put(line);
  }
  // Hands on the last, partly filled piece. The writer may refuse even this one, which is why
  // `stopped` is tested again below.
  p.Hand();
  return read && !p.stopped ? 0 : 1;
}

int Dump(std::span<const uint8_t> job, std::string& out) {
  return Dump(job, [&](std::string_view piece) {
    out += piece;
    return true;
  });
}

// An empty string means that the job was accepted. `bytes` is set as soon as the file is read, so
// a refused job still reports its size.
std::string RefusalOf(const std::string& path, size_t* bytes) {
  std::vector<uint8_t> job;
  std::string why;
  if (!ReadFile(path, job, size_t(1) << 30, &why)) return "cannot read " + path + ": " + why;
  if (bytes) *bytes = job.size();
  JobVisitor reader;
  Error err;
  if (ScanJob(job, reader, err)) return {};
  return "error at " + std::to_string(err.offset) + ": " + err.reason;
}

// `out` is emptied first, so after a failure it holds no bytes of an earlier file.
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

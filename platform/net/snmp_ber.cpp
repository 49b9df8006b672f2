// SNMPv1 messages in BER (definite lengths only).
#include "vx/snmp_ber.h"

#include <optional>

namespace vx::snmp {
namespace {

// Builds and takes apart SNMP messages as nested tag-length-value elements. Encoding works from
// the inside out: EncodeRequest fills each content in its own vector and PutTlv then wraps it,
// because a length stands before the content it counts. Decoding goes from the outside in:
// DecodeResponse puts a Reader over the datagram and another over each constructed content it
// opens, so an inner length cannot reach past its parent. Object identifiers pass between text,
// number parts and octets through ParseOid, EncodeOid and ReadOid. No state is kept between calls.
void PutTlv(std::vector<uint8_t>& out, uint8_t tag, std::span<const uint8_t> content) {
  out.push_back(tag);
  PutLength(out, content.size());
  out.insert(out.end(), content.begin(), content.end());
}

void PutInteger(std::vector<uint8_t>& out, int32_t value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(uint32_t(value) >> (24 - 8 * i));
  // Minimal two's complement: drop leading octets that only repeat the sign.
  size_t start = 0;
  // Stopping at 3 keeps one octet, so 0 is written as 02 01 00. 257 is 00 00 01 01 and loses two
  // octets; 128 is 00 00 00 80 and keeps one zero, since 80 alone would read as -128.
  while (start < 3 && ((bytes[start] == 0x00 && !(bytes[start + 1] & 0x80)) ||
                       (bytes[start] == 0xFF && (bytes[start + 1] & 0x80))))
    ++start;
  PutTlv(out, 0x02, std::span<const uint8_t>(bytes + start, 4 - start));
}

// A cursor over one element's content; never reads beyond it.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}
  bool AtEnd() const { return pos_ == data_.size(); }
  // Reads the next element's tag and content; nullopt when the element does
  // not fit in what is left.
  std::optional<std::span<const uint8_t>> Next(uint8_t& tag) {
    // pos_ never passes the size, so this subtraction cannot wrap.
    if (data_.size() - pos_ < 2) return std::nullopt;
    tag = data_[pos_++];
    size_t length = data_[pos_++];
    if (length & 0x80) {
      size_t count = length & 0x7F;
      // A count of 0 is the indefinite form; more than four octets could not be held in 32 bits.
      if (count < 1 || count > 4 || data_.size() - pos_ < count) return std::nullopt;
      length = 0;
      for (size_t i = 0; i < count; ++i) length = (length << 8) | data_[pos_++];
    }
    // Compared with what is left, not as pos_ + length, which could wrap where size_t has 32 bits.
    if (length > data_.size() - pos_) return std::nullopt;
    auto content = data_.subspan(pos_, length);
    pos_ += length;
    return content;
  }
  // The element is consumed even when its tag is not the wanted one, so a caller cannot try a
  // second tag on it.
  std::optional<std::span<const uint8_t>> Expect(uint8_t want) {
    uint8_t tag = 0;
    auto content = Next(tag);
    if (!content || tag != want) return std::nullopt;
    return content;
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// Big-endian two's complement, sign-extended.  Five octets are accepted for
// unsigned 32-bit values (a leading zero octet); anything longer is refused.
bool ReadInteger(std::span<const uint8_t> content, int32_t& out) {
  if (content.empty() || content.size() > 5) return false;
  if (content.size() == 5 && content[0] != 0x00) return false;
  // Starting from the sign extends short contents: FF gives -1, 02 80 gives 640. The last cast
  // keeps the low 32 bits, so FF FF FF FE and 00 FF FF FF FE both give -2.
  int64_t v = (content[0] & 0x80) ? -1 : 0;
  for (uint8_t b : content) v = int64_t(uint64_t(v) << 8) | b;
  out = int32_t(uint32_t(uint64_t(v)));
  return true;
}

bool ReadOid(std::span<const uint8_t> content, std::vector<uint32_t>& out) {
  out.clear();
  if (content.empty() || content.size() > kMaxOidParts) return false;
  uint64_t value = 0;
  size_t octets = 0;
  for (size_t i = 0; i < content.size(); ++i) {
    uint8_t b = content[i];
    if (octets == 0 && b == 0x80) return false;  // non-minimal sub-identifier
    value = (value << 7) | (b & 0x7F);
    // Five octets carry 35 bits, so the value needs a check of its own.
    if (++octets > 5 || value > 0xFFFFFFFFull) return false;
    if (b & 0x80) continue;
    if (out.empty()) {
      // The first sub-identifier packs two parts as 40 * first + second: 43 gives 1 and 3. From 80
      // up the first part is 2 and the remainder is the second.
      uint32_t first = value < 40 ? 0 : value < 80 ? 1 : 2;
      out.push_back(first);
      out.push_back(uint32_t(value - 40 * first));
    } else {
      // The octet limit above does not cover this: the first sub-identifier yields two parts, so a
      // content of kMaxOidParts single octets would give one part too many.
      if (out.size() >= kMaxOidParts) return false;
      out.push_back(uint32_t(value));
    }
    value = 0;
    octets = 0;
  }
  return octets == 0;  // the last sub-identifier must be complete
}

}  // namespace

void PutLength(std::vector<uint8_t>& out, size_t length) {
  if (length < 128) {
    out.push_back(uint8_t(length));
    return;
  }
  // 128 to 255 also take two octets, so 128 is 82 00 80; BER allows a longer form than needed.
  int count = length <= 0xFFFF ? 2 : length <= 0xFFFFFF ? 3 : 4;
  out.push_back(uint8_t(0x80 | count));
  for (int i = count - 1; i >= 0; --i) out.push_back(uint8_t(length >> (8 * i)));
}

bool EncodeOid(std::span<const uint32_t> oid, std::vector<uint8_t>& content) {
  content.clear();
  if (oid.size() < 2 || oid.size() > kMaxOidParts || oid[0] > 2 || oid[1] > 39) return false;
  auto put = [&](uint32_t v) {
    // Seven bits go in each octet, so 32 bits need up to five. They are stored lowest first and
    // written highest first, with the top bit set on all but the last: 200000 becomes 8C 9A 40.
    uint8_t tmp[5];
    int n = 0;
    do tmp[n++] = uint8_t(v & 0x7F), v >>= 7;
    while (v);
    while (n > 1) content.push_back(uint8_t(tmp[--n] | 0x80));
    content.push_back(tmp[0]);
  };
  put(oid[0] * 40 + oid[1]);
  for (size_t i = 2; i < oid.size(); ++i) put(oid[i]);
  if (content.size() > 128) {
    content.clear();
    return false;
  }
  return true;
}

std::vector<uint8_t> EncodeRequest(uint8_t pduType, std::string_view community, int32_t requestId,
                                   std::span<const std::vector<uint32_t>> names) {
  std::vector<uint8_t> bindings;
  for (const auto& name : names) {
    std::vector<uint8_t> binding, oid;
    if (EncodeOid(name, oid)) PutTlv(binding, 0x06, oid);
    const uint8_t null[] = {0x05, 0x00};
    binding.insert(binding.end(), null, null + 2);
    PutTlv(bindings, 0x30, binding);
  }
  std::vector<uint8_t> pdu;
  PutInteger(pdu, requestId);
  PutInteger(pdu, 0);
  PutInteger(pdu, 0);
  PutTlv(pdu, 0x30, bindings);
  std::vector<uint8_t> message;
  PutInteger(message, 0);
  PutTlv(message, 0x04, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(community.data()), community.size()));
  PutTlv(message, pduType, pdu);
  std::vector<uint8_t> out;
  PutTlv(out, 0x30, message);
  return out;
}

// Fields are written to out as they are read, so it may be partly filled after BadFormat. Only the
// first binding is read.
Decode DecodeResponse(std::span<const uint8_t> datagram, Response& out) {
  Reader top(datagram);
  auto message = top.Expect(0x30);
  if (!message) return Decode::BadFormat;
  Reader msg(*message);
  int32_t version = 0;
  auto v = msg.Expect(0x02);
  if (!v || !ReadInteger(*v, version)) return Decode::BadFormat;
  auto community = msg.Expect(0x04);
  if (!community) return Decode::BadFormat;
  out.community.assign(community->begin(), community->end());
  // The PDU tag is handed on unchecked, so requests decode here too and the caller must tell them
  // apart.
  auto pdu = msg.Next(out.pduType);
  if (!pdu) return Decode::BadFormat;
  Reader p(*pdu);
  auto id = p.Expect(0x02);
  auto status = id ? p.Expect(0x02) : std::nullopt;
  auto index = status ? p.Expect(0x02) : std::nullopt;
  if (!index || !ReadInteger(*id, out.requestId) || !ReadInteger(*status, out.errorStatus) ||
      !ReadInteger(*index, out.errorIndex))
    return Decode::BadFormat;
  auto list = p.Expect(0x30);
  if (!list) return Decode::BadFormat;
  Reader l(*list);
  auto binding = l.Expect(0x30);
  if (!binding) return Decode::BadFormat;
  Reader b(*binding);
  auto name = b.Expect(0x06);
  if (!name || !ReadOid(*name, out.name)) return Decode::BadFormat;
  auto value = b.Next(out.valueType);
  if (!value) return Decode::BadFormat;
  // Clears what an earlier decode left in out, since each value type below fills just one of
  // these.
  out.number = 0;
  out.bytes.clear();
  out.oidValue.clear();
  switch (out.valueType) {
    case 0x02: case 0x41: case 0x42: case 0x43: case 0x47:
      return ReadInteger(*value, out.number) ? Decode::Ok : Decode::BadFormat;
    case 0x04: case 0x05: case 0x30: case 0x40: case 0x44:
      out.bytes.assign(value->begin(), value->end());
      return Decode::Ok;
    case 0x06:
      return ReadOid(*value, out.oidValue) ? Decode::Ok : Decode::BadFormat;
    default:
      return Decode::UnsupportedType;
  }
}

bool ParseOid(std::string_view text, std::vector<uint32_t>& out) {
  out.clear();
  if (!text.empty() && text[0] == '.') text.remove_prefix(1);
  if (text.empty()) return false;
  uint64_t value = 0;
  size_t digits = 0;
  // Runs one step past the end so that the last part is stored by the same branch as a part before
  // a dot. An empty part, as in 1..3 or after a trailing dot, has no digits and is refused.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (digits == 0 || out.size() >= kMaxOidParts) return false;
      out.push_back(uint32_t(value));
      value = 0;
      digits = 0;
    } else if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + uint64_t(text[i] - '0');
      if (++digits > 10 || value > 0xFFFFFFFFull) return false;
    } else {
      return false;
    }
  }
  return out.size() >= 2 && out[0] < 3 && out[1] < 40;
}

}  // namespace vx::snmp

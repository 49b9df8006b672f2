// SNMPv1 messages in BER: the GET request a manager sends and the reading of
// an agent's answer.  The reader trusts nothing of the datagram: every length
// is checked against the datagram and against the element that encloses it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::snmp {

// Sub-identifier limits of an object identifier sent or accepted.
inline constexpr size_t kMaxOidParts = 128;

// Appends a definite length (short form below 128, else 0x82/0x83/0x84).
void PutLength(std::vector<uint8_t>& out, size_t length);
// Encodes an object identifier's content octets; false when it breaks the
// limits (at least two parts, the first at most 2, the second at most 39,
// content at most 128 octets).
bool EncodeOid(std::span<const uint32_t> oid, std::vector<uint8_t>& content);

// The whole GET (or other request PDU) message with one binding per name,
// each with a NULL value.  An unencodable name is sent with no name element.
std::vector<uint8_t> EncodeRequest(uint8_t pduType, std::string_view community, int32_t requestId,
                                   std::span<const std::vector<uint32_t>> names);

struct Response {
  std::string community;
  uint8_t pduType = 0;
  int32_t requestId = 0;
  int32_t errorStatus = 0;
  int32_t errorIndex = 0;
  std::vector<uint32_t> name;        // the first binding's name
  uint8_t valueType = 0;             // its value's tag
  int32_t number = 0;                // INTEGER-like values
  std::vector<uint8_t> bytes;        // octet-like values
  std::vector<uint32_t> oidValue;    // OBJECT IDENTIFIER values
};

enum class Decode { Ok, BadFormat, UnsupportedType };
// Reads one answer message.  Only the first binding is decoded.
Decode DecodeResponse(std::span<const uint8_t> datagram, Response& out);

// Dotted text (one leading dot allowed) to sub-identifiers; false when the
// text is not an identifier the manager can send.
bool ParseOid(std::string_view text, std::vector<uint32_t>& out);

}  // namespace vx::snmp

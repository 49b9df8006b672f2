// The module's own SNMPv1 client, used when the system's SNMP libraries are
// not there: one UDP socket per session, GET requests with the session's
// time-out and retries.  An answer counts only when it is a response to this
// very request: same request id, same community, the name asked for.  Every
// length of an answer is checked against the datagram before it is read.
#include "snmp_client.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vx/snmp_ber.h"
#include "winsock2.h"

namespace {

constexpr size_t kReceiveBuffer = 4096;
// Answers to other requests read before the request gives up.
constexpr int kMaxForeignAnswers = 5;

struct ClientSession {
  SOCKET socket = INVALID_SOCKET;
  sockaddr_in agent{};
  std::string community;
  INT timeoutMs = 0;
  INT retries = 0;
  uint32_t requestId = 256;
  uint8_t buffer[kReceiveBuffer];
};

bool IsOctetType(BYTE t) {
  return t == ASN_OCTETSTRING || t == ASN_NULL || t == ASN_SEQUENCE || t == ASN_IPADDRESS || t == ASN_OPAQUE;
}

// "a.b.c.d" or a host name, optionally followed by ":port" (default 161).
bool AgentAddress(const char* agent, sockaddr_in& out) {
  std::string host(agent);
  u_short port = 161;
  if (size_t colon = host.rfind(':'); colon != std::string::npos) {
    char* end = nullptr;
    const unsigned long p = std::strtoul(host.c_str() + colon + 1, &end, 10);
    if (*end || p == 0 || p > 65535) {
      WSASetLastError(WSAEINVAL);
      return false;
    }
    port = static_cast<u_short>(p);
    host.resize(colon);
  }
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  const unsigned long dotted = inet_addr(host.c_str());
  if (dotted != INADDR_NONE) {
    out.sin_addr.s_addr = static_cast<uint32_t>(dotted);
    return true;
  }
  const hostent* h = gethostbyname(host.c_str());
  if (!h || h->h_length != 4 || !h->h_addr_list || !h->h_addr_list[0]) return false;
  std::memcpy(&out.sin_addr, h->h_addr_list[0], 4);
  return true;
}

bool SameName(const AsnObjectIdentifier& asked, const std::vector<uint32_t>& answered) {
  if (asked.idLength != answered.size()) return false;
  for (UINT i = 0; i < asked.idLength; ++i)
    if (asked.ids[i] != answered[i]) return false;
  return true;
}

// The decoded value as the caller's binding holds it; false when memory ran out.
bool TakeValue(const vx::snmp::Response& r, AsnAny& value) {
  value = {};
  value.asnType = r.valueType;
  if (r.valueType == ASN_OBJECTIDENTIFIER) {
    auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(UINT(r.oidValue.size() * sizeof(UINT))));
    if (!ids) return false;
    std::memcpy(ids, r.oidValue.data(), r.oidValue.size() * sizeof(UINT));
    value.asnValue.object = {UINT(r.oidValue.size()), ids};
  } else if (IsOctetType(r.valueType)) {
    auto* bytes = static_cast<BYTE*>(SnmpUtilMemAlloc(UINT(r.bytes.size())));
    if (!bytes) return false;
    if (!r.bytes.empty()) std::memcpy(bytes, r.bytes.data(), r.bytes.size());
    value.asnValue.string = {bytes, UINT(r.bytes.size()), TRUE};
  } else {
    value.asnValue.number = r.number;
  }
  return true;
}

enum class Wait { Answer, Silence, Failed };

// Waits up to the session's time-out for the answer to request `id`.
Wait Receive(ClientSession* s, int32_t id, SnmpVarBindList* list, AsnInteger32* status, AsnInteger32* index,
             int& foreign) {
  // A datagram that is not the answer starts no new wait of its own: the
  // time left stays the time of this send.
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= DWORD(s->timeoutMs)) return Wait::Silence;
    const DWORD left = DWORD(s->timeoutMs) - spent;
    setsockopt(s->socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&left), sizeof left);
    const int got = recv(s->socket, reinterpret_cast<char*>(s->buffer), int(sizeof s->buffer), 0);
    if (got < 0) {
      // A refusal from a closed port counts as silence too.
      const int e = WSAGetLastError();
      if (e == WSAETIMEDOUT || e == WSAECONNREFUSED) return Wait::Silence;
      SetLastError(0xFFFFFFFF);
      return Wait::Failed;
    }
    vx::snmp::Response r;
    const auto decoded = vx::snmp::DecodeResponse(std::span<const uint8_t>(s->buffer, size_t(got)), r);
    if (decoded == vx::snmp::Decode::BadFormat || r.pduType != SNMP_PDU_RESPONSE) {
      SetLastError(ERROR_BAD_FORMAT);
      return Wait::Failed;
    }
    if (r.requestId != id || r.community != s->community || !SameName(list->list[0].name, r.name)) {
      if (++foreign >= kMaxForeignAnswers) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return Wait::Failed;
      }
      continue;
    }
    if (decoded == vx::snmp::Decode::UnsupportedType) {
      SetLastError(ERROR_BAD_FORMAT);
      return Wait::Failed;
    }
    AsnAny value;
    if (!TakeValue(r, value)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return Wait::Failed;
    }
    *status = r.errorStatus;
    *index = r.errorIndex;
    // The name stays the caller's: only the value is replaced.
    SnmpVarBind old{};
    old.value = list->list[0].value;
    SnmpUtilVarBindFree(&old);
    list->list[0].value = value;
    return Wait::Answer;
  }
}

LPSNMP_MGR_SESSION WINAPI ClientOpen(LPSTR agent, LPSTR community, INT timeout, INT retries) {
  if (!agent || !community) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* s = new (std::nothrow) ClientSession;
  if (!s) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  WSADATA data;
  if (const int e = WSAStartup(MAKEWORD(1, 1), &data)) {
    delete s;
    SetLastError(DWORD(e));
    return nullptr;
  }
  auto fail = [&](DWORD error) -> LPSNMP_MGR_SESSION {
    if (s->socket != INVALID_SOCKET) closesocket(s->socket);
    WSACleanup();
    delete s;
    SetLastError(error);
    return nullptr;
  };
  constexpr DWORD kOtherVersion = 30;
  if (data.wVersion != MAKEWORD(1, 1)) return fail(kOtherVersion);
  s->socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s->socket == INVALID_SOCKET) return fail(DWORD(WSAGetLastError()));
  if (!AgentAddress(agent, s->agent)) return fail(DWORD(WSAGetLastError()));
  if (connect(s->socket, reinterpret_cast<const sockaddr*>(&s->agent), sizeof s->agent) != 0)
    return fail(DWORD(WSAGetLastError()));
  s->community = community;
  s->timeoutMs = timeout > 0 ? timeout : 2000;
  s->retries = retries > 0 ? retries : 0;
  return s;
}

BOOL WINAPI ClientClose(LPSNMP_MGR_SESSION session) {
  auto* s = static_cast<ClientSession*>(session);
  if (!s) return TRUE;
  if (s->socket != INVALID_SOCKET) closesocket(s->socket);
  WSACleanup();
  delete s;
  return TRUE;
}

INT WINAPI ClientRequest(LPSNMP_MGR_SESSION session, BYTE type, SnmpVarBindList* list, AsnInteger32* status,
                         AsnInteger32* index) {
  auto* s = static_cast<ClientSession*>(session);
  if (!s || !list || !list->list || list->len == 0 || !status || !index) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<std::vector<uint32_t>> names(list->len);
  for (UINT i = 0; i < list->len; ++i)
    if (list->list[i].name.ids)
      names[i].assign(list->list[i].name.ids, list->list[i].name.ids + list->list[i].name.idLength);
  const int32_t id = int32_t(++s->requestId);
  const std::vector<uint8_t> message = vx::snmp::EncodeRequest(type, s->community, id, names);
  int foreign = 0;
  for (int attempt = 0; attempt <= s->retries; ++attempt) {
    if (send(s->socket, reinterpret_cast<const char*>(message.data()), int(message.size()), 0) < 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return 0;
    }
    switch (Receive(s, id, list, status, index, foreign)) {
      case Wait::Answer: return 1;
      case Wait::Failed: return 0;
      case Wait::Silence: break;
    }
  }
  SetLastError(SNMP_NO_ANSWER);
  return 0;
}

BOOL WINAPI ClientStrToOid(LPSTR text, AsnObjectIdentifier* oid) {
  std::vector<uint32_t> parts;
  if (!text || !oid || !vx::snmp::ParseOid(text, parts)) return FALSE;
  auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(UINT(parts.size() * sizeof(UINT))));
  if (!ids) return FALSE;
  std::memcpy(ids, parts.data(), parts.size() * sizeof(UINT));
  *oid = {UINT(parts.size()), ids};
  return TRUE;
}

}  // namespace

SnmpOps SnmpClient_Ops() {
  // The memory helpers are the platform's: they free what they allocate the
  // same way whichever client made it.
  return {SnmpUtilMemAlloc, SnmpUtilMemFree, SnmpUtilOidFree, SnmpUtilVarBindFree, SnmpUtilVarBindListFree,
          ClientOpen,       ClientClose,     ClientRequest,   ClientStrToOid};
}

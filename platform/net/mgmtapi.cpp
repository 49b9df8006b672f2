// The SNMP manager: one UDP session per agent, GET requests with the
// session's time-out and retries, and the memory helpers of the records.
#include "mgmtapi.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errhandlingapi.h"
#include "heapapi.h"
#include "vx/snmp_ber.h"
#include "winerror.h"

namespace {

// The state behind the handle given to callers. The request number is raised before use, so the
// first request carries 257. The receive buffer is part of the session and is overwritten by each
// datagram, so results must be copied out of it.
struct Session {
  int socket = -1;
  std::string community;
  int timeoutMs = 0;
  int retries = 0;
  uint32_t requestId = 256;
  uint8_t buffer[4096];
};

// The types whose value lives in the string member of the value union. SnmpMgrRequest uses this to
// choose the member it fills and FreeValue to choose the one it frees, so a type added here
// affects both.
bool IsOctetType(BYTE t) { return t == ASN_OCTETSTRING || t == ASN_SEQUENCE || t == ASN_IPADDRESS || t == ASN_OPAQUE || t == ASN_BITS; }

// Splits "host[:port]".
bool Resolve(const char* agent, sockaddr_in& addr) {
  std::string host(agent);
  uint16_t port = 161;
  if (auto colon = host.rfind(':'); colon != std::string::npos) {
    char* end = nullptr;
    unsigned long p = std::strtoul(host.c_str() + colon + 1, &end, 10);
    if (*end || p == 0 || p > 65535) return false;
    port = uint16_t(p);
    host.resize(colon);
  }
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // A numeric address is taken directly; the resolver is asked only for names, and only for IPv4
  // results.
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) == 1) return true;
  addrinfo hints{}, *res = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
  addr.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
  freeaddrinfo(res);
  return true;
}

// Releases what the value owns and leaves it as ASN_NULL, so a second call finds nothing to free.
void FreeValue(AsnAny& v) {
  if (IsOctetType(v.asnType)) {
    // Only a stream marked dynamic belongs to the value; otherwise its memory is left to whoever
    // supplied it.
    if (v.asnValue.string.dynamic) SnmpUtilMemFree(v.asnValue.string.stream);
    v.asnValue.string = {};
  } else if (v.asnType == ASN_OBJECTIDENTIFIER) {
    SnmpUtilOidFree(&v.asnValue.object);
  }
  v.asnType = ASN_NULL;
}

bool OidEquals(const AsnObjectIdentifier& a, const std::vector<uint32_t>& b) {
  if (a.idLength != b.size()) return false;
  for (UINT i = 0; i < a.idLength; ++i)
    if (a.ids[i] != b[i]) return false;
  return true;
}

}  // namespace

extern "C" {

// A request for 0 bytes still allocates one, so callers here can read a null result as a failure.
// The memory is zeroed and must be released with SnmpUtilMemFree.
LPVOID WINAPI SnmpUtilMemAlloc(UINT nBytes) { return LocalAlloc(LPTR, nBytes ? nBytes : 1); }
VOID WINAPI SnmpUtilMemFree(LPVOID pMem) {
  if (pMem) LocalFree(pMem);
}
VOID WINAPI SnmpUtilOidFree(AsnObjectIdentifier* oid) {
  if (!oid) return;
  // Frees the array but not the structure itself. Clearing the fields afterwards makes a repeated
  // call harmless.
  SnmpUtilMemFree(oid->ids);
  oid->ids = nullptr;
  oid->idLength = 0;
}
VOID WINAPI SnmpUtilVarBindFree(SnmpVarBind* vb) {
  if (!vb) return;
  SnmpUtilOidFree(&vb->name);
  FreeValue(vb->value);
}
VOID WINAPI SnmpUtilVarBindListFree(SnmpVarBindList* vbl) {
  if (!vbl) return;
  // The contents of the entries have to go first, since the pointers to them are stored in the
  // array freed next.
  for (UINT i = 0; vbl->list && i < vbl->len; ++i) SnmpUtilVarBindFree(&vbl->list[i]);
  SnmpUtilMemFree(vbl->list);
  vbl->list = nullptr;
  vbl->len = 0;
}

// Returns a session that the caller must end with SnmpMgrClose, or null with the last error set.
// Nothing is sent to the agent here, so success does not show that it answers.
LPSNMP_MGR_SESSION WINAPI SnmpMgrOpen(LPSTR agent, LPSTR community, INT timeout, INT retries) {
  if (!agent || !community) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* s = new (std::nothrow) Session;
  if (!s) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  sockaddr_in addr;
  if (!Resolve(agent, addr)) {
    delete s;
    SetLastError(ERROR_BAD_NETPATH);
    return nullptr;
  }
  s->socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  // Connecting a UDP socket fixes the peer: send needs no address, datagrams from other senders
  // are filtered out, and a refused port is reported as an error on the socket.
  if (s->socket < 0 || ::connect(s->socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (s->socket >= 0) ::close(s->socket);
    delete s;
    SetLastError(ERROR_BAD_NETPATH);
    return nullptr;
  }
  s->community = community;
  // A time-out of zero or less becomes 1 ms and negative retries become 0, so a request makes at
  // least one attempt with a positive wait.
  s->timeoutMs = timeout > 0 ? timeout : 1;
  s->retries = retries > 0 ? retries : 0;
  return s;
}

// Accepts null. The handle must not be used afterwards, as the session is deleted.
BOOL WINAPI SnmpMgrClose(LPSNMP_MGR_SESSION session) {
  auto* s = static_cast<Session*>(session);
  if (s) {
    if (s->socket >= 0) ::close(s->socket);
    delete s;
  }
  return TRUE;
}

// Sends the request and waits for its answer, sending again after each time-out. Returns 1 when
// the answer has been stored, or 0 with the last error set. The session's buffer and counter are
// used without a lock, so calls on one session must not overlap.
INT WINAPI SnmpMgrRequest(LPSNMP_MGR_SESSION session, BYTE requestType, SnmpVarBindList* vbl,
                          AsnInteger32* errorStatus, AsnInteger32* errorIndex) {
  auto* s = static_cast<Session*>(session);
  if (!s || !vbl || !vbl->list || vbl->len == 0 || !errorStatus || !errorIndex) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<std::vector<uint32_t>> names(vbl->len);
  for (UINT i = 0; i < vbl->len; ++i)
    if (vbl->list[i].name.ids) names[i].assign(vbl->list[i].name.ids, vbl->list[i].name.ids + vbl->list[i].name.idLength);
  // One id serves all attempts of this call, so a late answer to the first send is still accepted
  // during a retry, while answers to earlier calls are dropped.
  int32_t id = int32_t(++s->requestId);
  auto message = vx::snmp::EncodeRequest(requestType, s->community, id, names);

  using Clock = std::chrono::steady_clock;
  // The first send is not counted as a retry: with 2 retries and a time-out of 500 ms there are up
  // to 3 sends and about 1500 ms of waiting.
  for (int attempt = 0; attempt <= s->retries; ++attempt) {
    if (::send(s->socket, message.data(), message.size(), 0) < 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return 0;
    }
    // The deadline is fixed once per attempt, so unrelated datagrams and interrupted waits cannot
    // prolong it.
    auto deadline = Clock::now() + std::chrono::milliseconds(s->timeoutMs);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd pfd{s->socket, POLLIN, 0};
      int ready = ::poll(&pfd, 1, int(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      // Poll can report data that is gone by the time it is read. Without MSG_DONTWAIT the read
      // could then block beyond the deadline.
      ssize_t got = ::recv(s->socket, s->buffer, sizeof s->buffer, MSG_DONTWAIT);
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        // An ICMP refusal from a closed port shows here: treat it as silence.
        if (errno == ECONNREFUSED) continue;
        SetLastError(0xFFFFFFFF);
        return 0;
      }
      // A fresh response for each datagram keeps fields of a dropped one from leaking into the
      // next.
      vx::snmp::Response r;
      auto decoded = vx::snmp::DecodeResponse(std::span<const uint8_t>(s->buffer, size_t(got)), r);
      // Only an answer to this very request counts: same community, same
      // request id, and the name asked for.  Anything else is dropped and the
      // wait goes on.
      if (decoded == vx::snmp::Decode::BadFormat || r.pduType != SNMP_PDU_RESPONSE || r.requestId != id ||
          r.community != s->community)
        continue;
      if (!OidEquals(vbl->list[0].name, r.name)) continue;
      // Tested only after the answer has been matched, so a stray datagram with an unsupported
      // type cannot end the request.
      if (decoded == vx::snmp::Decode::UnsupportedType) {
        SetLastError(ERROR_BAD_FORMAT);
        return 0;
      }
      *errorStatus = r.errorStatus;
      *errorIndex = r.errorIndex;
      // The new value is built aside, so a failed allocation leaves the caller's old value in
      // place.
      AsnAny value{};
      value.asnType = r.valueType;
      if (r.valueType == ASN_OBJECTIDENTIFIER) {
        auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(UINT(r.oidValue.size() * sizeof(UINT))));
        if (!ids) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
        std::memcpy(ids, r.oidValue.data(), r.oidValue.size() * sizeof(UINT));
        value.asnValue.object = {UINT(r.oidValue.size()), ids};
      } else if (IsOctetType(r.valueType) || r.valueType == ASN_NULL) {
        auto* bytes = static_cast<BYTE*>(SnmpUtilMemAlloc(UINT(r.bytes.size())));
        if (!bytes) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), 0;
        if (!r.bytes.empty()) std::memcpy(bytes, r.bytes.data(), r.bytes.size());
        // TRUE marks the stream as owned by the value, which is what makes FreeValue release it
        // later.
        value.asnValue.string = {bytes, UINT(r.bytes.size()), TRUE};
        if (r.valueType == ASN_NULL) SnmpUtilMemFree(bytes), value.asnValue.string = {};
      } else {
        value.asnValue.number = r.number;
      }
      // The old value is released before being overwritten, so the caller must pass in a value
      // that is properly initialised; FreeValue acts on its type and pointers.
      FreeValue(vbl->list[0].value);
      vbl->list[0].value = value;
      return 1;
    }
  }
  // Reached only when every attempt has run out of time without a matching answer.
  SetLastError(SNMP_NO_ANSWER);
  return 0;
}

// Writes to oid only on success. Its former contents are neither read nor freed, so it may be
// uninitialised; the caller releases the new array with SnmpUtilOidFree.
BOOL WINAPI SnmpMgrStrToOid(LPSTR string, AsnObjectIdentifier* oid) {
  std::vector<uint32_t> parts;
  if (!string || !oid || !vx::snmp::ParseOid(string, parts)) return FALSE;
  auto* ids = static_cast<UINT*>(SnmpUtilMemAlloc(UINT(parts.size() * sizeof(UINT))));
  if (!ids) return FALSE;
  std::memcpy(ids, parts.data(), parts.size() * sizeof(UINT));
  oid->idLength = UINT(parts.size());
  oid->ids = ids;
  return TRUE;
}

}  // extern "C"

// The same calls under the names the system-folder modules MGMTAPI.DLL and
// SNMPAPI.DLL forward to (those modules export the Windows names themselves).
extern "C" {
// An alias is a second symbol for the same function, so both names run the same code. The target
// must be defined in this source file and is given by its symbol name, which is why the functions
// above have C linkage.
LPVOID WINAPI vx_snmp_SnmpUtilMemAlloc(UINT) __attribute__((alias("SnmpUtilMemAlloc")));
VOID WINAPI vx_snmp_SnmpUtilMemFree(LPVOID) __attribute__((alias("SnmpUtilMemFree")));
VOID WINAPI vx_snmp_SnmpUtilOidFree(AsnObjectIdentifier*) __attribute__((alias("SnmpUtilOidFree")));
VOID WINAPI vx_snmp_SnmpUtilVarBindFree(SnmpVarBind*) __attribute__((alias("SnmpUtilVarBindFree")));
VOID WINAPI vx_snmp_SnmpUtilVarBindListFree(SnmpVarBindList*) __attribute__((alias("SnmpUtilVarBindListFree")));
LPSNMP_MGR_SESSION WINAPI vx_snmp_SnmpMgrOpen(LPSTR, LPSTR, INT, INT) __attribute__((alias("SnmpMgrOpen")));
BOOL WINAPI vx_snmp_SnmpMgrClose(LPSNMP_MGR_SESSION) __attribute__((alias("SnmpMgrClose")));
INT WINAPI vx_snmp_SnmpMgrRequest(LPSNMP_MGR_SESSION, BYTE, SnmpVarBindList*, AsnInteger32*, AsnInteger32*)
    __attribute__((alias("SnmpMgrRequest")));
BOOL WINAPI vx_snmp_SnmpMgrStrToOid(LPSTR, AsnObjectIdentifier*) __attribute__((alias("SnmpMgrStrToOid")));
}

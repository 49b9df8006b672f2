// SNMP messages and manager sessions.  Sessions are tested against a small
// agent in the test that answers with bytes the test chooses, so wrong,
// foreign, broken and missing answers can be shown.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "loopback_udp.h"
#include "mgmtapi.h"
#include "vx/snmp_ber.h"
#include "windows.h"

using namespace vx::snmp;
using Bytes = std::vector<uint8_t>;

namespace {

// Tests the BER encoder and decoder on exact bytes, then whole manager sessions over loopback UDP.
// Tlv, Int, Cat and OidBytes build elements that Answer nests into a full response, and they share
// PutLength and EncodeOid with the code under test, so those two are also checked against literal
// bytes. In the session tests a FakeAgent decodes each request on its own thread and sends what
// the test's reply function returns, while Get performs one request and keeps its outcome. The
// agent has to exist before a session is opened, because its address comes from the port it bound.
Bytes Tlv(uint8_t tag, const Bytes& c) {
  Bytes out{tag};
  PutLength(out, c.size());
  out.insert(out.end(), c.begin(), c.end());
  return out;
}
// Writes four octets whatever the value, unlike the encoder under test, so the decoder also meets
// padded integers: 5 is 02 04 00 00 00 05.
Bytes Int(int32_t v) {
  Bytes b;
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return Tlv(0x02, b);
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The object that Answer names by default. kSizeText is the same one as text and must stay equal
// to it, or the session tests would see their good answers as foreign.
const std::vector<uint32_t> kStorageSize = {1, 3, 6, 1, 2, 1, 25, 2, 3, 1, 5, 1};
Bytes OidBytes(const std::vector<uint32_t>& oid) {
  Bytes c;
  EXPECT_TRUE(EncodeOid(oid, c));
  return Tlv(0x06, c);
}
// The defaults make a good answer, so a test changes just the field it is about.
Bytes Answer(int32_t id, const Bytes& value, const std::string& community = "public",
             const std::vector<uint32_t>& name = kStorageSize, int32_t status = 0) {
  return Tlv(0x30, Cat({Int(0), Tlv(0x04, Bytes(community.begin(), community.end())),
                        Tlv(0xA2, Cat({Int(id), Int(status), Int(0), Tlv(0x30, Tlv(0x30, Cat({OidBytes(name), value})))}))}));
}

TEST(SnmpBer, GetRequestBytes) {
  std::vector<std::vector<uint32_t>> names = {{1, 3, 6, 1, 2, 1, 1, 2, 0}};
  Bytes msg = EncodeRequest(0xA0, "public", 257, names);
  // The lengths nest: 0C is the name's 10 octets and the null's 2, 0E adds the binding's header,
  // 1A adds id, status, index and the list's header, and 27 adds version, community and the PDU's
  // header.
  const Bytes want = {0x30, 0x27, 0x02, 0x01, 0x00, 0x04, 0x06, 'p', 'u', 'b', 'l', 'i', 'c', 0xA0, 0x1A,
                      0x02, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                      0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x02, 0x00, 0x05, 0x00};
  EXPECT_EQ(msg, want);
  Response r;
  // The request is well-formed BER: it decodes with our own reader.
  ASSERT_EQ(DecodeResponse(msg, r), Decode::Ok);
  EXPECT_EQ(r.pduType, 0xA0);
  EXPECT_EQ(r.requestId, 257);
  EXPECT_EQ(r.name, names[0]);
  EXPECT_EQ(r.valueType, 0x05);
}

TEST(SnmpBer, LengthForms) {
  // Values on both sides of each change of form. 128 goes straight to two length octets.
  struct Case { size_t length; Bytes bytes; } cases[] = {
      {0, {0x00}}, {127, {0x7F}}, {128, {0x82, 0x00, 0x80}}, {255, {0x82, 0x00, 0xFF}},
      {65535, {0x82, 0xFF, 0xFF}}, {65536, {0x83, 0x01, 0x00, 0x00}}, {0x1000000, {0x84, 0x01, 0x00, 0x00, 0x00}}};
  for (auto& c : cases) {
    Bytes out;
    PutLength(out, c.length);
    EXPECT_EQ(out, c.bytes) << c.length;
  }
}

TEST(SnmpBer, ObjectIdentifierLimits) {
  std::vector<uint32_t> oid;
  EXPECT_TRUE(ParseOid(".1.3.6.1", oid));
  std::vector<uint32_t> oid2;
  EXPECT_TRUE(ParseOid("1.3.6.1", oid2));
  EXPECT_EQ(oid, oid2);
  // In turn: a single part, a first part above 2, a second above 39, no parts at all, a letter, an
  // empty part, and a number that passes 32 bits at its tenth digit.
  for (const char* bad : {"1", "3.1", "1.40", "", ".", "1.3.x", "1..3", "1.3.99999999999"})
    EXPECT_FALSE(ParseOid(bad, oid)) << bad;
  Bytes content;
  // 200000 is 12 * 16384 + 26 * 128 + 64, which gives 0C, 1A and 40 with the top bit set on the
  // first two.
  EXPECT_TRUE(EncodeOid(std::vector<uint32_t>{1, 3, 200000}, content));
  EXPECT_EQ(content, (Bytes{0x2B, 0x8C, 0x9A, 0x40}));
  EXPECT_FALSE(EncodeOid(std::vector<uint32_t>(130, 1), content));
}

TEST(SnmpBer, DecodesValueTypes) {
  // The two 0x41 cases hold the same unsigned number with and without a leading zero octet, and
  // both must come out as the same 32 bits.
  struct Case { Bytes value; uint8_t type; int32_t number; Bytes bytes; } cases[] = {
      {Tlv(0x02, {0x02, 0x80}), 0x02, 640, {}},
      {Tlv(0x02, {0xFF}), 0x02, -1, {}},
      {Tlv(0x41, {0xFF, 0xFF, 0xFF, 0xFE}), 0x41, int32_t(0xFFFFFFFE), {}},
      {Tlv(0x41, {0x00, 0xFF, 0xFF, 0xFF, 0xFE}), 0x41, int32_t(0xFFFFFFFE), {}},
      {Tlv(0x04, {'F', 'o', 'r', 'm'}), 0x04, 0, {'F', 'o', 'r', 'm'}},
      {Tlv(0x40, {127, 0, 0, 1}), 0x40, 0, {127, 0, 0, 1}},
  };
  for (auto& c : cases) {
    Response r;
    ASSERT_EQ(DecodeResponse(Answer(300, c.value), r), Decode::Ok);
    EXPECT_EQ(r.valueType, c.type);
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.bytes, c.bytes);
    EXPECT_EQ(r.requestId, 300);
    EXPECT_EQ(r.name, kStorageSize);
  }
  Response r;
  ASSERT_EQ(DecodeResponse(Answer(1, OidBytes({1, 3, 6, 1, 2, 1, 25, 2, 1, 4})), r), Decode::Ok);
  EXPECT_EQ(r.oidValue, (std::vector<uint32_t>{1, 3, 6, 1, 2, 1, 25, 2, 1, 4}));
  EXPECT_EQ(DecodeResponse(Answer(1, Tlv(0x99, {1})), r), Decode::UnsupportedType);
}

TEST(SnmpBer, HostileAnswersAreRefused) {
  // The content is 57 octets, so the outer length is a single octet. The changes below count on
  // that: index 1 is the outer length and index 3 the version's.
  Bytes good = Answer(257, Int(5));
  std::vector<Bytes> bad;
  // Every shorter prefix, from the empty one up; the outer length then claims more than is there.
  for (size_t cut = 0; cut < good.size(); ++cut) bad.emplace_back(good.begin(), good.begin() + cut);
  Bytes longer = good;
  longer[1] = uint8_t(longer[1] + 1);  // outer length beyond the datagram
  bad.push_back(longer);
  Bytes inner = good;
  inner[3] = 0x7F;  // version length beyond its enclosing message
  bad.push_back(inner);
  bad.push_back({0x30, 0x85, 0, 0, 0, 0, 1});                  // five length octets
  bad.push_back({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF});        // huge length
  bad.push_back({0x30, 0x80, 0x02, 0x01, 0x00, 0x00, 0x00});  // indefinite length
  bad.push_back(Answer(1, Tlv(0x02, {})));                    // empty integer
  bad.push_back(Answer(1, Tlv(0x02, {1, 2, 3, 4, 5, 6})));    // integer longer than 32 bits
  bad.push_back(Answer(1, Tlv(0x06, {0x2B, 0x86})));          // unfinished sub-identifier
  bad.push_back(Answer(1, Tlv(0x06, {0x2B, 0x90, 0x80, 0x80, 0x80, 0x80, 0x01})));  // beyond 32 bits
  for (size_t i = 0; i < bad.size(); ++i) {
    Response r;
    EXPECT_EQ(DecodeResponse(bad[i], r), Decode::BadFormat) << "case " << i;
  }
}

// A one-socket agent on the loopback: `reply` turns each request into the
// datagrams to send back (none for silence).
class FakeAgent {
 public:
  // The socket is bound before the thread starts, so Run has a descriptor to poll. reply_ is
  // called on that thread, not on the test's.
  explicit FakeAgent(std::function<std::vector<Bytes>(const Response&, int)> reply) : reply_(std::move(reply)) {
    fd_ = vx::test::BindLoopbackUdp(port_);
    thread_ = std::thread([this] { Run(); });
  }
  // The order matters: the thread must have ended before the descriptor it polls is closed.
  ~FakeAgent() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  int Requests() const { return requests_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The wait of 20 ms bounds how long the destructor waits for stop_ to be seen.
      if (poll(&p, 1, 20) <= 0) continue;
      uint8_t buf[4096];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) continue;
      Response req;
      if (DecodeResponse(Bytes(buf, buf + n), req) != Decode::Ok) continue;
      // The reply gets the number of earlier requests, 0 for the first. A request counts even when
      // nothing is sent back, but not when it fails to decode.
      for (auto& d : reply_(req, requests_++))
        sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
  std::function<std::vector<Bytes>(const Response&, int)> reply_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  // Atomic because the test reads it while the agent's thread may be counting.
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// One GET for one name, made in the constructor. It owns the binding list and frees it at the end,
// so it must not be copied: both copies would free the same memory.
struct Get {
  SnmpVarBindList list{};
  AsnInteger32 status = -1, index = -1;
  int ok = 0;
  DWORD error = 0;
  Get(LPSNMP_MGR_SESSION s, const char* oid) {
    // Taken from the SNMP allocator because SnmpUtilVarBindListFree gives it back there.
    list.list = static_cast<SnmpVarBind*>(SnmpUtilMemAlloc(sizeof(SnmpVarBind)));
    list.len = 1;
    EXPECT_TRUE(SnmpMgrStrToOid(const_cast<char*>(oid), &list.list[0].name));
    list.list[0].value.asnType = ASN_NULL;
    // Cleared first and read right after the request, so that error belongs to this request.
    SetLastError(0);
    ok = SnmpMgrRequest(s, SNMP_PDU_GET, &list, &status, &index);
    error = GetLastError();
  }
  ~Get() { SnmpUtilVarBindListFree(&list); }
};

const char* kSizeText = ".1.3.6.1.2.1.25.2.3.1.5.1";

TEST(SnmpSession, MatchingAnswerIsDecoded) {
  FakeAgent agent([](const Response& q, int) { return std::vector<Bytes>{Answer(q.requestId, Int(640))}; });
  std::string addr = agent.Address();
  auto s = SnmpMgrOpen(addr.data(), const_cast<char*>("public"), 500, 1);
  ASSERT_NE(s, nullptr);
  {
    // The block ends this request's life before a second one is made on the same session.
    Get g(s, kSizeText);
    ASSERT_EQ(g.ok, 1);
    EXPECT_EQ(g.list.list[0].value.asnType, ASN_INTEGER);
    EXPECT_EQ(g.list.list[0].value.asnValue.number, 640);
    EXPECT_EQ(g.status, 0);
  }
  Get second(s, kSizeText);
  EXPECT_EQ(second.ok, 1);
  SnmpMgrClose(s);
}

TEST(SnmpSession, ForeignAnswersAreDroppedAndTheRealOneTaken) {
  // Before the real answer the agent sends: an old request id, another
  // community, another name, a truncated datagram, a hostile length.
  FakeAgent agent([](const Response& q, int) {
    Bytes truncated = Answer(q.requestId, Int(1));
    truncated.resize(truncated.size() - 4);
    Bytes hostile = Answer(q.requestId, Int(2));
    // The next four octets, 02 04 00 00, now read as the length: over 33 million octets.
    hostile[1] = 0x84;
    // The real answer comes last and alone carries 768, so the value shows which datagram was
    // taken. With no retries allowed below, it must be found within the first wait.
    return std::vector<Bytes>{Answer(q.requestId - 1, Int(1)), Answer(q.requestId, Int(1), "private"),
                              Answer(q.requestId, Int(1), "public", {1, 3, 6, 1, 2, 1, 1, 2, 0}), truncated, hostile,
                              Answer(q.requestId, Int(768))};
  });
  std::string addr = agent.Address();
  auto s = SnmpMgrOpen(addr.data(), const_cast<char*>("public"), 1000, 0);
  ASSERT_NE(s, nullptr);
  Get g(s, kSizeText);
  ASSERT_EQ(g.ok, 1);
  EXPECT_EQ(g.list.list[0].value.asnValue.number, 768);
  SnmpMgrClose(s);
}

TEST(SnmpSession, OnlyForeignAnswersOrSilenceTimeOutAfterRetries) {
  struct Case { const char* what; std::function<std::vector<Bytes>(const Response&, int)> reply; } cases[] = {
      {"silent", [](const Response&, int) { return std::vector<Bytes>{}; }},
      {"wrong community", [](const Response& q, int) { return std::vector<Bytes>{Answer(q.requestId, Int(1), "x")}; }},
      {"foreign id", [](const Response& q, int) { return std::vector<Bytes>{Answer(q.requestId + 7, Int(1))}; }},
  };
  for (auto& c : cases) {
    // A new agent for each case, so its count starts at zero.
    FakeAgent agent(c.reply);
    std::string addr = agent.Address();
    // Three tries of 100 ms make about 300 ms; the limit of three seconds below leaves room for a
    // slow machine.
    auto s = SnmpMgrOpen(addr.data(), const_cast<char*>("public"), 100, 2);
    ASSERT_NE(s, nullptr);
    auto start = std::chrono::steady_clock::now();
    Get g(s, kSizeText);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(g.ok, 0) << c.what;
    EXPECT_EQ(g.error, DWORD(SNMP_NO_ANSWER)) << c.what;
    EXPECT_EQ(g.list.list[0].value.asnType, ASN_NULL) << c.what;  // the binding stays as it was
    EXPECT_EQ(agent.Requests(), 3) << c.what;                     // first try and two retries
    EXPECT_LT(took, std::chrono::seconds(3)) << c.what;           // bounded by time-out x tries
    SnmpMgrClose(s);
  }
}

TEST(SnmpSession, RetryGetsTheAnswer) {
  // Silent for the first request only, so the answer can come from nothing but the retry.
  FakeAgent agent([](const Response& q, int n) {
    return n == 0 ? std::vector<Bytes>{} : std::vector<Bytes>{Answer(q.requestId, Tlv(0x04, {'A', '4'}))};
  });
  std::string addr = agent.Address();
  auto s = SnmpMgrOpen(addr.data(), const_cast<char*>("public"), 150, 1);
  Get g(s, kSizeText);
  ASSERT_EQ(g.ok, 1);
  auto& v = g.list.list[0].value;
  EXPECT_EQ(v.asnType, ASN_OCTETSTRING);
  // The string is counted, not ended by a zero, so its length must be passed.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(v.asnValue.string.stream), v.asnValue.string.length), "A4");
  EXPECT_TRUE(v.asnValue.string.dynamic);
  SnmpMgrClose(s);
}

TEST(SnmpSession, OpenRefusesBadAgents) {
  // Port 0 cannot be sent to, and names under .invalid are reserved never to resolve. The error
  // code is checked for the null agent alone, the last call made.
  EXPECT_EQ(SnmpMgrOpen(const_cast<char*>("127.0.0.1:0"), const_cast<char*>("public"), 100, 0), nullptr);
  EXPECT_EQ(SnmpMgrOpen(const_cast<char*>("no.such.host.invalid"), const_cast<char*>("public"), 100, 0), nullptr);
  EXPECT_EQ(SnmpMgrOpen(nullptr, const_cast<char*>("public"), 100, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace

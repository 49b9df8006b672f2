// The module's own SNMP client against a scripted agent on the loopback: the
// request it sends, and the answers it takes or leaves.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devquery/snmp_client.h"
#include "loopback_udp.h"
#include "vx/snmp_ber.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one BER element as tag, length, content. The length comes before the content, so nested
// messages are built from the inside out, each call wrapping bytes that are already finished.
Bytes Element(uint8_t tag, const Bytes& content) {
  Bytes out{tag};
  vx::snmp::PutLength(out, content.size());
  out.insert(out.end(), content.begin(), content.end());
  return out;
}
// BER wants the shortest two's complement form, so leading bytes that only repeat the sign are
// dropped. 257 starts as 00 00 01 01 and ends as 01 01; 128 stops at 00 80, because dropping that
// zero would make it negative; -1 shrinks to a single ff.
Bytes Integer(int32_t v) {
  Bytes c;
  for (int shift = 24; shift >= 0; shift -= 8) c.push_back(uint8_t(uint32_t(v) >> shift));
  while (c.size() > 1 && ((c[0] == 0 && !(c[1] & 0x80)) || (c[0] == 0xff && (c[1] & 0x80)))) c.erase(c.begin());
  return Element(0x02, c);
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// A GetResponse with one INTEGER binding.
Bytes Response(int32_t id, const std::string& community, const std::vector<uint32_t>& oid, int32_t value) {
  Bytes name;
  vx::snmp::EncodeOid(oid, name);
  const Bytes binding = Element(0x30, Cat({Element(0x06, name), Integer(value)}));
  // The two zeros after the id are the error status and error index of a successful answer; the
  // last element is the binding list, here with one binding.
  const Bytes pdu = Element(0xA2, Cat({Integer(id), Integer(0), Integer(0), Element(0x30, binding)}));
  // The leading INTEGER 0 is the message version, which stands for SNMPv1.
  return Element(0x30, Cat({Integer(0), Element(0x04, Bytes(community.begin(), community.end())), pdu}));
}

// An agent that answers each request with the datagrams a script makes.
class ScriptedAgent {
 public:
  // The socket is bound before the thread starts, so Address() gives a usable port as soon as the
  // constructor returns.
  explicit ScriptedAgent(std::function<std::vector<Bytes>(const Bytes& request)> script) : script_(std::move(script)) {
    fd_ = vx::test::BindLoopbackUdp(port_, 5);
    // The thread starts in the constructor body, when requests_ already exists although it is
    // declared after thread_. Starting it in the initialiser list would let it run before that
    // vector is built.
    thread_ = std::thread([this] {
      for (;;) {
        uint8_t buf[4096];
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got <= 0) return;
        // The request is recorded before its answers are sent, so a test that has received an
        // answer finds its request at the back of the list.
        requests_.emplace_back(buf, buf + got);
        for (const Bytes& d : script_(requests_.back()))
          sendto(fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), n);
      }
    });
  }
  ~ScriptedAgent() {
    // The thread leaves its loop only when a receive yields nothing or fails, so the socket goes
    // down before the join; joining first could wait on a blocked receive.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::vector<Bytes>& requests() const { return requests_; }

 private:
  std::function<std::vector<Bytes>(const Bytes&)> script_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::vector<Bytes> requests_;
};

// Must name the same object as the text in Ask, or no scripted answer would match the request.
const std::vector<uint32_t> kName = {1, 3, 6, 1, 2, 1, 1, 7, 0};

struct Get {
  INT ok = 0;
  DWORD error = 0;
  AsnAny value{};
};

// Sends one GET for a single name and hands back the result, the error code and whatever the
// binding holds afterwards.
Get Ask(const SnmpOps& ops, LPSNMP_MGR_SESSION s) {
  SnmpVarBindList list{};
  // The list comes from the client's own allocator because varBindListFree below releases it.
  list.list = static_cast<SnmpVarBind*>(ops.memAlloc(sizeof(SnmpVarBind)));
  list.len = 1;
  char text[] = ".1.3.6.1.2.1.1.7.0";
  EXPECT_TRUE(ops.strToOid(text, &list.list[0].name));
  list.list[0].value.asnType = ASN_NULL;
  AsnInteger32 status = -1, index = -1;
  // Cleared first so that an error left by an earlier call can't pass for one of this request; it
  // is read back before the free can change it.
  SetLastError(0);
  Get g;
  g.ok = ops.request(s, SNMP_PDU_GET, &list, &status, &index);
  g.error = GetLastError();
  // A plain struct copy taken before the list is freed, so only the type and values held inline,
  // such as the number, may be used later.
  g.value = list.list[0].value;
  ops.varBindListFree(&list);
  return g;
}

TEST(SnmpClient, TakesOnlyTheAnswerToItsOwnRequest) {
  ScriptedAgent agent([](const Bytes& request) {
    vx::snmp::Response r;
    vx::snmp::DecodeResponse(request, r);  // the request reads as a message too
    // Each of the first three datagrams is wrong in just one field, and each carries its own
    // value, so a result other than 42 tells which check let it through.
    return std::vector<Bytes>{
        Response(r.requestId - 1, "public", kName, 1),        // an answer to an earlier request
        Response(r.requestId, "other", kName, 2),             // another community
        Response(r.requestId, "public", {1, 3, 6, 1, 9}, 3),  // another name
        Response(r.requestId, "public", kName, 42)};
  });
  const SnmpOps ops = SnmpClient_Ops();
  std::string address = agent.Address();
  char community[] = "public";
  LPSNMP_MGR_SESSION s = ops.open(address.data(), community, 2000, 3);
  ASSERT_NE(s, nullptr);
  // Ids go up by one per request. In the second round the stale answer therefore carries 257, the
  // very id the session accepted a round earlier.
  for (int32_t want : {257, 258}) {
    Get g = Ask(ops, s);
    ASSERT_EQ(g.ok, 1) << g.error;
    EXPECT_EQ(g.value.asnType, ASN_INTEGER);
    EXPECT_EQ(g.value.asnValue.number, 42);
    vx::snmp::Response r;
    vx::snmp::DecodeResponse(agent.requests().back(), r);
    EXPECT_EQ(r.requestId, want);
    EXPECT_EQ(r.community, "public");
  }
  // The first request carries its id as INTEGER 0x02 0x02 0x01 0x01.
  const Bytes& first = agent.requests().front();
  const uint8_t id[] = {0x02, 0x02, 0x01, 0x01};
  EXPECT_NE(std::search(first.begin(), first.end(), std::begin(id), std::end(id)), first.end());
  EXPECT_EQ(ops.close(s), TRUE);
}

TEST(SnmpClient, RefusesBadAnswers) {
  struct Case {
    const char* what;
    std::function<std::vector<Bytes>(int32_t id)> answers;
    DWORD error;
  };
  // Each kind of failure has its own error code: a malformed answer, five well-formed answers that
  // don't match, and no answer at all. The test above shows that three mismatches before the right
  // answer are still tolerated.
  const Case cases[] = {
      // A length beyond the datagram is not read.
      {"overlong length", [](int32_t id) {
         Bytes b = Response(id, "public", kName, 7);
         // Byte 1 is the length of the outer SEQUENCE. With a two-byte id the message is 42 bytes
         // long and this byte holds 40; 0x7f claims 127.
         b[1] = 0x7f;
         return std::vector<Bytes>{b};
       },
       DWORD(ERROR_BAD_FORMAT)},
      {"five answers to other requests",
       [](int32_t id) { return std::vector<Bytes>(5, Response(id + 9, "public", kName, 1)); },
       DWORD(ERROR_PATH_NOT_FOUND)},
      {"silence", [](int32_t) { return std::vector<Bytes>{}; }, DWORD(SNMP_NO_ANSWER)},
  };
  for (const Case& c : cases) {
    ScriptedAgent agent([&](const Bytes& request) {
      vx::snmp::Response r;
      vx::snmp::DecodeResponse(request, r);
      return c.answers(r.requestId);
    });
    const SnmpOps ops = SnmpClient_Ops();
    std::string address = agent.Address();
    char community[] = "public";
    LPSNMP_MGR_SESSION s = ops.open(address.data(), community, 200, 1);
    ASSERT_NE(s, nullptr);
    Get g = Ask(ops, s);
    EXPECT_EQ(g.ok, 0) << c.what;
    EXPECT_EQ(g.error, c.error) << c.what;
    EXPECT_EQ(g.value.asnType, ASN_NULL) << c.what << ": the binding stays as it was";
    ops.close(s);
  }
}

TEST(SnmpClient, OpenRefusesWhatIsNoAgent) {
  const SnmpOps ops = SnmpClient_Ops();
  char community[] = "public";
  // A port must fit in 16 bits, so 99999 is above the highest one, 65535.
  char bad[] = "127.0.0.1:99999";
  EXPECT_EQ(ops.open(bad, community, 2000, 3), nullptr);
  // The top-level name "invalid" is reserved and never resolves.
  char unknown[] = "no.such.host.invalid";
  EXPECT_EQ(ops.open(unknown, community, 2000, 3), nullptr);
  // The first arc of an object identifier can only be 0, 1 or 2.
  char text[] = "3.1.2";
  AsnObjectIdentifier oid{};
  EXPECT_FALSE(ops.strToOid(text, &oid));
  // BER packs the first two arcs into one number, so a single arc can't be encoded.
  char one[] = "1";
  EXPECT_FALSE(ops.strToOid(one, &oid));
}

}  // namespace

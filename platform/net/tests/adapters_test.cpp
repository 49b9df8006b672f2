// The adapter list: asked for in two calls as programs do, laid out inside
// the caller's buffer, filtered by family, with prefixes on request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "iphlpapi.h"
#include "temp_sysroot.h"
#include "vx/sysroot.h"
#include "windows.h"

namespace {

// Checks GetAdaptersAddresses both on the adapters of the machine that runs the tests and on a
// list stated through a system setting. List makes the calls in the order a program would: ask for
// the size, fail with a buffer one byte short, then succeed with the exact size. The adapters form
// a linked list whose pointers lead into the buffer itself, so the vector List returns must stay
// alive and must not be copied while entries are read. The tests walk that list, using Inside for
// the bounds and Holds to match addresses with prefixes.
std::vector<BYTE> List(ULONG family, ULONG flags) {
  ULONG size = 0;
  EXPECT_EQ(GetAdaptersAddresses(family, flags, nullptr, nullptr, &size), static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  std::vector<BYTE> buf(size);
  ULONG small = size - 1;
  EXPECT_EQ(GetAdaptersAddresses(family, flags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buf.data()), &small),
            static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(small, size);
  EXPECT_EQ(GetAdaptersAddresses(family, flags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buf.data()), &size),
            static_cast<ULONG>(ERROR_SUCCESS));
  return buf;
}

// n is the number of bytes that must fit from p on. For the names the callers pass 1 or 2, which
// covers the first character and not the whole string.
bool Inside(const std::vector<BYTE>& buf, const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  return b >= buf.data() && b + n <= buf.data() + buf.size();
}

// The prefix holds the address.
bool Holds(const IP_ADAPTER_PREFIX& p, const SOCKET_ADDRESS& a) {
  if (p.Address.lpSockaddr->sa_family != a.lpSockaddr->sa_family) return false;
  const BYTE* x = a.lpSockaddr->sa_family == AF_INET
                      ? reinterpret_cast<const BYTE*>(&reinterpret_cast<SOCKADDR_IN*>(a.lpSockaddr)->sin_addr)
                      : reinterpret_cast<SOCKADDR_IN6*>(a.lpSockaddr)->sin6_addr;
  const BYTE* n = p.Address.lpSockaddr->sa_family == AF_INET
                      ? reinterpret_cast<const BYTE*>(&reinterpret_cast<SOCKADDR_IN*>(p.Address.lpSockaddr)->sin_addr)
                      : reinterpret_cast<SOCKADDR_IN6*>(p.Address.lpSockaddr)->sin6_addr;
  for (ULONG bit = 0; bit < p.PrefixLength; ++bit)
    if (((x[bit / 8] ^ n[bit / 8]) >> (7 - bit % 8)) & 1) return false;
  return true;
}

TEST(Adapters, EachFamilyLaidOutInTheCallersBuffer) {
  struct Case {
    ULONG family;
    int socketFamily;
    int socketLength;
  } cases[] = {{AF_INET, AF_INET, 16}, {AF_INET6, AF_INET6, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    ULONG probe = 0;
    // The machine may lack one of the families, and List would then fail on its first expectation.
    if (GetAdaptersAddresses(c.family, 0, nullptr, nullptr, &probe) == ERROR_NO_DATA) continue;  // no such network
    const std::vector<BYTE> buf = List(c.family, GAA_FLAG_INCLUDE_PREFIX);
    bool loopback = false;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buf.data()); a; a = a->Next) {
      // An assertion rather than an expectation, because the lines below read through the pointer.
      ASSERT_TRUE(Inside(buf, a, sizeof *a));
      ASSERT_TRUE(a->AdapterName && Inside(buf, a->AdapterName, 1));
      ASSERT_TRUE(a->FriendlyName && Inside(buf, a->FriendlyName, 2));
      EXPECT_EQ(a->Length, sizeof *a);
      // When one family is asked for, the index field of the other is expected to be zero.
      EXPECT_NE(c.family == AF_INET ? a->IfIndex : a->Ipv6IfIndex, 0u) << a->AdapterName;
      EXPECT_EQ(c.family == AF_INET ? a->Ipv6IfIndex : a->IfIndex, 0u);
      loopback = loopback || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
      ASSERT_TRUE(a->FirstUnicastAddress);
      ASSERT_TRUE(a->FirstPrefix);
      for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
        ASSERT_TRUE(Inside(buf, u, sizeof *u) && Inside(buf, u->Address.lpSockaddr, u->Address.iSockaddrLength));
        EXPECT_EQ(u->Address.lpSockaddr->sa_family, c.socketFamily);
        EXPECT_EQ(u->Address.iSockaddrLength, c.socketLength);
        bool held = false;
        // One matching prefix is enough, and the search stops there.
        for (auto* p = a->FirstPrefix; p && !held; p = p->Next) held = Holds(*p, u->Address);
        EXPECT_TRUE(held) << "an address outside every prefix of " << a->AdapterName;
      }
    }
    EXPECT_TRUE(loopback);
  }
}

TEST(Adapters, LoopbackAddressAndFlags) {
  const std::vector<BYTE> buf = List(AF_UNSPEC, GAA_FLAG_SKIP_FRIENDLY_NAME);
  const IP_ADAPTER_ADDRESSES* lo = nullptr;
  for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buf.data()); a; a = a->Next) {
    EXPECT_EQ(a->FriendlyName, nullptr);
    EXPECT_EQ(a->FirstPrefix, nullptr);  // only on request
    // Points into buf, which lives to the end of the test.
    if (a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) lo = a;
  }
  ASSERT_TRUE(lo);
  EXPECT_EQ(lo->OperStatus, IfOperStatusUp);
  bool v4 = false;
  for (auto* u = lo->FirstUnicastAddress; u; u = u->Next)
    if (u->Address.lpSockaddr->sa_family == AF_INET) {
      const auto* in = reinterpret_cast<const SOCKADDR_IN*>(u->Address.lpSockaddr);
      // One address in 127.x.x.x with an on-link length of 8 suffices; the loopback may have
      // others.
      v4 = v4 || (in->sin_addr.S_un.S_un_b.s_b1 == 127 && u->OnLinkPrefixLength == 8);
    }
  EXPECT_TRUE(v4);
  // A family this call does not know.
  ULONG size = 0;
  // With no buffer given, a known family would ask for more room, so this shows that the family is
  // checked.
  EXPECT_EQ(GetAdaptersAddresses(99, 0, nullptr, nullptr, &size), static_cast<ULONG>(ERROR_INVALID_PARAMETER));
}

TEST(Adapters, FoundThroughTheModuleName) {
  HMODULE m = LoadLibraryA("Iphlpapi.dll");
  ASSERT_TRUE(m);
  // The export has to be the very function this test is linked with, not just one of the same
  // name.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m, "GetAdaptersAddresses")),
            reinterpret_cast<void*>(&GetAdaptersAddresses));
  FreeLibrary(m);
}

// A system root that states the machine's adapters: the list is theirs, in
// index order, each link-local address scoped to its adapter; entries that
// do not read are passed over.
TEST(Adapters, StatedBySystemRoot) {
  vx::test::TempSysRoot root;
  // The entries are out of index order and unevenly spaced on purpose. The last three are expected
  // to vanish: one has no number, one has a length above 128 and an address without a length, and
  // one has index 0.
  vx::SetSysSetting("net.adapters",
                    "9 eth1 2001:db8::5/32 fd00::9/8; 1 lo 127.0.0.1/8 ::1/128;7 eth0 10.0.0.5/24 fe80::1c/64;"
                    "bad entry; 12 wl0 fe80::2/129 10.1.1.1; 0 zero fe80::3/64");
  struct Expected {
    DWORD index;
    DWORD type;
    std::vector<std::string> addresses;  // "<address>%<scope>"
    std::vector<std::string> prefixes;   // "<network>/<length>"
  };
  // IPv6 is written as eight hexadecimal groups without the :: short form, so fe80::1c reads
  // fe80:0:0:0:0:0:0:1c. The scope is added on request and not for IPv4, which returns early.
  auto text = [](const SOCKET_ADDRESS& s, bool withScope) {
    char buf[64] = {};
    if (s.lpSockaddr->sa_family == AF_INET) {
      const BYTE* b = reinterpret_cast<const BYTE*>(&reinterpret_cast<SOCKADDR_IN*>(s.lpSockaddr)->sin_addr);
      snprintf(buf, sizeof buf, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
      return std::string(buf);
    }
    const auto* in6 = reinterpret_cast<const SOCKADDR_IN6*>(s.lpSockaddr);
    std::string out;
    for (int i = 0; i < 16; i += 2) {
      snprintf(buf, sizeof buf, "%s%x", i ? ":" : "", in6->sin6_addr[i] << 8 | in6->sin6_addr[i + 1]);
      out += buf;
    }
    return withScope ? out + "%" + std::to_string(in6->sin6_scope_id) : out;
  };
  auto check = [&](ULONG family, const std::vector<Expected>& expected) {
    const std::vector<BYTE> buf = List(family, GAA_FLAG_INCLUDE_PREFIX);
    size_t n = 0;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buf.data()); a; a = a->Next, ++n) {
      // Stops before expected is indexed past its end. It leaves this lambda only, so the later
      // checks still run; the count after the loop catches adapters that are missing.
      ASSERT_LT(n, expected.size());
      const Expected& e = expected[n];
      EXPECT_EQ(family == AF_INET ? a->IfIndex : a->Ipv6IfIndex, e.index);
      EXPECT_EQ(a->IfType, e.type) << e.index;
      std::vector<std::string> addresses, prefixes;
      for (auto* u = a->FirstUnicastAddress; u; u = u->Next) addresses.push_back(text(u->Address, family == AF_INET6));
      for (auto* p = a->FirstPrefix; p; p = p->Next)
        prefixes.push_back(text(p->Address, false) + "/" + std::to_string(p->PrefixLength));
      EXPECT_EQ(addresses, e.addresses) << e.index;
      EXPECT_EQ(prefixes, e.prefixes) << e.index;
    }
    EXPECT_EQ(n, expected.size());
  };
  // Only the link-local address carries a scope, the 7 of its adapter. The prefixes have their
  // host bits cleared: fd00::9/8 gives fd00::/8.
  check(AF_INET6, {{1, IF_TYPE_SOFTWARE_LOOPBACK, {"0:0:0:0:0:0:0:1%0"}, {"0:0:0:0:0:0:0:1/128"}},
                   {7, IF_TYPE_ETHERNET_CSMACD, {"fe80:0:0:0:0:0:0:1c%7"}, {"fe80:0:0:0:0:0:0:0/64"}},
                   {9,
                    IF_TYPE_ETHERNET_CSMACD,
                    {"2001:db8:0:0:0:0:0:5%0", "fd00:0:0:0:0:0:0:9%0"},
                    {"2001:db8:0:0:0:0:0:0/32", "fd00:0:0:0:0:0:0:0/8"}}});
  // Index 9 has no IPv4 address and so is absent here.
  check(AF_INET, {{1, IF_TYPE_SOFTWARE_LOOPBACK, {"127.0.0.1"}, {"127.0.0.0/8"}},
                  {7, IF_TYPE_ETHERNET_CSMACD, {"10.0.0.5"}, {"10.0.0.0/24"}}});

  // A machine without adapters.
  vx::SetSysSetting("net.adapters", "none");
  ULONG size = 0;
  // No data is reported at once instead of a size, which is why List is not used here.
  EXPECT_EQ(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size), static_cast<ULONG>(ERROR_NO_DATA));
}

}  // namespace

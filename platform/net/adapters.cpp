// The adapter list of the IP helper, read from this machine's interfaces and
// laid out in the caller's buffer: one block holding the adapter records,
// their address and prefix records, socket addresses and names.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "iphlpapi.h"
#include "machine_interfaces.h"
#include "vx/module.h"
#include "vx/text.h"
#include "winerror.h"

namespace {

using vx::net::Address;
using vx::net::Adapter;

// Places records in the caller's block; a first pass with no block only
// counts the bytes.
class Block {
 public:
  // A null base makes this a counting block: Take then hands out null pointers but still advances
  // the byte count.
  explicit Block(BYTE* base) : base_(base) {}
  template <typename T>
  T* Take(size_t bytes = sizeof(T)) {
    // Rounds the offset up to a multiple of 8 so that records holding pointers are aligned
    // relative to the base: 13 becomes 16, and 16 stays 16. The counting pass pads in the same
    // way, which keeps both passes at the same total.
    used_ = (used_ + 7) & ~size_t{7};
    T* at = base_ ? reinterpret_cast<T*>(base_ + used_) : nullptr;
    // Zeroing here lets Place set only the fields it has values for; Next pointers that are never
    // linked stay null and so end their lists.
    if (at) std::memset(static_cast<void*>(at), 0, bytes);
    used_ += bytes;
    return at;
  }
  size_t used() const { return used_; }

 private:
  BYTE* base_;
  size_t used_ = 0;
};

// The address with its host bits cleared: the network it is on.
std::string Masked(const Address& a) {
  std::string bytes(reinterpret_cast<const char*>(a.bytes), 16);
  const unsigned total = a.family == Address::kV4 ? 32 : 128;
  for (unsigned bit = a.prefixLength; bit < total; ++bit) bytes[bit / 8] &= static_cast<char>(~(0x80 >> bit % 8));
  return bytes;
}

// Takes a socket address from the block and returns the descriptor that points to it. With network
// set, the host bits are cleared and the IPv6 scope is left at 0. In the counting pass the length
// is filled in but the pointer stays null.
SOCKET_ADDRESS PlaceAddress(Block& b, const Address& a, bool network) {
  SOCKET_ADDRESS s{};
  uint8_t bytes[16];
  // The temporary string from Masked lives until the end of this statement, so its bytes have to
  // be copied out here.
  std::memcpy(bytes, network ? Masked(a).data() : reinterpret_cast<const char*>(a.bytes), sizeof bytes);
  if (a.family == Address::kV4) {
    auto* in = b.Take<SOCKADDR_IN>();
    s.iSockaddrLength = sizeof(SOCKADDR_IN);
    if (in) {
      in->sin_family = AF_INET;
      std::memcpy(&in->sin_addr, bytes, 4);
      s.lpSockaddr = reinterpret_cast<sockaddr*>(in);
    }
  } else {
    auto* in6 = b.Take<SOCKADDR_IN6>();
    s.iSockaddrLength = sizeof(SOCKADDR_IN6);
    if (in6) {
      in6->sin6_family = AF_INET6;
      std::memcpy(in6->sin6_addr, bytes, 16);
      in6->sin6_scope_id = network ? 0 : a.scope;
      s.lpSockaddr = reinterpret_cast<sockaddr*>(in6);
    }
  }
  return s;
}

// Copies the text with its terminating zero, so even a text of no characters takes one WCHAR.
WCHAR* PlaceText(Block& b, const std::u16string& text) {
  WCHAR* at = b.Take<WCHAR>((text.size() + 1) * sizeof(WCHAR));
  if (at) std::memcpy(at, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return at;
}

// Lays the list out; answers the bytes it takes.
size_t Place(BYTE* base, const std::vector<Adapter>& adapters, ULONG flags) {
  // Runs once to count and once to write. Every Take must happen in both passes and in the same
  // order, so no Take may depend on whether a base was given; only the writes through the returned
  // pointers may.
  Block b(base);
  IP_ADAPTER_ADDRESSES* previous = nullptr;
  for (const Adapter& a : adapters) {
    auto* rec = b.Take<IP_ADAPTER_ADDRESSES>();
    const size_t nameBytes = a.name.size() + 1;
    char* name = b.Take<char>(nameBytes);
    if (name) std::memcpy(name, a.name.c_str(), nameBytes);
    const std::u16string wide = vx::FromUtf8(a.name);
    WCHAR* suffix = PlaceText(b, u"");
    WCHAR* description = PlaceText(b, wide);
    WCHAR* friendly = (flags & GAA_FLAG_SKIP_FRIENDLY_NAME) ? nullptr : PlaceText(b, wide);
    bool v4 = false, v6 = false;
    IP_ADAPTER_UNICAST_ADDRESS* lastUnicast = nullptr;
    IP_ADAPTER_PREFIX* lastPrefix = nullptr;
    // The networks already listed for this adapter, used to leave out repeats.
    std::vector<std::pair<int, std::string>> prefixes;
    for (const Address& x : a.addresses) {
      (x.family == Address::kV4 ? v4 : v6) = true;
      if (!(flags & GAA_FLAG_SKIP_UNICAST)) {
        auto* u = b.Take<IP_ADAPTER_UNICAST_ADDRESS>();
        const SOCKET_ADDRESS s = PlaceAddress(b, x, false);
        if (u) {
          u->Length = sizeof *u;
          u->Address = s;
          u->ValidLifetime = u->PreferredLifetime = u->LeaseLifetime = 0xffffffffu;
          u->OnLinkPrefixLength = static_cast<UINT8>(x.prefixLength);
          u->DadState = 4;  // preferred
          (lastUnicast ? lastUnicast->Next : rec->FirstUnicastAddress) = u;
          lastUnicast = u;
        }
      }
      if (flags & GAA_FLAG_INCLUDE_PREFIX) {
        // One prefix per network the adapter is on.
        const std::pair<int, std::string> key{x.family * 256 + static_cast<int>(x.prefixLength), Masked(x)};
        // This skips the rest of the loop body for the address, so the prefix step has to stay
        // last in the loop.
        if (std::find(prefixes.begin(), prefixes.end(), key) != prefixes.end()) continue;
        prefixes.push_back(key);
        auto* p = b.Take<IP_ADAPTER_PREFIX>();
        const SOCKET_ADDRESS s = PlaceAddress(b, x, true);
        if (p) {
          p->Length = sizeof *p;
          p->Address = s;
          p->PrefixLength = x.prefixLength;
          (lastPrefix ? lastPrefix->Next : rec->FirstPrefix) = p;
          lastPrefix = p;
        }
      }
    }
    // The counting pass ends here for each adapter. A Take added below this line would be missing
    // from the count, and the writing pass would run past the size reported to the caller.
    if (!rec) continue;
    rec->Length = sizeof *rec;
    // An index is given only for a family in which the adapter has a listed address. The flags v4
    // and v6 are set even when unicast records are skipped, so this does not depend on the
    // caller's flags.
    rec->IfIndex = v4 ? a.index : 0;
    rec->Ipv6IfIndex = v6 ? a.index : 0;
    rec->AdapterName = name;
    rec->DnsSuffix = suffix;
    rec->Description = description;
    rec->FriendlyName = friendly;
    // An adapter without a hardware address (a stated or virtual one) has none to copy.
    if (!a.mac.empty()) std::memcpy(rec->PhysicalAddress, a.mac.data(), a.mac.size());
    rec->PhysicalAddressLength = static_cast<DWORD>(a.mac.size());
    rec->Mtu = a.mtu;
    rec->IfType = a.loopback ? IF_TYPE_SOFTWARE_LOOPBACK : IF_TYPE_ETHERNET_CSMACD;
    rec->OperStatus = a.up ? IfOperStatusUp : IfOperStatusDown;
    for (DWORD& z : rec->ZoneIndices) z = a.index;
    if (previous) previous->Next = rec;  // the first record opens the block
    previous = rec;
  }
  return b.used();
}

}  // namespace

// The interfaces are read once and laid out twice, first to learn the size and then to fill the
// buffer. A caller may pass no buffer to learn the size, then call again with one that large; the
// second call reads the interfaces afresh, so the size needed can differ.
extern "C" ULONG WINAPI GetAdaptersAddresses(ULONG Family, ULONG Flags, PVOID, PIP_ADAPTER_ADDRESSES AdapterAddresses,
                                             PULONG SizePointer) {
  if (!SizePointer || (Family != AF_UNSPEC && Family != AF_INET && Family != AF_INET6)) return ERROR_INVALID_PARAMETER;
  // Each argument excludes only the opposite family, so AF_UNSPEC asks for both.
  const std::vector<Adapter> adapters = vx::net::MachineInterfaces(Family != AF_INET6, Family != AF_INET);
  if (adapters.empty()) return ERROR_NO_DATA;
  const size_t need = Place(nullptr, adapters, Flags);
  // The size is checked before anything is written, so a buffer that is too small is left
  // untouched.
  if (!AdapterAddresses || *SizePointer < need) {
    *SizePointer = static_cast<ULONG>(need);
    return ERROR_BUFFER_OVERFLOW;
  }
  Place(reinterpret_cast<BYTE*>(AdapterAddresses), adapters, Flags);
  return ERROR_SUCCESS;
}

namespace {
// The comma expression performs the registration while this constant is initialised, and yields
// true as its value.
const bool kRegistered =
    (vx::RegisterStandInModule(u"IPHLPAPI.DLL", {{"GetAdaptersAddresses", reinterpret_cast<void*>(&GetAdaptersAddresses)}}),
     true);
}  // namespace

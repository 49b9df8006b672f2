// The IP helper's adapter list: the network adapters of this machine with
// their addresses, as a program asks for them to scope an IPv6 address to an
// interface.  The list is the machine's own interfaces; an adapter's
// interface index is its system index.  A system root may state the
// machine's adapters instead, in its setting "net.adapters": for each
// adapter "<index> <name> <address>/<prefix length> ...", the adapters
// separated by ";" ("none": a machine without adapters).
#pragma once
#include <cstddef>

#include "windef.h"
#include "winnt.h"
#include "winsock2.h"

#define AF_UNSPEC 0

#define GAA_FLAG_SKIP_UNICAST 0x0001
#define GAA_FLAG_SKIP_ANYCAST 0x0002
#define GAA_FLAG_SKIP_MULTICAST 0x0004
#define GAA_FLAG_SKIP_DNS_SERVER 0x0008
#define GAA_FLAG_INCLUDE_PREFIX 0x0010
#define GAA_FLAG_SKIP_FRIENDLY_NAME 0x0020

#define IF_TYPE_OTHER 1
#define IF_TYPE_ETHERNET_CSMACD 6
#define IF_TYPE_SOFTWARE_LOOPBACK 24

#define MAX_ADAPTER_ADDRESS_LENGTH 8

typedef enum { IfOperStatusUp = 1, IfOperStatusDown = 2 } IF_OPER_STATUS;

typedef struct _SOCKET_ADDRESS {
  struct sockaddr* lpSockaddr;
  INT iSockaddrLength;
} SOCKET_ADDRESS, *PSOCKET_ADDRESS;

// The head every record of the list starts with.
#define VX_ADAPTER_RECORD_HEAD(type) \
  union {                            \
    ULONGLONG Alignment;             \
    struct {                         \
      ULONG Length;                  \
      DWORD Flags;                   \
    };                               \
  };                                 \
  struct type* Next;                 \
  SOCKET_ADDRESS Address;

typedef struct _IP_ADAPTER_UNICAST_ADDRESS {
  VX_ADAPTER_RECORD_HEAD(_IP_ADAPTER_UNICAST_ADDRESS)
  INT PrefixOrigin;
  INT SuffixOrigin;
  INT DadState;
  ULONG ValidLifetime;
  ULONG PreferredLifetime;
  ULONG LeaseLifetime;
  UINT8 OnLinkPrefixLength;
} IP_ADAPTER_UNICAST_ADDRESS, *PIP_ADAPTER_UNICAST_ADDRESS;

typedef struct _IP_ADAPTER_ANYCAST_ADDRESS {
  VX_ADAPTER_RECORD_HEAD(_IP_ADAPTER_ANYCAST_ADDRESS)
} IP_ADAPTER_ANYCAST_ADDRESS, *PIP_ADAPTER_ANYCAST_ADDRESS;
typedef struct _IP_ADAPTER_MULTICAST_ADDRESS {
  VX_ADAPTER_RECORD_HEAD(_IP_ADAPTER_MULTICAST_ADDRESS)
} IP_ADAPTER_MULTICAST_ADDRESS, *PIP_ADAPTER_MULTICAST_ADDRESS;
typedef struct _IP_ADAPTER_DNS_SERVER_ADDRESS {
  VX_ADAPTER_RECORD_HEAD(_IP_ADAPTER_DNS_SERVER_ADDRESS)
} IP_ADAPTER_DNS_SERVER_ADDRESS, *PIP_ADAPTER_DNS_SERVER_ADDRESS;

typedef struct _IP_ADAPTER_PREFIX {
  VX_ADAPTER_RECORD_HEAD(_IP_ADAPTER_PREFIX)
  ULONG PrefixLength;
} IP_ADAPTER_PREFIX, *PIP_ADAPTER_PREFIX;

#undef VX_ADAPTER_RECORD_HEAD

typedef struct _IP_ADAPTER_ADDRESSES {
  union {
    ULONGLONG Alignment;
    struct {
      ULONG Length;
      DWORD IfIndex;
    };
  };
  struct _IP_ADAPTER_ADDRESSES* Next;
  PCHAR AdapterName;
  PIP_ADAPTER_UNICAST_ADDRESS FirstUnicastAddress;
  PIP_ADAPTER_ANYCAST_ADDRESS FirstAnycastAddress;
  PIP_ADAPTER_MULTICAST_ADDRESS FirstMulticastAddress;
  PIP_ADAPTER_DNS_SERVER_ADDRESS FirstDnsServerAddress;
  PWCHAR DnsSuffix;
  PWCHAR Description;
  PWCHAR FriendlyName;
  BYTE PhysicalAddress[MAX_ADAPTER_ADDRESS_LENGTH];
  DWORD PhysicalAddressLength;
  DWORD Flags;
  DWORD Mtu;
  DWORD IfType;
  IF_OPER_STATUS OperStatus;
  DWORD Ipv6IfIndex;
  DWORD ZoneIndices[16];
  PIP_ADAPTER_PREFIX FirstPrefix;
} IP_ADAPTER_ADDRESSES, *PIP_ADAPTER_ADDRESSES;
static_assert(offsetof(IP_ADAPTER_ADDRESSES, Ipv6IfIndex) == 108, "IPv6 interface index");
static_assert(offsetof(IP_ADAPTER_ADDRESSES, FirstPrefix) == 176, "first prefix");

#ifdef __cplusplus
extern "C" {
#endif
// Family AF_INET, AF_INET6 or AF_UNSPEC.  A buffer smaller than the list
// answers ERROR_BUFFER_OVERFLOW with *SizePointer set to the size needed;
// no adapter of the family answers ERROR_NO_DATA.
ULONG WINAPI GetAdaptersAddresses(ULONG Family, ULONG Flags, PVOID Reserved, PIP_ADAPTER_ADDRESSES AdapterAddresses,
                                  PULONG SizePointer);
#ifdef __cplusplus
}
#endif

// SNMP manager interface: sessions with an agent, GET requests and the
// records the requests exchange, with the shapes of the system's SNMP
// management API (4-byte packing).
#pragma once
#include "windef.h"

#define ASN_INTEGER 0x02
#define ASN_BITS 0x03
#define ASN_OCTETSTRING 0x04
#define ASN_NULL 0x05
#define ASN_OBJECTIDENTIFIER 0x06
#define ASN_SEQUENCE 0x30
#define ASN_IPADDRESS 0x40
#define ASN_COUNTER32 0x41
#define ASN_GAUGE32 0x42
#define ASN_TIMETICKS 0x43
#define ASN_OPAQUE 0x44
#define ASN_UNSIGNED32 0x47

#define SNMP_PDU_GET 0xA0
#define SNMP_PDU_GETNEXT 0xA1
#define SNMP_PDU_RESPONSE 0xA2

// Last error of a request that got no answer within its time-out and retries.
#define SNMP_NO_ANSWER 4102L

typedef INT32 AsnInteger32;
typedef UINT32 AsnUnsigned32;

#pragma pack(push, 4)
typedef struct {
  UINT idLength;
  UINT* ids;
} AsnObjectIdentifier;

typedef struct {
  BYTE* stream;
  UINT length;
  BOOL dynamic;
} AsnOctetString;

typedef struct {
  BYTE asnType;
  union {
    AsnInteger32 number;
    AsnUnsigned32 unsigned32;
    AsnUnsigned32 counter;
    AsnUnsigned32 gauge;
    AsnUnsigned32 ticks;
    AsnOctetString string;
    AsnOctetString bits;
    AsnObjectIdentifier object;
    AsnOctetString sequence;
    AsnOctetString address;
    AsnOctetString arbitrary;
  } asnValue;
} AsnAny;

typedef struct {
  AsnObjectIdentifier name;
  AsnAny value;
} SnmpVarBind;

typedef struct {
  SnmpVarBind* list;
  UINT len;
} SnmpVarBindList;
#pragma pack(pop)

typedef SnmpVarBind RFC1157VarBind;
typedef SnmpVarBindList RFC1157VarBindList;
typedef void* LPSNMP_MGR_SESSION;

static_assert(sizeof(AsnObjectIdentifier) == 12, "object identifier record");
static_assert(sizeof(AsnAny) == 20, "value record");
static_assert(offsetof(AsnAny, asnValue) == 4, "value union");
static_assert(sizeof(SnmpVarBind) == 32, "variable binding");

#ifdef __cplusplus
extern "C" {
#endif
LPVOID WINAPI SnmpUtilMemAlloc(UINT nBytes);
VOID WINAPI SnmpUtilMemFree(LPVOID pMem);
VOID WINAPI SnmpUtilOidFree(AsnObjectIdentifier* pOid);
VOID WINAPI SnmpUtilVarBindFree(SnmpVarBind* pVb);
VOID WINAPI SnmpUtilVarBindListFree(SnmpVarBindList* pVbl);

// agent: a dotted IPv4 address or a host name, optionally followed by
// ":port" (default 161).  timeout is in milliseconds per try; retries is the
// number of resends after the first try.
LPSNMP_MGR_SESSION WINAPI SnmpMgrOpen(LPSTR lpAgentAddress, LPSTR lpAgentCommunity, INT nTimeOut, INT nRetries);
BOOL WINAPI SnmpMgrClose(LPSNMP_MGR_SESSION session);
// One request; the answer's first binding is decoded into the list's first
// binding.  Answers whose community, request id or object identifier do not
// match the request are dropped.
INT WINAPI SnmpMgrRequest(LPSNMP_MGR_SESSION session, BYTE requestType, SnmpVarBindList* variableBindings,
                          AsnInteger32* errorStatus, AsnInteger32* errorIndex);
BOOL WINAPI SnmpMgrStrToOid(LPSTR string, AsnObjectIdentifier* oid);
#ifdef __cplusplus
}
#endif

// Network device queries by SNMP GET: the request tables, the manager
// operation table and the bodies of the MIB exports.
#pragma once
#include "devcom/link/device_items.h"
#include <cstddef>
#include <cstdint>

#include "mgmtapi.h"
#include "windows.h"

struct MibRequestEntry {
  char name[32];       // the answer keyword this entry proves
  char oid[256];       // dotted; empty: the entry matches without asking
  char suffix[32];     // instance part appended to the identifier
  int32_t compareType; // 0 exists, 1 number, 2 text, 3 object identifier
  char expected[256];
};
static_assert(sizeof(MibRequestEntry) == 580);

struct MibRequestGroup {
  char name[32];
  int32_t count;
  const MibRequestEntry* entries;
};
static_assert(sizeof(MibRequestGroup) == 48);

struct MibGroupTable {
  uint64_t count;
  const MibRequestGroup* groups;
};


struct ConsumableRow {
  char name[32];
  int32_t kind;       // 0 none, 1 percentage, 2 status word, 3 not shown; 999 ends the table
  int32_t indent;
  int32_t container;  // fills up (waste toner)
  char suffix[32];
  COLORREF colour;
};
static_assert(sizeof(ConsumableRow) == 80);

struct OverlayEntry {
  char description[128];
  char name[128];
  char storage[32];
};
static_assert(sizeof(OverlayEntry) == 288);

struct MibListHead {
  uint32_t count;
  uint32_t pad;
  void* entries;
};
static_assert(sizeof(MibListHead) == 16);

struct ProfileEntry {
  char name[128];
  char second[128];
  char storage[32];
  int32_t colourSpace;
};
static_assert(sizeof(ProfileEntry) == 292);

// The nine manager operations the engine calls.
struct SnmpOps {
  LPVOID(WINAPI* memAlloc)(UINT);
  VOID(WINAPI* memFree)(LPVOID);
  VOID(WINAPI* oidFree)(AsnObjectIdentifier*);
  VOID(WINAPI* varBindFree)(SnmpVarBind*);
  VOID(WINAPI* varBindListFree)(SnmpVarBindList*);
  LPSNMP_MGR_SESSION(WINAPI* open)(LPSTR, LPSTR, INT, INT);
  BOOL(WINAPI* close)(LPSNMP_MGR_SESSION);
  INT(WINAPI* request)(LPSNMP_MGR_SESSION, BYTE, SnmpVarBindList*, AsnInteger32*, AsnInteger32*);
  BOOL(WINAPI* strToOid)(LPSTR, AsnObjectIdentifier*);
};

int Snmp_LoadManagerApi();
void Snmp_Unload();
int Mib_IsAvailable();

extern const MibGroupTable kMibOptionGroups;
extern const MibGroupTable kMibModelCheck;
extern const char kMibSupplyOids[2][256];
extern const char kMibOverlayOids[3][256];
extern const char kMibProfileOids[5][256];
extern const ConsumableRow kMibConsumables[];

BOOL Mib_OptionRequest(const char* address, UINT count, MibOptionItem* items, const char* community);
BOOL Mib_MrkSupRequest(const char* address, UINT count, ConsumableItem* items, const char* community);
void* Mib_OverlayRequest(const char* address, int kind, const char* community);
void* Mib_ProfileRequest(const char* address, const char* community, bool deviceLinkProfiles);

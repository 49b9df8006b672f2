// MGMTAPI.DLL and SNMPAPI.DLL, the system folder's SNMP libraries: the
// platform's SNMP manager under the Windows names.  VX_MGMTAPI builds the
// manager's four calls, otherwise the five helpers.
#include "mgmtapi.h"

extern "C" {
#ifdef VX_MGMTAPI
// These declarations are written by hand and have C linkage, which leaves parameter types out of
// the symbol name. A signature that drifts from the platform's definition can therefore still link
// and then pass wrong arguments, so change both together.
LPSNMP_MGR_SESSION WINAPI vx_snmp_SnmpMgrOpen(LPSTR, LPSTR, INT, INT);
BOOL WINAPI vx_snmp_SnmpMgrClose(LPSNMP_MGR_SESSION);
INT WINAPI vx_snmp_SnmpMgrRequest(LPSNMP_MGR_SESSION, BYTE, SnmpVarBindList*, AsnInteger32*, AsnInteger32*);
BOOL WINAPI vx_snmp_SnmpMgrStrToOid(LPSTR, AsnObjectIdentifier*);
#else
LPVOID WINAPI vx_snmp_SnmpUtilMemAlloc(UINT);
VOID WINAPI vx_snmp_SnmpUtilMemFree(LPVOID);
VOID WINAPI vx_snmp_SnmpUtilOidFree(AsnObjectIdentifier*);
VOID WINAPI vx_snmp_SnmpUtilVarBindFree(SnmpVarBind*);
VOID WINAPI vx_snmp_SnmpUtilVarBindListFree(SnmpVarBindList*);
#endif
}

#ifdef VX_MGMTAPI
// The platform's session pointer goes back unchanged and no table of sessions is kept here, so
// what a caller later hands to SnmpMgrRequest or SnmpMgrClose is the platform's own pointer.
VX_EXPORT LPSNMP_MGR_SESSION WINAPI SnmpMgrOpen(LPSTR agent, LPSTR community, INT timeout, INT retries) {
  return vx_snmp_SnmpMgrOpen(agent, community, timeout, retries);
}
VX_EXPORT BOOL WINAPI SnmpMgrClose(LPSNMP_MGR_SESSION s) { return vx_snmp_SnmpMgrClose(s); }
// The list, status and index pointers are passed on without a copy, so whatever the platform
// writes lands directly in the caller's variables.
VX_EXPORT INT WINAPI SnmpMgrRequest(LPSNMP_MGR_SESSION s, BYTE type, SnmpVarBindList* list, AsnInteger32* status,
                                    AsnInteger32* index) {
  return vx_snmp_SnmpMgrRequest(s, type, list, status, index);
}
VX_EXPORT BOOL WINAPI SnmpMgrStrToOid(LPSTR text, AsnObjectIdentifier* oid) { return vx_snmp_SnmpMgrStrToOid(text, oid); }
#else
// Allocation and release must stay forwarded as a pair, so that a block is freed by the library
// that allocated it.
VX_EXPORT LPVOID WINAPI SnmpUtilMemAlloc(UINT n) { return vx_snmp_SnmpUtilMemAlloc(n); }
VX_EXPORT VOID WINAPI SnmpUtilMemFree(LPVOID p) { vx_snmp_SnmpUtilMemFree(p); }
VX_EXPORT VOID WINAPI SnmpUtilOidFree(AsnObjectIdentifier* o) { vx_snmp_SnmpUtilOidFree(o); }
VX_EXPORT VOID WINAPI SnmpUtilVarBindFree(SnmpVarBind* v) { vx_snmp_SnmpUtilVarBindFree(v); }
VX_EXPORT VOID WINAPI SnmpUtilVarBindListFree(SnmpVarBindList* l) { vx_snmp_SnmpUtilVarBindListFree(l); }
#endif

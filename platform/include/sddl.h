// Security descriptors from their string form.  The stand-in understands the
// discretionary access list of a descriptor: "D:" with optional flags "P"
// (protected) and "AI", then allow entries "(A;;rights;;;trustee)" with the
// rights GA, GR, GW, GX, FA, FR, FW, FX (combinable; full access to a file
// is read and write, execution only when asked) and the trustees OW
// (the owner), CO (the creator owner), WD (everyone), BA and SY (the
// administrators and the system, who can open anything anyway).  A file made
// with such a descriptor gets exactly the permissions its entries grant.
#pragma once
#include "winnt.h"
#include "securitybaseapi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SDDL_REVISION_1 1

typedef PVOID PSECURITY_DESCRIPTOR;

// The descriptor is allocated with LocalAlloc; the caller frees it with
// LocalFree.  ERROR_INVALID_PARAMETER for text the stand-in cannot read.
BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                 DWORD StringSDRevision,
                                                                 PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                 PULONG SecurityDescriptorSize);

// SIDs as text ("S-1-5-32-544").  The text or SID is allocated with
// LocalAlloc and freed with LocalFree.  ConvertStringSidToSidW also takes the
// short forms BA (Administrators), BU (Users), WD (Everyone), SY (SYSTEM),
// IU (INTERACTIVE) and AU (Authenticated Users).
BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid);
BOOL WINAPI ConvertSidToStringSidA(PSID Sid, LPSTR* StringSid);
BOOL WINAPI ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid);
BOOL WINAPI ConvertStringSidToSidA(LPCSTR StringSid, PSID* Sid);

#ifdef __cplusplus
}
#endif

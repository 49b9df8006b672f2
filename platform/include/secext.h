// The user's name in the forms of a directory service.  The SAM form is
// "<computer>\<user>"; the user-principal form ("user.upn" setting) and the
// DNS-domain form ("user.dnsdomain" setting, giving "<domain>\<user>") exist
// only for an account of a domain: without their setting they answer
// ERROR_NONE_MAPPED, as for a local account.
#pragma once
#include "winnt.h"

typedef enum {
  NameUnknown = 0,
  NameFullyQualifiedDN = 1,
  NameSamCompatible = 2,
  NameDisplay = 3,
  NameUniqueId = 6,
  NameCanonical = 7,
  NameUserPrincipal = 8,
  NameCanonicalEx = 9,
  NameServicePrincipal = 10,
  NameDnsDomain = 12,
  NameGivenName = 13,
  NameSurname = 14
} EXTENDED_NAME_FORMAT,
    *PEXTENDED_NAME_FORMAT;

#ifdef __cplusplus
extern "C" {
#endif
// The size counts the terminator when the buffer is short
// (ERROR_MORE_DATA), and not when the name fits.
BOOLEAN WINAPI GetUserNameExW(EXTENDED_NAME_FORMAT NameFormat, LPWSTR lpNameBuffer, PULONG nSize);
BOOLEAN WINAPI GetUserNameExA(EXTENDED_NAME_FORMAT NameFormat, LPSTR lpNameBuffer, PULONG nSize);
// Restarting or shutting down: needs the shutdown privilege enabled in the
// process token (ERROR_PRIVILEGE_NOT_HELD otherwise).  The request is
// recorded in the system root ("exitwindows.flags" setting), never run.
BOOL WINAPI ExitWindowsEx(UINT uFlags, DWORD dwReason);
#ifdef __cplusplus
}
#endif

#define EWX_LOGOFF 0x00000000
#define EWX_SHUTDOWN 0x00000001
#define EWX_REBOOT 0x00000002
#define EWX_FORCE 0x00000004
#define EWX_POWEROFF 0x00000008

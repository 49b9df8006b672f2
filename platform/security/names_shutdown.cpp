// The user's directory-service names, and restart requests recorded instead
// of run.
#include <string>

#include "kerberos_internal.h"
#include "secext.h"
#include "security_internal.h"
#include "sspi.h"
#include "vx/module.h"
#include "vx/sysroot.h"
#include "vx/text.h"
#include "windows.h"

namespace vx::security {
namespace {

// Builds a name in the requested format as UTF-16 and copies it out under one size protocol, and
// records shutdown requests as a setting. Both GetUserNameEx entry points run through NameOut,
// which has NameIn build the name and Answer deliver it; they differ only in the conversion they
// pass along. The parts come from the computer and user name calls, from settings, or from the
// Kerberos principal. ExitWindowsEx stands apart: it checks a privilege and stores the flags.
std::u16string Name(BOOL(WINAPI* get)(LPWSTR, LPDWORD)) {
  WCHAR buf[257] = {};
  DWORD n = 257;
  return get(buf, &n) ? std::u16string(buf) : std::u16string();
}

// The name in a form; false when the account has none in it.
bool NameIn(EXTENDED_NAME_FORMAT format, std::u16string* out) {
  switch (format) {
    case NameSamCompatible:
      *out = Name(GetComputerNameW) + u"\\" + Name(GetUserNameW);
      return true;
    case NameDisplay:
      *out = Name(GetUserNameW);
      return true;
    case NameUserPrincipal:
      *out = FromUtf8(SysSetting("user.upn", ""));
      return !out->empty();
    case NameDnsDomain: {
      // The set domain, else the realm of the user's Kerberos identity.
      const std::string domain = SysSetting("user.dnsdomain", "");
      if (!domain.empty()) {
        *out = FromUtf8(domain) + u"\\" + Name(GetUserNameW);
        return true;
      }
      // Reached only when no domain is set. Both halves then come from the principal, so the user
      // part may differ from what GetUserNameW gives.
      std::string realm, user;
      if (!KerberosUser(&realm, &user)) return false;
      *out = FromUtf8(realm) + u"\\" + FromUtf8(user);
      return true;
    }
    default:
      return false;
  }
}

// A null buffer is a size query. On failure *size is the count needed with the terminator, on
// success the count copied without it: for the six characters of PC\ann a size of 6 fails and asks
// for 7, while 7 succeeds and reports 6.
template <class Ch>
BOOLEAN Answer(const std::basic_string<Ch>& s, Ch* buf, PULONG size) {
  if (!buf || *size < s.size() + 1) {
    *size = static_cast<ULONG>(s.size() + 1);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::copy(s.begin(), s.end(), buf);
  buf[s.size()] = 0;
  *size = static_cast<ULONG>(s.size());
  return TRUE;
}

// GetUserNameEx in the text form `convert` makes.
template <class Ch, class Convert>
BOOLEAN NameOut(EXTENDED_NAME_FORMAT format, Ch* buf, PULONG size, Convert convert) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name;
  if (!NameIn(format, &name)) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  return Answer(convert(name), buf, size);
}

#define VX_EXPORT_ENTRY(fn) {#fn, reinterpret_cast<void*>(&fn)}
// The comma expression makes the registration a side effect of initialising this constant, so no
// caller has to trigger it.
const bool kRegistered = (RegisterStandInModule(u"SECUR32.DLL", {VX_EXPORT_ENTRY(GetUserNameExW),
                                                                  VX_EXPORT_ENTRY(GetUserNameExA),
                                                                  VX_EXPORT_ENTRY(InitSecurityInterfaceW)}),
                          true);
#undef VX_EXPORT_ENTRY

}  // namespace
}  // namespace vx::security

extern "C" BOOLEAN WINAPI GetUserNameExW(EXTENDED_NAME_FORMAT format, LPWSTR buf, PULONG size) {
  return vx::security::NameOut(format, buf, size, [](std::u16string n) { return n; });
}

// The text is converted before its size is checked, so *size counts ANSI characters here, not
// UTF-16 units.
extern "C" BOOLEAN WINAPI GetUserNameExA(EXTENDED_NAME_FORMAT format, LPSTR buf, PULONG size) {
  return vx::security::NameOut(format, buf, size, [](const std::u16string& n) { return vx::ToAnsi(n); });
}

extern "C" BOOL WINAPI ExitWindowsEx(UINT flags, DWORD) {
  if (flags != EWX_LOGOFF && !vx::security::ProcessPrivilegeEnabled(19)) {  // SeShutdownPrivilege
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  if (!vx::SetSysSetting("exitwindows.flags", std::to_string(flags))) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  return TRUE;
}

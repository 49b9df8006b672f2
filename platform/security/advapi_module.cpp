// Programs that load "ADVAPI32.DLL" by name and bind its calls with
// GetProcAddress find the calls of this library.
#include "sddl.h"
#include "vx/module.h"
#include "windows.h"
#include "winsvc.h"

namespace {

// Builds a table of function names and addresses and registers it as ADVAPI32.DLL while the
// program's static objects are initialized. The macro takes the name from the same word as the
// address, so the two cannot drift apart. A call left out of the table has no entry under this
// module, even if the library defines it.
#define VX_EXPORT_ENTRY(fn) {#fn, reinterpret_cast<void*>(&fn)}

vx::ModuleExports AdvapiExports() {
  // The W and A forms are listed separately under their full names, because the macro turns its
  // argument into text exactly as written.
  return {VX_EXPORT_ENTRY(AllocateAndInitializeSid), VX_EXPORT_ENTRY(FreeSid), VX_EXPORT_ENTRY(InitializeSid),
          VX_EXPORT_ENTRY(IsValidSid), VX_EXPORT_ENTRY(EqualSid), VX_EXPORT_ENTRY(GetLengthSid),
          VX_EXPORT_ENTRY(CopySid), VX_EXPORT_ENTRY(GetSidIdentifierAuthority),
          VX_EXPORT_ENTRY(GetSidSubAuthorityCount), VX_EXPORT_ENTRY(GetSidSubAuthority),
          VX_EXPORT_ENTRY(OpenProcessToken), VX_EXPORT_ENTRY(OpenThreadToken),
          VX_EXPORT_ENTRY(ImpersonateLoggedOnUser), VX_EXPORT_ENTRY(RevertToSelf), VX_EXPORT_ENTRY(GetTokenInformation),
          VX_EXPORT_ENTRY(CheckTokenMembership), VX_EXPORT_ENTRY(AdjustTokenPrivileges),
          VX_EXPORT_ENTRY(LookupPrivilegeValueW), VX_EXPORT_ENTRY(LookupPrivilegeValueA),
          VX_EXPORT_ENTRY(LookupPrivilegeNameW), VX_EXPORT_ENTRY(LookupAccountNameW),
          VX_EXPORT_ENTRY(LookupAccountNameA), VX_EXPORT_ENTRY(LookupAccountSidW),
          VX_EXPORT_ENTRY(ConvertSidToStringSidW), VX_EXPORT_ENTRY(ConvertSidToStringSidA),
          VX_EXPORT_ENTRY(ConvertStringSidToSidW), VX_EXPORT_ENTRY(ConvertStringSidToSidA),
          VX_EXPORT_ENTRY(ConvertStringSecurityDescriptorToSecurityDescriptorW), VX_EXPORT_ENTRY(RegOpenKeyExW),
          VX_EXPORT_ENTRY(RegCreateKeyExW), VX_EXPORT_ENTRY(RegCloseKey), VX_EXPORT_ENTRY(RegQueryValueExW),
          VX_EXPORT_ENTRY(RegSetValueExW), VX_EXPORT_ENTRY(RegDeleteValueW), VX_EXPORT_ENTRY(GetUserNameW),
          VX_EXPORT_ENTRY(GetUserNameA), VX_EXPORT_ENTRY(OpenSCManagerA), VX_EXPORT_ENTRY(OpenSCManagerW),
          VX_EXPORT_ENTRY(OpenServiceA), VX_EXPORT_ENTRY(OpenServiceW), VX_EXPORT_ENTRY(CloseServiceHandle),
          VX_EXPORT_ENTRY(StartServiceA), VX_EXPORT_ENTRY(StartServiceW), VX_EXPORT_ENTRY(ControlService),
          VX_EXPORT_ENTRY(QueryServiceStatus), VX_EXPORT_ENTRY(CreateProcessWithLogonW)};
}

#undef VX_EXPORT_ENTRY

// The comma expression exists for its side effect: it registers the table and then yields true,
// which gives the initializer a value.
const bool kRegistered = (vx::RegisterStandInModule(u"ADVAPI32.DLL", AdvapiExports()), true);

}  // namespace
